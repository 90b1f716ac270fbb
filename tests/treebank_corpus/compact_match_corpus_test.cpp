// The match on the compact record over the benchmark corpus: for fragments
// made from the labels and words of the converted treebanks and written by
// hand, over every sentence, wherever the matcher answers, it answers the
// count the leaf's match gives on the loaded tree, with no overflow; and it
// answers nearly every tree of the fragments it covers, sibling groups
// included.
#include "treebank_corpus_support.h"

#include "query/compact_match_support.h"

#include "corpus/tree_loader.h"

#include <cstdio>
#include <cstdlib>

namespace {

using TreebankCompactMatch = TreebankCorpusTest;

TEST_F(TreebankCompactMatch, EveryAnswerOverEverySentenceIsTheLeafsCount)
{
    const int saved = SearchOptionWord;
    // The fragments from every 40th sentence.
    std::vector<TreePtr> sample;
    {
        CorpusFileState loading;
        int seen = 0;
        for (int t = 0; t < TotalTexts; ++t)
            for (std::uint32_t n = 1;; ++n) {
                WordRecord* first = nullptr;
                TreePtr tree(LoadTreeAtPosition(first, MakeSentencePosition(static_cast<std::uint32_t>(t), n),
                                                nullptr, 0, loading));
                if (!tree)
                    break;
                if (seen++ % 40 == 0)
                    sample.push_back(std::move(tree));
            }
        CloseCorpusFiles(loading);
    }
    std::vector<TreeNode*> trees;
    for (const TreePtr& tree : sample)
        trees.push_back(tree.get());
    const std::vector<std::pair<std::string, int>> generated = FragmentsFromTrees(trees);
    std::vector<std::pair<std::string, int>> fragments = generated;
    for (const auto& [text, options] : kCompactMatchFragments)
        fragments.emplace_back(text, options);
    for (const char* text : {"VP\n NP [P]\n", "NP\n ART :{the}\n", "CL\n VP\n  V :{'s}\n"})
        fragments.emplace_back(text, 1);
    CompactMatchCheck check(fragments);
    ASSERT_GE(check.WithMatcher(), 20);

    CorpusFileState loading, records;
    std::vector<CompactNodeView> nodes;
    int seen = 0, tested = 0;
    for (int t = 0; t < TotalTexts; ++t) {
        for (std::uint32_t n = 1;; ++n) {
            const SentencePosition unit = MakeSentencePosition(static_cast<std::uint32_t>(t), n);
            WordRecord* first = nullptr;
            TreePtr tree(LoadTreeAtPosition(first, unit, nullptr, 0, loading));
            if (!tree)
                break;
            ++seen;
            CompactTreeFile* file = nullptr;
            long offset = -1;
            if (!FindCompactTreeRecord(unit, records, file, offset) ||
                !ReadCompactRecordNodes(file, offset, nodes))
                continue;
            ++tested;
            check.Tree(file, nodes, tree.get());
        }
    }
    CloseCorpusFiles(loading);
    CloseCorpusFiles(records);
    SearchOptionWord = saved;
    EXPECT_EQ(check.wrong, 0);
    ASSERT_GT(tested, seen - seen / 20) << "the corpus has compact records";
    for (const auto& [text, options] : generated) {
        SCOPED_TRACE(text);
        const CompactMatchCheck::Entry* entry = check.Find(text, options);
        ASSERT_NE(entry, nullptr);
        ASSERT_NE(entry->matcher, nullptr);
        EXPECT_GE(entry->answered * 100, tested * 95L);
    }
    for (const char* text : kCompactMatchTreeGroups) {
        SCOPED_TRACE(text);
        const CompactMatchCheck::Entry* entry = check.Find(text);
        ASSERT_NE(entry, nullptr);
        ASSERT_NE(entry->matcher, nullptr);
        EXPECT_GE(entry->answered * 100, tested * 90L);
    }
    int matching = 0;
    for (const CompactMatchCheck::Entry& entry : check.entries) {
        matching += entry.matched > 0;
        if (std::getenv("VORLAN_SHOW_SHARES"))
            std::printf("%6ld answered %6ld declined %6ld matched  %s (%d)\n", entry.answered, entry.declined,
                        entry.matched, entry.text.c_str(), entry.shape.options);
    }
    EXPECT_GE(matching, 50);
}

} // namespace
