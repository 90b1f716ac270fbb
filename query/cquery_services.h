// cquery_services.h: what a logical query node needs from parts that are
// built elsewhere: the result registry, the variables of the corpus map, the
// tree windows' thumbnails and the logic diagram.
//
// Each is a hook with a safe default that the owning part installs (and a
// test installs its double over); Set... returns the hook it replaced.
// Defaults: nothing is registered, two distinct variables never have the same
// selection, there is no thumbnail to free and no label to
// measure, a record has no state, and marks are crossed out in black.
#pragma once

#include "platform/gdi_types.h"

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
