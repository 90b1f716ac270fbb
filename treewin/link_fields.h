// link_fields.h: a fragment node's links (parent, next child, inherit if
// coordinated, root, leaf, first and last child, next, first and last word)
// set from the Edit menu's links popup, stepped by the node's handles and keys,
// each change one Undo group with the changed handle blinking; and the two
// focus marks of a fragment. Nothing here touches a corpus tree.
#pragma once

#include "platform/win_handles.h"

#include <cstdint>

class EditableNode;
struct TreeWindow;

// The blink timer of the tree pane and its period.
inline constexpr UINT_PTR LinkBlinkTimerId = 58;
inline constexpr UINT LinkBlinkPeriod = 200;
// Ticks a handle blinks for after a change.
inline constexpr int LinkBlinkTicks = 6;

// The byte of the node's link word (0 link, 1 structure, 2 word, 3 option)
// gets the value; op 16 records the old word. No change when equal.
void ChangeLinkByte(TreeWindow* tree, EditableNode* node, int byteIndex, std::uint8_t value, int kind);
// 1 when the field under the mask changed to the value.
int SetLinkField(TreeWindow* tree, EditableNode* node, int byteIndex, std::uint8_t value, std::uint8_t mask,
                 int kind);
// Up: the value + step while below the limit, else 0; down: the value - step,
// or the limit from 0.
int StepLinkField(TreeWindow* tree, EditableNode* node, int byteIndex, int step, int limit, std::uint8_t mask,
                  bool down, int kind);
// Steps the field of a link kind (0-9): direction 1 lowers, 0 raises.
int StepHandleLink(TreeWindow* tree, EditableNode* node, int kind, int direction);
// The field value of a kind, as its menu counts it (0 .. count - 1).
int LinkFieldValue(const EditableNode* node, int kind);

// Fills the links popup (radio checks, captions with the values,
// greyed items) for the node.
void UpdateLinkMenu(TreeWindow* tree, EditableNode* node, HMENU popup);
// The links popup of the window's menu bar, or none.
HMENU FindLinkMenu(TreeWindow* tree);

void StartBlink(TreeWindow* tree, EditableNode* node, int kind);
void StopBlink(TreeWindow* tree);
void DrawBlinkHandle(TreeWindow* tree, bool erase);
// Timer 58 of the pane.
void LinkBlinkTick(TreeWindow* tree);

// Commands 629 (Mark QTF Focus, kind 0) and 655 (the second mark, kind 2).
int MarkFocus(TreeWindow* tree, int kind);

// Commands 1000-1059, 629 and 655; true when the id is one of them.
bool HandleLinkCommand(TreeWindow* tree, int id);
