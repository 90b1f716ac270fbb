// Tests of the text utilities: quotes, plurals, keep options, blanks, case-blind
// comparison, tildes, the help path, the text accumulator, letter positions and
// the current drive.
#include "core/pool.h"
#include "core/scratch.h"
#include "core/text_util.h"
#include "core/token_reader.h"
#include "platform/file_syscalls.h"
#include "platform/file_system.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Checks the text helpers, mostly by running tables of inputs and expected results through them,
// with a trace that names the failing row. Many helpers share global state: MakePlural and
// StripTildes work on ScratchText, which set_scratch fills and cuts to its size, and the text
// accumulator starts out in that same buffer. ParseKeepOptions fills KeepOptions, which
// ApplyKeepOptions then reads, so parsing has to come first. The last test swaps the system call
// that reports the current folder to reach results this platform does not give by itself.
void set_scratch(const std::string& text) { std::snprintf(ScratchText, ScratchTextSize, "%s", text.c_str()); }

TEST(TextUtil, StripQuotes)
{
    // A lone quote is taken as the opening one, which leaves nothing to cut at the end.
    struct Case {
        const char* text;
        const char* result;
    } cases[] = {
        {"\"quoted\"", "quoted"}, {"\"", ""}, {"\"\"", ""},
        {"\"open", "ope"}, // the last character goes whatever it is
        {"plain", "plain"},       {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_STREQ(StripQuotes(c.text), c.result);
    }
    const char* plain = "plain";
    EXPECT_EQ(StripQuotes(plain), plain); // the text itself, not a copy
    // The text already lies in the buffer that limits a stripped result, so source and result may
    // overlap.
    std::snprintf(TokenBuffer, TokenBufferSize, "\"in the buffer\"");
    EXPECT_STREQ(StripQuotes(TokenBuffer), "in the buffer");
    // The 1000 characters between the quotes do not fit TokenBuffer, so the result is cut and
    // still terminated.
    std::string overlong = "\"" + std::string(1000, 'x') + "\"";
    EXPECT_EQ(std::strlen(StripQuotes(overlong.c_str())), TokenBufferSize - 1);
}

TEST(TextUtil, MakePlural)
{
    // A final y becomes ies even when it is the whole word, a final s leaves the word alone, and
    // an empty word stays empty.
    struct Case {
        const char* word;
        const char* plural;
    } cases[] = {
        {"tree", "trees"}, {"query", "queries"}, {"class", "class"}, {"y", "ies"}, {"", ""}, {"day", "daies"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        set_scratch(c.word);
        MakePlural();
        EXPECT_STREQ(ScratchText, c.plural);
    }
    // A word that fills the buffer stays as it is.
    std::memset(ScratchText, 'y', ScratchTextSize - 1);
    // Turning the last y into ies would add two bytes, and the buffer has none to spare, so
    // MakePlural must leave the word unchanged.
    ScratchText[ScratchTextSize - 1] = '\0';
    MakePlural();
    EXPECT_EQ(std::strlen(ScratchText), ScratchTextSize - 1);
}

TEST(TextUtil, KeepOptionsNormaliseTheInputField)
{
    struct Case {
        // With one letter class given, letters of the other case are folded to it; with both
        // given, each letter keeps its case.
        const char* options;
        const char* text;
        const char* result;
        // Index of the last deleted character, counted in the text as already shortened, or -1 if
        // nothing went. In "5a%" with "0", the a goes at 1, the percent sign slides to 1 and goes
        // too, so the result is 1 and not 2.
        int last_deleted;
    } cases[] = {
        {"Aa0:-", "ab c!1", "ab_c1", 4},
        {"Aa0:-", "ab_c1", "ab_c1", -1}, // the blank's "_" survives the next pass
        {" a", "a_b", "ab", 1},          // but is dropped where blanks are kept
        {"a_", "a_b-c", "a_b_c", -1},
        {"0", "5a%", "5", 1},
        {"A", "abc", "ABC", -1},
        {"a", "ABC", "abc", -1},
        {"Aa", "AbC", "AbC", -1},
        {"a_", "a-b", "a_b", -1},
        {"a_+", "-a-b", "-ab", 2}, // a leading sign keeps hyphens, only the first
        {"A1", "B12", "B12", -1},  // digits after the first character only
        {"A1", "1B2", "B2", 0},
        {"1", "12a3", "", 0},       // each deletion makes the next the first
        {"a.", "a.b.c", "a.bc", 3}, // the first point only
        {"a,", "a!(b)", "a!(b)", -1},
        {" a", "a b", "a b", -1},
        {"a", "\"Quoted Text!\"", "\"Quoted Text!\"", -1},
        {"", "xyz", "", 0},
        {"a", "", "", -1},
        {"a", "caf\xe9", "caf", 3}, // letter classes are ASCII
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.options) + " / " + c.text);
        ParseKeepOptions(c.options);
        // The options are applied in place, so each row needs a writable copy.
        char field[80];
        std::snprintf(field, sizeof field, "%s", c.text);
        EXPECT_EQ(ApplyKeepOptions(field), c.last_deleted);
        EXPECT_STREQ(field, c.result);
    }
}

TEST(TextUtil, ParseKeepOptionsSetsFlagsAndLiterals)
{
    // The nine flags are checked in the order of their characters here; the colon and the hyphen
    // set no flag and end up as literals.
    ParseKeepOptions(" +,.01A_a:-");
    EXPECT_TRUE(KeepOptions.blanks);
    EXPECT_TRUE(KeepOptions.leadingSign);
    EXPECT_TRUE(KeepOptions.punctuation);
    EXPECT_TRUE(KeepOptions.firstPoint);
    EXPECT_TRUE(KeepOptions.allDigits);
    EXPECT_TRUE(KeepOptions.digitsAfterFirst);
    EXPECT_TRUE(KeepOptions.upperCase);
    EXPECT_TRUE(KeepOptions.hyphensToUnderscores);
    EXPECT_TRUE(KeepOptions.lowerCase);
    EXPECT_STREQ(KeepOptions.literals, ":-");
    // A new parse starts from nothing: flags and literals of the previous one must not linger.
    ParseKeepOptions("0");
    EXPECT_FALSE(KeepOptions.upperCase);
    EXPECT_STREQ(KeepOptions.literals, "");
    std::string many(200, '#');
    ParseKeepOptions(many.c_str()); // more literals than the list holds: cut
    EXPECT_EQ(std::strlen(KeepOptions.literals), sizeof KeepOptions.literals - 1);
    // Null acts as an empty option list, so the literals left by the call above are cleared.
    ParseKeepOptions(nullptr);
    EXPECT_STREQ(KeepOptions.literals, "");
}

TEST(TextUtil, TrimBlanks)
{
    // Inside the text a run of blanks, tabs or line ends shrinks to one blank; at either end it
    // goes.
    struct Case {
        const char* text;
        const char* result;
        std::size_t skipped; // where the result starts in the text
    } cases[] = {
        {"  a \t  b  ", "a b", 2},         {"a", "a", 0},        {"", "", 0}, {"   ", "", 3},
        {"\x1b x", "\x1b x", 0}, // the escape byte is text
        {"a\x1b\x1b b", "a\x1b\x1b b", 0}, {"a\r\nb", "a b", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char text[32];
        std::snprintf(text, sizeof text, "%s", c.text);
        // Leading blanks are passed over by returning a later address, not by moving the text
        // down. For three blanks the result is the terminator at offset 3, so the returned pointer
        // need not be the start of the buffer.
        char* result = TrimBlanks(text);
        EXPECT_STREQ(result, c.result);
        EXPECT_EQ(result, text + c.skipped);
    }
}

TEST(TextUtil, SameTextIgnoringCaseFoldsOnlyAsciiLetters)
{
    // '[' and '{' are 0x20 apart, just like 'A' and 'a', and so are 0xC0 and 0xE0. Folding by that
    // bit alone, without a check for a letter, would wrongly match these rows.
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"Accent", "accent", true},
        {"LIGATURE", "ligature", true},
        {"", "", true},
        {"alpha", "alphA", true},
        {"alpha", "alph", false}, // a prefix is not the same
        {"alph", "alpha", false},
        {"a[", "A{", false},     // '[' and '{' are not letters
        {"\xC0", "\xE0", false}, // bytes past ASCII compare as they are
        {"\xC0x", "\xC0X", true},
        {nullptr, "a", false},
        {"a", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.a ? c.a : "(null)") << " / " << (c.b ? c.b : "(null)"));
        EXPECT_EQ(SameTextIgnoringCase(c.a, c.b), c.same);
    }
}

TEST(TextUtil, StripTildes)
{
    // A tilde goes only when it stands alone between blanks or the ends of the text; one that
    // touches another character stays. The blanks around a removed tilde close up to one, or to
    // none at an end.
    struct Case {
        const char* text;
        const char* result;
    } cases[] = {
        {"x ~ y~ ~z", "x y~ ~z"},
        {"~ a", "a"},
        {"a ~", "a"},
        {"~", ""},
        {"a~b", "a~b"},
        {"\x1b~ x", "\x1b~ x"},                 // after the escape byte it stays
        {"no tildes  here", "no tildes  here"}, // untouched: no trimming
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        set_scratch(c.text);
        EXPECT_STREQ(StripTildes(), c.result);
    }
    set_scratch("plain");
    // With no tilde to remove, the result is the buffer itself, not a copy.
    EXPECT_EQ(StripTildes(), ScratchText);
}

TEST(TextUtil, ResolveHelpFilePath)
{
    TempFolder folder(TempFolder::Enter::Yes);
    char current[4096];
    // Read after the temporary folder is entered, because the relative rows are expected to
    // resolve against it.
    ASSERT_GT(GetCurrentDirectory(sizeof current, current), 0u);
    std::string here(current);

    // A leading ".\" is replaced by the current folder, while "..\" is kept and joined after it,
    // not worked out. Paths that start with a drive or a slash come back unchanged.
    struct Case {
        const char* path;
        std::string result;
    } cases[] = {
        {".\\vorlan31.chm", here + "\\vorlan31.chm"},
        {"..\\help\\vorlan31.chm", here + "\\..\\help\\vorlan31.chm"},
        {"c:\\help\\vorlan31.chm", "c:\\help\\vorlan31.chm"},
        {"/opt/vorlan/vorlan31.chm", "/opt/vorlan/vorlan31.chm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(std::string(ResolveHelpFilePath(c.path)), c.result);
    }
    set_scratch("kept");
    // Null comes back as null, and ScratchText must keep what it held.
    EXPECT_EQ(ResolveHelpFilePath(nullptr), nullptr);
    EXPECT_STREQ(ScratchText, "kept");
    // The resolved path opens the file beside it.
    folder.write("vorlan31.chm", "help");
    // The name differs in case from the file on disk and uses a backslash, so FileOpen must match
    // it in spite of both.
    std::FILE* file = FileOpen(ResolveHelpFilePath(".\\VORLAN31.CHM"), "rb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
}

TEST(TextUtil, TextAccumulatorMovesIntoThePoolWhenItOutgrowsScratchText)
{
    StartTextAccumulator();
    EXPECT_EQ(TextAccumulator, ScratchText);
    EXPECT_EQ(TextAccumulatorCapacity, ScratchTextSize);
    ASSERT_TRUE(AppendToTextAccumulator("the"));
    ASSERT_TRUE(AppendToTextAccumulator("dog"));
    EXPECT_STREQ(TextAccumulator, "the dog ");
    // Each append adds the word and one blank: 3 + 1 + 3 + 1 = 8. The length leaves out the
    // terminator.
    EXPECT_EQ(TextAccumulatorLength, 8u);

    std::string expected = "the dog ";
    std::string word(100, 'w');
    // Fifty words of 101 bytes with their blanks bring the 8 bytes to 5058, past both 2048 and
    // 4096, so the text has to outgrow its room more than once.
    while (expected.size() < 5000) {
        ASSERT_TRUE(AppendToTextAccumulator(word.c_str()));
        expected += word + " ";
    }
    EXPECT_NE(TextAccumulator, ScratchText);
    EXPECT_EQ(TextAccumulatorCapacity, 8192u);
    EXPECT_EQ(std::string(TextAccumulator), expected);
    EXPECT_EQ(TextAccumulatorLength, expected.size());

    // Exactly full: the terminator still needs its byte, so the text grows.
    StartTextAccumulator();
    std::string fill(ScratchTextSize - 2, 'f');
    ASSERT_TRUE(AppendToTextAccumulator(fill.c_str())); // 2046 + blank + terminator
    EXPECT_EQ(TextAccumulator, ScratchText);
    // An empty word still adds its blank. The length rises from 2047 to 2048, and the terminator
    // would need byte 2049.
    ASSERT_TRUE(AppendToTextAccumulator(""));
    EXPECT_NE(TextAccumulator, ScratchText);
    EXPECT_EQ(TextAccumulatorLength, ScratchTextSize);
    StartTextAccumulator(); // gives the pool block back
    EXPECT_EQ(TextAccumulator, ScratchText);
}

TEST(TextUtil, TextAccumulatorKeepsItsTextWhenMemoryRunsOut)
{
    bool pass_through = SetPoolPassThrough(true);
    // The allocator returns null for any size, so the append that outgrows ScratchText finds no
    // memory.
    SystemAllocator previous = SetSystemAllocator([](std::size_t) -> void* { return nullptr; });
    StartTextAccumulator();
    // This fits in ScratchText, so it succeeds without new memory.
    ASSERT_TRUE(AppendToTextAccumulator("kept"));
    std::string big(3000, 'b');
    // A failed append must change neither the text nor its length; the caller learns of it from
    // the return value.
    EXPECT_FALSE(AppendToTextAccumulator(big.c_str()));
    EXPECT_STREQ(TextAccumulator, "kept ");
    EXPECT_EQ(TextAccumulatorLength, 5u);
    SetSystemAllocator(previous);
    SetPoolPassThrough(pass_through);
}

TEST(TextUtil, DescribeLetterPosition)
{
    // Position 0 is the length, positive ones count from the front and negative ones from the end.
    // There -1 is the last, and -n is the last but n - 1, so -4 gives "last but 3".
    struct Case {
        int position;
        bool with_letter;
        const char* text;
    } cases[] = {
        {0, false, "length"},      {0, true, "word length"},  {-1, false, "last"},
        {-1, true, "last letter"}, {-2, false, "last but 1"}, {-4, true, "last letter but 3"},
        {1, false, "1st"},         {2, true, "2nd letter"},   {3, false, "3rd"},
        {4, false, "4th"},         {10, false, "10th"},       {11, false, "11st"},
        {12, false, "12nd"},       {13, false, "13rd"},       {21, true, "21st letter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        char buffer[32];
        EXPECT_STREQ(DescribeLetterPosition(buffer, sizeof buffer, c.position, c.with_letter), c.text);
    }
    // Six bytes hold five characters and the terminator, so the longer text is cut to "last ".
    char small[6];
    EXPECT_STREQ(DescribeLetterPosition(small, sizeof small, -4, true), "last ");
}

TEST(TextUtil, CurrentDriveIndex)
{
    EXPECT_EQ(GetCurrentDriveIndex(), -2); // this system has no drive letters

    FileSyscallOverride guard;
    FileSystemCalls().current_folder = [](char* buffer, size_t size) -> char* {
        std::snprintf(buffer, size, "C:\\corpus");
        return buffer;
    };
    // Drives count from A as 0, so C gives 2.
    EXPECT_EQ(GetCurrentDriveIndex(), 2);
    // A network path starts with backslashes and has no drive letter, so it gives -2 like a system
    // without drives.
    FileSystemCalls().current_folder = [](char* buffer, size_t size) -> char* {
        std::snprintf(buffer, size, "\\\\server\\share");
        return buffer;
    };
    EXPECT_EQ(GetCurrentDriveIndex(), -2);
    // A failed call gives -1, which keeps it apart from -2 for a folder without a drive.
    FileSystemCalls().current_folder = [](char*, size_t) -> char* { return nullptr; };
    EXPECT_EQ(GetCurrentDriveIndex(), -1);
}

} // namespace
