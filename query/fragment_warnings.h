// fragment_warnings.h: telling the user what of a fragment's text does not
// count. The readers accept a formula with names the grammar lacks, node
// codes they do not know and codes with nothing to act on, and the query
// still runs; but a name left out can widen a query to every sentence, so
// each such piece is shown through the error box with the text itself.
#pragma once

#include <string>

struct FormulaReadReport;
class TreeNode;

// The names and features the formula reader dropped from one node's text
// (`line`, the node's whole text, for the hint that a word goes after a
// colon); nothing when none was dropped.
void ReportDroppedFormulaNames(const FormulaReadReport& report, const char* line);

// The codes of a node's code text from the first one the code parser does not
// know (which it leaves unread with every code after it); empty when it
// knows them all.
std::string UnreadNodeCodes(const char* codes);
// Shows the codes UnreadNodeCodes gives; nothing when there are none.
void ReportUnreadNodeCodes(const char* codes);

// For a fragment the user wrote: every node code that has nothing to act on
// (a next-sibling link on a node with no next sibling, an ancestor link on
// the root), one message each; the number shown. The program's own fragment
// builders set such links on every child, so the readers of saved fragment
// files do not call this; the tools that take a user's fragment text do.
int ReportIneffectiveNodeCodes(const TreeNode* fragment);
