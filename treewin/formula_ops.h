// formula_ops.h: operations on one node's label (corpus nodes) or node logic
// (fragment nodes): choosing and stepping through the logic's elements,
// inserting, removing and bracketing them, connectives, functions,
// categories and features, and the formula-box display of a whole logic.
//
// The element editing works on is the node's selectedElement (it carries
// PropCurrent while selected); without one the operations work on the label.
// After a change the node's label rows are measured again and, given a window,
// its box is invalidated. The undo records are the caller's (formula_edits).
#pragma once

#include "platform/win_handles.h"

#include <cstdint>

class CAT;
class EL;
class EditableNode;
class WILD_PROP;

// ---- choosing elements ----
void SelectElement(EditableNode* node, HWND window, WILD_PROP* element);
void InvalidateElementRuns(EditableNode* node, HWND window, WILD_PROP* element);
int SelectedElementHasSiblings(const EditableNode* node);
int SelectedElementIsEquality(const EditableNode* node);

// ---- terms ----
int SetElementFunction(EditableNode* node, EL* term);
int SetElementCategory(EditableNode* node, CAT* term);
void RecheckNodeGrammar(EditableNode* node);

// ---- structure of the logic ----
// Mode 0 and, 1 or, 2 the element's own connective passed on; 1 when changed.
int SetElementConnective(EditableNode* node, HWND window, int mode);
int NegateSelectedElement(EditableNode* node, HWND window);
int BracketSelectedElement(EditableNode* node, HWND window);
int InsertFormulaElement(EditableNode* node, HWND window, bool after, WILD_PROP* element);
int RemoveSelectedElement(EditableNode* node, HWND window);
int RemoveSelectedBracket(EditableNode* node, HWND window);
int NormaliseNodeFormula(EditableNode* node, HWND window);

// Ops 0-10 of the formula commands and the Edit Node dialog: 0 function
// (a 0) or category term b, 1 single value, 2 negate a set, 3 remove marked
// cells, 4/5 set or step combination class a + 1, 7 clear features, 8 exact
// match, 10 the label of node b. 0 when refused (no element to work on, or
// the term already set).
int ApplyFormulaOp(EditableNode* node, int a, std::intptr_t b, int op);

// ---- formula-box display ----
int EnterFormulaBoxIfCompound(EditableNode* node, HWND window);
void SetFormulaBoxMode(EditableNode* node, HWND window, bool on);
int ClickFormulaBox(EditableNode* node, HWND window, int x, int y);
// A key in a fragment node: element steps in formula-box mode, else the
// logic key map's command posted to the tree window. 1 when handled.
int FormulaKey(EditableNode* node, HWND pane, UINT key);

// Toggles a feature (negated with the flag) in the selected element's list,
// or in the label; a pseudo-feature is cleared from a label. 1 when changed.
int ToggleElementFeature(EditableNode* node, EL* feature, bool pseudo, bool negate);
