// lexicon_outline.cpp: the Lexicon's and the Structary's outline: the state
// a window reads its index through, the root with every item of the
// item settings, the counts of rows from their records, and the splits by a
// grammatical variable or a letter position.
#include "cmap/column_spec.h"
#include "cmap/lexicon_rows.h"
#include "cmap/table_cells.h"
#include "cmap/table_columns.h"

#include "core/display_coding.h"
#include "core/pool.h"
#include "core/sort_keys.h"
#include "core/text_util.h"
#include "corpus/corpus_index.h"
#include "corpus/corpus_sets.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "corpus/hitset.h"
#include "corpus/hitset_algebra.h"
#include "corpus/index_entry.h"
#include "corpus/index_lookups.h"
#include "corpus/label_codes.h"
#include "corpus/user_options.h"
#include "query/index_stage.h"
#include "query/word_pattern.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Builds the tree of rows for a Lexicon or Structary window and counts the occurrences behind it.
// MakeLexiconOutline evaluates the settings' query into one set of record offsets on the root,
// SplitOutlineBySpec moves those offsets down into child rows, and SetRecordCounts adds totals up
// from the leaves. The totals come from the index's entry and postings files, held whole in the
// LexiconState and parsed in memory, with a cache by offset. An item sits in one row's set at a
// time, so a row that was split has no set of its own. The outline must be deleted before its
// state.
LexiconState* CurrentLexicon = nullptr;

LexiconState* NewLexiconState(bool structary, ColumnSpec* spec, HDC font)
{
    auto* state = new (std::nothrow) LexiconState;
    if (!state)
        return nullptr;
    state->structary = structary;
    // A Structary reads the nodal indexes and gets no form index, which is why
    // SplitByGrammaticalVariable turns letter splits away for it.
    state->index = structary ? NodalIndex : LdbIndex;
    state->numberIndex = structary ? NodalNumberIndex : LdbNumberIndex;
    state->formIndex = structary ? nullptr : LdbTIndex;
    state->spec = spec;
    state->font = font;
    std::uint32_t second = 0;
    // The call also fills `second`, so slotFilter can only be set after it. Without a spec both
    // masks start from 0.
    const std::uint32_t first = spec ? ColumnSpecMasks(spec, second) : 0;
    state->labelMask = ItemLabelMask(first);
    state->slotFilter = second;
    // The case switch of the search options.
    state->caseSensitive = (LexicalOptions & 1) != 0;
    return state;
}

// The entries and item sets in `lines` are raw pointers that deleting the state does not free, so
// DeleteLexiconOutline has to run first, while the state still exists. The spec is not owned and
// stays.
void FreeLexiconState(LexiconState* state)
{
    if (!state)
        return;
    // Row walks read through this global, so it must not go on pointing at a deleted state.
    if (CurrentLexicon == state)
        CurrentLexicon = nullptr;
    delete state;
}

// ---- records ----

namespace {

// Measures the file by seeking to its end, then reads it from the start in one call. An empty file
// succeeds, since 0 bytes wanted equal 0 bytes read; a short read fails and may leave partial
// bytes behind.
bool read_whole(std::FILE* file, std::string& bytes)
{
    bytes.clear();
    if (!file || std::fseek(file, 0, SEEK_END) != 0)
        return false;
    const long size = std::ftell(file);
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0)
        return false;
    bytes.resize(static_cast<std::size_t>(size));
    return std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

} // namespace

bool OpenDittoDataFiles(LexiconState* state)
{
    if (!state)
        return false;
    if (state->loaded)
        return true;
    // A failed attempt is final for this state: without this check each record asked for would try
    // the files again.
    if (state->filesTried)
        return false;
    state->filesTried = true;
    if (!OpenIndexOwnFiles(state->index))
        return false;
    // The postings file is read only when the entry file was, and `loaded` needs both, because a
    // record's totals are looked up across the two.
    state->loaded = read_whole(state->index->ownSid, state->sidBytes) &&
                    read_whole(state->index->ownSsi, state->ssiBytes);
    return state->loaded;
}

namespace {

// The in-memory form of the record reading (the same grammar as the stdio
// readers of the index: the key up to byte 135 or 255, four numbers of
// digits and "-" each ended by one byte; a posting list's header "count[total]").
struct MemoryCursor {
    // A reference, not a copy: the string must outlive the cursor and keep its contents while it
    // is read.
    const std::string& bytes;
    std::size_t at;
    // The cast keeps byte 255, which can end a key, apart from EOF, which a signed char of the
    // same bits could equal. At the end the position stays put, so repeated calls go on answering
    // EOF.
    int get() { return at < bytes.size() ? static_cast<unsigned char>(bytes[at++]) : EOF; }
};

// Consumes the digits and the one byte after them, so the next call starts on the next number.
// "-12," gives -12 and true; "12" at the very end of the bytes gives 12 but false, as its closing
// byte is absent.
bool read_number(MemoryCursor& in, std::int32_t& value)
{
    bool negative = false, digits = false, tooLarge = false;
    std::int64_t n = 0;
    int c;
    while ((c = in.get()) != EOF && ((c >= '0' && c <= '9') || c == '-')) {
        if (c == '-') {
            negative = true;
            continue;
        }
        digits = true;
        n = n * 10 + (c - '0');
        // Going back to 0 keeps n from overflowing while the remaining digits are still consumed;
        // the flag makes the result -1 in the end.
        if (n > 0x7FFFFFFF) {
            tooLarge = true;
            n = 0;
        }
    }
    // No digits or too large a number also yields -1, which header_total takes as a list that is
    // not there.
    value = !digits || tooLarge ? -1 : static_cast<std::int32_t>(negative ? -n : n);
    return c != EOF;
}

// Reads the bracketed number of a posting list's header: "3[17]" gives 17. A negative or too large
// offset, a malformed header or a total beyond 32 bits gives 0, so a list that cannot be read adds
// nothing.
std::uint32_t header_total(const std::string& ssi, std::int32_t offset)
{
    if (offset < 0 || static_cast<std::size_t>(offset) >= ssi.size())
        return 0;
    MemoryCursor in{ssi, static_cast<std::size_t>(offset)};
    int c;
    bool digits = false;
    while ((c = in.get()) >= '0' && c <= '9')
        digits = true;
    if (!digits || c != '[')
        return 0;
    std::uint64_t total = 0;
    while ((c = in.get()) >= '0' && c <= '9') {
        total = total * 10 + static_cast<unsigned>(c - '0');
        // Tested after each digit, so the 64-bit sum stays far from overflowing however long the
        // digits run.
        if (total > 0xFFFFFFFFu)
            return 0;
    }
    return c == ']' ? static_cast<std::uint32_t>(total) : 0;
}

} // namespace

// Walks the record at the offset: the key, then its list offsets, whose headers in the postings
// bytes give the totals. On success it also stores the totals in the cache, replacing an older
// entry; on failure both counts are 0, though the key may already be filled.
bool ReadIndexRecord(LexiconState* state, std::int32_t offset, std::string& key, std::uint32_t& normal,
                     std::uint32_t& ignored)
{
    normal = ignored = 0;
    key.clear();
    if (!OpenDittoDataFiles(state) || offset < 0 ||
        static_cast<std::size_t>(offset) >= state->sidBytes.size())
        return false;
    MemoryCursor in{state->sidBytes, static_cast<std::size_t>(offset)};
    int c;
    // A key that is too long is cut at MaxIndexKeyLength, but reading goes on to its end byte,
    // since the numbers start right after it.
    while ((c = in.get()) != EOF && c != 135 && c != 255)
        if (key.size() < MaxIndexKeyLength)
            key += static_cast<char>(c);
    if (c == EOF)
        return false;
    std::int32_t lists[4];
    // Only the first three numbers need a closing byte; the fourth may run into the end of the
    // file.
    for (int j = 0; j < 4; ++j)
        if (!read_number(in, lists[j]) && j < 3)
            return false;
    // Normal occurrences are spread over the first and third lists, ignored ones are in the
    // second. With headers "3[17]", "1[2]" and "1[5]" in that order, normal is 22 and ignored is
    // 2.
    normal = header_total(state->ssiBytes, lists[0]) + header_total(state->ssiBytes, lists[2]);
    ignored = header_total(state->ssiBytes, lists[1]);
    ++state->recordsRead;
    state->totals[offset] = {normal, ignored};
    return true;
}

void RecordTotals(LexiconState* state, std::int32_t offset, std::uint32_t& normal, std::uint32_t& ignored)
{
    auto found = state->totals.find(offset);
    if (found != state->totals.end()) {
        normal = found->second.first;
        ignored = found->second.second;
        return;
    }
    std::string key;
    // A successful read has already cached its totals. A failed one is remembered as 0 and 0, so
    // the bad offset is not parsed again.
    if (!ReadIndexRecord(state, offset, key, normal, ignored))
        state->totals.emplace(offset, std::make_pair(0u, 0u));
}

// Adds up the cached or freshly read totals of the records in the row's own set. It does not look
// at children, so a row whose items were split away gets 0 and 0 here.
void CountRowRecords(LexiconState* state, VAR_V* row, std::uint32_t& normal, std::uint32_t& ignored)
{
    normal = ignored = 0;
    for (HitSetChunk* chunk = row->valueSet; chunk; chunk = chunk->next)
        for (std::uint32_t i = 0; i < chunk->used; ++i) {
            // An entry with count 0 is an empty place in the chunk, not an item of the row.
            if (chunk->counts[i] == 0)
                continue;
            std::uint32_t n = 0, g = 0;
            RecordTotals(state, static_cast<std::int32_t>(chunk->positions[i]), n, g);
            normal += n;
            ignored += g;
        }
}

namespace {

// Relies on Normal, Ignored and Both being consecutive column numbers from ColumnNormal on. The
// stat frame has to exist before a cell is set, and a negative place in FixedColumnOrder means
// there is no cell to write.
void set_count_cells(VAR_V* row, std::uint32_t normal, std::uint32_t ignored)
{
    row->EnsureStatFrame();
    const std::uint32_t values[3] = {normal, ignored, normal + ignored};
    for (int k = 0; k < 3; ++k) {
        const int column = FixedColumnOrder[ColumnNormal + k];
        if (column >= 0)
            SetCell(row->cells, column, values[k]);
    }
}

// Reads back what set_count_cells wrote. A special cell holds a marker instead of a number, so it
// counts as 0 and does not spoil the parent's sum.
std::uint32_t row_count(VAR_V* row, int k)
{
    const int column = FixedColumnOrder[ColumnNormal + k];
    if (column < 0 || !row->cells)
        return 0;
    const std::uint32_t cell = GetCell(row->cells, column);
    return IsSpecialCell(cell) ? 0 : cell;
}

} // namespace

void SetRecordCounts(LexiconState* state, VAR_V* root)
{
    if (!state || !root)
        return;
    std::uint32_t normal = 0, ignored = 0;
    if (root->valueSet) {
        // A row with items counts every one of them, read or not.
        CountRowRecords(state, root, normal, ignored);
    } else {
        // A split row's items went to its children: its counts are theirs.
        for (VAR_V* child = root->FirstChild(); child; child = child->Next()) {
            // The child comes first, because row_count reads the cells this call fills. Children
            // with 5 normal and 1 ignored, and 7 and 0, give their parent 12, 1 and 13.
            SetRecordCounts(state, child);
            normal += row_count(child, 0);
            ignored += row_count(child, 1);
        }
    }
    set_count_cells(root, normal, ignored);
}

// ---- the root ----

namespace {

// Puts the whole query result on the root as a closed row not yet split. Without a spec or an
// index form the set is null and the count 0, and the later splits then leave the root as it is.
bool init_with_set(LexiconState* state, VAR_V* root, const char* name)
{
    const std::uint32_t kind = state->structary ? MapRowStructary : MapRowLexicon;
    root->InitNamed(state->font, name, nullptr, 0, false, static_cast<int>(kind), nullptr, 0, false);
    std::uint32_t count = 0;
    TreeNode* query = state->spec ? state->spec->indexForm : nullptr;
    HitSetChunk* set = query ? EvaluateSingleNodeQuery(query, count, !state->structary) : nullptr;
    root->valueSet = set;
    root->valueSetCount = count;
    root->valueSetTotal = count;
    root->collapsed = 1;
    root->unsplit = 1;
    return true;
}

} // namespace

// The order of steps matters: the split needs the root's set, and counting comes last because it
// tells leaves from split rows by who still holds a set. The caller owns the rows and frees them
// through DeleteLexiconOutline with the same state.
VAR_V* MakeLexiconOutline(LexiconState* state, const char* name)
{
    if (!state)
        return nullptr;
    auto* root = new VAR_V;
    if (!root)
        return nullptr;
    init_with_set(state, root, name ? name : "");
    MakeItemKeyOrder(state->spec);
    SplitOutlineBySpec(state, root);
    root->RenameSpecialRows(state->font);
    SetRecordCounts(state, root);
    return root;
}

// Clears the lines of every row the state knows, not only those under this root, so a state serves
// one outline at a time. The lines go first because the map is keyed by row pointers.
void DeleteLexiconOutline(LexiconState* state, VAR_V* root)
{
    if (!root)
        return;
    if (state) {
        for (auto& [row, lines] : state->lines) {
            for (MatchEntry* e = lines.entries; e;) {
                // The link is saved because the entry holding it is about to be deleted.
                MatchEntry* next = e->next;
                FreeBitList(e->bits);
                delete e;
                e = next;
            }
            DeleteHitSet(lines.items);
        }
        state->lines.clear();
        // This list runs through the entries just deleted.
        state->expanded = nullptr;
    }
    ABSTREE::DeleteTree(root);
}

// ---- splits ----

namespace {

struct SplitValue {
    std::uint32_t value = 0; // the split flags' value
    std::string label;       // the row's name after "name: "
    HitSetChunk* set = nullptr;
    std::uint32_t count = 0;
};

// Answers a set the caller must delete, or null: a result with count 0 is freed here, so callers
// only test the pointer.
HitSetChunk* number_key_set(CorpusIndex* index, const char* key, std::uint32_t& count)
{
    count = 0;
    if (!index)
        return nullptr;
    std::uint32_t total = 0;
    int flag = 0;
    HitSetChunk* set = LookupIndexKey(index, key, 7, count, total, flag, 1, nullptr, false);
    if (set && count == 0) {
        DeleteHitSet(set);
        set = nullptr;
    }
    return set;
}

// Allows two output bytes for each input byte plus the closing zero, then shrinks the string to
// what was written.
std::string display_coded(const std::string& text)
{
    std::string out(text.size() * 2 + 1, '\0');
    AppendDisplayCoded(out.data(), out.size(), text.c_str());
    out.resize(std::strlen(out.c_str()));
    return out;
}

// The name of a grammar field's value (an id of a label field).
std::string value_name(int code, std::uint32_t id)
{
    EL* term = nullptr;
    if (code == 0)
        term = GetTermById(id, TermKindFunction);
    else if (code == 1)
        term = GetTermById(id, TermKindCategory);
    else if (code == 2) {
        // The flag word: its pseudo features by name.
        std::string names;
        // The flag word is stored as its bits plus 1: id 4 gives 3, so bits 0 and 1 are set and
        // two names are joined by a comma. Id 1 has no bits and falls through to "< none >".
        for (int bit = 0; bit < PseudoFeatureCount && bit < 31 && PseudoFeatureArray; ++bit)
            if (id != NoValueId && ((id - 1) & (1u << bit)) && PseudoFeatureArray[bit]) {
                if (!names.empty())
                    names += ",";
                names += PseudoFeatureArray[bit]->identifier;
            }
        if (!names.empty())
            return names;
    } else
        term = GetTermById(id, TermKindFeature);
    if (term)
        return term->identifier;
    return display_coded("< none >");
}

std::string field_name(int code)
{
    switch (code) {
        case 0: return "function";
        case 1: return "category";
        case 2: return "features";
        // Slots start at code 3, so code 3 is named "f1".
        default: return "f" + std::to_string(code - 2);
    }
}

// Every value of the field with its index entries, in value order.
std::vector<SplitValue> grammar_values(LexiconState* state, int code)
{
    std::vector<SplitValue> values;
    std::vector<std::uint32_t> ids;
    for (std::uint32_t id = 0; id <= LargestCodedId; ++id)
        ids.push_back(id);
    // Special ids are added only when they lie above the coded range; otherwise the loop before
    // has listed them and they would come up twice.
    for (std::uint32_t id : {NoValueId, SpecialId1, SpecialId2})
        if (id > LargestCodedId)
            ids.push_back(id);
    for (std::uint32_t id : ids) {
        const unsigned char byte = LabelCodeByte(id);
        // An id without a code byte cannot be part of a key.
        if (byte == 0)
            continue;
        char key[16];
        // Keys number the fields from 1: function is "1" plus the value's byte, category "2", the
        // first slot "4".
        std::snprintf(key, sizeof key, "%d%c", code + 1, static_cast<char>(byte));
        SplitValue v;
        v.set = number_key_set(state->numberIndex, key, v.count);
        if (!v.set)
            continue;
        // Packs the special ids into the 10 bits of the split flags. id_of_value in
        // lexicon_items.cpp turns 255, 256 and 257 back, so the two mappings must change together.
        v.value = id == NoValueId ? 255 : id == SpecialId1 ? 256 : id == SpecialId2 ? 257 : id;
        v.label = id == NoValueId ? display_coded("< none >") : value_name(code, id);
        values.push_back(std::move(v));
    }
    return values;
}

// Position 0 looks up word lengths by plain number keys such as "7"; other positions use the
// position and a letter, so "2B" is a B in second place. The sets answered belong to the caller.
std::vector<SplitValue> letter_values(LexiconState* state, int position)
{
    std::vector<SplitValue> values;
    if (position == 0) {
        for (int length = 1; length <= WordLengthLimit; ++length) {
            SplitValue v;
            v.set = number_key_set(state->formIndex, std::to_string(length).c_str(), v.count);
            if (!v.set)
                continue;
            ExpandHitsToMarkedUnits(v.set, v.count);
            v.value = static_cast<std::uint32_t>(length);
            v.label = std::to_string(length);
            values.push_back(std::move(v));
        }
        return values;
    }
    // Code 64 comes just before 'A' and is the key for a character that is not a letter, so that
    // group precedes the letters.
    for (int letter = 64; letter <= 'Z'; ++letter) {
        char key[16];
        std::snprintf(key, sizeof key, "%d%c", position, static_cast<char>(letter));
        SplitValue v;
        v.set = number_key_set(state->formIndex, key, v.count);
        if (!v.set)
            continue;
        ExpandHitsToMarkedUnits(v.set, v.count);
        if (!v.set || v.count == 0)
            continue;
        v.value = static_cast<std::uint32_t>(letter);
        v.label =
            letter == 64 ? display_coded("< not alphabetic >") : std::string(1, static_cast<char>(letter));
        values.push_back(std::move(v));
    }
    return values;
}

// Goes down to the leaves and shares out each leaf's items among one child per value. Because it
// starts from any row above, calling it again with another code adds a level below the last one,
// rest rows included.
void split_row(LexiconState* state, VAR_V* row, int code, bool grammar, std::uint32_t kind,
               const std::vector<SplitValue>& values, const std::string& name)
{
    if (row->firstChild) {
        for (VAR_V* child = row->FirstChild(); child; child = child->Next())
            split_row(state, child, code, grammar, kind, values, name);
        return;
    }
    if (!row->valueSet || row->valueSetCount == 0)
        return;
    ABSTREE** tail = &row->firstChild;
    const int level = static_cast<int>(row->constructionLevel) + 1;
    for (const SplitValue& v : values) {
        // The value's set is needed again for the other leaves, so the extraction works on a copy.
        HitSetChunk* copy = CopyHitSet(nullptr, v.set);
        std::uint32_t count = v.count;
        // Shared items leave the row's set, so an item goes to the first value that matches it and
        // is not counted twice. A row of 10 whose values take 6 and 3 keeps 1 for the rest row.
        HitSetChunk* taken = ExtractSharedHits(copy, count, row->valueSet);
        if (!taken || count == 0) {
            DeleteHitSet(taken);
            continue;
        }
        const std::string label = name + ": " + v.label;
        VAR_V* child = row->FindOrCreateChild(tail, state->font, label.c_str(), level, false, false,
                                              static_cast<int>(kind), nullptr, 0);
        if (!child) {
            DeleteHitSet(taken);
            break;
        }
        CompactHitSet(taken);
        child->valueSet = taken;
        child->valueSetCount = count;
        child->valueSetTotal = count;
        child->unsplit = 1;
        child->collapsed = 1;
        // Value 5 of a grammar split becomes 0x405. Letter and length splits lack the context bit,
        // so AddRowRestriction passes over them.
        child->splitFlags = (grammar ? SplitContextFlag : 0) | (v.value & SplitValueMask);
        child->splitField = static_cast<std::uint8_t>(code);
        row->valueSetCount -= count;
    }
    const std::uint32_t left = CompactHitSet(row->valueSet);
    if (!row->firstChild)
        return; // no value has items here: the row keeps them
    if (left > 0) {
        // The items without a value make the last child.
        const std::string label = name + ": ";
        VAR_V* rest = row->FindOrCreateChild(tail, state->font, label.c_str(), level, false, false,
                                             static_cast<int>(kind), nullptr, 0);
        if (!rest)
            return;
        // The rest row takes over the set itself, not a copy, so the parent's pointer has to be
        // cleared below or two rows would own it.
        rest->valueSet = row->valueSet;
        rest->valueSetCount = rest->valueSetTotal = left;
        rest->unsplit = rest->collapsed = 1;
        rest->splitFlags = (grammar ? SplitContextFlag : 0) | SplitRestValue;
        // Value 255 also means "no value", so this mark is what tells the rest row apart when its
        // query is built.
        rest->itemNumber = SplitRestMark;
        rest->splitField = static_cast<std::uint8_t>(code);
    } else {
        DeleteHitSet(row->valueSet);
    }
    // The null set makes SetRecordCounts sum the children instead of reading records.
    row->valueSet = nullptr;
    row->valueSetCount = row->valueSetTotal = 0;
    row->unsplit = 0;
}

} // namespace

// Gathers the values once for the whole subtree and frees their sets at the end, since the rows
// hold only extracted copies. With no values found the rows stay unchanged.
void SplitByGrammaticalVariable(LexiconState* state, VAR_V* row, int code, int mode)
{
    if (!state || !row || code < 0)
        return;
    const bool grammar = (mode & 2) != 0;
    const std::uint32_t kind = (mode & 1) ? MapRowLexiconSplit : MapRowStructarySplit;
    std::vector<SplitValue> values;
    std::string name;
    if (grammar) {
        values = grammar_values(state, code);
        name = field_name(code);
    } else {
        if (state->structary)
            return;
        values = letter_values(state, code);
        char text[64] = "";
        DescribeLetterPosition(text, sizeof text, code, true);
        name = text;
    }
    if (!values.empty())
        split_row(state, row, code, grammar, kind, values, name);
    for (SplitValue& v : values)
        DeleteHitSet(v.set);
}

void AddSplitCodesToKeyOrder(const std::int32_t* codes, int n)
{
    // Codes of label fields (128 and up) are key byte positions; the class
    // codes below name no byte of a record key and do not order records.
    for (int k = 0; codes && k < n; ++k)
        if (codes[k] >= SpecCodeFunction)
            BuildKeyOrder(static_cast<std::uint32_t>(codes[k]), 1, nullptr);
}

// The key order is not kept in the state, so it is reset first. Path codes go in before Sort
// codes, so items follow the outline's levels first; without a spec only the fixed fields below
// are used.
void MakeItemKeyOrder(const ColumnSpec* spec)
{
    ResetKeyOrder();
    if (spec) {
        AddSplitCodesToKeyOrder(spec->arrays[SpecPath], ColumnSpecArrayLength(spec, SpecPath));
        AddSplitCodesToKeyOrder(spec->arrays[SpecSort], ColumnSpecArrayLength(spec, SpecSort));
    }
    // Then function and category, the slots, the flag word.
    BuildKeyOrder(SpecCodeFunction, 2, nullptr);
    BuildKeyOrder(SpecCodeFirstSlot, static_cast<std::uint32_t>(SpecSlotCount()), nullptr);
    BuildKeyOrder(SpecCodeFeatures, 1, nullptr);
}

void SplitOutlineBySpec(LexiconState* state, VAR_V* root)
{
    if (!state || !state->spec)
        return;
    const ColumnSpec* spec = state->spec;
    // Each pass starts at the root again and split_row finds the leaves left by the pass before,
    // so the order of the Path codes is the order of the levels.
    for (int k = 0; k < ColumnSpecArrayLength(spec, SpecPath); ++k) {
        const SpecCodeMeaning meaning = DecodeSpecCode(spec->arrays[SpecPath][k]);
        const int lexiconMode = state->structary ? 2 : 3;
        switch (meaning.kind) {
            case SpecCodeKind::Function: SplitByGrammaticalVariable(state, root, 0, lexiconMode); break;
            case SpecCodeKind::Category: SplitByGrammaticalVariable(state, root, 1, lexiconMode); break;
            case SpecCodeKind::Features: SplitByGrammaticalVariable(state, root, 2, lexiconMode); break;
            case SpecCodeKind::Slot:
                // Slot 0 becomes field code 3, after function, category and the flag word.
                SplitByGrammaticalVariable(state, root, 3 + meaning.value, lexiconMode);
                break;
            case SpecCodeKind::Letter:
                // A negative position names no letter or length and adds no level.
                if (meaning.value >= 0)
                    SplitByGrammaticalVariable(state, root, meaning.value, 1);
                break;
            default: break; // feature classes order items; they do not split
        }
    }
}
