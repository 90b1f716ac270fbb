// new_column_box.h: "Add Column" (template 121), the dialog with which the
// user adds a table column to a map or edits the selected one: a standard
// data column from a list (the Data tab), or a calculated column over two
// data columns (the Calculate tab: a ratio, a confidence bound or a test).
#pragma once

#include "platform/window.h"
#include "shell/dialog_box.h"

#include <cstdint>

class HEADFRAME;
struct MapWindow;

// The choice words, kept between uses: bits 0-4 of ColumnChoice the
// calculation code (0-23), bit 5 the Calculate tab; the operand columns
// (list indexes from 0) and the decimal places (0-9) of a calculation.
extern int ColumnChoice;
extern int ColumnOperandO;
extern int ColumnOperandE;
extern int ColumnPlaces;
inline constexpr int ColumnChoiceCalculate = 32;
inline constexpr int ColumnChoiceEdit = 16; // added to the mode word when editing

// The calculation code of formula f with option o, and back.
int CalculationCode(int formula, int option);
void SplitCalculationCode(int code, int& formula, int& option);

class NewColumnBox : public Box {
public:
    // mode: the map kind, plus ColumnChoiceEdit when the selected column is edited.
    NewColumnBox(HWND owner, MapWindow* map, HEADFRAME* columns, int mode);
    int TemplateId() override { return 121; }
    void OnInitDialog(HWND window) override;
    void OnOK(HWND window) override;
    void OnOption(HWND window, int id) override;
    LRESULT OnControl(HWND window, HWND control) override;
    void OnActionButton(HWND window) override;
    LRESULT OnDrawItem(DRAWITEMSTRUCT* item) override;
    LRESULT DrawOwnerControl(int id, HDC dc, HWND control, int item, ULONG_PTR data, const RECT& rect,
                             UINT state) override;
    LRESULT OnSpinKey(HWND window, int key) override;

    MapWindow* map;
    HEADFRAME* columns;
    int mode;
    int shownOptions = -1; // the option list in combo 23: 0 none, 1 bounds, 2 tests
    bool edit;
    bool standardFilled = false;
    HWND formulaCombo = nullptr, optionCombo = nullptr;

private:
    void ShowTab(HWND window, bool calculate);
    void FillOptions(HWND window, int formula, int option);
};
