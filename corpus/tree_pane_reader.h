// tree_pane_reader.h: reading trees back from the text pane of a tree window
// (an EDIT control): the tree text typed or edited there, and the flat
// sentence text with tags and markers:
//
//   <#1:1:A> CL PU
//    <IGN(begin)> uh <tag ADV(ge)> <IGN(end)> well <tag ADV> ...
//
// The pane's lines are read with the standard EDIT messages; the readers
// themselves work on lines, so that a tree can be read from any text.
#pragma once

#include "platform/win_handles.h"

#include <string>
#include <vector>

class TreeNode;

// Every line of the pane, in order.
std::vector<std::string> ReadPaneLines(HWND pane);

// The tree text of the lines (corpus syntax) into the root, which is cleared
// first; structural faults are mended as the file reader mends them.
TreeNode* ReadTreeFromLines(TreeNode* root, const std::vector<std::string>& lines);
TreeNode* ReadTreeFromEdit(TreeNode* root, HWND pane);

// The sentence text of the lines into the root (cleared first), one leaf per word.
TreeNode* ReadSentenceTextFromLines(TreeNode* root, const std::vector<std::string>& lines);
TreeNode* ReadSentenceTextFromEdit(TreeNode* root, HWND pane);

// The sentence-text token reader: BeginEditText starts it at the pane's (or
// the lines') first line; each call gives the next token, empty at the end.
void BeginEditText(HWND pane);
void BeginEditTextLines(const std::vector<std::string>& lines);
std::string ReadEditTextToken();
// Pushes the token back: the next ReadEditTextToken gives it again.
void PushBackEditTextToken(const std::string& token);

// Mark-up groups: "<EXTM(begin)>", "<&>" and "<O>" open one that
// "<EXTM(end)>", "</&>" and "</O>" close.
bool IsOpeningMarker(const std::string& token);
bool IsClosingMarker(const std::string& token);
