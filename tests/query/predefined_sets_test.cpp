// The predefined character sets: the sample's "predefs.dat" over the sample
// grammar's entities, the file syntax with its cut lines and missing tree
// elements, the growth of vowel and consonant sets by accented entities, the
// name lookup, and predefined sets in compiled patterns.
#include "pattern_test_support.h"

#include "core/charset.h"
#include "core/charset_entities.h"
#include "core/data_file.h"
#include "corpus/entities.h"
#include "corpus/grammar_files.h"
#include "query/pattern_chars.h"
#include "query/pattern_set_text.h"
#include "query/predefined_sets.h"
#include "support/error_double.h"
#include "support/fatal_guard.h"
#include "support/temp_folder.h"

#include <algorithm>
#include <cstring>
#include <set>

using pattern_test::codes_of;
using pattern_test::Compiled;

namespace {

const std::string kSampleGrammar = VORLAN_SOURCE_DIR "/sample/kavdata";

// A null text becomes an empty vector, so a set without text can be compared like any other.
std::vector<CharCode> text_codes(const CharCode* codes)
{
    return codes ? std::vector<CharCode>(codes, codes + CodeStringLength(codes)) : std::vector<CharCode>{};
}

// Codes of 256 and above do not fit a char and are written as numbers in angle brackets, such as
// <508>, so that one plain string can state a whole expected text.
std::string narrow(const CharCode* codes)
{
    std::string text;
    for (CharCode c : text_codes(codes))
        text += c < 256 ? std::string(1, static_cast<char>(c)) : "<" + std::to_string(c) + ">";
    return text;
}

// Gives -1 for an unknown name. Callers that use the result directly as an index rely on the sets
// having been read first.
int set_index(const char* name)
{
    for (int i = 0; i < PredefCount; ++i) {
        if (std::strcmp(PredefNames[i], name) == 0)
            return i;
    }
    return -1;
}

// Searches depth first: each node, then all that hangs below it, then its next sibling. The first
// node with the number wins, and null means there is none.
NameTreeNode* node_numbered(NameTreeNode* node, int number)
{
    for (; node; node = node->nextSibling) {
        if (node->number == number)
            return node;
        if (NameTreeNode* below = node_numbered(node->firstChild, number))
            return below;
    }
    return nullptr;
}

// The sample grammar loaded, its letter classes built; predefs read from
// the sample folder or from a file of the test's own.
class PredefsTest : public pattern_test::PatternTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first because it sets ComparisonOptions to 0 and builds the letter
        // classes. If reading the grammar reports an error, the assertion keeps the test body from
        // running, while TearDown still frees what was loaded.
        PatternTest::SetUp();
        ReadGrammarFiles(kSampleGrammar.c_str(), kSampleGrammar.c_str());
        ASSERT_TRUE(errors_.texts().empty());
    }
    void TearDown() override
    {
        // The sets go before the grammar because their nodes hang in the grammar's entity tree.
        // The prefix is cleared because it may point into this fixture's own string.
        FreePredefs();
        FreeGrammarData();
        DataFolderPrefix = nullptr;
        PatternTest::TearDown();
    }
    void read_sample()
    {
        DataFolderPrefix = kSampleGrammar.c_str();
        ReadPredefsFile();
    }
    void read_own(const std::string& bytes)
    {
        folder_.write("predefs.dat", bytes);
        // DataFolderPrefix is a bare pointer, so the path is kept in a member; a local string
        // would be gone while the pointer was still set. A test may call this several times, and
        // each call overwrites the file.
        prefix_ = folder_.path().string();
        DataFolderPrefix = prefix_.c_str();
        ReadPredefsFile();
    }

    // As a member it exists before SetUp runs, so errors from reading the grammar are collected
    // too.
    ErrorServiceDouble errors_;
    TempFolder folder_;
    std::string prefix_;
};

TEST_F(PredefsTest, SampleFileReadsCleanlyAndEveryElementIsInTheTree)
{
    read_sample();
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(errors_.texts().empty()) << errors_.texts().front();
    // This has to be an assertion that ends the test, since the loop below indexes the tables by
    // this count.
    ASSERT_EQ(PredefCount, 14);
    ASSERT_EQ(std::strlen(PredefKeys), 14u);
    std::set<char> keys(PredefKeys, PredefKeys + PredefCount);
    EXPECT_EQ(keys.size(), 14u) << "every set has its own key";
    for (int i = 0; i < PredefCount; ++i) {
        SCOPED_TRACE(PredefNames[i]);
        // A set's node carries the set's index as its number, which is how the tree leads back to
        // the tables.
        NameTreeNode* node = node_numbered(EntityNameTree, i);
        ASSERT_NE(node, nullptr);
        EXPECT_STREQ(node->name, PredefNames[i]);
        EXPECT_NE(PredefSetTexts[i], nullptr);
        // No set matches nothing.
        Compiled p(std::vector<CharCode>{'^', static_cast<unsigned char>(PredefKeys[i]), 0});
        EXPECT_FALSE(HasEmptySet(p.head()));
    }
    // The sets offered with an element hang below it.
    EXPECT_STREQ(node_numbered(EntityNameTree, set_index("vowel"))->parent->name, "letter");
    EXPECT_STREQ(node_numbered(EntityNameTree, set_index("quote"))->parent->name, "punctuation");
    EXPECT_STREQ(node_numbered(EntityNameTree, set_index("digit"))->parent->name, "symbol");
}

TEST_F(PredefsTest, SampleVowelsAndConsonantsTakeTheirAccentedLetters)
{
    read_sample();
    Compiled vowel("^v");
    Compiled capital_vowel("^V");
    Compiled consonant("^c");
    struct Row {
        const char* word;
        bool vowel, consonant;
    };
    // The last two rows belong to neither set, so the consonants are not simply everything that is
    // no vowel. The letter y counts as a consonant only.
    const Row rows[] = {
        {"a", true, false},    {"e", true, false},    {"\xe9", true, false}, {"\xe6", true, false},
        {"\x9c", true, false}, {"b", false, true},    {"\xe7", false, true}, {"\xf1", false, true},
        {"y", false, true},    {"\xdf", false, true}, {"1", false, false},   {"-", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.word);
        EXPECT_EQ(vowel.matches(row.word), row.vowel);
        EXPECT_EQ(consonant.matches(row.word), row.consonant);
    }
    // The capital set holds the capitals and their accented forms as written.
    ComparisonOptions = CaseMatters | AccentsMatter;
    // AddSetText creates the set through the null pointer, and the test must free it. Both options
    // are on at this point, so the set keeps the letters as written and 'a' and 233 stay out.
    FeatureSet* capitals = nullptr;
    AddSetText(&capitals, PredefSetTexts[set_index("Vowel")], -1, 0, true);
    ASSERT_NE(capitals, nullptr);
    for (CharCode c : {CharCode{'A'}, CharCode{201}, CharCode{198}, CharCode{140}, LigatureMarkCode})
        EXPECT_TRUE(CodeSetHas(capitals, c)) << c;
    for (CharCode c : {CharCode{'a'}, CharCode{233}, CharCode{'B'}})
        EXPECT_FALSE(CodeSetHas(capitals, c)) << c;
    FreeCodeSet(capitals);
    // Set back before the match, because the word is folded under the current options and
    // capital_vowel was compiled with them at 0.
    ComparisonOptions = 0;
    EXPECT_TRUE(capital_vowel.matches("E")); // compiled folded, like any member
}

TEST_F(PredefsTest, SampleClassSetsTakeTheirEntitiesThroughTheCharsetEncoder)
{
    read_sample();
    int greek = set_index("greek");
    // A result of -1 would index before the start of PredefSetTexts below, so a missing set ends
    // the test here.
    ASSERT_GE(greek, 0);
    // The Greek letters are the extended characters 0 to 47 of the sample
    // grammar; their codes are the character set's.
    ComparisonOptions = CaseMatters | AccentsMatter;
    FeatureSet* set = nullptr;
    AddSetText(&set, PredefSetTexts[greek], -1, 0, true);
    ASSERT_NE(set, nullptr);
    for (int k = 0; k < 48; ++k)
        EXPECT_TRUE(CodeSetHas(set, EntityCode(k))) << k;
    EXPECT_FALSE(CodeSetHas(set, 'a'));
    FreeCodeSet(set);
    ComparisonOptions = 0;

    Compiled dash("^h");
    EXPECT_TRUE(dash.matches("-"));
    EXPECT_TRUE(dash.matches("\x96"));
    EXPECT_TRUE(dash.matches("\x97"));
    EXPECT_FALSE(dash.matches("a"));
    Compiled currency("^u");
    EXPECT_TRUE(currency.matches("$"));
    EXPECT_TRUE(currency.matches("\x80"));
    // A key also works inside braces, where the star repeats the whole set: "1984" is all digits,
    // and the a in "19a4" breaks the run.
    Compiled digits("{^d*}");
    EXPECT_TRUE(digits.matches("1984"));
    EXPECT_FALSE(digits.matches("19a4"));
}

TEST_F(PredefsTest, PatternModeEntitiesBecomeSetKeys)
{
    read_sample();
    char* out = nullptr;
    DecodeEntities("&vowel;&Vowel;&VOWEL;&eacute;&nosuch;", &out, DecodePatternMode);
    ASSERT_NE(out, nullptr);
    // "&VOWEL;" has no exact match and takes the key of the last name that is equal when case is
    // ignored, hence ^V. An ordinary entity becomes its character, and an unknown name stays as it
    // was written.
    EXPECT_EQ(std::string(out), "^v^V^V\xe9&nosuch;");
    FreeBlock(out);
    FreePredefs();
    DecodeEntities("&vowel;", &out, DecodePatternMode);
    EXPECT_EQ(out, nullptr) << "without sets no name is one";
    FreeBlock(out);
}

TEST_F(PredefsTest, FindByNamePrefersExactThenTheLastIgnoringCase)
{
    // "fIRST" equals none of the names exactly but three of them when case is ignored, so the last
    // one, z, is returned. The result is the set's key, or 0 if no name fits or the name is null.
    read_own("4\nx first \"a\"\ny First \"b\"\nz FIRST \"c\"\nw other \"d\"\n");
    EXPECT_EQ(FindPredefByName("first"), 'x');
    EXPECT_EQ(FindPredefByName("First"), 'y');
    EXPECT_EQ(FindPredefByName("fIRST"), 'z');
    EXPECT_EQ(FindPredefByName("other"), 'w');
    EXPECT_EQ(FindPredefByName("none"), 0);
    EXPECT_EQ(FindPredefByName(nullptr), 0);
}

TEST_F(PredefsTest, FileSyntaxCases)
{
    read_own("6\r\n"
             "ab one \"a-c\" letter\r\n"        // key word "ab": key a; element given
             "n noclose \"xy z\r\n"             // no closing quote: all of it is the text
             "e endquote \"e,f\"\r\n"           // ends with the quote: no element
             "s symbol\r\n"                     // no set text
             "q quoted \"'\"\" punctuation\r\n" // the last quote ends the text
             "t trailing \"t\"   \r\n");        // blanks after the closing quote
    EXPECT_EQ(PredefCount, 6);
    // Only the first character of the key word is kept, so "ab" gives a. The keys follow the order
    // of the lines.
    EXPECT_STREQ(PredefKeys, "anesqt");
    EXPECT_EQ(narrow(PredefSetTexts[0]), "a-c");
    EXPECT_EQ(narrow(PredefSetTexts[1]), "xy z");
    EXPECT_EQ(narrow(PredefSetTexts[2]), "e,f");
    EXPECT_EQ(narrow(PredefSetTexts[4]), "'\"");
    EXPECT_EQ(narrow(PredefSetTexts[5]), "t");
    // "noclose", "endquote" and "trailing" are no node of the tree.
    std::vector<std::string> expected = {"Missing element in tree noclose.",
                                         "Missing element in tree endquote.",
                                         "Missing element in tree trailing."};
    EXPECT_EQ(errors_.texts(), expected);
    // "symbol" had no text of its own: the class gives it one.
    EXPECT_NE(PredefSetTexts[3], nullptr);
}

TEST_F(PredefsTest, LongSetLineIsCutWithoutShiftingTheNextSet)
{
    std::string long_text(120, 'k');
    read_own("2\na long \"" + long_text + "\" letter\nb next \"b\" letter\n");
    ASSERT_EQ(PredefCount, 2);
    // The text is cut to 79 codes. The other 41, the closing quote and the element must be skipped
    // with the line, or they would be read as the next set.
    EXPECT_EQ(narrow(PredefSetTexts[0]), long_text.substr(0, 79));
    EXPECT_STREQ(PredefNames[1], "next");
    EXPECT_EQ(narrow(PredefSetTexts[1]), "b");
    EXPECT_EQ(PredefKeys[1], 'b');
}

TEST_F(PredefsTest, ShortFileDeclaresOnlyTheSetsItHolds)
{
    read_own("5\nv vowel \"aeiou\" letter\n");
    // The count in the file is only an upper limit: it says 5, one line follows, and one set is
    // declared. A number too large for an int and a negative one both give 0 sets, and each read
    // replaces the result of the one before.
    EXPECT_EQ(PredefCount, 1);
    EXPECT_STREQ(PredefKeys, "v");
    read_own("99999999999\n");
    EXPECT_EQ(PredefCount, 0);
    read_own("-3\n");
    EXPECT_EQ(PredefCount, 0);
}

TEST_F(PredefsTest, NoSetsMakeCaretBeforeALetterAnOrdinaryEscape)
{
    read_own("0\n");
    EXPECT_EQ(PredefCount, 0);
    EXPECT_EQ(FindPredefByName("vowel"), 0);
    EXPECT_FALSE(IsPredefKey('v'));
    Compiled p("^v*");
    // The two segments are the literal v and the star. With no set keys the caret only makes the
    // next character literal, so "^vx" holds no wildcard either.
    ASSERT_EQ(p.segments(), 2);
    EXPECT_EQ(pattern_test::literal_text(p.head()), "v");
    EXPECT_TRUE(p.matches("vase"));
    EXPECT_EQ(FindWildcardChar("^vx"), nullptr);
}

TEST_F(PredefsTest, KeyLetterAfterCaretStandsForItsSet)
{
    read_own("1\nv vowel \"aeiou\" letter\n");
    EXPECT_NE(FindWildcardChar("x^v"), nullptr);
    Compiled p("b^vt");
    // The first segment holds the literal b, the second one symbol from the set followed by the
    // literal t. That is why "bet" matches and "bxt" does not.
    ASSERT_EQ(p.segments(), 2);
    EXPECT_EQ(p.segment(1)->count, 1);
    EXPECT_TRUE(p.matches("bet"));
    EXPECT_TRUE(p.matches("b\xe9t"));
    EXPECT_FALSE(p.matches("bxt"));
    // The first caret escapes the second, so the v after them is an ordinary letter and the word
    // must contain the caret itself.
    Compiled escaped("b^^vt");
    EXPECT_TRUE(escaped.matches("b^vt"));
    Compiled nested("{^v,x*}");
    EXPECT_TRUE(nested.matches("xaxe"));
    EXPECT_FALSE(nested.matches("xb"));
    Compiled negated("{~^v}");
    EXPECT_TRUE(negated.matches("b"));
    EXPECT_FALSE(negated.matches("e"));
}

TEST_F(PredefsTest, SelfReferringSetsStopNesting)
{
    // Each set names the other, so expanding them without a limit would never end. The expansion
    // must stop, yet still bring in each set's own digit.
    read_own("2\na one \"^b,1\" letter\nb two \"^a,2\" letter\n");
    Compiled p("{^a}");
    ASSERT_NE(p.head()->set, nullptr);
    EXPECT_TRUE(CodeSetHas(p.head()->set, '1'));
    EXPECT_TRUE(CodeSetHas(p.head()->set, '2'));
}

TEST_F(PredefsTest, VowelNamesChooseTheKindByTheirFirstLetter)
{
    // ExpandCharClass takes the address of the string and may put a longer one in its place, so
    // the test frees whatever the pointer holds afterwards.
    CharCode* lower = NewCodeString("ae");
    ExpandCharClass("vowel", &lower);
    CharCode* upper = NewCodeString("AE");
    ExpandCharClass("Vowel", &upper);
    CharCode* none = NewCodeString("q");
    ExpandCharClass("vowel", &none);
    // The accented forms of a and e, and the ligature whose name begins with
    // one of them (aelig, written with its ligature mark), but not oelig.
    EXPECT_EQ(narrow(lower), "ae,\xe0-\xe6\xe8-\xeb<508>");
    // The capital forms mirror the small ones: \xc0-\xc6 stands where \xe0-\xe6 stood, while the
    // ligature mark is the same code in both. A text without vowels, like "q", gains nothing, not
    // even a comma.
    EXPECT_EQ(narrow(upper), "AE,\xc0-\xc6\xc8-\xcb<508>");
    EXPECT_EQ(narrow(none), "q");
    FreeBlock(lower);
    FreeBlock(upper);
    FreeBlock(none);
}

TEST_F(PredefsTest, MissingFileEndsTheProgram)
{
    // The guard turns the program's exit into an exception, so it must exist before the read.
    // Reaching FAIL means that the missing file was passed over.
    FatalExitGuard guard;
    TempFolder empty;
    std::string prefix = empty.path().string();
    DataFolderPrefix = prefix.c_str();
    try {
        ReadPredefsFile();
        FAIL() << "no fatal exit";
    } catch (const FatalExitError& error) {
        EXPECT_EQ(error.code(), 1);
    }
}

} // namespace
