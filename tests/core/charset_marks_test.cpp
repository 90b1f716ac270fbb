// Tests of the marks of corpus words: apostrophes, break points and web
// references.
#include "charset_test_support.h"
#include "core/charset_marks.h"
#include "core/pool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using charset_test::Bytes;

namespace {

// Turns the array from SplitAtBreaks into a vector and frees it. A null array, the answer for text
// without an escape byte, becomes an empty vector, and its count must then be 0.
std::vector<std::string> spellings(const std::string& text)
{
    // Starting at -1 shows that the count is written even when no array is returned.
    int count = -1;
    char** array = SplitAtBreaks(text.c_str(), &count);
    std::vector<std::string> result;
    if (!array) {
        EXPECT_EQ(count, 0);
        return result;
    }
    for (int i = 0; i < count; ++i)
        result.emplace_back(array[i]);
    FreeBreakSpellings(array, count);
    return result;
}

TEST(CharsetMarks, SplitAtBreaksGivesEverySpelling)
{
    const std::string br = Bytes({27, 254});
    const std::string em = Bytes({151});
    // A break is the pair 27, 254 after a dash or hyphen. A dash gives two spellings, one joined
    // and one with a plain hyphen, while a hyphen gives only the joined one. Text that holds other
    // pairs but no break comes back as its single spelling, not as null.
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> result;
    } cases[] = {
        {"no escape", "wellknown", {}},
        {"after a dash", "well" + em + br + "known", {"wellknown", "well-known"}},
        {"after a hyphen", "well-" + br + "known", {"wellknown"}},
        {"two breaks", "a" + em + br + "b" + em + br + "c", {"abc", "a-bc", "a-b-c", "ab-c"}},
        {"hyphen and dash", "a-" + br + "b" + em + br + "c", {"abc", "ab-c"}},
        {"other pairs stay",
         Bytes({27, 7}) + "a" + em + br + "b" + Bytes({27, 244}),
         {Bytes({27, 7, 'a', 'b', 27, 244}), Bytes({27, 7, 'a', '-', 'b', 27, 244})}},
        {"only other pairs", Bytes({'a', 27, 66, 'b'}), {Bytes({'a', 27, 66, 'b'})}},
        {"break at the start", br + "ab", {"ab"}},
        {"break after a pair", Bytes({27, 151}) + br + "x", {Bytes({27, 151, 'x'})}},
        {"lone escape", Bytes({'a', 27}), {Bytes({'a', 27})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(spellings(c.text), c.result);
    }
}

TEST(CharsetMarks, SplitAtBreaksKeepsAtMost64Spellings)
{
    // Eight breaks with two choices each would give 256 spellings. Those that are kept must still
    // have all their breaks resolved, so no escape byte may remain.
    std::string text;
    for (int i = 0; i < 8; ++i)
        text += Bytes({'a', 151, 27, 254});
    std::vector<std::string> result = spellings(text);
    ASSERT_EQ(result.size(), static_cast<std::size_t>(MaxBreakSpellings));
    EXPECT_EQ(result[0], "aaaaaaaa");
    for (const std::string& s : result)
        EXPECT_EQ(s.find('\x1b'), std::string::npos);
}

TEST(CharsetMarks, ApostrophesBecomeTypographicOutsidePairs)
{
    EXPECT_EQ(FindUnescapedApostrophe("plain"), nullptr);
    EXPECT_EQ(FindUnescapedApostrophe(nullptr), nullptr);
    const char* text = "'t is";
    EXPECT_EQ(FindUnescapedApostrophe(text), text);
    // The apostrophe at index 2 is the code byte of a pair and is passed over; the one at index 4
    // is found.
    std::string paired = Bytes({'a', 27, '\'', 'b', '\''});
    EXPECT_EQ(FindUnescapedApostrophe(paired.c_str()), paired.c_str() + 4);

    // MapApostrophes changes the pointer it is given, so word leaves the caller's buffer and then
    // holds a block that must be freed. When it returns false, as further down, the pointer stays
    // and there is nothing to free.
    char* word = paired.data();
    ASSERT_TRUE(MapApostrophes(word));
    EXPECT_NE(word, paired.data());
    EXPECT_EQ(std::string(word), Bytes({'a', 27, '\'', 'b', 146}));
    EXPECT_EQ(paired, Bytes({'a', 27, '\'', 'b', '\''})) << "the caller's text is left alone";
    FreeBlock(word);

    std::string none = Bytes({'a', 27, '\''});
    char* untouched = none.data();
    EXPECT_FALSE(MapApostrophes(untouched));
    EXPECT_EQ(untouched, none.data());
}

TEST(CharsetMarks, WebReferencesAreMarked)
{
    struct Case {
        const char* text;
        bool marked;
        std::string result;
    } cases[] = {
        {"see 'http://www.example.org/' now", true,
         "see " + Bytes({27, 8}) + "www.example.org" + Bytes({8}) + " now"},
        {"'http://example.org'", true, Bytes({27, 8}) + "example.org" + Bytes({8})},
        {"'http://'", true, Bytes({27, 8, 8})},
        {"'a' and 'http://b/c'", true, "'a' and " + Bytes({27, 8, 'b', '/', 'c', 8})},
        {"'http://example.org", false, "'http://example.org"},
        {"'http:/", false, "'http:/"},
        {"'http:/'", false, "'http:/'"},
        {"http://example.org", false, "http://example.org"},
        {"'https://example.com'", false, "'https://example.com'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        EXPECT_EQ(MarkUrlReference(text.data()), c.marked);
        // Marking shortens the text in place but not the string object's size, so the result is
        // read up to its new terminator.
        EXPECT_EQ(std::string(text.c_str()), c.result);
    }
    EXPECT_FALSE(MarkUrlReference(nullptr));
}

} // namespace
