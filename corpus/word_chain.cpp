// word_chain.cpp: sentence text of a chain of words, the size of its text
// lists, and the ditto bookkeeping over the words of a tree.
#include "corpus/word_chain.h"

#include "core/pool.h"
#include "core/scratch.h"
#include "corpus/tree_node.h"
#include "corpus/word_record.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Walks a list of words joined by `next`, where a word may point to a leaf of the tree. Text
// functions gather the words into the shared ScratchText buffer or add up sizes. The ditto
// functions work on the leaf's link record, which names the chain's head, the next part and a
// group number, and on a discontinuous bit in the label. The heads are the base data:
// ChainLinkedWords derives the next pointers from them, so CollectLinkTargets needs to save only
// heads before a change and RestoreLinkTargets can rebuild the rest.
constexpr unsigned char kOpenBrace = 251; // the screen font's braces
constexpr unsigned char kCloseBrace = 253;

TreeNode* head_of(const TreeNode* leaf) { return leaf && leaf->link ? leaf->link->head : nullptr; }

// A head is a leaf whose link record names the leaf itself; one without a parent is not counted.
bool heads_chain(const TreeNode* leaf) { return leaf && leaf->parent && head_of(leaf) == leaf; }

// Sets or clears the discontinuous bit on every part of the chain from the head.
void mark_chain(TreeNode* head, bool on)
{
    for (TreeNode* part = head; part; part = part->link ? part->link->next : nullptr) {
        if (on)
            SetLabelFlagBits(part->label, LabelBitDiscontinuous);
        else
            ClearLabelFlagBits(part->label, LabelBitDiscontinuous);
        if (part->link && part->link->next == head)
            break; // a broken chain that loops
    }
}

int total_count(const DLLIST* list)
{
    int n = 0;
    for (; list; list = list->next)
        n += list->count;
    return n;
}

} // namespace

// The result lives in ScratchText, so the next user of that buffer overwrites it. Words go in
// whole or not at all.
char* WordsToText(WordRecord* first, int limit, WordRecord* end, int mode, bool withTags, bool ellipsis)
{
    char* out = ScratchText;
    out[0] = '\0';
    limit = std::clamp(limit, 0, 2038);
    std::size_t length = 0;
    bool stopped = false;
    auto put = [&](const char* text, std::size_t n) {
        std::memcpy(out + length, text, n);
        length += n;
        out[length] = '\0';
    };
    char part[ScratchWorkSize];
    for (WordRecord* word = first; word && word != end; word = word->next) {
        if (mode != 3) {
            const TreeNode* leaf = word->leaf;
            if (!leaf || !leaf->label)
                continue;
            // Modes 0 and 1 take the words whose ignored bit is clear, mode 2 those where it is
            // set.
            const std::uint32_t ignoredBit = (leaf->FlagBits() >> 1) & 1;
            if (ignoredBit != ((static_cast<std::uint32_t>(mode) >> 1) & 1))
                continue;
        }
        const char* text = WordOutputText(word);
        part[0] = '\0';
        if (text) {
            if (word->leaf && word->leaf->spec && std::strchr(text, ' '))
                std::snprintf(part, sizeof part, "%c %s %c", kOpenBrace, text, kCloseBrace);
            else
                std::snprintf(part, sizeof part, "%s", text);
        }
        const std::size_t separator = length > 0 ? 1 : 0;
        const std::size_t n = std::strlen(part);
        // The blank counts too, and reaching the limit already stops: with limit 10 and "abcd"
        // written, a five-letter word makes 4 + 1 + 5 = 10 and is left out. A limit of 0 stops at
        // the first word that passes the filter.
        if (length + separator + n >= static_cast<std::size_t>(limit)) {
            stopped = true;
            break;
        }
        if (separator)
            put(" ", 1);
        put(part, n);
        if (withTags && word->leaf) {
            const std::size_t before = length;
            if (text)
                put("+", 1);
            put("<", 1);
            // Keeps three bytes of the limit back from the label, since the closing ">" is still
            // to come.
            const long room = static_cast<long>(limit) - 3 - static_cast<long>(length);
            char label[ScratchWorkSize];
            label[0] = '\0';
            if (room > 0)
                word->leaf->LabelText(label, sizeof label, 1728, static_cast<std::size_t>(room), ~0u);
            // An empty label takes back the "+<" just written, while the word itself stays in the
            // text.
            if (!label[0]) {
                length = before;
                out[length] = '\0';
                continue;
            }
            put(label, std::strlen(label));
            put(">", 1);
            // Sets the high bit on the tag only, from its "+" or "<" onwards; "<" goes from 60 to
            // 188. Bytes up to 31 are control codes and keep their value.
            for (std::size_t i = before; i < length; ++i)
                if (static_cast<unsigned char>(out[i]) > 31)
                    out[i] = static_cast<char>(static_cast<unsigned char>(out[i]) | 128);
        }
        if (length >= static_cast<std::size_t>(limit)) {
            stopped = true;
            break;
        }
    }
    // The dots are added on top of the limit, so the buffer must hold three characters more than
    // the limit allows.
    if (stopped && ellipsis)
        put("...", 3);
    return out;
}

int MeasureWordListText(WordRecord* first, TreeNode* node, int& textLength)
{
    // The node gives both its lists but a leaf only the one before it. A null node adds nothing.
    int lists = node ? total_count(node->textBefore) + total_count(node->textAfter) : 0;
    textLength = 0;
    for (WordRecord* word = first; word; word = word->next) {
        if (word->leaf)
            lists += total_count(word->leaf->textBefore);
        const char* text = WordOutputText(word);
        // A word without text still counts 1; "the" and "cat" give 4 + 4 = 8.
        textLength += static_cast<int>(text ? std::strlen(text) : 0) + 1;
    }
    return lists;
}

int MarkDiscontinuousDittoChains(WordRecord* first)
{
    // Old bits go first, so a chain that has become continuous does not keep its mark.
    for (WordRecord* word = first; word; word = word->next)
        if (word->leaf)
            ClearLabelFlagBits(word->leaf->label, LabelBitDiscontinuous);
    for (WordRecord* word = first; word; word = word->next) {
        TreeNode* leaf = word->leaf;
        if (!heads_chain(leaf))
            continue;
        for (TreeNode* part = leaf; part && part->link && part->link->next; part = part->link->next) {
            // Parts are adjacent when the next one is also the next sibling. With leaves A, X, B
            // and a chain A to B, A's sibling is X, so the whole chain is marked from its head and
            // the walk can end at this first gap.
            if (part->link->next != part->nextSibling) {
                mark_chain(leaf, true);
                break;
            }
            if (part->link->next == leaf)
                break;
        }
    }
    // Numbering waits until the bits of all chains are settled.
    NumberLinkGroups(first);
    return 1;
}

void LinkWordsByDiscontinuity(WordRecord* first)
{
    for (WordRecord* word = first; word; word = word->next) {
        TreeNode* leaf = word->leaf;
        if (!leaf || leaf->Discontinuity() == 0)
            continue;
        // Looks only forwards, so a pair is met once, from its earlier word. Both the number and
        // the label must agree; the same number under another label makes no link.
        for (WordRecord* later = word->next; later; later = later->next) {
            TreeNode* other = later->leaf;
            if (other && other->Discontinuity() == leaf->Discontinuity() && leaf->SameLabel(other))
                leaf->LinkDitto(other);
        }
    }
    // A leaf that has a number but still no chain head found no partner, so its discontinuous bit
    // is cleared.
    for (WordRecord* word = first; word; word = word->next) {
        TreeNode* leaf = word->leaf;
        if (leaf && leaf->Discontinuity() != 0 && !head_of(leaf))
            ClearLabelFlagBits(leaf->label, LabelBitDiscontinuous);
    }
}

int UpdateDittoLinkGroups(WordRecord* first)
{
    int changed = 0;
    for (WordRecord* word = first; word; word = word->next) {
        TreeNode* leaf = word->leaf;
        if (!heads_chain(leaf))
            continue;
        const bool gap = leaf->DittoChainHasGap();
        const bool numbered = leaf->link->discontinuity != 0;
        // Acts only where the chain's shape and the head's stored number disagree. Just the label
        // bits change; the group numbers stay as they were, and the result 1 tells the caller that
        // some bits moved.
        if (gap != numbered) {
            mark_chain(leaf, gap);
            changed = 1;
        }
    }
    return changed;
}

int NumberLinkGroups(WordRecord* first)
{
    // The heads met so far, in order; a vector, since a sentence may hold
    // any number of chains.
    std::vector<const TreeNode*> heads;
    for (WordRecord* word = first; word; word = word->next) {
        TreeNode* leaf = word->leaf;
        if (!leaf || leaf->Discontinuity() == 0)
            continue;
        // A leaf without a head stands for a group of its own.
        const TreeNode* head = head_of(leaf) ? head_of(leaf) : leaf;
        auto found = std::find(heads.begin(), heads.end(), head);
        if (found == heads.end()) {
            heads.push_back(head);
            found = heads.end() - 1;
        }
        // The number is the head's place in order of first meeting, from 1, as 0 means no group:
        // words with heads A, B, A get 1, 2, 1.
        leaf->link->discontinuity = static_cast<std::int32_t>(found - heads.begin()) + 1;
    }
    return static_cast<int>(heads.size());
}

TreeNode** CollectLinkTargets(WordRecord* first)
{
    std::size_t n = 0;
    for (WordRecord* word = first; word; word = word->next)
        ++n;
    // At least one slot is asked for, so an empty chain still gives an array and nullptr means
    // that the allocation failed.
    auto** targets = static_cast<TreeNode**>(PoolAlloc(std::max<std::size_t>(n, 1) * sizeof(TreeNode*)));
    if (!targets)
        return nullptr;
    std::size_t i = 0;
    for (WordRecord* word = first; word; word = word->next)
        targets[i++] = head_of(word->leaf);
    return targets;
}

void RestoreLinkTargets(WordRecord* first, TreeNode** targets)
{
    if (!targets)
        return;
    std::size_t i = 0;
    // The index advances for words without a leaf too, which keeps it in step with
    // CollectLinkTargets. The chain must therefore hold the same words in the same order as when
    // the array was made.
    for (WordRecord* word = first; word; word = word->next, ++i)
        if (word->leaf)
            word->leaf->SetDittoHead(targets[i]);
    FreeBlock(targets);
    // Only the heads were put back; the next pointers still have to be derived from them.
    ChainLinkedWords(first);
}

void ChainLinkedWords(WordRecord* first)
{
    for (WordRecord* word = first; word; word = word->next) {
        TreeNode* head = word->leaf;
        if (head_of(head) != head)
            continue;
        TreeNode* last = head;
        // Parts are appended in word order, and only words after the head are searched.
        for (WordRecord* later = word->next; later; later = later->next) {
            if (later->leaf && later->leaf != head && head_of(later->leaf) == head) {
                last->link->next = later->leaf;
                last = later->leaf;
            }
        }
        // The last part may still point to a part from an earlier chaining, so the end is set
        // explicitly.
        last->link->next = nullptr;
    }
}
