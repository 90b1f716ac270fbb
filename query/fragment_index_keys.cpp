// fragment_index_keys.cpp: index keys read back against fragment nodes.
#include "query/fragment_index_keys.h"

#include "corpus/corpus_index.h"
#include "corpus/hitset.h"
#include "corpus/index_entry.h"
#include "corpus/index_sid_reader.h"
#include "corpus/tree_node.h"
#include "corpus/word_record.h"
#include "query/node_spec.h"
#include "query/set_form.h"
#include "query/wild_prop.h"

#include <memory>
#include <string>

// Turns positions in an index's SID file back into fragment-like nodes, for two uses. Both seek to
// an offset, read the key there, decode it into a temporary node and skip offsets that cannot be
// read. ReadIndexEntriesMatchingNode then walks the entries of that word and keeps those the
// fragment's word pattern and logic accept, as a list the caller receives. MergeStoredKeyPatterns
// instead writes the label out as text, parses it again and merges the resulting logic into a
// target. That path reads the two map globals below, so they must be set before it runs.
std::uint32_t MapGroupingOptions = 0;
std::uint32_t MapSlotFilter = 0;

namespace {

struct NodeDeleter {
    void operator()(TreeNode* node) const { TreeNode::DeleteTree(node); }
};
using NodePtr = std::unique_ptr<TreeNode, NodeDeleter>;

// The key at the stream's position decoded into a new node (with its word
// when the key has one, normalised); none when the file ends first.
NodePtr read_key_node(std::FILE* sid)
{
    // One byte more than the longest key, for the terminator.
    char key[MaxIndexKeyLength + 1];
    bool whole = true;
    ReadSidKey(sid, key, sizeof key, &whole);
    if (!whole)
        return nullptr;
    NodePtr node(TreeNode::NewCleared());
    if (!node)
        return nullptr;
    TreeNode::DecodeLabel(node.get(), key, true);
    if (node->word)
        NormaliseWord(node->word);
    return node;
}

// A logic left empty (no alternatives, pattern, term lists or constant), as
// a word lookup's one-node fragment has, places no condition on labels.
bool logic_is_empty(const WILD_PROP* logic)
{
    return !logic || (!logic->firstChild && !logic->pattern && !logic->functions && !logic->categories &&
                      !logic->features && !logic->combinationSet && !(logic->type & 64));
}

// Leaves the stream at its end, so callers must seek before they read. A failed seek gives -1,
// which makes the `offset >= size` tests skip each non-negative offset.
long stream_size(std::FILE* stream)
{
    if (std::fseek(stream, 0, SEEK_END) != 0)
        return -1;
    return std::ftell(stream);
}

} // namespace

IndexEntry* ReadIndexEntriesMatchingNode(const TreeNode* fragment, HitSetChunk* offsets, CorpusIndex* index)
{
    if (!fragment || !offsets || !index)
        return nullptr;
    std::FILE* sid = OpenIndexDataFile(index, IndexFileSid);
    if (!sid)
        return nullptr;
    const long size = stream_size(sid);
    // Stars and first-letter patterns were answered by the keys themselves;
    // any other word pattern is tested on the stored words.
    const WILD_PROP* pattern = nullptr;
    // CompileWordPattern has to run before `word->pattern` is read, so the order of these
    // conditions matters. When `pattern` stays null the stored words are accepted untested.
    if (WordRecord* word = fragment->word; word && word->text && *word->text && CompileWordPattern(word) &&
                                           word->pattern && !WildTreeHasSimplePatterns(word->pattern))
        pattern = word->pattern;
    const WILD_PROP* logic = fragment->spec ? fragment->spec->logic : nullptr;
    // Null here means "no label condition". Without this step an empty logic would still demand a
    // label in the test below and drop entries whose key has none.
    if (logic_is_empty(logic))
        logic = nullptr;
    IndexEntry* head = nullptr;
    IndexEntry** tail = &head;
    for (HitSetChunk* chunk = offsets; chunk; chunk = chunk->next)
        for (std::uint32_t i = 0; i < chunk->used; ++i) {
            const auto offset = static_cast<long>(chunk->positions[i]);
            if (offset >= size || std::fseek(sid, offset, SEEK_SET) != 0)
                continue;
            NodePtr key = read_key_node(sid);
            if (!key || !key->word || !key->word->text)
                continue;
            // Copied because `key` is replaced further down and its node deleted, while the
            // comparison must go on using the line's first word.
            const std::string current = key->word->text;
            // One test serves the whole line, as the loop below stays on entries of this same
            // word.
            if (pattern && !MatchWordText(pattern, current.c_str()))
                continue;
            // The entries of one word follow each other on its line.
            for (;;) {
                auto* entry = new IndexEntry;
                if (!entry)
                    return head;
                bool complete = true;
                const bool lineEnd = ReadEntryOffsets(entry, sid, &complete);
                // With a logic, a key without a label is rejected; without one, a complete entry
                // is enough. For example, three entries of which only the second fails the logic
                // leave the first linked directly to the third.
                if (complete && (!logic || (key->label && MatchTagCodes(logic, key->label)))) {
                    *tail = entry;
                    tail = &entry->next;
                } else {
                    delete entry;
                }
                if (!complete || lineEnd)
                    break;
                NodePtr next = read_key_node(sid);
                // A key that carries no word continues the current word; only a different word, or
                // one without text, ends the walk.
                if (!next || (next->word && (!next->word->text || current != next->word->text)))
                    break;
                key = std::move(next);
            }
        }
    return head;
}

void MergeStoredKeyPatterns(HitSetChunk* positions, std::FILE* sid, WILD_PROP* target, WILD_PROP** out)
{
    if (!sid || !out)
        return;
    const long size = stream_size(sid);
    const int mode = (MapGroupingOptions & 32) ? NodeFromFragmentLine : NodeFromFragmentLinePlain;
    for (HitSetChunk* chunk = positions; chunk; chunk = chunk->next)
        for (std::uint32_t i = 0; i < chunk->used; ++i) {
            const auto offset = static_cast<long>(chunk->positions[i]);
            if (offset >= size || std::fseek(sid, offset, SEEK_SET) != 0)
                continue;
            char key[MaxIndexKeyLength + 1];
            bool whole = true;
            ReadSidKey(sid, key, sizeof key, &whole);
            NodePtr stored(TreeNode::NewCleared());
            if (!stored || !*key)
                continue;
            TreeNode::DecodeLabel(stored.get(), key, true);
            char text[2048];
            // Keeps the buffer a valid empty string before LabelText writes to it.
            text[0] = '\0';
            stored->LabelText(text, sizeof text, MapGroupingOptions | 64, 1000, MapSlotFilter);
            stored.reset();
            NodePtr made(TreeNode::NewCleared());
            if (!made)
                continue;
            made->InitFromString(text, nullptr, mode);
            if (!made->spec || !made->spec->logic)
                continue;
            WILD_PROP* logic = made->spec->logic;
            // Detached so that deleting `made` at the end of this pass cannot take the logic with
            // it while the merge still uses it.
            made->spec->logic = nullptr;
            ExpandSetsToAlternatives(logic, 2, false);
            MergeAlternativePatterns(logic, target, out, MapGroupingOptions);
        }
}
