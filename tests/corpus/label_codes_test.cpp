// Compact label codes: the byte of every value, encoding and decoding whole
// labels (words included), refusing ids that do not fit, and the label hash.
#include "tree_test_support.h"

#include "corpus/feature_slots.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "corpus/label_codes.h"
#include "support/error_double.h"
#include "support/temp_folder.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The ids in the CodesGrammar tests belong to this grammar; changing its files can change which
// slot an id falls into.
const std::string kCodesGrammar = VORLAN_TEST_DATA "/grammar/codes";

// The closing zero is part of the list, so a code that runs on or stops early differs from the
// expected bytes. The cast keeps bytes above 127 from turning negative.
std::vector<int> code_bytes(const char* code)
{
    std::vector<int> bytes;
    for (const char* p = code;; ++p) {
        bytes.push_back(static_cast<unsigned char>(*p));
        if (!*p)
            break;
    }
    return bytes;
}

class CodesGrammar : public ::testing::Test {
protected:
    void SetUp() override { ReadGrammarFiles(kCodesGrammar.c_str(), kCodesGrammar.c_str()); }
    void TearDown() override { FreeGrammarData(); }
    ErrorServiceDouble errors_;
};

// Ordinary ids are written as id + 34, so 5, 12, 1, 3 and 7 become 39, 46, 35, 37 and 41. The
// unset slot between 3 and 7 gets no byte, yet decoding must bring it back: five bytes give six
// fields.
TEST_F(CodesGrammar, LabelEncodesToOneBytePerFieldAndBack)
{
    ASSERT_EQ(NoValueId, 14u);
    const NodeLabel label[] = {5, 12, 1, 3, NoValueId, 7, 0};
    char code[16];
    TreeNode::EncodeLabel(label, code, 255, true);
    EXPECT_EQ(code_bytes(code), (std::vector<int>{39, 46, 35, 37, 41, 0}));

    TreePtr node(TreeNode::NewCleared());
    ASSERT_EQ(TreeNode::DecodeLabel(node.get(), code, true), 1);
    ASSERT_EQ(NodeLabelLength(node->label), 6);
    // Seven steps for six fields: the last compares the zero that ends the label.
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(node->label[i], label[i]);
    }
    EXPECT_EQ(node->word, nullptr);
}

// Bit 32 keeps the function, 64 the category and 128 the slots. A masked function or category
// still holds its place with the unset byte 33, whereas masked slots vanish. Without withFunction
// the function has no byte at all. The flag byte 35 stays in each case.
TEST_F(CodesGrammar, MaskLeavesOutFunctionCategoryAndSlots)
{
    const NodeLabel label[] = {5, 12, 1, 3, NoValueId, 7, 0};
    struct Case {
        std::uint32_t mask;
        bool withFunction;
        std::vector<int> bytes;
    } cases[] = {
        {255, false, {46, 35, 37, 41, 0}},
        {64 | 128, true, {33, 46, 35, 37, 41, 0}},
        {32 | 128, true, {39, 33, 35, 37, 41, 0}},
        {32 | 64, true, {39, 46, 35, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        char code[16];
        TreeNode::EncodeLabel(label, code, c.mask, c.withFunction);
        EXPECT_EQ(code_bytes(code), c.bytes);
    }
}

// The three leading bytes are the ids 5, 12 and 1. Blanks around the word are trimmed, and after a
// line end the text up to the "!" is skipped. Without a "!" no word record is made.
TEST_F(CodesGrammar, WordFollowsTheMarkerOrALineEnd)
{
    struct Case {
        std::string code;
        const char* word; // nullptr: no word record
    } cases[] = {
        {"\x27\x2E\x23!dog", "dog"},
        {"\x27\x2E\x23! big dog ", "big dog"},
        {"\x27\x2E\x23\nsome key text!cat", "cat"},
        {"\x27\x2E\x23\nno marker", nullptr},
        {"\x27\x2E\x23", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        TreePtr node(TreeNode::NewCleared());
        TreeNode::DecodeLabel(node.get(), c.code.c_str(), true);
        if (!c.word) {
            EXPECT_EQ(node->word, nullptr);
            continue;
        }
        ASSERT_NE(node->word, nullptr);
        EXPECT_STREQ(node->word->text, c.word);
        // The word record must point back to the node it was decoded into.
        EXPECT_EQ(node->word->leaf, node.get());
    }
}

// The code has no function byte, so "!" is the category, here the unset byte 33 and not a word
// marker. The ids 5 and 9 after the flag are dropped, since slots depend on the category. The
// length 3 counts function, category and flag.
TEST_F(CodesGrammar, UnsetCategoryGivesNoSlots)
{
    TreePtr node(TreeNode::NewCleared());
    TreeNode::DecodeLabel(node.get(), "!#'+", false); // category unset, then flag 1 and two ids
    EXPECT_EQ(node->label[LabelCategoryField], NoValueId);
    EXPECT_EQ(NodeLabelLength(node->label), 3);
    EXPECT_EQ(TreeNode::DecodeLabel(node.get(), "", false), 0);
}

// The marker "!" is also the byte of an unset value, which may stand for the function or the
// category. The search therefore skips the first two bytes. The result points just behind the
// marker, at the "d" of "dog", and a blank before the marker ends the search without one.
TEST_F(CodesGrammar, CodeMarkerFromTheThirdByte)
{
    const char* marked = "\x27\x2E\x23!dog";
    EXPECT_EQ(FindCodeMarker(marked), marked + 4);
    EXPECT_EQ(FindCodeMarker("\x27!\x23"), nullptr); // before the third byte
    EXPECT_EQ(FindCodeMarker("\x27\x2E\x23 x!y"), nullptr);
    EXPECT_EQ(FindCodeMarker("ab"), nullptr);
}

TEST_F(CodesGrammar, LabelHashSkipsTheFlagWordAndUnsetIds)
{
    TreePtr a(TreeNode::NewCleared());
    TreePtr b(TreeNode::NewCleared());
    const NodeLabel one[] = {5, 12, 1, 3, NoValueId, 7, 0};
    const NodeLabel other[] = {5, 12, 9, 3, NoValueId, 7, 0};
    a->SetLabelCodes(one);
    b->SetLabelCodes(other);
    EXPECT_EQ(a->LabelHash(31, 0), b->LabelHash(31, 0));
    // The expected hash worked by hand: from 0 it goes to 4, 135, 4187 and 129803. The first step
    // passes below zero, which unsigned arithmetic wraps round harmlessly.
    std::uint32_t h = 0;
    for (std::uint32_t id : {5u, 12u, 3u, 7u})
        h = h * 31 - 1 + id;
    EXPECT_EQ(a->LabelHash(31, 0), h);
    const NodeLabel changed[] = {5, 12, 1, 4, NoValueId, 7, 0};
    b->SetLabelCodes(changed);
    EXPECT_NE(a->LabelHash(31, 0), b->LabelHash(31, 0));
}

// The rows for 1, 100, 102 and 219 show the plain rule, value + 34. By that rule 101 would be 135,
// but it is moved to 254. From 220 on there is no byte, and 0 says so.
TEST(LabelCodeBytes, SpecialValuesAndTheKeyEndByte)
{
    struct Case {
        std::uint32_t value;
        int byte;
    } cases[] = {
        {NoValueId, 33}, {SpecialId1, 34}, {SpecialId2, 31}, {101, 254}, {1, 35},
        {100, 134},      {102, 136},       {219, 253},       {220, 0},   {221, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(LabelCodeByte(c.value), c.byte);
        // Zero marks a refused value and stands for none, so only the other bytes are turned back.
        if (c.byte) {
            EXPECT_EQ(LabelCodeValue(static_cast<unsigned char>(c.byte)), c.value);
        }
    }
}

// One id that does not fit refuses the whole label. The buffer starts with other text to show that
// it is emptied and not just left alone.
TEST(LabelCodeBytes, LabelWithAnIdThatDoesNotFitGetsNoCode)
{
    const NodeLabel label[] = {5, 12, 1, 220, 0};
    char code[16] = "stale";
    TreeNode::EncodeLabel(label, code, 255, true);
    EXPECT_STREQ(code, "");
}

// The tiny grammar is copied and only its feature files are replaced. With 230 features some ids
// pass 219, the highest that has a byte, and the message must name that limit.
TEST(LabelCodeBytes, GrammarWithIdsBeyondTheCodeIsReported)
{
    TempFolder folder;
    std::string features;
    for (int i = 0; i < 230; ++i)
        features += "feature " + std::to_string(i) + ",f" + std::to_string(i) + "\n";
    const std::string tiny = VORLAN_TEST_DATA "/grammar/tiny/";
    for (const char* name : {"func.dat", "cat.dat", "catfreq.dat", "link.dat", "class.dat", "pfeat.dat",
                             "classnam.dat", "parsfilt.dat", "sgmlfil3.dat"}) {
        std::ifstream in(tiny + name);
        folder.write(name, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    folder.write("feat.dat", features);
    folder.write("featlink.dat", "N: f1, f2, --, f3, f4\n");
    ErrorServiceDouble errors;
    ReadGrammarFiles(folder.path().c_str(), folder.path().c_str());
    EXPECT_FALSE(CheckLabelCodeRange());
    // Stops the test here if nothing was reported, because back() on an empty list is undefined.
    ASSERT_FALSE(errors.texts().empty());
    EXPECT_NE(errors.texts().back().find("219"), std::string::npos);
    FreeGrammarData();
}

class SampleLabelCodes : public SampleGrammarTrees {};

TEST_F(SampleLabelCodes, SampleGrammarFitsTheCode)
{
    ErrorServiceDouble errors;
    EXPECT_TRUE(CheckLabelCodeRange());
    EXPECT_TRUE(errors.texts().empty());
}

// Index keys put class ids into slots (a slot that must hold some value of
// its class): every such label codes and decodes back to the same slots.
TEST_F(SampleLabelCodes, LabelCodesCarryClassIds)
{
    int checked = 0;
    for (CAT* category = CategoryList; category; category = static_cast<CAT*>(category->next)) {
        if (category->SlotCount() == 0)
            continue;
        // Numbers count from 0 but ids from 1, because a 0 ends the label; hence the + 1 here and
        // for the class ids.
        std::vector<NodeLabel> label = {static_cast<NodeLabel>(FunctionCount), category->number + 1, 1};
        for (const TermCell* slot = category->slots().head; slot; slot = slot->next)
            label.push_back(slot->value->number + 1); // the slot's class id
        label.push_back(0);
        char code[256];
        TreeNode::EncodeLabel(label.data(), code, 255, true);
        // With no slot unset, each field has its byte: four slots make seven bytes. A refused id
        // would leave an empty code and fail here.
        ASSERT_EQ(std::strlen(code), label.size() - 1) << category->identifier;
        for (std::size_t i = 0; i + 1 < label.size(); ++i)
            EXPECT_EQ(LabelCodeValue(static_cast<unsigned char>(code[i])), label[i]) << category->identifier;
        TreePtr node(TreeNode::NewCleared());
        TreeNode::DecodeLabel(node.get(), code, true);
        ASSERT_EQ(NodeLabelLength(node->label), static_cast<int>(label.size()) - 1) << category->identifier;
        for (std::size_t i = 0; i < label.size(); ++i)
            EXPECT_EQ(node->label[i], label[i]) << category->identifier << " field " << i;
        ++checked;
    }
    // Guards against passing without having checked anything, as with an empty category list.
    EXPECT_GT(checked, 10);
}

// Compares fields rather than bytes, since unset slots are not in the code and must come back in
// decoding. The loop runs one past the length to include the closing zero.
TEST_F(SampleLabelCodes, ReadLabelsCodeAndDecodeToTheSameLabel)
{
    for (const char* line : {"NPHD,N(com,sing,coordn)", "SU,NP(wh,incomp)", "PU,CL(main,montr,past,act)",
                             "MVB,V(cop,pres,encl)"}) {
        SCOPED_TRACE(line);
        TreePtr read = ReadTreeText(std::string(line) + "\n");
        char code[256];
        TreeNode::EncodeLabel(read->label, code, 255, true);
        TreePtr decoded(TreeNode::NewCleared());
        TreeNode::DecodeLabel(decoded.get(), code, true);
        EXPECT_EQ(NodeLabelLength(decoded->label), NodeLabelLength(read->label));
        for (int i = 0; i <= NodeLabelLength(read->label); ++i)
            EXPECT_EQ(decoded->label[i], read->label[i]) << "field " << i;
    }
}

} // namespace
