// Every sentence of the corpus built from the real treebanks handed to the
// tree cache's ring unread, against the same sentences loaded and handed over
// at once: the same ring and the same trees and words taken back.
#include "treebank_corpus_support.h"

#include "corpus/tree_cache_pair.h"

#include <string>
#include <vector>

namespace {

class TreebankTreeCacheLater : public TreebankCorpusTest {
protected:
    void TearDown() override
    {
        pair_.Free();
        CloseCorpusFiles(files_);
        TreebankCorpusTest::TearDown();
    }

    TreeCachePair pair_;
    CorpusFileState files_;
};

TEST_F(TreebankTreeCacheLater, EverySentenceHandedOverLaterEndsInTheSameRingAndComesBackTheSame)
{
    const std::vector<SentencePosition> units = CorpusSentencesByOffsetFiles();
    ASSERT_GT(units.size(), static_cast<std::size_t>(TreeCacheRingCapacity));
    pair_.Make();
    for (std::size_t i = 0; i < units.size(); ++i) {
        pair_.HandOver(units[i], files_);
        // Every 50th unit is handed over again a little later, and every
        // 500th taken back from both.
        if (i % 50 == 49)
            pair_.HandOver(units[i - 10], files_);
        if (i % 500 == 499) {
            std::string outlines[2];
            std::string words[2];
            TakeBackFromBoth(pair_, units[i - 3], files_, outlines, words);
            EXPECT_FALSE(outlines[0].empty()) << units[i - 3];
            EXPECT_EQ(outlines[0], outlines[1]) << units[i - 3];
            EXPECT_EQ(words[0], words[1]) << units[i - 3];
        }
    }
    pair_.Use(true);
    SettlePendingTrees();
    const std::string read = RingPicture();
    pair_.Use(false);
    EXPECT_EQ(read, RingPicture());
    EXPECT_EQ(TreeRing->count, TreeCacheRingCapacity);
    EXPECT_TRUE(errors_.boxes().empty());
}

} // namespace
