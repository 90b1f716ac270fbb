// pattern_set_text.cpp: reading set text into a code set.
#include "query/pattern_set_text.h"

#include "core/charset.h"
#include "core/charset_compare.h"
#include "query/pattern_chars.h"
#include "query/predefined_sets.h"

#include <utility>

namespace {

// Turns set text into bits of a code set in one pass, keeping a polarity (add or remove) and the
// previous code, from which a range would start. Members pass through folding before their bit is
// touched. Predefined sets recurse into the same set, so the order of items matters: a later item
// can undo an earlier one.
void put_folded(FeatureSet* set, CharCode code, bool on)
{
    if (set)
        CodeSetPut(set, FoldSetMember(code), on);
}

bool ensure_set(FeatureSet** set)
{
    if (!*set)
        *set = NewCodeSet(false);
    return *set != nullptr;
}

} // namespace

CharCode FoldSetMember(CharCode code)
{
    if (!(ComparisonOptions & AccentsMatter) && code >= 128 && code <= 255 && !IsLigatureByte(code))
        code = BaseLetterOf(code);
    if (!(ComparisonOptions & CaseMatters) && code < CodeSetBits)
        code = static_cast<CharCode>(ToLowerOwn(static_cast<int>(code)));
    return code;
}

void AddSetText(FeatureSet** set, const CharCode* codes, int count, int depth, bool positive)
{
    if (!set || !codes)
        return;
    int n = count < 0 ? CodeStringLength(codes) : count;
    bool polarity = positive;
    CharCode previous = 0;
    for (int i = 0; i < n;) {
        CharCode code = codes[i];
        if (code == PatternSeparator) {
            // A range with no start of its own begins at 33 after a separator, but at 0 at the
            // very start of the text.
            previous = 33;
            // A flip lasts only to the separator: "~a,b" removes a, then adds b.
            polarity = positive;
            ++i;
        } else if (code == PatternRange) {
            CharCode first = previous;
            CharCode last = CodeSetBits - 1;
            if (i + 2 < n && codes[i + 1] == PatternEscape) {
                // "^x" after "-" ends the range at x: the set writer escapes a
                // range's end like any member ("41-44" is ")-^,").
                last = codes[i + 2];
                i += 3;
            } else if (i + 1 < n && codes[i + 1] != PatternSeparator) {
                last = codes[i + 1];
                i += 2;
            } else {
                i += i + 1 < n ? 2 : 1; // an open range takes its "," with it
            }
            // A backward range such as "f-a" covers the same codes as "a-f".
            if (last < first)
                std::swap(first, last);
            if (!ensure_set(set))
                return;
            // Codes from 512 up have no bit: the range stops at the set's end.
            for (CharCode c = first; c <= last && c < CodeSetBits; ++c)
                put_folded(*set, c, polarity);
            // A second "-" carries on after the range: "a-c-f" adds a to c, then d to f.
            previous = last + 1;
        } else if (code == PatternEscape) {
            if (i + 1 >= n) {
                ++i; // a final "^" adds nothing
                continue;
            }
            CharCode escaped = codes[i + 1];
            // Past the nesting limit a key letter counts as an ordinary member, which also ends
            // the recursion of sets that name each other.
            if (depth < MaxSetNesting && IsPredefKey(escaped)) {
                if (!ensure_set(set))
                    return;
                // The current polarity becomes the nested text's base, so after "~" its members
                // are removed and a "~" inside it adds again.
                AddSetText(set, PredefSetTextOfKey(escaped), -1, depth + 1, polarity);
            } else {
                if (!ensure_set(set))
                    return;
                put_folded(*set, escaped, polarity);
                previous = escaped;
            }
            i += 2;
        } else if (code == PatternNegate) {
            polarity = !polarity;
            // Only a set not made yet starts full; in "a~b" the set exists by then, so "~" just
            // flips.
            if (!*set) {
                *set = NewCodeSet(true);
                if (!*set)
                    return;
                (*set)->ClearFoldedLetters();
            }
            ++i;
        } else {
            if (!ensure_set(set))
                return;
            put_folded(*set, code, polarity);
            previous = code;
            ++i;
        }
    }
}
