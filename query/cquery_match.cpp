// cquery_match.cpp: a fragment leaf asked for its matches in one corpus tree.
#include "query/cquery.h"

#include "query/cquery_services.h"

int CQUERY::MatchTree(TreeNode* tree, WordRecord* firstCorpusWord)
{
    matchCount = 0;
    FreeLeafArrangements(arrangements);
    arrangements = nullptr;
    if (!workingCopy || !tree)
        return 0;
    // The tree stage is connected here once it is built; until then no tree
    // is searched and no match is reported.
    (void)firstCorpusWord;
    return 0;
}
