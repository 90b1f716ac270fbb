// cquery_services.h: what a logical query node needs from parts that are
// built elsewhere: the result registry, the variables of the corpus map, the
// tree windows' thumbnails and the logic diagram; and what the expression
// runs of node formulas need from the shell's drawing resources and the tree
// windows' describing of terms.
//
// Each is a hook with a safe default that the owning part installs (and a
// test installs its double over); Set... returns the hook it replaced.
// Defaults: nothing is registered, two distinct variables never have the same
// selection, there is no thumbnail to free and no label to
// measure, a record has no state, and marks are crossed out in black.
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
    // Measures the node's label again on the display context.
    void (*measureLabel)(CQUERY* node, HDC dc) = nullptr;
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
void MeasureQueryLabel(CQUERY* node, HDC dc);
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
