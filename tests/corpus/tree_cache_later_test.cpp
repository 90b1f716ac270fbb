// Tests of trees handed to the tree cache before they are read: random runs
// of cache calls against a second cache that reads every tree when it is
// handed over, the number of trees read for a long run, and what a sentence
// replaced, an edited tree registered or the corpus settings changed between
// the handing over and the reading give.
#include "pertext_fixture.h"
#include "tree_cache_pair.h"

#include "corpus/tree_cache.h"
#include "corpus/tree_loader.h"
#include "corpus/word_record.h"

#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int Texts = 3;
// As many as the fixture's description numbers (sentence 0 is never one).
constexpr int SentencesPerText = 15;

// A sentence's tree, told apart from every other by its first word.
std::string SentenceTree(int text, int n)
{
    return "PU,CL(main,intr,pres) \n SU,NP \n  NPHD,PRON(pers,sing) {t" + std::to_string(text) + "s" +
           std::to_string(n) + "}\n VB,VP(intr,pres) \n  MVB,V(intr,pres) {sleep}\n";
}

const std::string EditedTree =
    "PU,CL(main,intr,pres) \n SU,NP \n  NPHD,PRON(pers,sing) {edited}\n VB,VP(intr,pres) "
    "\n  MVB,V(intr,pres) {wakes}\n";

// The reads of deferred trees while a test counts them.
int DeferredReads = 0;
CorpusFileState CountingFiles;

TreeNode* counting_reader(SentencePosition key)
{
    ++DeferredReads;
    WordRecord* first_word = nullptr;
    return LoadTreeFromCorpusFiles(first_word, key, CountingFiles);
}

// A tree a window loaded and registered, in each of the two caches.
struct WindowTree {
    SentencePosition key;
    TreeNode* lazy;
    TreeNode* eager;
};

class TreeCacheLater : public PerTextFilesTest {
protected:
    void SetUp() override
    {
        PerTextFilesTest::SetUp();
        errors_.set_string(500, "Corpus index file %s not found.");
        errors_.set_string(501, "Corpus file %s not found.");
        for (int text = 0; text < Texts; ++text) {
            std::vector<std::string> trees;
            for (int n = 1; n <= SentencesPerText; ++n)
                trees.push_back(SentenceTree(text, n));
            WriteText(text, trees);
            // Sentence 0 is a key the files have no tree for.
            for (int n = 0; n <= SentencesPerText; ++n)
                keys_.push_back(
                    MakeSentencePosition(static_cast<std::uint32_t>(text), static_cast<std::uint32_t>(n)));
        }
        pair_.Make();
        DeferredReads = 0;
    }
    void TearDown() override
    {
        ReadDeferredTree = nullptr;
        DropWindows();
        pair_.Free();
        CloseCorpusFiles(files_);
        CloseCorpusFiles(CountingFiles);
        PerTextFilesTest::TearDown();
    }

    template <typename Call>
    void OnBoth(Call call)
    {
        pair_.OnBoth(call);
    }

    TreePtr Load(SentencePosition key, WordRecord*& first_word)
    {
        return TreePtr(LoadTreeAtPosition(first_word, key, nullptr, 0, files_));
    }

    void DropWindows()
    {
        for (const WindowTree& window : windows_)
            OnBoth([&](bool lazy) {
                TreeNode* tree = lazy ? window.lazy : window.eager;
                RemoveTreeFromBucket(TreeCacheBucket(window.key), tree, window.key, false);
                TreeNode::DeleteTree(tree);
            });
        windows_.clear();
    }

    // What a tree is to the cache: a ring tree (by its place from the
    // oldest), a window's tree, or something else.
    std::string Role(TreeNode* tree, SentencePosition key, const TreeCacheRing& ring, bool lazy) const
    {
        for (int i = 0; i < ring.count; ++i) {
            const int slot = (ring.head + i) & ring.mask;
            if (ring.trees[slot] == tree && ring.keys[slot] == key)
                return "ring " + std::to_string(i);
        }
        for (std::size_t i = 0; i < windows_.size(); ++i)
            if ((lazy ? windows_[i].lazy : windows_[i].eager) == tree)
                return "window " + std::to_string(i);
        return "stranger";
    }

    // The index as it stands, bucket by bucket: each entry's key, flag and
    // trees by their roles. Read from the lists themselves, so that nothing
    // deferred is read by looking.
    std::string IndexPicture(bool lazy)
    {
        const TreeCachePair::Parts parts = pair_.Of(lazy);
        std::ostringstream out;
        for (int bucket = 0; bucket < TreeCacheBuckets; ++bucket)
            for (DLLIST* block = parts.index->buckets[bucket]; block; block = block->next)
                for (int i = 0; i < block->count; ++i) {
                    const auto* entry = reinterpret_cast<const TreeCacheEntry*>(block->Element(i));
                    out << bucket << ": " << entry->key << " inRing " << entry->inRing << " [";
                    for (const TreeCacheCell* cell = entry->trees; cell; cell = cell->next)
                        out << Role(cell->tree, entry->key, *parts.ring, lazy) << ";";
                    out << "]\n";
                }
        return out.str();
    }

    // The two caches agree on everything a caller can see: the ring's head,
    // its keys oldest first, every registration and flag, and the trees
    // themselves wherever the deferring cache has read them.
    void ExpectSameCaches()
    {
        const TreeCacheRing& lazy = *pair_.Of(true).ring;
        const TreeCacheRing& eager = *pair_.Of(false).ring;
        ASSERT_EQ(lazy.head, eager.head);
        ASSERT_EQ(lazy.count, eager.count);
        for (int i = 0; i < lazy.count; ++i) {
            const int slot = (lazy.head + i) & lazy.mask;
            SCOPED_TRACE("ring place " + std::to_string(i));
            EXPECT_EQ(lazy.keys[slot], eager.keys[slot]);
            ASSERT_NE(eager.trees[slot], nullptr);
            ASSERT_NE(eager.trees[slot], PendingTreeMark);
            ASSERT_NE(lazy.trees[slot], nullptr);
            std::string why;
            if (lazy.trees[slot] != PendingTreeMark) {
                EXPECT_TRUE(SameTree(lazy.trees[slot], eager.trees[slot], &why)) << why;
            }
        }
        EXPECT_EQ(IndexPicture(true), IndexPicture(false));
    }

    void ExpectSameLoads(SentencePosition key)
    {
        std::string outlines[2];
        std::string words[2];
        TakeBackFromBoth(pair_, key, files_, outlines, words);
        EXPECT_EQ(outlines[0], outlines[1]);
        EXPECT_EQ(words[0], words[1]);
    }

    TreeCachePair pair_;
    CorpusFileState files_;
    std::vector<SentencePosition> keys_;
    std::vector<WindowTree> windows_;
};

enum class Step {
    HandOverLater,
    HandOver,
    WindowLoads,
    WindowLetsGo,
    TakeBack,
    Lookup,
    Find,
    Load,
    Settle,
    Free
};

const char* StepName(Step step)
{
    switch (step) {
        case Step::HandOverLater: return "hand over later";
        case Step::HandOver: return "hand over";
        case Step::WindowLoads: return "a window loads and registers";
        case Step::WindowLetsGo: return "a window unregisters";
        case Step::TakeBack: return "take back from the ring";
        case Step::Lookup: return "look up";
        case Step::Find: return "find in the ring";
        case Step::Load: return "load through the cache";
        case Step::Settle: return "settle";
        case Step::Free: return "free and make again";
    }
    return "";
}

TEST_F(TreeCacheLater, RandomRunsLeaveTheCacheAsReadingAtOnceWould)
{
    // Each row: the seed, and how many keys the run draws from (more than the
    // ring holds, so that trees are pushed out; few, so that keys come back
    // while their trees are still in the ring).
    const struct {
        unsigned seed;
        std::size_t keys;
    } runs[] = {{1, 40}, {2, 48}, {3, 36}, {4, 12}, {5, 34}, {6, 48}};
    // How often each step is drawn, per 100.
    const std::pair<Step, int> weights[] = {
        {Step::HandOverLater, 40}, {Step::HandOver, 10}, {Step::WindowLoads, 7}, {Step::WindowLetsGo, 7},
        {Step::TakeBack, 7},       {Step::Lookup, 10},   {Step::Find, 6},        {Step::Load, 7},
        {Step::Settle, 4},         {Step::Free, 2}};
    for (const auto& run : runs) {
        SCOPED_TRACE("seed " + std::to_string(run.seed));
        std::mt19937 random(run.seed);
        std::vector<SentencePosition> recent;
        auto pick_key = [&] {
            // Half the time a key handed over lately, so that the ring's own
            // trees and registered ones come back.
            if (!recent.empty() && random() % 2 == 0)
                return recent[random() % recent.size()];
            return keys_[random() % run.keys];
        };
        for (int i = 0; i < 700 && !HasFatalFailure(); ++i) {
            int draw = static_cast<int>(random() % 100);
            Step step = Step::HandOverLater;
            for (const auto& [candidate, weight] : weights) {
                if (draw < weight) {
                    step = candidate;
                    break;
                }
                draw -= weight;
            }
            const SentencePosition key = pick_key();
            SCOPED_TRACE(std::string("step ") + std::to_string(i) + ": " + StepName(step) + " " +
                         std::to_string(key));
            switch (step) {
                case Step::HandOverLater:
                case Step::HandOver:
                    pair_.HandOver(key, files_, step == Step::HandOverLater);
                    recent.push_back(key);
                    if (recent.size() > 8)
                        recent.erase(recent.begin());
                    break;
                case Step::WindowLoads: {
                    WindowTree window{key, nullptr, nullptr};
                    OnBoth([&](bool lazy) {
                        WordRecord* first_word = nullptr;
                        TreeNode* tree = Load(key, first_word).release();
                        AddTreeToCache(tree, key);
                        (lazy ? window.lazy : window.eager) = tree;
                    });
                    ASSERT_EQ(!window.lazy, !window.eager);
                    if (!window.lazy)
                        break;
                    std::string why;
                    EXPECT_TRUE(SameTree(window.lazy, window.eager, &why)) << why;
                    windows_.push_back(window);
                    break;
                }
                case Step::WindowLetsGo: {
                    if (windows_.empty())
                        break;
                    const std::size_t which = random() % windows_.size();
                    const WindowTree window = windows_[which];
                    int removed[2] = {-1, -1};
                    OnBoth([&](bool lazy) {
                        TreeNode* tree = lazy ? window.lazy : window.eager;
                        removed[lazy] =
                            RemoveTreeFromBucket(TreeCacheBucket(window.key), tree, window.key, false);
                        TreeNode::DeleteTree(tree);
                    });
                    EXPECT_EQ(removed[1], removed[0]);
                    windows_.erase(windows_.begin() + static_cast<std::ptrdiff_t>(which));
                    break;
                }
                case Step::TakeBack: {
                    TreePtr taken[2];
                    OnBoth([&](bool lazy) { taken[lazy].reset(RemoveFromTreeCache(key)); });
                    ASSERT_EQ(!taken[1], !taken[0]);
                    std::string why;
                    if (taken[0]) {
                        EXPECT_TRUE(SameTree(taken[1].get(), taken[0].get(), &why)) << why;
                    }
                    break;
                }
                case Step::Lookup: {
                    std::string seen[2];
                    OnBoth([&](bool lazy) {
                        const TreeCacheEntry* entry = LookupTreeCache(key);
                        if (!entry)
                            return;
                        seen[lazy] = "inRing " + std::to_string(entry->inRing) + ":";
                        for (const TreeCacheCell* cell = entry->trees; cell; cell = cell->next) {
                            ASSERT_NE(cell->tree, PendingTreeMark) << "a looked-up entry shows a stand-in";
                            seen[lazy] += "\n" + TreeOutline(cell->tree);
                        }
                    });
                    EXPECT_EQ(seen[1], seen[0]);
                    break;
                }
                case Step::Find: {
                    int slots[2] = {-2, -2};
                    OnBoth([&](bool lazy) { slots[lazy] = TreeRing->Find(key); });
                    EXPECT_EQ(slots[1], slots[0]);
                    break;
                }
                case Step::Load: ExpectSameLoads(key); break;
                case Step::Settle:
                    pair_.Use(true);
                    SettlePendingTrees();
                    for (int s = 0; s < TreeCacheRingCapacity; ++s)
                        EXPECT_NE(TreeRing->trees[s], PendingTreeMark);
                    break;
                case Step::Free:
                    DropWindows();
                    OnBoth([](bool) {
                        FreeTreeCache();
                        CreateTreeCache();
                    });
                    recent.clear();
                    break;
            }
            ExpectSameCaches();
        }
        DropWindows();
        OnBoth([](bool) {
            FreeTreeCache();
            CreateTreeCache();
        });
    }
    EXPECT_TRUE(errors_.boxes().empty());
}

TEST_F(TreeCacheLater, ALongRunReadsOnlyTheTreesLeftInTheRing)
{
    ReadDeferredTree = counting_reader;
    pair_.Use(true);
    std::mt19937 random(7);
    for (int i = 0; i < 3000; ++i) {
        InsertIntoTreeCacheLater(keys_[random() % keys_.size()]);
        // The search asks about each unit before its tree: a key outside the
        // ring reads nothing.
        const SentencePosition other = keys_[random() % keys_.size()];
        if (TreeRing->Find(other) < 0) {
            EXPECT_EQ(LookupTreeCache(other), nullptr);
        }
    }
    EXPECT_EQ(DeferredReads, 0);
    ASSERT_EQ(TreeRing->count, TreeCacheRingCapacity);

    // Looking up a deferred tree reads that one tree.
    const int newest = (TreeRing->head + TreeRing->count - 1) & TreeRing->mask;
    const SentencePosition newest_key = TreeRing->keys[newest];
    const TreeCacheEntry* entry = LookupTreeCache(newest_key);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(DeferredReads, 1);
    ASSERT_NE(entry->trees, nullptr);
    EXPECT_EQ(entry->trees->tree, TreeRing->trees[newest]);

    SettlePendingTrees();
    EXPECT_EQ(DeferredReads, TreeCacheRingCapacity);
    for (int i = 0; i < TreeRing->count; ++i) {
        const int slot = (TreeRing->head + i) & TreeRing->mask;
        const SentencePosition key = TreeRing->keys[slot];
        SCOPED_TRACE(key);
        ASSERT_NE(TreeRing->trees[slot], PendingTreeMark);
        EXPECT_EQ(TreeOutline(TreeRing->trees[slot]),
                  FinishedOutline(SentenceTree(static_cast<int>(TextOfPosition(key)),
                                               static_cast<int>(SentenceOfPosition(key)))));
    }
    SettlePendingTrees();
    EXPECT_EQ(DeferredReads, TreeCacheRingCapacity);

    // Freeing the cache drops deferred trees unread.
    for (int i = 0; i < 40; ++i)
        InsertIntoTreeCacheLater(keys_[static_cast<std::size_t>(i)]);
    FreeTreeCache();
    EXPECT_EQ(DeferredReads, TreeCacheRingCapacity);
    CreateTreeCache();
}

class TreeCacheLaterChanges : public TreeCacheLater {
public:
    void WriteEditedThenMark(SentencePosition key)
    {
        WriteEdited(static_cast<int>(TextOfPosition(key)), static_cast<int>(SentenceOfPosition(key)),
                    EditedTree);
        MarkCixEntryReplaced(key);
    }
    void MarkThenWriteEdited(SentencePosition key)
    {
        MarkCixEntryReplaced(key);
        WriteEdited(static_cast<int>(TextOfPosition(key)), static_cast<int>(SentenceOfPosition(key)),
                    EditedTree);
    }
    // A window registers its edited tree in each cache.
    void RegisterEdited(SentencePosition key)
    {
        WindowTree window{key, ReadTreeText(EditedTree).release(), ReadTreeText(EditedTree).release()};
        OnBoth([&](bool lazy) {
            TreeNode* tree = lazy ? window.lazy : window.eager;
            FinishLoadedTree(tree, true);
            AddTreeToCache(tree, key);
        });
        windows_.push_back(window);
    }
    void ReadGrammarAgain(SentencePosition)
    {
        FreeGrammarData();
        ReadGrammarFiles(kSampleGrammarFolder.c_str(), kSampleGrammarFolder.c_str());
        CacheWordClassIds();
    }
    // The corpus closes, and text 2 is built again with other trees.
    void CloseAndRebuild(SentencePosition)
    {
        CloseTextFileCache();
        std::vector<std::string> trees;
        for (int n = 1; n <= SentencesPerText; ++n)
            trees.push_back(SentenceTree(2, n + 1));
        WriteText(1, trees);
    }
    // The folders are reset (as for another corpus), then set again.
    void ResetFolders(SentencePosition)
    {
        SetDefaultPaths();
        for (auto [setting, name] :
             {std::pair{&IndexFolder, "cix"}, {&CorpusFileFolder, "cor"}, {&EditFolder, "edit"}})
            ReplaceText(setting, (folder_.path() / name).string().c_str());
    }
};

// A change to what a sentence reads as, made after its tree was handed over
// and before the tree is read.
struct LaterChange {
    const char* name;
    void (TreeCacheLaterChanges::*make)(SentencePosition key);
};

TEST_F(TreeCacheLaterChanges, ChangesBetweenHandingOverAndReadingGiveWhatReadingAtOnceGave)
{
    const LaterChange changes[] = {
        {"edited tree written, then the replacement mark", &TreeCacheLaterChanges::WriteEditedThenMark},
        {"replacement mark, then the edited tree written", &TreeCacheLaterChanges::MarkThenWriteEdited},
        {"a window registers an edited tree", &TreeCacheLaterChanges::RegisterEdited},
        {"the grammar read again", &TreeCacheLaterChanges::ReadGrammarAgain},
        {"the folders reset", &TreeCacheLaterChanges::ResetFolders},
        // Last: text 2's trees are others after it.
        {"the corpus closed and built again", &TreeCacheLaterChanges::CloseAndRebuild},
    };
    std::uint32_t n = 1;
    for (const LaterChange& change : changes) {
        SCOPED_TRACE(change.name);
        const SentencePosition key = MakeSentencePosition(1, n++);
        // A few more trees behind it, none pushing it out.
        pair_.HandOver(key, files_);
        for (std::uint32_t other = 10; other < 14; ++other)
            pair_.HandOver(MakeSentencePosition(2, other), files_);
        ASSERT_EQ(TreeRing->trees[TreeRing->Find(key)], PendingTreeMark);
        (this->*change.make)(key);
        ExpectSameCaches();
        std::string outlines[2];
        std::string words[2];
        TakeBackFromBoth(pair_, key, files_, outlines, words);
        EXPECT_EQ(outlines[0], FinishedOutline(SentenceTree(1, static_cast<int>(n - 1))));
        EXPECT_EQ(outlines[0], outlines[1]);
        EXPECT_EQ(words[0], words[1]);
        ExpectSameCaches();
        DropWindows();
    }
    EXPECT_TRUE(errors_.boxes().empty());
}

TEST_F(TreeCacheLater, ATreeThatNoLongerReadsIsDroppedWithoutAMessage)
{
    ReadDeferredTree = counting_reader;
    pair_.Use(true);
    const SentencePosition gone = MakeSentencePosition(1, 2);
    const SentencePosition kept = MakeSentencePosition(0, 5);
    InsertIntoTreeCacheLater(kept);
    InsertIntoTreeCacheLater(gone);
    WordRecord* first_word = nullptr;
    std::filesystem::remove(folder_.path() / CorPath(1));
    ASSERT_EQ(TreeRing->count, 2);

    EXPECT_EQ(LookupTreeCache(gone), nullptr);
    EXPECT_EQ(TreeRing->count, 1);
    EXPECT_EQ(TreeRing->Find(gone), -1);
    EXPECT_EQ(DeferredReads, 1);
    EXPECT_FALSE(Load(gone, first_word)) << "the load itself reports the missing file";
    EXPECT_EQ(errors_.boxes().size(), 1u);

    // The same through the reader's own failure, for a tree taken back.
    ReadDeferredTree = [](SentencePosition) -> TreeNode* {
        ++DeferredReads;
        return nullptr;
    };
    EXPECT_EQ(RemoveFromTreeCache(kept), nullptr);
    EXPECT_EQ(LookupTreeCache(kept), nullptr);
    EXPECT_EQ(TreeRing->count, 0);
    EXPECT_EQ(DeferredReads, 2);
    EXPECT_EQ(errors_.boxes().size(), 1u);
}

} // namespace
