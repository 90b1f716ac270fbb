// corpus_spec.cpp: reading the builder's corpus and text description files.
#include "tools/build_corpus/corpus_spec.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace build {

namespace {

// Narrows the range [a, b) from both ends; for all-blank text a reaches b and the result is empty.
// The casts to unsigned char are needed because std::isspace is undefined for the negative values
// a signed char gives for bytes above 127.
std::string trim(const std::string& text)
{
    std::size_t a = 0, b = text.size();
    while (a < b && std::isspace(static_cast<unsigned char>(text[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1])))
        --b;
    return text.substr(a, b - a);
}

// Gives at least one part, even for empty text, so callers may read parts[0] without a size check.
// "A | B" gives "A" and "B"; "A |" gives "A" and an empty part, so a missing bar and an empty
// field can be told apart by the count.
std::vector<std::string> split_bars(const std::string& text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = text.find('|', start);
        parts.push_back(trim(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
        if (bar == std::string::npos)
            return parts;
        // After a bar at the very end start equals the text's size, which substr still accepts,
        // and the next round adds the empty last part.
        start = bar + 1;
    }
}

// "NAME = VALUE"; false without the "=".
bool name_value(const std::string& text, std::pair<std::string, std::string>& pair)
{
    // Only the first "=" divides: "A = b = c" gives "A" and "b = c". The value may be empty, the
    // name may not.
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos)
        return false;
    pair = {trim(text.substr(0, equals)), trim(text.substr(equals + 1))};
    return !pair.first.empty();
}

// A whole decimal number; false for anything else.
bool whole_number(const std::string& text, long& value)
{
    // strtol leaves end at the terminator for empty text too, so without this check an empty field
    // would pass as 0.
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    // Any character left over refuses the text, as in "12x". A sign is accepted, so "-3" is a
    // number here and the callers check the range themselves.
    return *end == '\0';
}

// The file's lines without their line ends, or false when it does not open.
bool read_lines(const std::string& path, std::vector<std::string>& lines)
{
    // Binary mode gives the same bytes on every platform; the carriage return of a CR LF line end
    // is then taken off below.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Empty lines are kept as well, so that index i is always line i + 1 of the file in the
        // faults.
        lines.push_back(line);
    }
    return true;
}

// Blanks before the "#" do not matter, but a "#" after other text belongs to that text. Once this
// is false the trimmed line has at least one character, so the readers can look at its first one.
bool skipped(const std::string& line)
{
    const std::string t = trim(line);
    return t.empty() || t[0] == '#';
}

} // namespace

// Gives "FILE:12: message", or "FILE: message" when the line is 0 and the fault concerns the whole
// file.
std::string Fault::Text() const
{
    std::ostringstream out;
    out << file;
    if (line > 0)
        out << ":" << line;
    out << ": " << message;
    return out.str();
}

// Reads on after a fault, so one run reports them all; spec is then partly filled and the false
// result is what tells the caller not to use it. A repeated name, short or sentences line replaces
// the earlier value, while sections and patterns are added in file order.
bool ReadCorpusSpec(const std::string& path, CorpusSpec& spec, const FaultSink& faults)
{
    std::vector<std::string> lines;
    if (!read_lines(path, lines)) {
        faults({path, 0, "cannot be read"});
        return false;
    }
    bool ok = true;
    auto fault = [&](int line, const std::string& message) {
        faults({path, line, message});
        ok = false;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int number = static_cast<int>(i + 1);
        if (skipped(lines[i]))
            continue;
        const std::string line = trim(lines[i]);
        // A key standing alone has no blank: substr up to npos then takes the whole line as the
        // key, and rest is empty.
        const std::size_t blank = line.find_first_of(" \t");
        const std::string key = line.substr(0, blank);
        const std::string rest = blank == std::string::npos ? "" : trim(line.substr(blank));
        if (key == "name") {
            spec.name = rest;
        } else if (key == "short") {
            spec.shortName = rest;
        } else if (key == "section") {
            const std::vector<std::string> parts = split_bars(rest);
            // The bar is required but the name after it may be empty: "A |" passes, "A" alone does
            // not.
            if (parts.size() != 2 || parts[0].empty())
                fault(number, "a section is \"section CODE | NAME\"");
            else
                spec.sections.emplace_back(parts[0], parts[1]);
        } else if (key == "pattern") {
            const std::vector<std::string> parts = split_bars(rest);
            long count = 0;
            // The order counts: the size is tested before parts[1] is read, and whole_number fills
            // count before it is compared. "A%02d | 30" is stored as the format "A%02d" with the
            // count 30.
            if (parts.size() != 2 || parts[0].find('%') == std::string::npos ||
                !whole_number(parts[1], count) || count < 1)
                fault(number, "a pattern is \"pattern FORMAT | COUNT\" with one number conversion in FORMAT");
            else
                spec.patterns.emplace_back(parts[0], static_cast<int>(count));
        } else if (key == "sentences") {
            long capacity = 0;
            // 1L << 20 is the 1048576 of the message. A number too large for a long comes back
            // from strtol as the largest long, which the upper bound refuses.
            if (!whole_number(rest, capacity) || capacity < 2 || capacity > (1L << 20))
                fault(number, "the sentence capacity is a number from 2 to 1048576");
            else
                spec.sentenceCapacity = static_cast<int>(capacity);
        } else {
            fault(number, "unknown line \"" + key + "\"");
        }
    }
    if (spec.name.empty())
        fault(0, "the corpus has no name");
    if (spec.name.size() > 15)
        fault(0, "the corpus name has more than 15 characters");
    if (spec.shortName.size() > 7)
        fault(0, "the short name has more than 7 characters");
    if (spec.patterns.empty())
        fault(0, "no text-code pattern");
    // 0 lies outside the accepted range and so means that no capacity was accepted. A refused line
    // such as "sentences 1" therefore gives two faults, its own and this one.
    if (spec.sentenceCapacity == 0)
        fault(0, "no sentence capacity");
    if (spec.sections.size() > 10)
        fault(0, "more than 10 sections");
    if (spec.patterns.size() > 30)
        fault(0, "more than 30 patterns");
    return ok;
}

bool ReadTextSpec(const std::string& path, TextSpec& spec, const FaultSink& faults)
{
    std::vector<std::string> lines;
    spec.path = path;
    if (!read_lines(path, lines)) {
        faults({path, 0, "cannot be read"});
        return false;
    }
    bool ok = true;
    auto fault = [&](int line, const std::string& message) {
        faults({path, line, message});
        ok = false;
    };
    // 0 means no subtext has begun yet.
    int subtext = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int number = static_cast<int>(i + 1);
        if (skipped(lines[i]))
            continue;
        const std::string line = trim(lines[i]);
        if (line[0] == '@') {
            const std::size_t blank = line.find_first_of(" \t");
            const std::string key = line.substr(0, blank);
            const std::string rest = blank == std::string::npos ? "" : trim(line.substr(blank));
            if (key == "@text") {
                spec.code = rest;
            } else if (key == "@title") {
                spec.title = rest;
            } else if (key == "@var") {
                std::pair<std::string, std::string> value;
                if (!name_value(rest, value))
                    fault(number, "a value is \"@var NAME = VALUE\"");
                else
                    spec.values.push_back(value);
            } else if (key == "@speaker") {
                const std::vector<std::string> parts = split_bars(rest);
                SpeakerSpec speaker;
                if (parts[0].size() != 1 || !std::isalpha(static_cast<unsigned char>(parts[0][0]))) {
                    fault(number, "a speaker is named by one letter");
                    // The speaker is not stored, but the reading goes on with the next line.
                    continue;
                }
                speaker.letter = parts[0][0];
                // Part 0 is the letter, so the values begin at 1. A faulty value is reported and
                // the ones after it are still read.
                for (std::size_t p = 1; p < parts.size(); ++p) {
                    std::pair<std::string, std::string> value;
                    if (name_value(parts[p], value))
                        speaker.values.push_back(value);
                    else
                        fault(number, "a speaker's value is \"NAME = VALUE\"");
                }
                for (const SpeakerSpec& other : spec.speakers)
                    if (other.letter == speaker.letter)
                        fault(number, std::string("speaker ") + speaker.letter + " is declared twice");
                spec.speakers.push_back(speaker);
            } else if (key == "@subtext") {
                const std::vector<std::string> parts = split_bars(rest);
                long n = 0;
                // If sentences came before any "@subtext", subtext 1 is already open and the first
                // number expected here is 2.
                if (!whole_number(parts[0], n) || n != subtext + 1) {
                    fault(number, "subtexts are numbered 1, 2, 3 ... in order");
                    // Going on with the expected number keeps one mistake to one fault: after
                    // subtext 1, "@subtext 5" is reported and counted as 2, and a following
                    // "@subtext 3" is accepted.
                    n = subtext + 1;
                }
                subtext = static_cast<int>(n);
                spec.subtexts.push_back({subtext, parts.size() > 1 ? parts[1] : ""});
            } else if (key == "@trees") {
                spec.treeFile = rest;
                spec.treeFileLine = number;
            } else {
                fault(number, "unknown line \"" + key + "\"");
            }
            continue;
        }
        SentenceSpec sentence;
        sentence.line = number;
        if (subtext == 0) {
            // Sentences before any "@subtext" belong to the first.
            subtext = 1;
            spec.subtexts.push_back({1, ""});
        }
        sentence.subtext = subtext;
        if (!spec.speakers.empty()) {
            // The line is already trimmed, so a speaker's letter with no words after it, "A: ",
            // has become "A:" and is refused by the size test.
            if (line.size() < 3 || line[1] != ':' || line[2] != ' ') {
                fault(number,
                      "a sentence of a text with speakers begins with the speaker's letter and \": \"");
                continue;
            }
            sentence.speaker = line[0];
            bool known = false;
            for (const SpeakerSpec& speaker : spec.speakers)
                known = known || speaker.letter == sentence.speaker;
            if (!known)
                fault(number, std::string("speaker ") + sentence.speaker + " is not declared");
        }
        spec.sentences.push_back(sentence);
    }
    if (spec.code.empty())
        fault(0, "the text has no \"@text\" line");
    return ok;
}

} // namespace build

namespace build {

// Builds each variable's values as a tree from their indentation. The list is emptied first, so
// nothing from an earlier read remains.
bool ReadVariablesSpec(const std::string& path, std::vector<VariableNodeSpec>& variables,
                       const FaultSink& faults)
{
    variables.clear();
    std::vector<std::string> lines;
    if (!read_lines(path, lines)) {
        faults(Fault{path, 0, "cannot be read"});
        return false;
    }
    bool ok = true;
    auto fault = [&](int line, const std::string& message) {
        faults(Fault{path, line, message});
        ok = false;
    };
    // The open value of each indentation depth (1: a value of the variable).
    std::vector<VariableNodeSpec*> open;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int number = static_cast<int>(i + 1);
        const std::string& line = lines[i];
        if (skipped(line))
            continue;
        // The line is not trimmed here: only "@variable" in the first column opens a variable.
        if (line.rfind("@variable", 0) == 0) {
            const std::vector<std::string> parts = split_bars(line.substr(9));
            static const char* const levels[] = {"text", "subtext", "speaker"};
            int level = 0;
            // The level is the place in the list counted from 1: text 1, subtext 2, speaker 3. It
            // stays 0 for an unknown word or a wrong number of parts.
            for (int k = 0; k < 3; ++k)
                if (parts.size() == 2 && parts[1] == levels[k])
                    level = k + 1;
            if (parts[0].empty() || level == 0) {
                fault(number, "a variable is \"@variable NAME | text\", \"subtext\" or \"speaker\"");
                // With nothing open, the values under the refused line are reported too instead of
                // joining the variable before it.
                open.clear();
                continue;
            }
            variables.push_back({parts[0], level, {}, {}, {}});
            // The push_back may have moved the variables in memory, so every pointer held in open
            // has to be replaced here.
            open.assign(1, &variables.back());
            continue;
        }
        std::size_t indent = 0;
        // Only blanks count: a line indented with a tab has indent 0 and is refused below.
        while (indent < line.size() && line[indent] == ' ')
            ++indent;
        const std::size_t depth = indent / 2;
        // Two blanks are depth 1. open holds the variable and the values down to the last one
        // read, so a value may go at most one level deeper than the line before it.
        if (open.empty() || indent % 2 != 0 || depth == 0 || depth > open.size()) {
            fault(number, "a value stands under a variable, two blanks deeper than the value it belongs to");
            continue;
        }
        // Must come before the push_back: it drops the pointers to the parent's earlier children,
        // which the push_back may move. The pointers kept are ancestors, whose own vectors do not
        // change. With variable V, "  a", "    b" and "  c", open goes V; V a; V a b; then is cut
        // to V, and c becomes a child of V.
        open.resize(depth);
        VariableNodeSpec* parent = open.back();
        parent->children.push_back({trim(line), parent->level, {}, {}, {}});
        open.push_back(&parent->children.back());
    }
    return ok;
}

} // namespace build
