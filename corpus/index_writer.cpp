// index_writer.cpp: writing the four files of an index.
#include "corpus/index_writer.h"

#include "core/errors.h"
#include "corpus/corpus_index.h"
#include "corpus/hitset.h"
#include "corpus/hitset_encoding.h"
#include "corpus/index_hash.h"
#include "corpus/index_sid_reader.h"
#include "platform/file_replace.h"

#include <algorithm>

namespace {

// The text encoding of a set of postings.
void append_postings(std::string& out, const IndexPostings& postings)
{
    HitSetChunk* set = NewHitSet();
    HitSetChunk* last = nullptr;
    std::uint32_t total = 0;
    for (const auto& [position, count] : postings) {
        if (ReserveHitSetSlot(set, last) < 0)
            break;
        const std::uint32_t i = last->used++;
        last->positions[i] = position;
        last->counts[i] = count;
        // Each chunk keeps the total of its own counts, beside the total of the whole set that the
        // encoder is given.
        last->total += count;
        total += count;
    }
    AppendHitSetText(out, set, static_cast<std::uint32_t>(postings.size()), total);
    DeleteHitSet(set);
}

bool write_file(const std::string& path, const std::string& bytes)
{
    FileReplacement replacement(path.c_str());
    // Empty text skips the write but is still committed as an empty file, as for an SSI file
    // without any sets. A short write counts as a failure.
    if (!replacement.file() ||
        (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), replacement.file()) != bytes.size())) {
        ShowErrorf("Could not write file \"%s\".", path.c_str());
        return false;
    }
    if (replacement.Commit() != FileStatus::Ok) {
        ShowErrorf("Could not write file \"%s\".", path.c_str());
        return false;
    }
    return true;
}

} // namespace

bool WriteSortOrderFile(const char* folder, const std::vector<SentencePosition>& sentences,
                        std::uint64_t& bytes)
{
    std::vector<std::int32_t> keys(sentences.size());
    // The keys are ranks from 1, so the sentence at index 0 gets key 1.
    for (std::size_t i = 0; i < keys.size(); ++i)
        keys[i] = static_cast<std::int32_t>(i + 1);
    std::string text;
    AppendKeyedHitSetText(text, sentences.data(), keys.data(), static_cast<std::uint32_t>(sentences.size()));
    if (!write_file(std::string(folder) + "\\sort.SID", text))
        return false;
    // Added to the caller's sum, not assigned, so the variable must be set before the first call.
    bytes += text.size();
    return true;
}

IndexPostings UnitePostings(const IndexPostings& a, const IndexPostings& b)
{
    // Both lists must be in ascending order of position. (3,1),(7,2) with (7,1),(9,4) gives
    // (3,1),(7,3),(9,4).
    IndexPostings out;
    out.reserve(a.size() + b.size());
    std::size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        // The end tests come first so that neither list is read past its end; the last branch is
        // reached only with two equal positions.
        if (j >= b.size() || (i < a.size() && a[i].first < b[j].first))
            out.push_back(a[i++]);
        else if (i >= a.size() || b[j].first < a[i].first)
            out.push_back(b[j++]);
        else {
            out.emplace_back(a[i].first, a[i].second + b[j].second);
            ++i, ++j;
        }
    }
    return out;
}

IndexWriter::IndexWriter(int kind, bool listsInSso) : kind_(kind), listsInSso_(listsInSso)
{
    // The slots per bucket enter every slot number, and both sizes set the length of the IDX file,
    // so they must stay fixed once records are added.
    switch (kind) {
        case KeyKindNodeWord:
        case KeyKindWord: buckets_ = LetterKeyBuckets, slots_ = LetterKeySlots; break;
        case KeyKindCode:
        case KeyKindText: buckets_ = CodeKeyBuckets, slots_ = CodeKeySlots; break;
        default: buckets_ = NumberKeyBuckets, slots_ = NumberKeySlots; break;
    }
}

bool IndexWriter::Add(const std::string& key, std::uint32_t bucket, std::uint32_t slot,
                      const IndexPostings (&lists)[3], const IndexPostings& fourth, int lineGroup)
{
    if (bucket >= buckets_ || slot >= slots_)
        return false;
    // These bytes would end the key or its line early when the SID file is read back, so such a
    // key is refused as a whole.
    for (unsigned char c : key)
        if (c == SidKeyEnd || c == 255 || c == 0 || c == '\n' || c == '\r')
            return false;
    // Bucket and slot become one number: with 10 slots per bucket, bucket 2 and slot 3 give 23.
    // The lists are copied, so the caller may reuse its own.
    Record record{key, bucket * slots_ + slot, lineGroup, {lists[0], lists[1], lists[2]}, fourth};
    records_.push_back(std::move(record));
    return true;
}

bool IndexWriter::Add(const std::string& key, const IndexPostings (&lists)[3], const IndexPostings& fourth)
{
    std::uint32_t bucket = 0, slot = 0;
    switch (kind_) {
        case KeyKindCode: slot = HashCodeKey(key.c_str(), bucket); break;
        case KeyKindText: slot = HashTextKey(key.c_str(), bucket); break;
        case KeyKindWord: slot = HashWordKey(key.c_str(), bucket); break;
        case KeyKindNumber: slot = HashNumberKey(key.c_str(), bucket); break;
        // KeyKindNodeWord and KeyKindDitto end here too; their keys must come through the overload
        // that is given the bucket and slot.
        default: return false;
    }
    return Add(key, bucket, slot, lists, fourth);
}

bool IndexWriter::Write(const char* folder, const char* stem)
{
    std::string ssi, sso, sid, idx;
    std::string& listFile = listsInSso_ ? sso : ssi;
    // The records by slot, each slot keeping the order of adding.
    std::vector<std::size_t> order(records_.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorting numbers instead of the records leaves records_ in the order of adding, which
    // recordOffsets_ follows as well.
    std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
        return records_[a].slotNumber < records_[b].slotNumber;
    });
    recordOffsets_.assign(records_.size(), -1);
    // A slot left at -1 has no keys and becomes an empty line in the IDX file.
    std::vector<std::int64_t> slotOffsets(static_cast<std::size_t>(buckets_) * slots_, -1);
    auto number = [](std::string& out, std::int64_t value) {
        // A lone "-" is what ReadSidNumber turns back into -1, the sign of a missing list.
        if (value < 0)
            out += '-';
        else
            out += std::to_string(value);
    };
    for (std::size_t k = 0; k < order.size();) {
        const std::uint32_t slotNumber = records_[order[k]].slotNumber;
        std::size_t end = k;
        while (end < order.size() && records_[order[end]].slotNumber == slotNumber)
            ++end;
        // Taken before the count is written, since OpenSidSlotList expects the count at the slot's
        // offset.
        slotOffsets[slotNumber] = static_cast<std::int64_t>(sid.size());
        sid += std::to_string(end - k);
        sid += '|';
        for (std::size_t r = k; r < end; ++r) {
            const Record& record = records_[order[r]];
            std::int64_t offsets[3] = {-1, -1, -1};
            for (int j = 0; j < 3; ++j)
                if (!record.lists[j].empty()) {
                    // The size before appending is the place where the set will start.
                    offsets[j] = static_cast<std::int64_t>(listFile.size());
                    append_postings(listFile, record.lists[j]);
                }
            std::int64_t fourth = -1;
            if (!record.fourth.empty()) {
                // A fourth set equal to a list already in the SSI file is not written twice.
                for (int j = 0; j < 3 && !listsInSso_ && fourth < 0; ++j)
                    if (offsets[j] >= 0 && record.lists[j] == record.fourth)
                        fourth = offsets[j];
                if (fourth < 0) {
                    fourth = static_cast<std::int64_t>(ssi.size());
                    append_postings(ssi, record.fourth);
                }
            }
            // The offset of the key's first byte, stored under the record's number in the order of
            // adding, not its place in the file.
            recordOffsets_[order[r]] = static_cast<std::int32_t>(sid.size());
            // A slot with the one key "ab", its list 0 at offset 0 and no other set, reads "1|ab",
            // the end byte, then "0 - - -" and a line end.
            sid += record.key;
            sid += static_cast<char>(SidKeyEnd);
            for (int j = 0; j < 3; ++j) {
                number(sid, offsets[j]);
                sid += ' ';
            }
            number(sid, fourth);
            // Only neighbours in the same slot with the same group of 0 or more share a line.
            // Groups 4, 4, -1 give a space after the first record and a line end after the other
            // two.
            const bool sameLine =
                r + 1 < end && record.lineGroup >= 0 && records_[order[r + 1]].lineGroup == record.lineGroup;
            sid += sameLine ? ' ' : '\n';
        }
        k = end;
    }
    // The number of slots, then one line for each. Three slots with only the middle one used, at
    // offset 0, give "3", an empty line, "0" and an empty line.
    idx = std::to_string(slotOffsets.size()) + "\n";
    for (std::int64_t offset : slotOffsets) {
        if (offset >= 0)
            idx += std::to_string(offset);
        idx += '\n';
    }
    // Offsets are read back as signed 32-bit numbers. The test comes before the first file is
    // written, so an index that is too large replaces nothing.
    if (sid.size() > 0x7FFFFFFF || ssi.size() > 0x7FFFFFFF || sso.size() > 0x7FFFFFFF) {
        ShowErrorf("The index \"%s\" is too large to be written.", stem);
        return false;
    }
    const std::string base = std::string(folder) + "\\" + stem + ".";
    bool ok = write_file(base + "IDX", idx) && write_file(base + "SID", sid) && write_file(base + "SSI", ssi);
    if (ok && listsInSso_)
        ok = write_file(base + "SSO", sso);
    bytes_ = idx.size() + sid.size() + ssi.size() + sso.size();
    return ok;
}
