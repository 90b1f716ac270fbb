// letter_classes.cpp: building the letter classes and the match sets of
// pattern letters.
#include "core/letter_classes.h"

#include "core/charset.h"
#include "core/charset_compare.h"
#include "core/pool.h"

#include <algorithm>
#include <climits>
#include <cstring>

// Groups the codes 32 to 255 by base letter and works out from those groups which codes a pattern
// letter matches. BuildLetterClasses fills the shared LetterClasses table, which GetLetterClass
// searches and GetLetterMatchSet expands by case. The table has to be built first: while it is
// empty no letter has a class, so accents are not folded. ComparisonOptions is read at each
// GetLetterMatchSet call, not at the build.
LetterClassTable LetterClasses{};

namespace {

// The letter test of the classes: ASCII letters, and from 128 the letters
// that carry a base letter or are one.
bool class_letter(unsigned c)
{
    if (c < 128)
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    return c == 156 || c == 140 || c == 154 || c == 138 || c == 255 || c == 159 || c >= 192;
}

// Capitals take slots 0 to 25 and small letters 26 to 51, so 'C' gives 2 and 'c' gives 28; -1
// keeps any other base letter out of the classes.
int slot_of_letter(CharCode letter)
{
    if (letter >= 'A' && letter <= 'Z')
        return static_cast<int>(letter - 'A');
    if (letter >= 'a' && letter <= 'z')
        return 26 + static_cast<int>(letter - 'a');
    return -1;
}

// The largest match set: a class of at most 1 + 64 codes in two cases, and 508.
constexpr int kMaxMatchCodes = 2 * (1 + 64) + 2;

void add_unique(CharCode* set, int& n, CharCode code)
{
    if (std::find(set, set + n, code) == set + n && n < kMaxMatchCodes)
        set[n++] = code;
}

void add_both_cases(CharCode* set, int& n, CharCode code, bool fold_case)
{
    // A code above INT_MAX does not fit the int that the case functions take, so it goes in
    // unchanged.
    if (!fold_case || code > INT_MAX) {
        add_unique(set, n, code);
        return;
    }
    add_unique(set, n, static_cast<CharCode>(ToLowerOwn(static_cast<int>(code))));
    add_unique(set, n, static_cast<CharCode>(ToUpperOwn(static_cast<int>(code))));
}

} // namespace

void FreeLetterClasses()
{
    for (int i = 0; i < LetterClasses.count; ++i)
        FreeBlock(LetterClasses.codes[i]);
    // Zeroing the count and pointers makes a second call harmless and keeps lookups off the freed
    // lists.
    LetterClasses = LetterClassTable{};
}

void BuildLetterClasses()
{
    FreeLetterClasses();
    CharCode* lists[52] = {};
    int counts[52] = {};
    for (unsigned c = 32; c <= 255; ++c) {
        if (!class_letter(c))
            continue;
        int slot = slot_of_letter(BaseLetterOf(c));
        if (slot >= 0)
            AppendCodeToList(lists[slot], counts[slot], c);
    }
    for (int slot = 0; slot < 52; ++slot) {
        if (counts[slot] < 2) {
            FreeBlock(lists[slot]);
            continue;
        }
        int i = LetterClasses.count++;
        // The scan ran upwards, so the first code is the lowest: the ASCII letter, ahead of its
        // accented forms. The table now owns the list.
        LetterClasses.letters[i] = static_cast<char>(lists[slot][0]);
        LetterClasses.codes[i] = lists[slot];
    }
    LetterClasses.letters[LetterClasses.count] = '\0';
}

const CharCode* GetLetterClass(CharCode code)
{
    if (code == 0 || code > 255)
        return nullptr;
    CharCode letter = BaseLetterOf(code);
    for (int i = 0; i < LetterClasses.count; ++i) {
        if (static_cast<unsigned char>(LetterClasses.letters[i]) == letter)
            return LetterClasses.codes[i];
    }
    return nullptr;
}

CharCode* GetLetterMatchSet(CharCode code)
{
    CharCode set[kMaxMatchCodes + 1];
    int n = 0;
    const bool fold_case = !(ComparisonOptions & CaseMatters);
    const bool letter = code <= INT_MAX && IsLetterOwn(static_cast<int>(code));
    const CharCode* letter_class = GetLetterClass(code);
    if (letter && !(ComparisonOptions & AccentsMatter) && letter_class) {
        for (const CharCode* c = letter_class; *c; ++c)
            add_both_cases(set, n, *c, fold_case);
        // 508 lies beyond the scan's end at 255, so no class can hold it. Lowering the class
        // letter covers both "E" and "e".
        if (ToLowerOwn(static_cast<int>(letter_class[0])) == 'e')
            add_both_cases(set, n, LigatureMarkCode, fold_case);
    } else if (letter) {
        add_both_cases(set, n, code, fold_case);
    } else {
        set[n++] = code;
    }
    set[n] = 0;
    return DupCodeString(set, n);
}
