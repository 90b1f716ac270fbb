// text_sink.h: the text sink and the writers into it. Pane output goes either
// to the pending line of the dialog bound as sink (see corpus/services.h), or,
// without one, to the text pane of the tree window that is writing, appended
// at its caret ("\r\n" line breaks).
//
// In a sink dialog without plain output the line is display coded for the
// program's own screen font (bit 7 on characters 33 to 126), which makes the
// structural characters its own glyphs: "[" 219, "]" 221, "{" 251, "}" 253,
// "," 172, ">" 190.
#pragma once

#include "core/dllist.h"
#include "platform/win_handles.h"

#include <cstddef>

class TreeNode;

// The text pane (an EDIT control) of the tree window that is writing; the
// tree window sets it, and clears the sink dialog, before it writes.
extern HWND OutputTreeWindow;

// Appends to the sink; the length of the text.
std::size_t SinkAppendText(const char* text);
void SinkAppendChar(char character);
// Two blanks per count.
void SinkIndent(int count);
// Formats into ScratchText and appends that.
void SinkPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Ends the line: "\r\n" into the pane, or the pending line handed to the
// sink dialog's list.
void SinkLineBreak();

// The tree text of the subtree (the pane's own variant of the file form).
void WriteTreeToPane(TreeNode* node, int indent);
// The sentence text of the root's children.
void WriteSentenceToPane(TreeNode* root);
// A text list wrapped at 60 characters, each line followed by a line break,
// in brackets when asked.
void WriteTextListToPane(const DLLIST* list, bool bracketed);
