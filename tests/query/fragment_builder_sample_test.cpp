// The fragment builders over every tree of the sample, on random selections:
// a built fragment survives being written as fragment text and read back,
// its next links are codes the matcher knows, and, built with the default
// options, the search finds the sentence it came from.
#include "fragment_builder_support.h"
#include "query/penn_trees.h"
#include "tree_stage_support.h"

#include "query/fragment_compare.h"
#include "query/fragment_prep.h"

#include <random>
#include <vector>

namespace {

constexpr int kSearchOptions = 1 | 8; // normal material, punctuation skipped

void collect_nodes(TreeNode* node, std::vector<TreeNode*>& out)
{
    out.push_back(node);
    for (TreeNode* child = node->firstChild; child; child = child->nextSibling)
        collect_nodes(child, out);
}

class FragmentBuilderSample : public FragmentBuilderTest {
protected:
    void SetUp() override
    {
        FragmentBuilderTest::SetUp();
        owned_ = ConvertPennFiles(VORLAN_SOURCE_DIR "/sample/source/trees", ".ptb", 1);
        ASSERT_GT(owned_.size(), 100u) << "the sample's trees were not read";
    }
    void TearDown() override
    {
        TooManyArrangements = false;
        owned_.clear();
        FragmentBuilderTest::TearDown();
    }

    // A random node and, half of the time, a later sibling of it.
    std::pair<TreeNode*, TreeNode*> pick_run(const std::vector<TreeNode*>& nodes)
    {
        TreeNode* first = nodes[random_() % nodes.size()];
        TreeNode* last = nullptr;
        if (random_() % 2)
            for (TreeNode* s = first->nextSibling; s; s = s->nextSibling)
                if (random_() % 2 == 0) {
                    last = s;
                    break;
                }
        return {first, last};
    }

    // Written as fragment text and read back, the fragment is itself, as a
    // query leaf compares fragments: in the form prepared for the search.
    static void expect_round_trip(TreeNode* fragment, const std::string& what)
    {
        const std::string text = WriteTreeString(fragment);
        TreePtr back = ReadTreeText(text, TreeModeFragment);
        TreePtr ours(CopyFragmentForSearch(fragment));
        TreePtr theirs(CopyFragmentForSearch(back.get()));
        EXPECT_TRUE(FragmentsEqual(ours.get(), theirs.get(), true)) << what << " written as\n" << text;
        EXPECT_TRUE(NextLinksAreCodes(fragment)) << what << " written as\n" << text;
    }

    // The search, from the fragment's text as a query leaf holds it, finds
    // the tree (or finds too many arrangements in it to hold).
    static void expect_found(TreeNode* fragment, TreeNode* tree, const std::string& what)
    {
        const std::string text = WriteTreeString(fragment);
        PreparedFragment prepared(text, kSearchOptions);
        ASSERT_NE(prepared.root(), nullptr);
        TooManyArrangements = false;
        const int count = CountArrangements(prepared, tree, kSearchOptions);
        EXPECT_TRUE(count > 0 || TooManyArrangements) << what << ": the fragment\n"
                                                      << text << "does not find its own sentence\n"
                                                      << WriteTreeString(tree);
    }

    std::vector<TreePtr> owned_;
    std::mt19937 random_{20261217};
};

TEST_F(FragmentBuilderSample, DefaultFragmentsReadBackAndFindTheirSentence)
{
    SetNewQueryOptionWord(kSearchOptions);
    int built = 0;
    for (TreePtr& tree : owned_) {
        std::vector<TreeNode*> nodes;
        collect_nodes(tree.get(), nodes);
        for (int round = 0; round < 3; ++round) {
            auto [first, last] = pick_run(nodes);
            TreePtr fragment(MakeFragmentFromTree(first, last));
            if (!fragment)
                continue; // everything pruned: ignored or punctuation only
            ++built;
            expect_round_trip(fragment.get(), "first builder");
            expect_found(fragment.get(), tree.get(), "first builder");
        }
        // Selected ignored material could only be found searching ignored
        // material too; the selection here stays in what is searched.
        Select({});
        for (TreeNode* node : nodes)
            if (node->ignored < 1 && random_() % 3 == 0)
                SelectedNodes().insert(node);
        if (SelectedNodes().empty())
            continue;
        TreePtr fragment(MakeFragmentFromTreeV2(tree.get()));
        ASSERT_NE(fragment, nullptr);
        expect_round_trip(fragment.get(), "version II");
        expect_found(fragment.get(), tree.get(), "version II");
        if (HasFailure())
            return;
    }
    EXPECT_GT(built, static_cast<int>(owned_.size()));
}

// Any options, any selection: the fragment reads back as itself and keeps
// its next links to the matcher's codes.
TEST_F(FragmentBuilderSample, FragmentsOfAnyOptionsReadBack)
{
    const std::uint32_t flagBits[] = {0x20,  0x40,   0x80,   0x100,  0x200, 0x400,
                                      0x800, 0x1000, 0x2000, 0x4000, 0x8000};
    const float rows[] = {std::numeric_limits<float>::max(), 0, 1, 2, 3};
    for (TreePtr& tree : owned_) {
        std::vector<TreeNode*> nodes;
        collect_nodes(tree.get(), nodes);
        WizardFlags = 0;
        for (std::uint32_t bit : flagBits)
            if (random_() % 3 == 0)
                WizardFlags |= bit;
        WizardBase = 1 + random_() % 3;
        // The dialog's tree links (ancestor, not immediate, not ordered) and
        // 16, which or-ed with them names no next link.
        WizardTreeLinks = 0;
        for (std::uint32_t bit : {1u, 4u, 8u, 16u})
            if (random_() % 2)
                WizardTreeLinks |= bit;
        WizardTextLinks = random_() % 4;
        WizardMatchFlags = random_() % 8;
        WizardChopRows = rows[random_() % 5];
        WizardTrimRows = rows[random_() % 5];
        SetNewQueryOptionWord(static_cast<int>(1 + random_() % 3) | static_cast<int>(random_() % 8) * 8);
        auto [first, last] = pick_run(nodes);
        if (TreePtr fragment{MakeFragmentFromTree(first, last)})
            expect_round_trip(fragment.get(), "first builder");
        Select({});
        for (TreeNode* node : nodes)
            if (random_() % 4 == 0)
                SelectedNodes().insert(node);
        if (TreePtr fragment{MakeFragmentFromTreeV2(tree.get())})
            expect_round_trip(fragment.get(), "version II");
        if (HasFailure())
            return;
    }
}

} // namespace
