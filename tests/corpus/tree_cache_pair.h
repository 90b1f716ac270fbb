// tree_cache_pair.h: two tree caches in one test, the deferring one (trees
// handed over unread) and one that reads each tree as it is handed over, made
// the cache in turn through the cache's globals; and what tests compare of a
// ring.
#pragma once

#include "corpus/tree_cache.h"
#include "corpus/tree_loader.h"
#include "corpus/tree_test_support.h"
#include "corpus/word_record.h"

#include <string>

class TreeCachePair {
public:
    struct Parts {
        NameIndex* index = nullptr;
        TreeCacheRing* ring = nullptr;
    };

    // Makes both caches; the globals hold none before. The deferring cache
    // is in use after.
    void Make()
    {
        Use(false);
        CreateTreeCache();
        Use(true);
        CreateTreeCache();
    }
    // Frees both; the globals hold none after.
    void Free()
    {
        Use(true);
        FreeTreeCache();
        Use(false);
        FreeTreeCache();
    }
    // Makes one of the two the cache, keeping the globals of the one in use.
    void Use(bool deferring)
    {
        (current_ ? deferring_ : eager_) = {TreeCache, TreeRing};
        current_ = deferring;
        const Parts& used = deferring ? deferring_ : eager_;
        TreeCache = used.index;
        TreeRing = used.ring;
    }
    // The globals of either cache as they stand.
    Parts Of(bool deferring)
    {
        Use(current_);
        return deferring ? deferring_ : eager_;
    }
    // Runs the call with each cache in turn, the deferring one first, telling
    // it which; the deferring cache is in use after.
    template <typename Call>
    void OnBoth(Call call)
    {
        Use(true);
        call(true);
        Use(false);
        call(false);
        Use(true);
    }
    // What the search does with a tree in which a query found a hit, with
    // the cache in use: load it and hand it over.
    static void HandOverAtOnce(SentencePosition key, CorpusFileState& files)
    {
        WordRecord* first_word = nullptr;
        TreeNode* tree = LoadTreeAtPosition(first_word, key, nullptr, 0, files);
        AddTreeToCache(tree, key);
        InsertIntoTreeCache(tree, key);
    }
    // The key handed over to both: unread to the deferring cache (unless
    // `later` is false), loaded at once to the other.
    void HandOver(SentencePosition key, CorpusFileState& files, bool later = true)
    {
        OnBoth([&](bool deferring) {
            if (deferring && later)
                InsertIntoTreeCacheLater(key);
            else
                HandOverAtOnce(key, files);
        });
    }

private:
    Parts deferring_;
    Parts eager_;
    bool current_ = false;
};

// The ring of the cache in use, oldest first: each key, and the outline of
// each tree read ("?" for one not read yet).
inline std::string RingPicture()
{
    std::string picture;
    for (int i = 0; TreeRing && i < TreeRing->count; ++i) {
        const int slot = (TreeRing->head + i) & TreeRing->mask;
        picture += std::to_string(TreeRing->keys[slot]) + ":";
        picture +=
            TreeRing->trees[slot] == PendingTreeMark ? "?\n" : "\n" + TreeOutline(TreeRing->trees[slot]);
    }
    return picture;
}

// The words of a tree taken back, as the loader gives them: texts along the
// chain from the first word, each marked when its leaf does not own it, and
// a note when the first word is not the first leaf's.
inline std::string WordChain(TreeNode* tree, WordRecord* first_word)
{
    std::string words;
    for (WordRecord* word = first_word; word; word = word->next) {
        words += WordOutputText(word);
        words += word->leaf && word->leaf->word == word ? " " : "(not its leaf's) ";
    }
    TreeNode* leaf = tree;
    while (leaf->firstChild)
        leaf = leaf->firstChild;
    if (leaf->word != first_word)
        words += "(first word not the first leaf's)";
    return words;
}

// Takes the key's tree back through the loader from both caches (as a
// window or the search would) and answers the two trees' outlines and word
// chains, deferring cache first; empty for a tree that does not load.
inline void TakeBackFromBoth(TreeCachePair& pair, SentencePosition key, CorpusFileState& files,
                             std::string (&outlines)[2], std::string (&words)[2])
{
    pair.OnBoth([&](bool deferring) {
        WordRecord* first_word = nullptr;
        TreePtr tree(LoadTreeAtPosition(first_word, key, nullptr, 0, files));
        const int side = deferring ? 0 : 1;
        outlines[side] = tree ? TreeOutline(tree.get()) : "";
        words[side] = tree ? WordChain(tree.get(), first_word) : "";
        if (tree)
            ExpectConsistent(tree.get());
    });
}
