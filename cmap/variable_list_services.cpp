// variable_list_services.cpp: the corpus's variables as the shell's Variable
// dialog reads them (shell/services.h, VariableListServices).
#include "cmap/var.h"
#include "cmap/var_v.h"
#include "cmap/variable_services.h"
#include "shell/services.h"

namespace {

// Fills a table of functions through which the shell handles variables as plain ABSTREE nodes, and
// hands it over with SetVariableListServices. Each entry casts its node to VAR and calls the
// matching method, so nodes passed in must really be VAR objects. Selecting also goes through
// file-external globals that tell the recursive walk which list window it works for.
VAR* as_var(ABSTREE* node) { return static_cast<VAR*>(node); }
const VAR* as_var(const ABSTREE* node) { return static_cast<const VAR*>(node); }

void set_selection(ABSTREE* node, bool selected, HWND list, int rowHeight)
{
    if (!node)
        return;
    // The window, row height and row counter are globals set for the recursive call, so they must
    // be in place before it. The window is cleared afterwards so that later selections do not
    // refer to this list.
    VarSelectionListWindow = list;
    VarSelectionRowHeight = rowHeight;
    VarSelectionRowCounter = 0;
    as_var(node)->SetSelectionRecursive(selected ? VarSelected : 0);
    VarSelectionListWindow = nullptr;
}

float numeric_range(ABSTREE* node, float& high) { return as_var(node)->GetNumericRange(high); }

void describe(ABSTREE* variable, char* buffer, std::size_t size, bool withRange, float low, float high)
{
    // The bounds low and high are used only with withRange; otherwise they are ignored.
    if (withRange)
        as_var(variable)->DescribeRangeSelection(buffer, size, low, high);
    else
        as_var(variable)->DescribeSelection(buffer, size);
}

} // namespace

void InstallVariableListServices()
{
    VariableListServices services;
    // The tree is looked up at each call, so the table stays valid when another corpus's variables
    // become current.
    services.variables = [] { return static_cast<ABSTREE*>(CurrentVariables()); };
    services.isNumeric = [](const ABSTREE* node) { return as_var(node)->IsNumeric() != 0; };
    services.isSelected = [](const ABSTREE* node) { return as_var(node)->IsSelected() != 0; };
    services.setSelection = set_selection;
    services.numericRange = numeric_range;
    services.selectInRange = [](ABSTREE* variable, float low, float high) {
        as_var(variable)->SelectValuesInRange(low, high);
    };
    services.copySelection = [](ABSTREE* shown, const ABSTREE* source) {
        as_var(shown)->CopySelectionFrom(as_var(source));
    };
    services.describe = describe;
    services.paintListRow = [](const ABSTREE* node, HDC dc, const RECT& item, bool selected) {
        VAR_V::PaintListRow(as_var(node), dc, item, selected);
    };
    SetVariableListServices(services);
}

void RemoveVariableListServices() { SetVariableListServices({}); }
