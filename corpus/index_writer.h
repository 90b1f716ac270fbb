// index_writer.h: writing one index (its IDX, SID, SSI and, for an index whose
// posting lists live apart, SSO file) from records the caller collects: the
// corpus builder writes every index of a corpus through it, and tests write
// small indexes with it.
//
// A record is a key, the bucket and slot its key hashes to, posting lists 0
// to 2 and a fourth set, each a list of (position, count) in ascending order
// (empty: no such list, written "-"). Records of one slot are written in the
// order they were added; records that share a line group (the records of one
// word in a word index) share one line of the SID file. A record's offset is
// the SID offset of the first byte of its key, which the sets of other
// indexes name.
#pragma once

#include "corpus/sentence_position.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using IndexPostings = std::vector<std::pair<SentencePosition, std::uint32_t>>;

// a ∪ b with counts added (both ascending).
IndexPostings UnitePostings(const IndexPostings& a, const IndexPostings& b);

// Writes "<folder>\\sort.SID": every sentence of the corpus in reading
// order, each keyed by its ordinal from 1, in the keyed encoding. False when
// it could not be written (the message has been shown); `bytes` grows by the
// file's size.
bool WriteSortOrderFile(const char* folder, const std::vector<SentencePosition>& sentences,
                        std::uint64_t& bytes);

class IndexWriter {
public:
    // An index of the key kind (its bucket and slot counts); posting lists 0
    // to 2 go to the SSO file when `listsInSso`, else to the SSI file.
    IndexWriter(int kind, bool listsInSso);

    // Adds a record at the bucket and slot; false (and nothing added) for a
    // key holding a byte that ends keys (135, 255), a line end or 0, or a slot
    // outside the table.
    bool Add(const std::string& key, std::uint32_t bucket, std::uint32_t slot,
             const IndexPostings (&lists)[3], const IndexPostings& fourth, int lineGroup = -1);
    // The same, hashed by the kind's own hash of the key text (kinds 1, 2, 4, 10).
    bool Add(const std::string& key, const IndexPostings (&lists)[3], const IndexPostings& fourth);

    // Writes "<folder>\\<stem>.IDX" and its data files, each replaced whole;
    // false when one could not be written (the message has been shown).
    bool Write(const char* folder, const char* stem);
    // After Write: the SID offset of each record, in the order they were added.
    const std::vector<std::int32_t>& RecordOffsets() const { return recordOffsets_; }
    // After Write: the bytes of the files written.
    std::uint64_t BytesWritten() const { return bytes_; }
    std::size_t RecordCount() const { return records_.size(); }

private:
    struct Record {
        std::string key;
        std::uint32_t slotNumber;
        int lineGroup;
        IndexPostings lists[3];
        IndexPostings fourth;
    };
    int kind_;
    bool listsInSso_;
    std::uint32_t buckets_;
    std::uint32_t slots_;
    std::vector<Record> records_;
    std::vector<std::int32_t> recordOffsets_;
    std::uint64_t bytes_ = 0;
};
