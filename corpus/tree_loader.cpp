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

// Makes the state hold the text's files, beginning its pass at its first
// load. False only when memory fails.
bool hold_text(CorpusFileState& state, int text)
{
    if (state.files && state.files->text == text)
        return true;
    ReleaseTextFiles(state.files);
    if (state.pass == 0)
        state.pass = BeginTextFilePass();
    state.files = HoldTextFiles(text, state.pass);
    return state.files != nullptr;
}

// A stream of the offset file for the readers that take one: the file's own
// stream when it did not map, else a stream over the mapping, made for the
// one load (so no buffer of it outlives a replacement mark written since).
class OffsetFileStream {
public:
    explicit OffsetFileStream(const TextFiles& files) : file_(files.cixFile)
    {
        if (!file_ && files.cixBytes.data) {
            file_ = fmemopen(const_cast<unsigned char*>(files.cixBytes.data), files.cixBytes.size, "r");
            owned_ = file_ != nullptr;
        }
    }
    ~OffsetFileStream()
    {
        if (owned_)
            std::fclose(file_);
    }
    OffsetFileStream(const OffsetFileStream&) = delete;
    OffsetFileStream& operator=(const OffsetFileStream&) = delete;
    std::FILE* get() const { return file_; }

private:
    std::FILE* file_;
    bool owned_ = false;
};

void clear_numbers_below_root(TreeNode* root)
{
    root->number = 0;
    for (TreeNode* child = root->firstChild; child; child = child->nextSibling)
        child->ClearNumbers();
}

// The tree whose record begins at the offset of the text's tree file: from
// the compact tree file when it has the record, else read from the text.
TreeNode* tree_at_offset(TextFiles& files, std::int32_t offset, WordRecord*& first_word)
{
    if (CompactTreeFile* compact = OpenTextCompactFile(files))
        if (TreeNode* tree = ReadCompactTree(compact, offset, first_word))
            return tree;
    return ReadTreeAtOffset(files.corFile, offset, first_word);
}

std::int32_t lookup_offset(const TextFiles& files, int n)
{
    return files.cixBytes.data ? LookupCixOffsetInBytes(files.cixBytes.data, files.cixBytes.size, n)
                               : LookupCixOffset(files.cixFile, n);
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
    ReleaseTextFiles(state.files);
    state.pass = 0;
}

int HeldText(const CorpusFileState& state) { return state.files ? state.files->text : -1; }

CompactTreeFile* HeldCompactFile(const CorpusFileState& state)
{
    return state.files ? state.files->compactFile : nullptr;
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

    if (!hold_text(state, text))
        return nullptr;
    TextFiles& files = *state.files;
    // A replaced sentence may need the walk through the offset file as much
    // as an unknown one, so the offset file is opened for both.
    if (offset < 0 && !OpenTextOffsetFile(files)) {
        if (missing == MissingFiles::Report && !files.cixPath.empty())
            ShowStringError(CorpusIndexFileMissing, files.cixPath.c_str());
        return nullptr;
    }
    if (!OpenTextTreeFile(files)) {
        if (missing == MissingFiles::Report && !files.corPath.empty())
            ShowStringError(CorpusFileMissing, files.corPath.c_str());
        return nullptr;
    }

    TreeNode* tree = nullptr;
    if (offset == CixReplaced) {
        tree = ReadEditedTree(text, n, first_word, state.latestEdit);
        if (!tree) {
            std::int32_t reached = CixBeyondCount;
            const OffsetFileStream cix(files);
            tree = ReadTreeAfterNearestOffset(files.corFile, cix.get(), n, first_word, reached);
            if (keeps_offsets)
                chunk->offsets[index] = reached;
        }
    } else if (offset < 0) {
        offset = lookup_offset(files, n);
        if (offset >= 0) {
            tree = tree_at_offset(files, offset, first_word);
        } else if (offset == CixReplaced) {
            const OffsetFileStream cix(files);
            tree = LoadTreeViaCix(files.corFile, cix.get(), text, n, first_word, offset, state.latestEdit);
        }
        if (keeps_offsets)
            chunk->offsets[index] = offset;
    } else {
        tree = tree_at_offset(files, offset, first_word);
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
    if (!hold_text(state, text))
        return false;
    TextFiles& files = *state.files;
    if (!OpenTextOffsetFile(files) || !OpenTextTreeFile(files))
        return false;
    const std::int32_t at = lookup_offset(files, n);
    if (at < 0)
        return false;
    CompactTreeFile* compact = OpenTextCompactFile(files);
    if (!compact)
        return false;
    file = compact;
    offset = at;
    return true;
}
