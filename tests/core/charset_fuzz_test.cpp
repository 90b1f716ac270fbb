// Random bytes through every decoder and walker of the character set: each
// input sits in a block of exactly its size, so the sanitizer build catches
// any read or write past it.
#include "charset_test_support.h"
#include "core/charset.h"
#include "core/charset_compare.h"
#include "core/charset_entities.h"
#include "core/charset_marks.h"
#include "core/code_strings.h"
#include "core/letter_classes.h"
#include "core/pool.h"
#include "core/scratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Bytes that mean something to the character set come often.
std::string random_text(std::mt19937& rng)
{
    // Repeated entries are weights: byte 27 fills three of the 27 places, so one special pick in
    // nine is an escape.
    static const unsigned char kSpecial[] = {27,  27,  27,  '&', '&', ';', ';',  '<', 'l',
                                             '-', '>', 253, 254, 255, 8,   '\'', 151, 156,
                                             140, 230, 198, 'h', 't', 'p', ':',  '/', 'e'};
    std::uniform_int_distribution<int> length(0, 300);
    std::uniform_int_distribution<int> pick(0, 3);
    // Zero is left out because it would end the text early for code that reads up to the
    // terminator.
    std::uniform_int_distribution<int> any(1, 255);
    std::uniform_int_distribution<int> special(0, sizeof kSpecial - 1);
    std::string text;
    int n = length(rng);
    for (int i = 0; i < n; ++i)
        text += static_cast<char>(pick(rng) == 0 ? any(rng) : kSpecial[special(rng)]);
    // Chance seldom spells a whole reference or web address, so about a quarter of the longer
    // texts get some in the middle.
    if (n > 20 && pick(rng) == 0)
        text.insert(static_cast<std::size_t>(n / 2), "'http://x/'&eacute;&Gamma;&oelig;");
    return text;
}

// A heap copy of exactly the text and its terminator.
std::unique_ptr<char[]> exact_copy(const std::string& text)
{
    auto copy = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    return copy;
}

// The spellings at break points as the plain rule finds them: each pass marks
// a passed-over escape byte as byte 1 and turns all of them back at the end.
// Valid for texts whose break points never follow another pair directly and
// that hold no byte 1 and no escape byte as a code byte.
std::vector<std::string> plain_rule_spellings(const std::string& text)
{
    std::vector<std::string> list{text};
    bool changed = true;
    while (changed) {
        changed = false;
        // The size is read anew each time, so a spelling added in this pass is also worked on in
        // it, which fixes the order of the result. With breaks after a, b and before c, the first
        // pass makes ab|c, a-bc and a-b-c, and the second splits ab|c into abc and, at the end,
        // ab-c.
        for (std::size_t i = 0; i < list.size(); ++i) {
            std::size_t at = list[i].find('\x1b');
            if (at == std::string::npos)
                continue;
            changed = true;
            // push_back may move the strings and leave this reference dangling, so t must not be
            // used after it. The alternative is built before the erase, while the positions still
            // hold.
            std::string& t = list[i];
            if (at + 1 < t.size() && static_cast<unsigned char>(t[at + 1]) == 254) {
                if (at == 0) {
                    t.erase(0, 2);
                    continue;
                }
                bool hyphen = t[at - 1] == '-';
                std::string alternative = t.substr(0, at - 1) + '-' + t.substr(at + 2);
                t.erase(at - 1, 3);
                if (!hyphen && list.size() < MaxBreakSpellings)
                    list.push_back(alternative);
            } else {
                // Hides this escape from the next search; otherwise each pass would find it again
                // and the loop would not end.
                t[at] = '\x01';
            }
        }
    }
    for (std::string& t : list)
        std::replace(t.begin(), t.end(), '\x01', '\x1b');
    return list;
}

bool plain_rule_applies(const std::string& text)
{
    if (text.find('\x01') != std::string::npos)
        return false;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '\x1b')
            continue;
        if (text[i + 1] == '\x1b')
            return false;
        // The plain rule erases the byte before a break, which here is the code byte of a pair:
        // 27, 151, 27, 254 would shrink to a lone 27.
        if (i + 3 < text.size() && text[i + 2] == '\x1b' && static_cast<unsigned char>(text[i + 3]) == 254)
            return false;
    }
    return true;
}

int vowel_set(const char* name) { return name[0] == 'v' ? 'v' : 0; }

TEST(CharsetFuzz, RandomBytesNeverLeaveTheirBuffers)
{
    charset_test::EntityTableDouble table;
    table.add_numbered(charset_test::ReadEntityFile(charset_test::GrammarEntityFile()));
    ASSERT_EQ(table.size(), 240u);
    BuildLetterClasses();
    SetPredefSetLookup(vowel_set);
    // The fixed seed repeats the same run with a given standard library, so the round number in a
    // failure is enough to find its input again.
    std::mt19937 rng(20240607);
    int compared = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text = random_text(rng);
        SCOPED_TRACE(round);
        std::size_t length = text.size();

        for (int mode = 0; mode < 4; ++mode) {
            auto input = exact_copy(text);
            char* decoded = nullptr;
            DecodeEntities(input.get(), &decoded, mode);
            if (decoded) {
                EXPECT_LE(std::strlen(decoded), length);
                FreeBlock(decoded);
            }
        }

        auto input = exact_copy(text);
        bool changed = false;
        EXPECT_LE(std::strlen(ResolveAccentEntities(input.get(), &changed)), ScratchSmallSize - 1);

        int codes = 0;
        int shown = DisplayLengthOwn(input.get(), &codes);
        EXPECT_LE(shown, codes);
        EXPECT_LE(static_cast<std::size_t>(codes), length);
        CharCode* code_string = NewCodeString(input.get());
        ASSERT_NE(code_string, nullptr);
        EXPECT_LE(CodeStringLength(code_string), codes);
        // ComparisonOptions is global, so it is set back to 0 after the last round.
        for (std::uint8_t options = 0; options < 4; ++options) {
            ComparisonOptions = options;
            // FoldCodeString works in place, so it gets a copy and code_string stays unfolded for
            // the next option and the checks after the loop.
            CharCode* folded = DupCodeString(code_string, -1);
            FoldCodeString(folded);
            FreeBlock(folded);
            auto other = exact_copy(random_text(rng));
            int order = CompareOwn(input.get(), other.get());
            // Swapping the texts must negate the result exactly, not just flip its sign.
            EXPECT_EQ(CompareOwn(other.get(), input.get()), -order);
        }
        // Empty input gives a code string that starts with 0 and so has no first letter to look
        // up.
        if (code_string[0])
            FreeBlock(GetLetterMatchSet(code_string[0]));
        FreeBlock(NarrowCodeString(code_string));
        FreeBlock(code_string);

        int count = 0;
        char** spellings = SplitAtBreaks(input.get(), &count);
        EXPECT_LE(count, MaxBreakSpellings);
        if (spellings && plain_rule_applies(text)) {
            ++compared;
            EXPECT_EQ(std::vector<std::string>(spellings, spellings + count), plain_rule_spellings(text));
        }
        FreeBreakSpellings(spellings, count);

        // The pointer starts out borrowed from input. MapApostrophes puts a new block in its place
        // only when it returns true, so only then is there something to free.
        char* mapped = input.get();
        if (MapApostrophes(mapped)) {
            EXPECT_EQ(FindUnescapedApostrophe(mapped), nullptr);
            FreeBlock(mapped);
        }

        // The next calls change the text in place, so they work on a fresh copy of exactly the
        // right size.
        auto marked = exact_copy(text);
        MarkUrlReference(marked.get());
        EXPECT_LE(std::strlen(marked.get()), length);
        DeleteCharOwn(marked.get(), '&');
    }
    EXPECT_GT(compared, 100) << "too few texts were checked against the plain rule";
    SetPredefSetLookup(nullptr);
    FreeLetterClasses();
    ComparisonOptions = 0;
}

} // namespace
