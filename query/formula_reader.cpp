// formula_reader.cpp: reading node formulas from text into WILD_PROP trees of
// set-form leaves, through the data-file reader's text cursor.
//
// Names are looked up as the grammar readers look them up (identifier, then
// short ids and aliases, case-blind, 15 characters). Unknown names are
// dropped so that a stored tree still loads, and reported to the caller.
#include "core/data_file.h"
#include "core/feature_set.h"
#include "core/name_index.h"
#include "core/pseudo_features.h"
#include "core/token_reader.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "corpus/term_lists.h"
#include "query/formula_text.h"
#include "query/label_pattern.h"
#include "query/set_form.h"
#include "query/wild_prop.h"

#include <cctype>
#include <cstring>

namespace {

constexpr int kEveryDelimiter =
    DelimitBlank | DelimitOpening | DelimitClosing | DelimitSeparator | DelimitOperator;
constexpr int kFeatureDelimiters = DelimitClosing | DelimitSeparator;
constexpr int kMostAlternatives = 100;
// Brackets nest at most this deep; deeper text is left unread rather than
// recursing once per character of a hostile text.
constexpr int kMostDepth = 64;
constexpr std::size_t kMostReportedText = 200;
// Term flag while a formula is read: the function name also names a category.
constexpr std::uint8_t kAlsoCategory = 1;

// The state of one formula being read.
struct FormulaState {
    WILD_PROP* node;
    bool ambiguous = false;
    FormulaReadReport* report;
};

int depth = 0;

EL* find_term(EL* list, NameIndex* index, const char* name)
{
    if (!list || !*name)
        return nullptr;
    if (index)
        if (EL* term = FindTerm<EL>(index, name))
            return term;
    return FindTermByName(list, name);
}

EL* find_function(const char* name) { return find_term(FunctionList, FunctionIndex, name); }
EL* find_category(const char* name) { return find_term(CategoryList, CategoryIndex, name); }
EL* find_feature(const char* name) { return find_term(FeatureList, FeatureIndex, name); }
EL* find_class(const char* name) { return find_term(ClassList, ClassIndex, name); }

void report_dropped(FormulaReadReport* report, const char* name)
{
    if (!report || !*name)
        return;
    ++report->dropped;
    // A first name too long to keep whole is kept cut, so that it is still told.
    if (report->names.empty() && std::strlen(name) > kMostReportedText) {
        report->names.assign(name, kMostReportedText - 3);
        report->names += "...";
        return;
    }
    if (report->names.size() + std::strlen(name) + 1 > kMostReportedText)
        return;
    if (!report->names.empty())
        report->names += ' ';
    report->names += name;
}

void append_cell(TermCell*& list, EL* term, std::uint8_t flags)
{
    TermCell* cell = NewTermCell(term);
    if (!cell)
        return;
    cell->flag = flags;
    if (!list) {
        list = cell;
        return;
    }
    LastTermCell(list)->next = cell;
}

bool starts_with_word(const char* text, const char* word)
{
    const std::size_t n = std::strlen(word);
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != word[i])
            return false;
    const unsigned char after = static_cast<unsigned char>(text[n]);
    return after >= 1 && after <= 32;
}

const char* skip_blanks(const char* p)
{
    while (*p && IsBlankChar(static_cast<unsigned char>(*p)))
        ++p;
    return p;
}

// Does the text go on with the word "and" or "or" (nothing consumed).
bool connective_word_follows(const char* cursor)
{
    const char* p = skip_blanks(cursor);
    return starts_with_word(p, "and") || starts_with_word(p, "or");
}

bool same_name(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

bool has_negated_cell(const TermCell* list)
{
    for (; list; list = list->next)
        if (list->flag & TermCellNegated)
            return true;
    return false;
}

// One name into the function or category list; its delimiter.
int read_formula_term(FormulaState& state, const char** cursor, bool functionsAllowed)
{
    int delimiter = 0;
    const char* token = ReadTokenUntil(cursor, kEveryDelimiter, &delimiter);
    std::uint8_t flags = 0;
    if (!*token && delimiter == '~') {
        flags |= TermCellNegated;
        token = ReadTokenUntil(cursor, kEveryDelimiter, &delimiter);
    }
    if (token[0] == '!')
        flags |= TermCellClass;
    char name[TokenBufferSize];
    std::snprintf(name, sizeof name, "%s", token);
    EL* category = find_category(name);
    EL* function = functionsAllowed ? find_function(name) : nullptr;
    if (function) {
        if (category) {
            flags |= kAlsoCategory;
            state.ambiguous = true;
        }
        append_cell(state.node->functions, function, flags);
    } else if (category) {
        append_cell(state.node->categories, category, flags);
    } else {
        report_dropped(state.report, name);
    }
    return delimiter;
}

// Reads names until the end or "}"; the last delimiter.
int read_braced_names(FormulaState& state, const char** cursor, bool functionsAllowed)
{
    int delimiter;
    do
        delimiter = read_formula_term(state, cursor, functionsAllowed);
    while (delimiter != 0 && delimiter != '}');
    return delimiter;
}

void settle(FormulaState& state)
{
    if (state.ambiguous)
        SettleAmbiguousTerms(state.node);
    state.ambiguous = false;
}

// Does the combination set admit one of the combinations a label can have.
bool admits_a_combination(const FeatureSet* set)
{
    for (const std::uint32_t code : AllowedCombinationCodes)
        if (set->HasBit(code + 1))
            return true;
    return false;
}

// The leaf becomes the constant False, as the text "False" reads.
void make_false(WILD_PROP* node)
{
    FreeTermCells(node->functions);
    FreeTermCells(node->categories);
    FreeTermCells(node->features);
    node->functions = node->categories = node->features = nullptr;
    FeatureSet::Delete(node->combinationSet);
    node->combinationSet = nullptr;
    node->formFlags &= ~WildFormExact;
    UpdateListFlags(node);
    PROPOSITION::SetType(node, PropFalse);
}

// The feature part, after its "(": items until an empty one or a closing bracket.
int read_feature_part(FormulaState& state, const char** cursor)
{
    WILD_PROP* node = state.node;
    FeatureSet::Delete(node->combinationSet);
    node->combinationSet = NewLabelSet(true);
    int lastClass = -1;
    int delimiter = 0;
    for (;;) {
        const char* token = ReadTokenUntil(cursor, kFeatureDelimiters, &delimiter);
        char item[TokenBufferSize];
        std::snprintf(item, sizeof item, "%s", token);
        // Blanks before a separator are not part of the name.
        for (std::size_t n = std::strlen(item);
             n > 0 && IsBlankChar(static_cast<unsigned char>(item[n - 1]));)
            item[--n] = 0;
        if (!*item)
            break;
        const char* name = item;
        std::uint8_t flags = 0;
        if (*name == '~') {
            flags |= TermCellNegated;
            ++name;
        }
        bool found = false;
        if (*name == '+' || *name == '!') {
            const bool mark = *name == '!';
            ++name;
            if (EL* featureClass = find_class(name)) {
                found = true;
                if (mark)
                    append_cell(node->features, featureClass,
                                static_cast<std::uint8_t>(flags | TermCellClass));
            }
        } else if (EL* feature = find_feature(name)) {
            found = true;
            append_cell(node->features, feature, flags);
        } else if (EL* featureClass = find_class(name)) {
            found = true;
            append_cell(node->features, featureClass, static_cast<std::uint8_t>(flags | TermCellClass));
        }
        if (!found) {
            for (int v = 0; v < CombinationClassCount() && PseudoFeatureArray; ++v) {
                if (v < PseudoFeatureCount && same_name(PseudoFeatureArray[v]->identifier, name)) {
                    if (node->combinationSet)
                        node->combinationSet->ClearCombinationsWithClassValue(
                            v, (flags & TermCellNegated) ? 1 : 0);
                    lastClass = v;
                    found = true;
                }
            }
        }
        if (!found)
            report_dropped(state.report, name);
        if (delimiter == 0 || IsClosingBracket(delimiter))
            break;
    }
    if (lastClass >= 0 && node->combinationSet) {
        node->combinationSet->SummariseCombinationClasses();
        if (PseudoFeatureFixed[lastClass]) {
            ChooseCombinationForClass(lastClass);
            node->combinationSet->RebuildFromClassSummary();
        }
        // A class named both present and absent leaves no combination: the
        // leaf admits no node. The class summary the writer describes cannot
        // say so (it would write no class, which admits every node), so the
        // leaf becomes False, which every later step reads the same way.
        if (!admits_a_combination(node->combinationSet))
            make_false(node);
    } else {
        FeatureSet::Delete(node->combinationSet);
        node->combinationSet = nullptr;
    }
    return delimiter;
}

// An alternative that read nothing. One marked "=" says something even
// without names (exactly no function and no category), so it stays.
bool is_empty_leaf(const WILD_PROP* node)
{
    return !node->firstChild && !node->pattern && !node->functions && !node->categories && !node->features &&
           !node->combinationSet && !IsConstantType(node->type) && !(node->formFlags & WildFormExact);
}

// "True" and "False" as the writer writes constants: the node becomes that
// constant when the name is no grammar term. Nothing is consumed otherwise.
bool read_constant(WILD_PROP* node, const char** cursor)
{
    const char* p = skip_blanks(*cursor);
    for (const char* word : {"True", "False"}) {
        const std::size_t n = std::strlen(word);
        if (std::strncmp(p, word, n) != 0)
            continue;
        const int after = static_cast<unsigned char>(p[n]);
        if (after != 0 && !IsDelimiterChar(after, kEveryDelimiter))
            continue;
        if (find_function(word) || find_category(word))
            return false;
        PROPOSITION::SetType(node, word[0] == 'T' ? PropTrue : PropFalse);
        *cursor = p + n;
        return true;
    }
    return false;
}

// Puts back the data-file reader's pushed-back token and open file around a
// read of text in memory, so that a caller in the middle of a file loses neither.
class TextReadScope {
public:
    TextReadScope() : pending_(TokenPending), aside_(CurrentDataFile != nullptr)
    {
        if (pending_)
            std::memcpy(saved_, TokenBuffer, sizeof saved_);
        TokenPending = false;
        if (aside_)
            PutDataFileAside();
    }
    ~TextReadScope()
    {
        if (aside_)
            TakeDataFileBack();
        if (pending_)
            std::memcpy(TokenBuffer, saved_, sizeof saved_);
        TokenPending = pending_;
    }
    TextReadScope(const TextReadScope&) = delete;
    TextReadScope& operator=(const TextReadScope&) = delete;

private:
    bool pending_;
    bool aside_;
    char saved_[TokenBufferSize] = {};
};

int read_expression(WILD_PROP* node, const char** cursor, int functionsAllowed, FormulaReadReport* report);

int read_alternatives(WILD_PROP* node, const char** cursor, FormulaReadReport* report)
{
    ReadSourceChar(cursor); // the "("
    bool andJoined = false;
    int delimiter = 0;
    for (int n = 0; n < kMostAlternatives; ++n) {
        auto* child = static_cast<WILD_PROP*>(node->Create());
        if (!child)
            return 0;
        if (andJoined)
            child->flags |= PropAnd;
        delimiter = read_expression(child, cursor, 1, report);
        if (is_empty_leaf(child))
            ABSTREE::DeleteTree(child);
        else
            ABSTREE::AppendChild(node, child);
        if (delimiter == 0)
            return 0;
        if (PeekNonBlankChar(cursor) == ')') {
            ReadSourceChar(cursor);
            return ')';
        }
        if (PeekNonBlankChar(cursor) == 0)
            return 0;
        ReadConnective(cursor, &andJoined);
    }
    return delimiter;
}

int read_expression(WILD_PROP* node, const char** cursor, int functionsAllowed, FormulaReadReport* report)
{
    if (PeekNonBlankChar(cursor) == '~') {
        ReadSourceChar(cursor);
        node->flags |= PropNegated;
    } else {
        node->flags &= ~PropNegated;
    }
    if (PeekNonBlankChar(cursor) != '(') {
        if (read_constant(node, cursor)) {
            const int next = PeekNonBlankChar(cursor);
            return next == ')' ? ')' : next == 0 ? 0 : ' ';
        }
        return ReadNodeFormula(node, cursor, functionsAllowed, report);
    }
    // Look ahead: a bracket whose first name is no function or category is a feature part.
    const char* remembered = *cursor;
    ReadSourceChar(cursor);
    int delimiter = 0;
    char token[TokenBufferSize];
    std::snprintf(token, sizeof token, "%s", ReadTokenUntil(cursor, kEveryDelimiter, &delimiter));
    // A "~" ends a token: after one, the name that follows decides.
    if (!*token && delimiter == '~')
        std::snprintf(token, sizeof token, "%s", ReadTokenUntil(cursor, kEveryDelimiter, &delimiter));
    *cursor = remembered;
    const char* name = token;
    if (*name == '~' || *name == '!' || *name == '=' || *name == '+')
        ++name;
    // The constants the writer writes start alternatives too.
    const bool constant = std::strcmp(name, "True") == 0 || std::strcmp(name, "False") == 0;
    if (delimiter != '{' && *name && !constant && !find_function(name) && !find_category(name))
        return ReadNodeFormula(node, cursor, 1, report);
    if (depth >= kMostDepth)
        return 0;
    ++depth;
    const int result = read_alternatives(node, cursor, report);
    --depth;
    return result;
}

} // namespace

int ReadWildProp(WILD_PROP* node, const char** cursor, int functionsAllowed, FormulaReadReport* report)
{
    if (!node || !cursor || !*cursor)
        return 0;
    TextReadScope scope;
    const int saved = depth;
    depth = 0;
    const int result = read_expression(node, cursor, functionsAllowed, report);
    depth = saved;
    return result;
}

int ReadNodeFormula(WILD_PROP* node, const char** cursor, int functionsAllowed, FormulaReadReport* report)
{
    FormulaState state{node, false, report};
    FreeTermCells(node->functions);
    FreeTermCells(node->categories);
    FreeTermCells(node->features);
    node->functions = node->categories = node->features = nullptr;
    if (PeekNonBlankChar(cursor) == '=') {
        ReadSourceChar(cursor);
        node->formFlags |= WildFormExact;
    } else {
        node->formFlags &= ~WildFormExact;
    }
    AcceptDataChar('+', cursor);
    int delimiter;
    if (PeekNonBlankChar(cursor) == '{')
        delimiter = read_braced_names(state, cursor, functionsAllowed != 0);
    else
        delimiter = read_formula_term(state, cursor, functionsAllowed != 0);
    if (delimiter == '}')
        AcceptDataChar('}', cursor);
    settle(state);

    // The comma part: categories only. A "[" ends the formula (on a fragment
    // line the node codes follow it); so does a blank.
    bool connectiveWord = false;
    if (delimiter != 0 && delimiter != '(' && delimiter != ' ' && delimiter != ')' && delimiter != '[' &&
        (node->functions || delimiter == ',')) {
        FreeTermCells(node->categories);
        node->categories = nullptr;
        AcceptDataChar(',', cursor);
        AcceptDataChar('+', cursor);
        if (connective_word_follows(*cursor)) {
            connectiveWord = true;
        } else if (delimiter == '{' || PeekNonBlankChar(cursor) == '{') {
            delimiter = read_braced_names(state, cursor, false);
            AcceptDataChar('}', cursor);
        } else {
            delimiter = read_formula_term(state, cursor, false);
        }
    }
    if (has_negated_cell(node->functions))
        node->functions = ResolveNegatedTerms(node->functions, FunctionList, true);
    if (has_negated_cell(node->categories))
        node->categories = ResolveNegatedTerms(node->categories, CategoryList, true);
    UpdateListFlags(node);
    if (connectiveWord || delimiter == ' ')
        return delimiter;
    if (delimiter == ')') {
        if ((*cursor)[-1] == ')')
            --*cursor; // the bracket belongs to the caller
        return ')';
    }

    // The feature part. After a "[" nothing more is looked for: what follows
    // it is no formula, and a "#" there would be taken for a comment.
    if (delimiter == '(' || (delimiter != '[' && AcceptDataChar('(', cursor)))
        return read_feature_part(state, cursor);
    FeatureSet::Delete(node->combinationSet);
    node->combinationSet = nullptr;
    return delimiter;
}

bool ReadConnective(const char** cursor, bool* andFlag)
{
    *andFlag = false;
    if (PeekNonBlankChar(cursor) == '&') {
        ReadSourceChar(cursor);
        *andFlag = true;
        return true;
    }
    const char* p = skip_blanks(*cursor);
    if (starts_with_word(p, "and")) {
        *cursor = p + 3;
        *andFlag = true;
        return true;
    }
    if (starts_with_word(p, "or")) {
        *cursor = p + 2;
        return true;
    }
    return false;
}

void SettleAmbiguousTerms(WILD_PROP* node)
{
    if (!node->functions || !node->categories) {
        for (TermCell* cell = node->functions; cell; cell = cell->next)
            cell->flag &= ~kAlsoCategory;
        return;
    }
    for (TermCell** link = &node->functions; *link;) {
        TermCell* cell = *link;
        if (!(cell->flag & kAlsoCategory)) {
            link = &cell->next;
            continue;
        }
        *link = cell->next;
        if (EL* category = find_category(cell->value->identifier))
            append_cell(node->categories, category, static_cast<std::uint8_t>(cell->flag & ~kAlsoCategory));
        delete cell;
    }
}
