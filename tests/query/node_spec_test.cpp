// Fragment node specifications: the short node codes (every code parsed,
// formatted and parsed back), the mark-up attributes, copies, the link byte,
// the candidate list and the selectivity score.
#include "corpus/tree_node.h"
#include "query/node_spec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks node specifications through their four bytes: link, structure, word and option. The two
// helpers go in opposite directions, codes_of from bytes to text and parse from text to bytes, and
// each sets up and destroys its own NodeSpec, so the table tests can compare plain values. The
// byte values 128, 0, 4, 0 recur because they are what a specification holds when no code has
// changed it. The later tests leave the codes aside and work on a NodeSpec directly: attributes
// for a tree node, copying, link byte updates and the score.
struct Bytes {
    int link, structure, word, option;
    bool operator==(const Bytes&) const = default;
};

Bytes bytes_of(const NodeSpec& spec)
{
    return {spec.linkByte, spec.structureByte, spec.wordByte, spec.optionByte};
}

std::string codes_of(const Bytes& b)
{
    NodeSpec spec;
    CreateNodeSpec(&spec);
    spec.linkByte = static_cast<std::uint8_t>(b.link);
    spec.structureByte = static_cast<std::uint8_t>(b.structure);
    spec.wordByte = static_cast<std::uint8_t>(b.word);
    spec.optionByte = static_cast<std::uint8_t>(b.option);
    const char* codes = FormatNodeSpecCodes(&spec);
    std::string text = codes ? codes : "<none>";
    DestroyNodeSpec(&spec);
    return text;
}

// The bytes are returned even when parsing fails, so a test can look at what a faulty text left
// behind; result may be null when only the bytes matter.
Bytes parse(const char* text, int* result = nullptr)
{
    NodeSpec spec;
    CreateNodeSpec(&spec);
    int r = ParseNodeSpecCodes(&spec, text);
    if (result)
        *result = r;
    Bytes b = bytes_of(spec);
    DestroyNodeSpec(&spec);
    return b;
}

TEST(NodeSpecCodes, EveryCodeReadsAsItsBits)
{
    // The next link sits in bits 4, 8 and 16 of the link byte, so "N-" is 128 + 12 = 140 and "N?"
    // is 128 + 20 = 148. The W codes replace the low three bits of the word byte, while the fw, lw
    // and "=" codes add to its default 4: "fw+" gives 4 + 16 = 20.
    struct Case {
        const char* code;
        Bytes bytes;
    } cases[] = {
        {"*", {128 | 64, 0, 4, 0}}, {"*+", {128 | 32, 0, 4, 0}}, {"P", {129, 0, 4, 0}},
        {"P?", {129, 0, 4, 0}},     {"N+", {132, 0, 4, 0}},      {"N-", {140, 0, 4, 0}},
        {"N?", {148, 0, 4, 0}},     {"NN", {144, 0, 4, 0}},      {"NP", {136, 0, 4, 0}},
        {"NX", {136, 0, 4, 0}},     {"R+", {128, 1, 4, 0}},      {"R-", {128, 2, 4, 0}},
        {"L+", {128, 4, 4, 0}},     {"L-", {128, 8, 4, 0}},      {"f+", {128, 16, 4, 0}},
        {"f-", {128, 32, 4, 0}},    {"l+", {128, 64, 4, 0}},     {"l-", {128, 128, 4, 0}},
        {"fw+", {128, 0, 20, 0}},   {"fw-", {128, 0, 36, 0}},    {"lw+", {128, 0, 68, 0}},
        {"lw-", {128, 0, 132, 0}},  {"W+", {128, 0, 1, 0}},      {"W-", {128, 0, 3, 0}},
        {"W?", {128, 0, 4, 0}},     {"WP", {128, 0, 2, 0}},      {"W", {128, 0, 0, 0}},
        {"=", {128, 0, 12, 0}},     {"I+", {128, 0, 4, 1}},      {"I-", {128, 0, 4, 2}},
        {"#", {128, 0, 4, 4}},      {"D+", {128, 0, 4, 16}},     {"D-", {128, 0, 4, 32}},
        {"d+", {128, 0, 4, 64}},    {"d-", {128, 0, 4, 128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        int result = 0;
        EXPECT_EQ(parse(c.code, &result), c.bytes);
        EXPECT_EQ(result, 1);
        // Written and read again: the same bytes (the second focus mark is
        // the one bit never written).
        std::string written = codes_of(c.bytes);
        if (std::strcmp(c.code, "*+") == 0) {
            EXPECT_EQ(written, "<none>");
            continue;
        }
        if (std::strcmp(c.code, "W?") == 0) {
            EXPECT_EQ(written, "<none>"); // the default next-word link
            continue;
        }
        // Bytes are compared, not texts, because some codes share their bytes: "P?" reads like "P"
        // and "NX" like "NP", so the text written back may differ from the one read.
        EXPECT_EQ(parse(written.c_str()), c.bytes) << written;
    }
}

TEST(NodeSpecCodes, UnknownOrEmptyCodesFail)
{
    // The texts with blanks show that the parser skips none, neither at the start nor after a
    // comma.
    for (const char* text : {"", "X", "P,Q", " P", "P, N+"}) {
        SCOPED_TRACE(text);
        int result = 1;
        parse(text, &result);
        EXPECT_EQ(result, 0);
    }
    int result = 0;
    EXPECT_EQ(parse("P,Q", &result).link, 129); // what was read before the fault stays
}

TEST(NodeSpecCodes, FormattingWritesThePartsExample)
{
    EXPECT_EQ(codes_of({128 + 1 + 8, 4 + 32, 1, 4}), "P,NP,L+,f-,W+,#");
    EXPECT_EQ(codes_of({128, 0, 4, 0}), "<none>");
    EXPECT_EQ(codes_of({128, 0, 4, 4}), "#");
    EXPECT_EQ(codes_of({128, 1 | 2, 4, 0}), "R+"); // both bits of a pair: only "+"
    // Link 212 is 128 + 64 + 20, hence "*" and "N?". Word 155 holds 3 (W-), 8 (=), 16 (fw+) and
    // 128 (lw-). The "=" comes out between I+ and "#", so the order of the text does not strictly
    // follow the order of the bytes.
    EXPECT_EQ(codes_of({128 + 64 + 20, 255, 8 + 3 + 16 + 128, 255}),
              "*,N?,R+,L+,f+,l+,W-,fw+,lw-,I+,=,#,D+,d+");
}

TEST(NodeSpecCodes, EveryByteCombinationReadsBackFromItsCodes)
{
    // The codes are lossy only in the documented ways: link bit 32, both bits
    // of a pair, parent links other than 0 and 1, next links beyond 20 and
    // next-word links beyond 4.
    auto canonical = [](Bytes b) {
        // Bit 128 is forced on because the text is read into a fresh specification that has it. A
        // link of 255 becomes 128 + 64 = 192: parent value 3 and next value 28 have no code and
        // fall back to 0.
        b.link =
            128 | (b.link & 64) | ((b.link & 3) == 1 ? 1 : 0) | ((b.link & 28) <= 20 ? (b.link & 28) : 0);
        // Each pair is a "+" bit with its "-" bit above it; when both are set, the upper one is
        // cleared, so 16 + 32 becomes 16.
        for (int* byte : {&b.structure, &b.option})
            for (int pair = 0; pair < 8; pair += 2)
                if (((*byte >> pair) & 3) == 3)
                    *byte &= ~(2 << pair);
        // Only the two upper pairs of the word byte work this way; its low bits hold the next-word
        // value and the "=" bit.
        for (int pair : {4, 6})
            if (((b.word >> pair) & 3) == 3)
                b.word &= ~(2 << pair);
        // Values 5 to 7 are not written, so the reader keeps its default 4.
        if ((b.word & 7) > 4)
            b.word = (b.word & ~7) | 4;
        b.option &= ~8; // no code for bit 8
        return b;
    };
    // A fixed seed gives the same 5000 cases on each run. The unsigned product wraps by
    // definition, and bits 16 to 23 are taken because the low bits of such a generator repeat
    // after short periods.
    std::uint32_t state = 12345;
    auto next = [&state]() {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) & 0xFF);
    };
    for (int i = 0; i < 5000; ++i) {
        Bytes b{next(), next(), next(), next()};
        Bytes expected = canonical(b);
        std::string written = codes_of(b);
        SCOPED_TRACE(written);
        Bytes read = written == "<none>" ? parse("W?") : parse(written.c_str());
        EXPECT_EQ(read, expected) << b.link << " " << b.structure << " " << b.word << " " << b.option;
        if (::testing::Test::HasFailure())
            break;
    }
}

TEST(NodeSpecAttributes, AttributesFollowTheNodesPlace)
{
    TreeNode parent;
    TreeNode node;
    TreeNode sibling;
    NodeSpec spec;
    CreateNodeSpec(&spec);
    char buffer[256];
    EXPECT_STREQ(WriteNodeSpecAttributes(&spec, buffer, sizeof buffer, &node), "");
    spec.structureByte = 1;
    EXPECT_STREQ(WriteNodeSpecAttributes(&spec, buffer, sizeof buffer, &node), " root=Y");
    // With both bits of a pair set the attribute is still written, but with an empty value, unlike
    // the short codes, where "+" wins.
    spec.structureByte = 3;
    EXPECT_STREQ(WriteNodeSpecAttributes(&spec, buffer, sizeof buffer, &node), " root=");
    spec.structureByte = 2 | 8 | 16 | 128;
    // Without a parent the default link byte wrote no attribute at all; from here on parent link 0
    // is written too, as " parent=P" in the last check shows.
    node.parent = &parent;
    node.nextSibling = &sibling;
    spec.linkByte = 128 | 64 | 1 | 8;
    spec.wordByte = 8;
    spec.optionByte = 1 | 4 | 32 | 64;
    EXPECT_STREQ(
        WriteNodeSpecAttributes(&spec, buffer, sizeof buffer, &node),
        " origin=Y parent=A next=P root=N leaf=N first=Y last=N ignored=Y exact=Y matchCJ=Y ditto=N disc=Y");
    spec.linkByte = 128 | 20; // a last child with an unknown next link: no next attribute
    spec.structureByte = 0;
    spec.wordByte = 4;
    spec.optionByte = 0;
    EXPECT_STREQ(WriteNodeSpecAttributes(&spec, buffer, sizeof buffer, &node), " parent=P");
    DestroyNodeSpec(&spec);
}

TEST(NodeSpecLifetime, CopiesResetLinksOnRequestAndNeverShareCandidates)
{
    NodeSpec source;
    CreateNodeSpec(&source);
    source.number = 7;
    source.repeatCount = 3;
    source.linkByte = 128 | 1;
    source.structureByte = 5;
    source.wordByte = 1;
    source.optionByte = 4;
    TreeNode corpus;
    AddMatchCandidate(&source, &corpus, 2);
    AddMatchCandidate(&source, &corpus, 0);
    ASSERT_NE(source.candidates, nullptr);
    EXPECT_EQ(source.candidates->next->next, nullptr);
    // The tail points at the next field of the last entry, so a candidate can be added without
    // walking the list; the depth of 2 at the head shows that entries keep their order of arrival.
    EXPECT_EQ(source.candidatesTail, &source.candidates->next->next);
    EXPECT_EQ(source.candidates->depth, 2);

    // Allocated with new because DeleteNodeSpec ends it; source is a local object and gets
    // DestroyNodeSpec, after which its fields can still be read.
    NodeSpec* copy = new NodeSpec;
    CopyNodeSpec(copy, &source, false);
    EXPECT_EQ(bytes_of(*copy), (Bytes{128, 0, 4, 0}));
    EXPECT_EQ(copy->number, 7);
    EXPECT_EQ(copy->repeatCount, 3u);
    EXPECT_EQ(copy->candidates, nullptr);
    CopyNodeSpec(copy, &source, true);
    EXPECT_EQ(bytes_of(*copy), (Bytes{129, 5, 1, 4}));
    DeleteNodeSpec(copy);
    DestroyNodeSpec(&source);
    EXPECT_EQ(source.candidates, nullptr);
}

TEST(NodeSpecLifetime, LinkByteUpdatesReportChanges)
{
    NodeSpec spec;
    CreateNodeSpec(&spec);
    // The second argument holds the bits to set and the third the bits to clear; the result is 1
    // only if the byte changed.
    EXPECT_EQ(UpdateNodeLinkByte(&spec, 0, 28), 0); // next link already 0
    EXPECT_EQ(UpdateNodeLinkByte(&spec, 64, 0), 1);
    EXPECT_EQ(spec.linkByte, 128 | 64);
    EXPECT_EQ(UpdateNodeLinkByte(&spec, 0, 64), 1);
    EXPECT_EQ(spec.linkByte, 128);
    DestroyNodeSpec(&spec);
}

TEST(NodeSpecScore, LinksAndStructureCountWhileTheResetBitIsSet)
{
    struct Case {
        int link, structure, score;
    } cases[] = {
        {128 + 1 + 12, 0, -32}, {128 + 1 + 12, 1, -32 + 200},
        {128, 16 | 64 | 4, 12}, {128, 2 | 32 | 128 | 8, 4},
        {1 + 12, 1, 0}, // bit 128 clear: only the pattern term counts
        {128 | 64, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        NodeSpec spec;
        CreateNodeSpec(&spec);
        // The reset comes before the bytes are assigned, so that it cannot overwrite the values of
        // the case.
        ResetNodeSpecLogic(&spec, true);
        spec.linkByte = static_cast<std::uint8_t>(c.link);
        spec.structureByte = static_cast<std::uint8_t>(c.structure);
        EXPECT_EQ(ScoreNodeSpec(&spec), c.score);
        DestroyNodeSpec(&spec);
    }
}

} // namespace
