// editable_node.cpp: editable nodes and display words: construction, deep
// copies of trees, the word chain, match state, freeing, and the editing
// helpers (multi-word leaves, word texts, word-order neighbours, single-parent
// chains, list sinks).
#include "treewin/editable_node.h"

#include "core/abstree.h"
#include "core/charlist.h"
#include "core/charset_entities.h"
#include "core/pool.h"
#include "core/scratch.h"
#include "core/text_util.h"
#include "core/undo_record.h"
#include "corpus/label_text.h"
#include "corpus/text_lists.h"
#include "corpus/text_sink.h"
#include "platform/controls.h"
#include "platform/window.h"
#include "query/expression_runs.h"
#include "query/highlight.h"
#include "query/highlight_record.h"
#include "query/node_spec.h"
#include "treewin/tree_window_hooks.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Makes, copies, links and frees the nodes and display words of editable trees, and changes them
// for editing. Copies run through copy_tree, which leaves a half-made tree linked so that
// CopyEditableTree can take it down again. BuildDisplayWordChain strings the words of the leaves
// into one two-way list; leaf splitting extends that list, and the search for neighbours reads it.
// The casts here do no checking, so the nodes reached through them must be EditableNodes.
EditableNode* as_editable(TreeNode* node) { return static_cast<EditableNode*>(node); }

// Copies one node (without children) of any tree into a cleared editable
// node; false when a part could not be had.
bool copy_node_contents(EditableNode* destination, const TreeNode* source, EditableNode* parent)
{
    // ClearDrawingFields drops the view pointer without freeing the record, so the destination
    // must not own one when it gets here.
    destination->Clear();
    destination->ClearDrawingFields();
    destination->CopyLabelAndText(source);
    destination->CopyLinkRecord(source);
    destination->ignored = source->ignored;
    destination->number = source->number; // a fragment line's "+n"
    destination->parent = parent;
    destination->CopyMatchRecord(source);
    // Every part the source has must have been had.
    if ((source->label && !destination->label) || (source->spec && !destination->spec) ||
        (source->link && !destination->link) || (source->textBefore && !destination->textBefore) ||
        (source->textAfter && !destination->textAfter) ||
        (source->extraFeatures && !destination->extraFeatures) ||
        (source->highlight && !destination->highlight) ||
        (source->spec && source->spec->logic && !destination->spec->logic))
        return false;
    // A node with a spec also gets a view record, and the copy counts as failed without one. The
    // four bytes are set only now that the spec is known to be there.
    if (destination->spec) {
        destination->spec->linkByte = source->spec->linkByte;
        destination->spec->structureByte = source->spec->structureByte;
        destination->spec->wordByte = source->spec->wordByte;
        destination->spec->optionByte = source->spec->optionByte;
        AttachNodeViewRecord(destination, nullptr);
        if (!destination->view)
            return false;
    }
    return true;
}

bool copy_tree(EditableNode* destination, const TreeNode* source, EditableNode* parent, bool withWords)
{
    if (!copy_node_contents(destination, source, parent))
        return false;
    // Without words the children are left out too: the result is a copy of the single node.
    if (!withWords)
        return true;
    if (source->word) {
        DisplayWord* word = NewDisplayWord();
        if (!word)
            return false;
        CopyWord(word, source->word, destination);
        word->colour = source->word->colour;
        word->state = WordShown;
        UpdateDisplayWordLength(word);
        // Attached before the parts are tested, so that a word with a part missing can still be
        // found and freed from the node.
        destination->word = word;
        if ((source->word->text && !word->text) || (source->word->sourceText && !word->sourceText) ||
            (source->word->pattern && !word->pattern))
            return false;
    }
    // The count follows the children made, so a copy cut short stays whole.
    EditableNode* last = nullptr;
    for (const TreeNode* child = source->firstChild; child; child = child->nextSibling) {
        EditableNode* copy = NewEditableNode();
        if (!copy)
            return false;
        // The child is linked and counted before its own contents are copied. If that fails
        // further down, the cleanup in CopyEditableTree still reaches everything made so far.
        if (last)
            last->nextSibling = copy;
        else
            destination->firstChild = copy;
        last = copy;
        ++destination->childCount;
        // Sets the child's parent and runs Clear on it, which is why its nextSibling is filled in
        // only in the next round, after this call.
        if (!copy_tree(copy, child, destination, true))
            return false;
    }
    return true;
}

// Frees what the view record holds, then the record itself. The pointer is set to null, so a
// second call finds nothing to free. selectedElement is only forgotten, not freed.
void free_node_parts(EditableNode* node)
{
    if (node->view) {
        FreeNodeViewRecord(node->view);
        PoolFree(node->view);
        node->view = nullptr;
    }
    node->selectedElement = nullptr;
}

// The first word of a subtree's leftmost leaf and the last of its rightmost.
DisplayWord* first_word_of(EditableNode* node) { return as_editable(node->FirstLeaf())->Word(); }
DisplayWord* last_word_of(EditableNode* node) { return as_editable(node->LastLeaf())->Word(); }

// The child of `parent` that holds the word's leaf, or none.
EditableNode* child_holding(const DisplayWord* word, const EditableNode* parent)
{
    if (!word)
        return nullptr;
    // Climbs from the leaf until a node directly below `parent` is found. A word outside that
    // subtree runs up to the root and gives none.
    for (TreeNode* n = word->leaf; n; n = n->parent)
        if (n->parent == parent)
            return as_editable(n);
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Records.

void EditableNode::ClearDrawingFields()
{
    box = RECT{};
    centreX = centreY = 0;
    column = depth = subtreeDepth = 0;
    halfColumn = 0;
    paintState = PaintNormal;
    parentAnchor = mid = ownAnchor = POINT{};
    displayFlags = 0;
    // Forgotten, not freed: a node that owns a view record needs free_node_parts first.
    view = nullptr;
    selectedElement = nullptr;
}

DisplayWord* NewDisplayWord()
{
    auto* word = new DisplayWord;
    if (!word)
        return nullptr;
    ClearWordRecord(word);
    word->length = -1;
    word->state = WordShown;
    word->wordFlags = 0;
    word->placeX = word->placeY = 0;
    return word;
}

// Has to follow each change of word->text. The length is in bytes; an empty text has 0 and a
// missing one -1.
void UpdateDisplayWordLength(DisplayWord* word)
{
    word->length = word->text ? static_cast<std::int32_t>(std::strlen(word->text)) : -1;
}

EditableNode* NewEditableNode() { return new EditableNode; }

void InitEditableNode(EditableNode* node)
{
    node->Clear();
    node->ClearDrawingFields();
}

// Resets just two of the drawing fields. InitEditableNode is the one that resets them all.
EditableNode* ClearEditableNode(EditableNode* node)
{
    node->Clear();
    node->view = nullptr;
    node->selectedElement = nullptr;
    return node;
}

// Attaches no view record, even when the source is a fragment, and sets no position fields itself.
void InitEditableNodeAsCopy(EditableNode* node, const TreeNode* source, bool withText)
{
    node->InitCopy(source, withText);
    node->paintState = PaintNormal;
    node->displayFlags = 0;
    node->view = nullptr;
    node->selectedElement = nullptr;
}

void ConstructEditableNodeFromText(EditableNode* node, const char* text, int parseMode)
{
    node->InitFromString(text, nullptr, parseMode);
    node->ClearDrawingFields();
    // Can be asked only after the text has been parsed, since the parse fills the node.
    if (node->IsFragment())
        AttachNodeViewRecord(node, nullptr);
}

void CopyEditableNodeContents(EditableNode* node, const EditableNode* source)
{
    node->paintState = PaintNormal;
    node->displayFlags = 0;
    // The old view record is freed before the new label comes in; a new one is attached below only
    // if the node is a fragment after the copy.
    free_node_parts(node);
    node->CopyLabelAndText(source);
    node->CopyLinkRecord(source);
    if (node->IsFragment())
        AttachNodeViewRecord(node, source);
}

void CopyNodeLabel(EditableNode* destination, const TreeNode* source, bool withFragment)
{
    destination->CopyLabel(source, withFragment);
    if (source->link && source->link->discontinuity != 0)
        destination->SetDiscontinuity(1);
    destination->CopyLinkRecord(source);
    // A fragment source is cast to EditableNode, so a plain TreeNode may be passed only when it is
    // no fragment.
    if (destination->IsFragment())
        AttachNodeViewRecord(destination,
                             source->IsFragment() ? static_cast<const EditableNode*>(source) : nullptr);
}

// Goes one of four ways. With sameKind a fragment's label is copied and some bits of the old spec
// are put back, while another node's label is written out and parsed as a fragment line. Without
// sameKind a fragment gives its logic text to be parsed as a tree line, but only if an element is
// selected, and another node's label is copied directly.
void SetNodeLabelFrom(EditableNode* destination, const EditableNode* source, bool sameKind, bool keepFocus)
{
    if (sameKind) {
        if (source->IsFragment()) {
            // Saved now because CopyNodeLabel below overwrites the label and its spec.
            const std::uint8_t keptLink = destination->spec ? destination->spec->linkByte : 0;
            const std::uint8_t keptOption = destination->spec ? destination->spec->optionByte : 0;
            const bool had = destination->spec != nullptr;
            CopyNodeLabel(destination, source, true);
            if (had && destination->spec) {
                // Only the masked bits come back from the old spec: the two focus bits of linkByte
                // with keepFocus, the one bit of optionByte without it. The other bits are those
                // of the source.
                if (keepFocus)
                    destination->spec->linkByte = static_cast<std::uint8_t>(
                        (destination->spec->linkByte & ~(LinkSecondFocus | LinkOrigin)) |
                        (keptLink & (LinkSecondFocus | LinkOrigin)));
                else
                    destination->spec->optionByte = static_cast<std::uint8_t>(
                        (destination->spec->optionByte & ~OptionInheritCJ) | (keptOption & OptionInheritCJ));
            }
        } else {
            // The limit of 2047 leaves one byte of the buffer for the closing zero.
            char text[2048];
            const_cast<EditableNode*>(source)->LabelText(text, sizeof text, CopyLabelMask, 2047, AllSlots);
            destination->ParseFragmentLine(text, false);
        }
    } else if (source->IsFragment()) {
        if (source->selectedElement) {
            const char* text = NodeSpecLogicText(source->spec, 0);
            char copy[2048];
            std::strncpy(copy, text ? text : "", sizeof copy - 1);
            // strncpy writes no closing zero when the text fills the space, so a longer text is
            // cut at 2047 bytes and closed here.
            copy[sizeof copy - 1] = 0;
            destination->ParseTreeLine(copy);
        }
    } else {
        destination->CopyLabel(source, true);
        if (source->link && source->link->discontinuity != 0)
            destination->SetDiscontinuity(1);
        destination->CopyLinkRecord(source);
    }
    // Asked after all four ways, since each of them may have changed what the destination is.
    if (destination->IsFragment())
        AttachNodeViewRecord(destination, source->IsFragment() ? source : nullptr);
}

EditableNode* CopyEditableTree(EditableNode* destination, const TreeNode* source, EditableNode* parent,
                               bool withWords)
{
    if (!destination || !source)
        return nullptr;
    // A part that could not be had may leave no trace but the pool's count.
    const std::uint64_t failures = PoolFailureCount;
    // Two tests are needed: copy_tree reports the parts it compares, and the changed failure count
    // shows an allocation that failed anywhere else during the copy.
    if (copy_tree(destination, source, parent, withWords) && PoolFailureCount == failures)
        return destination;
    // A part could not be had: the whole copy goes, so no half tree is drawn.
    DestroyEditableTree(destination);
    // DestroyEditableTree frees only what lies below the root, so the root's own parts are freed
    // separately. The node itself stays with the caller, cleared.
    free_node_parts(destination);
    destination->Destroy();
    destination->Clear();
    return nullptr;
}

// Goes through the leaves from left to right, joins the chain of each child to the one before, and
// returns the first word with the final one in `last`. Only the joins are written: what the first
// word has as previous and the final one as next stays as it was.
DisplayWord* BuildDisplayWordChain(EditableNode* node, DisplayWord** last)
{
    if (node->firstChild) {
        DisplayWord* first = nullptr;
        DisplayWord* tail = nullptr;
        for (EditableNode* child = node->FirstChild(); child; child = child->NextSibling()) {
            DisplayWord* childLast = nullptr;
            DisplayWord* childFirst = BuildDisplayWordChain(child, &childLast);
            // No word could be made below this child. It is passed over, and the chain joins its
            // neighbours directly.
            if (!childFirst)
                continue;
            if (tail) {
                tail->next = childFirst;
                childFirst->previous = tail;
            } else {
                first = childFirst;
            }
            tail = childLast;
        }
        if (last)
            *last = tail;
        return first;
    }
    // A leaf without a word gets an empty one with length -1, so that it has a place in the chain
    // too.
    if (!node->word) {
        DisplayWord* word = NewDisplayWord();
        if (word) {
            word->leaf = node;
            UpdateDisplayWordLength(word);
            node->word = word;
        }
    }
    if (last)
        *last = node->Word();
    return node->Word();
}

void PrepareDisplayWords(DisplayWord* first)
{
    for (DisplayWord* word = first; word; word = word->Next()) {
        // A word that has a sourceText was decoded before and is left alone; otherwise a second
        // call would decode the decoded text again.
        if (!word->sourceText && word->text) {
            char* decoded = nullptr;
            const bool pattern = word->leaf && word->leaf->IsFragment();
            DecodeEntities(word->text, &decoded, pattern ? DecodePatternMode : 0);
            if (decoded) {
                // The written text moves over to sourceText without being copied, and the decoded
                // one takes its place, so the word holds both.
                word->sourceText = word->text;
                word->text = decoded;
            }
        }
        // Also true for words decoded by an earlier call, so their state and length are set afresh
        // each time.
        if (word->sourceText) {
            word->state = WordShown;
            UpdateDisplayWordLength(word);
        }
    }
}

// Walks both trees side by side and returns 0 as soon as their shapes differ. Nodes handled before
// that point keep the state they were given.
int CopyMatchState(EditableNode* node, const TreeNode* other)
{
    // Has to be compared before CopyMatchRecord replaces the node's own highlight. Only nodes
    // whose highlight really changes are marked for repainting.
    if (HWND combo = TreeNodeCombo(); combo && !HighlightChainsEqual(node->highlight, other->highlight))
        InvalidateRect(combo, &node->box, TRUE);
    node->CopyMatchRecord(other);
    if (node->word) {
        if (!other->word)
            return 0;
        node->word->colour = other->word->colour;
        node->word->flags = other->word->flags;
        node->word->mixCount = other->word->mixCount;
    }
    // With equal counts the loop below pairs each child with its counterpart.
    if (node->childCount != other->childCount)
        return 0;
    const TreeNode* b = other->firstChild;
    for (EditableNode* a = node->FirstChild(); a && b; a = a->NextSibling(), b = b->nextSibling)
        if (!CopyMatchState(a, b))
            return 0;
    return 1;
}

void DestroyEditableTree(EditableNode* root)
{
    if (!root)
        return;
    for (EditableNode* child = root->FirstChild(); child;) {
        // Read before the child is deleted, as its link goes with it.
        EditableNode* next = child->NextSibling();
        DestroyEditableTree(child);
        DeleteEditableNode(child);
        child = next;
    }
    // The root itself is not freed; it is left as a node without children.
    root->firstChild = nullptr;
    root->childCount = 0;
}

void DeleteEditableNode(EditableNode* node)
{
    if (!node)
        return;
    free_node_parts(node);
    node->Destroy();
    delete node;
}

// Frees the contents of the three rows but not the record, which free_node_parts gives back
// afterwards. Cleared pointers and counts leave it empty.
void FreeNodeViewRecord(NodeViewRecord* record)
{
    if (!record)
        return;
    for (int row = 0; row < 3; ++row) {
        PoolFree(record->rowBreaks[row]);
        record->rowBreaks[row] = nullptr;
        record->rowLineCount[row] = 0;
        DLLIST::DeleteList(record->rowRuns[row]);
        record->rowRuns[row] = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Editing helpers.

void AddNodeToCombo(EditableNode* node)
{
    HWND combo = TreeNodeCombo();
    if (!combo || !node)
        return;
    // ScratchText is a shared buffer, so it is filled right before the message that uses it.
    node->LabelText(ScratchText, ScratchTextSize, 96, 100, AllSlots);
    const LRESULT index = SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ScratchText));
    // Errors of CB_ADDSTRING are negative. The entry gets the bare node pointer, so it must not be
    // used after the node is deleted.
    if (index >= 0)
        SendMessage(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(node));
}

namespace {

// A new part of a split leaf after `previous`: the head's label and link
// state, the next ditto number, the pending text items before it, and a
// display word with the token after the previous part's word.
EditableNode* make_part(EditableNode* head, EditableNode* previous, const std::string& token,
                        DLLIST*& pending)
{
    EditableNode* part = NewEditableNode();
    DisplayWord* word = part ? NewDisplayWord() : nullptr;
    // Both allocations are settled before anything is linked, so a failure leaves the tree and
    // `pending` as they were.
    if (!word) {
        delete part;
        return nullptr;
    }
    part->CopyLabel(head, true);
    if (head->Discontinuity() != 0)
        part->SetDiscontinuity(1);
    part->CopyLinkRecord(head);
    part->ignored = head->ignored;
    // The items pass to the part. `pending` is a reference, so clearing it makes the caller start
    // a new list for the next part.
    part->textBefore = pending;
    pending = nullptr;
    part->parent = head->parent;
    part->nextSibling = previous->nextSibling;
    previous->nextSibling = part;
    // The head must have a parent; split_walk passes only such nodes on.
    ++head->parent->childCount;
    part->TakeNextDittoNumber(head);
    // A token longer than 511 bytes is cut to fit. The blanks are trimmed in this buffer, and only
    // the result is duplicated for the word.
    char text[512];
    std::snprintf(text, sizeof text, "%s", token.c_str());
    word->text = DupString(TrimBlanks(text));
    word->leaf = part;
    UpdateDisplayWordLength(word);
    part->word = word;
    DisplayWord* before = previous->Word();
    if (before) {
        // Puts the word between the previous part's word and the one that followed it. The
        // follower's back link is set first, while before->next still leads to it.
        word->next = before->next;
        if (before->next)
            before->next->previous = word;
        before->next = word;
        word->previous = before;
    }
    return part;
}

void split_leaf(EditableNode* node)
{
    DisplayWord* word = node->Word();
    // Copied because the word's text is cut in place next. For "in front of" the cut is 2: the
    // word keeps "in", and the rest is read from position 3.
    const std::string whole = word->text;
    const std::size_t cut = whole.find(' ');
    word->text[cut] = 0;
    // Cut at a blank of its own, because the text with entities may be longer and the same
    // position need not fit.
    if (word->sourceText)
        if (char* blank = std::strchr(word->sourceText, ' '))
            *blank = 0;
    UpdateDisplayWordLength(word);
    node->SetDittoPart(1, 1);
    // The bits are only added here, so they gather over all leaves split.
    DittoLoadFlags |= DittoLoadLinked;

    DLLIST* pending = nullptr;
    EditableNode* previous = node;
    std::vector<EditableNode*> made;
    // Text items wait in `pending` until the next part takes them over and puts them in front of
    // itself.
    for (const DittoToken& token : SplitDittoTokens(whole, cut + 1)) {
        if (token.textItem) {
            AppendToCharList(pending, token.text.c_str());
            continue;
        }
        EditableNode* part = make_part(node, previous, token.text, pending);
        // The parts made before a failure stay in the tree and are still linked into the chain
        // below.
        if (!part)
            break;
        made.push_back(part);
        previous = part;
    }
    // Text items after the last part stay in front of the next word, or
    // after the tree, rather than being lost.
    if (pending) {
        DisplayWord* after = previous->Word() ? previous->Word()->Next() : nullptr;
        TreeNode* root = node;
        // Climbs to the root, whose textAfter takes the items when no word follows.
        while (root->parent)
            root = root->parent;
        if (after && after->leaf)
            PrependTextList(after->leaf->textBefore, pending);
        else
            PrependTextList(root->textAfter, pending);
    }
    // Every part takes the split node's chain: its head and the next links.
    TreeNode* head = node->link && node->link->head ? node->link->head : node;
    if (node->link) {
        node->link->head = head;
        // With the parts B and C made from node A, A leads to B, B to C, and C to nothing.
        node->link->next = made.empty() ? nullptr : made.front();
    }
    for (std::size_t i = 0; i < made.size(); ++i)
        if (made[i]->link) {
            // The parts got their link records from the split node through CopyLinkRecord, so head
            // and next are set anew for each.
            made[i]->link->head = head;
            made[i]->link->next = i + 1 < made.size() ? made[i + 1] : nullptr;
            made[i]->link->length = node->link ? node->link->length : made[i]->link->length;
        }
    if (node->link && node->link->discontinuity != 0)
        DittoLoadFlags |= DittoLoadDiscontinuous;
}

void split_walk(EditableNode* node)
{
    // Needs a parent because the parts become siblings of the leaf. A tree that is a single leaf
    // is therefore not split.
    if (node->parent && node->word && node->word->text && std::strchr(node->word->text, ' '))
        split_leaf(node);
    for (EditableNode* child = node->FirstChild(); child;) {
        // Read before the child is split, so the walk goes on at the old sibling and passes over
        // the parts just put in between.
        EditableNode* next = child->NextSibling();
        split_walk(child);
        child = next;
    }
}

} // namespace

void SplitMultiwordLeaves(EditableNode* node)
{
    if (node)
        split_walk(node);
}

// Returns 1 when something changed and 0 when text and bracket mark were already the same. The
// texts are exchanged as pointers, so nothing is allocated and `other` then holds the former ones.
int SwapWordRecordTexts(DisplayWord* word, DisplayWord* other)
{
    if (SameWordText(word, other)) {
        // With equal texts a different bracket mark still counts as a change, and then only the
        // mark is carried over.
        if ((word->wordFlags & WordBracketed) == (other->wordFlags & WordBracketed))
            return 0;
    } else {
        std::swap(word->text, other->text);
        std::swap(word->sourceText, other->sourceText);
        std::swap(word->pattern, other->pattern);
    }
    word->state = WordShown;
    UpdateDisplayWordLength(word);
    word->wordFlags =
        static_cast<std::uint8_t>((word->wordFlags & ~WordBracketed) | (other->wordFlags & WordBracketed));
    return 1;
}

// Follows the word chain, not the sibling links, so it gives the places that word order calls for.
// A result is null when there is no word on that side or when it lies outside `parent`.
void FindWordOrderNeighbours(EditableNode* node, EditableNode** before, EditableNode** after,
                             EditableNode* parent)
{
    DisplayWord* first = first_word_of(node);
    DisplayWord* last = last_word_of(node);
    *before = first ? child_holding(first->Previous(), parent) : nullptr;
    *after = last ? child_holding(last->Next(), parent) : nullptr;
}

// First removes the ancestors that hold nothing but this one branch, from the bottom up to `stop`
// or to the first with more children, then takes out the node itself. Each step is recorded in
// `undo`. The root is never removed.
void RemoveSingleParentChain(EditableNode* node, EditableNode* stop, UndoRecord** undo)
{
    for (TreeNode* ancestor = node->parent; ancestor && ancestor->childCount == 1 && ancestor != stop;) {
        // Read before the removal, as the ancestor is taken out of the tree by it.
        TreeNode* up = ancestor->parent;
        if (!up)
            break;
        ancestor->RemoveLiftingChildren();
        PushUndoRecord(*undo, 0, reinterpret_cast<std::intptr_t>(ancestor), 0);
        ancestor = up;
    }
    // The record keeps the former previous sibling too: after the words were
    // relinked in the new order, word order alone cannot find the old place.
    TreeNode* oldParent = node->parent;
    // Looked up after the ancestors are gone, so it describes the place the node has now, and
    // before RemoveFromParent, which ends its link to that parent.
    TreeNode* previous = oldParent ? oldParent->ChildBefore(node) : nullptr;
    node->RemoveFromParent();
    if (auto** block = static_cast<TreeNode**>(PoolAlloc(2 * sizeof(TreeNode*)))) {
        block[0] = oldParent;
        block[1] = previous;
        // The record takes over the block. If it could not be made, nobody else holds the block
        // and it is freed here.
        if (!PushUndoRecord(*undo, 20, reinterpret_cast<std::intptr_t>(node),
                            reinterpret_cast<std::intptr_t>(block)))
            FreeBlock(block);
    } else {
        // Without memory for the block a plainer record is made that keeps the old parent alone.
        PushUndoRecord(*undo, 2, reinterpret_cast<std::intptr_t>(node),
                       reinterpret_cast<std::intptr_t>(oldParent));
    }
    node->parent = nullptr;
    node->nextSibling = nullptr;
}

namespace {
void list_node(EditableNode* node)
{
    // The shared buffer is passed to the sink at once, before another call can overwrite it.
    node->LabelText(ScratchText, ScratchTextSize, CopyLabelMask, 2047, AllSlots);
    SinkAppendText(ScratchText);
    SinkLineBreak();
}
} // namespace

void ListMarkedNodes(EditableNode* node)
{
    // Either mark is enough. The node comes before its children, and the walk goes on below
    // unmarked nodes too.
    if (node->paintState & (PaintPathMark | PaintPathCross))
        list_node(node);
    for (EditableNode* child = node->FirstChild(); child; child = child->NextSibling())
        ListMarkedNodes(child);
}

// Starts at the given word and runs to the end of the chain, so the first word must be passed to
// list a whole tree. Words without a leaf are passed over.
void ListWordChainNodes(DisplayWord* word)
{
    for (; word; word = word->Next())
        if (word->leaf)
            list_node(word->Leaf());
}
