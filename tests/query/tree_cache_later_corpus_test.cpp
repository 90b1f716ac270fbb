// Trees of the sample corpus handed to the tree cache's ring unread and read
// when needed, against the same sentences loaded and handed over at once: the
// same ring, the same trees (through the compact tree file, ditto chains and
// all) and the same words when the trees are taken back.
#include "query/built_corpus.h"

#include "corpus/tree_cache.h"
#include "corpus/word_record.h"

#include <random>
#include <string>
#include <vector>

namespace {

#ifdef VORLAN_SAMPLE_CORPUS

class TreeCacheLaterCorpus : public SampleCorpusTest {
protected:
    void TearDown() override
    {
        for (bool lazy : {true, false}) {
            Use(lazy);
            FreeTreeCache();
        }
        CloseCorpusFiles(files_);
        SampleCorpusTest::TearDown();
    }

    // Makes the globals the deferring cache's or the eager one's, keeping
    // those of the one in use.
    void Use(bool lazy)
    {
        CacheParts& kept = current_ ? lazy_ : eager_;
        kept = {TreeCache, TreeRing};
        current_ = lazy;
        const CacheParts& used = lazy ? lazy_ : eager_;
        TreeCache = used.index;
        TreeRing = used.ring;
    }
    void MakeCaches()
    {
        Use(true);
        CreateTreeCache();
        Use(false);
        CreateTreeCache();
    }

    // The ring as it stands, oldest first: keys, and each read tree's words.
    static std::string RingPicture()
    {
        std::string picture;
        for (int i = 0; i < TreeRing->count; ++i) {
            const int slot = (TreeRing->head + i) & TreeRing->mask;
            picture += std::to_string(TreeRing->keys[slot]) + ":";
            if (TreeRing->trees[slot] != PendingTreeMark)
                picture += TreeOutline(TreeRing->trees[slot]);
            picture += "\n";
        }
        return picture;
    }

    static std::string WordTexts(WordRecord* first_word)
    {
        std::string texts;
        for (WordRecord* word = first_word; word; word = word->next)
            texts +=
                std::string(WordOutputText(word)) + (word->leaf && word->leaf->word == word ? " " : "! ");
        return texts;
    }

    struct CacheParts {
        NameIndex* index = nullptr;
        TreeCacheRing* ring = nullptr;
    };
    CacheParts lazy_;
    CacheParts eager_;
    bool current_ = true;
    CorpusFileState files_;
};

TEST_F(TreeCacheLaterCorpus, EverySentenceHandedOverLaterEndsInTheSameRingAndComesBackTheSame)
{
    MakeCaches();
    std::vector<SentencePosition> units(corpus_->positions.begin(), corpus_->positions.end());
    ASSERT_GT(units.size(), static_cast<std::size_t>(TreeCacheRingCapacity));
    // Every sentence in order, then in a shuffled order with sentences
    // coming back while their trees are in the ring.
    std::mt19937 random(11);
    std::vector<SentencePosition> order = units;
    for (int i = 0; i < 2000; ++i)
        order.push_back(i % 3 == 0 ? order[order.size() - 1 - random() % 20]
                                   : units[random() % units.size()]);
    for (std::size_t i = 0; i < order.size(); ++i) {
        Use(true);
        InsertIntoTreeCacheLater(order[i]);
        Use(false);
        WordRecord* first_word = nullptr;
        TreeNode* tree = LoadTreeAtPosition(first_word, order[i], nullptr, 0, files_);
        AddTreeToCache(tree, order[i]);
        InsertIntoTreeCache(tree, order[i]);
        if (i % 97 == 0) {
            // Take one back now and then, from both.
            const SentencePosition back = order[i - i % 7];
            std::string words[2];
            std::string outlines[2];
            for (bool lazy : {true, false}) {
                Use(lazy);
                first_word = nullptr;
                TreePtr taken(LoadTreeAtPosition(first_word, back, nullptr, 0, files_));
                ASSERT_TRUE(taken) << back;
                words[lazy] = WordTexts(first_word);
                outlines[lazy] = TreeOutline(taken.get());
            }
            EXPECT_EQ(words[1], words[0]) << back;
            EXPECT_EQ(outlines[1], outlines[0]) << back;
        }
    }
    Use(true);
    const std::string lazy_keys = RingPicture();
    SettlePendingTrees();
    const std::string lazy_ring = RingPicture();
    Use(false);
    const std::string eager_ring = RingPicture();
    EXPECT_NE(lazy_keys, lazy_ring) << "some trees were still unread";
    EXPECT_EQ(lazy_ring, eager_ring);
    EXPECT_EQ(TreeRing->count, TreeCacheRingCapacity);
}

#endif

} // namespace
