// pseudo_features.cpp: combination sets, their class summaries and the
// description of fixed pseudo-features.
#include "core/pseudo_features.h"

#include <algorithm>
#include <cstring>

// Records which on/off mixes of pseudo-features a set still permits and reduces a set to the
// values that no longer vary. Installing a grammar comes first, since its K sizes the sets and
// bounds the summary loops. SummariseCombinationClasses fills two shared arrays,
// RebuildFromClassSummary turns them back into a set and ChooseCombinationForClass edits them in
// place, so a summary lasts only until the next call that writes them. IsClassFixed,
// AreClassesFixed and DescribeFixedClasses read the set's bits and leave the arrays alone.
FeatureSet* AllowedCombinationSet = nullptr;
std::uint8_t PseudoFeatureFixed[MaxSummaryPseudoFeatures] = {};
std::uint8_t PseudoFeatureOff[MaxSummaryPseudoFeatures] = {};

namespace {

FeatureSetGrammar installed_grammar{};

// The negation mark written before a pseudo-feature fixed off.
constexpr char kNotSign = static_cast<char>(172);

// Pseudo-features whose conflicts ChooseCombinationForClass weighs.
constexpr int kWeighedPseudoFeatures = 5;

// The last combination code the loops look at: 2^K, included. (2^K is no
// K-bit code, but its bit lies inside every grammar-sized set, and keeping it
// keeps sets made elsewhere with that bit set answering as before.)
std::uint32_t last_code() { return 1u << CombinationClassCount(); }

bool code_has(std::uint32_t code, int v, int value)
{
    bool on = (code >> v) & 1u;
    return value ? on : !on;
}

const char* pseudo_feature_name(int v)
{
    const char* name = installed_grammar.pseudoFeatureName ? installed_grammar.pseudoFeatureName(v) : nullptr;
    return name ? name : "";
}

// Appends `text` when it fits the buffer with its terminator; false when not.
bool append_if_fits(char* buffer, std::size_t size, const char* text)
{
    std::size_t used = std::strlen(buffer);
    std::size_t n = std::strlen(text);
    if (used + n + 1 > size)
        return false;
    std::memcpy(buffer + used, text, n + 1);
    return true;
}

// The "..." that ends a description, as much of it as fits.
void append_ellipsis(char* buffer, std::size_t size)
{
    std::size_t used = std::strlen(buffer);
    // The last byte is kept for the terminator: with size 8 and 6 characters present, one dot is
    // written.
    for (int i = 0; i < 3 && used + 1 < size; ++i)
        buffer[used++] = '.';
    buffer[used] = '\0';
}

} // namespace

bool InstallFeatureSetGrammar(const FeatureSetGrammar& grammar)
{
    ResetFeatureSetGrammar();
    // The grammar must be in place before the set is built, so that CombinationClassCount and
    // GrammarSetBits already answer for it.
    installed_grammar = grammar;
    bool fits = grammar.pseudoFeatureCount <= MaxSummaryPseudoFeatures;
    // A grammar with more than 10 pseudo-features is still installed, cut to 10, and the call
    // answers false. The clamp keeps loops up to K inside the summary arrays.
    installed_grammar.pseudoFeatureCount =
        std::clamp(grammar.pseudoFeatureCount, 0, MaxSummaryPseudoFeatures);
    AllowedCombinationSet = new FeatureSet;
    if (AllowedCombinationSet && !AllowedCombinationSet->CreateAllowedCombinations()) {
        FeatureSet::Delete(AllowedCombinationSet);
        AllowedCombinationSet = nullptr;
    }
    return fits;
}

void ResetFeatureSetGrammar()
{
    FeatureSet::Delete(AllowedCombinationSet);
    AllowedCombinationSet = nullptr;
    installed_grammar = FeatureSetGrammar{};
    std::memset(PseudoFeatureFixed, 0, sizeof PseudoFeatureFixed);
    std::memset(PseudoFeatureOff, 0, sizeof PseudoFeatureOff);
}

const FeatureSetGrammar& InstalledFeatureSetGrammar() { return installed_grammar; }

int CombinationClassCount() { return installed_grammar.pseudoFeatureCount; }

std::uint32_t GrammarSetBits()
{
    // Code c is bit c + 1, so the last code 2^K needs 2^K + 2 bits: K = 5 gives 34.
    std::uint32_t combination_bits = last_code() + 2;
    return std::max({installed_grammar.idSetBits, installed_grammar.termIdBits, combination_bits});
}

void FeatureSet::ClearCombinationsWithClassValue(int v, int value)
{
    for (std::uint32_t code = 0; code <= last_code(); ++code)
        if (code_has(code, v, value))
            ClearBit(code + 1);
}

int FeatureSet::HasCombinationWithClassValue(int v, int value) const
{
    for (std::uint32_t code = 0; code <= last_code(); ++code)
        if (code_has(code, v, value) && HasBit(code + 1))
            return 1;
    return 0;
}

int FeatureSet::IsClassFixed(int v, int& off) const
{
    // Without the combinations flag every code up to 2^K counts; with it only the allowed codes
    // do.
    if (!(flags & FeatureSetCombinations)) {
        off = HasCombinationWithClassValue(v, 0);
        return off != HasCombinationWithClassValue(v, 1) ? 1 : 0;
    }
    bool seen_on = false;
    bool seen_off = false;
    for (std::uint32_t code : AllowedCombinationCodes) {
        if (!HasBit(code + 1))
            continue;
        if ((code >> v) & 1u)
            seen_on = true;
        else
            seen_off = true;
        if (seen_on && seen_off)
            break;
    }
    off = seen_off ? 1 : 0;
    // An empty set has seen neither value and answers 0, as does a set with both. Codes 1, 3 and 9
    // all have bit 0 on, so v = 0 gives 1 with off = 0.
    return seen_on != seen_off ? 1 : 0;
}

void FeatureSet::SummariseCombinationClasses() const
{
    // Pseudo-features the grammar lacks stay unfixed, so no earlier summary shows through.
    std::memset(PseudoFeatureFixed, 0, sizeof PseudoFeatureFixed);
    std::memset(PseudoFeatureOff, 0, sizeof PseudoFeatureOff);
    for (int v = 0; v < CombinationClassCount(); ++v) {
        int off = 0;
        PseudoFeatureFixed[v] = static_cast<std::uint8_t>(IsClassFixed(v, off));
        PseudoFeatureOff[v] = static_cast<std::uint8_t>(off);
    }
}

void FeatureSet::RebuildFromClassSummary()
{
    // Starts from the full set of its kind and then only takes away, so a code the set had lost
    // without fixing any pseudo-feature comes back.
    if ((flags & FeatureSetCombinations) && AllowedCombinationSet)
        Copy(AllowedCombinationSet);
    else if (flags & FeatureSetCombinations)
        CreateAllowedCombinations();
    else if (byteCount)
        std::memset(bytes, 0xFF, byteCount); // the flag word stays
    else
        Create(true, GrammarSetBits());
    // PseudoFeatureOff is also the value to remove: fixed off (1) clears the codes with v on,
    // fixed on (0) those with v off.
    for (int v = 0; v < CombinationClassCount(); ++v)
        if (PseudoFeatureFixed[v])
            ClearCombinationsWithClassValue(v, PseudoFeatureOff[v]);
}

int FeatureSet::AreClassesFixed(std::uint32_t mask) const
{
    // One fixed pseudo-feature in the mask is enough for 1; mask bits from 8 up are ignored.
    for (int v = 0; v < CombinationClassCount() && v < 8; ++v) {
        int off = 0;
        if (((mask >> v) & 1u) && IsClassFixed(v, off))
            return 1;
    }
    return 0;
}

int FeatureSet::FixClassesFrom(const FeatureSet* other, std::uint32_t mask)
{
    if (!other)
        return 0;
    // Looks for a masked pseudo-feature on which this set is, or can be made, the opposite of the
    // other. The whole summary is taken first because the rebuild reads every entry, not only the
    // changed one.
    SummariseCombinationClasses();
    for (int v = 0; v < CombinationClassCount(); ++v) {
        int other_off = 0;
        if (!((mask >> v) & 1u) || !other->IsClassFixed(v, other_off))
            continue;
        if (!PseudoFeatureFixed[v]) {
            PseudoFeatureFixed[v] = 1;
            PseudoFeatureOff[v] = other_off ? 0 : 1;
            RebuildFromClassSummary();
            return 1;
        }
        // Already opposite, so nothing changes. Where both are fixed alike the search moves on to
        // the next v.
        if (PseudoFeatureOff[v] != other_off)
            return 1;
    }
    return 0;
}

void ChooseCombinationForClass(int v)
{
    if (v < 0 || v >= MaxSummaryPseudoFeatures)
        return;
    const int wanted = PseudoFeatureOff[v] ? 0 : 1;
    const int weighed = std::min(kWeighedPseudoFeatures, MaxSummaryPseudoFeatures);
    auto conflicts = [&](std::uint32_t code, int u) {
        if (u == v || !PseudoFeatureFixed[u])
            return false;
        bool on = (code >> u) & 1u;
        return PseudoFeatureOff[u] ? on : !on;
    };
    int fewest = 999;
    std::uint32_t winner = 0;
    for (std::uint32_t code : AllowedCombinationCodes) {
        if (!code_has(code, v, wanted))
            continue;
        int count = 0;
        for (int u = 0; u < weighed; ++u)
            count += conflicts(code, u) ? 1 : 0;
        if (count == 0)
            return;
        // Ties go to the earlier code in the table. With v = 1 on, 0 fixed off and 2 fixed on,
        // code 2 conflicts once and code 3 twice, so code 2 wins and only pseudo-feature 2 is
        // released.
        if (count < fewest) {
            fewest = count;
            winner = code;
        }
    }
    // No allowed code has v at the wanted value, as when v is 5 or more and wanted on; the summary
    // stays unchanged.
    if (fewest == 999)
        return;
    for (int u = 0; u < weighed; ++u)
        if (conflicts(winner, u))
            PseudoFeatureFixed[u] = 0;
}

char* FeatureSet::DescribeFixedClasses(char* buffer, std::size_t size, std::size_t limit,
                                       std::uint32_t mask) const
{
    if (!buffer || size == 0)
        return buffer;
    // Entries are added after the text already in the buffer, which must be terminated on entry.
    // That earlier text does not cause a comma.
    bool first = true;
    for (int v = 0; v < CombinationClassCount(); ++v) {
        int off = 0;
        if (!((mask >> v) & 1u) || !IsClassFixed(v, off))
            continue;
        // limit is checked before the entry is built, so an entry may run past it; size is the
        // hard bound.
        if (std::strlen(buffer) + 3 > limit) {
            append_ellipsis(buffer, size);
            return buffer;
        }
        char entry[2 + 64];
        std::size_t n = 0;
        if (!first)
            entry[n++] = ',';
        if (off)
            entry[n++] = kNotSign;
        std::size_t name_length = std::min(std::strlen(pseudo_feature_name(v)), sizeof entry - 1 - n);
        std::memcpy(entry + n, pseudo_feature_name(v), name_length);
        entry[n + name_length] = '\0';
        if (!append_if_fits(buffer, size, entry)) {
            append_ellipsis(buffer, size);
            return buffer;
        }
        first = false;
    }
    return buffer;
}
