// index_lookups.cpp: index answers by kind, the base selections, the code
// keys of labels and the word index with its default key.
#include "corpus/index_lookups.h"
#include "corpus/services.h"

#include "core/abstree.h"
#include "core/pool.h"
#include "core/scratch.h"
#include "core/sort_keys.h"
#include "corpus/corpus_index.h"
#include "corpus/corpus_sets.h"
#include "corpus/feature_slots.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "corpus/hitset.h"
#include "corpus/hitset_algebra.h"
#include "corpus/hitset_encoding.h"
#include "corpus/index_entry.h"
#include "corpus/index_sid_reader.h"
#include "corpus/label_codes.h"
#include "corpus/posting_filter.h"
#include "corpus/settings_paths.h"
#include "corpus/tree_node.h"
#include "corpus/user_options.h"
#include "corpus/word_class_ids.h"
#include "corpus/word_record.h"
#include "platform/file_system.h"
#include "query/index_retrieval.h"
#include "query/node_spec.h"
#include "query/position_sets.h"
#include "query/wild_prop.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// One bit for each posting list, as ScanIndexSlot reads its mask: 3 asks for lists 0 and 1.
int LookupMask = 3;
// A hook that may stay null. When it is set and a fragment is given, merge_entries_at lets it pick
// the entries at the offsets; otherwise the entries are read straight from the SID file.
IndexEntry* (*ReadIndexEntriesMatching)(const TreeNode* fragment, HitSetChunk* offsets,
                                        CorpusIndex* index) = nullptr;

namespace {

struct BaseSelection {
    HitSetChunk* set = nullptr;
    std::uint32_t count = 0;
};
// The selections are kept between calls, indexed by kind 0 to 5. GetBaseSelection fills them on
// demand and owns them until FreeBaseSelectionsBut lets them go.
BaseSelection base_selections[6];

// Looks up a number key's fourth set (postings flag 0 on entry).
HitSetChunk* fourth_set_of(CorpusIndex* index, const char* key, std::uint32_t& count, std::uint32_t& total)
{
    int flag = 0;
    // Mode 7 stops at the first matching key, which suits number keys, as they are compared whole.
    return LookupIndexKey(index, key, 7, count, total, flag, 1, nullptr, false);
}

// Reads entries at the offsets of the index's SID file and merges their
// postings from its SSI file; the offsets are consumed.
HitSetChunk* merge_entries_at(CorpusIndex* index, HitSetChunk* offsets, std::uint32_t& count,
                              std::uint32_t& total, int mask, PostingTotals* totals, const TreeNode* fragment)
{
    count = 0;
    total = 0;
    if (!index || !offsets) {
        DeleteHitSet(offsets);
        return nullptr;
    }
    IndexEntry* list = nullptr;
    if (fragment && ReadIndexEntriesMatching) {
        list = ReadIndexEntriesMatching(fragment, offsets, index);
    } else {
        // A stream already held for the index is preferred; the data file is opened only when
        // there is none.
        std::FILE* sid = ScopedIndexStream(index, IndexFileSid);
        if (!sid)
            sid = OpenIndexDataFile(index, IndexFileSid);
        // A word index's offsets name the first entry of a word: its line holds them all.
        if (sid)
            list = index->keyKind == KeyKindNodeWord ? ReadIndexEntryLines(offsets, sid)
                                                     : ReadIndexEntries(offsets, sid);
    }
    // The offsets are freed whether or not entries were read, so no caller may touch them after
    // this call.
    DeleteHitSet(offsets);
    if (!list)
        return nullptr;
    std::FILE* ssi = ScopedIndexStream(index, IndexFileSsi);
    if (!ssi)
        ssi = OpenIndexDataFile(index, IndexFileSsi);
    if (!ssi) {
        DeleteIndexEntryList(list);
        DeleteIndexEntry(list);
        return nullptr;
    }
    // Narrowed to the sentences the search still wants, when it says which.
    HitSetChunk* narrowed = nullptr;
    // This way of merging has no means to report totals, so a caller that wants them gets the full
    // merge below.
    if (!totals && MergeWantedEntryPostings(index, IndexFileSsi, ssi, list, narrowed, count, total, mask))
        return narrowed;
    return MergeEntryPostings(list, ssi, count, total, mask, totals, -1);
}

void subtract_totals(PostingTotals* from, const PostingTotals* amount)
{
    if (!from || !amount)
        return;
    for (int j = 0; j < 3; ++j)
        from->total[j] -= amount->total[j];
}

} // namespace

// A code of 0 or more is looked up as a key of that one character, so '*' asks for "*". A negative
// code asks for the union of the four flag keys instead. Index 0 is the nodal number index, and
// other values of which mean the Ldb one.
HitSetChunk* LookupCodeKeyHits(int which, std::uint32_t& count, int code)
{
    count = 0;
    CorpusIndex* index = which == 0 ? NodalNumberIndex : LdbNumberIndex;
    if (!index)
        return nullptr;
    if (code >= 0) {
        const char key[2] = {static_cast<char>(code), '\0'};
        std::uint32_t total = 0;
        return fourth_set_of(index, key, count, total);
    }
    static const char* const kFlagKeys[] = {"3$", "3&", "3,", "3<"};
    // The keys are asked for list 0 (postings flag 2); written without lists,
    // each is answered from its fourth set.
    HitSetChunk* result = nullptr;
    std::uint32_t total = 0;
    for (const char* key : kFlagKeys) {
        std::uint32_t c = 0, t = 0;
        // Set anew for each key, because the lookup writes back the file it answered from; a
        // leftover value would change what the next key asks for.
        int flag = 2;
        HitSetChunk* set = LookupIndexKey(index, key, 7, c, t, flag, 1, nullptr, false);
        AddIntoHitSet(result, count, total, set, c, t, CombineAdd);
    }
    return result;
}

// Without a nodal folder or a sort file there is no order: the result is null and the count 0.
// Nothing is kept here; GetBaseSelection holds the set as kind 5.
HitSetChunk* ReadSortOrder(std::uint32_t& count)
{
    count = 0;
    if (PathIsEmpty(NodalFolder))
        return nullptr;
    const std::string path = std::string(NodalFolder) + "\\sort.SID";
    std::FILE* file = FileOpen(path.c_str(), "rt");
    if (!file)
        return nullptr;
    HitSetChunk* set = ReadKeyedHitSet(nullptr, file, count);
    std::fclose(file);
    return set;
}

// With copy the caller owns the result. Without it the result is the cached set itself, which must
// not be freed or changed and is gone once the selections are freed. The total is simply the
// count, as the cache keeps no separate figure.
HitSetChunk* GetBaseSelection(int kind, std::uint32_t& count, std::uint32_t& total, bool copy)
{
    count = 0;
    total = 0;
    if (kind < 0 || kind > 5)
        return nullptr;
    BaseSelection& slot = base_selections[kind];
    if (!slot.set || slot.count == 0) {
        DeleteHitSet(slot.set);
        slot.set = nullptr;
        slot.count = 0;
        switch (kind) {
            // The first argument picks the index and the last the key: kind 2 reads "*" from
            // LdbNumberIndex, kind 3 reads "*" from NodalNumberIndex, and kind 4 passes -1 for the
            // flag keys.
            case 0: slot.set = LookupCodeKeyHits(1, slot.count, '-'); break;
            case 1: slot.set = LookupCodeKeyHits(1, slot.count, '+'); break;
            case 2: slot.set = LookupCodeKeyHits(1, slot.count, '*'); break;
            case 3: slot.set = LookupCodeKeyHits(0, slot.count, '*'); break;
            case 4: slot.set = LookupCodeKeyHits(0, slot.count, -1); break;
            case 5: slot.set = ReadSortOrder(slot.count); break;
        }
        if (slot.count == 0) {
            // An empty selection is asked for again next time.
            DeleteHitSet(slot.set);
            slot.set = nullptr;
        }
    }
    count = slot.count;
    total = slot.count;
    if (!slot.set)
        return nullptr;
    return copy ? CopyHitSet(nullptr, slot.set) : slot.set;
}

void FreeBaseSelections() { FreeBaseSelectionsBut(0); }

// Bit n stands for kind n: with kinds 1 and 3 loaded the result is 2 + 8 = 10. Taken before some
// work and passed to FreeBaseSelectionsBut afterwards, it frees what was loaded in between.
std::uint32_t HeldBaseSelections()
{
    std::uint32_t held = 0;
    for (std::size_t kind = 0; kind < std::size(base_selections); ++kind)
        if (base_selections[kind].set)
            held |= 1u << kind;
    return held;
}

// A set bit spares its kind: 10 keeps kinds 1 and 3 and frees the other four. Pointers borrowed
// from a freed selection dangle from here on, while copies are unaffected.
void FreeBaseSelectionsBut(std::uint32_t kept)
{
    for (std::size_t kind = 0; kind < std::size(base_selections); ++kind) {
        if (kept & (1u << kind))
            continue;
        DeleteHitSet(base_selections[kind].set);
        // The slot is reset as a whole, so the next request finds a null set and loads it again.
        base_selections[kind] = BaseSelection{};
    }
}

// Selection 4 gives the leaves, and the rest is selection 3 without them. If 60 of 100 records in
// selection 3 are leaves, leaves false yields the other 40. Copies are taken because the result
// goes to the caller and the subtraction uses up its inputs.
HitSetChunk* CopyLeafStateRecords(bool leaves, std::uint32_t& count)
{
    // The flag words of selection 4 are those of the allowed pseudo-feature
    // combinations that hold the word: every label of a word carries one.
    std::uint32_t total = 0;
    HitSetChunk* words = GetBaseSelection(4, count, total, true);
    if (leaves)
        return words;
    // The next call overwrites count, so the number of words is put aside for the subtraction.
    std::uint32_t wordCount = count;
    HitSetChunk* rest = GetBaseSelection(3, count, total, true);
    rest = SubtractHitSets(rest, words, count, total, wordCount, 0);
    if (!rest || count == 0) {
        DeleteHitSet(rest);
        count = 0;
        return nullptr;
    }
    return rest;
}

void ProjectOntoBaseSelection(HitSetChunk*& set, std::uint32_t& count, int kind)
{
    std::uint32_t n = 0, total = 0;
    HitSetChunk* starts = GetBaseSelection(kind, n, total, false);
    // Without the selection there is nothing to map onto, so the hits are dropped and the count
    // cleared instead of leaving unmapped positions behind.
    if (!set || !starts) {
        DeleteHitSet(set);
        set = nullptr;
        count = 0;
        return;
    }
    // The positions change in place, so the old count no longer holds and is taken afresh from the
    // compaction. The starts are borrowed from the cache and stay there.
    MapHitsToUnitStarts(set, starts);
    count = CompactHitSet(set);
    if (count == 0) {
        DeleteHitSet(set);
        set = nullptr;
    }
}

// Selection 1 gives the unit starts and selection 2 the members. Both are borrowed, so neither is
// freed here; only the caller's set is replaced.
void ExpandHitsToMarkedUnits(HitSetChunk*& set, std::uint32_t& count)
{
    std::uint32_t n = 0, total = 0;
    HitSetChunk* starts = GetBaseSelection(1, n, total, false);
    HitSetChunk* members = GetBaseSelection(2, n, total, false);
    set = ExpandHitsToUnitRanges(set, count, starts, members);
}

// Both ends of the range count: first 2 and last 4 take away the hits of keys "2", "3" and "4" in
// turn. The incoming set is used up, and the caller must go on with the returned one, which is
// null once nothing is left.
HitSetChunk* SubtractNumberKeyRange(HitSetChunk* set, std::uint32_t& count, int first, int last)
{
    std::uint32_t total = 0;
    // The subtraction keeps a total in step with the count, so one is worked out first; it stays
    // local.
    CountHitSet(set, total);
    // Once the set is empty no further key can change it, so the remaining lookups are skipped.
    for (int n = first; n <= last && set && count > 0; ++n) {
        char key[16] = "";
        if (n != 0)
            std::snprintf(key, sizeof key, "%d", n);
        std::uint32_t c = 0, t = 0;
        int flag = 2;
        HitSetChunk* postings = LookupIndexKey(LdbTIndex, key, 7, c, t, flag, 1, nullptr, false);
        if (postings && c > 0)
            set = SubtractHitSets(set, postings, count, total, c, 0);
        else
            DeleteHitSet(postings);
    }
    if (count == 0) {
        DeleteHitSet(set);
        set = nullptr;
    }
    return set;
}

// Each label field with a value becomes a key made of its position plus one and its code byte:
// field 2 with code '*' gives "3*". The answer is what all keys share. With no such field the
// given set comes back untouched; otherwise it is freed and replaced, not narrowed.
HitSetChunk* LookupLevelCodeHits(HitSetChunk* set, std::uint32_t& count, std::uint32_t& total,
                                 const std::uint32_t* label)
{
    std::vector<std::string> keys;
    for (int i = 0; label && label[i]; ++i) {
        // The flag field and unset fields set no condition. The label itself ends at its first
        // zero.
        if (i == LabelFlagField || label[i] == NoValueId)
            continue;
        const unsigned char code = LabelCodeByte(label[i]);
        // A zero byte would end the key right after its number and so ask for a different key.
        if (code == 0)
            continue;
        keys.push_back(std::to_string(i + 1) + static_cast<char>(code));
    }
    if (keys.empty())
        return set;
    DeleteHitSet(set);
    HitSetChunk* result = nullptr;
    count = 0;
    total = 0;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        std::uint32_t c = 0, t = 0;
        HitSetChunk* postings = fourth_set_of(LdbNumberIndex, keys[k].c_str(), c, t);
        // Every key must hold, so one without hits empties the whole answer and the remaining keys
        // need not be read.
        if (!postings || c == 0) {
            DeleteHitSet(postings);
            DeleteHitSet(result);
            count = total = 0;
            return nullptr;
        }
        // The first key supplies the starting set, since intersecting with an empty result would
        // leave nothing.
        if (k == 0) {
            result = postings;
            count = c;
            total = t;
        } else {
            result = IntersectHitSets(result, postings, count, total, CombineMin);
            if (!result || count == 0) {
                DeleteHitSet(result);
                count = total = 0;
                return nullptr;
            }
        }
    }
    return result;
}

// The offsets are used up. The fragment is passed along so that the ReadIndexEntriesMatching hook,
// if set, can choose among the entries found there.
HitSetChunk* QueryIndexHits(const TreeNode* fragment, HitSetChunk* offsets, std::uint32_t& count,
                            std::uint32_t& total, CorpusIndex* index, int mask, PostingTotals* totals)
{
    return merge_entries_at(index, offsets, count, total, mask, totals, fragment);
}

// The answer comes in one step or two. An entry with lists in the SSO file gives the postings
// directly, and direct becomes true. Otherwise the set found holds offsets of nodal entries, whose
// postings are then merged. A null key asks for the default key "!!!".
HitSetChunk* LookupWordIndexHits(const char* key, std::uint32_t& count, std::uint32_t& total, int mask,
                                 PostingTotals* totals, bool* direct)
{
    count = 0;
    total = 0;
    if (direct)
        *direct = false;
    if (!NodalWordIndex)
        return nullptr;
    // A value other than 0 asks for the lists first; an entry without them still falls back to its
    // fourth set.
    int flag = 1;
    HitSetChunk* set =
        LookupIndexKey(NodalWordIndex, key ? key : "!!!", 7, count, total, flag, mask, totals, false);
    if (!set || count == 0) {
        DeleteHitSet(set);
        count = total = 0;
        return nullptr;
    }
    if (flag == IndexFileSso) {
        if (direct)
            *direct = true;
        return set;
    }
    // The fourth set names nodal entries: their postings are the answer.
    return merge_entries_at(NodalIndex, set, count, total, mask, totals, nullptr);
}

HitSetChunk* LookupDefaultWordKeys(std::uint32_t& count, std::uint32_t& total, PostingTotals* totals,
                                   bool coded)
{
    // Both lookups add into totals of their own, which are put onto the caller's at the end. They
    // are made only when the caller wants totals.
    PostingTotals* fresh = totals ? NewPostingTotals() : nullptr;
    HitSetChunk* result = LookupWordIndexHits(nullptr, count, total, LookupMask, fresh);
    if (coded) {
        char key[4] = {'!', '!', '!', '\0'};
        // With the id set, its code byte replaces the first '!' of the default key, which makes
        // this a second, separate key.
        if (WordClassIds.conjoin)
            key[0] = static_cast<char>(LabelCodeByte(WordClassIds.conjoin));
        std::uint32_t c = 0, t = 0;
        HitSetChunk* more = LookupWordIndexHits(key, c, t, LookupMask, fresh);
        // When the default key found nothing, the second answer is taken over with its own counts;
        // a union is needed only when both have hits.
        if (more && !result) {
            result = more;
            count = c;
            total = t;
        } else if (more) {
            result = UnionHitSets(result, count, total, more, c, t, 2);
        }
    }
    if (totals && fresh)
        for (int j = 0; j < 3; ++j)
            totals->total[j] += fresh->total[j];
    FreePostingTotals(fresh);
    return result;
}

// The lookup stops at the first match and reads no postings. The result is only compared with null
// and not freed, because a scan answers with the shared marker. Without a word index the global
// becomes false.
bool ProbeCodedWordKey()
{
    std::uint32_t count = 0, total = 0;
    int flag = 1;
    const char key[4] = {31, '!', '!', '\0'};
    CodedWordKeys = NodalWordIndex &&
                    LookupIndexKey(NodalWordIndex, key, 7, count, total, flag, 3, nullptr, true) != nullptr;
    return CodedWordKeys;
}

// Both offsets and base are used up. When the offsets cover more than 0.67 of the base, merging
// the entries left out is less work, so those are merged and the sense is turned round. With a
// base of 1000, 800 offsets lead to 200 entries being merged, while 600 offsets are merged as they
// are.
HitSetChunk* MergePatternEntryPostings(HitSetChunk* offsets, std::uint32_t& count, std::uint32_t& total,
                                       HitSetChunk* base, std::uint32_t baseCount, bool complement, int mask,
                                       PostingTotals* totals)
{
    bool finalComplement = complement;
    std::uint32_t n = count;
    if (static_cast<double>(n) > 0.67 * static_cast<double>(baseCount) && base) {
        std::uint32_t baseTotal = 0;
        CountHitSet(base, baseTotal);
        std::uint32_t m = baseCount;
        offsets = SubtractHitSets(base, offsets, m, baseTotal, n, 0);
        n = m;
        // Turning round a request that was already a complement cancels out: with 800 of 1000
        // offsets, the 200 entries left are exactly what is wanted and are returned directly.
        finalComplement = !complement;
    } else {
        DeleteHitSet(base);
    }
    std::uint32_t c = 0, t = 0;
    HitSetChunk* merged = offsets && n > 0
                              ? merge_entries_at(NodalIndex, offsets, c, t, mask, totals, nullptr)
                              : (DeleteHitSet(offsets), nullptr);
    if (!finalComplement) {
        count = c;
        total = t;
        return merged;
    }
    PostingTotals* fresh = totals ? NewPostingTotals() : nullptr;
    // The default key stands for all words, and the merged postings are taken away from its
    // answer. With nothing merged, that full answer stands.
    HitSetChunk* all = LookupWordIndexHits(nullptr, count, total, LookupMask, fresh);
    if (all && merged)
        all = SubtractHitSets(all, merged, count, total, c, 1);
    else
        DeleteHitSet(merged);
    subtract_totals(totals, fresh);
    FreePostingTotals(fresh);
    if (!all || count == 0) {
        DeleteHitSet(all);
        count = total = 0;
        return nullptr;
    }
    return all;
}

HitSetChunk* SearchFragmentIndex(TreeNode* node, std::uint32_t& count, std::uint32_t& total, int mask,
                                 PostingTotals* totals)
{
    count = 0;
    total = 0;
    // These exits come before the match options are switched on, so there is nothing to undo;
    // further down, the function must run through to its end.
    if (!node || !node->word || !CompileWordPattern(node->word) || !node->word->pattern)
        return nullptr;
    WILD_PROP* logic = node->spec ? node->spec->logic : nullptr;
    const std::uint32_t skip = node->spec && (node->spec->optionByte & 4) ? 16 : 0;
    if (logic)
        SetWildTreeMatchOptions(logic, skip, 1);
    WILD_PROP* w = node->word->pattern;
    HitSetChunk* result = nullptr;
    // A word of one plain pattern compiles to a lone leaf: it is its own
    // single alternative (the Part's shape has an operator above it).
    const bool lone = !w->firstChild;
    if (!lone || w->pattern) {
        // Every element of every alternative negated: search the positive form
        // and take the complement.
        bool allNegated = true;
        // A lone leaf has no alternatives to walk, so its own negation bit decides.
        if (lone)
            allNegated = (w->flags & 1) != 0;
        // One element without the negation bit settles it: "not a" or "not b" counts as all
        // negated, "not a" or "b" does not.
        for (ABSTREE* alternative = w->firstChild; alternative && allNegated;
             alternative = alternative->nextSibling)
            for (ABSTREE* element = alternative->firstChild; element; element = element->nextSibling)
                if (!(static_cast<PROPOSITION*>(element)->flags & 1)) {
                    allNegated = false;
                    break;
                }
        // Turns the sense of the whole pattern round. Simplifying may hand back another root, so
        // both w and the node's pattern must be set to it. It runs once before the search and once
        // after, so the node leaves with its first sense.
        auto flip = [&]() {
            w->flags ^= 1;
            if (!lone) {
                w = static_cast<WILD_PROP*>(PROPOSITION::Simplify(w));
                PROPOSITION::WrapLeafChildren(w);
                node->word->pattern = w;
            }
        };
        if (allNegated)
            flip();
        // A single alternative without a FindNonTrivialPattern hit can be looked up as one key.
        // Anything else has to be searched among candidate entries.
        if ((lone || !w->firstChild->nextSibling) && !FindNonTrivialPattern(w)) {
            ABSTREE* leaf = lone ? w : ABSTREE::SoleLeaf(w);
            if (leaf && static_cast<WILD_PROP*>(leaf)->pattern) {
                int flag = 2;
                result = LookupIndexKey(LdbIndex, node, NewQueryOptionWord(), count, total, flag, mask,
                                        totals, false);
            }
        } else {
            std::uint32_t baseCount = 0, baseTotal = 0;
            // A copy is needed because the steps below replace, shrink and finally use up the
            // base: label codes first, then projection onto selection 1, then the pattern, and
            // last the reading of the entries.
            HitSetChunk* base = GetBaseSelection(2, baseCount, baseTotal, true);
            base = LookupLevelCodeHits(base, baseCount, baseTotal, node->label);
            ProjectOntoBaseSelection(base, baseCount, 1);
            if (base) {
                if (lone)
                    base = SearchIndexForLeafPattern(w, 0, base, baseCount, 0);
                else
                    SearchIndexForWildTree(w, 0, base, baseCount, true, false);
                result = QueryIndexHits(node, base, count, total, LdbIndex, mask, totals);
            }
        }
        // The positive form is taken away from the node logic answer: with 500 hits there, 120 of
        // them positive, 380 remain. This search runs before the pattern is turned back.
        if (allNegated) {
            PostingTotals* fresh = totals ? NewPostingTotals() : nullptr;
            std::uint32_t c = 0, t = 0;
            int flag = 2;
            HitSetChunk* all =
                SearchIndexByKind(node, c, t, mask, fresh, false, nullptr, flag, IndexSearchNodeLogic);
            if (all && result)
                all = SubtractHitSets(all, result, c, t, count, 1);
            else
                DeleteHitSet(result);
            result = all;
            count = c;
            total = t;
            if (totals && fresh) {
                // The totals so far belong to the positive form. They are subtracted from the full
                // ones and the difference is copied back, so 500 and 120 leave 380.
                subtract_totals(fresh, totals);
                *totals = *fresh;
            }
            FreePostingTotals(fresh);
            flip();
        }
    }
    if (logic)
        SetWildTreeMatchOptions(logic, skip, 0);
    if (!result || count == 0) {
        // The marker is a shared object and not an allocated set, so it must not reach
        // DeleteHitSet.
        if (result != &KeyFoundMarker)
            DeleteHitSet(result);
        count = total = 0;
        return nullptr;
    }
    return result;
}

// The kind decides what term points to: text for words and variables, a TreeNode for node logic
// and fragments. Only the kinds that call LookupIndexKey here read or write postingsFlag; the
// others leave it as it was.
HitSetChunk* SearchIndexByKind(const void* term, std::uint32_t& count, std::uint32_t& total, int mask,
                               PostingTotals* totals, bool candidateMode, HitSetChunk* preset,
                               int& postingsFlag, int kind)
{
    count = 0;
    total = 0;
    switch (kind) {
        case IndexSearchWord: {
            const auto* text = static_cast<const char*>(term);
            if (!text)
                return nullptr;
            // Without the Ldb index the text itself is the key in the lexical index. With it, the
            // text is wrapped in a temporary node and searched as a fragment.
            if (!LdbIndex)
                return LookupIndexKey(LexicalIndex, text, NewQueryOptionWord(), count, total, postingsFlag,
                                      mask, totals, false);
            TreeNode* node = TreeNode::NewCleared();
            if (!node)
                return nullptr;
            node->ParseFragmentLine("", false);
            node->EnsureFragmentInfo();
            node->word = NewWordRecord();
            HitSetChunk* result = nullptr;
            if (node->word) {
                InitWordFromText(node->word, text, node, nullptr);
                if (node->spec)
                    node->spec->structureByte |= 4;
                result = SearchFragmentIndex(node, count, total, mask, totals);
            }
            // The node serves this one search and is freed with its word record; the hits do not
            // depend on it.
            TreeNode::DeleteTree(node);
            return result;
        }
        case IndexSearchMarkup:
            // Mode 0 leaves the case and accent switches off and lets the scan go on past the
            // first matching key.
            return LookupIndexKey(MarkupIndex, term, 0, count, total, postingsFlag, mask, totals, false);
        case IndexSearchCodedKey:
            return LookupIndexKey(NodalIndex, term, NewQueryOptionWord(), count, total, postingsFlag, mask,
                                  totals, false);
        case IndexSearchNodeLogic:
            return SearchNodeWordIndex(static_cast<TreeNode*>(const_cast<void*>(term)), count, total, mask,
                                       totals, candidateMode);
        case IndexSearchLdbNode:
            return LookupIndexKey(LdbIndex, term, NewQueryOptionWord(), count, total, postingsFlag, mask,
                                  totals, false);
        case IndexSearchFragment:
            // The const is cast away because the search compiles the word and may turn its pattern
            // round while it runs, so the term must be an object that can be changed.
            return SearchFragmentIndex(static_cast<TreeNode*>(const_cast<void*>(term)), count, total, mask,
                                       totals);
        case 6:
        case 7: {
            std::uint32_t t = 0;
            count = CountHitSet(preset, t);
            total = t;
            // The preset itself is returned, not a copy: there is still one set, to be freed once.
            return preset;
        }
        case IndexSearchVariable: {
            HitSetChunk* set = VariableReferenceHits(static_cast<const char*>(term), count);
            total = count;
            return set;
        }
        default: return nullptr;
    }
}

// The key is rewritten in place, from code bytes to the values they stand for. A key shorter than
// three characters, a buffer under four bytes or a second byte below 35 leaves it as it was.
void DecodeRecordKey(char* key, std::size_t size)
{
    if (!key || size < 4 || std::strlen(key) < 3 || static_cast<unsigned char>(key[1]) < 35)
        return;
    TreeNode* node = TreeNode::NewCleared();
    if (!node)
        return;
    // The label and the category must be read from the key before the loop below overwrites its
    // code bytes.
    TreeNode::DecodeLabel(node, key, true);
    CAT* term = GetCategoryById(LabelCodeValue(static_cast<unsigned char>(key[1])));
    // Three leading bytes and the closing zero are set aside: a buffer of 8 has room for 4 slots,
    // filling key[3] to key[6].
    const int slots = term ? std::min(term->SlotCount(), static_cast<int>(size) - 4) : 0;
    for (int i = 0; i < 3; ++i)
        key[i] = static_cast<char>(LabelCodeValue(static_cast<unsigned char>(key[i])) & 0xFF);
    // Each slot: 1 when unset, else the feature's number + 2 (its id + 1).
    for (int s = 0; s < slots; ++s) {
        const std::uint32_t id = node->label ? node->label[LabelFirstSlot + s] : NoValueId;
        // Unset is written as 1 because a 0 would end the key there; an id of 5 becomes 6.
        key[3 + s] = static_cast<char>(id == NoValueId || id == 0 ? 1 : (id + 1) & 0xFF);
    }
    key[3 + slots] = '\0';
    TreeNode::DeleteTree(node);
}

namespace {

// Offsets and their decoded keys, sorted by offset, for the comparison.
using RecordKeys = std::vector<std::pair<std::int32_t, std::string>>;

// The binary search needs the keys sorted by offset. The static string lets a reference be
// returned for a position that is not in the table.
const std::string& key_at(const RecordKeys& keys, SentencePosition p)
{
    static const std::string none;
    auto it = std::lower_bound(keys.begin(), keys.end(), static_cast<std::int32_t>(p),
                               [](const auto& e, std::int32_t v) { return e.first < v; });
    return it != keys.end() && it->first == static_cast<std::int32_t>(p) ? it->second : none;
}

} // namespace

// The hits are offsets into the SID file of NodalIndex. Each key is read and decoded once into a
// table, and the sort then compares the table's texts instead of going back to the file. Without
// the index or its file the order stays as it is.
void SortHitsByRecordKey(HitSetChunk*& set)
{
    if (!set || !NodalIndex)
        return;
    std::FILE* sid = OpenIndexDataFile(NodalIndex, IndexFileSid);
    if (!sid)
        return;
    const long size = CachedIndexFileSize(NodalIndex, IndexFileSid);
    // The max keeps a negative slot count from turning into a huge unsigned width. With 10 slots,
    // up to 14 characters of a key are compared.
    const std::size_t width = static_cast<std::size_t>(std::max(MaxSlotCount, 0)) + 4;
    RecordKeys keys;
    for (HitSetChunk* c = set; c; c = c->next)
        for (std::uint32_t i = 0; i < c->used; ++i) {
            const auto offset = static_cast<std::int32_t>(c->positions[i]);
            char key[MaxIndexKeyLength + 1] = "";
            // An offset outside the file is not read, but it still gets a table row, so each hit
            // has one.
            if (offset >= 0 && offset < size && std::fseek(sid, offset, SEEK_SET) == 0) {
                ReadSidKey(sid, key, sizeof key);
                DecodeRecordKey(key, sizeof key);
            }
            keys.emplace_back(offset, std::string(key, std::min(std::strlen(key), width)));
        }
    // This must come before the hits are sorted, as key_at searches by offset.
    std::sort(keys.begin(), keys.end());
    // The records' keys are found by offset: an address no longer fits a position.
    SortHitPositions(
        set,
        [](SentencePosition a, SentencePosition b, void* context) {
            const auto& table = *static_cast<const RecordKeys*>(context);
            // Less than zero, not "at most": equal keys must not count as before each other, or
            // the ordering would contradict itself.
            return CompareByKeyOrder(key_at(table, a).c_str(), key_at(table, b).c_str()) < 0;
        },
        &keys);
}
