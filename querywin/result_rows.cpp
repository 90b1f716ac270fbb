// result_rows.cpp: filling the row cache of a query window. A slot is
// reloaded only when the unit or match it should hold changes: its trees
// (one per context line) come from the tree cache or the per-text files, a
// later match of the same unit copies the slot before it, the query's
// matches are marked in the match tree, and the sentences are laid out as
// one line in the text fonts. Row addressing, the current row and the
// counting of rows in view are here too.
#include "querywin/result_rows.h"

#include "core/errors.h"
#include "core/pool.h"
#include "corpus/cix_file.h"
#include "corpus/corpus_description.h"
#include "corpus/corpus_loading.h"
#include "corpus/hitset.h"
#include "corpus/text_codes.h"
#include "corpus/text_info.h"
#include "corpus/tree_cache.h"
#include "corpus/tree_loader.h"
#include "corpus/tree_markup.h"
#include "corpus/tree_node.h"
#include "corpus/tree_records.h"
#include "corpus/unit_marker.h"
#include "corpus/word_highlights.h"
#include "corpus/word_record.h"
#include "platform/cursors.h"
#include "platform/file_system.h"
#include "platform/gdi.h"
#include "platform/resources.h"
#include "query/cquery.h"
#include "query/highlight.h"
#include "querywin/audio_tables.h"
#include "querywin/line_layout.h"
#include "querywin/match_set.h"
#include "querywin/query_menus.h"
#include "querywin/query_window.h"
#include "querywin/query_window_layout.h"
#include "querywin/text_fonts.h"
#include "shell/frame_window.h"
#include "shell/window_kinds.h"
#include "shell/window_routines.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The fixed eight-byte records of a sound index, one per unit.
constexpr long kSoundRecordSize = 8;

// Visitor for VisitQueryTree. The cast is unchecked, so it may only be handed to trees whose nodes
// are all CQUERY objects.
int free_arrangements(ABSTREE* node) { return static_cast<CQUERY*>(node)->FreeMatchArrangements(); }

// Walks down first children to the leftmost leaf. A lone node is its own leaf, and a null tree
// gives null, so callers may pass an empty slot's tree straight in.
TreeNode* first_leaf(TreeNode* tree)
{
    while (tree && tree->firstChild)
        tree = tree->firstChild;
    return tree;
}

// The word chain of a tree is reached through its leftmost leaf. Null when the tree is null, or
// when that leaf carries no word.
WordRecord* first_words(TreeNode* tree)
{
    TreeNode* leaf = first_leaf(tree);
    return leaf ? leaf->word : nullptr;
}

// A place in the match set: chunk, entry and match.
struct RowPlace {
    // Null once a walk has gone past the last row, which is what ends the loop in FillResultRows.
    HitSetChunk* chunk;
    std::uint32_t index;
    // Moves only in the modes with a row per match. In the other modes both step functions put it
    // at 0.
    std::uint32_t match;
};

// Skips chunks with no entries, so a caller can take used - 1 as a valid index. Null in gives null
// out.
HitSetChunk* previous_filled(HitSetChunk* chunk)
{
    for (chunk = chunk ? chunk->prev : nullptr; chunk && chunk->used == 0; chunk = chunk->prev) {}
    return chunk;
}

// The same skipping towards the end of the list, so index 0 of the chunk returned is a real entry.
HitSetChunk* next_filled(HitSetChunk* chunk)
{
    for (chunk = chunk ? chunk->next : nullptr; chunk && chunk->used == 0; chunk = chunk->next) {}
    return chunk;
}

// The row before the place; false at the first row.
bool step_back(const QueryWindowState* state, RowPlace& place)
{
    // Earlier matches of the same entry come first. Only when they are used up does the walk move
    // to another entry.
    if (RowPerMatch(state->concordance) && place.match > 0) {
        --place.match;
        return true;
    }
    if (place.index > 0) {
        --place.index;
    } else {
        // The place is left untouched when there is no earlier chunk, because nothing is written
        // before this test.
        HitSetChunk* before = previous_filled(place.chunk);
        if (!before)
            return false;
        place.chunk = before;
        place.index = before->used - 1;
    }
    place.match = 0;
    // An entry reached from behind is entered at its last match: with a count of 3 the match
    // becomes 2. A count of 0 still gives match 0, so the unsigned value can't wrap round.
    if (RowPerMatch(state->concordance)) {
        const std::uint32_t count = place.chunk->counts[place.index];
        place.match = count > 0 ? count - 1 : 0;
    }
    return true;
}

// The row after the place; the chunk becomes none past the last row.
void step_forward(const QueryWindowState* state, RowPlace& place)
{
    // Adding 1 to the match, not taking 1 from the count, keeps the unsigned test right for a
    // count of 0. With a count of 3, matches 0 and 1 move on within the entry and match 2 goes to
    // the next entry.
    if (RowPerMatch(state->concordance) && place.match + 1 < place.chunk->counts[place.index]) {
        ++place.match;
        return;
    }
    place.match = 0;
    if (++place.index < place.chunk->used)
        return;
    place.chunk = next_filled(place.chunk);
    place.index = 0;
}

// Applies the window's own number of context lines. With a single line UnitContextBounds doesn't
// look at the subtexts at all.
void context_bounds(const QueryWindowState* state, SentencePosition unit, std::int32_t& first,
                    std::int32_t& last)
{
    UnitContextBounds(unit, state->contextLineCount, first, last);
}

// What one fill or rebuild makes once and gives back at its end: the text
// fonts and the information context (made only when a row is laid out), the
// files of the text being read, the open sound index and the wait cursor.
class FillResources {
public:
    // Nothing is opened or made here. Each resource is made on first use, so a fill that finds its
    // rows cached costs no fonts, files or cursor change.
    explicit FillResources(QueryWindowState* state) : state_(state) {}
    ~FillResources()
    {
        CloseCorpusFiles(files_);
        close_sound();
        if (dc_)
            DeleteDC(dc_);
        if (fonts_)
            delete fonts_;
        // The cursor is put back only if this object changed it. A drag under way gets its drag
        // cursor, since the one saved earlier may no longer suit.
        if (waitShown_) {
            if (DragMode && DragCursor)
                SetCursor(DragCursor);
            else
                SetCursor(previousCursor_);
        }
    }
    // A copy would close the same files and delete the same fonts and context a second time.
    FillResources(const FillResources&) = delete;
    FillResources& operator=(const FillResources&) = delete;

    // The information context, with the text fonts made for the scale.
    HDC dc()
    {
        // Fonts and layout owner are set up before the context is handed out, so whoever lays out
        // a row must get its context through this call. Later calls return the same context.
        if (!fonts_) {
            SetLayoutOwner(state_->hwnd, state_->showHighlight != 0);
            fonts_ = new ScopedTextFontSet(state_->scale);
        }
        if (!dc_)
            dc_ = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
        return dc_;
    }

    CorpusFileState& files() { return files_; }

    // Shows, once a fill, that rows are being read (unless a search shows its own).
    void show_reading()
    {
        // Called for each row that is reloaded, but acts once. A running search is left to show
        // its own progress.
        if (QuerySearching || shown_)
            return;
        shown_ = true;
        // Only the active query window may write on the command bar. Any other window, or a frame
        // without that bar, gets the wait cursor.
        if (state_->hwnd == ActiveQueryWindow && MainCommandBar != nullptr) {
            ShowReadingOnCommandBar();
            readingShown_ = true;
        } else {
            previousCursor_ = SetCursor(LoadCursor(nullptr, IDC_WAIT));
            waitShown_ = true;
        }
    }
    // Tells the caller to reset the command bar afterwards. The destructor restores the cursor but
    // doesn't touch the bar.
    bool reading_shown() const { return readingShown_; }

    // The sound index of the text, open while rows stay in it.
    std::FILE* sound_index(int text)
    {
        // A failed attempt is remembered too: the text is noted before the file is opened, so the
        // rows of a text without a sound index get null here without another try.
        if (text == soundText_)
            return sound_;
        close_sound();
        soundText_ = text;
        if (!state_->sixPath || !TextHasSoundIndex(text))
            return nullptr;
        char code[64] = {};
        if (!FormatTextCode(code, sizeof code, text, false))
            return nullptr;
        std::snprintf(state_->sixCode, state_->pathCodeRoom, "%s.SIX", code);
        sound_ = FileOpen(state_->sixPath, "rb");
        return sound_;
    }

private:
    void close_sound()
    {
        // Also forgets the text, so the next request for it opens the file afresh.
        if (sound_)
            std::fclose(sound_);
        sound_ = nullptr;
        soundText_ = -1;
    }

    QueryWindowState* state_;
    CorpusFileState files_;
    ScopedTextFontSet* fonts_ = nullptr;
    HDC dc_ = nullptr;
    std::FILE* sound_ = nullptr;
    // -1 stands for no text.
    int soundText_ = -1;
    bool shown_ = false;
    bool waitShown_ = false;
    bool readingShown_ = false;
    HCURSOR previousCursor_ = nullptr;
};

// The slot's trees handed back to the tree cache, its layout deleted.
void release_slot(QueryWindowState* state, std::int32_t slot)
{
    // Must run while slotPosition still holds the old unit, because ContextLineUnit works from the
    // slot and the trees have to go back to the cache under the units they were read for.
    if (state->slotLayout[slot]) {
        DeleteLineLayout(state->slotLayout[slot]);
        state->slotLayout[slot] = nullptr;
    }
    // Goes over the allocated lines and empties each entry, so that no tree is both in this slot
    // and free for reuse in the cache.
    for (int line = 0; line < state->contextLinesAllocated; ++line) {
        TreeNode*& tree = state->lineTrees[line][slot];
        if (tree) {
            InsertIntoTreeCache(tree, ContextLineUnit(state, slot, line));
            tree = nullptr;
        }
    }
    // The focus pointers point into words of the trees just given up, so they mustn't outlive
    // them.
    state->slotFirstFocus[slot] = state->slotLastFocus[slot] = nullptr;
}

// A tree read for a row: registered in the tree cache as in use.
TreeNode* load_row_tree(QueryWindowState* state, FillResources& resources, SentencePosition unit,
                        HitSetChunk* chunk, std::uint32_t index, WordRecord*& words)
{
    // Counts attempts: a read that fails is counted as well.
    ++state->treesRead;
    TreeNode* tree = LoadTreeAtPosition(words, unit, chunk, index, resources.files());
    if (tree && TreeCache)
        AddTreeToCache(tree, unit);
    return tree;
}

// A context line's words: not highlighted, their mark-up scanned.
void prepare_context_words(TreeNode* tree, WordRecord* words)
{
    // These words may carry marks from an earlier use of the tree as a match line. HighlightRow
    // clears only the match line, so the others are cleared here.
    ResetWordHighlights(words);
    ScanMarkupTags(first_leaf(tree), words);
}

// Loads the context lines of the slot's unit (the match line with its
// cached offset in the set).
void load_slot_trees(QueryWindowState* state, FillResources& resources, std::int32_t slot,
                     SentencePosition unit, HitSetChunk* chunk, std::uint32_t index)
{
    std::int32_t first = 1, last = 0;
    context_bounds(state, unit, first, last);
    const auto sentence = static_cast<std::int32_t>(SentenceOfPosition(unit));
    // A position holds text and sentence together. Taking the sentence off leaves the text's part,
    // to which any sentence number of the same text can be added.
    const SentencePosition textBase = unit - static_cast<SentencePosition>(sentence);
    for (int line = 0; line < state->contextLineCount; ++line) {
        const std::int32_t n = sentence - state->contextBefore + line;
        TreeNode*& tree = state->lineTrees[line][slot];
        tree = nullptr;
        // A neighbour outside the bounds leaves its entry null, and the later passes skip null
        // trees. At sentence 1 with two lines before, n is -1 and 0 for the first two lines.
        if (n < first || n > last || n < 1)
            continue;
        const bool matchLine = line == state->contextBefore;
        WordRecord* words = nullptr;
        // Chunk and index belong to the match line's entry only. Another line gets a null chunk,
        // so that entry's cached offset isn't used for a different sentence.
        tree = load_row_tree(state, resources, textBase + static_cast<SentencePosition>(n),
                             matchLine ? chunk : nullptr, index, words);
        if (tree && !matchLine)
            prepare_context_words(tree, words);
    }
}

// The slot's trees as deep copies of the slot before it (a later match of the same unit).
void copy_slot_trees(QueryWindowState* state, std::int32_t slot, std::int32_t from)
{
    // Real copies are needed because a word records its marks and its place in one layout
    // (layoutBlock, layoutToken). Two rows sharing a tree would overwrite each other's focus and
    // anchor.
    for (int line = 0; line < state->contextLineCount; ++line) {
        TreeNode* source = state->lineTrees[line][from];
        TreeNode*& tree = state->lineTrees[line][slot];
        tree = nullptr;
        if (!source)
            continue;
        TreeNode* copy = TreeNode::NewCleared();
        if (!copy)
            continue;
        copy->CopySubtree(source, nullptr);
        FinishLoadedTree(copy, false);
        // The node numbers came along from the source row, where HighlightRow may have set them
        // for its display mode. They are cleared so that this row starts fresh.
        copy->ClearNumbers();
        copy->number = 0;
        // Needs the slot's new position to be in place already, as the unit for the cache is
        // worked out from the slot.
        if (TreeCache)
            AddTreeToCache(copy, ContextLineUnit(state, slot, line));
        tree = copy;
    }
}

// Sound flags of a new unit from its text's sound index.
void read_sound_flags(QueryWindowState* state, FillResources& resources, std::int32_t slot,
                      SentencePosition unit)
{
    // Keeps the speaker code and drops both sound flags, so each early return below means no
    // recording. ReadRowMarker has to come first, since it assigns the whole byte and would wipe
    // the flags.
    state->slotSpeaker[slot] &= SpeakerCodeMask;
    const int text = static_cast<int>(TextOfPosition(unit));
    std::FILE* file = resources.sound_index(text);
    if (!file)
        return;
    // Records are in sentence order from sentence 1: sentence 5 starts at (5 - 1) * 8 = 32.
    // Sentence 0 would give -8 and is turned away below.
    const long at = (static_cast<long>(SentenceOfPosition(unit)) - 1) * kSoundRecordSize;
    if (at < 0 || std::fseek(file, at, SEEK_SET) != 0)
        return;
    const int c = std::fgetc(file);
    // A record's name ends at the first blank or control byte: none at all
    // means no recording.
    if (c == EOF || c <= ' ')
        return;
    // Two separate facts: the index names a recording for the unit, and the text's recordings can
    // be reached at the moment.
    state->slotSpeaker[slot] |= SpeakerHasRecording;
    if (TextRecordingsAvailable(text))
        state->slotSpeaker[slot] |= SpeakerRecordingNow;
}

// The layout fits the mode: focus words exactly in the concordance modes.
bool layout_fits_mode(const QueryWindowState* state, std::int32_t slot)
{
    // Works because HighlightRow leaves the focus pointers null outside the row-per-match modes
    // and starts them at the first word within them. A cached row that disagrees was marked under
    // another mode.
    const bool focus = state->slotFirstFocus[slot] != nullptr;
    return RowPerMatch(state->concordance) ? focus : !focus;
}

} // namespace

TreeNode* SlotTree(const QueryWindowState* state, std::int32_t slot, std::int32_t line)
{
    // A negative slot is refused before the mask below could turn it into a valid one.
    if (!state || !state->lineTrees || line < 0 || line >= state->contextLinesAllocated || slot < 0)
        return nullptr;
    // Masking lets a caller pass a row number as well as a slot.
    return state->lineTrees[line][slot & RowSlotMask];
}

// The match line's index changes as context lines are added or removed before it, so callers come
// through here and don't keep an index.
TreeNode* SlotMatchTree(const QueryWindowState* state, std::int32_t slot)
{
    return state ? SlotTree(state, slot, state->contextBefore) : nullptr;
}

// Walks the match set and the ring of slots side by side. Returns true if at least one slot was
// reloaded, false if all rows were cached or there was nothing to fill. A row keeps its slot as
// long as no other row with the same masked number is filled.
bool FillResultRows(HitSetChunk* chunk, std::uint32_t index, std::uint32_t match, std::int32_t count,
                    std::int32_t firstRow, bool updateScrollBars)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state || !state->slotPosition)
        return false;
    // 1. Selection lists as they stand now.
    if (state->slotSelection)
        VisitQueryTree(state->evaluableQuery, CQUERY::SnapshotSelection);
    if (!state->matchSet || !chunk || count <= 0)
        return false;

    // 2. The row before the first one is walked too, for its change flags.
    RowPlace place{chunk, index, match};
    std::int32_t counter = 0;
    std::int32_t row = firstRow;
    // The extra row gives counter -1, so count + 1 rows are walked and the first one asked for has
    // a neighbour to be compared with. When there is no row before, the place is set back to the
    // start and exactly count rows are walked.
    if (firstRow > 0 && step_back(state, place)) {
        counter = -1;
        row = firstRow - 1;
    } else {
        place = RowPlace{chunk, index, match};
    }
    // A start past the end of a chunk is moved to the first entry of the next filled one. If there
    // is none the chunk is null and the loop doesn't run.
    if (place.chunk && place.index >= place.chunk->used) {
        place.chunk = next_filled(place.chunk);
        place.index = 0;
        place.match = 0;
    }

    // 3. The fonts and context come when a row is laid out.
    bool reloaded = false;
    {
        FillResources resources(state);
        std::int32_t previousText = -1;
        std::int32_t previousSlot = -1;
        std::uint8_t previousSubtext = 0;
        bool walkedBefore = false;

        // 4. Each row.
        for (; counter < count && place.chunk; ++counter, ++row) {
            // Rows share slots in a ring. If the mask were 63, row 70 would take slot 6 and
            // displace row 6.
            const std::int32_t slot = row & state->slotMask;
            const SentencePosition position = place.chunk->positions[place.index];
            const auto text = static_cast<std::int32_t>(TextOfPosition(position));
            // Both parts are needed: two matches of one unit have the same position and differ
            // only in the match index.
            const bool reload = state->slotPosition[slot] != position ||
                                state->slotMatchIndex[slot] != static_cast<std::int32_t>(place.match);
            TreeNode* matchTree = state->lineTrees[state->contextBefore][slot];
            if (!reload && matchTree && !layout_fits_mode(state, slot)) {
                // The mode changed under a cached row: marks and layout again.
                DeleteLineLayout(state->slotLayout[slot]);
                state->slotLayout[slot] = nullptr;
                HDC dc = resources.dc();
                // Marks come before layout, since LayoutRow works out the anchor from the focus
                // words set here.
                HighlightRow(slot, matchTree, first_words(matchTree));
                LayoutRow(slot, dc);
            }
            if (reload) {
                resources.show_reading();
                reloaded = true;
                // Comes before the new position is stored, so that the old trees are returned
                // under their old units. The new position comes before loading, because copied
                // trees are registered under units worked out from it.
                release_slot(state, slot);
                state->slotPosition[slot] = position;
                state->slotMatchIndex[slot] = static_cast<std::int32_t>(place.match);
                // A later match of the unit the row before holds copies its trees.
                const bool copyPrevious =
                    place.match > 0 && previousSlot >= 0 && state->slotPosition[previousSlot] == position;
                if (!copyPrevious)
                    load_slot_trees(state, resources, slot, position, place.chunk, place.index);
                else
                    copy_slot_trees(state, slot, previousSlot);
                matchTree = state->lineTrees[state->contextBefore][slot];
                // 7. The sentence marker.
                if (matchTree)
                    ReadRowMarker(matchTree, first_words(matchTree), slot);
                // 8. Sound flags.
                if (!copyPrevious)
                    read_sound_flags(state, resources, slot, position);
                else
                    state->slotSpeaker[slot] = state->slotSpeaker[previousSlot];
                // 9. Marks and layout; a row whose files are missing gets neither.
                state->slotLines[slot] = 1;
                if (matchTree) {
                    HDC dc = resources.dc();
                    HighlightRow(slot, matchTree, first_words(matchTree));
                    LayoutRow(slot, dc);
                }
            }
            // 10. Change flags against the row before.
            state->slotFlags[slot] &= static_cast<std::uint8_t>(~(RowNewText | RowNewSubtext));
            if (walkedBefore) {
                // A new text hides a new subtext: only one of the two flags is set for a row.
                if (text != previousText)
                    state->slotFlags[slot] |= RowNewText;
                else if (state->slotSubtext[slot] != previousSubtext)
                    state->slotFlags[slot] |= RowNewSubtext;
            }
            // 11. On to the next row.
            walkedBefore = true;
            previousText = text;
            previousSubtext = state->slotSubtext[slot];
            previousSlot = slot;
            step_forward(state, place);
        }
        // 5. Files, fonts and cursor go with the resources; the status shows idle again.
        if (resources.reading_shown() && !QuerySearching && state->hwnd == ActiveQueryWindow)
            ResetSearchControls(2);
    }

    // 6. The horizontal scroll range.
    if (updateScrollBars) {
        // Comes after the layouts, which may have widened contentLeft and contentRight.
        UpdateHorizontalScrollRange(state);
        UpdateRowsScrollBars();
    }
    return reloaded;
}

// Takes subtext, speaker and colour from the sentence marker in the tree's first leaf. It
// overwrites the slot's flags and speaker byte, so change flags and sound flags have to be set
// after it.
void ReadRowMarker(TreeNode* tree, WordRecord* words, std::int32_t slot)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state || !tree)
        return;
    TreeNode* leaf = first_leaf(tree);
    state->slotFlags[slot] = 0;
    int unit = 0, subtext = 0, noColour = 0;
    const int code = ParseSentenceMarker(leaf, unit, subtext, noColour);
    state->slotSubtext[slot] = static_cast<std::uint8_t>(subtext);
    state->slotSpeaker[slot] = static_cast<std::uint8_t>(code & SpeakerCodeMask);
    // A marker that asks for no colour gets index 0 whatever its speaker code.
    const int colour = noColour ? 0 : SpeakerColourIndex(code);
    state->slotFlags[slot] = static_cast<std::uint8_t>((state->slotFlags[slot] & 0xE0) | colour);
    // The scan result is added last because the colour assignment above replaces the flags.
    if (ScanMarkupTags(leaf, words))
        state->slotFlags[slot] |= RowMarkupOpen;
}

// Rebuilds the slot's marks, match count, selection bits, focus words and node numbers from the
// query. With a selection list in use the caller takes the snapshot first. The layout isn't
// touched, so LayoutRow has to follow before changed marks count in the anchor.
void HighlightRow(std::int32_t slot, TreeNode* tree, WordRecord* words)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state || !tree)
        return;
    ResetWordHighlights(words);
    const bool perMatch = RowPerMatch(state->concordance);
    // In the row-per-match modes the focus starts at the first word. If matching doesn't move it
    // the row still has a focus when it has words, and layout_fits_mode won't mark it again on
    // every fill.
    WordRecord* firstFocus = perMatch ? words : nullptr;
    WordRecord* lastFocus = perMatch ? words : nullptr;
    // Records of an earlier marking go before new ones are made, and the count is reset even if no
    // matching follows.
    FreeMatchRecords(tree);
    state->slotMatchCount[slot] = 0;
    // Without focus groups or a selection list there is nothing to mark, and the row keeps a match
    // count of 0.
    if (state->focusGroupCount || state->slotSelection) {
        int index = state->slotMatchIndex[slot];
        std::uint32_t selection = 0;
        const int matches =
            CQUERY::MatchAndMarkTree(state->evaluableQuery, tree, words, state->slotPosition[slot], index,
                                     perMatch, &firstFocus, &lastFocus, selection, false);
        state->slotMatchCount[slot] = matches;
        if (state->slotSelection) {
            std::uint32_t bits = selection;
            // The problem and comment state goes in from bit 12 up, beside the selection: state 1
            // adds 4096.
            if (EditAllowed)
                bits |= static_cast<std::uint32_t>(GetProblemCommentState(tree)) << 12;
            state->slotSelection[slot] = bits;
        }
        if (matches && state->showMode == ShowTagsAlongText)
            MarkHighlightDistances(words, perMatch ? WordHighlighted : WordMarked);
        // The arrangements are only needed while matching, so they are freed on each node of the
        // query before the next row.
        VisitQueryTree(state->evaluableQuery, free_arrangements);
        if (state->showMode >= 1 && state->showMode <= 3)
            tree->NumberLeafLevels(state->showMode, 0);
    }
    state->slotFirstFocus[slot] = perMatch ? firstFocus : nullptr;
    state->slotLastFocus[slot] = perMatch ? lastFocus : nullptr;
    // Uses negative numbers: -1 for the root, and its children start at depth 2.
    if (state->showMode == ShowFromTop) {
        tree->number = -1;
        for (TreeNode* child = tree->firstChild; child; child = child->nextSibling)
            child->SetNegativeDepth(2);
    }
}

void HighlightCurrentRow()
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state || !state->slotPosition)
        return;
    // The selection lists are taken as they stand before matching, as in the fill.
    if (state->slotSelection)
        VisitQueryTree(state->evaluableQuery, CQUERY::SnapshotSelection);
    TreeNode* tree = SlotMatchTree(state, state->currentSlot);
    HighlightRow(state->currentSlot, tree, first_words(tree));
}

// Builds one layout from all context lines of the slot and stores it. The slot's old layout must
// be deleted by the caller beforehand, since the pointer is simply overwritten. The text fonts
// must exist too, which FillResources::dc sees to.
void LayoutRow(std::int32_t slot, HDC infoDc)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state)
        return;
    const int textFlags = state->textFlags;
    const int rowColour = state->slotFlags[slot] & RowColourMask;
    LineLayout* layout = nullptr;
    // 2. Lines before the match line show their words only.
    SetLayoutTextOptions(textFlags, ShowTagsAlongText, 1, 0);
    for (int line = 0; line < state->contextLineCount; ++line) {
        TreeNode* tree = state->lineTrees[line][slot];
        const bool matchLine = line == state->contextBefore;
        if (tree) {
            std::int32_t unitNumber = 0;
            LayoutSettings.placementBits = 0;
            // The match line alone follows the display mode. Showing all tags is done as tags
            // along the text with all four focus bits set (15); otherwise the four bits come from
            // syntaxFocus.
            if (matchLine) {
                const bool allTags = state->showMode == ShowAllTags;
                SetLayoutTextOptions(textFlags, allTags ? ShowTagsAlongText : state->showMode,
                                     allTags ? 15 : (state->syntaxFocus >> FocusShift) & 15,
                                     state->syntaxFocus & SyntaxBits);
                unitNumber = static_cast<std::int32_t>(SentenceOfPosition(state->slotPosition[slot]));
            } else {
                int subtext = 0, noColour = 0;
                const int code = ParseSentenceMarker(first_leaf(tree), unitNumber, subtext, noColour);
                const int colour = noColour ? 0 : SpeakerColourIndex(code);
                // A line in the row's own colour needs no bits. Any other gets its colour index
                // plus one, times 16, so that index 0 can be told from none: colour 2 gives 48.
                LayoutSettings.placementBits = colour == rowColour ? 0 : (colour + 1) * 16;
                // A marker without a number falls back on the sentence the line stands for.
                if (unitNumber == 0)
                    unitNumber =
                        static_cast<std::int32_t>(SentenceOfPosition(ContextLineUnit(state, slot, line)));
            }
            // Made at the first line that has a tree and used for the rest, so a row with no trees
            // at all gets no layout.
            if (!layout) {
                layout = NewLineLayout();
                if (!layout)
                    return;
                LayoutSettings.current = layout;
            }
            AddSentenceTokens(tree);
            // With several lines each sentence is followed by its number, such as #12. The colour
            // bits are cleared first so that they don't reach this token, and the text is
            // duplicated because the buffer is local.
            if (state->contextLineCount > 1) {
                char number[16];
                std::snprintf(number, sizeof number, "#%d", unitNumber);
                LayoutSettings.placementBits = 0;
                AddLayoutToken(DupString(number), -1, true, nullptr, token_colour::Blue, token_font::TextFace,
                               token_place::Small, 0, 0);
            }
        }
        // Lines after the match line show their words only.
        if (matchLine)
            SetLayoutTextOptions(textFlags, ShowTagsAlongText, 1, 0);
    }
    LayoutSettings.placementBits = 0;
    // LayoutSettings is shared by all rows, so the finished layout is detached before the next one
    // starts.
    LayoutSettings.current = nullptr;
    if (!layout)
        return;
    // 5. Measured, wrapped and anchored.
    const int width = MeasureLineTokens(layout, infoDc);
    state->slotLayout[slot] = layout;
    state->slotLines[slot] =
        state->concordance == ConcordanceWrap ? WrapLineLayout(layout, state->wrapWidth) : 1;
    // A row of no lines would have no height, so one line is the least.
    if (state->slotLines[slot] < 1)
        state->slotLines[slot] = 1;
    state->slotAnchor[slot] =
        ComputeRowAnchor(width, state->slotFirstFocus[slot], state->slotLastFocus[slot]);
}

// Finds the x position to line rows up on, and widens the window's running extents. Until the
// tokens are added and measured the focus words have no usable positions. Without a focus, or in
// mode 0, the anchor is 0.
std::int32_t ComputeRowAnchor(std::int32_t width, WordRecord* first, WordRecord* last)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state)
        return 0;
    const int mode = state->concordance & 3;
    std::int32_t anchor = 0;
    if (mode != 0 && first && last && first->layoutBlock && last->layoutBlock) {
        const auto* firstBlock = static_cast<const LineLayout*>(first->layoutBlock);
        const auto* lastBlock = static_cast<const LineLayout*>(last->layoutBlock);
        const std::int32_t start = firstBlock->xs[first->layoutToken];
        // The right edge of the last focus word. It may lie in another block than the first word,
        // so each word is looked up in its own.
        const std::int32_t end = lastBlock->xs[last->layoutToken] + lastBlock->widths[last->layoutToken];
        // For a focus from 100 to 160, the left mode anchors at 100 with a span of -60, the right
        // mode at 160 with a span of 60, and the remaining mode at 130. The sign of the span shows
        // the side, hence min in one case and max in the other.
        if (mode == ConcordanceLeft) {
            anchor = start;
            state->focusSpan = std::min(state->focusSpan, start - end);
        } else if (mode == ConcordanceRight) {
            anchor = end;
            state->focusSpan = std::max(state->focusSpan, end - start);
        } else {
            anchor = (start + end) >> 1;
        }
    }
    std::int32_t right = width;
    // The width is split at the anchor: a row 400 wide anchored at 100 needs 100 to the left and
    // 300 to the right. In mode 0 the whole width counts as right.
    if (mode != 0) {
        state->contentLeft = std::max(state->contentLeft, anchor);
        right = width - anchor;
    }
    state->contentRight = std::max(state->contentRight, right);
    return anchor;
}

// Lays out each cached row again from its trees, without reading files. Marks and node numbers are
// redone only when asked for. Needed whenever fonts, mode or context lines change.
void RelayoutAllRows(bool rehighlight, bool recentre)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state || !state->matchSet || !state->slotPosition)
        return;
    // The extents only grow while rows are laid out, so they start from zero here; otherwise a
    // wide layout that is gone would still set the scroll range.
    state->contentLeft = state->contentRight = state->focusSpan = 0;
    {
        FillResources resources(state);
        if (state->slotSelection)
            VisitQueryTree(state->evaluableQuery, CQUERY::SnapshotSelection);
        SentencePosition previous = 0;
        for (std::int32_t slot = 0; slot < RowSlotCount; ++slot) {
            TreeNode* tree = SlotMatchTree(state, slot);
            if (!tree)
                continue;
            DeleteLineLayout(state->slotLayout[slot]);
            state->slotLayout[slot] = nullptr;
            if (rehighlight) {
                tree->number = 0;
                tree->ClearNumbers();
                // Slots are taken in ring order, so positions can drop where the ring wraps round.
                // The snapshot is then taken again before matching goes on from an earlier
                // position.
                if (state->slotSelection && HitPositionBelow(state->slotPosition[slot], previous))
                    VisitQueryTree(state->evaluableQuery, CQUERY::SnapshotSelection);
                HighlightRow(slot, tree, first_words(tree));
            }
            previous = state->slotPosition[slot];
            LayoutRow(slot, resources.dc());
        }
    }
    // Fonts, context and cursor are already given back here, and the range is set from the extents
    // of all slots before the column is centred.
    UpdateHorizontalScrollRange(state);
    if (recentre)
        CentreAnchorColumn();
    UpdateRowsScrollBars();
    if (state->rowsView)
        InvalidateRect(state->rowsView, nullptr, FALSE);
}

// Breaks the lines again for a new width. The measured layouts are kept, so neither fonts nor
// trees are needed.
void RewrapAllRows()
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state || !state->slotLines)
        return;
    for (std::int32_t slot = 0; slot < RowSlotCount; ++slot) {
        LineLayout* layout = state->slotLayout[slot];
        state->slotLines[slot] = state->concordance == ConcordanceWrap && layout
                                     ? std::max(WrapLineLayout(layout, state->wrapWidth), 1)
                                     : 1;
    }
}

// Fills the lines from firstLine up to but not including endLine for all cached rows. The new
// table, line count and contextBefore must already be in the window's state, as the sentence
// numbers are worked out from them.
void ReadContextRows(std::int32_t firstLine, std::int32_t endLine, std::int32_t sourceLine)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state)
        return;
    for (std::int32_t line = firstLine; line < endLine; ++line) {
        auto* trees = static_cast<TreeNode**>(AllocBlock(RowSlotCount * sizeof(TreeNode*)));
        // If the block can't be had the line's entry stays null, and the loop below passes over
        // it.
        if (trees)
            std::memset(trees, 0, RowSlotCount * sizeof(TreeNode*));
        state->lineTrees[line] = trees;
    }
    FillResources resources(state);
    for (std::int32_t slot = 0; slot < RowSlotCount; ++slot) {
        // The source line is the old outermost one on the side that grows. Where it has no tree,
        // the lines beyond it aren't tried.
        if (!state->lineTrees[sourceLine] || !state->lineTrees[sourceLine][slot])
            continue;
        const SentencePosition unit = state->slotPosition[slot];
        std::int32_t first = 1, last = 0;
        context_bounds(state, unit, first, last);
        const auto sentence = static_cast<std::int32_t>(SentenceOfPosition(unit));
        const SentencePosition textBase = unit - static_cast<SentencePosition>(sentence);
        for (std::int32_t line = firstLine; line < endLine; ++line) {
            if (!state->lineTrees[line])
                continue;
            const std::int32_t n = sentence - state->contextBefore + line;
            if (n < first || n > last || n < 1)
                continue;
            resources.show_reading();
            WordRecord* words = nullptr;
            TreeNode* tree = load_row_tree(state, resources, textBase + static_cast<SentencePosition>(n),
                                           nullptr, 0, words);
            if (tree)
                prepare_context_words(tree, words);
            state->lineTrees[line][slot] = tree;
        }
    }
    if (resources.reading_shown() && !QuerySearching && state->hwnd == ActiveQueryWindow)
        ResetSearchControls(2);
}

void SetContextRows(std::int32_t count, bool after)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state || count < 0 || count > MaxContextRows)
        return;
    // A reference, so that the test here and the assignment when lines are removed both reach the
    // side chosen.
    std::int32_t& side = after ? state->contextAfter : state->contextBefore;
    if (side == count)
        return;
    const std::int32_t oldCount = state->contextLineCount;
    const std::int32_t other = after ? state->contextBefore : state->contextAfter;
    const std::int32_t n = count + 1 + other;
    // Made before anything is changed: if it fails, the window keeps its old lines.
    auto** table = static_cast<TreeNode***>(AllocBlock(static_cast<std::size_t>(n) * sizeof(TreeNode**)));
    if (!table)
        return;
    std::memset(table, 0, static_cast<std::size_t>(n) * sizeof(TreeNode**));
    TreeNode*** old = state->lineTrees;
    if (n > oldCount) {
        const std::int32_t added = n - oldCount;
        if (!after) {
            // New lines before: the old ones move down.
            for (std::int32_t i = 0; i < oldCount; ++i)
                table[added + i] = old[i];
            FreeBlock(old);
            state->lineTrees = table;
            state->contextLinesAllocated = n;
            state->contextLineCount = n;
            // Set before the reading, which numbers the sentences from it.
            state->contextBefore = count;
            ReadContextRows(0, added, added);
        } else {
            for (std::int32_t i = 0; i < oldCount; ++i)
                table[i] = old[i];
            FreeBlock(old);
            state->lineTrees = table;
            state->contextLinesAllocated = n;
            state->contextLineCount = n;
            state->contextAfter = count;
            // New lines after go to the end, so the old indexes stay and the old last line is the
            // source.
            ReadContextRows(oldCount, n, oldCount - 1);
        }
    } else {
        const std::int32_t removed = oldCount - n;
        // Lines removed before go from the front, after from the back; the
        // trees' units are those of the old numbering.
        const std::int32_t keepFrom = after ? 0 : removed;
        for (std::int32_t i = 0; i < oldCount; ++i)
            if (i < keepFrom || i >= keepFrom + n)
                FreeContextLineTrees(state, i);
        for (std::int32_t i = 0; i < n; ++i)
            table[i] = old[keepFrom + i];
        FreeBlock(old);
        state->lineTrees = table;
        state->contextLinesAllocated = n;
        state->contextLineCount = n;
        // Changed only after the trees are freed, since their units depend on the old count
        // before.
        side = count;
    }
    // The rows hold more or fewer sentences now, so each layout is made again. The vertical scroll
    // bar follows only if another number of rows fits in view.
    RelayoutAllRows(true, false);
    if (CountRowsInView()) {
        UpdateVerticalScrollRange(state);
        UpdateVerticalScrollBar();
    }
}

// Drops all lines but the match line in one go, where SetContextRows handles one side at a time.
void ShowSentenceOnly()
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state || (state->contextBefore == 0 && state->contextAfter == 0))
        return;
    auto** table = static_cast<TreeNode***>(AllocBlock(sizeof(TreeNode**)));
    if (!table)
        return;
    // The match line's array moves over to the new table, so it is left out here. contextBefore is
    // still the old index at this point.
    for (std::int32_t i = 0; i < state->contextLinesAllocated; ++i)
        if (i != state->contextBefore)
            FreeContextLineTrees(state, i);
    table[0] = state->lineTrees[state->contextBefore];
    FreeBlock(state->lineTrees);
    state->lineTrees = table;
    state->contextLinesAllocated = 1;
    state->contextBefore = state->contextAfter = 0;
    state->contextLineCount = 1;
    RelayoutAllRows(true, false);
    if (CountRowsInView()) {
        UpdateVerticalScrollRange(state);
        UpdateVerticalScrollBar();
    }
}

// Replaces the cached trees whose records were edited, then lays out the rows again. A null code
// covers all rows; a code without a unit number covers the whole text.
void ReloadEditedRowTrees(const char* textCode)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state || !state->slotPosition)
        return;
    std::int32_t onlyText = -1;
    std::int32_t onlyUnit = 0;
    if (textCode) {
        onlyText = ParseTextCode(textCode);
        if (const char* marker = FindUnitMarker(textCode)) {
            UnitMarker fields;
            ParseUnitMarker(marker, fields);
            onlyUnit = fields.unitNumber;
        }
    }
    // Cached offsets may name records that were replaced.
    for (HitSetChunk* chunk = state->matchSet; chunk; chunk = chunk->next)
        if (chunk->offsets)
            std::fill(chunk->offsets, chunk->offsets + chunk->used, -1);
    bool reread = false;
    bool currentReread = false;
    std::int32_t cixText = -1;
    std::FILE* cix = nullptr;
    std::int32_t skippedText = -1;
    FILETIME latest{};
    for (std::int32_t slot = 0; slot < RowSlotCount; ++slot) {
        TreeNode* matchTree = SlotMatchTree(state, slot);
        if (!matchTree)
            continue;
        const SentencePosition unit = state->slotPosition[slot];
        const auto text = static_cast<std::int32_t>(TextOfPosition(unit));
        if (textCode && (text != onlyText ||
                         (onlyUnit && static_cast<std::int32_t>(SentenceOfPosition(unit)) != onlyUnit)))
            continue;
        // One message for each run of rows from a text whose index can't be opened.
        if (text == skippedText)
            continue;
        // The index stays open while successive slots hold the same text, and is changed only when
        // the text does.
        if (text != cixText) {
            if (cix)
                std::fclose(cix);
            cix = nullptr;
            cixText = text;
            char code[64] = {};
            if (state->cixPath && FormatTextCode(code, sizeof code, text, false)) {
                std::snprintf(state->cixCode, state->pathCodeRoom, "%s.CIX", code);
                cix = FileOpen(state->cixPath, "rb");
            }
            if (!cix) {
                // This text is skipped; the others are still refreshed.
                ShowStringError(276, state->cixPath ? state->cixPath : "");
                skippedText = text;
                continue;
            }
        }
        for (std::int32_t line = 0; line < state->contextLineCount; ++line) {
            TreeNode*& tree = state->lineTrees[line][slot];
            if (!tree)
                continue;
            const SentencePosition lineUnit = ContextLineUnit(state, slot, line);
            const auto n = static_cast<int>(SentenceOfPosition(lineUnit));
            // Only units the index marks as replaced are read again; the other trees stay as they
            // are.
            if (LookupCixOffset(cix, n) != CixReplaced)
                continue;
            WordRecord* words = nullptr;
            TreeNode* fresh = ReadEditedTree(text, n, words, latest);
            // A failed read keeps the old tree, so the row doesn't go blank.
            if (!fresh)
                continue;
            // The old tree leaves the cache before it is deleted, or its bucket would point at
            // freed memory. A further tree cached for the unit holds the old text as well and is
            // deleted too, so a later fill can't bring it back.
            if (TreeCache)
                RemoveTreeFromBucket(TreeCacheBucket(lineUnit), tree, lineUnit, false);
            if (TreeNode* cached = RemoveFromTreeCache(lineUnit))
                TreeNode::DeleteTree(cached);
            TreeNode::DeleteTree(tree);
            tree = fresh;
            if (TreeCache)
                AddTreeToCache(fresh, lineUnit);
            reread = true;
            if (line == state->contextBefore) {
                // The new match tree has no marks yet, so it is matched at once against a new
                // snapshot.
                if (state->slotSelection)
                    VisitQueryTree(state->evaluableQuery, CQUERY::SnapshotSelection);
                HighlightRow(slot, fresh, words);
                if (slot == state->currentSlot && unit == state->currentUnit)
                    currentReread = true;
            } else {
                ResetWordHighlights(words);
            }
            ReadRowMarker(state->lineTrees[state->contextBefore][slot],
                          first_words(state->lineTrees[state->contextBefore][slot]), slot);
        }
    }
    if (cix)
        std::fclose(cix);
    if (!reread)
        return;
    // The old layouts were built from words that have been replaced, so they must be made again
    // before they are used.
    RelayoutAllRows(true, false);
    if (CountRowsInView()) {
        UpdateVerticalScrollRange(state);
        UpdateVerticalScrollBar();
    }
    HWND tree = state->linkedTreeWindows[0];
    // The linked tree window is told only when the current row's own match tree was replaced, as
    // that is the one it is sent here. The window may have been closed in the meantime, hence the
    // check.
    if (currentReread && tree && IsWindow(tree))
        SendMessage(tree, LinkMessage, 104,
                    reinterpret_cast<LPARAM>(SlotMatchTree(state, state->currentSlot)));
}

// Turns a row number into chunk, entry and match. A row out of range gives the first chunk with
// entry 0 and match 0, and null comes back at once when there is no match set.
HitSetChunk* LocateRow(std::uint32_t* index, std::uint32_t* match, std::int32_t row)
{
    QueryWindowState* state = CurrentQueryWindow;
    *index = 0;
    *match = 0;
    if (!state || !state->matchSet)
        return nullptr;
    if (row < 0 || static_cast<std::uint32_t>(row) >= state->rowCount)
        return state->matchSet;
    std::uint32_t n = static_cast<std::uint32_t>(row);
    // Rows are matches here, so an entry with three matches takes three rows. Otherwise a row is
    // an entry and the match stays 0.
    if (RowPerMatch(state->concordance)) {
        std::uint32_t rest = 0;
        HitSetChunk* chunk = LocateHitByOccurrence(state->matchSet, n, rest);
        *index = n;
        *match = rest;
        return chunk;
    }
    HitSetChunk* chunk = FindChunkOfEntry(state->matchSet, n);
    *index = n;
    return chunk;
}

// Keeps the place of the top row in step with topRow; it has to be called again after topRow or
// the mode changes.
void LocateFirstVisibleEntry()
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state)
        return;
    state->topMatchIndex = 0;
    state->topChunk = LocateRow(&state->topIndex, &state->topMatchIndex, state->topRow);
}

void SetCurrentRow(std::int32_t row)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state)
        return;
    state->currentRow = row;
    state->currentChunk = LocateRow(&state->currentIndex, &state->currentMatchIndex, row);
    // The row is capped at the row count, so one past the end is placed just below the last row.
    // The part of the top row scrolled out of view is taken off.
    state->currentRowY =
        RowOffset(state->topRow, std::min<std::int32_t>(row, static_cast<std::int32_t>(state->rowCount))) -
        state->topRowOffset;
    state->currentSlot = row & state->slotMask;
    HitSetChunk* chunk = state->currentChunk;
    // Unit 0 stands for no current unit, as in an empty set. Text and sentence are derived from it
    // and so come after.
    state->currentUnit =
        chunk && state->currentIndex < chunk->used ? chunk->positions[state->currentIndex] : 0;
    state->currentText = static_cast<std::int32_t>(TextOfPosition(state->currentUnit));
    state->currentSentence = static_cast<std::int32_t>(SentenceOfPosition(state->currentUnit));
}

// The height of the rows from fromRow up to but not including toRow; 0 when the order is reversed.
std::int32_t RowOffset(std::int32_t fromRow, std::int32_t toRow)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state || toRow < fromRow)
        return 0;
    if (state->concordance != ConcordanceWrap)
        return (toRow - fromRow) * state->rowHeight;
    std::int64_t lines = 0;
    // Three rows of 1, 2 and 1 lines at a height of 20 give 80. The sum is kept in 64 bits and
    // capped, so a long list can't overflow the result.
    for (std::int32_t row = fromRow; row < toRow; ++row)
        lines += state->slotLines ? std::max(state->slotLines[row & state->slotMask], 1) : 1;
    return static_cast<std::int32_t>(std::min<std::int64_t>(lines * state->rowHeight, INT32_MAX));
}

// Returns whether the count changed, so that callers can leave the vertical scroll bar alone if
// not. A last row only partly in view is counted.
bool CountRowsInView()
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state)
        return false;
    std::int32_t count = 0;
    std::int32_t y = -state->topRowOffset;
    const auto rows = static_cast<std::int64_t>(state->rowCount);
    // With a view 100 high, rows of 30 and 10 scrolled off the top, rows begin at -10, 20, 50 and
    // 80, so 4 are counted.
    for (std::int64_t row = state->topRow; row < rows && y < state->viewHeight; ++row, ++count) {
        const std::int32_t lines =
            state->concordance == ConcordanceWrap && state->slotLines
                ? std::max(state->slotLines[static_cast<std::int32_t>(row) & state->slotMask], 1)
                : 1;
        y += lines * state->rowHeight;
    }
    const bool changed = count != state->rowsInView;
    state->rowsInView = count;
    state->currentRowY =
        RowOffset(state->topRow,
                  std::min<std::int32_t>(state->currentRow, static_cast<std::int32_t>(state->rowCount))) -
        state->topRowOffset;
    return changed;
}

// Limits context lines to the subtext of the unit. With one line, or without subtext records, the
// bounds are the whole range a sentence number can have.
void UnitContextBounds(SentencePosition unit, std::int32_t lineCount, std::int32_t& first, std::int32_t& last)
{
    first = 1;
    last = SentenceCapacity > 0 ? SentenceCapacity : static_cast<std::int32_t>(SentenceMask);
    if (lineCount <= 1 || !TextInfo)
        return;
    const std::int32_t text = static_cast<std::int32_t>(TextOfPosition(unit));
    if (text < 0 || text >= TextInfo->textCount || !TextInfo->subtextChains)
        return;
    const auto sentence = static_cast<std::int32_t>(SentenceOfPosition(unit));
    // Takes the first subtext that ends at or after the sentence. With subtexts 1 to 40 and 41 to
    // 50, sentence 45 passes over the first and gets 41 to 50. If none reaches that far, the
    // bounds of the last record stand.
    for (SubtextRecord* record = TextInfo->subtextChains[text]; record; record = record->next) {
        first = std::max(record->firstUnit, 1);
        last = record->firstUnit + record->unitCount - 1;
        if (last >= sentence)
            break;
    }
}
