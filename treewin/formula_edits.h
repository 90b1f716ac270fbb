// formula_edits.h: the label and formula edits of the tree editors, each
// recorded for Undo as one group (the node's label before the change, op 6);
// a refused change records nothing.
#pragma once

#include <cstdint>

class EL;
class EditableNode;
struct TreeWindow;

// A copy of the selected node's label (label, discontinuity, link record,
// view record) for undo; none when there is no selected node.
EditableNode* SaveLabelCopy(TreeWindow* tree);
// Records the copy (op 6) as one group and brings the node's display and
// the menus up to date.
void CommitLabelEdit(TreeWindow* tree, EditableNode* copy, int keepDialog);

void ReplaceNodeLabel(TreeWindow* tree, const EditableNode* source);
// Op 0 (argument 0 function, 1 category; term), 1 single, 2 not, 3 tidy,
// 4/5 class states, 6, 7 clear features, 8 exact match, 10 label copy.
void EditNodeFormula(TreeWindow* tree, int op, int argument, std::intptr_t term);
// Commands 571-584 on the selected element.
void EditNodeLogic(TreeWindow* tree, int command);
// The formula commands of the tree windows; true when the id is one.
bool HandleFormulaCommand(TreeWindow* tree, int id);
// Toggles the feature (or clears the pseudo-feature) on the selected node;
// its term becomes the features' help term.
void EditNodeFeature(TreeWindow* tree, EL* feature, bool pseudo);
