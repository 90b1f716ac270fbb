// Checks the structure of the sample corpus sources: description, variables, texts,
// speakers, and one tagged bracketed tree per sentence with the sentence's words.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "sample_source.h"

namespace sample {
namespace {

// Membership is exact and case-sensitive. The empty tag that TaggedWords gives a bare word is not
// in the set, so such a word fails the tag check of the tree test without a rule of its own.
const std::set<std::string> kWordTags = {
    "CC",  "CD",  "DT",   "EX",  "FW",  "IN",    "JJ",    "JJR",  "JJS", "LS",  "MD",   "NN",
    "NNS", "NNP", "NNPS", "PDT", "POS", "PRP",   "PRP$",  "RB",   "RBR", "RBS", "RP",   "SYM",
    "TO",  "UH",  "VB",   "VBD", "VBG", "VBN",   "VBP",   "VBZ",  "WDT", "WP",  "WP$",  "WRB",
    ".",   ",",   ":",    "``",  "''",  "-LRB-", "-RRB-", "HYPH", "$",   "#",   "PAUSE"};

// Labels stand here without their function tag, since the tree test cuts a label at its first dash
// before the look-up. ROOT is listed because the walk starts at the root node and checks it like
// the nodes below it.
const std::set<std::string> kPhraseLabels = {"ROOT", "S",      "SBAR", "SBARQ", "SINV", "SQ",     "NP",
                                             "VP",   "PP",     "ADJP", "ADVP",  "WHNP", "WHADVP", "WHADJP",
                                             "WHPP", "PRT",    "QP",   "INTJ",  "FRAG", "UCP",    "CONJP",
                                             "PRN",  "EDITED", "NX",   "NAC",   "LST",  "RRC",    "X"};

// The function tags the trees use after a phrase label (sample/GUIDE.md): adverbial
// noun phrases of time and of other meanings, vocatives, and the tags that decide a
// function where the brackets alone cannot (complements, purpose clauses, indirect
// objects, detached and emphatic phrases).
const std::set<std::string> kFunctionTags = {"TMP", "ADV", "VOC", "PRD", "PRP", "BNF", "DTV",
                                             "CLR", "LOC", "DIR", "MNR", "EXT", "SBJ"};

// Entries must be in lower case, because a word is lowered before it is looked up.
const std::set<std::string> kHesitations = {"uh", "um", "er", "erm", "mm", "hmm", "mhm"};

// Binary mode keeps the bytes as they are on disk, with no newline translation. A file that cannot
// be opened gives an empty string and no error, so a caller that must tell a missing file from an
// empty one has to test for it first, as Load does for the tree files.
std::string read_whole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Works byte by byte. The cast to unsigned char is needed because std::tolower is undefined for
// negative values, which a plain char can hold for bytes above 127.
std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Everything the sources hold, read once for all tests.
struct Sources {
    CorpusSource corpus;
    std::vector<Variable> variables;
    // In the order of TextFileNames. The tests take pointers to sentences inside these objects,
    // which stay valid because the one shared instance is const.
    std::vector<TextSource> texts;
    std::map<std::string, std::vector<BracketNode>> trees; // by text code
    // Keyed by text code like the trees, with an entry just for a text whose tree file is missing
    // or does not parse.
    std::map<std::string, std::string> tree_errors;
    std::string error;

    // The function-local static is built on the first call and shared by the tests after that, so
    // the files are read once however many tests run or in whatever order. A change to the files
    // during a run goes unseen.
    static const Sources& Get()
    {
        static const Sources sources = Load();
        return sources;
    }

    // Returns nullptr for an undeclared name, which callers must check before use. Otherwise the
    // pointer leads into the variables vector and lives as long as this object.
    const Variable* FindVariable(const std::string& name) const
    {
        for (const auto& v : variables)
            if (v.name == name)
                return &v;
        return nullptr;
    }

private:
    // Reading never stops at a fault: a failed part keeps its default value, and the message goes
    // to error, to tree_errors or to the text's own errors. AllFilesRead then reports these
    // together, and the other tests still run on whatever could be read.
    static Sources Load()
    {
        Sources s;
        const std::string folder = SourceFolder();
        if (auto corpus = ReadCorpusSource(folder + "/corpus.txt", s.error))
            s.corpus = *corpus;
        if (auto variables = ReadVariables(folder + "/variables.txt", s.error))
            s.variables = *variables;
        for (const auto& name : TextFileNames()) {
            s.texts.push_back(ReadTextSource(folder + "/texts/" + name));
            const std::string code = s.texts.back().code;
            std::vector<BracketNode> trees;
            std::string tree_error;
            const std::string tree_path = folder + "/trees/" + code + ".ptb";
            // Opening the file first gives a missing tree file its own message. Without this,
            // read_whole would hand the parser an empty string and the cause would be lost.
            if (!std::ifstream(tree_path))
                s.tree_errors[code] = "no tree file " + tree_path;
            else if (!ParseBracketedTrees(read_whole(tree_path), trees, tree_error))
                s.tree_errors[code] = code + ".ptb: " + tree_error;
            // An entry is made for each text even when its tree file is missing or faulty. The
            // tests rely on this when they call trees.at(code), which throws for an absent key.
            s.trees[code] = std::move(trees);
        }
        return s;
    }
};

// Counts as the README gives them.
struct Counts {
    // Each text is counted as either spoken or written, so these two add up to texts.
    int texts = 0, spoken = 0, written = 0, subtexts = 0, speakers = 0, sentences = 0;
    long words = 0, pauses = 0;
};

// Sentences and pauses are counted from the text files, words from the trees. The two sides agree
// as long as the tree test holds, since it compares the words of each sentence with those of its
// tree.
Counts count_sources(const Sources& s)
{
    Counts c;
    for (const auto& text : s.texts) {
        // A text without a mode, or with one other than "spoken", falls to the written side in the
        // next statement. Comparing optionals makes the missing value simply unequal.
        ++c.texts;
        (text.Value("mode") == std::optional<std::string>("spoken") ? c.spoken : c.written)++;
        c.subtexts += static_cast<int>(text.subtexts.size());
        c.speakers += static_cast<int>(text.speakers.size());
        for (const auto* sentence : text.Sentences()) {
            ++c.sentences;
            for (const auto& w : sentence->words)
                c.pauses += IsPause(w);
        }
        for (const auto& tree : s.trees.at(text.code))
            for (const auto& [tag, word] : TaggedWords(tree))
                c.words += !IsPunctuationTag(tag) && tag != "PAUSE";
    }
    return c;
}

// Counts tagged words other than punctuation and pauses; each comparison adds 0 or 1. The rule
// must stay the same as in count_sources, or the README total would no longer be the sum of the
// figures that the word count bands are checked against.
long word_count(const std::vector<BracketNode>& trees)
{
    long words = 0;
    for (const auto& tree : trees)
        for (const auto& [tag, word] : TaggedWords(tree))
            words += !IsPunctuationTag(tag) && tag != "PAUSE";
    return words;
}

// Number of a text code under a "PREFIX%0Nd" pattern, or -1.
int code_number(const std::string& pattern, const std::string& code)
{
    // The position of the percent sign is also the length of the fixed prefix. A code shorter than
    // the prefix fails the comparison below, so the later step to code.c_str() + percent stays
    // within the string.
    const size_t percent = pattern.find('%');
    if (code.compare(0, percent, pattern, 0, percent) != 0)
        return -1;
    int number = -1;
    char text[64];
    if (std::sscanf(code.c_str() + percent, "%d", &number) != 1)
        return -1;
    // Writing the number back through the pattern checks width and tail, which sscanf lets pass.
    // With "SCV-%03d", the code "SCV-007" reads as 7 and comes back unchanged, while "SCV-7" and
    // "SCV-007x" also read as 7 but differ from "SCV-007" and give -1.
    std::snprintf(text, sizeof text, pattern.c_str(), number);
    return text == code ? number : -1;
}

TEST(SampleSources, AllFilesRead)
{
    const auto& s = Sources::Get();
    EXPECT_EQ(s.error, "");
    EXPECT_FALSE(s.texts.empty());
    // ADD_FAILURE does not end the test, so one run lists the faults of all texts and trees.
    for (const auto& text : s.texts)
        for (const auto& fault : text.errors)
            ADD_FAILURE() << fault;
    for (const auto& [code, fault] : s.tree_errors)
        ADD_FAILURE() << fault;
}

TEST(SampleSources, CorpusDescriptionFitsTheLimitsOfTheCorpusFile)
{
    const auto& c = Sources::Get().corpus;
    EXPECT_FALSE(c.name.empty());
    EXPECT_LE(c.name.size(), 15u) << "the corpus name field holds 15 characters";
    EXPECT_FALSE(c.short_name.empty());
    EXPECT_LE(c.short_name.size(), 7u) << "the short name field holds 7 characters";
    EXPECT_FALSE(c.sections.empty());
    EXPECT_LE(c.sections.size(), 10u);
    ASSERT_FALSE(c.patterns.empty());
    EXPECT_LE(c.patterns.size(), 30u);
    // A power of two has exactly one bit set; zero has none and fails as well.
    EXPECT_TRUE(std::has_single_bit(static_cast<unsigned>(c.sentence_capacity)))
        << "the sentence capacity must be a power of two";
    // The first pattern sets the place of the number for the others, which is why an empty pattern
    // list has to end the test above.
    const size_t prefix = c.patterns[0].format.find('%');
    int total = 0;
    for (const auto& p : c.patterns) {
        SCOPED_TRACE(p.format);
        EXPECT_EQ(p.format.find('%'), prefix) << "every pattern puts its number at the same place";
        EXPECT_EQ(std::count(p.format.begin(), p.format.end(), '%'), 1);
        EXPECT_EQ(p.format.back(), 'd');
        EXPECT_EQ(p.format.find('"'), std::string::npos);
        EXPECT_GT(p.count, 0);
        // rfind with start position 0 can match at the beginning only, so this is a "starts with"
        // test, here without regard to case. A section "S" covers the pattern "SCV-%03d".
        const bool in_section = std::any_of(c.sections.begin(), c.sections.end(), [&](const auto& sec) {
            return lower(p.format).rfind(lower(sec.first), 0) == 0;
        });
        EXPECT_TRUE(in_section) << "no section code begins the pattern";
        total += p.count;
    }
    // Bits needed for the highest text number and for a sentence number must fit into 32 together.
    // For example, 100 texts need 7 bits; a capacity of 1024 has bit width 11, less one gives 10
    // bits for the numbers 0 to 1023; the sum is 17.
    const int text_bits = std::bit_width(static_cast<unsigned>(total));
    const int sentence_bits = std::bit_width(static_cast<unsigned>(c.sentence_capacity)) - 1;
    EXPECT_LE(text_bits + sentence_bits, 32);
    EXPECT_EQ(total, static_cast<int>(Sources::Get().texts.size()));
}

TEST(SampleSources, VariablesAreWellFormed)
{
    const auto& vars = Sources::Get().variables;
    ASSERT_FALSE(vars.empty());
    std::set<std::string> names;
    for (const auto& v : vars) {
        SCOPED_TRACE(v.name);
        EXPECT_TRUE(names.insert(v.name).second) << "variable declared twice";
        EXPECT_TRUE(v.level == "text" || v.level == "subtext" || v.level == "speaker");
        EXPECT_FALSE(v.values.empty());
        // Leaf names are compared in lower case, so "Male" and "male" under one variable count as
        // a clash. The same name under two variables is allowed, because the set starts afresh for
        // each variable.
        std::set<std::string> leaves;
        for (const auto& leaf : v.LeafValues())
            EXPECT_TRUE(leaves.insert(lower(leaf)).second) << "two values named " << leaf;
        for (const auto& value : v.values) {
            EXPECT_LE(value.name.size(), 78u) << "the variable header reads names of 78 bytes";
            EXPECT_EQ(value.name.find('"'), std::string::npos);
            EXPECT_FALSE(value.name.empty());
        }
    }
    // Other tests look up "mode", "category" and "word count" by these exact names, so renaming
    // one of them in variables.txt means changing the tests too.
    for (const char* needed : {"mode", "category", "date", "word count", "gender", "age", "role"})
        EXPECT_TRUE(names.count(needed)) << "missing variable " << needed;
}

TEST(SampleSources, EveryTextCodeFitsItsPatternAndEveryPatternIsFilled)
{
    const auto& s = Sources::Get();
    std::map<std::string, std::set<int>> numbers; // by pattern
    for (const auto& text : s.texts) {
        SCOPED_TRACE(text.file_name);
        EXPECT_EQ(text.code + ".txt", text.file_name);
        int matches = 0;
        for (const auto& p : s.corpus.patterns) {
            const int n = code_number(p.format, text.code);
            // Skips both -1 for a code that does not fit and 0 for one like "SCV-000", since
            // numbering starts at 1. Such a code then ends with no match and fails the check after
            // the loop.
            if (n < 1)
                continue;
            ++matches;
            EXPECT_LE(n, p.count) << "beyond the count of " << p.format;
            EXPECT_TRUE(numbers[p.format].insert(n).second) << "code used twice";
        }
        EXPECT_EQ(matches, 1) << "a code must fit exactly one pattern";
    }
    // Numbers are distinct, at least 1 and at most the count, so a full set means that 1 to count
    // are all present. With a count of 3, the codes 1 and 3 alone leave a set of two and fail. A
    // pattern no text uses gets an empty set from operator[] and is reported too.
    for (const auto& p : s.corpus.patterns)
        EXPECT_EQ(static_cast<int>(numbers[p.format].size()), p.count) << p.format;
}

// Our code scheme: the mode letter, two letters for the kind of text, the number. The
// sections part the modes by the first letter alone, and one pattern names one kind.
TEST(SampleSources, EveryCodeBeginsWithItsModeAndEveryPatternHoldsOneKind)
{
    const auto& s = Sources::Get();
    for (const auto& [code, name] : s.corpus.sections) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(code == "S" || code == "W") << "a section is a mode letter";
    }
    std::map<std::string, std::set<std::string>> kinds; // categories by pattern
    for (const auto& text : s.texts) {
        SCOPED_TRACE(text.code);
        const auto mode = text.Value("mode");
        ASSERT_TRUE(mode.has_value());
        // Must end the test before the first letter of the code is read below. An ASSERT leaves
        // the whole test, so the texts after this one are not checked in that run.
        ASSERT_FALSE(text.code.empty());
        EXPECT_EQ(text.code[0], *mode == "spoken" ? 'S' : 'W');
        EXPECT_EQ(text.code.find('-'), 3u) << "mode letter and two kind letters before the number";
        // A text without a category enters the set as an empty string, so it counts as a kind of
        // its own beside texts of the same pattern that have one.
        for (const auto& p : s.corpus.patterns)
            if (code_number(p.format, text.code) >= 1)
                kinds[p.format].insert(text.Value("category").value_or(""));
    }
    for (const auto& [pattern, categories] : kinds) {
        SCOPED_TRACE(pattern);
        EXPECT_EQ(categories.size(), 1u) << "one pattern names texts of one kind";
    }
}

TEST(SampleSources, EveryTextGivesEachTextVariableADeclaredValue)
{
    const auto& s = Sources::Get();
    for (const auto& text : s.texts) {
        SCOPED_TRACE(text.code);
        EXPECT_FALSE(text.title.empty());
        std::set<std::string> given;
        // The values are walked as the list from the file, because a map would hide a variable
        // given twice.
        for (const auto& [name, value] : text.values) {
            EXPECT_TRUE(given.insert(name).second) << name << " given twice";
            const Variable* v = s.FindVariable(name);
            if (v == nullptr) {
                ADD_FAILURE() << "undeclared variable " << name;
                continue;
            }
            EXPECT_EQ(v->level, "text") << name;
            const auto leaves = v->LeafValues();
            EXPECT_NE(std::find(leaves.begin(), leaves.end(), value), leaves.end())
                << "undeclared value " << value << " of " << name;
        }
        // The converse of the loop above: that one finds values without a declaration, this one
        // finds declared text variables without a value.
        for (const auto& v : s.variables)
            if (v.level == "text") {
                EXPECT_TRUE(given.count(v.name)) << "no value for " << v.name;
            }
        // Compares the band the text claims with the words counted in its trees. A text claiming
        // "400-599" passes with 400 or 599 words and fails with 600, so an edit to a tree near a
        // limit can call for a new band.
        const auto band = text.Value("word count");
        if (band && s.trees.count(text.code)) {
            const long words = word_count(s.trees.at(text.code));
            EXPECT_TRUE(RangeHolds(*band, words)) << words << " words outside " << *band;
        }
    }
}

TEST(SampleSources, SubtextsAreNumberedFromOneAndHoldSentences)
{
    for (const auto& text : Sources::Get().texts) {
        SCOPED_TRACE(text.code);
        ASSERT_FALSE(text.subtexts.empty());
        for (size_t i = 0; i < text.subtexts.size(); ++i) {
            EXPECT_EQ(text.subtexts[i].number, static_cast<int>(i + 1));
            EXPECT_FALSE(text.subtexts[i].sentences.empty()) << "subtext " << i + 1;
        }
        // Strictly below, because sentences are numbered from 1: a capacity of 1024 leaves room
        // for 1023 sentences, whose numbers fit the 10 bits reckoned in the test of the corpus
        // description.
        EXPECT_LT(static_cast<int>(text.Sentences().size()), Sources::Get().corpus.sentence_capacity)
            << "sentence numbers must stay below the sentence capacity";
    }
}

TEST(SampleSources, SpeakersAreDeclaredWithTheirVariablesAndEveryTurnNamesOne)
{
    const auto& s = Sources::Get();
    for (const auto& text : s.texts) {
        SCOPED_TRACE(text.code);
        const bool spoken = text.Value("mode") == std::optional<std::string>("spoken");
        // Letters declared in the header and letters that take a turn are gathered apart, so that
        // they can be compared in both directions at the end.
        std::set<char> declared, heard;
        for (const auto& speaker : text.speakers) {
            EXPECT_TRUE(speaker.letter >= 'A' && speaker.letter <= 'Y') << speaker.letter;
            EXPECT_TRUE(declared.insert(speaker.letter).second) << "speaker declared twice";
            for (const auto& [name, value] : speaker.values) {
                const Variable* v = s.FindVariable(name);
                // The null test must come first, as the level is read through the pointer. A
                // variable of the text or subtext level is refused here just like an undeclared
                // one.
                if (v == nullptr || v->level != "speaker") {
                    ADD_FAILURE() << "no speaker variable " << name;
                    continue;
                }
                const auto leaves = v->LeafValues();
                EXPECT_NE(std::find(leaves.begin(), leaves.end(), value), leaves.end())
                    << "undeclared value " << value << " of " << name;
            }
            for (const auto& v : s.variables)
                if (v.level == "speaker") {
                    EXPECT_TRUE(speaker.values.count(v.name)) << speaker.letter << " has no " << v.name;
                }
        }
        for (const auto* sentence : text.Sentences()) {
            if (spoken) {
                EXPECT_TRUE(declared.count(sentence->speaker))
                    << "line " << sentence->line << ": turn of an undeclared speaker";
                heard.insert(sentence->speaker);
            } else {
                EXPECT_EQ(sentence->speaker, 0) << "line " << sentence->line << ": a turn in a written text";
            }
        }
        if (spoken) {
            EXPECT_GE(declared.size(), 2u);
            EXPECT_LE(declared.size(), 4u);
            // Equality fails for a declared speaker who never speaks and also for a turn by an
            // undeclared one; the check inside the loop gives the line of the latter.
            EXPECT_EQ(heard, declared) << "every declared speaker speaks";
        } else {
            EXPECT_TRUE(declared.empty()) << "written texts have no speakers";
        }
    }
}

TEST(SampleSources, EverySentenceHasOneTreeWithItsWordsInOrderAndATagOnEachWord)
{
    const auto& s = Sources::Get();
    for (const auto& text : s.texts) {
        SCOPED_TRACE(text.code);
        const auto sentences = text.Sentences();
        const auto& trees = s.trees.at(text.code);
        EXPECT_EQ(trees.size(), sentences.size()) << "one tree per sentence";
        // Trees and sentences are paired by position, up to the shorter list, so words are still
        // compared when the counts differ. One missing tree shifts all pairs after it, which makes
        // the first sentence reported the place to look.
        for (size_t i = 0; i < std::min(trees.size(), sentences.size()); ++i) {
            SCOPED_TRACE("sentence " + std::to_string(i + 1));
            const BracketNode& tree = trees[i];
            EXPECT_EQ(tree.label, "ROOT");
            const auto tagged = TaggedWords(tree);
            std::vector<std::string> words;
            for (const auto& [tag, word] : tagged) {
                words.push_back(word);
                EXPECT_TRUE(kWordTags.count(tag)) << "word \"" << word << "\" has tag \"" << tag << "\"";
                // Word and tag must agree both ways: a pause mark needs the tag PAUSE, and the tag
                // PAUSE needs a pause mark.
                if (IsPause(word) || tag == "PAUSE") {
                    EXPECT_TRUE(IsPause(word) && tag == "PAUSE") << word << " tagged " << tag;
                }
                if (kHesitations.count(lower(word))) {
                    EXPECT_EQ(tag, "UH") << word;
                }
            }
            // TaggedWords has already turned -LRB- and -RRB- back into brackets, so the words can
            // be compared directly with those of the text file.
            EXPECT_EQ(words, sentences[i]->words);
            // Every node above the words carries a phrase label we know, with at most
            // one function tag we know.
            std::vector<const BracketNode*> stack = {&tree};
            while (!stack.empty()) {
                const BracketNode* node = stack.back();
                stack.pop_back();
                // Word tags were checked above. They must not reach the split at the dash either:
                // "-LRB-" starts with one and would leave an empty phrase label.
                if (node->IsPreterminal())
                    continue;
                // "NP-TMP" splits into "NP" and "TMP". Without a dash, find gives npos and substr
                // returns the whole label. A second function tag stays in the tail, so
                // "NP-TMP-LOC" yields "TMP-LOC", which is not in the set; this is how the limit of
                // one is kept.
                const size_t dash = node->label.find('-');
                EXPECT_TRUE(kPhraseLabels.count(node->label.substr(0, dash)))
                    << "phrase label " << node->label;
                if (dash != std::string::npos) {
                    EXPECT_TRUE(kFunctionTags.count(node->label.substr(dash + 1)))
                        << "function tag of " << node->label;
                }
                for (const auto& child : node->children)
                    stack.push_back(&child);
            }
        }
    }
}

// Takes the code and number at the start of each line and does not read what follows them. Blank
// lines and lines beginning with # are skipped, and a pair listed twice appears once in the set.
std::set<std::pair<std::string, int>> read_sentence_list(const std::string& path)
{
    std::set<std::pair<std::string, int>> ids;
    std::vector<std::string> lines;
    ReadLines(path, lines);
    for (const auto& line : lines) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream in(line);
        std::string code;
        int number = 0;
        if (in >> code >> number)
            ids.emplace(code, number);
    }
    return ids;
}

// The review state of every tree (review.txt): "CODE NUMBER STATE  # note".
struct ReviewStates {
    // Keyed by text code and sentence number, the latter counted from 1 within the text.
    std::map<std::pair<std::string, int>, std::string> states;
    std::vector<std::string> faults;
};

// Faults are collected rather than raised, since several tests call this function;
// EveryTreeHasOneReviewStateAndNoIncompleteDraftIsLeftADraft is the one that reports them.
ReviewStates read_review_states()
{
    static const std::set<std::string> known = {"draft", "hand", "reviewed", "reread"};
    ReviewStates r;
    std::vector<std::string> lines;
    if (!ReadLines(SourceFolder() + "/review.txt", lines))
        r.faults.push_back("cannot read review.txt");
    for (size_t i = 0; i < lines.size(); ++i) {
        // Cuts off the note. On a line without #, find gives npos and the whole line is kept.
        const std::string body = lines[i].substr(0, lines[i].find('#'));
        std::istringstream in(body);
        std::string code, state, extra;
        int number = 0;
        // A blank line, or one with nothing but a note, has no code and is passed over without a
        // fault.
        if (!(in >> code))
            continue;
        const std::string where = "review.txt line " + std::to_string(i + 1) + ": ";
        // The order matters: number and state must be read before a further word is tried, and
        // that word must be absent. "SCV-001 3 reviewed # note" is accepted, "SCV-001 3 reviewed
        // twice" is a fault. For a pair listed twice, emplace keeps the first state.
        if (!(in >> number >> state) || (in >> extra) || !known.count(state))
            r.faults.push_back(where + "want CODE NUMBER STATE");
        else if (!r.states.emplace(std::make_pair(code, number), state).second)
            r.faults.push_back(where + code + " " + std::to_string(number) + " listed twice");
    }
    return r;
}

TEST(SampleSources, EveryTreeHasOneReviewStateAndNoIncompleteDraftIsLeftADraft)
{
    const auto& s = Sources::Get();
    const ReviewStates review = read_review_states();
    for (const auto& fault : review.faults)
        ADD_FAILURE() << fault;
    size_t sentences = 0;
    for (const auto& text : s.texts) {
        SCOPED_TRACE(text.code);
        const int count = static_cast<int>(text.Sentences().size());
        sentences += count;
        for (int n = 1; n <= count; ++n)
            EXPECT_TRUE(review.states.count({text.code, n})) << "sentence " << n << " has no review state";
    }
    // The loop above shows that each sentence has a state, so equal sizes leave no room for
    // surplus entries. With 50 sentences and 51 states, one entry names a sentence that is not
    // there.
    EXPECT_EQ(review.states.size(), sentences) << "review.txt lists sentences that do not exist";
    for (const auto& id : read_sentence_list(SourceFolder() + "/incomplete-drafts.txt")) {
        // A listed sentence must have an entry, and its state must have moved on from "draft";
        // being absent from review.txt fails as well.
        const auto it = review.states.find(id);
        EXPECT_TRUE(it != review.states.end() && it->second != "draft")
            << id.first << " " << id.second << " is an incomplete draft not completed by hand";
    }
}

// The sample is a reviewed treebank: a tree enters it as a draft or a hand correction,
// and lands only once a reviewer has read it.
TEST(SampleSources, EveryTreeIsReviewed)
{
    // The loop binds to a member of the returned temporary, which keeps the whole temporary alive
    // until the loop ends. Before C++23, a getter returning a reference would not do so.
    for (const auto& [id, state] : read_review_states().states) {
        EXPECT_TRUE(state == "reviewed" || state == "reread")
            << id.first << " " << id.second << " is still " << state;
    }
}

// The bands of the "word count" variable are chosen so that the texts fill each one.
TEST(SampleSources, EveryWordCountBandHoldsAText)
{
    const auto& s = Sources::Get();
    const Variable* v = s.FindVariable("word count");
    // Must end the test on a missing variable, as the pointer is used below.
    ASSERT_NE(v, nullptr);
    std::set<std::string> used;
    for (const auto& text : s.texts)
        if (auto band = text.Value("word count"))
            used.insert(*band);
    for (const auto& band : v->LeafValues())
        EXPECT_TRUE(used.count(band)) << "no text has " << band << " words";
}

TEST(SampleSources, ReadmeStatesTheCounts)
{
    const Counts c = count_sources(Sources::Get());
    const std::string readme = read_whole(std::string(VORLAN_SOURCE_DIR) + "/sample/README.md");
    const std::pair<const char*, long> rows[] = {{"texts", c.texts},           {"spoken texts", c.spoken},
                                                 {"written texts", c.written}, {"subtexts", c.subtexts},
                                                 {"speakers", c.speakers},     {"sentences", c.sentences},
                                                 {"words", c.words},           {"pauses", c.pauses}};
    // operator[] gives 0 for a state no tree has, so its README row must still be there and show
    // 0.
    std::map<std::string, long> states;
    for (const auto& [id, state] : read_review_states().states)
        ++states[state];
    // The reviewed row includes the trees read again, so the last row is a part of it and the rows
    // do not add up to the number of trees. With 90 "reviewed" and 10 "reread", the rows must say
    // 100 and 10.
    const std::pair<const char*, long> review_rows[] = {
        {"trees still parser drafts", states["draft"]},
        {"trees corrected by hand, unreviewed", states["hand"]},
        {"trees reviewed", states["reviewed"] + states["reread"]},
        {"trees reviewed and read a second time", states["reread"]}};
    for (const auto& [name, value] : review_rows) {
        // The row must match to the character, with single spaces around the cells and no
        // thousands separator, as in "| texts | 12 |". Padding a README table to align its columns
        // breaks this test.
        const std::string row = "| " + std::string(name) + " | " + std::to_string(value) + " |";
        EXPECT_NE(readme.find(row), std::string::npos) << "README lacks the row " << row;
    }
    for (const auto& [name, value] : rows) {
        const std::string row = "| " + std::string(name) + " | " + std::to_string(value) + " |";
        EXPECT_NE(readme.find(row), std::string::npos) << "README lacks the row " << row;
    }
}

// The checker itself must notice broken trees.
TEST(SampleSources, BracketReaderRejectsBrokenTrees)
{
    // Each text has one fault, and the message need only contain the given words. The first opens
    // three brackets and closes one; the second closes one more than it opens.
    const struct {
        const char* text;
        const char* fault;
    } cases[] = {
        {"(ROOT (S (NN dog)", "tree not closed"},
        {"(ROOT (S (NN dog))))", "text outside a tree"},
        {"dog (ROOT (NN dog))", "text outside a tree"},
        {"(ROOT ( (NN dog)))", "without a label"},
        {"(ROOT (S))", "empty constituent"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<BracketNode> trees;
        std::string error;
        EXPECT_FALSE(ParseBracketedTrees(c.text, trees, error));
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;
    }
    std::vector<BracketNode> trees;
    std::string error;
    // Covers two trees parted by a blank line, a bare word "x" among tagged ones, and an escaped
    // bracket. The first tree must give four pairs: PRP "I", VBD "ran", an empty tag with "x", and
    // -LRB- with "(", where the word is read back but the tag stays.
    ASSERT_TRUE(ParseBracketedTrees(
        "(ROOT (S (NP (PRP I)) (VP (VBD ran)) x (-LRB- -LRB-)))\n\n(ROOT (UH oh))", trees, error));
    ASSERT_EQ(trees.size(), 2u);
    const auto tagged = TaggedWords(trees[0]);
    ASSERT_EQ(tagged.size(), 4u);
    EXPECT_EQ(tagged[1], std::make_pair(std::string("VBD"), std::string("ran")));
    EXPECT_EQ(tagged[2].first, "") << "a bare word has no tag";
    EXPECT_EQ(tagged[3], std::make_pair(std::string("-LRB-"), std::string("(")));
}

TEST(SampleSources, RangeValuesHoldTheirNumbers)
{
    // Both ends of a band belong to it, "1000+" includes 1000, and a plain number holds itself
    // alone. Names that are no range, such as "female" or the unfinished "10-", must hold no
    // number rather than cause an error.
    const struct {
        const char* range;
        long number;
        bool holds;
    } cases[] = {{"400-599", 400, true}, {"400-599", 599, true}, {"400-599", 600, false},
                 {"1000+", 1000, true},  {"1000+", 999, false},  {"2021", 2021, true},
                 {"2021", 2022, false},  {"female", 1, false},   {"10-", 11, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.range) + " " + std::to_string(c.number));
        EXPECT_EQ(RangeHolds(c.range, c.number), c.holds);
    }
}

} // namespace
} // namespace sample
