// Trees of the sample corpus handed to the tree cache's ring unread and read
// when needed, against the same sentences loaded and handed over at once: the
// same ring, the same trees (through the compact tree file, ditto chains and
// all) and the same words when the trees are taken back.
#include "query/built_corpus.h"

#include "corpus/tree_cache_pair.h"

#include <random>
#include <string>
#include <vector>

namespace {

#ifdef VORLAN_SAMPLE_CORPUS

class TreeCacheLaterCorpus : public SampleCorpusTest {
protected:
    void TearDown() override
    {
        pair_.Free();
        CloseCorpusFiles(files_);
        SampleCorpusTest::TearDown();
    }

    TreeCachePair pair_;
    CorpusFileState files_;
};

TEST_F(TreeCacheLaterCorpus, EverySentenceHandedOverLaterEndsInTheSameRingAndComesBackTheSame)
{
    pair_.Make();
    const std::vector<SentencePosition> units(corpus_->positions.begin(), corpus_->positions.end());
    ASSERT_GT(units.size(), static_cast<std::size_t>(TreeCacheRingCapacity));
    // Every sentence in order, then in a random order with sentences coming
    // back while their trees are in the ring.
    std::mt19937 random(11);
    std::vector<SentencePosition> order = units;
    for (int i = 0; i < 2000; ++i)
        order.push_back(i % 3 == 0 ? order[order.size() - 1 - random() % 20]
                                   : units[random() % units.size()]);
    for (std::size_t i = 0; i < order.size(); ++i) {
        pair_.HandOver(order[i], files_);
        if (i % 97 == 0) {
            // Now and then one taken back from both.
            const SentencePosition back = order[i - i % 7];
            std::string outlines[2];
            std::string words[2];
            TakeBackFromBoth(pair_, back, files_, outlines, words);
            EXPECT_FALSE(outlines[0].empty()) << back;
            EXPECT_EQ(outlines[0], outlines[1]) << back;
            EXPECT_EQ(words[0], words[1]) << back;
        }
    }
    pair_.Use(true);
    const std::string unread = RingPicture();
    SettlePendingTrees();
    const std::string read = RingPicture();
    pair_.Use(false);
    EXPECT_NE(unread, read) << "every tree was read before it was needed";
    EXPECT_EQ(read, RingPicture());
    EXPECT_EQ(TreeRing->count, TreeCacheRingCapacity);
}

#endif

} // namespace
