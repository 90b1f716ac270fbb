// tree_services.cpp: the tree drawings' services to the layers below.
#include "treewin/tree_services.h"

#include "corpus/services.h"
#include "query/cquery_services.h"
#include "shell/draw_resources.h"
#include "shell/font_table.h"
#include "treewin/editable_node.h"
#include "treewin/node_descriptions.h"
#include "treewin/tree_thumbnail.h"

namespace {

// The service passes the entry as const while CreateFontVariant takes it non-const, so the cast is
// needed only to match the two signatures.
HFONT font_variant(const FontTableEntry* entry, const char* face, bool symbol, bool bold, float scale)
{
    return CreateFontVariant(const_cast<FontTableEntry*>(entry), face, symbol, bold, scale);
}

COLORREF mark_colour(int index) { return TextColours[index]; }
HBRUSH highlight_brush() { return HighlightBrush; }

std::uint8_t editable_node_flags(const TreeNode* node)
{
    // The cast is unchecked, so the store may pass only nodes that are EditableNodes. Only the low
    // eight bits of displayFlags reach it.
    return static_cast<std::uint8_t>(static_cast<const EditableNode*>(node)->displayFlags);
}

} // namespace

void InstallTreeDrawingServices()
{
    InstallNodeDescriptionServices();
    InstallTreeThumbnailServices();
    // The table handed back here is filled in and set again below, so entries it already holds are
    // kept.
    ExpressionServices expression = SetExpressionServices(ExpressionServices{});
    expression.createFontVariant = font_variant;
    expression.markColour = mark_colour;
    expression.highlightBrush = highlight_brush;
    SetExpressionServices(expression);
    SetEditableNodeFlagsService(editable_node_flags);
}
