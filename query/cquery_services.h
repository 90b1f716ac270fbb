// cquery_services.h: what a logical query node needs from parts that are
// built elsewhere: the result registry, the variables of the corpus map, the
// tree windows' thumbnails; what the logic diagram needs from the shell's
// display text and drawing resources, the tree windows' fragment pictures and
// the corpus map's row icons; and what the expression runs of node formulas
// need from the shell's drawing resources and the tree windows' describing of
// terms.
//
// Each is a hook with a safe default that the owning part installs (and a
// test installs its double over); Set... returns the hook it replaced.
// Defaults: nothing is registered, two distinct variables never have the same
// selection, there is no thumbnail to free, a record has no state, and marks
// are crossed out in black.
#pragma once

#include "platform/gdi_types.h"

#include <cstddef>
#include <cstdint>

class ABSTREE;
class CQUERY;
class TreeNode;
struct ArrangementBlock;
struct QueryResult;
struct TreeDrawing;

struct CQueryServices {
    // Releases the registry records of every leaf of the tree (the registry's
    // UnregisterLeaves with the flags given).
    void (*unregisterLeaves)(CQUERY* root, int flags) = nullptr;
    // Two variable trees (or map nodes) select the same values.
    bool (*sameSelection)(const ABSTREE* a, const ABSTREE* b) = nullptr;
    // Frees a thumbnail and its drawing.
    void (*freeThumbnail)(TreeDrawing* thumbnail) = nullptr;
    // The thumbnail drops its drawing tree and draws the fragment instead.
    void (*replaceThumbnailTree)(TreeDrawing* thumbnail, TreeNode* fragment, int mode) = nullptr;
    // The registry's state of a record; state 2 keeps its leaves from being
    // prepared for matching.
    int (*recordState)(const QueryResult* record) = nullptr;
    // The pen that crosses out the icon of a marked node (the shell's).
    HPEN (*crossOutPen)() = nullptr;
};

CQueryServices SetCQueryServices(const CQueryServices& services);

// The calls themselves, each falling back to its default.
void UnregisterQueryLeaves(CQUERY* root, int flags);
bool VariablesHaveSameSelection(const ABSTREE* a, const ABSTREE* b);
void FreeQueryThumbnail(TreeDrawing* thumbnail);
void ReplaceThumbnailTree(TreeDrawing* thumbnail, TreeNode* fragment, int mode);
// Frees the arrangement blocks of a leaf's last match (the matcher's own,
// not a hook).
void FreeLeafArrangements(ArrangementBlock* blocks);
// -1 (no state) for no record or without the registry.
int QueryRecordState(const QueryResult* record);
// The cross-out pen; the stock black pen until the shell gives its own.
HPEN QueryCrossOutPen();

// ---------------------------------------------------------------------------
// The expression runs of node formulas (query/expression_runs.h,
// query/formula_words.h). Defaults: no font variants (runs are measured and
// drawn in the context's font), the fixed mark and underline colours, no
// highlight brush (the current node's band is not filled), and descriptions
// that add nothing.
struct FontTableEntry;
class WILD_PROP;

struct ExpressionServices {
    // A new font from the entry's description with the face replaced (when
    // given), the symbol character set, bold, the height scaled; the caller
    // deletes it. Null when it cannot be made.
    HFONT(*createFontVariant)
    (const FontTableEntry* entry, const char* face, bool symbolCharset, bool bold, float scale) = nullptr;
    // The colour of mark i (0 to 3) of inconsistent names.
    COLORREF (*markColour)(int index) = nullptr;
    // The colour of the dotted underline.
    COLORREF (*underlineColour)() = nullptr;
    // The shared brush of the current node's band (not deleted by callers).
    HBRUSH (*highlightBrush)() = nullptr;
    // The node's function (kind 0) or category (1) names in words, or without
    // a node the label's; the grammar-help ids recorded when asked.
    char* (*describeNodeTerms)(const WILD_PROP* node, std::size_t size, char* buffer, int kind,
                               bool recordHelp, const std::uint32_t* label) = nullptr;
    // "function = " or "category = " and the names in words.
    char* (*appendTermClause)(const WILD_PROP* node, std::size_t size, char* buffer, int kind) = nullptr;
    // The feature part in words ("< none >" when empty and asked for).
    char* (*describeNodeFeatures)(const std::uint32_t* label, const WILD_PROP* node, std::size_t size,
                                  char* buffer, int start, bool addNone) = nullptr;
};

ExpressionServices SetExpressionServices(const ExpressionServices& services);

// The calls, each falling back to its default.
HFONT ExpressionFontVariant(const FontTableEntry* entry, const char* face, bool symbolCharset, bool bold,
                            float scale);
// The fixed mark colours: 127,0,0; 255,0,128; 255,128,0; 255,0,0.
COLORREF ExpressionMarkColour(int index);
COLORREF ExpressionUnderlineColour();
HBRUSH ExpressionHighlightBrush();
char* DescribeNodeTerms(const WILD_PROP* node, std::size_t size, char* buffer, int kind, bool recordHelp,
                        const std::uint32_t* label);
char* AppendTermClause(const WILD_PROP* node, std::size_t size, char* buffer, int kind);
char* DescribeNodeFeatures(const std::uint32_t* label, const WILD_PROP* node, std::size_t size, char* buffer,
                           int start, bool addNone);

// ---------------------------------------------------------------------------
// The logic diagram of a query (query/cquery_diagram.h). Defaults: text is
// measured and drawn in the context's own font, there are no icon strips
// (no icon is drawn), boxes are white and selected ones the system's
// highlight colour, tree lines black, a focus frame a dotted rectangle, no
// fragment pictures are made, and a map unit shows icon 0.

// The shell's drawing objects the diagram paints with; painters select them
// and never delete them. A missing one is none and is drawn as nothing.
struct DiagramResources {
    HDC iconStrip = nullptr;     // the query icon strip: columns of 16-pixel icons, two rows
    HDC colourMasks = nullptr;   // colour masks by column, the same two rows: white where the colour shows
    HDC dragMasks = nullptr;     // monochrome drag masks by style: black where the icon shows
    int iconHeight = 16;         // one row of the strips, the standard row of the diagram
    HBRUSH background = nullptr; // a node's box
    HBRUSH selection = nullptr;  // a selected box, and the selection frame
    HPEN rootLines = nullptr;    // tree lines to the root's children
    HPEN deepLines = nullptr;    // tree lines below them
};

struct DiagramServices {
    // (height << 16) | width of display text, and its drawing at (x, y).
    DWORD (*measureText)(HDC dc, const char* text, int length) = nullptr;
    void (*drawText)(HDC dc, int x, int y, const char* text, int length) = nullptr;
    // What the display fonts add to a measured width (0 or -2).
    int (*widthAdjustment)() = nullptr;
    // The drawing objects as they are now (made after the frame is shown).
    void (*resources)(DiagramResources& out) = nullptr;
    // Fills the rectangle with query colour n (0 to 11).
    void (*fillWithColour)(HDC dc, const RECT* rect, int n) = nullptr;
    // The dotted frame of the focused selection.
    void (*drawFocusFrame)(HDC dc, const RECT* rect) = nullptr;
    // A fragment picture of the rectangle's size in a pool block, drawn with
    // the style byte; freed through CQueryServices::freeThumbnail.
    TreeDrawing* (*makeThumbnail)(const RECT* rect, const TreeNode* fragment, int style) = nullptr;
    // Draws the picture again with another style byte.
    void (*renderThumbnail)(TreeDrawing* thumbnail, int style) = nullptr;
    // Copies the picture to (x, y), marked when selected.
    void (*blitThumbnail)(TreeDrawing* thumbnail, HDC dc, int x, int y, bool selected) = nullptr;
    // The picture's size and the style byte it was drawn with.
    void (*thumbnailSize)(const TreeDrawing* thumbnail, int& width, int& height, int& style) = nullptr;
    // The icon of a corpus-map leaf (kind 9): its column in the icon strip,
    // the strip row and the drag-mask style.
    int (*mapUnitIcon)(const CQUERY* leaf, int& row, int& style) = nullptr;
};

DiagramServices SetDiagramServices(const DiagramServices& services);
const DiagramServices& InstalledDiagramServices();

// The calls, each falling back to its default.
DWORD MeasureDiagramText(HDC dc, const char* text, int length);
void DrawDiagramText(HDC dc, int x, int y, const char* text, int length);
int DiagramWidthAdjustment();
DiagramResources CurrentDiagramResources();
void FillWithQueryColour(HDC dc, const RECT* rect, int n);
void DrawDiagramFocusFrame(HDC dc, const RECT* rect);
TreeDrawing* MakeQueryThumbnail(const RECT* rect, const TreeNode* fragment, int style);
void RenderQueryThumbnail(TreeDrawing* thumbnail, int style);
void BlitQueryThumbnail(TreeDrawing* thumbnail, HDC dc, int x, int y, bool selected);
// 0 by 0 drawn with style -1 for none.
void QueryThumbnailSize(const TreeDrawing* thumbnail, int& width, int& height, int& style);
int MapUnitIcon(const CQUERY* leaf, int& row, int& style);
