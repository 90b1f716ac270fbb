// Fuzz target: union, intersection and difference of hit sets against the
// same operations on ordered maps. The input describes two operands as runs
// of positions (sparse, dense, shared by both, far apart) with their counts,
// how each is laid out (full chunks, short chunks, a copy in blocks), and the
// operation with its rule, mode or weight. The result must keep every chain
// invariant the library checks, and hold exactly the model's entries, count
// and total.
#include "fuzz_support.h"

#include "corpus/hitset.h"
#include "corpus/hitset_algebra.h"
#include "corpus/hitset_verify.h"
#include "tests/corpus/hitset_models.h"

#include <algorithm>
#include <cstdint>

namespace {

using hitset_test::Model;

// Each operand stays small enough that an input runs in milliseconds.
constexpr std::size_t kMostEntries = 1u << 15;
constexpr std::uint32_t kTopPosition = 0x7FFFFF00u;

// A count of the run: small ones mostly, and near the top of the range so
// that sums and products wrap.
std::uint32_t count_of(std::uint8_t pattern, std::uint32_t i)
{
    if ((pattern >> 5) == 7)
        return 0xFFFFFFF0u + (i % 16);
    return 1 + ((pattern >> 3) + i) % 4;
}

struct Operands {
    Model a, b;
};

// Runs of four bytes: which operand (a, b or both at the same positions),
// the gap before the run, its length and its density and counts.
Operands operands_of(const std::uint8_t* data, std::size_t size)
{
    Operands o;
    std::uint32_t at[2] = {0, 0};
    for (std::size_t k = 0; k + 4 <= size; k += 4) {
        const unsigned which = data[k] % 3;
        const std::uint32_t gap =
            (static_cast<std::uint32_t>(data[k] / 3) << 8 | data[k + 1]) * (data[k + 1] == 0xFF ? 4096u : 1u);
        const std::uint32_t length = 1 + data[k + 2] * 4u;
        const std::uint8_t pattern = data[k + 3];
        const unsigned keep = (pattern & 7) + 1; // of every 8 positions
        std::uint32_t& from = at[which == 1 ? 1 : 0];
        if (which == 2)
            from = std::max(at[0], at[1]);
        if (from > kTopPosition - gap - length)
            break;
        from += gap;
        for (std::uint32_t i = 0; i < length; ++i) {
            const std::uint32_t position = from + i;
            if ((position * 37u + pattern) % 8 >= keep)
                continue;
            if (which != 1)
                o.a[position] = count_of(pattern, i);
            if (which != 0)
                o.b[position] = count_of(static_cast<std::uint8_t>(pattern ^ 0x28), i);
        }
        from += length;
        if (which == 2)
            at[0] = at[1] = from;
        if (o.a.size() > kMostEntries || o.b.size() > kMostEntries)
            break;
    }
    return o;
}

// The operand as the algebra may meet it: full chunks, chunks of
// `perChunk` entries, or a copy laid out in blocks (of either).
HitSetChunk* build(const Model& model, unsigned layout, std::uint32_t perChunk)
{
    HitSetChunk* set = hitset_test::MakeSet(model, layout & 1 ? perChunk : 64);
    if (!(layout & 2) || !set)
        return set;
    HitSetChunk* copy = CopyHitSet(nullptr, set);
    DeleteHitSet(set);
    return copy;
}

void check(HitSetChunk* set, std::uint32_t count, std::uint32_t total, const Model& model)
{
    if (const char* fault = HitSetFault(set, count, total))
        fuzz::Fail(__FILE__, __LINE__, fault);
    FUZZ_CHECK(hitset_test::ToModel(set) == model);
    FUZZ_CHECK(count == model.size());
    FUZZ_CHECK(total == hitset_test::TotalOf(model));
    FUZZ_CHECK(!model.empty() || set == nullptr);
    DeleteHitSet(set);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Setup();
    if (size < 4)
        return 0;
    const unsigned operation = data[0] % 3;
    const unsigned choice = data[0] / 3;
    const unsigned layoutA = data[1] & 3, layoutB = (data[1] >> 2) & 3;
    const std::uint32_t perA = 1 + data[2] % 64, perB = 1 + data[3] % 64;
    const Operands o = operands_of(data + 4, size - 4);
    const auto na = static_cast<std::uint32_t>(o.a.size());
    const auto nb = static_cast<std::uint32_t>(o.b.size());
    HitSetChunk* a = build(o.a, layoutA, perA);
    HitSetChunk* b = build(o.b, layoutB, perB);
    std::uint32_t count = na, total = 0;
    if (operation == 0) {
        const int mode = static_cast<int>(choice % 4);
        HitSetChunk* set = UnionHitSets(a, count, total, b, nb, hitset_test::TotalOf(o.b), mode);
        check(set, count, total, hitset_test::ModelUnion(o.a, o.b, mode));
    } else if (operation == 1) {
        static const HitCountRule kRules[] = {nullptr,         CombineFirst, CombineSecond,
                                              CombineMultiply, CombineMin,   CombineAdd};
        const HitCountRule given = kRules[choice % 6];
        const int mode = static_cast<int>((choice / 6) % 4);
        // The count of a on entry only picks the walk (0: not known).
        if (data[1] & 16)
            count = 0;
        HitSetChunk* set = IntersectHitSetsByMode(a, count, total, b, nb, given, mode);
        check(set, count, total,
              hitset_test::ModelIntersection(o.a, o.b, given ? given : HitCountRuleTable[mode]));
    } else {
        static const std::int32_t kWeights[] = {0, 1, 2, -1, 5};
        const std::int32_t weight = kWeights[choice % 5];
        HitSetChunk* set = SubtractHitSets(a, b, count, total, nb, weight);
        check(set, count, total, hitset_test::ModelDifference(o.a, o.b, weight));
    }
    return 0;
}
