// map_outline.cpp: the Corpus Map's outline of one variable, built whole
// (what the map window does when it opens or changes its variable), and its
// release.
#include "cmap/map_rows.h"

#include "cmap/text_value_tables.h"

VAR_V* MakeCorpusMapOutline(VAR* variable, const char* name, HDC font)
{
    if (!variable)
        return nullptr;
    VAR_V* root = VAR_V::MirrorVariable(variable, nullptr, MapRowValue, font);
    if (!root)
        return nullptr;
    root->SetCollapsedTree(0);
    root->Rename(name, font);
    root->nodeKind = MapRowRoot;
    AddTextCodeValues(VariableColumn(variable), font);
    // The top row is the variable itself: its values are sorted as those of
    // every numeric variable below a root are.
    root->SortNumericVariable();
    root->SortNumericValues();
    root->RenameSpecialRows(font);
    root->ComputeUnitCounts(variable->Parent());
    return root;
}

void DeleteMapOutline(VAR_V* root)
{
    if (root)
        ABSTREE::DeleteTree(root);
}
