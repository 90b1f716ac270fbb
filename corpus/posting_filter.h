// posting_filter.h: sentence postings of the corpus indexes read narrowed to
// the sentences a search still wants. While a filter is installed, the
// readers of sentence postings (the lists of a key's entries, the merge of
// many entries' lists) keep only the wanted sentences, with the counts a
// whole read would give them there: the answer is the whole answer
// intersected with the wanted set. Sets of entry offsets are never narrowed.
//
// Every posting is still decoded whole, from a mapping of its file, so a
// damaged set is found as before; one that is anything but a whole, sound
// set is read again by the ordinary reader, which says what is wrong with it
// and gives what it gives.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "corpus/sentence_position.h"

struct CorpusIndex;
struct HitSetChunk;
struct IndexEntry;

struct PostingFilterState;

// Installs a filter of the readers for its lifetime (one at a time: an
// inner scope stands aside while an outer one is installed). It wants
// nothing until Narrow is called: the readers then read whole.
class PostingFilterScope {
public:
    PostingFilterScope();
    ~PostingFilterScope();
    PostingFilterScope(const PostingFilterScope&) = delete;
    PostingFilterScope& operator=(const PostingFilterScope&) = delete;

    // The wanted sentences become the positions of the set (copied; counts
    // do not matter); none or an empty set lifts the filter.
    void Narrow(const HitSetChunk* wanted);
    // Lifts the filter: the readers read whole again.
    void Widen();
    // The number of wanted sentences, 0 when the readers read whole.
    std::uint32_t WantedCount() const;
    // See ScopedIndexStream.
    std::FILE* IndexStream(CorpusIndex* index, int which);

private:
    std::unique_ptr<PostingFilterState> state_;
    bool installed_ = false;
};

// Whether a filter narrows the readers now.
bool PostingFilterActive();

// One posting list of sentences at the offset of the index's data file,
// narrowed: ReadPostingsAt's set intersected with the wanted sentences (its
// counts), with its entry count and the sum of its counts. False, with
// nothing done, when no filter narrows or the file cannot be mapped.
bool ReadWantedPostingsAt(CorpusIndex* index, std::int32_t offset, int which, HitSetChunk*& set,
                          std::uint32_t& count, std::uint32_t& total);

// MergeEntryPostings of the entries (without posting totals) narrowed to the
// wanted sentences: the lists the mask selects, read from the index's data
// file `which` (open as `stream`), with counts summed as the whole merge sums
// them, including its dense way for long lists. The entries are freed. False,
// with the list untouched, when no filter narrows or the file cannot be mapped.
bool MergeWantedEntryPostings(CorpusIndex* index, int which, std::FILE* stream, IndexEntry* list,
                              HitSetChunk*& result, std::uint32_t& count, std::uint32_t& total, int mask);

// A stream over the index's data file (IndexFileSso, ...Sid or ...Ssi)
// mapped for the installed scope while it narrows: the same bytes as the
// file, without a system call per seek. The scope closes it; none while
// nothing narrows or when the file cannot be mapped.
std::FILE* ScopedIndexStream(CorpusIndex* index, int which);

// The number of sentences of the corpus as the header of its set of all
// sentences gives it; 0 when it cannot be read.
std::uint32_t CorpusSentenceEstimate();
