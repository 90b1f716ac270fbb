// tree_loader.cpp: loading the tree of a sentence by its position, through
// the tree cache or the per-text files.
#include "corpus/tree_loader.h"

#include "core/errors.h"
#include "corpus/cix_file.h"
#include "corpus/compact_tree_file.h"
#include "corpus/hitset.h"
#include "corpus/settings_paths.h"
#include "corpus/tree_cache.h"
#include "corpus/tree_node.h"
#include "corpus/tree_records.h"
#include "query/highlight.h"

namespace {

constexpr unsigned CorpusIndexFileMissing = 500;
constexpr unsigned CorpusFileMissing = 501;

void close_file(std::FILE*& file, int& text)
{
    if (file)
        std::fclose(file);
    file = nullptr;
    text = -1;
}

// Makes `file` the text's file, reopening it when another text's is open.
bool open_text_file(std::FILE*& file, int& open_text, std::string& path, const char* folder, int text,
                    const char* extension)
{
    if (file && open_text == text)
        return true;
    close_file(file, open_text);
    path = TextFilePath(folder, text, extension);
    if (path.empty())
        return false;
    file = FileOpen(path.c_str(), "rb");
    if (!file)
        return false;
    open_text = text;
    return true;
}

void clear_numbers_below_root(TreeNode* root)
{
    root->number = 0;
    for (TreeNode* child = root->firstChild; child; child = child->nextSibling)
        child->ClearNumbers();
}

void close_compact_file(CorpusFileState& state)
{
    CloseCompactTreeFile(state.compactFile);
    state.compactFile = nullptr;
    state.compactText = -1;
}

// Opens the text's compact tree file beside its open tree file, unless it
// was looked for already.
void open_compact_file(CorpusFileState& state, int text)
{
    if (state.compactText == text)
        return;
    close_compact_file(state);
    state.compactText = text;
    const std::string path = TextFilePath(CorpusFileFolder, text, CompactTreeExtension);
    if (!path.empty())
        state.compactFile = OpenCompactTreeFile(path.c_str(), state.corFile);
}

// The tree whose record begins at the offset of the open tree file: from the
// compact tree file when it has the record, else read from the text.
TreeNode* tree_at_offset(CorpusFileState& state, int text, std::int32_t offset, WordRecord*& first_word)
{
    open_compact_file(state, text);
    if (state.compactFile)
        if (TreeNode* tree = ReadCompactTree(state.compactFile, offset, first_word))
            return tree;
    return ReadTreeAtOffset(state.corFile, offset, first_word);
}

// Whether a missing offset or tree file is reported.
enum class MissingFiles { Report, Ignore };

TreeNode* tree_from_files(WordRecord*& first_word, SentencePosition position, HitSetChunk* chunk,
                          std::uint32_t index, CorpusFileState& state, MissingFiles missing);

TreeNode* tree_from_cache(WordRecord*& first_word, SentencePosition position)
{
    TreeCacheEntry* entry = LookupTreeCache(position);
    if (!entry)
        return nullptr;
    if (entry->inRing) {
        TreeNode* tree = RemoveFromTreeCache(position);
        if (!tree)
            return nullptr;
        // What a match left on the nodes of a tree taken back from the ring;
        // the matcher clears its own marks at the start of every tree.
        FreeMatchRecords(tree);
        clear_numbers_below_root(tree);
        TreeNode* node = tree;
        while (node->firstChild)
            node = node->firstChild;
        first_word = node->word;
        return tree;
    }
    if (!entry->trees || !entry->trees->tree)
        return nullptr;
    TreeNode* copy = TreeNode::NewCleared();
    if (!copy)
        return nullptr;
    copy->CopySubtree(entry->trees->tree, nullptr);
    // The registered tree's words were normalised when it was read.
    first_word = FinishLoadedTree(copy, false);
    clear_numbers_below_root(copy);
    return copy;
}

} // namespace

void CloseCorpusFiles(CorpusFileState& state)
{
    UnmapBytes(state.cixBytes);
    close_file(state.cixFile, state.cixText);
    close_file(state.corFile, state.corText);
    close_compact_file(state);
}

TreeNode* LoadTreeAtPosition(WordRecord*& first_word, SentencePosition position, HitSetChunk* chunk,
                             std::uint32_t index, CorpusFileState& state)
{
    first_word = nullptr;
    if (TreeCache)
        if (TreeNode* tree = tree_from_cache(first_word, position))
            return tree;
    return tree_from_files(first_word, position, chunk, index, state, MissingFiles::Report);
}

TreeNode* LoadTreeFromCorpusFiles(WordRecord*& first_word, SentencePosition position, CorpusFileState& state)
{
    first_word = nullptr;
    return tree_from_files(first_word, position, nullptr, 0, state, MissingFiles::Ignore);
}

namespace {

TreeNode* tree_from_files(WordRecord*& first_word, SentencePosition position, HitSetChunk* chunk,
                          std::uint32_t index, CorpusFileState& state, MissingFiles missing)
{
    const bool keeps_offsets = chunk && chunk->offsets && index < chunk->used;
    std::int32_t offset = keeps_offsets ? chunk->offsets[index] : CixBeyondCount;
    const int text = static_cast<int>(TextOfPosition(position));
    const int n = static_cast<int>(SentenceOfPosition(position));

    // A replaced sentence may need the walk through the offset file as much
    // as an unknown one, so the offset file is opened for both.
    if (offset < 0 && state.cixText != text)
        UnmapBytes(state.cixBytes);
    if (offset < 0 &&
        !open_text_file(state.cixFile, state.cixText, state.cixPath, IndexFolder, text, "CIX")) {
        if (missing == MissingFiles::Report && !state.cixPath.empty())
            ShowStringError(CorpusIndexFileMissing, state.cixPath.c_str());
        close_file(state.corFile, state.corText);
        close_compact_file(state);
        return nullptr;
    }
    if (state.corText != text)
        close_compact_file(state);
    if (!open_text_file(state.corFile, state.corText, state.corPath, CorpusFileFolder, text, "COR")) {
        if (missing == MissingFiles::Report && !state.corPath.empty())
            ShowStringError(CorpusFileMissing, state.corPath.c_str());
        UnmapBytes(state.cixBytes);
        close_file(state.cixFile, state.cixText);
        return nullptr;
    }

    TreeNode* tree = nullptr;
    if (offset == CixReplaced) {
        tree = ReadEditedTree(text, n, first_word, state.latestEdit);
        if (!tree) {
            std::int32_t reached = CixBeyondCount;
            tree = ReadTreeAfterNearestOffset(state.corFile, state.cixFile, n, first_word, reached);
            if (keeps_offsets)
                chunk->offsets[index] = reached;
        }
    } else if (offset < 0) {
        // The offset file is looked at through its mapping: a lookup then
        // costs no call to the system.
        if (!state.cixBytes.data)
            state.cixBytes = MapStreamBytes(state.cixFile);
        offset = state.cixBytes.data ? LookupCixOffsetInBytes(state.cixBytes.data, state.cixBytes.size, n)
                                     : LookupCixOffset(state.cixFile, n);
        if (offset >= 0)
            tree = tree_at_offset(state, text, offset, first_word);
        else if (offset == CixReplaced)
            tree =
                LoadTreeViaCix(state.corFile, state.cixFile, text, n, first_word, offset, state.latestEdit);
        if (keeps_offsets)
            chunk->offsets[index] = offset;
    } else {
        tree = tree_at_offset(state, text, offset, first_word);
    }
    return tree;
}

} // namespace

bool FindCompactTreeRecord(SentencePosition position, CorpusFileState& state, CompactTreeFile*& file,
                           long& offset)
{
    file = nullptr;
    offset = -1;
    const int text = static_cast<int>(TextOfPosition(position));
    const int n = static_cast<int>(SentenceOfPosition(position));
    // The same steps as LoadTreeAtPosition without a hit-set chunk, up to the
    // compact record; any other way out is left to the load.
    if (TreeCache && LookupTreeCache(position))
        return false;
    if (state.cixText != text)
        UnmapBytes(state.cixBytes);
    if (!open_text_file(state.cixFile, state.cixText, state.cixPath, IndexFolder, text, "CIX"))
        return false;
    if (state.corText != text)
        close_compact_file(state);
    if (!open_text_file(state.corFile, state.corText, state.corPath, CorpusFileFolder, text, "COR"))
        return false;
    if (!state.cixBytes.data)
        state.cixBytes = MapStreamBytes(state.cixFile);
    const std::int32_t at = state.cixBytes.data
                                ? LookupCixOffsetInBytes(state.cixBytes.data, state.cixBytes.size, n)
                                : LookupCixOffset(state.cixFile, n);
    if (at < 0)
        return false;
    open_compact_file(state, text);
    if (!state.compactFile)
        return false;
    file = state.compactFile;
    offset = at;
    return true;
}
