// results_export.cpp: the results text file and the result files of a
// query window.
#include "querywin/results_export.h"

#include "core/errors.h"
#include "core/pool.h"
#include "core/scratch.h"
#include "corpus/cix_file.h"
#include "corpus/hitset.h"
#include "corpus/settings_paths.h"
#include "corpus/text_codes.h"
#include "corpus/tree_node.h"
#include "corpus/tree_records.h"
#include "corpus/tree_writer.h"
#include "corpus/word_chain.h"
#include "corpus/word_record.h"
#include "platform/cursors.h"
#include "platform/file_streams.h"
#include "platform/file_system.h"
#include "platform/resources.h"
#include "query/cquery.h"
#include "query/fragment_order.h"
#include "query/highlight.h"
#include "query/markup_export.h"
#include "query/query_registry.h"
#include "querywin/match_set.h"
#include "querywin/query_window.h"
#include "querywin/result_rows.h"
#include "shell/dialog_box.h"

#include <cstring>
#include <string>

namespace {

constexpr unsigned kIndexFileMissing = 500;
constexpr unsigned kCorpusFileMissing = 501;

// Adapts the member function to ABSTREE::ForEach. The cast is unchecked, so a tree passed with it
// must consist of CQUERY nodes.
int free_arrangements(ABSTREE* node) { return static_cast<CQUERY*>(node)->FreeMatchArrangements(); }

// The offset and tree files of one text at a time.
class TextFilePair {
public:
    // Closes whatever is still open on any way out, so a caller may return early without leaking a
    // stream.
    ~TextFilePair() { close(); }
    // Opens the text's files; false (reported) when either is missing.
    bool open(int text)
    {
        close();
        // Set before the files are opened, so text() names this text even when the opening fails.
        // A caller must therefore test cix() as well before it trusts the match.
        text_ = text;
        char code[64] = {};
        if (!FormatTextCode(code, sizeof code, text, true))
            return false;
        const std::string cix = std::string(IndexFolder ? IndexFolder : "") + "\\" + code + "CIX";
        const std::string cor = std::string(CorpusFileFolder ? CorpusFileFolder : "") + "\\" + code + "COR";
        cix_ = FileOpen(cix.c_str(), "rt");
        if (!cix_) {
            ShowStringError(kIndexFileMissing, cix.c_str());
            return false;
        }
        cor_ = FileOpen(cor.c_str(), "rt");
        if (!cor_) {
            ShowStringError(kCorpusFileMissing, cor.c_str());
            // Drops the offset file that did open, so cix() is null again and the half-opened text
            // does not pass for an open one.
            close();
            return false;
        }
        return true;
    }
    void close()
    {
        // The loop takes the members by address so that it can null them. A later close, from open
        // or the destructor, then finds nothing to close twice.
        for (std::FILE** file : {&cix_, &cor_}) {
            if (*file)
                std::fclose(*file);
            *file = nullptr;
        }
    }
    int text() const { return text_; }
    std::FILE* cix() const { return cix_; }
    std::FILE* cor() const { return cor_; }

private:
    std::FILE* cix_ = nullptr;
    std::FILE* cor_ = nullptr;
    int text_ = -1;
};

// Sentence n of the open text: the edited tree for a replaced sentence (or
// the record before it was replaced), none without an offset.
TreeNode* read_sentence(TextFilePair& files, int n, WordRecord*& words)
{
    // Cleared first, so a null return does not leave the caller with the word list of an earlier
    // sentence.
    words = nullptr;
    const std::int32_t offset = LookupCixOffset(files.cix(), n);
    if (offset == CixReplaced) {
        FILETIME latest{};
        if (TreeNode* edited = ReadEditedTree(files.text(), n, words, latest))
            return edited;
        // A replaced sentence has no offset of its own. When no edited tree is found, the old
        // record is reached by reading on from the nearest offset; the position reached is not
        // needed here.
        std::int32_t reached = 0;
        return ReadTreeAfterNearestOffset(files.cor(), files.cix(), n, words, reached);
    }
    if (offset < 0)
        return nullptr;
    return ReadTreeAtOffset(files.cor(), offset, words);
}

// Prepares a word list for a fresh round of marking. The distance field ends with all its bits
// set, not zero, while the other flags keep their values.
void clear_highlights(WordRecord* words)
{
    for (WordRecord* w = words; w; w = w->next) {
        w->flags = (w->flags & ~WordDistanceMask) | WordDistanceMask;
        w->colour = 0;
        w->mixCount = 0;
    }
}

// The match line with the query's matches: all marked at once, or (table)
// each match on a line of its own.
void write_marked(TreeNode* tree, WordRecord* words, std::FILE* file, CQUERY* query, SentencePosition unit,
                  int text, int mode, bool table, bool sgml)
{
    std::uint32_t selection = 0;
    WordRecord* first = nullptr;
    WordRecord* last = nullptr;
    int index = 0;
    if (!table) {
        CQUERY::MatchAndMarkTree(query, tree, words, static_cast<std::uint32_t>(unit), index, false, &first,
                                 &last, selection, true);
        NumberFragmentNodes(tree);
        WriteSentenceSgml(tree, file, words, text, mode);
        if (sgml)
            CQUERY::WriteLinkGroups(query, file);
    } else {
        // The true count is known only after the first pass, so 1 merely lets that pass run. With
        // three matches k goes 0, 1, 2; with none the loop ends after k = 0, and the sentence has
        // still been written once.
        int count = 1;
        for (int k = 0; k < count; ++k) {
            if (k > 0) {
                // Removes what the previous pass left in the tree, the query and the words.
                // Without this, a line would also carry the marks of the matches before it.
                FreeMatchRecords(tree);
                ABSTREE::ForEach(query, free_arrangements);
                clear_highlights(words);
            }
            index = k;
            first = last = nullptr;
            const int found = CQUERY::MatchAndMarkTree(query, tree, words, static_cast<std::uint32_t>(unit),
                                                       index, true, &first, &last, selection, false);
            if (k == 0)
                count = found;
            // The anchors are the words just outside the match, null where the match touches an
            // end of the sentence. They are globals, so they must be set before the sentence is
            // written.
            ConcordanceAnchors[0] = first ? first->previous : nullptr;
            ConcordanceAnchors[1] = last ? last->next : nullptr;
            NumberFragmentNodes(tree);
            WriteSentenceSgml(tree, file, words, text, mode);
            if (sgml)
                CQUERY::WriteLinkGroups(query, file);
        }
        // Reset so that the next sentence is not written with anchors pointing into this one's
        // words.
        ConcordanceAnchors[0] = ConcordanceAnchors[1] = nullptr;
    }
    // Both the tree's match records and the query's arrangements go here, before the caller
    // deletes the tree and reuses the query for the next unit.
    FreeMatchRecords(tree);
    ABSTREE::ForEach(query, free_arrangements);
}

// Clears the done bit on each registered prototype, so that marks from an earlier save do not
// carry over into the next one. Records without a prototype are passed over.
void clear_saved_marks()
{
    for (QueryResult* record = ResultRegistry; record; record = record->next)
        if (record->prototype)
            record->prototype->status &= ~StatusFileDone;
}

} // namespace

int SaveForm(int options)
{
    // The unsigned cast keeps the shift free of sign extension should the form field reach the top
    // bit.
    return static_cast<int>((static_cast<std::uint32_t>(options) & SaveFormMask) >> SaveFormShift);
}

const char* SaveFormExtension(int form)
{
    // Indexed by the form number; a number outside 0 to 2 falls back to "txt".
    static const char* const extensions[] = {"txt", "tag", "tre"};
    return form >= 0 && form < 3 ? extensions[form] : extensions[0];
}

int ExportHitTreesAsText(HitSetChunk* chunk, std::FILE* file, int options, CQUERY* query, int before,
                         int after, int entry)
{
    if (!chunk || !file)
        return 0;
    const int mode = SaveForm(options);
    const int lines = before + 1 + after;
    const bool sgml = (options & SaveSgml) != 0;
    const bool table = (options & SaveTable) && mode != WriteTreeText;
    // These globals steer the sentence writer for the whole export. They are put back at the end,
    // so a new early return must not be placed between the two groups.
    WriteMarkupMode = sgml;
    WriteTextLists = (options & SaveMarkup) != 0;
    WriteConcordance = table;
    WriteMatchMarks = query != nullptr;
    if (query)
        CQUERY::NumberFragmentLeaves(query);

    TextFilePair files;
    int skippedText = -1;
    int written = 0;
    // A value meaning no unit yet. Neighbouring entries for the same unit, such as several matches
    // in one sentence, collapse into one; this relies on equal units standing next to each other
    // in the set.
    SentencePosition previous = static_cast<SentencePosition>(-1);
    std::uint32_t i = entry >= 0 ? static_cast<std::uint32_t>(entry) : 0;
    for (HitSetChunk* c = chunk; c; c = c->next, i = 0) {
        for (; i < c->used; ++i) {
            const SentencePosition unit = c->positions[i];
            // True for the whole call when a single entry was asked for. Each skip below must then
            // break instead of continue, or the next entry would be written in its place.
            const bool last_entry = entry >= 0;
            if (unit == previous) {
                if (last_entry)
                    break;
                continue;
            }
            previous = unit;
            const int text = static_cast<int>(TextOfPosition(unit));
            if (text == skippedText) {
                if (last_entry)
                    break;
                continue;
            }
            // Files stay open while the units belong to the same text. The second test is needed
            // because text() keeps its number after a failed open.
            if (text != files.text() || !files.cix()) {
                if (!files.open(text)) {
                    // The text's files are missing: its other units are passed over.
                    skippedText = text;
                    if (last_entry)
                        break;
                    continue;
                }
            }
            std::int32_t first = 1, lastSentence = 0;
            UnitContextBounds(unit, lines, first, lastSentence);
            const int sentence = static_cast<int>(SentenceOfPosition(unit));
            for (int line = 0; line < lines; ++line) {
                const int n = sentence - before + line;
                if (n < first || n > lastSentence || n < 1)
                    continue;
                WordRecord* words = nullptr;
                TreeNode* tree = read_sentence(files, n, words);
                if (!tree)
                    continue;
                clear_highlights(words);
                if (line == before) {
                    if (query)
                        write_marked(tree, words, file, query, unit, text, mode, table, sgml);
                    else {
                        NumberFragmentNodes(tree);
                        WriteSentenceSgml(tree, file, words, text, mode);
                    }
                } else {
                    const bool marks = WriteMatchMarks;
                    // Context sentences are written with match marks off. The setting is restored
                    // at once because the next line may be the match line.
                    WriteMatchMarks = false;
                    WriteSentenceSgml(tree, file, words, text, mode);
                    if (mode == WriteTreeText)
                        std::fputc('\n', file);
                    WriteMatchMarks = marks;
                }
                TreeNode::DeleteTree(tree);
            }
            // With context, a blank line separates the units.
            if (lines > 1)
                std::fputc('\n', file);
            ++written;
            if (last_entry)
                break;
        }
        // The breaks above leave only the inner loop; this one keeps a single-entry export from
        // going on to the next chunk.
        if (entry >= 0)
            break;
    }
    files.close();
    if (sgml && query)
        CQUERY::WriteQueryMarkup(query, file, 0);
    // Fixed resting values, not the values found on entry; note that WriteTextLists rests at true.
    WriteMarkupMode = false;
    WriteTextLists = true;
    WriteConcordance = false;
    WriteMatchMarks = false;
    return written;
}

// Runs in two independent stages: the leaves' result files, then the text file. The first is done
// even when no text file is wanted or its name is refused.
bool WriteResultsFile(HWND owner, const char* name, int options, HitSetChunk* chunk, int entry, CQUERY* query,
                      int before, int after)
{
    char cut[SaveFileNameLimit + 1] = {};
    std::snprintf(cut, sizeof cut, "%s", name ? name : "");
    if (query && (options & SaveQueriesForReuse)) {
        clear_saved_marks();
        CQUERY::SaveLeafResultFiles(query, owner);
    }
    // Without a request for text there is nothing left to do and the result is true; a request
    // with an empty name gives false.
    if (!(options & SaveTextToFile) || !cut[0])
        return !(options & SaveTextToFile);
    // A colon is refused too, since it would name a drive or a stream instead of a plain file in
    // the output folder.
    if (!IsSafeSaveFileName(cut) || std::strchr(cut, ':')) {
        ShowErrorf("\"%s\" cannot be the name of a results file: it may not name a folder.", cut);
        return false;
    }
    const std::string folder = OutputFolder ? OutputFolder : "";
    // Creates the last folder level only. Its result is not tested, because a missing folder shows
    // up when the file is opened.
    if (!folder.empty() && GetFileAttributes(folder.c_str()) == INVALID_FILE_ATTRIBUTES)
        CreateDirectory(folder.c_str(), nullptr);
    const std::string path = folder + "\\" + cut + "." + SaveFormExtension(SaveForm(options));
    if (HWND desktop = GetDesktopWindow())
        UpdateWindow(desktop);
    HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    std::FILE* file = FileOpen(path.c_str(), "wt");
    bool written = false;
    if (file) {
        // The option word decides what is passed on: no query means no marks, and zero counts mean
        // no context.
        ExportHitTreesAsText(chunk, file, options, (options & SaveMatch) ? query : nullptr,
                             (options & SaveContext) ? before : 0, (options & SaveContext) ? after : 0,
                             entry);
        // Success is judged by the close, when buffered text is flushed, and not by the number of
        // units; an export of no units can succeed.
        written = CloseStream(file) == FileStatus::Ok;
    }
    SetCursor(previous);
    if (!written)
        ShowErrorf("Could not write the results file %s.", path.c_str());
    return written;
}

bool WriteResultsTextFile(HWND owner, HitSetChunk* chunk, int entry, CQUERY* query, int before, int after)
{
    // Reads the name and options from globals, so nothing may overwrite them between the dialog's
    // end and this call.
    return WriteResultsFile(owner, ScratchText, DialogResult, chunk, entry, query, before, after);
}

double MeasureAverageRowText(double& markup)
{
    markup = 0;
    QueryWindowState* state = CurrentQueryWindow;
    if (!state || !state->slotPosition || !state->lineTrees)
        return 0;
    double words = 0, marks = 0;
    int loaded = 0;
    for (std::int32_t slot = 0; slot < state->slotCount; ++slot) {
        TreeNode* tree = SlotMatchTree(state, slot);
        if (!tree)
            continue;
        TreeNode* leaf = tree;
        // The first word hangs on the leftmost leaf, and the measuring starts from there.
        while (leaf->firstChild)
            leaf = leaf->firstChild;
        int length = 0;
        marks += MeasureWordListText(leaf->word, tree, length);
        words += length;
        ++loaded;
    }
    if (loaded == 0)
        return 0;
    // Empty slots do not count: two loaded rows with 40 and 60 characters give 50, however many
    // slots the cache has.
    markup = marks / loaded;
    return words / loaded;
}

namespace {

// The window's leaf whose result can be saved for re-use: the evaluable
// query itself, else the first such leaf below it.
CQUERY* reusable_leaf(CQUERY* query)
{
    // The walk is in preorder, so a savable query is preferred to the leaves below it. A null
    // query or no savable node gives null.
    for (ABSTREE* node = query; node; node = ABSTREE::NextPreorder(node))
        if (static_cast<CQUERY*>(node)->HasSavableResult())
            return static_cast<CQUERY*>(node);
    return nullptr;
}

} // namespace

void SaveQueryResults(HWND owner)
{
    QueryWindowState* state = QueryWindowStateOf(owner);
    if (!state)
        return;
    // Makes this window the current one; the measuring below reads CurrentQueryWindow and not the
    // state pointer.
    QueryWindowScope scope(state);
    CQUERY* reusable = reusable_leaf(state->evaluableQuery);
    double markup = 0;
    const double average = MeasureAverageRowText(markup);
    StoreSrchBox box = StoreSrchBox::StoreSrchBoxForQuery(
        owner, reusable, state->focusGroupCount != 0, static_cast<int>(state->unitCount),
        state->contextLineCount, static_cast<float>(average), static_cast<float>(markup));
    box.DoModal();
    if (DialogResult == 0)
        return;
    // The current entry is given by its chunk and its index within that chunk; the whole set
    // starts at the first chunk with -1.
    if (DialogResult & static_cast<std::int32_t>(SaveJustCurrent))
        WriteResultsTextFile(owner, state->currentChunk, static_cast<int>(state->currentIndex),
                             state->evaluableQuery, state->contextBefore, state->contextAfter);
    else
        WriteResultsTextFile(owner, state->matchSet, -1, state->evaluableQuery, state->contextBefore,
                             state->contextAfter);
}
