// Hit-set union, intersection and difference against a std::map model over
// operands of many shapes: empty, single entries, disjoint ranges either way
// round, interleaved, clustered, dense and sparse, at sizes around chunk
// multiples and at skewed size ratios, with full and partly filled chunks,
// empty chunks inside the chain, and record offsets. Every walk of the algebra
// (plain steps, relinked runs, jumps over gaps) meets these shapes.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "corpus/hitset_algebra.h"
#include "corpus/hitset_verify.h"
#include "hitset_test_support.h"

using namespace hitset_test;

namespace {

enum class Shape { Sparse, Dense, Clustered, Interleaved, Disjoint, DisjointReversed };

const char* shape_name(Shape shape)
{
    switch (shape) {
        case Shape::Sparse: return "sparse";
        case Shape::Dense: return "dense";
        case Shape::Clustered: return "clustered";
        case Shape::Interleaved: return "interleaved";
        case Shape::Disjoint: return "disjoint";
        case Shape::DisjointReversed: return "disjoint reversed";
    }
    return "";
}

std::uint32_t random_count(std::mt19937& random)
{
    const std::uint32_t roll = random() % 100;
    return roll < 70 ? 1 : roll < 95 ? 2 + random() % 20 : random() % 100000;
}

// `n` positions for one side of a pair of operands of the shape; `second`
// tells which side (interleaved sides take even and odd positions, disjoint
// sides take separate ranges).
Model shaped_model(std::mt19937& random, Shape shape, std::uint32_t n, bool second)
{
    Model model;
    switch (shape) {
        case Shape::Sparse:
            while (model.size() < n)
                model[1 + random() % (40 * n + 100)] = random_count(random);
            break;
        case Shape::Dense: {
            // Nine in ten positions of a span shared by both sides.
            std::uint32_t p = 1;
            while (model.size() < n) {
                if (random() % 10 != 0)
                    model[p] = random_count(random);
                ++p;
            }
            break;
        }
        case Shape::Clustered:
            // Runs of consecutive positions far apart.
            while (model.size() < n) {
                std::uint32_t start = 1 + random() % 50 * 10000 + random() % 500;
                std::uint32_t run = 1 + random() % 150;
                for (std::uint32_t i = 0; i < run && model.size() < n; ++i)
                    model[start + i] = random_count(random);
            }
            break;
        case Shape::Interleaved:
            for (std::uint32_t i = 0; i < n; ++i)
                model[2 * i + 1 + (second ? 1 : 0)] = random_count(random);
            break;
        case Shape::Disjoint:
        case Shape::DisjointReversed: {
            const bool high = second == (shape == Shape::Disjoint);
            for (std::uint32_t i = 0; i < n; ++i)
                model[(high ? 1000000 : 1) + i] = random_count(random);
            break;
        }
    }
    return model;
}

// The record offset an operand's entry carries: one that tells the side and
// the position apart, so that a result entry's offset can be traced.
std::int32_t offset_of(bool second, std::uint32_t position)
{
    return static_cast<std::int32_t>((second ? 50000000u : 10000000u) + position);
}

struct Layout {
    std::uint32_t perChunk; // entries to a chunk
    bool emptyChunks;       // an empty chunk after some chunks
    bool offsets;           // record offsets in every chunk
};

HitSetChunk* build_set(const Model& model, const Layout& layout, bool second)
{
    HitSetChunk* set = MakeSet(model, layout.perChunk);
    if (!set)
        return nullptr;
    if (layout.emptyChunks) {
        std::uint32_t i = 0;
        for (HitSetChunk* chunk = set; chunk; chunk = chunk->next)
            if (i++ % 3 == 1)
                chunk = AppendHitSetChunk(chunk);
    }
    if (layout.offsets) {
        AddOffsetArrays(set);
        for (HitSetChunk* chunk = set; chunk; chunk = chunk->next)
            for (std::uint32_t i = 0; i < chunk->used; ++i)
                chunk->offsets[i] = offset_of(second, chunk->positions[i]);
    }
    return set;
}

Layout random_layout(std::mt19937& random)
{
    Layout layout;
    layout.perChunk = random() % 2 ? 64 : 1 + random() % 64;
    layout.emptyChunks = random() % 4 == 0;
    layout.offsets = random() % 3 == 0;
    return layout;
}

// The result holds the model's entries, count and total, keeps every
// invariant (no empty chunk inside it unless an operand had some, which may be
// relinked whole), and is no set when empty. An entry's
// record offset, where the result has offsets, is unknown (-1) or the one it
// had in an operand that holds its position.
void expect_result(HitSetChunk* set, std::uint32_t count, std::uint32_t total, const Model& model,
                   const Model& a, const Model& b, bool emptyChunks)
{
    ExpectResult(set, count, total, model, emptyChunks);
    for (const HitSetChunk* chunk = set; chunk; chunk = chunk->next) {
        if (!chunk->offsets)
            continue;
        for (std::uint32_t i = 0; i < chunk->used; ++i) {
            const std::uint32_t p = chunk->positions[i];
            const std::int32_t offset = chunk->offsets[i];
            const bool traced = offset == -1 || (a.count(p) && offset == offset_of(false, p)) ||
                                (b.count(p) && offset == offset_of(true, p));
            EXPECT_TRUE(traced) << "position " << p << " offset " << offset;
        }
    }
    DeleteHitSet(set);
}

// Sizes around chunk multiples, and sizes far apart so that the skewed walks
// run (one side more than four times the other).
const std::uint32_t kSizes[] = {0, 1, 2, 63, 64, 65, 127, 128, 129, 700, 3000};
const Shape kShapes[] = {Shape::Sparse,      Shape::Dense,    Shape::Clustered,
                         Shape::Interleaved, Shape::Disjoint, Shape::DisjointReversed};

struct Operands {
    Model a, b;
    std::string name;
};

// Every pair of sizes for every shape; in the shapes that allow it the two
// sides share some positions.
std::vector<Operands> all_operands(std::mt19937& random)
{
    std::vector<Operands> all;
    for (Shape shape : kShapes)
        for (std::uint32_t na : kSizes)
            for (std::uint32_t nb : kSizes) {
                Operands o;
                o.a = shaped_model(random, shape, na, false);
                o.b = shaped_model(random, shape, nb, true);
                if (shape == Shape::Sparse || shape == Shape::Clustered)
                    for (const auto& entry : o.a)
                        if (random() % 3 == 0)
                            o.b[entry.first] = random_count(random);
                o.name =
                    std::string(shape_name(shape)) + " " + std::to_string(na) + " / " + std::to_string(nb);
                all.push_back(std::move(o));
            }
    return all;
}

} // namespace

TEST(HitSetShapes, UnionAgreesWithTheModel)
{
    std::mt19937 random(101);
    for (const Operands& o : all_operands(random)) {
        for (int mode = 0; mode < 4; ++mode) {
            const Layout la = random_layout(random), lb = random_layout(random);
            SCOPED_TRACE(testing::Message()
                         << o.name << " mode " << mode << " per chunk " << la.perChunk << "/" << lb.perChunk
                         << (la.offsets || lb.offsets ? " offsets" : "")
                         << (la.emptyChunks || lb.emptyChunks ? " empty chunks" : ""));
            std::uint32_t count = static_cast<std::uint32_t>(o.a.size()), total = 0;
            HitSetChunk* set = UnionHitSets(build_set(o.a, la, false), count, total, build_set(o.b, lb, true),
                                            static_cast<std::uint32_t>(o.b.size()), TotalOf(o.b), mode);
            expect_result(set, count, total, ModelUnion(o.a, o.b, mode), o.a, o.b,
                          la.emptyChunks || lb.emptyChunks);
        }
    }
}

TEST(HitSetShapes, IntersectionAgreesWithTheModel)
{
    std::mt19937 random(103);
    const HitCountRule rules[] = {nullptr, CombineMin};
    for (const Operands& o : all_operands(random)) {
        for (HitCountRule rule : rules) {
            for (int mode : {0, 2, 3}) {
                // The count of a on entry only chooses the walk (0: not known).
                for (bool known : {true, false}) {
                    const Layout la = random_layout(random), lb = random_layout(random);
                    SCOPED_TRACE(testing::Message() << o.name << " mode " << mode << (rule ? " min" : "")
                                                    << (known ? " known" : "") << " per chunk " << la.perChunk
                                                    << "/" << lb.perChunk);
                    std::uint32_t count = known ? static_cast<std::uint32_t>(o.a.size()) : 0, total = 0;
                    HitSetChunk* set = IntersectHitSetsByMode(
                        build_set(o.a, la, false), count, total, build_set(o.b, lb, true),
                        static_cast<std::uint32_t>(o.b.size()), rule, mode);
                    expect_result(set, count, total,
                                  ModelIntersection(o.a, o.b, rule ? rule : HitCountRuleTable[mode]), o.a,
                                  o.b, la.emptyChunks || lb.emptyChunks);
                }
            }
        }
    }
}

TEST(HitSetShapes, DifferenceAgreesWithTheModel)
{
    std::mt19937 random(107);
    for (const Operands& o : all_operands(random)) {
        for (std::int32_t weight : {0, 1, 2, -1}) {
            const Layout la = random_layout(random), lb = random_layout(random);
            SCOPED_TRACE(testing::Message() << o.name << " weight " << weight << " per chunk " << la.perChunk
                                            << "/" << lb.perChunk);
            std::uint32_t count = static_cast<std::uint32_t>(o.a.size()), total = 0;
            HitSetChunk* set = SubtractHitSets(build_set(o.a, la, false), build_set(o.b, lb, true), count,
                                               total, static_cast<std::uint32_t>(o.b.size()), weight);
            expect_result(set, count, total, ModelDifference(o.a, o.b, weight), o.a, o.b,
                          la.emptyChunks || lb.emptyChunks);
        }
    }
}
