// Reader of the sample corpus sources; the format is described in sample/source/FORMAT.md.
#include "sample_source.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace sample {

namespace {

std::string trim(const std::string& s)
{
    // The kept text is the half-open range from b to e. In an all-blank string b runs up to e and
    // the result is empty. The casts are needed because std::isspace is undefined for negative
    // char values.
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

std::vector<std::string> split_on(const std::string& s, char sep)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, sep))
        parts.push_back(trim(part));
    // std::getline gives no part for the nothing after a final separator, so it is added here:
    // "a|" becomes {"a", ""}. An empty string has no parts at all, which callers test with
    // fields.empty().
    if (!s.empty() && s.back() == sep)
        parts.push_back("");
    return parts;
}

std::vector<std::string> words_of(const std::string& s)
{
    std::vector<std::string> words;
    std::istringstream in(s);
    std::string w;
    while (in >> w)
        words.push_back(w);
    return words;
}

// The mark counts only in the first column; an indented '#' is ordinary text. Reading line[0] is
// valid because an empty line has already satisfied the first test.
bool IsCommentOrBlank(const std::string& line) { return trim(line).empty() || line[0] == '#'; }

} // namespace

std::string SourceFolder() { return std::string(VORLAN_SOURCE_DIR) + "/sample/source"; }

bool ReadLines(const std::string& path, std::vector<std::string>& lines)
{
    // Binary mode leaves line ends as they are on each platform, and the '\r' is dropped below, so
    // files with either line ending read alike. Lines are appended to what the caller passes in.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return true;
}

std::vector<std::string> Variable::LeafValues() const
{
    // Values stand in outline order, parents before children, so a value is a leaf unless the next
    // one is deeper. Depths 1, 2, 2, 1 give the second, third and fourth values.
    std::vector<std::string> leaves;
    for (size_t i = 0; i < values.size(); ++i)
        if (i + 1 == values.size() || values[i + 1].depth <= values[i].depth)
            leaves.push_back(values[i].name);
    return leaves;
}

std::optional<CorpusSource> ReadCorpusSource(const std::string& path, std::string& error)
{
    std::vector<std::string> lines;
    if (!ReadLines(path, lines)) {
        error = "cannot open " + path;
        return std::nullopt;
    }
    CorpusSource corpus;
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        if (IsCommentOrBlank(line))
            continue;
        // Without a blank the whole line is the key and the rest is empty. A line that starts with
        // a blank gets an empty key and is refused below.
        const size_t blank = line.find(' ');
        const std::string key = line.substr(0, blank);
        const std::string rest = blank == std::string::npos ? "" : trim(line.substr(blank + 1));
        const auto fields = split_on(rest, '|');
        if (key == "name") {
            corpus.name = rest;
        } else if (key == "short") {
            corpus.short_name = rest;
        } else if (key == "sentences") {
            corpus.sentence_capacity = std::atoi(rest.c_str());
        } else if (key == "section" && fields.size() == 2) {
            corpus.sections.emplace_back(fields[0], fields[1]);
        } else if (key == "pattern" && fields.size() == 2) {
            corpus.patterns.push_back({fields[0], std::atoi(fields[1].c_str())});
        } else {
            // Besides unknown keys, a section or pattern line with other than two fields ends
            // here. The first such line abandons the whole read.
            error = path + ":" + std::to_string(n + 1) + ": not understood: " + line;
            return std::nullopt;
        }
    }
    return corpus;
}

std::optional<std::vector<Variable>> ReadVariables(const std::string& path, std::string& error)
{
    std::vector<std::string> lines;
    if (!ReadLines(path, lines)) {
        error = "cannot open " + path;
        return std::nullopt;
    }
    std::vector<Variable> variables;
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        if (IsCommentOrBlank(line))
            continue;
        const std::string where = path + ":" + std::to_string(n + 1) + ": ";
        // Searching backwards from position 0 can match only there, so this is a prefix test. The
        // 10 below is the length of the prefix with its blank.
        if (line.rfind("@variable ", 0) == 0) {
            const auto fields = split_on(line.substr(10), '|');
            if (fields.size() != 2) {
                error = where + "expected \"@variable NAME | LEVEL\"";
                return std::nullopt;
            }
            variables.push_back({fields[0], fields[1], {}});
            continue;
        }
        // A position is always found, since blank lines were skipped above. Indent 0 also catches
        // a misspelt "@" line, which would otherwise be taken for a value.
        const size_t indent = line.find_first_not_of(' ');
        if (variables.empty() || indent == 0 || indent % 2 != 0) {
            error = where + "a value must stand below a variable, indented by two blanks a level";
            return std::nullopt;
        }
        const int depth = static_cast<int>(indent / 2);
        auto& values = variables.back().values;
        // With no value yet the level above counts as 0, so the first value must have depth 1.
        // Later ones may go one level deeper or back up any number: 1 then 3 is refused, 3 then 1
        // is accepted. LeafValues relies on this order.
        const int above = values.empty() ? 0 : values.back().depth;
        if (depth > above + 1) {
            error = where + "value indented more than one level below the line before";
            return std::nullopt;
        }
        values.push_back({depth, trim(line)});
    }
    return variables;
}

TextSource ReadTextSource(const std::string& path)
{
    // Problems are collected in text.errors and reading goes on, so one pass reports them all. The
    // result may therefore be partial, and callers must look at errors before using it.
    TextSource text;
    text.file_name = std::filesystem::path(path).filename().string();
    std::vector<std::string> lines;
    if (!ReadLines(path, lines)) {
        text.errors.push_back("cannot open " + path);
        return text;
    }
    // The count runs through the whole text and does not restart at a subtext.
    int number = 0;
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        if (IsCommentOrBlank(line))
            continue;
        const std::string where = text.file_name + ":" + std::to_string(n + 1) + ": ";
        if (line[0] == '@') {
            const size_t blank = line.find(' ');
            // The length leaves out the '@': in "@var x" the blank is at 4, so three characters
            // are taken. Without a blank, npos takes the rest of the line.
            const std::string key = line.substr(1, blank == std::string::npos ? blank : blank - 1);
            const std::string rest = blank == std::string::npos ? "" : trim(line.substr(blank + 1));
            if (key == "text") {
                text.code = rest;
            } else if (key == "title") {
                text.title = rest;
            } else if (key == "var") {
                // Only the first '=' splits, so a value may contain further ones but a name
                // cannot.
                const size_t eq = rest.find('=');
                if (eq == std::string::npos) {
                    text.errors.push_back(where + "expected \"@var NAME = VALUE\"");
                    continue;
                }
                text.values.emplace_back(trim(rest.substr(0, eq)), trim(rest.substr(eq + 1)));
            } else if (key == "speaker") {
                const auto fields = split_on(rest, '|');
                Speaker speaker;
                if (fields.empty() || fields[0].size() != 1) {
                    text.errors.push_back(where + "a speaker is named by one letter");
                    continue;
                }
                speaker.letter = fields[0][0];
                for (size_t i = 1; i < fields.size(); ++i) {
                    const size_t eq = fields[i].find('=');
                    if (eq == std::string::npos) {
                        // This skips just the one field; the speaker is still added with the
                        // values that could be read.
                        text.errors.push_back(where + "expected \"NAME = VALUE\" in a speaker line");
                        continue;
                    }
                    const std::string name = trim(fields[i].substr(0, eq));
                    // emplace does not overwrite, so of two values for one name the first stays
                    // and the second is reported.
                    if (!speaker.values.emplace(name, trim(fields[i].substr(eq + 1))).second)
                        text.errors.push_back(where + "variable " + name + " given twice");
                }
                text.speakers.push_back(speaker);
            } else if (key == "subtext") {
                const auto fields = split_on(rest, '|');
                Subtext subtext;
                subtext.number = fields.empty() ? 0 : std::atoi(fields[0].c_str());
                subtext.title = fields.size() > 1 ? fields[1] : "";
                text.subtexts.push_back(subtext);
            } else {
                text.errors.push_back(where + "unknown key @" + key);
            }
            continue;
        }
        // The back() call below needs a subtext to exist. A sentence dropped here uses up no
        // number.
        if (text.subtexts.empty()) {
            text.errors.push_back(where + "a sentence before the first @subtext");
            continue;
        }
        Sentence sentence;
        sentence.number = ++number;
        sentence.line = static_cast<int>(n + 1);
        std::string body = line;
        // "B: Hello there" gives speaker 'B' and the body "Hello there". A bare "B: " is too short
        // for the test and stays an ordinary word, "B:".
        if (line.size() > 3 && std::isupper(static_cast<unsigned char>(line[0])) && line[1] == ':' &&
            line[2] == ' ') {
            sentence.speaker = line[0];
            body = line.substr(3);
        }
        sentence.words = words_of(body);
        // Only a speaker prefix followed by nothing but blanks gets here, as blank lines were
        // skipped. The sentence is still stored, so the numbers keep matching positions.
        if (sentence.words.empty())
            text.errors.push_back(where + "a sentence without words");
        text.subtexts.back().sentences.push_back(sentence);
    }
    return text;
}

std::vector<const Sentence*> TextSource::Sentences() const
{
    // The pointers lead into this object's own subtexts. They are valid only while it lives and
    // its vectors are unchanged, so don't call this on a temporary and keep the result.
    std::vector<const Sentence*> all;
    for (const auto& subtext : subtexts)
        for (const auto& sentence : subtext.sentences)
            all.push_back(&sentence);
    return all;
}

std::optional<std::string> TextSource::Value(const std::string& variable) const
{
    // A name given more than once is stored each time, and the first entry wins here.
    for (const auto& [name, value] : values)
        if (name == variable)
            return value;
    return std::nullopt;
}

std::vector<std::string> TextFileNames()
{
    std::vector<std::string> names;
    // With an error code a missing folder gives an empty list instead of an exception.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(SourceFolder() + "/texts", ec))
        if (entry.path().extension() == ".txt")
            names.push_back(entry.path().filename().string());
    // Directory order is unspecified, so sorting makes runs repeatable. The order is by character:
    // "10.txt" comes before "2.txt".
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

// A recursive reader in which all levels share one position and one error text. It only refers to
// the text, which must outlive it.
struct BracketReader {
    const std::string& text;
    size_t pos = 0;
    std::string error;

    void SkipBlanks()
    {
        while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
            ++pos;
    }

    std::string Token()
    {
        // The result is empty when the position is at a bracket or at the end, which is how Node
        // notices a missing label.
        const size_t start = pos;
        while (pos < text.size() && !std::isspace(static_cast<unsigned char>(text[pos])) &&
               text[pos] != '(' && text[pos] != ')')
            ++pos;
        return text.substr(start, pos - start);
    }

    // At an opening bracket: "(LABEL child...)"; a child is a tree or a word.
    bool Node(BracketNode& node, int depth)
    {
        // The outermost tree has depth 0, so 201 levels are accepted. The limit keeps hostile or
        // broken input from exhausting the call stack through recursion.
        if (depth > 200) {
            error = "tree nested too deeply";
            return false;
        }
        // Steps over the '(' that the caller has already checked for.
        ++pos;
        SkipBlanks();
        node.label = Token();
        // An outer bracket without a label, as in "((S ...))", is refused here, because the token
        // stops at once at the second '('.
        if (node.label.empty()) {
            error = "a bracket without a label at byte " + std::to_string(pos);
            return false;
        }
        for (;;) {
            SkipBlanks();
            if (pos >= text.size()) {
                error = "tree not closed: (" + node.label;
                return false;
            }
            if (text[pos] == ')') {
                ++pos;
                if (node.children.empty()) {
                    error = "empty constituent (" + node.label + ")";
                    return false;
                }
                return true;
            }
            BracketNode child;
            if (text[pos] == '(') {
                // The inner call has already set the error, so it is passed up unchanged.
                if (!Node(child, depth + 1))
                    return false;
            } else {
                // This token cannot be empty: the character here is no blank, no bracket and not
                // the end. So each turn of the loop moves forward and the loop must finish.
                child.word = Token();
            }
            node.children.push_back(std::move(child));
        }
    }
};

// The words "(" and ")" cannot stand in a bracketed tree; as in the Penn-style
// they are written -LRB- and -RRB-.
std::string sentence_word(const std::string& tree_word)
{
    // Only words are turned back, never labels: "(-LRB- -LRB-)" yields the tag "-LRB-" with the
    // word "(".
    if (tree_word == "-LRB-")
        return "(";
    if (tree_word == "-RRB-")
        return ")";
    return tree_word;
}

void collect_tagged_words(const BracketNode& node, std::vector<std::pair<std::string, std::string>>& out)
{
    if (node.IsPreterminal()) {
        out.emplace_back(node.label, sentence_word(node.children[0].word));
        return;
    }
    // Children are visited left to right, so the pairs come out in sentence order. A word standing
    // beside other children has no tag of its own and gets an empty one: "(NP (DT the) dog)" gives
    // "DT" with "the", then "" with "dog".
    for (const auto& child : node.children) {
        if (child.IsWord())
            out.emplace_back("", sentence_word(child.word));
        else
            collect_tagged_words(child, out);
    }
}

} // namespace

bool ParseBracketedTrees(const std::string& text, std::vector<BracketNode>& trees, std::string& error)
{
    // Trees are appended as each one is completed, so after a failure those read before it remain
    // in the caller's list. Text with nothing but blanks succeeds and adds none.
    BracketReader reader{text, 0, {}};
    for (;;) {
        reader.SkipBlanks();
        if (reader.pos >= text.size())
            return true;
        // A surplus ')' after a finished tree is also reported here.
        if (text[reader.pos] != '(') {
            error = "text outside a tree at byte " + std::to_string(reader.pos);
            return false;
        }
        BracketNode tree;
        if (!reader.Node(tree, 0)) {
            error = reader.error;
            return false;
        }
        trees.push_back(std::move(tree));
    }
}

std::vector<std::pair<std::string, std::string>> TaggedWords(const BracketNode& tree)
{
    std::vector<std::pair<std::string, std::string>> out;
    collect_tagged_words(tree, out);
    return out;
}

bool IsPause(const std::string& word) { return word == "<,>" || word == "<,,>"; }

bool IsPunctuationTag(const std::string& tag)
{
    static const char* const kTags[] = {".", ",", ":", "``", "''", "-LRB-", "-RRB-", "HYPH"};
    // The comparison is by content, not by pointer, because tag is a std::string.
    return std::find(std::begin(kTags), std::end(kTags), tag) != std::end(kTags);
}

bool RangeHolds(const std::string& range, long number)
{
    // Three forms are understood: "5" for that number alone, "3+" for 3 and above, and "3-7" with
    // both ends included. Anything else holds no number.
    char* end = nullptr;
    const long low = std::strtol(range.c_str(), &end, 10);
    if (end == range.c_str())
        return false;
    // Reading end[1] stays inside the string, since *end is '+' and at least the terminator
    // follows.
    if (*end == '+' && end[1] == '\0')
        return number >= low;
    if (*end == '\0')
        return number == low;
    if (*end != '-')
        return false;
    const char* high_text = end + 1;
    const long high = std::strtol(high_text, &end, 10);
    // The first two tests refuse "3-", which has no upper number, and "3-7x", which has text after
    // it. A reversed range such as "7-3" is well formed but holds nothing.
    return end != high_text && *end == '\0' && number >= low && number <= high;
}

} // namespace sample
