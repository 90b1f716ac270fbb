// compact_tree_file.cpp: writing and reading the compact tree file of a text.
#include "corpus/compact_tree_file.h"

#include "core/byte_hash.h"
#include "core/charlist.h"
#include "corpus/text_lists.h"
#include "corpus/tree_label_cache.h"
#include "corpus/tree_node.h"
#include "corpus/tree_reader.h"
#include "corpus/tree_reader_state.h"
#include "corpus/tree_records.h"
#include "platform/file_mapping.h"
#include "platform/file_streams.h"
#include "platform/file_syscalls.h"
#include "platform/file_system.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace {

// File layout, in order: a 48-byte header, one 16-byte entry per tree, one 8-byte entry per label,
// the label texts with their zero bytes, then the tree records. Positions stored in the header and
// the tables count from the start of the file.
constexpr char kMagic[4] = {'V', 'C', 'T', 'F'};
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kHeaderSize = 48;
constexpr std::size_t kTreeEntrySize = 16;
constexpr std::size_t kLabelEntrySize = 8;
// Deeper than any tree line's indentation can sensibly be; a larger number is
// damage.
constexpr std::uint32_t kMostIndent = 1u << 20;

// Header fields by their byte offset.
constexpr std::size_t kAtVersion = 4, kAtTreeFileSize = 8, kAtTreeCount = 16, kAtLabelCount = 20,
                      kAtTreeTable = 24, kAtLabelTable = 28, kAtRecords = 32, kAtZero = 36, kAtCheck = 40;

// A check of the bytes, eight at a step.
std::uint64_t check_bytes(const unsigned char* data, std::size_t size)
{
    return HashBytes(data, size, 0x5bd1e995u);
}

// The check of the header (up to its check field) and the tables.
std::uint64_t tables_check(const unsigned char* data, std::size_t records)
{
    // The check field itself lies in bytes 40 to 47, between the two ranges, so it can be filled
    // in last without changing what it checks. The subtraction needs records to be at least
    // kHeaderSize; Open tests that before it calls this.
    return check_bytes(data, kAtCheck) * 31 + check_bytes(data + kHeaderSize, records - kHeaderSize);
}

std::uint32_t record_check(const unsigned char* data, std::size_t size)
{
    // The tree table has 32 bits for a record's check, so the low half of the hash is kept. Writer
    // and reader must both come through here to agree.
    return static_cast<std::uint32_t>(check_bytes(data, size));
}

// ---- writing ----

void put_u32(std::string& out, std::size_t at, std::uint32_t value)
{
    // The lowest byte goes first whatever the machine's byte order. The four bytes must already
    // exist in `out`, since this overwrites and never appends.
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

void put_u64(std::string& out, std::size_t at, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Writes seven bits a byte, lowest group first, with the top bit set on each byte that has a
// successor. 300 becomes 0xAC 0x02: its low seven bits are 0x2C, marked with 0x80, and 300 >> 7 is
// 2. RecordCursor::Number reverses it.
void append_number(std::string& out, std::uint32_t value)
{
    while (value >= 0x80) {
        out.push_back(static_cast<char>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

// The length saves the reader a search for the end, and the zero byte, not counted in the length,
// lets the reader pass the text on as a C string straight from the file's bytes.
void append_text(std::string& out, std::string_view text)
{
    append_number(out, static_cast<std::uint32_t>(text.size()));
    out.append(text);
    out.push_back('\0');
}

// A text list's text, when a list made from it by AppendToCharList is the
// same list: no zero byte, and words each followed by one blank. An empty
// text stands for no list; an empty list (a text line the reader found
// nothing in) cannot be kept.
bool list_text(const DLLIST* list, std::string& text)
{
    text.clear();
    if (!list)
        return true;
    text = TextListString(list);
    // The shortest text that passes is one character and its blank. A text ending in two blanks
    // fails, and the tree it belongs to is then not kept.
    return text.find('\0') == std::string::npos && text.size() >= 2 && text.back() == ' ' &&
           text[text.size() - 2] != ' ';
}

// Turns trees read from a text stream into records, one Write per tree. The label table is shared
// by all the trees of one writer, so a label used in many trees is stored once and records name it
// by its index.
class RecordWriter {
public:
    // Appends the record of the tree at the stream's position to `out`;
    // false (with `out` as it was) when the tree cannot be kept.
    bool Write(std::FILE* in, std::string& out);
    const std::vector<std::string>& labels() const { return labels_; }

private:
    bool add_node(const TreeNode* line_node, const std::string& line);
    std::uint32_t label_index(std::string_view text);

    std::string record_;
    // Counts the nodes in record_; it is put in front of them once the tree has been read to its
    // end.
    std::uint32_t nodes_ = 0;
    std::vector<std::string> labels_;
    std::unordered_map<std::string, std::uint32_t> label_ids_;
};

// Indices are handed out in order of first use and equal the label's place in labels_, which later
// becomes its place in the file's label table.
std::uint32_t RecordWriter::label_index(std::string_view text)
{
    auto [at, added] = label_ids_.try_emplace(std::string(text), static_cast<std::uint32_t>(labels_.size()));
    if (added)
        labels_.emplace_back(text);
    return at->second;
}

// Appends one node: indentation, the text before the line, a tag, and what the tag calls for. Tag
// 0 is followed by the whole line; any other tag is 1 + 2 * label, plus 1 when a word follows.
// Label 5 with a word gives 12, and the reader gets back (12 - 1) >> 1 = 5 with the low bit of 11
// set.
bool RecordWriter::add_node(const TreeNode* line_node, const std::string& line)
{
    // The line parsers read a line up to its first zero byte.
    std::string before;
    // The indentation limit is the one the readers apply, so a node written here is not refused
    // there for its indentation. All these tests come before the first append.
    if (line.find('\0') != std::string::npos || line_node->number < 0 ||
        static_cast<std::uint32_t>(line_node->number) > kMostIndent ||
        !list_text(line_node->textBefore, before))
        return false;
    append_number(record_, static_cast<std::uint32_t>(line_node->number));
    append_text(record_, before);
    const char* word = nullptr;
    const std::size_t length = PlainTreeLineLabelLength(line.c_str(), word);
    // The last closing brace ends the word, so a brace inside the word stays part of it. Without a
    // closing brace the line is kept whole.
    const char* close = word ? std::strrchr(word + 1, '}') : nullptr;
    if (length == 0 || (word && !close)) {
        append_number(record_, 0);
        append_text(record_, line);
    } else {
        const std::uint32_t label = label_index(std::string_view(line.data(), length));
        append_number(record_, 1 + 2 * label + (word ? 1 : 0));
        if (word)
            append_text(record_, std::string_view(word + 1, static_cast<std::size_t>(close - word - 1)));
    }
    ++nodes_;
    return true;
}

// Reads the lines of one tree as ReadTree does, keeping each.
bool RecordWriter::Write(std::FILE* in, std::string& out)
{
    record_.clear();
    nodes_ = 0;
    // Marks where this tree's new labels begin, so that a failure can take back exactly those.
    const std::size_t labels_before = labels_.size();
    ResetTreeReader();
    // Tells the end of the stream from a tree by reading one byte and putting it back; the line
    // reader then starts at the tree's first byte.
    const int c = std::fgetc(in);
    if (c == EOF)
        return false;
    std::ungetc(c, in);
    TreeNode* scratch = TreeNode::NewCleared();
    if (!scratch)
        return false;
    std::string line = ReadTreeLine(scratch, in);
    bool ok = !line.empty() && add_node(scratch, line);
    std::string after;
    while (ok && !ReaderTreeEnded) {
        line = ReadTreeLine(scratch, in);
        // An empty line here means that the tree ended with no further node. The text gathered on
        // the way belongs after the tree and goes into the record's head.
        if (line.empty()) {
            ok = list_text(scratch->textBefore, after);
            break;
        }
        ok = add_node(scratch, line);
    }
    // One scratch node serves all the lines, so its last text list is freed here. Clearing the
    // pointer keeps DeleteTree from meeting a list that is already gone.
    DLLIST::DeleteList(scratch->textBefore);
    scratch->textBefore = nullptr;
    TreeNode::DeleteTree(scratch);
    if (!ok) {
        // Labels only this tree named are forgotten again, so that the table
        // holds no text nothing refers to.
        for (std::size_t i = labels_before; i < labels_.size(); ++i)
            label_ids_.erase(labels_[i]);
        labels_.resize(labels_before);
        return false;
    }
    // The node count and the closing text are known only now but come first in the record, which
    // is why the nodes were gathered apart. A single node with label 0, no word, no indentation
    // and no texts takes seven bytes: 1, 0, 0 for the head, then 0, 0, 0, 1.
    std::string head;
    append_number(head, nodes_);
    append_text(head, after);
    out += head;
    out += record_;
    return true;
}

// ---- reading ----

std::uint32_t get_u32(const unsigned char* p)
{
    // Put together byte by byte, so the position needs no alignment and the machine's byte order
    // does not matter. The caller must have made sure that four bytes are there.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint64_t get_u64(const unsigned char* p)
{
    return static_cast<std::uint64_t>(get_u32(p)) | static_cast<std::uint64_t>(get_u32(p + 4)) << 32;
}

// A record's check verdict, kept per tree.
constexpr std::uint8_t kUntested = 0, kSound = 1, kDamaged = 2;

// One row of the tree table: the tree's offset in the tree file, then its record's position, size
// and check. While a file is being made, `record` counts from the first record; in the finished
// file it counts from the start of the file.
struct TreeEntry {
    std::uint32_t offset;
    std::uint32_t record;
    std::uint32_t size;
    std::uint32_t check;
};

// A cursor over one record; every read is bounded by the record's end.
class RecordCursor {
public:
    RecordCursor(const unsigned char* begin, const unsigned char* end) : p_(begin), end_(end) {}

    // Reads what append_number wrote; false when the record ends in the middle of a number or the
    // number does not fit 32 bits. After a failure the cursor may have moved, so the caller gives
    // up the whole record.
    bool Number(std::uint32_t& value)
    {
        // Most numbers of a record (indentations, lengths, tags) fit one byte.
        if (p_ < end_ && *p_ < 0x80) {
            value = *p_++;
            return true;
        }
        value = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            if (p_ >= end_)
                return false;
            const unsigned char byte = *p_++;
            // The fifth byte has room for only the top four of the 32 bits. A larger value, which
            // includes one with its continuation bit set, would overflow.
            if (shift == 28 && byte > 0x0F)
                return false;
            value |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
            if (!(byte & 0x80))
                return true;
        }
        return false;
    }
    // A text with its zero byte; `length` excludes it.
    bool Text(const char*& text, std::uint32_t& length)
    {
        // Equality fails too, because the zero byte needs one more place than the length. The text
        // returned points into the record and is not copied.
        if (!Number(length) || static_cast<std::size_t>(end_ - p_) <= length || p_[length] != 0)
            return false;
        text = reinterpret_cast<const char*>(p_);
        p_ += length + 1;
        return true;
    }
    bool AtEnd() const { return p_ == end_; }

private:
    const unsigned char* p_;
    const unsigned char* end_;
};

} // namespace

// An open compact file: tree and label tables checked by Open, and records checked and decoded on
// demand. data_ and labels_ point into the caller's bytes, which must stay in place as long as the
// object is used.
class CompactTreeFile {
public:
    bool Open(const unsigned char* data, std::size_t size, std::uint64_t tree_file_size);
    TreeNode* Read(long offset, WordRecord*& first_word);
    std::size_t TreeCount() const { return trees_.size(); }
    bool Nodes(long offset, std::vector<CompactNodeView>& nodes);
    std::size_t LabelCount() const { return labels_.size(); }
    std::string_view LabelText(std::uint32_t index) const
    {
        return index < labels_.size() ? labels_[index] : std::string_view();
    }
    const CachedLabel* Label(std::uint32_t index) { return label(index); }
    std::uint64_t Serial() const { return serial_; }

    // Set only for a file opened by path, after Open has succeeded; until then the opener must
    // unmap the bytes itself.
    MappedBytes mapping;

private:
    const TreeEntry* find(long offset);
    bool sound(const TreeEntry* entry);
    const CachedLabel* label(std::uint32_t index);
    TreeNode* decode(RecordCursor& cursor);

    const unsigned char* data_ = nullptr;
    std::vector<TreeEntry> trees_;
    // Per tree: whether its record's check has been tested, and the verdict.
    // The mapping does not change while the file is open, so each record is
    // tested once, not at every read.
    std::vector<std::uint8_t> verdicts_;
    std::vector<std::string_view> labels_;
    // Cache entries already looked up, by label index; nullptr means not looked up yet. They
    // belong to the label cache and count only for the cache epoch noted in epoch_.
    std::vector<const CachedLabel*> resolved_;
    std::uint64_t epoch_ = 0;
    std::size_t next_ = 0; // where the next lookup looks first: sentences mostly come in order
    std::uint64_t serial_ = 0;
};

namespace {
// Raised before use, so the first file gets 1 and 0 remains the answer for no file.
std::uint64_t LastCompactFileSerial = 0;
} // namespace

bool CompactTreeFile::Open(const unsigned char* data, std::size_t size, std::uint64_t tree_file_size)
{
    // The header must name the exact size of the tree file it was made from, so a tree file that
    // has grown or shrunk is not served from old records.
    if (!data || size < kHeaderSize || std::memcmp(data, kMagic, 4) != 0 ||
        get_u32(data + kAtVersion) != kVersion || get_u64(data + kAtTreeFileSize) != tree_file_size ||
        get_u32(data + kAtZero) != 0)
        return false;
    // The 32-bit fields are widened to 64 bits so that the sums and products below cannot wrap
    // round and slip past the limits.
    const std::uint64_t tree_count = get_u32(data + kAtTreeCount);
    const std::uint64_t label_count = get_u32(data + kAtLabelCount);
    const std::uint64_t tree_table = get_u32(data + kAtTreeTable);
    const std::uint64_t label_table = get_u32(data + kAtLabelTable);
    const std::uint64_t records = get_u32(data + kAtRecords);
    if (records > size || records < kHeaderSize || tree_table < kHeaderSize ||
        tree_table + tree_count * kTreeEntrySize > records || label_table < kHeaderSize ||
        label_table + label_count * kLabelEntrySize > records)
        return false;
    // Hashing comes after the range tests, since it reads up to `records`, and before the tables
    // are used to size the vectors.
    if (tables_check(data, records) != get_u64(data + kAtCheck))
        return false;
    trees_.resize(tree_count);
    for (std::size_t i = 0; i < tree_count; ++i) {
        const unsigned char* p = data + tree_table + i * kTreeEntrySize;
        TreeEntry& entry = trees_[i];
        entry = {get_u32(p), get_u32(p + 4), get_u32(p + 8), get_u32(p + 12)};
        // Each record must lie wholly in the record area, and the offsets must rise strictly,
        // because find searches them by halving.
        if (entry.record < records || static_cast<std::uint64_t>(entry.record) + entry.size > size ||
            (i > 0 && entry.offset <= trees_[i - 1].offset))
            return false;
    }
    verdicts_.assign(tree_count, kUntested);
    labels_.resize(label_count);
    for (std::size_t i = 0; i < label_count; ++i) {
        const unsigned char* p = data + label_table + i * kLabelEntrySize;
        const std::uint64_t at = get_u32(p);
        const std::uint64_t length = get_u32(p + 4);
        // The text's zero byte must also lie before the records, hence >= and not >. A length of 0
        // is refused, as the writer gives an index only to labels that have text.
        if (length == 0 || at < kHeaderSize || at + length >= records || data[at + length] != 0)
            return false;
        labels_[i] = std::string_view(reinterpret_cast<const char*>(data + at), length);
    }
    resolved_.assign(label_count, nullptr);
    data_ = data;
    // Taken as the last step, so a file that is refused uses up no serial number.
    serial_ = ++LastCompactFileSerial;
    return true;
}

// Tries the entry after the last one found, then the last one again, and only then searches the
// table. A search that finds nothing leaves next_ alone, so one unknown offset does not disturb
// reading in order.
const TreeEntry* CompactTreeFile::find(long offset)
{
    if (offset < 0)
        return nullptr;
    if (next_ < trees_.size() && trees_[next_].offset == offset)
        return &trees_[next_++];
    if (next_ > 0 && next_ <= trees_.size() && trees_[next_ - 1].offset == offset)
        return &trees_[next_ - 1];
    auto at = std::lower_bound(trees_.begin(), trees_.end(), offset,
                               [](const TreeEntry& entry, long value) { return entry.offset < value; });
    if (at == trees_.end() || at->offset != offset)
        return nullptr;
    next_ = static_cast<std::size_t>(at - trees_.begin()) + 1;
    return &*at;
}

bool CompactTreeFile::sound(const TreeEntry* entry)
{
    std::uint8_t& verdict = verdicts_[static_cast<std::size_t>(entry - trees_.data())];
    if (verdict == kUntested)
        verdict = record_check(data_ + entry->record, entry->size) == entry->check ? kSound : kDamaged;
    return verdict == kSound;
}

const CachedLabel* CompactTreeFile::label(std::uint32_t index)
{
    if (index >= labels_.size())
        return nullptr;
    if (const CachedLabel* entry = resolved_[index])
        return entry;
    const CachedLabel* entry = CachedLabelOfText(labels_[index]);
    // Keeping this entry may have made the cache forget the others.
    if (LabelCacheEpoch() != epoch_) {
        // The entries held came from an earlier epoch. They are dropped before the new entry is
        // stored, so that the new one survives.
        std::fill(resolved_.begin(), resolved_.end(), nullptr);
        epoch_ = LabelCacheEpoch();
    }
    resolved_[index] = entry;
    return entry;
}

// Builds the tree node by node in the order of its lines. Any damage ends the attempt with
// everything built so far freed and nullptr returned, so the caller never gets half a tree. A
// count that is too large fails once the cursor runs out of bytes.
TreeNode* CompactTreeFile::decode(RecordCursor& cursor)
{
    std::uint32_t count = 0, length = 0;
    const char* after = nullptr;
    if (!cursor.Number(count) || count == 0 || !cursor.Text(after, length))
        return nullptr;
    ResetTreeReader();
    TreeNode* root = TreeNode::NewCleared();
    if (!root)
        return nullptr;
    TreeNode* previous = nullptr;
    for (std::uint32_t i = 0; i < count; ++i) {
        TreeNode* node = i == 0 ? root : TreeNode::NewCleared();
        // The reads are chained so that the first failure skips the rest; the cursor has then lost
        // its place and nothing after it would mean anything.
        std::uint32_t indent = 0, tag = 0;
        const char* before = nullptr;
        const char* text = nullptr;
        bool ok = node && cursor.Number(indent) && indent <= kMostIndent && cursor.Text(before, length) &&
                  cursor.Number(tag);
        if (ok) {
            if (length > 0)
                AppendToCharList(node->textBefore, before);
            node->number = static_cast<std::int32_t>(indent);
            if (tag == 0) {
                ok = cursor.Text(text, length) && length > 0 && node->ParseTreeLine(text) != 0;
            } else {
                // Undoes the tag sum: tag 11 gives label 5 alone, tag 12 gives label 5 and a word.
                // With no word, `text` is still nullptr when it is handed on.
                const CachedLabel* entry = label((tag - 1) >> 1);
                ok = entry && (!((tag - 1) & 1) || cursor.Text(text, length)) &&
                     ApplyPlainTreeLine(node, *entry, text);
            }
        }
        if (!ok) {
            // This node is not attached to the tree yet, so deleting the root would not reach it.
            // The first node is the root itself and must not be deleted twice.
            if (node != root)
                TreeNode::DeleteTree(node);
            TreeNode::DeleteTree(root);
            return nullptr;
        }
        if (i == 0) {
            // The first line has no parent to be measured against, so a root whose line was
            // indented by 3 still stands at level 0.
            if (root->number > 0)
                root->number = 0;
        } else {
            AttachNodeByIndent(node, previous);
        }
        previous = node;
    }
    // Bytes left over mean that the count and the contents disagree, and the record is refused
    // even though each node could be read.
    if (!cursor.AtEnd()) {
        TreeNode::DeleteTree(root);
        return nullptr;
    }
    if (*after)
        AppendToCharList(root->textAfter, after);
    return root;
}

// Lists a tree's nodes without building TreeNodes or touching the label cache. The word pointers
// lead into the file's bytes and hold only while the file is open. On failure the vector is left
// empty.
bool CompactTreeFile::Nodes(long offset, std::vector<CompactNodeView>& nodes)
{
    nodes.clear();
    const TreeEntry* entry = find(offset);
    if (!entry || !sound(entry))
        return false;
    const unsigned char* record = data_ + entry->record;
    RecordCursor cursor(record, record + entry->size);
    std::uint32_t count = 0, length = 0;
    const char* text = nullptr;
    // A node takes at least four bytes (indentation, an empty text and its
    // zero byte, a tag), which bounds the count before room is made for it.
    if (!cursor.Number(count) || count == 0 || count > entry->size / 4 || !cursor.Text(text, length))
        return false;
    nodes.resize(count);
    const auto labels = static_cast<std::uint32_t>(labels_.size());
    for (CompactNodeView& node : nodes) {
        std::uint32_t tag = 0;
        // The label starts as CompactWholeLine and keeps that value for tag 0, whose text is
        // checked but not handed back.
        node = {CompactWholeLine, nullptr, 0, 0};
        bool ok = cursor.Number(node.indent) && node.indent <= kMostIndent && cursor.Text(text, length) &&
                  cursor.Number(tag);
        if (ok && tag == 0) {
            ok = cursor.Text(text, length) && length > 0;
        } else if (ok) {
            node.label = (tag - 1) >> 1;
            ok = node.label < labels;
            if (ok && ((tag - 1) & 1))
                ok = cursor.Text(node.word, node.wordLength);
        }
        if (!ok) {
            nodes.clear();
            return false;
        }
    }
    if (!cursor.AtEnd()) {
        nodes.clear();
        return false;
    }
    return true;
}

TreeNode* CompactTreeFile::Read(long offset, WordRecord*& first_word)
{
    first_word = nullptr;
    const TreeEntry* entry = find(offset);
    if (!entry)
        return nullptr;
    if (!sound(entry))
        return nullptr;
    const unsigned char* record = data_ + entry->record;
    // The cache may have moved on since the last read. Label entries from an earlier epoch are
    // dropped before decode can use one.
    if (LabelCacheEpoch() != epoch_) {
        std::fill(resolved_.begin(), resolved_.end(), nullptr);
        epoch_ = LabelCacheEpoch();
    }
    RecordCursor cursor(record, record + entry->size);
    TreeNode* root = decode(cursor);
    if (root)
        first_word = FinishLoadedTree(root, true);
    return root;
}

// Makes the whole file in memory in two passes: first the records, which also collects the labels,
// then the header and tables, whose positions depend on how many trees and labels there were. A
// tree that cannot be kept simply has no entry, so Read returns nullptr for its offset.
std::string MakeCompactTreeText(const std::string& tree_text, const std::vector<long>& offsets)
{
    std::string records;
    std::vector<TreeEntry> trees;
    RecordWriter writer;
    // An empty text opens no stream. Every offset is then passed over, and the result is a header
    // alone, with no trees and no labels.
    std::FILE* in =
        tree_text.empty() ? nullptr : fmemopen(const_cast<char*>(tree_text.data()), tree_text.size(), "r");
    // BlankLineMode is shared state of the tree reader; it is put back after the loop so that
    // other readers see no change.
    const bool saved = BlankLineMode;
    BlankLineMode = true;
    long last = -1;
    for (long offset : offsets) {
        // Offsets out of order or out of the file are left to the text.
        if (!in || offset <= last || offset >= static_cast<long>(tree_text.size()) || offset > 0xFFFFFFFFL ||
            std::fseek(in, offset, SEEK_SET) != 0)
            continue;
        const std::size_t at = records.size();
        if (!writer.Write(in, records))
            continue;
        trees.push_back({static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(at),
                         static_cast<std::uint32_t>(records.size() - at), 0});
        // Moves on only when a tree was kept, which gives the table the strictly rising offsets
        // that Open demands. An offset given twice is entered once.
        last = offset;
    }
    BlankLineMode = saved;
    if (in)
        std::fclose(in);

    const std::vector<std::string>& labels = writer.labels();
    std::string out(kHeaderSize, '\0');
    // With two trees and the single label "S", the tree table stands at 48, the label table at 80,
    // the label text at 88 and the records at 90.
    const std::size_t tree_table = out.size();
    out.resize(tree_table + trees.size() * kTreeEntrySize);
    const std::size_t label_table = out.size();
    out.resize(label_table + labels.size() * kLabelEntrySize);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        put_u32(out, label_table + i * kLabelEntrySize, static_cast<std::uint32_t>(out.size()));
        put_u32(out, label_table + i * kLabelEntrySize + 4, static_cast<std::uint32_t>(labels[i].size()));
        out += labels[i];
        out.push_back('\0');
    }
    const std::size_t record_start = out.size();
    for (std::size_t i = 0; i < trees.size(); ++i) {
        const unsigned char* record =
            reinterpret_cast<const unsigned char*>(records.data()) + trees[i].record;
        const std::size_t at = tree_table + i * kTreeEntrySize;
        put_u32(out, at, trees[i].offset);
        // Turns the position within `records` into a position in the file, now that the tables and
        // labels before it have their final size.
        put_u32(out, at + 4, static_cast<std::uint32_t>(record_start + trees[i].record));
        put_u32(out, at + 8, trees[i].size);
        put_u32(out, at + 12, record_check(record, trees[i].size));
    }
    out += records;
    std::memcpy(out.data(), kMagic, 4);
    put_u32(out, kAtVersion, kVersion);
    put_u64(out, kAtTreeFileSize, tree_text.size());
    put_u32(out, kAtTreeCount, static_cast<std::uint32_t>(trees.size()));
    put_u32(out, kAtLabelCount, static_cast<std::uint32_t>(labels.size()));
    put_u32(out, kAtTreeTable, static_cast<std::uint32_t>(tree_table));
    put_u32(out, kAtLabelTable, static_cast<std::uint32_t>(label_table));
    put_u32(out, kAtRecords, static_cast<std::uint32_t>(record_start));
    // Must come after every other header field and both tables are written, since it covers them
    // all.
    put_u64(out, kAtCheck, tables_check(reinterpret_cast<const unsigned char*>(out.data()), record_start));
    return out;
}

// The caller keeps ownership of the bytes and must hold them until the file is closed; nothing is
// copied here.
CompactTreeFile* OpenCompactTreeBytes(const unsigned char* data, std::size_t size,
                                      std::uint64_t tree_file_size)
{
    auto* file = new CompactTreeFile;
    if (!file->Open(data, size, tree_file_size)) {
        delete file;
        return nullptr;
    }
    return file;
}

CompactTreeFile* OpenCompactTreeFile(const char* path, std::FILE* tree_file, struct stat* opened)
{
    // Set before the first return, so the caller can tell an unknown file from a known one. Once
    // the file's state has been read it goes to `opened` even when the file is then refused.
    if (opened)
        opened->st_nlink = 0; // nothing known of the file
    const int tree_fd = tree_file ? StreamDescriptor(tree_file) : -1;
    if (!path || tree_fd < 0)
        return nullptr;
    std::FILE* stream = FileOpen(path, "rb");
    if (!stream)
        return nullptr;
    FileSyscalls& calls = FileSystemCalls();
    struct stat tree_info, own_info;
    const int own_fd = StreamDescriptor(stream);
    const bool known = own_fd >= 0 && calls.stat_open_file(own_fd, &own_info) == 0;
    if (opened && known)
        *opened = own_info;
    // A tree file written after this file was made (edited in place) makes it stale.
    if (!known || calls.stat_open_file(tree_fd, &tree_info) != 0 ||
        (tree_info.st_mtim.tv_sec > own_info.st_mtim.tv_sec ||
         (tree_info.st_mtim.tv_sec == own_info.st_mtim.tv_sec &&
          tree_info.st_mtim.tv_nsec > own_info.st_mtim.tv_nsec))) {
        // Equal times do not count as stale; Open still compares the tree file's present size with
        // the one in the header.
        std::fclose(stream);
        return nullptr;
    }
    // The mapping outlives the stream: the file, kept open long, holds no
    // descriptor.
    MappedBytes bytes = MapStreamBytes(stream);
    std::fclose(stream);
    auto* file = new CompactTreeFile;
    // The mapping still belongs to this function here, so a refusal must both delete the object
    // and unmap the bytes.
    if (!file->Open(bytes.data, bytes.size, static_cast<std::uint64_t>(tree_info.st_size))) {
        delete file;
        UnmapBytes(bytes);
        return nullptr;
    }
    file->mapping = bytes;
    return file;
}

void CloseCompactTreeFile(CompactTreeFile* file)
{
    if (!file)
        return;
    UnmapBytes(file->mapping);
    delete file;
}

// nullptr covers no file, an unknown offset and a damaged record alike, and first_word is then
// nullptr as well.
TreeNode* ReadCompactTree(CompactTreeFile* file, long offset, WordRecord*& first_word)
{
    first_word = nullptr;
    return file ? file->Read(offset, first_word) : nullptr;
}

std::size_t CompactTreeCount(const CompactTreeFile* file) { return file ? file->TreeCount() : 0; }

bool ReadCompactRecordNodes(CompactTreeFile* file, long offset, std::vector<CompactNodeView>& nodes)
{
    if (!file) {
        nodes.clear();
        return false;
    }
    return file->Nodes(offset, nodes);
}

std::size_t CompactTreeLabelCount(const CompactTreeFile* file) { return file ? file->LabelCount() : 0; }

std::string_view CompactTreeLabelText(const CompactTreeFile* file, std::uint32_t index)
{
    return file ? file->LabelText(index) : std::string_view();
}

// The entry belongs to the label cache, not to the caller or the file. An index past the table
// gives nullptr.
const CachedLabel* CompactTreeLabel(CompactTreeFile* file, std::uint32_t index)
{
    return file ? file->Label(index) : nullptr;
}

std::uint64_t CompactTreeFileSerial(const CompactTreeFile* file) { return file ? file->Serial() : 0; }
