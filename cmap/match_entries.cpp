// match_entries.cpp: the lines of a Lexicon or Structary row. A row's items
// are grouped four at a time into match entries; an entry is read from the
// index into rows (word and tag rows, or node rows) when it comes near the
// view and collapsed again, its rows' open states kept as bits, when it
// leaves. The numbering counts the lines of entries not read.
#include "cmap/lexicon_rows.h"
#include "cmap/table_cells.h"
#include "cmap/table_columns.h"

#include "core/pool.h"
#include "core/sort_keys.h"
#include "corpus/corpus_index.h"
#include "corpus/hitset.h"
#include "corpus/index_entry.h"
#include "corpus/index_lookups.h"
#include "corpus/label_codes.h"
#include "corpus/label_text.h"
#include "corpus/tree_node.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// The noexcept matters: when the pool returns null, `new MatchEntry` yields null without running
// the constructor, so the null test in BuildMatchEntries can work. The matching delete hands the
// block back to the pool.
void* MatchEntry::operator new(std::size_t size) noexcept { return PoolAlloc(size); }
void MatchEntry::operator delete(void* block) noexcept { FreeBlock(block); }

// ---- bit lists ----

BitCell* NewBitList()
{
    auto* cell = static_cast<BitCell*>(PoolAlloc(sizeof(BitCell)));
    // Pool memory is raw, so bits and next are set here before AppendBit ors into them.
    if (cell)
        *cell = BitCell{};
    return cell;
}

// `list` is the tail of a chain of 32-bit cells and moves on when a new cell is linked, so a
// caller that needs the head must keep it itself. `used` counts the bits taken in the tail cell.
void AppendBit(BitCell*& list, int& used, bool bit)
{
    // A full cell must be left before the shift below, because shifting a 32-bit value by 32 is
    // undefined.
    if (!list || used == 32) {
        BitCell* cell = NewBitList();
        if (!cell)
            return;
        if (list)
            list->next = cell;
        list = cell;
        used = 0;
    }
    if (bit)
        list->bits |= 1u << used;
    ++used;
}

// Writes bits in outline order, one for each row with children. Leaves write none, and the rows
// under a collapsed row are skipped. With word A open over two tags, word B collapsed and word C
// without children, A gives 0 and B gives 1, so bits is 2 and used is 2.
void SaveCollapsedBits(VAR_V* row, BitCell*& list, int& used)
{
    if (!row->firstChild)
        return;
    AppendBit(list, used, row->collapsed != 0);
    if (!row->collapsed)
        for (VAR_V* child = row->FirstChild(); child; child = child->Next())
            SaveCollapsedBits(child, list, used);
}

// Mirrors SaveCollapsedBits step by step: the same rows must come in the same order with the same
// children, or the bits land on the wrong rows. `cell` and `used` are a cursor shared by
// successive calls. When the list runs out, the remaining rows keep the state they have.
void RestoreCollapsedBits(VAR_V* row, const BitCell*& cell, int& used)
{
    if (!row->firstChild || !cell)
        return;
    if (used == 32) {
        cell = cell->next;
        used = 0;
        if (!cell)
            return;
    }
    // The state is set before the children are looked at, since it decides whether bits for them
    // were written at all.
    row->collapsed = (cell->bits >> used++) & 1 ? 1 : 0;
    if (!row->collapsed)
        for (VAR_V* child = row->FirstChild(); child; child = child->Next())
            RestoreCollapsedBits(child, cell, used);
}

void FreeBitList(BitCell* list)
{
    while (list) {
        // The link is read before the cell goes back to the pool.
        BitCell* next = list->next;
        FreeBlock(list);
        list = next;
    }
}

// ---- entries ----

RowLines* LinesOf(LexiconState* state, VAR_V* row)
{
    // The lookup uses find, not the index operator, so asking about a row does not create an empty
    // record for it. ExpandAllLines and ForEachItemRow take a null answer to mean that the row's
    // entries were not built yet.
    if (!state)
        return nullptr;
    auto found = state->lines.find(row);
    return found == state->lines.end() ? nullptr : &found->second;
}

namespace {

// The lines expected of an item before it is read: a single record shares the word's line, more
// add a tag line each. A count of 1 gives 1 line, a count of 3 gives 4. Reading may give fewer,
// since tags that read alike are joined.
int lines_of_item(std::uint32_t count) { return 1 + (count > 1 ? static_cast<int>(count) : 0); }

// The lines an unread entry stands for: none in mode 0, one per item in mode 1, items and their
// tags in mode 2. Item counts of 1, 3, 1 and 2 give 0, 4 or 9 lines.
int line_count(const MatchEntry* e) { return e->mode == 0 ? 0 : e->mode == 1 ? e->itemCount : e->lineTotal; }

// The items of an entry, as (position, count) pairs.
std::vector<std::pair<std::int32_t, std::uint32_t>> items_of(const MatchEntry* e)
{
    std::vector<std::pair<std::int32_t, std::uint32_t>> items;
    HitSetChunk* chunk = e->chunk;
    std::uint32_t i = e->index;
    while (chunk && static_cast<int>(items.size()) < e->itemCount) {
        // An entry may begin near the end of one chunk and go on in the next, so the index starts
        // over there.
        if (i >= chunk->used) {
            chunk = chunk->next;
            i = 0;
            continue;
        }
        items.emplace_back(static_cast<std::int32_t>(chunk->positions[i]), chunk->counts[i]);
        ++i;
    }
    return items;
}

// The first record of the row's set at or after the position.
HitCursor records_from(HitSetChunk* set, std::int32_t position)
{
    HitCursor at;
    for (HitSetChunk* chunk = set; chunk; chunk = chunk->next) {
        // The last position decides whether the chunk can hold the answer, which relies on
        // positions ascending through the set. Once a chunk passes this test, the search below
        // finds a record within it.
        if (chunk->used == 0 || static_cast<std::int32_t>(chunk->positions[chunk->used - 1]) < position)
            continue;
        const auto* begin = chunk->positions;
        // Positions are compared as signed numbers, like the test above; both must agree with the
        // order the set is kept in.
        const auto* found =
            std::lower_bound(begin, begin + chunk->used, static_cast<SentencePosition>(position),
                             [](SentencePosition a, SentencePosition b) {
                                 return static_cast<std::int32_t>(a) < static_cast<std::int32_t>(b);
                             });
        at.chunk = chunk;
        at.index = static_cast<std::uint32_t>(found - begin);
        return at;
    }
    // Without such a record the cursor has no chunk, and read_lexicon_item then reads nothing.
    return at;
}

// Splices the chain from `first` to `last`, n rows already joined to one another, behind `after`,
// or at the head of the row's children when `after` is null.
void link_rows_after(VAR_V* row, VAR_V* after, VAR_V* first, VAR_V* last, int n)
{
    ABSTREE** slot = after ? &after->nextSibling : &row->firstChild;
    // The old successor is hung on the chain's end before the slot is overwritten, otherwise the
    // rows that follow would be lost.
    last->nextSibling = *slot;
    *slot = first;
    row->childCount += n;
}

// The rows of entries read before this one: the last row of the nearest
// earlier entry that has rows.
VAR_V* rows_before(const MatchEntry* e)
{
    for (const MatchEntry* p = e->previous; p; p = p->previous)
        if (p->lastRow)
            return p->lastRow;
    return nullptr;
}

// One index record taken apart: the label code, the word (empty for the Structary) and its two
// unit counts.
struct ReadRecord {
    std::string code;
    std::string word;
    std::uint32_t normal = 0, ignored = 0;
};

// A Structary record is a label code as a whole. A Lexicon record is split where FindCodeMarker
// points: the word starts there, and the character just before it goes to neither part. False when
// the record cannot be read or has no marker.
bool read_record(LexiconState* state, std::int32_t offset, ReadRecord& out)
{
    std::string text;
    if (!ReadIndexRecord(state, offset, text, out.normal, out.ignored))
        return false;
    if (state->structary) {
        out.code = text;
        out.word.clear();
        return true;
    }
    const char* marker = FindCodeMarker(text.c_str());
    if (!marker)
        return false;
    out.code.assign(text.c_str(), static_cast<std::size_t>(marker - 1 - text.c_str()));
    out.word = marker;
    return true;
}

// Decodes the code into a temporary node and renders it under the state's label mask and slot
// filter. The result is a copy, so the node can be deleted before returning. Without a node the
// raw code serves as the text.
std::string item_text(LexiconState* state, const std::string& code)
{
    TreeNode* node = TreeNode::NewCleared();
    if (!node)
        return code;
    TreeNode::DecodeLabel(node, code.c_str(), true);
    std::string text;
    if (state->structary) {
        char buffer[1024] = "";
        node->LabelText(buffer, sizeof buffer, state->labelMask, 1000, state->slotFilter);
        text = buffer;
    } else {
        const char* shown = node->ItemDisplayText(state->labelMask, state->slotFilter);
        text = shown ? shown : "";
    }
    TreeNode::DeleteTree(node);
    return text;
}

// The row gets its parent and a level one below it, but it is not put into the parent's child list
// here. Linking is left to the callers, which lets ForEachItemRow use rows that stay outside the
// outline.
VAR_V* new_row(LexiconState* state, VAR_V* parent, const std::string& name, std::uint32_t kind)
{
    auto* row = new VAR_V;
    if (!row)
        return nullptr;
    row->InitNamed(state->font, name.c_str(), parent, static_cast<int>(parent->constructionLevel) + 1, false,
                   static_cast<int>(kind), nullptr, 0, false);
    row->EnsureStatFrame();
    return row;
}

std::string shown_word(const LexiconState* state, const std::string& word)
{
    if (state->caseSensitive)
        return word;
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // accented letters have where char is signed.
    std::string lower = word;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return lower;
}

// The rows of one Lexicon item: a word row per word met (one for a group
// equal but for case), its tag rows in code order.
void read_lexicon_item(LexiconState* state, VAR_V* row, HitCursor at, std::uint32_t count,
                       std::vector<VAR_V*>& made)
{
    VAR_V* word = nullptr;
    struct Tag {
        std::string code;
        VAR_V* row;
    };
    std::vector<Tag> tags;
    // Closes the current word: its tag rows, held in `tags` until now, are sorted and linked below
    // it. It must run before `word` moves to another row and once more at the end, or the tags
    // would hang nowhere.
    auto finish_word = [&]() {
        if (!word)
            return;
        // Tags in the key order of their labels (codes made key positions);
        // the keys stay in place while their order is found.
        std::vector<std::string> keys;
        for (const Tag& t : tags) {
            char key[MaxIndexKeyLength + 1];
            std::snprintf(key, sizeof key, "%s", t.code.c_str());
            DecodeRecordKey(key, sizeof key);
            keys.emplace_back(key);
        }
        // Indexes are sorted instead of the tags, so keys[k] goes on belonging to tags[k] while
        // the sort compares.
        std::vector<std::size_t> order(tags.size());
        for (std::size_t k = 0; k < order.size(); ++k)
            order[k] = k;
        std::sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) {
            return CompareByKeyOrder(keys[a].c_str(), keys[b].c_str()) < 0;
        });
        std::vector<Tag> sorted;
        for (std::size_t k : order)
            sorted.push_back(tags[k]);
        tags.swap(sorted);
        ABSTREE** tail = &word->firstChild;
        for (Tag& t : tags) {
            *tail = t.row;
            tail = &t.row->nextSibling;
            ++word->childCount;
        }
        tags.clear();
        word = nullptr;
    };
    // Walks `count` records of the row's own set from the cursor on, across chunks. A record that
    // cannot be read still counts as taken, so the walk does not run into the next item's records.
    for (std::uint32_t taken = 0; at.chunk && taken < count;) {
        if (at.index >= at.chunk->used) {
            at.chunk = at.chunk->next;
            at.index = 0;
            continue;
        }
        const auto offset = static_cast<std::int32_t>(at.chunk->positions[at.index++]);
        ++taken;
        ReadRecord record;
        if (!read_record(state, offset, record))
            continue;
        const std::string name = shown_word(state, record.word);
        // Only neighbouring records are compared, so equal words must follow one another. When
        // case does not count, "The" and "the" both arrive here as "the" and share one row.
        if (!word || CompareWordRow(word, name.c_str(), state->caseSensitive) != 0) {
            finish_word();
            word = new_row(state, row, name, MapRowWord);
            if (!word)
                return;
            // The word row keeps the offset of its first record; later records of the same word
            // leave it as it is.
            word->textSetOffset = offset;
            made.push_back(word);
        }
        // Records whose tags read alike (they differ in what the labels do
        // not reveal) are one tag row.
        const std::string text = item_text(state, record.code);
        auto same =
            std::find_if(tags.begin(), tags.end(), [&](const Tag& t) { return text == t.row->label; });
        if (same != tags.end()) {
            // The joined record adds its counts to the existing tag row, which keeps the offset of
            // the first record.
            AddUnitCounts(same->row, record.normal, record.ignored, word, nullptr, 0);
            continue;
        }
        VAR_V* tag = new_row(state, word, text, MapRowTag);
        if (!tag)
            continue;
        tag->textSetOffset = offset;
        AddUnitCounts(tag, record.normal, record.ignored, word, nullptr, 0);
        tags.push_back(Tag{record.code, tag});
    }
    finish_word();
}

// A Structary item is a single record, so its position serves directly as the record's offset and
// the result is one childless row.
void read_structary_item(LexiconState* state, VAR_V* row, std::int32_t offset, std::vector<VAR_V*>& made)
{
    ReadRecord record;
    if (!read_record(state, offset, record))
        return;
    VAR_V* node = new_row(state, row, item_text(state, record.code), MapRowNode);
    if (!node)
        return;
    node->textSetOffset = offset;
    AddUnitCounts(node, record.normal, record.ignored, nullptr, nullptr, 0);
    made.push_back(node);
}

// The rows of an entry's items, read from the index (not linked anywhere).
void read_entry_rows(LexiconState* state, VAR_V* row, const MatchEntry* entry, std::vector<VAR_V*>& made)
{
    for (const auto& [position, count] : items_of(entry)) {
        if (count == 0)
            continue;
        if (state->structary)
            read_structary_item(state, row, position, made);
        else
            read_lexicon_item(state, row, records_from(row->valueSet, position), count, made);
    }
}

// Open states of an entry's rows just read: the display level, or the ones
// saved when it was collapsed.
void set_open_states(const MatchEntry* entry, const std::vector<VAR_V*>& made)
{
    if (entry->bits) {
        const BitCell* cell = entry->bits;
        int used = 0;
        for (VAR_V* r : made)
            RestoreCollapsedBits(r, cell, used);
    } else {
        // Without saved bits, modes 0 and 1 show words closed over their tags and mode 2 shows
        // them open. A row without children is not marked collapsed.
        for (VAR_V* r : made)
            r->collapsed = (entry->mode <= 1 && r->firstChild) ? 1 : 0;
    }
}

// Counts the lines from `first` to `last` inclusive. One level of children is enough, as tags have
// none. Two words, the first open with three tags and the second closed, take 1 + 3 + 1 = 5 lines.
int rows_taken(VAR_V* first, VAR_V* last)
{
    int n = 0;
    for (VAR_V* r = first; r; r = r->Next()) {
        n += 1;
        if (!r->collapsed)
            for (VAR_V* c = r->FirstChild(); c; c = c->Next())
                ++n;
        if (r == last)
            break;
    }
    return n;
}

// Takes the entry out of the row's chain, moving the chain's head when it was the first. The entry
// itself is left for the caller to delete.
void unlink_entry(RowLines* lines, MatchEntry* e)
{
    if (e->previous)
        e->previous->next = e->next;
    else
        lines->entries = e->next;
    if (e->next)
        e->next->previous = e->previous;
}

void drop_from_expanded(LexiconState* state, MatchEntry* e)
{
    // `p` points at the link that leads to the entry, so the head of the list needs no case of its
    // own.
    for (MatchEntry** p = &state->expanded; *p; p = &(*p)->expandedNext)
        if (*p == e) {
            *p = e->expandedNext;
            e->expandedNext = nullptr;
            return;
        }
}

} // namespace

// Groups the row's items into unread entries. The row must have a value set and no child rows; a
// second call finds the entries already there and leaves them alone. True when the row has
// entries.
bool BuildMatchEntries(LexiconState* state, VAR_V* row)
{
    if (!state || !row || !row->valueSet || row->firstChild)
        return false;
    RowLines& lines = state->lines[row];
    if (lines.entries)
        return true;
    // A copy is worked on because projecting and sorting change the list, while read_lexicon_item
    // still needs the row's own set with its single records.
    HitSetChunk* items = CopyHitSet(nullptr, row->valueSet);
    std::uint32_t count = row->valueSetCount;
    if (!state->structary) {
        // One line per word: the records onto the starts of their words.
        ProjectOntoBaseSelection(items, count, state->caseSensitive ? 1 : 0);
    } else if (count >= 2) {
        SortHitsByRecordKey(items);
    }
    lines.items = items;
    lines.itemCount = count;
    MatchEntry* last = nullptr;
    for (HitSetChunk* chunk = items; chunk; chunk = chunk->next)
        for (std::uint32_t i = 0; i < chunk->used; ++i) {
            if (chunk->counts[i] == 0)
                continue;
            // A full entry, or none yet, starts a new one that remembers where its first item
            // lies. Ten items make entries of 4, 4 and 2.
            if (!last || last->itemCount == MatchEntryItems) {
                auto* e = new MatchEntry;
                if (!e)
                    return lines.entries != nullptr;
                e->chunk = chunk;
                e->index = i;
                // Display modes 1 to 3 become entry modes 0 to 2; a display mode of 0 is treated
                // as 1.
                e->mode = static_cast<std::uint8_t>(std::max(state->displayMode, std::uint8_t{1}) - 1);
                e->owner = row;
                e->previous = last;
                if (last)
                    last->next = e;
                else
                    lines.entries = e;
                last = e;
            }
            ++last->itemCount;
            // A Structary item takes one line whatever its count, since it has no tag rows.
            last->lineTotal += lines_of_item(state->structary ? 1 : chunk->counts[i]);
            last->lineCount = line_count(last);
        }
    return lines.entries != nullptr;
}

// Reads the entry's rows from the index and links them into the outline. True means that the
// outline changed, so the numbers are out of date until NumberLexiconRows runs. It can also mean
// that the entry was deleted, so a caller walking the chain must take `next` beforehand.
bool ExpandMatchEntry(LexiconState* state, VAR_V* row, MatchEntry* entry)
{
    if (!state || !row || !entry || entry->firstRow)
        return false;
    // The data files come first: if they cannot be opened, the entry stays unread with its line
    // count, instead of looking empty and being removed below.
    if (!OpenDittoDataFiles(state))
        return false;
    RowLines* lines = LinesOf(state, row);
    if (!lines)
        return false;
    std::vector<VAR_V*> made;
    read_entry_rows(state, row, entry, made);
    // The entry had no rows, so it is not on the expanded list and leaving the row's chain is
    // enough.
    if (made.empty()) {
        // Nothing of the group stands: the entry leaves the chain.
        unlink_entry(lines, entry);
        FreeBitList(entry->bits);
        delete entry;
        return true;
    }
    for (std::size_t k = 0; k + 1 < made.size(); ++k)
        made[k]->nextSibling = made[k + 1];
    // Merging comes before the open states: the bits were saved from merged rows, which have no
    // children and so no bit. Restoring first would shift the bits onto other words.
    if (!state->structary)
        for (VAR_V* r : made)
            MergeSingleTagRows(r, state->font);
    set_open_states(entry, made);
    FreeBitList(entry->bits);
    entry->bits = nullptr;
    // The entries before this one may be unread, so the place is found behind the nearest earlier
    // rows, not behind the previous entry.
    link_rows_after(row, rows_before(entry), made.front(), made.back(), static_cast<int>(made.size()));
    entry->firstRow = made.front();
    entry->lastRow = made.back();
    entry->itemsLeft = 0;
    // The expected line count gives way to the real one, which is smaller when tags were joined.
    RecountMatchEntry(entry);
    entry->expandedNext = state->expanded;
    state->expanded = entry;
    return true;
}

// To be called when rows of a read entry were opened or closed. It returns whether the line count
// changed, so that the caller knows the numbers must be made anew; an unread entry is left as it
// is.
bool RecountMatchEntry(MatchEntry* entry)
{
    if (!entry || !entry->firstRow)
        return false;
    const int lines = rows_taken(entry->firstRow, entry->lastRow);
    const bool changed = lines != entry->lineCount;
    entry->lineCount = lines;
    entry->lineTotal = lines;
    return changed;
}

// Deletes the entry's rows but keeps their open states and the number of lines they took, so the
// numbers of the rows below stay valid.
void CollapseMatchEntry(LexiconState* state, MatchEntry* entry)
{
    if (!state || !entry || !entry->firstRow)
        return;
    VAR_V* row = entry->owner;
    FreeBitList(entry->bits);
    entry->bits = nullptr;
    BitCell* tail = nullptr;
    int used = 0;
    for (VAR_V* r = entry->firstRow;; r = r->Next()) {
        SaveCollapsedBits(r, tail, used);
        // The head is caught after a call that wrote the first bit. A row here adds at most one
        // bit, as its tags have no children, so `tail` is still the first cell then.
        if (!entry->bits)
            entry->bits = tail;
        if (r == entry->lastRow)
            break;
    }
    // Keep the head of the list: SaveCollapsedBits moves `tail` on.
    entry->lineCount = rows_taken(entry->firstRow, entry->lastRow);
    VAR_V* before = rows_before(entry);
    ABSTREE** slot = before ? &before->nextSibling : &row->firstChild;
    // The row behind the entry is noted before the last row is deleted; the slot in front of the
    // gap is joined to it after the loop.
    ABSTREE* after = entry->lastRow->nextSibling;
    for (VAR_V* r = entry->firstRow; r;) {
        VAR_V* next = r->Next();
        const bool last = r == entry->lastRow;
        // The row is cut from its siblings first, so that DeleteTree is handed this row with its
        // own children alone.
        r->nextSibling = nullptr;
        --row->childCount;
        ABSTREE::DeleteTree(r);
        if (last)
            break;
        r = next;
    }
    *slot = after;
    entry->firstRow = entry->lastRow = nullptr;
    drop_from_expanded(state, entry);
}

void CollapseFarEntries(LexiconState* state, int first, int last, const VAR_V* current)
{
    if (!state)
        return;
    for (MatchEntry* e = state->expanded; e;) {
        // Collapsing clears expandedNext, so the next entry is taken first.
        MatchEntry* next = e->expandedNext;
        const int top = e->firstRow->rowNumber;
        const int bottom = e->lastRow->rowNumber + e->lastRow->rowsBelow;
        bool holdsCurrent = false;
        // The current row may be a tag below one of the entry's rows, so its ancestors are tried
        // as well; deleting them would leave `current` dangling.
        for (const ABSTREE* a = current; a && !holdsCurrent; a = a->parent)
            for (VAR_V* r = e->firstRow; r; r = r->Next()) {
                if (r == a) {
                    holdsCurrent = true;
                    break;
                }
                if (r == e->lastRow)
                    break;
            }
        if (!(e->flags & MatchEntryPinned) && !holdsCurrent && (bottom < first || top > last))
            CollapseMatchEntry(state, e);
        e = next;
    }
}

// Compares the word part of the row's label, up to the joining character, so a row already merged
// with its tag still matches its word. A word that begins another comes first: "run" before
// "runs". A null row counts as an empty word.
int CompareWordRow(const VAR_V* row, const char* word, bool caseSensitive)
{
    const char* name = row && row->label ? row->label : "";
    const char* end = std::strchr(name, WordTagJoin);
    const std::size_t length = end ? static_cast<std::size_t>(end - name) : std::strlen(name);
    const std::size_t other = std::strlen(word);
    for (std::size_t i = 0; i < length && i < other; ++i) {
        int a = static_cast<unsigned char>(name[i]), b = static_cast<unsigned char>(word[i]);
        if (!caseSensitive) {
            a = std::tolower(a);
            b = std::tolower(b);
        }
        if (a != b)
            return a < b ? -1 : 1;
    }
    return length == other ? 0 : length < other ? -1 : 1;
}

// A word with exactly one tag row becomes a single line holding both texts. Other rows are
// searched for such words below them; words with several tags stay as they are.
void MergeSingleTagRows(VAR_V* row, HDC font)
{
    if (!row)
        return;
    if (row->nodeKind != MapRowWord) {
        for (VAR_V* child = row->FirstChild(); child; child = child->Next())
            MergeSingleTagRows(child, font);
        return;
    }
    VAR_V* tag = row->FirstChild();
    if (!tag || tag->nextSibling || tag->nodeKind != MapRowTag)
        return;
    std::string name = row->label ? row->label : "";
    name += WordTagJoin;
    name += tag->label ? tag->label : "";
    row->Rename(name.c_str(), font);
    // The merged row stands for the tag's record from now on.
    row->textSetOffset = tag->textSetOffset;
    // The tag is unhooked before it is deleted, so the word does not keep a pointer to freed
    // memory. Its label was already copied into the new name.
    row->firstChild = nullptr;
    row->childCount = 0;
    ABSTREE::DeleteTree(tag);
}

// Opens the row and, the first time, builds its entries. The entries stay unread here;
// ExpandEntriesInRange reads those that come into view.
void ExpandLexiconRow(LexiconState* state, VAR_V* row)
{
    if (!state || !row)
        return;
    row->collapsed = 0;
    if (row->unsplit && !row->firstChild)
        BuildMatchEntries(state, row);
    row->unsplit = 0;
}

// Sets how much unread entries show. Entries with rows keep them and their open states, while the
// saved bits of the others are dropped so that the new mode decides when they are read. Line
// counts change here but row numbers do not, so the rows must be numbered afterwards.
void SetLineDisplayMode(LexiconState* state, std::uint8_t mode)
{
    if (!state)
        return;
    state->displayMode = std::clamp<std::uint8_t>(mode, 1, 3);
    for (auto& [row, lines] : state->lines)
        for (MatchEntry* e = lines.entries; e; e = e->next) {
            if (e->firstRow)
                continue;
            e->mode = static_cast<std::uint8_t>(state->displayMode - 1);
            e->lineCount = line_count(e);
            FreeBitList(e->bits);
            e->bits = nullptr;
        }
}

bool HasItemLines(LexiconState* state, const VAR_V* row)
{
    if (!state || !row || !row->valueSet)
        return false;
    switch (row->nodeKind) {
        case MapRowLexicon:
        case MapRowStructary:
        case MapRowLexiconSplit:
        case MapRowStructarySplit: break;
        default: return false;
    }
    auto found = state->lines.find(const_cast<VAR_V*>(row));
    // Once the entries were built, what counts is whether one is left, as ExpandMatchEntry removes
    // those that yield no rows. Before that, a row without children can still have them built.
    return found != state->lines.end() ? found->second.entries != nullptr : row->firstChild == nullptr;
}

// Calls `visit` for the item rows of read and unread entries in order. The flag is true for rows
// of the outline, which the visitor must leave in place because the walk goes on from them. It is
// false for temporary rows, deleted right after the call, so no pointer to them may be kept.
bool ForEachItemRow(LexiconState* state, VAR_V* row, const std::function<void(VAR_V*, bool)>& visit)
{
    if (!HasItemLines(state, row) || (!LinesOf(state, row) && !BuildMatchEntries(state, row)))
        return false;
    if (!OpenDittoDataFiles(state))
        return false;
    const RowLines* lines = LinesOf(state, row);
    for (const MatchEntry* e = lines ? lines->entries : nullptr; e; e = e->next) {
        if (e->firstRow) {
            for (VAR_V* r = e->firstRow; r; r = r->Next()) {
                visit(r, true);
                if (r == e->lastRow)
                    break;
            }
            continue;
        }
        // Rows of their own, never linked into the outline: the entry keeps
        // its lines, open states and place in the numbering.
        std::vector<VAR_V*> made;
        read_entry_rows(state, row, e, made);
        if (!state->structary)
            for (VAR_V* r : made)
                MergeSingleTagRows(r, state->font);
        set_open_states(e, made);
        for (VAR_V* r : made) {
            visit(r, false);
            ABSTREE::DeleteTree(r);
        }
    }
    return true;
}

// Reads the entries of the item rows at or below `root`, whatever their display mode. Rows above
// the item rows are passed through without changing their open state.
void ExpandAllLines(LexiconState* state, VAR_V* root)
{
    if (!state || !root)
        return;
    if (root->firstChild && !LinesOf(state, root)) {
        for (VAR_V* child = root->FirstChild(); child; child = child->Next())
            ExpandAllLines(state, child);
        return;
    }
    ExpandLexiconRow(state, root);
    RowLines* lines = LinesOf(state, root);
    if (!lines)
        return;
    for (MatchEntry* e = lines->entries; e;) {
        // Reading can delete the entry, so the next one is taken first.
        MatchEntry* next = e->next;
        if (!e->firstRow)
            ExpandMatchEntry(state, root, e);
        e = next;
    }
}

// ---- numbering ----

int NumberLexiconRows(LexiconState* state, VAR_V* row, int counter, int x)
{
    row->rowBox.left = x;
    row->rowBox.right = x + static_cast<int>(row->labelExtent & 0xFFFF) + 7 + MapOutlineMargin;
    row->rowNumber = counter++;
    if (!row->collapsed) {
        RowLines* lines = LinesOf(state, row);
        if (lines && lines->entries) {
            for (MatchEntry* e = lines->entries; e; e = e->next) {
                if (!e->firstRow) {
                    counter += e->lineCount;
                    continue;
                }
                for (VAR_V* r = e->firstRow; r; r = r->Next()) {
                    counter = r->NumberRows(counter, x + MapIndentStep);
                    if (r == e->lastRow)
                        break;
                }
            }
        } else {
            for (VAR_V* child = row->FirstChild(); child; child = child->Next())
                counter = NumberLexiconRows(state, child, counter, x + MapIndentStep);
        }
    }
    row->rowsBelow = counter - row->rowNumber - 1;
    return counter;
}

namespace {

// The lines of an entry by the last numbering. Rows numbered 15 and 18, the latter with 2 below
// it, span 18 + 2 - 15 + 1 = 6.
int entry_span(const MatchEntry* e)
{
    if (!e->firstRow)
        return e->lineCount;
    return e->lastRow->rowNumber + e->lastRow->rowsBelow - e->firstRow->rowNumber + 1;
}

// One pass over the branches that touch the range, reading the unread entries in it. With row 10
// over entries of 4 lines each and the range 16 to 17, the entry on 11 to 14 is passed over, the
// one on 15 to 18 is read, and the walk ends at 19.
bool expand_in_range(LexiconState* state, VAR_V* row, int first, int last)
{
    if (row->rowNumber > last || row->rowNumber + row->rowsBelow < first || row->collapsed)
        return false;
    RowLines* lines = LinesOf(state, row);
    bool changed = false;
    if (lines && lines->entries) {
        int position = row->rowNumber + 1;
        for (MatchEntry* e = lines->entries; e && position <= last;) {
            MatchEntry* next = e->next;
            // The span is taken before reading, because fresh rows have no numbers yet and the
            // entry may be gone afterwards. Positions thus follow the old numbering throughout the
            // pass.
            const int span = entry_span(e);
            if (!e->firstRow && span > 0 && position + span - 1 >= first)
                changed = ExpandMatchEntry(state, row, e) || changed;
            position += span;
            e = next;
        }
        return changed;
    }
    for (VAR_V* child = row->FirstChild(); child; child = child->Next())
        changed = expand_in_range(state, child, first, last) || changed;
    return changed;
}

} // namespace

bool ExpandEntriesInRange(LexiconState* state, VAR_V* root, int first, int last)
{
    if (!state || !root)
        return false;
    bool any = false;
    // Entries that turn out shorter than expected pull later ones into the range, so reading and
    // numbering repeat until a pass changes nothing. The limit bounds the work of one call.
    for (int pass = 0; pass < 11; ++pass) {
        if (!expand_in_range(state, root, first, last))
            break;
        any = true;
        NumberLexiconRows(state, root, root->rowNumber, root->rowBox.left);
    }
    return any;
}

VAR_V* FindLexiconRow(LexiconState* state, VAR_V* root, int number)
{
    if (!state || !root)
        return nullptr;
    // Reads what lies at the line, renumbers and looks again, since the line may then belong to
    // another entry. Once a pass changes nothing, the numbers are current and the descent can
    // follow them.
    for (int pass = 0; pass < 64; ++pass) {
        if (number < root->rowNumber || number > root->rowNumber + root->rowsBelow)
            return nullptr;
        if (!expand_in_range(state, root, number, number)) {
            VAR_V* node = root;
            while (node->rowNumber != number) {
                if (node->collapsed)
                    return nullptr;
                VAR_V* next = nullptr;
                for (VAR_V* child = node->FirstChild(); child && child->rowNumber <= number;
                     child = child->Next())
                    next = child;
                // Reached when the line belongs to an entry that could not be read: there is no
                // row to return.
                if (!next)
                    return nullptr;
                node = next;
            }
            return node;
        }
        NumberLexiconRows(state, root, root->rowNumber, root->rowBox.left);
    }
    return nullptr;
}
