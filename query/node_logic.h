// node_logic.h: the few operations the syntax-tree code needs on a fragment
// node's logic (a WILD_PROP tree), in one place, so that the tree and word
// code needs no more of the formula class than these.
#pragma once

class WILD_PROP;
struct FormulaReadReport;

// A new empty logic, or nullptr when the pool has no room.
WILD_PROP* NewNodeLogic();
// A deep copy made by the logic's own class, its children copied too; nullptr for nullptr.
WILD_PROP* CloneNodeLogic(const WILD_PROP* logic);
// Deletes the logic with all its alternatives; nullptr does nothing.
void DeleteNodeLogic(WILD_PROP* logic);
// The compiled pattern of a word's text: one alternative per blank-separated
// word ("&" joins words), simplified and shaped; nullptr for no text.
WILD_PROP* CompileWordLogic(const char* text);
// True when the logic constrains nothing for the leaf mode: a single-path
// pattern with the function free, the category unset and no feature class of
// the mode fixed.
bool NodeLogicIsBare(const WILD_PROP* logic, int mode);
// Appends the logic's text form to the buffer (of `size` bytes) within
// `width` characters, with the format mode; the buffer.
char* FormatNodeLogic(const WILD_PROP* logic, char* buffer, unsigned size, unsigned width, int mode);
// Reads a logic from the text at the cursor with the formula reader (the
// flag allows functions), stopping at "{", "[" or the end; the delimiter is
// consumed and reported (0 at the end). Nullptr when nothing
// could be read. The names the reader drops go into the report, when given.
WILD_PROP* ReadNodeLogic(const char*& cursor, bool functionsAllowed, int& delimiter,
                         FormulaReadReport* report = nullptr);
// The tidying after reading: an only operator child absorbed, a root with a
// single child replaced by it, the several-alternatives flag brought up to date.
WILD_PROP* TidyNodeLogic(WILD_PROP* logic);
// Equal as propositions, with the same negation bit.
bool NodeLogicsEqual(const WILD_PROP* a, const WILD_PROP* b);
// Sets the Exact flag on every element of the logic that has no children
// (the Exact Nodal box's "exact" choice); nullptr does nothing.
void MarkLeafExact(WILD_PROP* logic);
