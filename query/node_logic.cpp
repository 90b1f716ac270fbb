// node_logic.cpp: node logic operations for the syntax-tree code.
//
// The formula class is not part of the build yet: until it is, no logic is
// ever made (the path a full pool takes), so there is nothing to copy,
// compare or delete.
#include "query/node_logic.h"

WILD_PROP* NewNodeLogic() { return nullptr; }

WILD_PROP* CloneNodeLogic(const WILD_PROP*) { return nullptr; }

void DeleteNodeLogic(WILD_PROP*) {}

WILD_PROP* CompileWordLogic(const char*) { return nullptr; }

bool NodeLogicIsBare(const WILD_PROP*, int) { return false; }

char* FormatNodeLogic(const WILD_PROP*, char* buffer, unsigned, unsigned, int) { return buffer; }

WILD_PROP* ReadNodeLogic(const char*& cursor, bool, int& delimiter)
{
    while (*cursor && *cursor != '{' && *cursor != '[')
        ++cursor;
    delimiter = static_cast<unsigned char>(*cursor);
    if (*cursor)
        ++cursor;
    return nullptr;
}

WILD_PROP* TidyNodeLogic(WILD_PROP* logic) { return logic; }

bool NodeLogicsEqual(const WILD_PROP* a, const WILD_PROP* b) { return a == b; }
