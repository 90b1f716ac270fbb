// ditto_chains.cpp: ditto chains, the leaves that together carry one compound
// word. In files a compound is one leaf whose word holds blanks; in memory it
// is one leaf per word, tied by the link records:
//
//   head (position 1) -> part 2 -> ... -> part n     every part: head, length n
//
// A chain may be discontinuous (its parts need not be adjacent siblings).
#include "core/charlist.h"
#include "core/errors.h"
#include "core/pool.h"
#include "core/scratch.h"
#include "corpus/text_lists.h"
#include "corpus/tree_node.h"
#include "corpus/word_record.h"

#include <cstring>
#include <string>
#include <vector>

// Converts compounds between one leaf with blanks in its word and a chain of leaves, and keeps the
// chains consistent while they are edited. A chain is held twice: as position and length numbers,
// and as head and next pointers. SplitIntoDittoChain makes the leaves and their numbers, and
// RebuildDittoChains then derives the pointers from those numbers. LinkDitto and UnlinkDitto
// change pointers only, so the numbers are stale until NumberDittoChains recomputes them.
// JoinDittoChain folds sibling parts back into one leaf. DittoLoadFlags gathers what
// RebuildDittoChains met; bits are only added here, so a caller wanting a fresh answer must clear
// it first.
std::uint32_t DittoLoadFlags = 0;

namespace {

// None covers three cases alike: no node, no link record, and a link record that has not been
// given a head.
TreeNode* head_of(const TreeNode* node) { return node && node->link ? node->link->head : nullptr; }

// True when word a stands before word b in the sentence (b is met walking on from a).
bool word_precedes(const WordRecord* a, const WordRecord* b)
{
    // The order is strict: a word does not precede itself, and a missing word precedes nothing.
    if (!a || !b || a == b)
        return false;
    for (const WordRecord* w = a->next; w; w = w->next)
        if (w == b)
            return true;
    return false;
}

TreeNode* root_of(TreeNode* node)
{
    while (node && node->parent)
        node = node->parent;
    return node;
}

// The last part of the chain that starts at `head`.
TreeNode* last_part(TreeNode* head)
{
    TreeNode* node = head;
    // The step limit of 1 << 20 ends the walk even if the next pointers form a ring.
    for (int guard = 0; node->link && node->link->next && guard < 1 << 20; ++guard)
        node = node->link->next;
    return node;
}

// Makes a new part after `previous` under the same parent: a copy of the
// head's label, the pending text before it, the next ditto number and a word.
TreeNode* make_part(TreeNode* head, TreeNode* previous, const std::string& token, DLLIST*& pending)
{
    // The head must have a parent, since its child count is raised below. If no node can be made,
    // `pending` is left untouched and still belongs to the caller.
    TreeNode* part = TreeNode::NewCleared();
    if (!part)
        return nullptr;
    part->CopyLabel(head, true);
    if (head->Discontinuity() != 0)
        part->SetDiscontinuity(1);
    part->ignored = head->ignored;
    part->number = head->number;
    // The part takes over the text list; clearing the caller's pointer keeps the list from being
    // attached a second time to the next part.
    part->textBefore = pending;
    pending = nullptr;
    part->parent = head->parent;
    part->nextSibling = previous->nextSibling;
    previous->nextSibling = part;
    ++head->parent->childCount;
    part->TakeNextDittoNumber(head);
    if (WordRecord* word = NewWordRecord()) {
        // The previous part's word is handed over as the place in the sentence, so parts must be
        // made from left to right.
        InitWordFromText(word, token.c_str(), part, previous->word);
        part->word = word;
    }
    return part;
}

} // namespace

// Cuts the rest of a compound, from `at` on, into words and bracketed text items. With "such [,
// er] as" and at = 5, the bracket closes at 10, the inner text ", er" gives the text items "," and
// "er", and scanning resumes at 11 to give the word "as".
std::vector<DittoToken> SplitDittoTokens(const std::string& whole, std::size_t at)
{
    std::vector<DittoToken> tokens;
    while (at < whole.size()) {
        while (at < whole.size() && whole[at] == ' ')
            ++at;
        if (at >= whole.size())
            break;
        if (whole[at] == '[') {
            // A text portion runs to the first "]" followed by a blank or the end.
            std::size_t close = at + 1;
            while (close < whole.size() &&
                   !(whole[close] == ']' && (close + 1 == whole.size() || whole[close + 1] == ' ')))
                ++close;
            if (close >= whole.size()) {
                // No closing bracket: the rest is kept as text rather than lost.
                tokens.push_back({true, whole.substr(at + 1)});
                break;
            }
            const std::string inner = whole.substr(at + 1, close - at - 1);
            std::size_t start = 0;
            while (start < inner.size()) {
                const std::size_t blank = inner.find(' ', start);
                const std::size_t end = blank == std::string::npos ? inner.size() : blank;
                // Two blanks in a row make an empty stretch, which yields no item.
                if (end > start)
                    tokens.push_back({true, inner.substr(start, end - start)});
                start = end + 1;
            }
            at = close + 1;
            continue;
        }
        std::size_t end = whole.find(' ', at);
        if (end == std::string::npos)
            end = whole.size();
        tokens.push_back({false, whole.substr(at, end - at)});
        at = end;
    }
    return tokens;
}

// This leaf keeps the first word and becomes part 1; each further word becomes a new sibling after
// it. The root is left whole because parts need a parent to hang under.
void TreeNode::SplitIntoDittoChain()
{
    if (parent && word && word->text && std::strchr(word->text, ' ')) {
        // The copy must be taken before the cut, because the word's own text is shortened in place
        // on the next lines.
        const std::string whole = word->text;
        const std::size_t cut = whole.find(' ');
        word->text[cut] = '\0';
        if (word->sourceText)
            if (char* blank = std::strchr(word->sourceText, ' '))
                *blank = '\0';
        SetDittoPart(1, 1);

        DLLIST* pending = nullptr;
        TreeNode* previous = this;
        std::vector<TreeNode*> made;
        for (const DittoToken& token : SplitDittoTokens(whole, cut + 1)) {
            if (token.textItem) {
                // Text items wait here until the next word turns up and then become the text
                // before that part.
                AppendToCharList(pending, token.text.c_str());
                continue;
            }
            TreeNode* part = make_part(this, previous, token.text, pending);
            if (!part)
                break;
            made.push_back(part);
            previous = part;
        }
        if (pending) {
            // Text after the last word has no part to stand before. It goes in front of whatever
            // already precedes the next leaf of the sentence, or, at the end of the sentence, in
            // front of the root's closing text, so the reading order is kept.
            WordRecord* after = previous->word ? previous->word->next : nullptr;
            if (after && after->leaf)
                PrependTextList(after->leaf->textBefore, pending);
            else if (TreeNode* root = root_of(this))
                PrependTextList(root->textAfter, pending);
            else
                DLLIST::DeleteList(pending);
        }
        // Parts hold positions and lengths only; RebuildDittoChains sets
        // their head and next pointers.
        for (TreeNode* part : made)
            if (part->link && link)
                part->link->length = link->length;
    }
    // The next sibling is read after the call, so this loop also visits the parts just inserted;
    // their tokens hold no blank, so they are not split again.
    for (TreeNode* child = firstChild; child; child = child->nextSibling)
        child->SplitIntoDittoChain();
}

// Answers the text standing before this part inside its compound, or an empty string. The result
// lies in the shared ScratchWork buffer, so it must be copied before the next use of that buffer,
// as JoinDittoChain does.
const char* TreeNode::AppendDittoWordText(bool withTextLists, bool bracketed)
{
    char* out = ScratchWork;
    out[0] = '\0';
    if (!withTextLists || !link || head_of(this) == this || !textBefore || !word)
        return out;
    // The text counts as part of the compound only when the word just before belongs to the same
    // chain; after an interruption it does not.
    const WordRecord* before = word->previous;
    if (!before || !before->leaf || !before->leaf->link || before->leaf->link->head != link->head)
        return out;
    if (bracketed) {
        out[0] = '[';
        // The limit is two below the 511 of the plain case to leave room for the brackets.
        CHARLIST::CopyText(textBefore, out + 1, 509);
        std::strcat(out, "]");
    } else {
        CHARLIST::CopyText(textBefore, out, 511);
    }
    return out;
}

// Folds the following parts into this leaf, then does the same for the children. The answer is
// true as soon as a non-root node with a link record is met, even if there was nothing to join.
bool TreeNode::JoinDittoChain(bool withTextLists, bool bracketed)
{
    bool result = false;
    if (parent && link) {
        result = true;
        TreeNode* head = link->head;
        // The parts: this node and the following siblings naming the same head.
        // Parts without a head (a copied subtree before its chains are rebuilt)
        // join only while their positions continue the chain, so that
        // neighbours with only a discontinuity number, or two copied chains
        // side by side, stay apart.
        std::vector<TreeNode*> parts{this};
        int position = link->position;
        for (TreeNode* node = nextSibling; node && node->link && node->word && node->link->head == head;
             node = node->nextSibling) {
            // With headless positions 1, 2, 1, 2 the second 1 is not 2 + 1, so the run ends there
            // and the last two leaves are joined by a call of their own.
            if (!head && (position < 1 || node->link->position != position + 1))
                break;
            position = node->link->position;
            parts.push_back(node);
        }
        if (parts.size() > 1 && word) {
            // Both strings are built completely before any part is destroyed, since they draw on
            // the parts' words. Each portion is followed by a blank, so exactly one surplus blank
            // is dropped at the end.
            std::string source;
            std::string text;
            bool anySource = false;
            for (TreeNode* part : parts) {
                std::string portion = part->AppendDittoWordText(withTextLists, bracketed);
                if (!portion.empty()) {
                    source += portion + " ";
                    text += portion + " ";
                }
                const WordRecord* w = part->word;
                if (w && w->sourceText)
                    anySource = true;
                const char* out = w ? WordOutputText(w) : nullptr;
                source += std::string(out ? out : "") + " ";
                text += std::string(w && w->text ? w->text : "") + " ";
            }
            source.pop_back();
            text.pop_back();
            for (std::size_t k = 1; k < parts.size(); ++k) {
                TreeNode* part = parts[k];
                // Sibling, word and chain pointers are all led past the part before it is
                // destroyed, so that none of them still refers to it.
                nextSibling = part->nextSibling;
                if (part->word) {
                    word->next = part->word->next;
                    if (word->next)
                        word->next->previous = word;
                }
                link->next = part->link->next;
                --parent->childCount;
                part->DestroyAndFree();
            }
            // A separate source text is stored only if some part had one; otherwise the joined
            // word goes without, as its parts did.
            if (anySource) {
                FreeBlock(word->sourceText);
                word->sourceText = DupString(source.c_str());
            }
            FreeBlock(word->text);
            word->text = DupString(text.c_str());
        }
    }
    // Joined parts are already out of the sibling list when the next sibling is read, so the loop
    // does not touch freed nodes.
    for (TreeNode* child = firstChild; child; child = child->nextSibling)
        if (child->JoinDittoChain(withTextLists, bracketed))
            result = true;
    return result;
}

// Sets head and next from position and length among the children of each node, deeper levels
// first. Interruptions must nest: for A1/3 B1/2 B2/2 A2/3 A3/3, B1 sends chain A to the waiting
// list, B2 completes B and brings A back, and A2 and A3 are then tied to A1.
void TreeNode::RebuildDittoChains()
{
    for (TreeNode* child = firstChild; child; child = child->nextSibling)
        if (child->firstChild)
            child->RebuildDittoChains();
    // A chain still being read: the next part is attached to `last`, and takes `head` as its head.
    struct Chain {
        TreeNode* last = nullptr;
        TreeNode* head = nullptr;
    };
    Chain current;
    // Interrupted chains wait here; any depth of nesting is kept.
    std::vector<Chain> waiting;
    for (TreeNode* child = firstChild; child; child = child->nextSibling) {
        // Ignored leaves and links with a length below 2, such as those carrying just a
        // discontinuity number, neither join nor interrupt a chain.
        if (child->ignored >= 1 || !child->link || child->link->length < 2)
            continue;
        DittoLoadFlags |= DittoLoadLinked;
        if (child->link->discontinuity != 0)
            DittoLoadFlags |= DittoLoadDiscontinuous;
        if (child->link->position != 1) {
            if (current.last) {
                current.last->link->next = child;
                child->link->head = current.head;
            } else {
                // A later part with no open chain becomes its own head, so that the parts after it
                // still have something to attach to.
                child->link->head = child;
                current.head = child;
            }
        } else {
            if (current.last)
                waiting.push_back(current);
            child->link->head = child;
            current.head = child;
        }
        child->link->next = nullptr;
        current.last = child;
        if (child->link->position == child->link->length) {
            if (!waiting.empty()) {
                current = waiting.back();
                waiting.pop_back();
            } else {
                current = Chain{};
            }
        }
    }
}

// Derives the numbers from the pointers, the reverse of RebuildDittoChains. It looks for heads
// among the direct children only and does not descend.
void TreeNode::NumberDittoChains()
{
    // Everything is zeroed first, so a link record without a head ends with position 0 and length
    // 0 rather than old numbers.
    for (TreeNode* child = firstChild; child; child = child->nextSibling)
        if (child->link) {
            child->link->position = 0;
            child->link->length = 0;
        }
    for (TreeNode* child = firstChild; child; child = child->nextSibling) {
        if (head_of(child) != child)
            continue;
        std::vector<TreeNode*> parts;
        for (TreeNode* part = child; part && part->link; part = part->link->next) {
            parts.push_back(part);
            if (parts.size() > (1u << 20))
                break;
        }
        for (std::size_t k = 0; k < parts.size(); ++k) {
            // A chain of three gets positions 1, 2, 3 and length 3 in each part; a head with no
            // further part gets 1 and 1.
            parts[k]->link->position = static_cast<std::int32_t>(k) + 1;
            parts[k]->link->length = static_cast<std::int32_t>(parts.size());
        }
    }
}

// One call covers one node's children, so numbering a whole tree takes a call for each node.
void TreeNode::NumberDittoChainsCallback(TreeNode* node) { node->NumberDittoChains(); }

// Unites the chains of two nodes, whichever part of them is given. It refuses a missing node, the
// node itself, and two parts of the same chain, which would otherwise tie the chain into a ring.
bool TreeNode::LinkDitto(TreeNode* other)
{
    if (!other || other == this)
        return false;
    if (head_of(this) && head_of(this) == head_of(other))
        return false;
    for (TreeNode* node : {this, other}) {
        if (!node->link)
            node->link = new ::LinkRecord;
        if (!node->link)
            return false;
        // A node outside any chain is first made a chain of one, so the joining below has a single
        // case to handle.
        if (!node->link->head) {
            node->link->head = node;
            node->link->next = nullptr;
        }
    }
    TreeNode* mine = link->head;
    TreeNode* theirs = other->link->head;
    // This chain goes after the other when its head's word does not come
    // first in the sentence.
    const bool afterOther = mine->word && theirs->word && !word_precedes(mine->word, theirs->word);
    TreeNode* first = afterOther ? theirs : mine;
    TreeNode* second = afterOther ? mine : theirs;
    // The second chain is appended whole, not interleaved by word order. Joining A-B with C-D,
    // where A comes first, gives A-B-C-D, and C and D then take A as head.
    last_part(first)->link->next = second;
    for (TreeNode* part = second; part && part->link; part = part->link->next)
        part->link->head = first;
    return true;
}

// Takes this node out of its chain and closes the gap. From A-B-C, removing B leaves A-C, while
// removing A makes B the head of C. Numbers are not updated.
bool TreeNode::UnlinkDitto()
{
    if (!link || !link->head)
        return false;
    TreeNode* head = link->head;
    TreeNode* newHead = head;
    if (head != this) {
        for (TreeNode* part = head; part && part->link; part = part->link->next)
            if (part->link->next == this) {
                part->link->next = link->next;
                break;
            }
    } else {
        newHead = link->next;
        for (TreeNode* part = newHead; part && part->link; part = part->link->next)
            part->link->head = newHead;
    }
    // The record may go only now, because its next pointer was needed to bridge the gap. Any
    // discontinuity number in it goes too.
    delete link;
    link = nullptr;
    // A chain of one is dissolved. From A-B, removing B deletes A's link record; removing A leaves
    // B its record, with the head cleared.
    if (newHead && newHead->link && !newHead->link->next) {
        if (newHead == head) {
            delete head->link; // a head left without parts
            head->link = nullptr;
        } else {
            newHead->link->head = nullptr; // a new head left alone
        }
    }
    return true;
}

// Tells whether the words between this leaf and `other` leave the stretch uncrossed by another
// chain. Plain words in between are allowed, and so is a chain that starts and ends there; meeting
// a later part of a chain first gives false. Reaching the end of the sentence gives true.
bool TreeNode::DittoChainIsContiguous(const TreeNode* other) const
{
    if (!word || !other)
        return true;
    for (const WordRecord* w = word->next; w;) {
        const TreeNode* leaf = w->leaf;
        if (leaf == other)
            return true;
        TreeNode* head = head_of(leaf);
        if (head && head != leaf)
            return false;
        if (head == leaf) {
            TreeNode* last = last_part(head);
            if (!last->word || !other->word || !word_precedes(last->word, other->word))
                return false;
            // The nested chain ends before `other`, so the walk resumes behind its last part and
            // skips whatever lies inside it.
            w = last->word->next;
            continue;
        }
        w = w->next;
    }
    return true;
}

// Stricter than DittoChainIsContiguous: successive parts must have directly adjacent words. The
// test runs from this part onward, so it has to start at the head to cover the whole chain.
bool TreeNode::DittoChainHasGap() const
{
    for (const TreeNode* part = this; part && part->link && part->link->next; part = part->link->next) {
        const TreeNode* next = part->link->next;
        if (!part->word || !next->word || part->word->next != next->word)
            return true;
        if (next == this)
            break;
    }
    return false;
}

// Checks each leaf below this node and stops at the first broken chain. Only a part without a link
// record, a part naming another head, or an overlong walk gives false; floating heads and floating
// dittos are reported but still pass.
bool TreeNode::CheckDittoChains()
{
    if (firstChild) {
        for (TreeNode* child = firstChild; child; child = child->nextSibling)
            if (!child->CheckDittoChains())
                return false;
        return true;
    }
    char text[128];
    // The label is written into the one local buffer, so a result holds only until the next call.
    auto label_of = [&text](TreeNode* node) {
        text[0] = '\0';
        node->LabelText(text, sizeof text, 500, 100, ~0u);
        return text;
    };
    if (link && link->head) {
        TreeNode* head = link->head;
        if (head == this) {
            int guard = 0;
            for (TreeNode* part = link->next; part; part = part->link ? part->link->next : nullptr) {
                // The head test also catches a chain that runs on into another one, and the step
                // limit ends a ring.
                if (!part->link || part->link->head != this || ++guard > 1 << 20) {
                    ShowErrorf("Check failed for %s", label_of(part));
                    return false;
                }
            }
            if (!link->next)
                ShowErrorf("Floating head %s", label_of(this));
        }
    } else if (link && link->next) {
        ShowErrorf("Floating ditto %s", label_of(this));
    }
    return true;
}
