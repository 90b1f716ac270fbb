// fragment_warnings.cpp: messages for what a fragment's text asks that the
// readers leave out or that has no effect. Each message names the text so
// that the user can find it; all are cut to what the error box shows.
#include "query/fragment_warnings.h"

#include "core/errors.h"
#include "core/scratch.h"
#include "corpus/tree_node.h"
#include "query/formula_text.h"
#include "query/node_spec.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

constexpr std::size_t kMostNodeText = 60;

// The blank-separated names, each in double quotes, joined by ", ".
std::string quoted_names(std::string_view names)
{
    std::string out;
    std::size_t start = 0;
    while (start < names.size()) {
        std::size_t end = names.find(' ', start);
        if (end == std::string_view::npos)
            end = names.size();
        if (end > start) {
            if (!out.empty())
                out += ", ";
            out += '"';
            out += names.substr(start, end - start);
            out += '"';
        }
        start = end + 1;
    }
    return out;
}

// The formula begins with "{": the user most likely meant a word, which goes
// after a colon.
bool begins_with_brace(const char* line)
{
    const char* p = line;
    while (*p == ' ' || *p == '\t' || *p == '~')
        ++p;
    return *p == '{';
}

// A short description of the node for a message: its logic's text.
std::string node_text(const TreeNode* node)
{
    std::string text;
    if (node->spec && node->spec->logic)
        text = NodeSpecLogicText(node->spec, 511);
    if (!text.empty() && text[0] == '#')
        text.erase(0, 1);
    if (text.empty())
        return "a node with no label";
    if (text.size() > kMostNodeText)
        text = text.substr(0, kMostNodeText - 3) + "...";
    return "\"" + text + "\"";
}

const char* next_link_code(std::uint8_t link)
{
    switch (link) {
        case LinkNextAfter: return "N+";
        case LinkNextEither: return "N-";
        case LinkNextBranches: return "NN";
        case LinkNextAdjacent: return "NP";
        case LinkNextUnknown: return "N?";
        default: return "N";
    }
}

int report_node(const TreeNode* node)
{
    int shown = 0;
    const NodeSpec* spec = node->spec;
    if (spec) {
        const std::uint8_t next = spec->linkByte & LinkNextMask;
        if (next != 0 && !node->nextSibling) {
            const std::string text = std::string("The code \"") + next_link_code(next) + "\" of " +
                                     node_text(node) +
                                     " has no effect: it links a node to its next sibling, and this node has "
                                     "none. Give the code to the earlier sibling.";
            ShowError(text.c_str());
            ++shown;
        }
        if ((spec->linkByte & LinkParentMask) == LinkParentAncestor && !node->parent) {
            const std::string text =
                "The code \"P\" of " + node_text(node) +
                " has no effect: it lets a node's parent stand for any ancestor, and the "
                "root has no parent.";
            ShowError(text.c_str());
            ++shown;
        }
    }
    for (const TreeNode* child = node->firstChild; child; child = child->nextSibling)
        shown += report_node(child);
    return shown;
}

} // namespace

void ReportDroppedFormulaNames(const FormulaReadReport& report, const char* line)
{
    if (report.dropped == 0)
        return;
    std::string text = "Not in the grammar, and left out of the query: " + quoted_names(report.names);
    // The report keeps the first names only.
    const auto kept = 1 + std::count(report.names.begin(), report.names.end(), ' ');
    if (report.dropped > kept)
        text += " and more";
    text += '.';
    if (line && begins_with_brace(line))
        text += " A word goes after a colon, as in \":{word}\".";
    ShowError(text.c_str());
}

std::string UnreadNodeCodes(const char* codes)
{
    if (!codes)
        return {};
    for (const char* p = codes;;) {
        if (!IsNodeCode(p[0]))
            return *p ? std::string(p) : std::string();
        const char* comma = std::strchr(p, ',');
        if (!comma)
            return {};
        p = comma + 1;
    }
}

void ReportUnreadNodeCodes(const char* codes)
{
    const std::string unread = UnreadNodeCodes(codes);
    if (unread.empty())
        return;
    const std::string text = "Node codes not known, and left out of the query: \"" + unread +
                             "\". The codes are separated by commas, with no blanks.";
    ShowError(text.c_str());
}

int ReportIneffectiveNodeCodes(const TreeNode* fragment) { return fragment ? report_node(fragment) : 0; }
