// tree_fragments.cpp: fragment nodes made from the nodes of a drawn tree.
#include "corpus/services.h"
#include "corpus/tree_node.h"
#include "corpus/word_record.h"
#include "query/node_shape.h"
#include "query/node_spec.h"
#include "query/set_form.h"
#include "query/wild_prop.h"

namespace {

// Fragment builder options read here.
constexpr std::uint32_t kExcludeParts = 32 | 64 | 128; // function, category, features
constexpr std::uint32_t kEmptyWords = 0x100;
constexpr std::uint32_t kMarkShape = 0x200;
constexpr std::uint32_t kMarkWordLinks = 0x400;
constexpr std::uint32_t kKeepIgnored = 0x800;
constexpr std::uint32_t kLooseLeaf = 0x1000;
constexpr std::uint32_t kLeavesFollowOptions = 0x8000;

} // namespace

void TreeNode::InitFragmentFromNode(const TreeNode* source, TreeNode* parentNode, std::uint32_t options,
                                    std::uint32_t labelOptions)
{
    Clear();
    if (!source)
        return;
    spec = NewNodeSpec();
    if (spec && (EditableNodeFlags(source) & EditableNodeSelected))
        spec->linkByte |= LinkSecondFocus;
    std::uint32_t own = options;
    if (!(own & kLeavesFollowOptions) && !source->firstChild)
        own &= ~kExcludeParts;
    if (spec && spec->logic && source->label)
        // Only the leave-out bits reach the label's set form: the builder's
        // 0x800 means "keep ignored elements" and must not fix the ignored
        // class by the node's place (inner nodes would then ask to be ignored).
        SetWildPropFromLabel(spec->logic, source->label, source->firstChild != nullptr,
                             static_cast<int>(own & kExcludeParts), static_cast<int>(labelOptions));
    ignored = source->ignored;
    CopyLinkRecord(source);
    if (spec && (options & kMarkShape))
        spec->structureByte =
            ComputeNodeShapeFlags(source, (options & kKeepIgnored) != 0, (options & kLooseLeaf) != 0);
    if (spec && (options & kMarkWordLinks) && source->word)
        spec->wordByte = GetWordLinkBits(source->word, (options & kKeepIgnored) ? 1 : 0);
    parent = parentNode;
    if (source->word) {
        if (WordRecord* made = NewWordRecord()) {
            if (options & kEmptyWords)
                InitWord(made, nullptr, nullptr, this);
            else
                InitWord(made, source->word->text, source->word->sourceText, this);
            word = made;
        }
    }
    TreeNode* last = nullptr;
    for (const TreeNode* child = source->firstChild; child; child = child->nextSibling) {
        TreeNode* copy = NewCleared();
        if (!copy)
            break;
        copy->InitFragmentFromNode(child, this, options, labelOptions);
        if (last)
            last->nextSibling = copy;
        else
            firstChild = copy;
        last = copy;
        ++childCount;
    }
}
