// tree_line_parser.cpp: the node line parsers of the tree text format and the
// copy of a label across corpus and fragment nodes through text.
//
// Corpus syntax:    FUNC,CAT(feature,feature){word} [codes]
// Fragment syntax:  formula :{word} [codes]+n
//
// Tokens come from the data-file token reader working on the line, so a
// token that would begin with "#" ends the node text (a comment).
#include "core/data_file.h"
#include "core/errors.h"
#include "core/text_util.h"
#include "core/token_reader.h"
#include "corpus/feature_slots.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "corpus/label_text.h"
#include "corpus/term_lists.h"
#include "corpus/tree_label_cache.h"
#include "corpus/tree_node.h"
#include "corpus/tree_reader_state.h"
#include "corpus/word_record.h"
#include "query/formula_text.h"
#include "query/fragment_warnings.h"
#include "query/node_logic.h"
#include "query/node_spec.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr unsigned char kNotSign = 172;

// While a line is parsed the data-file reader works on the text: the open data
// file, if any, is put aside for the time and the pushed-back token ignored.
class LineSource {
public:
    LineSource() : file_(CurrentDataFile), pending_(TokenPending)
    {
        CurrentDataFile = nullptr;
        TokenPending = false;
    }
    ~LineSource()
    {
        CurrentDataFile = file_;
        TokenPending = pending_;
    }
    LineSource(const LineSource&) = delete;
    LineSource& operator=(const LineSource&) = delete;

private:
    std::FILE* file_;
    bool pending_;
};

bool is_opening(int c) { return c == '(' || c == '[' || c == '{'; }

// The next non-blank character at the cursor, not consumed; 0 at the end or
// at a "#", which starts a comment that ends the text.
int peek_non_blank(const char*& cursor)
{
    while (*cursor && IsBlankChar(static_cast<unsigned char>(*cursor)))
        ++cursor;
    return *cursor == '#' ? 0 : static_cast<unsigned char>(*cursor);
}

// Skips to the next of "([{" and consumes it; the character, or 0 at the end
// (a "#" ends the text there).
int skip_to_opening(const char*& cursor)
{
    while (*cursor && *cursor != '#' && !is_opening(static_cast<unsigned char>(*cursor)))
        ++cursor;
    if (!is_opening(static_cast<unsigned char>(*cursor)))
        return 0;
    return static_cast<unsigned char>(*cursor++);
}

std::string trimmed(const char* text)
{
    std::string s = text;
    std::size_t end = s.find_last_not_of(" \t\r\n");
    return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

EL* find_term(NameIndex* index, EL* list, const char* name)
{
    if (!name || !*name)
        return nullptr;
    if (EL* term = FindTerm<EL>(index, name))
        return term;
    return FindTermByName(list, name);
}

CAT* find_category(const char* name)
{
    return static_cast<CAT*>(find_term(CategoryIndex, CategoryList, name));
}

// The one function linked to the category, not counting the term "0" that
// every category is linked to; none when there are more or fewer.
EL* only_linked_function(const CAT* category)
{
    EL* only = nullptr;
    for (const TermCell* cell = category->links.head; cell; cell = cell->next) {
        if (!cell->value || cell->value == LastFunction)
            continue;
        if (only)
            return nullptr;
        only = cell->value;
    }
    return only;
}

void append_cell(TermCell*& list, EL* term, std::uint8_t flags)
{
    TermCell* cell = NewTermCell(term);
    if (!cell)
        return;
    cell->flag = flags;
    if (TermCell* last = LastTermCell(list))
        last->next = cell;
    else
        list = cell;
}

bool starts_with_disc(const std::string& token)
{
    return token.size() >= 4 && SameTextIgnoringCase(token.substr(0, 4).c_str(), "disc");
}

// The number of a "discN" token; -1 (unnumbered) for "disc", "disc0" and a
// number too large for an int, which would wrap into another number: that
// one is a damaged file and is told.
int disc_number(const std::string& token)
{
    if (token.size() <= 4 || token[4] < '0' || token[4] > '9')
        return -1;
    int number = 0;
    const char* digits = token.c_str() + 4;
    if (std::from_chars(digits, token.c_str() + token.size(), number).ec == std::errc::result_out_of_range) {
        ShowErrorf("Damaged tree text: the discontinuity number of \"%s\" is out of range; it was read as "
                   "unnumbered.",
                   token.c_str());
        return -1;
    }
    return number == 0 ? -1 : number; // "disc0" numbers nothing: an unnumbered one, as "disc"
}

int pseudo_feature_index(const char* name)
{
    EL* term = FindTermByName(PseudoFeatureList, name);
    for (int i = 0; term && PseudoFeatureArray && i < PseudoFeatureCount; ++i)
        if (PseudoFeatureArray[i] == term)
            return i;
    return -1;
}

// The word in braces: from the cursor (just after the "{") to the last "}" of
// the text. Makes the word record, joined to the reader's chain of words.
// True when a "}" closed it; the cursor is then after that "}".
// Makes the word record of the text, joined to the reader's chain of words.
void make_word(TreeNode* node, const char* text, bool& severalWords)
{
    WordRecord* word = NewWordRecord();
    if (word) {
        DeleteWord(node->word);
        InitWordFromText(word, text, node, nullptr);
        node->word = word;
        AppendReaderWord(word);
        severalWords = word->text && std::strchr(word->text, ' ');
    }
}

bool read_word(TreeNode* node, const char*& cursor, bool& severalWords)
{
    const char* close = std::strrchr(cursor, '}');
    std::string text = close ? std::string(cursor, close) : std::string(cursor);
    cursor = close ? close + 1 : cursor + std::strlen(cursor);
    make_word(node, text.c_str(), severalWords);
    return close != nullptr;
}

// The codes in brackets, up to one of ")]}" (the cursor just after the "[").
std::string read_codes(const char*& cursor)
{
    const char* start = cursor;
    while (*cursor && !IsClosingBracket(static_cast<unsigned char>(*cursor)))
        ++cursor;
    std::string codes(start, cursor);
    if (*cursor)
        ++cursor;
    return codes;
}

// ---- labels of the plain shape, through the label cache ----
//
// Most corpus lines read "FUNC,CAT(feature,feature) {word}". Where a line has
// exactly that shape (names of letters, digits and the few marks below; the
// features and the word optional) the parse of the whole line is the parse of
// its label text followed by the word: no byte of the label text is a
// delimiter the parser could read differently, so the label parsed once from
// that text alone stands for every line that carries it.

constexpr bool is_plain_name_char(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           (c != 0 && std::string_view("_-+!?*/'=$%@").find(static_cast<char>(c)) != std::string_view::npos);
}

struct PlainNameTable {
    bool name[256];
};
constexpr PlainNameTable make_plain_name_table()
{
    PlainNameTable table{};
    for (int c = 0; c < 256; ++c)
        table.name[c] = is_plain_name_char(c);
    return table;
}
constexpr PlainNameTable kPlainName = make_plain_name_table();

const char* skip_plain_name(const char* p)
{
    const char* start = p;
    while (kPlainName.name[static_cast<unsigned char>(*p)])
        ++p;
    return p == start ? nullptr : p;
}

} // namespace

std::size_t PlainTreeLineLabelLength(const char* text, const char*& word)
{
    const char* p = skip_plain_name(text);
    if (!p || *p != ',' || !(p = skip_plain_name(p + 1)))
        return 0;
    if (*p == '(') {
        do
            if (!(p = skip_plain_name(p + 1)))
                return 0;
        while (*p == ',');
        if (*p != ')')
            return 0;
        ++p;
    }
    const std::size_t length = static_cast<std::size_t>(p - text);
    while (*p == ' ')
        ++p;
    if (*p != '\0' && *p != '{')
        return 0;
    word = *p == '{' ? p : nullptr;
    return length;
}

namespace {

int parse_tree_line(TreeNode* node, const char* text);

// The label's flag word with the bits of the word the line carried.
void finish_plain_label(TreeNode* node, std::uint32_t flags)
{
    if (node->label)
        node->label[LabelFlagField] = flags + 1;
}

// ParseTreeLine for a bare node and a line of the plain shape; false (nothing
// done) for any other.
bool parse_plain_tree_line(TreeNode* node, const char* text)
{
    if (node->label || node->extraFeatures || node->link || node->spec || node->ignored != 0)
        return false;
    const char* word = nullptr;
    const std::size_t length = PlainTreeLineLabelLength(text, word);
    if (length == 0)
        return false;
    const CachedLabel* entry = CachedLabelOfText(std::string_view(text, length));
    if (!entry || !ApplyCachedLabel(node, *entry))
        return false;
    std::uint32_t flags = LabelFlagBits(node->label);
    if (word) {
        const char* cursor = word + 1;
        bool several = false;
        if (read_word(node, cursor, several)) {
            flags |= LabelBitWord;
            if (several)
                flags |= LabelBitSeveralWords;
        }
    }
    finish_plain_label(node, flags);
    return true;
}

} // namespace

const CachedLabel* CachedLabelOfText(std::string_view label_text)
{
    if (const CachedLabel* entry = FindCachedLabel(label_text))
        return entry;
    TreeNode parsed;
    parse_tree_line(&parsed, std::string(label_text).c_str());
    const CachedLabel* entry = StoreCachedLabel(label_text, parsed);
    parsed.Destroy();
    return entry;
}

bool ApplyPlainTreeLine(TreeNode* node, const CachedLabel& entry, const char* word)
{
    if (!ApplyCachedLabel(node, entry))
        return false;
    std::uint32_t flags = LabelFlagBits(node->label);
    if (word) {
        bool several = false;
        make_word(node, word, several);
        flags |= LabelBitWord;
        if (several)
            flags |= LabelBitSeveralWords;
    }
    finish_plain_label(node, flags);
    return true;
}

std::uint32_t TreeNode::ParseFeatureList(const CAT* category, const char** cursor)
{
    ignored = 0;
    std::uint32_t flags = 0;
    int pending = 0;
    if (!cursor || !*cursor)
        return flags;
    LineSource source;
    for (;;) {
        int delimiter = 0;
        std::string token = trimmed(ReadTokenUntil(cursor, DelimitClosing | DelimitSeparator, &delimiter));
        if (token.empty())
            break;
        if (static_cast<unsigned char>(token[0]) == kNotSign) {
            if (category && category->SlotCount() > 0) {
                EL* feature = find_term(FeatureIndex, FeatureList, token.c_str() + 1);
                if (feature && !FindTermCell(extraFeatures, feature))
                    append_cell(extraFeatures, feature, TermCellNegated);
            }
        } else if (starts_with_disc(token)) {
            flags |= LabelBitWord | LabelBitSeveralWords | LabelBitDiscontinuous;
            pending = disc_number(token);
        } else if (EL* feature = find_term(FeatureIndex, FeatureList, token.c_str())) {
            if (!FindTermCell(extraFeatures, feature))
                append_cell(extraFeatures, feature, 0);
        } else {
            int index = pseudo_feature_index(token.c_str());
            if (index >= 0 && index < 32) {
                flags |= 1u << index;
                if (index == 1)
                    ignored = 1;
                else if (index == 2)
                    ignored = -1;
            }
        }
        if (pending != 0 && ignored == 1) {
            pending = 0;
            flags &= ~(LabelBitSeveralWords | LabelBitDiscontinuous);
        }
        if (delimiter == 0 || IsClosingBracket(delimiter))
            break;
    }
    if (pending != 0)
        SetDiscontinuity(pending);
    return flags;
}

int TreeNode::ParseTreeLine(const char* text)
{
    if (text && parse_plain_tree_line(this, text))
        return 1;
    return parse_tree_line(this, text);
}

int TreeNode::ParseTreeLineFully(const char* text) { return parse_tree_line(this, text); }

namespace {

int parse_tree_line(TreeNode* node, const char* text)
{
    if (!text || text[std::strspn(text, " \t\r\n")] == '\0') {
        node->grammarCheck = 1;
        return 0;
    }
    const char* cursor = text;
    std::uint32_t flags = 0;
    bool namedCategory = false;
    int delimiter = 0;
    {
        LineSource source;
        std::string first =
            trimmed(ReadTokenUntil(&cursor, DelimitBlank | DelimitOpening | DelimitSeparator, &delimiter));
        EL* function = nullptr;
        if (first.empty() || first == "FUNC") {
            function = find_term(FunctionIndex, FunctionList, "0");
            node->SetFunctionId(function);
        } else if ((function = find_term(FunctionIndex, FunctionList, first.c_str()))) {
            node->SetFunctionId(function);
        } else {
            node->SetFunctionId(nullptr);
            if (CAT* category = find_category(first.c_str())) {
                node->SetCategoryId(category);
                namedCategory = true;
            }
        }
        if (!is_opening(delimiter)) {
            int second = 0;
            std::string name = trimmed(ReadTokenUntil(&cursor, DelimitBlank | DelimitOpening, &second));
            delimiter = second;
            if (CAT* category = find_category(name.c_str())) {
                node->SetCategoryId(category);
                namedCategory = true;
            }
        }
        CAT* category = node->CategoryTerm();
        if (category && function && function == LastFunction)
            if (EL* only = only_linked_function(category))
                node->SetFunctionId(only);
        bool features = delimiter == '(';
        if (!features && delimiter != '{' && delimiter != '[' && peek_non_blank(cursor) == '(') {
            ++cursor;
            features = true;
        }
        if (features)
            flags |= node->ParseFeatureList(category, &cursor);
    }
    if (namedCategory)
        node->PlaceFeaturesInSlots();
    if (delimiter != '{')
        delimiter = skip_to_opening(cursor);
    if (delimiter == '{') {
        bool several = false;
        if (read_word(node, cursor, several)) {
            flags |= LabelBitWord;
            if (several)
                flags |= LabelBitSeveralWords;
            if (skip_to_opening(cursor) == '[') {
                std::string codes = read_codes(cursor);
                if (node->spec)
                    ParseNodeSpecCodes(node->spec, codes.c_str());
            }
        }
    }
    node->CreateLabel();
    if (node->label)
        node->label[LabelFlagField] = flags + 1;
    node->CheckGrammar();
    return 1;
}

} // namespace

int TreeNode::ParseCategoryLabel(const char* text)
{
    FreeExtraFeatures();
    FreeNodeLabel(label);
    label = nullptr;
    CreateLabel();
    std::uint32_t flags = 0;
    const char* cursor = text ? text : "";
    {
        LineSource source;
        int delimiter = 0;
        std::string name = trimmed(ReadTokenUntil(&cursor, DelimitBlank | DelimitOpening, &delimiter));
        if (CAT* category = find_category(name.c_str())) {
            SetCategoryId(category);
            bool features = delimiter == '(';
            if (!features && !is_opening(delimiter) && peek_non_blank(cursor) == '(') {
                ++cursor;
                features = true;
            }
            if (features)
                flags = ParseFeatureList(category, &cursor);
            PlaceFeaturesInSlots();
        }
    }
    if (label)
        label[LabelFlagField] = flags + 1;
    return 1;
}

int TreeNode::ParseFragmentLine(const char* text, bool readerFlag)
{
    EnsureFragmentInfo();
    if (!text || text[std::strspn(text, " \t\r\n")] == '\0')
        return 0;
    std::string line = text;
    // The not-sign reads as "~", outside escape pairs.
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == 27) {
            ++i;
            continue;
        }
        if (static_cast<unsigned char>(line[i]) == kNotSign)
            line[i] = '~';
    }
    // A "#" in the formula part marks inherit-if-CJ. Only that part is
    // searched and cleaned: a "#" in the word or the codes is their own.
    const std::size_t formulaEnd = std::min(line.find('['), line.find('{'));
    const std::size_t hash = line.find('#');
    if (hash != std::string::npos && hash < formulaEnd) {
        const std::size_t end = std::min(formulaEnd, line.size());
        std::string formula = line.substr(0, end);
        formula.erase(std::remove(formula.begin(), formula.end(), '#'), formula.end());
        line = formula + line.substr(end);
        if (spec)
            spec->optionByte |= OptionInheritCJ;
    }
    const char* cursor = line.c_str();
    int delimiter = 0;
    FormulaReadReport dropped;
    WILD_PROP* logic = ReadNodeLogic(cursor, readerFlag, delimiter, &dropped);
    // What the reader leaves out is told, though the node is read as it is.
    ReportDroppedFormulaNames(dropped, line.c_str());
    if (delimiter != '{' && delimiter != '[')
        delimiter = skip_to_opening(cursor);
    if (delimiter == '{') {
        bool several = false;
        delimiter = read_word(this, cursor, several) ? skip_to_opening(cursor) : 0;
    }
    if (delimiter == '[') {
        std::string codes = read_codes(cursor);
        if (spec && !ParseNodeSpecCodes(spec, codes.c_str()))
            ReportUnreadNodeCodes(codes.c_str());
        if (*cursor == '+' && spec)
            spec->number = std::atoi(cursor + 1);
    }
    if (spec) {
        if (logic) {
            DeleteNodeLogic(spec->logic);
            spec->logic = TidyNodeLogic(logic);
        }
    } else {
        DeleteNodeLogic(logic);
    }
    return 1;
}

void TreeNode::CopyLabelByText(const TreeNode* source, bool fragmentTarget)
{
    if (!source)
        return;
    if (!fragmentTarget && source->spec) {
        // The logic's text without the inherit mark: "#" would start a comment here.
        const char* text = NodeSpecLogicText(source->spec, 511);
        std::string line = text[0] == '#' ? text + 1 : text;
        ClearLabel(true);
        ResetReaderWordChain();
        ParseTreeLine(line.c_str());
        return;
    }
    if (fragmentTarget && !source->spec) {
        char text[2048] = "";
        const_cast<TreeNode*>(source)->LabelText(text, sizeof text, CopyLabelMask, 2047, AllSlots);
        ResetReaderWordChain();
        ParseFragmentLine(text, true);
        return;
    }
    CopyLabel(source, true);
    if (source->Discontinuity() != 0)
        SetDiscontinuity(1);
}
