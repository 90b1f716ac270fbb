// charset_compare.cpp: CompareOwn and accent folding.
#include "core/charset_compare.h"

#include "core/charset.h"

// Orders two byte texts in one forward walk, a code at a time, folding accents and then case
// unless the options say they matter. The starting value 0 lets neither matter. The walk hands
// each folded code to the next folding step, because a ligature mark takes its case from it.
std::uint8_t ComparisonOptions = 0;

std::uint32_t FoldAccent(std::uint32_t code, std::uint32_t folded_before)
{
    // Byte 140 folds to "O", whose bit 5 is clear, so the mark after it gives "E"; after 156,
    // folded to "o", it gives "e".
    if (code == LigatureMarkCode)
        return folded_before & 32 ? 'e' : 'E';
    return BaseLetterOf(code);
}

int CompareOwn(const char* a, const char* b)
{
    auto* p = reinterpret_cast<const unsigned char*>(a ? a : "");
    auto* q = reinterpret_cast<const unsigned char*>(b ? b : "");
    const bool fold_accents = !(ComparisonOptions & AccentsMatter);
    const bool fold_case = !(ComparisonOptions & CaseMatters);
    std::uint32_t before_a = 0; // folded code before the current one of each text
    std::uint32_t before_b = 0;
    for (;;) {
        int la, lb;
        std::uint32_t ca = CodeAt(p, &la);
        std::uint32_t cb = CodeAt(q, &lb);
        if (ca == 0 || cb == 0)
            return ca == cb ? 0 : (ca == 0 ? -1 : 1);
        std::uint32_t fa = fold_accents ? FoldAccent(ca, before_a) : ca;
        std::uint32_t fb = fold_accents ? FoldAccent(cb, before_b) : cb;
        if (ca != cb) {
            std::uint32_t xa = fa, xb = fb;
            if (fold_case) {
                xa = static_cast<std::uint32_t>(ToLowerOwn(static_cast<int>(xa)));
                xb = static_cast<std::uint32_t>(ToLowerOwn(static_cast<int>(xb)));
            }
            if (xa != xb)
                return xa < xb ? -1 : 1;
        }
        // Kept for equal codes too, since the next code of either text may be a ligature mark.
        before_a = fa;
        before_b = fb;
        p += la;
        q += lb;
    }
}
