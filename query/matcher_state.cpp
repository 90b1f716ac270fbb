// matcher_state.cpp: the matcher's material and skip bits and the kept-node rule.
#include "query/matcher_state.h"

#include "corpus/feature_slots.h"
#include "corpus/tree_node.h"
#include "corpus/user_options.h"
#include "corpus/word_class_ids.h"
#include "corpus/word_record.h"

std::uint8_t MatcherMask = 3;

namespace {

std::uint32_t field(const TreeNode* node, int index) { return node->label ? node->label[index] : 0; }

// A missing grammar term has id 0, which no label field holds as a term.
bool is(std::uint32_t value, std::uint32_t id) { return id != 0 && value == id; }

} // namespace

bool IsSkippedNode(const TreeNode* node)
{
    const std::uint32_t category = field(node, LabelCategoryField);
    const std::uint32_t function = field(node, LabelFunctionField);
    const WordClassIdTable& ids = WordClassIds;
    if ((IgnoreOptions & MatchSkipPunctuation) && (is(category, ids.punctuation) || is(category, ids.pause)))
        return true;
    if ((IgnoreOptions & MatchSkipDiscourse) && is(function, ids.discourseMarker) &&
        !is(category, ids.connective))
        return true;
    if ((IgnoreOptions & MatchSkipConnectives) &&
        (is(category, ids.connective) || is(category, ids.conjunction)))
        return true;
    return false;
}
