// The character level: symbol modes and key symbols, escaping and finding
// wildcards in texts, set text written back as ranges, letter sets, and what
// the index asks of compiled patterns (lengths, positions, first letters).
#include "pattern_test_support.h"

#include "core/charset.h"
#include "corpus/grammar_state.h"
#include "query/letter_sets.h"
#include "query/pattern_chars.h"
#include "query/pattern_format.h"
#include "query/pattern_queries.h"
#include "query/pattern_set_text.h"
#include "query/symbol_modes.h"

#include <cstdlib>

using pattern_test::codes_of;
using pattern_test::Compiled;
using pattern_test::PatternTest;

namespace {

// Checks the character level of patterns, mostly with tables of inputs and expected results. Set
// text is tested in a circle: codes are formatted as ranges, read back into a set and compared
// with the set they came from. Much of the code under test depends on global state, namely the
// symbol mode, ComparisonOptions, WordLengthLimit, the letter classes and the letter sets, so
// tests set or build what they need before the first call. LetterSetsTest does this for the letter
// sets, and the queries on compiled patterns share that fixture.
std::string narrow(const CharCode* codes)
{
    std::string text;
    // A null pointer gives an empty string. A code of 256 or more does not fit a char and is
    // written as its number, so 300 becomes "<300>".
    for (const CharCode* c = codes; c && *c; ++c)
        text += *c < 256 ? std::string(1, static_cast<char>(*c)) : "<" + std::to_string(*c) + ">";
    return text;
}

TEST(SymbolModes, SwitchingSetsEveryGlobal)
{
    SetSymbolMode(false, 2);
    EXPECT_EQ(SymbolModeLexical, 0);
    EXPECT_EQ(KeyClassWidth, 128u);
    EXPECT_EQ(TagKeyVariant, 2u);
    EXPECT_EQ(KeyClassOf(300), 300u);
    EXPECT_EQ(KeySymbolOf(102), 136);
    // The variant 2 passed here is ignored: lexical mode sets TagKeyVariant to 0. Key classes are
    // then letter indexes, and their symbols start at '@', so class 3 is 64 + 3 = 'C'.
    SetSymbolMode(true, 2);
    EXPECT_EQ(SymbolModeLexical, 1);
    EXPECT_EQ(KeyClassWidth, 32u);
    EXPECT_EQ(TagKeyVariant, 0u);
    EXPECT_EQ(KeyClassOf('c'), 3u);
    EXPECT_EQ(KeySymbolOf(3), 'C');
    EXPECT_EQ(KeySymbolOf(0), '@');
}

TEST(SymbolModes, LetterIndexOfCodes)
{
    struct Row {
        CharCode code;
        std::uint32_t index;
    };
    // Letters map to 1 to 26 whatever their case or accent, and other codes to 0. In Latin-1, 198
    // and 230 are the joined ae letters and count as a; 215 and 247 are the multiplication and
    // division signs, which lie among the accented letters and must not count as any.
    const Row rows[] = {{'a', 1},  {'Z', 26}, {192, 1},  {230, 1},  {198, 1},  {199, 3}, {240, 4},
                        {140, 15}, {156, 15}, {216, 15}, {159, 25}, {255, 25}, {508, 5}, {'1', 0},
                        {215, 0},  {247, 0},  {222, 0},  {223, 0},  {300, 0},  {0, 0},   {511, 0}};
    for (const Row& row : rows)
        EXPECT_EQ(LetterIndexOf(row.code), row.index) << row.code;
}

TEST(SymbolModes, TagSymbolsAvoidTheKeyTerminator)
{
    // Called before the rows are filled, because they read NoValueId, SpecialId1 and SpecialId2 at
    // that moment.
    ResetGrammarIds();
    struct Row {
        std::uint32_t id;
        int symbol;
    };
    const Row rows[] = {{101, 254},      {102, 136},       {100, 134},      {1, 35},
                        {NoValueId, 33}, {SpecialId1, 34}, {SpecialId2, 31}};
    for (const Row& row : rows)
        EXPECT_EQ(MapTagSymbol(row.id), row.symbol) << row.id;
    // Ordinary ids are shifted by 34: 100 gives 134 and 102 gives 136. Id 101 would land on 135,
    // the key terminator, and goes to 254 instead. The three special ids have symbols of their
    // own, checked in the table above.
    for (std::uint32_t id = 1; id < 220; ++id) {
        if (id != NoValueId && id != SpecialId1 && id != SpecialId2) {
            EXPECT_NE(MapTagSymbol(id), 135) << id;
        }
    }
}

TEST(PatternChars, EscapingWildcards)
{
    struct Row {
        const char* text;
        const char* escaped;
    };
    // A star between "&" and ";" belongs to an entity and stays, as in "x&a*b;y*", where only the
    // last star is escaped. In "a&b*" no ";" follows, so the "&" protects nothing. A "}" needs no
    // escape.
    const Row rows[] = {
        {"a*b", "a^*b"},      {"&ast;", "&ast;"}, {"?{~^", "^?^{^~^^"}, {"x&a*b;y*", "x&a*b;y^*"},
        {"a&b*", "a&b^*"},    {"", ""},           {"plain", "plain"},   {"a}b", "a}b"},
        {"\x1b*x", "\x1b*x"}, // the code byte of an escape pair is no wildcard
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // The result is a new block that the caller must release with FreeBlock; null input gives
        // null.
        char* escaped = EscapeWildcardText(row.text);
        ASSERT_NE(escaped, nullptr);
        EXPECT_STREQ(escaped, row.escaped);
        FreeBlock(escaped);
    }
    EXPECT_EQ(EscapeWildcardText(nullptr), nullptr);
}

TEST(PatternChars, EscapedTextCompilesToItsOwnLiteral)
{
    BuildLetterClasses();
    for (const char* name : {"a*b", "what?", "{x}", "~no", "up^", "**"}) {
        SCOPED_TRACE(name);
        char* escaped = EscapeWildcardText(name);
        Compiled p(escaped);
        // One segment with count 0 means that the text holds no wildcard at all; an active star in
        // "a*b" would start a second segment.
        EXPECT_EQ(p.segments(), 1);
        EXPECT_EQ(p.head()->count, 0);
        EXPECT_EQ(pattern_test::literal_text(p.head()), name);
        EXPECT_TRUE(p.matches(name));
        FreeBlock(escaped);
    }
    FreeLetterClasses();
}

TEST(PatternChars, StarOnlyPatterns)
{
    struct Row {
        const char* text;
        bool star_only;
    };
    const Row rows[] = {{"*", true},   {"*?", true},  {"?*", true}, {"**?*", true}, {"?", false},
                        {"??", false}, {"*a", false}, {"", false},  {"*??", false}, {"?*?", false}};
    for (const Row& row : rows)
        EXPECT_EQ(IsStarOnlyPattern(row.text), row.star_only) << row.text;
    EXPECT_FALSE(IsStarOnlyPattern(nullptr));
}

TEST(PatternChars, FindingWildcards)
{
    struct Row {
        const char* text;
        int at; // -1 for none
    };
    // An escape takes the next character with it. In "^*a*" the first star is skipped and the one
    // at 3 found; in "^^*" the carets form a pair, so the star at 2 is active. A "^" at the end
    // escapes nothing and is no wildcard either.
    const Row rows[] = {{"abc", -1}, {"ab*", 2}, {"a?b", 1}, {"{x}", 0}, {"^*a*", 3},
                        {"^^*", 2},  {"a^", -1}, {"^{", -1}, {"", -1},   {"\x1b?a", -1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const char* found = FindWildcardChar(row.text);
        EXPECT_EQ(found ? static_cast<int>(found - row.text) : -1, row.at);
        std::vector<CharCode> codes = codes_of(row.text);
        // In a code string the escape pair is one code, EscapeCodeOffset plus the character, so
        // this row is built by hand instead of being converted from the text.
        if (row.text[0] == '\x1b')
            codes = {EscapeCodeOffset + '?', 'a', 0};
        const CharCode* code = FindWildcardCode(codes.data());
        int code_at = code ? static_cast<int>(code - codes.data()) : -1;
        EXPECT_EQ(code_at, row.at);
    }
    EXPECT_EQ(FindWildcardChar(nullptr), nullptr);
    EXPECT_EQ(FindWildcardCode(nullptr), nullptr);
}

TEST(PatternChars, RemovingEscapes)
{
    struct Row {
        const char* text;
        const char* plain;
    };
    // In "^^^^x^" each pair of carets leaves one, x stays, and the last "^" is dropped because
    // nothing follows it.
    const Row rows[] = {{"a^*b", "a*b"}, {"^^", "^"},        {"ab^", "ab"},
                        {"^", ""},       {"plain", "plain"}, {"^^^^x^", "^^x"}};
    for (const Row& row : rows) {
        std::vector<CharCode> codes = codes_of(row.text);
        EXPECT_EQ(narrow(RemovePatternEscapes(codes.data())), row.plain) << row.text;
    }
}

TEST(PatternFormat, CodesWrittenAsRanges)
{
    struct Row {
        std::vector<CharCode> codes;
        const char* text;
    };
    // Codes are sorted and duplicates dropped. A run becomes a range from four codes on, so "abc"
    // is spelled out and "a-d" is not. Signs that need "^" are escaped only where they are
    // written: in "+-." the comma and hyphen lie inside the range and do not appear.
    const Row rows[] = {
        {{'a', 'b', 'c', 'd'}, "a-d"},
        {{'a', 'b', 'c'}, "abc"},
        {{',', '-'}, "^,^-"},
        {{'d', 'a', 'c', 'b', 'a'}, "a-d"},
        {{'x', 'a', 'b', 'c', 'd', 'e', 'z'}, "a-exz"},
        {{'^', '~', '_'}, "^^_^~"},
        {{300, 301, 302, 303, 'q'}, "q<300>-<303>"},
        {{'+', ',', '-', '.'}, "+-."},
        {{1, 2, 3, 4}, "\x01-\x04"},
    };
    for (const Row& row : rows) {
        std::vector<CharCode> buffer = row.codes;
        std::size_t n = buffer.size();
        buffer.push_back(0);
        // The text replaces the codes in the same buffer. In the worst case each code needs a "^"
        // before it, so n codes take 2n places plus the terminator.
        buffer.resize(n * 2 + 1, 0);
        EXPECT_EQ(narrow(FormatCharSetRanges(buffer.data(), buffer.size())), row.text);
    }
}

TEST(PatternFormat, FormattedRangesReadBackAsTheSameSet)
{
    BuildLetterClasses();
    std::uint8_t saved = ComparisonOptions;
    // Case and accents must count here, so that a letter in the text stands for itself alone and
    // the set read can equal the set put in.
    ComparisonOptions = CaseMatters | AccentsMatter;
    std::srand(5);
    for (int round = 0; round < 500; ++round) {
        std::vector<CharCode> codes;
        int n = 1 + std::rand() % 40;
        for (int i = 0; i < n; ++i)
            codes.push_back(static_cast<CharCode>(33 + std::rand() % 478));
        FeatureSet* expected = NewCodeSet(false);
        for (CharCode c : codes)
            CodeSetPut(expected, c, true);
        codes.push_back(0);
        codes.resize(static_cast<std::size_t>(n) * 2 + 1, 0);
        FormatCharSetRanges(codes.data(), codes.size());
        // AddSetText receives the address of a null pointer and creates the set itself; the test
        // then owns it and frees it.
        FeatureSet* read = nullptr;
        AddSetText(&read, codes.data(), -1, 0, true);
        ASSERT_TRUE(CodeSetsEqual(read, expected)) << narrow(codes.data());
        FreeCodeSet(read);
        FreeCodeSet(expected);
    }
    ComparisonOptions = saved;
    FreeLetterClasses();
}

// A range whose end is a code written with "^" ("41-44" is ")-^,") must read
// back with that code as its end, not as a range to "^" and a stray member. The
// codes with "^" sit among the others, so every run of every length up to eight
// from every start is tried, alone and with an escaped member next to it.
TEST(PatternFormat, EveryRunReadsBackAsTheSameSet)
{
    BuildLetterClasses();
    std::uint8_t saved = ComparisonOptions;
    ComparisonOptions = CaseMatters | AccentsMatter;
    // Returns an empty string when the set survives, otherwise the text that was misread, for the
    // failure message. The codes are taken by value because formatting overwrites them.
    auto round_trip = [](std::vector<CharCode> codes) {
        FeatureSet* expected = NewCodeSet(false);
        for (CharCode c : codes)
            CodeSetPut(expected, c, true);
        const std::size_t n = codes.size();
        codes.push_back(0);
        codes.resize(n * 2 + 1, 0);
        FormatCharSetRanges(codes.data(), codes.size());
        FeatureSet* read = nullptr;
        AddSetText(&read, codes.data(), -1, 0, true);
        const bool same = CodeSetsEqual(read, expected);
        FreeCodeSet(read);
        FreeCodeSet(expected);
        return same ? std::string() : narrow(codes.data());
    };
    const struct {
        std::vector<CharCode> codes;
        const char* text;
    } named[] = {
        {{41, 42, 43, 44}, ")-^,"},
        {{42, 43, 44, 45}, "*-^-"},
        {{123, 124, 125, 126}, "{-^~"},
        {{91, 92, 93, 94}, "[-^^"},
    };
    for (const auto& row : named) {
        SCOPED_TRACE(row.text);
        std::vector<CharCode> buffer = row.codes;
        buffer.push_back(0);
        buffer.resize(row.codes.size() * 2 + 1, 0);
        EXPECT_EQ(narrow(FormatCharSetRanges(buffer.data(), buffer.size())), row.text);
        EXPECT_EQ(round_trip(row.codes), "");
    }
    int failures = 0;
    // The bound keeps the longest run, which ends at first + 7, inside the set. Failures are
    // counted so that a broken formatter does not flood the output; the count is checked only
    // between starts, so one start may report more than five.
    for (CharCode first = 1; first + 8 < CodeSetBits && failures < 5; ++first) {
        for (CharCode length = 1; length <= 8; ++length) {
            std::vector<CharCode> run;
            for (CharCode c = first; c < first + length; ++c)
                run.push_back(c);
            // Zero means no extra code. An extra may also lengthen the run: 40 to 43 with a comma,
            // which is 44, makes one range of five codes.
            for (CharCode extra : {CharCode(0), CharCode(','), CharCode('-'), CharCode('^'), CharCode('~')}) {
                std::vector<CharCode> codes = run;
                if (extra)
                    codes.push_back(extra);
                const std::string text = round_trip(codes);
                if (!text.empty()) {
                    ADD_FAILURE() << "from " << first << ", " << length << " codes, extra " << extra << ": "
                                  << text;
                    ++failures;
                }
            }
        }
    }
    ComparisonOptions = saved;
    FreeLetterClasses();
}

TEST(PatternFormat, SmallBufferIsCutBetweenItems)
{
    std::vector<CharCode> codes = {'a', 'b', 'c', 'd', ',', 'x', 0};
    // "^,a-d" fills the five places, and x, which sorts last, is left out.
    FormatCharSetRanges(codes.data(), 6); // room for five codes
    EXPECT_EQ(narrow(codes.data()), "^,a-d");
    std::vector<CharCode> tiny = {',', 0};
    // Only one code fits besides the terminator. The escaped comma needs two, so nothing is
    // written rather than a lone "^".
    FormatCharSetRanges(tiny.data(), 2);
    EXPECT_EQ(narrow(tiny.data()), "");
}

// The base fixture is set up before the letter sets are built, and the sets are freed before the
// base is torn down, so they exist only while the state of PatternTest is in place.
class LetterSetsTest : public PatternTest {
protected:
    void SetUp() override
    {
        PatternTest::SetUp();
        BuildLetterSets();
    }
    void TearDown() override
    {
        FreeLetterSets();
        PatternTest::TearDown();
    }
};

TEST_F(LetterSetsTest, SetsHoldTheCodesOfTheirLetterIndex)
{
    ASSERT_NE(LetterSets, nullptr);
    for (CharCode c : {CharCode{'a'}, CharCode{'A'}, CharCode{192}, CharCode{230}, CharCode{198}})
        EXPECT_TRUE(CodeSetHas(LetterSets[1], c)) << c;
    for (CharCode c : {CharCode{140}, CharCode{156}, CharCode{216}, CharCode{248}})
        EXPECT_TRUE(CodeSetHas(LetterSets[15], c)) << c;
    EXPECT_TRUE(CodeSetHas(LetterSets[5], LigatureMarkCode));
    EXPECT_TRUE(CodeSetHas(LetterSets[0], 300));
    EXPECT_TRUE(CodeSetHas(LetterSets[0], 215));
    EXPECT_FALSE(CodeSetHas(LetterSets[0], 'q'));
    // Memberships are summed over the sets, so a code found in none lowers the total and a code
    // found in two raises it.
    int total = 0;
    for (int k = 0; k < LetterSetCount; ++k) {
        for (CharCode c = 0; c < CodeSetBits; ++c)
            total += CodeSetHas(LetterSets[k], c);
    }
    EXPECT_EQ(total, CodeSetBits) << "every code in exactly one set";
}

TEST_F(LetterSetsTest, UnionsOfWholeLetterSets)
{
    // A copy is changed, since LetterSets is shared. Without 198 the set holds only part of letter
    // index 1 and is no longer a union; the empty set counts as a union of no sets, and the full
    // set as a union of them all.
    FeatureSet* a_set = CopyCodeSet(LetterSets[1]);
    EXPECT_TRUE(IsUnionOfLetterSets(a_set));
    CodeSetPut(a_set, 198, false);
    EXPECT_FALSE(IsUnionOfLetterSets(a_set));
    FeatureSet* lone_a = NewCodeSet(false);
    CodeSetPut(lone_a, 'a', true);
    EXPECT_FALSE(IsUnionOfLetterSets(lone_a));
    FeatureSet* empty = NewCodeSet(false);
    EXPECT_TRUE(IsUnionOfLetterSets(empty));
    FeatureSet* all = NewCodeSet(true);
    EXPECT_TRUE(IsUnionOfLetterSets(all));

    // The codes are reduced to a set of 32 bits, one for each letter index, so 'a' alone gives
    // member 1. An empty set gives null, which callers must expect.
    FeatureSet* classes = LetterClassesOf(lone_a);
    ASSERT_NE(classes, nullptr);
    EXPECT_EQ(classes->byteCount, 4u);
    EXPECT_EQ(classes->SingleMember(), 1);
    EXPECT_EQ(LetterClassesOf(empty), nullptr);
    for (FeatureSet* set : {a_set, lone_a, empty, all, classes})
        FreeCodeSet(set);
}

using PatternQueriesTest = LetterSetsTest;

TEST_F(PatternQueriesTest, LengthRanges)
{
    struct Row {
        const char* pattern;
        int minimum, maximum;
    };
    // A literal, "?" or brace set counts as one position each, and a star lifts the maximum to
    // WordLengthLimit. In "{abc?*}" the star inside the braces does the same, while the "?" there
    // adds nothing to the minimum of 1.
    const Row rows[] = {{"", 0, 0},        {"abc", 3, 3},      {"*", 0, 40},   {"a?c*", 3, 40},
                        {"{ab}??x", 4, 4}, {"{abc?*}", 1, 40}, {"?{e}", 2, 2}, {"a{~}", 2, 2}};
    WordLengthLimit = 40;
    SetSymbolMode(true, 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pattern);
        Compiled p(row.pattern);
        int maximum = 0;
        EXPECT_EQ(PatternLengthRange(p.head(), &maximum), row.minimum);
        EXPECT_EQ(maximum, row.maximum);
    }
    // A set that holds the ligature mark leaves room for a ligature written as two symbols.
    Compiled ligature(std::vector<CharCode>{'{', 'x', LigatureMarkCode, '}', 0});
    int maximum = 0;
    EXPECT_EQ(PatternLengthRange(ligature.head(), &maximum), 1);
    EXPECT_EQ(maximum, 2);
    // The limit of the corpus bounds the maximum.
    WordLengthLimit = 3;
    Compiled longer("abcdef");
    maximum = 0;
    // Only the maximum is held to the limit, so a pattern too long for the corpus reports a
    // minimum above its maximum.
    EXPECT_EQ(PatternLengthRange(longer.head(), &maximum), 6);
    EXPECT_EQ(maximum, 3);
    WordLengthLimit = 40;
}

TEST_F(PatternQueriesTest, SegmentsAtPositions)
{
    Compiled p("ab?c{xy}*d"); // [ab] [?][c] [{xy}][] [*][d]
    ASSERT_EQ(p.segments(), 4);
    struct Row {
        int position;
        int segment; // -1 for none
    };
    // Positions count from 0. Those covered by literals, 0, 1 and 3, have no segment; "?" is at 2
    // and the set at 4. From 5 on the star may cover any position, so 9 gives the same segment as
    // 5.
    const Row rows[] = {{0, -1}, {1, -1}, {2, 1}, {3, -1}, {4, 2}, {5, 3}, {9, 3}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.position);
        const PatternSegment* found = SegmentAtPosition(p.head(), row.position);
        EXPECT_EQ(found, row.segment < 0 ? nullptr : p.segment(row.segment));
    }
    Compiled fixed("?a");
    EXPECT_EQ(SegmentAtPosition(fixed.head(), 2), nullptr);
}

TEST_F(PatternQueriesTest, FirstPositionsAndFirstLetterPatterns)
{
    // A plain letter admits its other case and its accented forms: 233 and 201 are the two forms
    // of e with an acute accent. The returned set belongs to the caller and must be freed.
    Compiled literal("e*");
    FeatureSet* first = FirstPositionSet(literal.head());
    for (CharCode c : {CharCode{'e'}, CharCode{'E'}, CharCode{233}, CharCode{201}, LigatureMarkCode})
        EXPECT_TRUE(CodeSetHas(first, c)) << c;
    EXPECT_FALSE(CodeSetHas(first, 'a'));
    FreeCodeSet(first);

    Compiled braced("{a}*");
    first = FirstPositionSet(braced.head());
    EXPECT_TRUE(CodeSetHas(first, 'A'));
    EXPECT_TRUE(CodeSetHas(first, 224));
    FreeCodeSet(first);

    Compiled any("?b");
    first = FirstPositionSet(any.head());
    EXPECT_TRUE(CodeSetHas(first, 400));
    FreeCodeSet(first);

    struct Row {
        const char* pattern;
        bool first_letter;
    };
    // True when at most the first position is restricted and a star follows: "ab*" fixes two
    // letters and "a" has no star. In "{a?*}" the star stands inside the braces and does not count
    // as following.
    const Row rows[] = {{"*", true},  {"a*", true},   {"?*", true},  {"{ab}*", true},  {"ab*", false},
                        {"a", false}, {"a*b", false}, {"*a", false}, {"{a?*}", false}, {"\xe9*", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pattern);
        Compiled p(row.pattern, true);
        EXPECT_EQ(IsFirstLetterPattern(p.head()), row.first_letter);
    }
}

} // namespace
