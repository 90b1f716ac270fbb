// new_column_box.cpp: "Add Column", the map's column dialog. The Data tab
// lists the standard columns that are hidden (showing one puts it back); the
// Calculate tab makes a ratio, a confidence bound or a test over an
// observed and an expected data column. The outcome goes back in
// DialogResult: a positive n shows the standard column at list index n - 1,
// the complement of a calculation code adds that calculation.
#include "cmap/new_column_box.h"

#include "cmap/map_window.h"
#include "cmap/table_columns.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/resources.h"
#include "shell/dialog_buttons.h"
#include "shell/dialog_fields.h"
#include "shell/display_text.h"
#include "shell/draw_routines.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

// Runs a two-tab dialog over the table's column list: OnInitDialog loads the lists and picks the
// starting tab, and OnOK turns the state of the active tab into DialogResult. The
// ColumnChoiceCalculate bit of ColumnChoice records which tab is active; tab clicks, button
// painting and OnOK all go by it. List and operand rows carry column numbers as item data, since
// columns are skipped and row positions do not match the column list. The globals outlive the box,
// so a new calculation starts from the last code and operands.
int ColumnChoice = 0;
int ColumnOperandO = 0;
int ColumnOperandE = 1;
int ColumnPlaces = 3;

namespace {

constexpr const char* kKindNames[] = {"Corpus Map", "Project",    "Lexicon",
                                      "Structary",  "QTF Editor", "Dataset"};
constexpr int kFormulaCount = 6;
constexpr int kFormulaNames = 400; // strings 400-405
constexpr int kBoundOptions = 406; // strings 406-409
constexpr int kTestOptions = 410;  // strings 410-414
constexpr int kDefaultPlaces[kFormulaCount] = {3, 3, 3, 2, 3, 0};

// The option list a formula offers: 0 none, 1 the four bounds, 2 the five tests.
int option_list(int formula) { return formula == 0 ? 0 : formula <= 2 ? 1 : 2; }

std::string text_of(int id) { return platform::LoadStringResource(static_cast<unsigned>(id)).value_or(""); }

void show(HWND window, int id, bool visible)
{
    if (HWND control = GetDlgItem(window, id))
        ShowWindow(control, visible ? SW_SHOW : SW_HIDE);
}

int selected_data(HWND combo)
{
    const LRESULT item = combo ? SendMessage(combo, CB_GETCURSEL, 0, 0) : CB_ERR;
    return item == CB_ERR ? -1 : static_cast<int>(SendMessage(combo, CB_GETITEMDATA, item, 0));
}

// Selects the first row with this item data. Without a match the selection stays as it was, so
// OnInitDialog can spot a missing operand by CB_ERR.
void select_data(HWND combo, LPARAM data)
{
    const LRESULT n = SendMessage(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i)
        if (SendMessage(combo, CB_GETITEMDATA, i, 0) == data) {
            SendMessage(combo, CB_SETCURSEL, i, 0);
            return;
        }
}

// The clamp keeps the number to one digit, because OnOK and OnSpinKey read back the first
// character only.
void set_places(HWND window, int places)
{
    char text[4];
    std::snprintf(text, sizeof text, "%d", std::clamp(places, 0, 9));
    SetDlgItemText(window, 14, text);
}

// The Swap button: a raised face (sunken while pressed) with an arrow to the
// right over an arrow to the left.
void draw_swap_face(const DRAWITEMSTRUCT* item)
{
    const RECT& r = item->rcItem;
    HDC dc = item->hDC;
    const bool down = (item->itemState & ODS_SELECTED) != 0;
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    DrawBevelFrame(dc, r.left, r.top, r.right, r.bottom, !down, 1);
    const int shift = down ? 1 : 0;
    const int cx = (r.left + r.right) / 2 + shift, cy = (r.top + r.bottom) / 2 + shift;
    const COLORREF ink = (item->itemState & ODS_DISABLED) ? RGB(128, 128, 128) : RGB(0, 0, 0);
    HPEN pen = CreatePen(PS_SOLID, 1, ink);
    HGDIOBJ old = SelectObject(dc, pen);
    for (int side : {-1, 1}) {
        // The shafts lie at cy - 3 and cy + 2. LineTo leaves out its end point, so each runs from
        // cx - 4 to cx + 4, nine pixels; the strokes of the head are 3 and 5 pixels high.
        const int y = cy + side * 2 - (side > 0 ? 0 : 1);
        MoveToEx(dc, cx - 4, y, nullptr);
        LineTo(dc, cx + 5, y);
        // The head: at the right end of the upper arrow, the left end of the lower.
        const int tip = side < 0 ? cx + 4 : cx - 4, back = side < 0 ? -1 : 1;
        for (int k = 1; k <= 2; ++k) {
            MoveToEx(dc, tip + back * k, y - k, nullptr);
            LineTo(dc, tip + back * k, y + k + 1);
        }
    }
    SelectObject(dc, old);
    DeleteObject(pen);
}

} // namespace

// Gives each valid pair of formula and option its own number. Formulas 1 and 2 alternate over four
// options and fill 1-8; formulas 3 to 5 take turns over five options and fill 9-23. Formula 2 with
// option 3 gives 2 + 6 = 8, formula 4 with option 1 gives 4 + 9 = 13. Formula 0 has no options and
// is code 0.
int CalculationCode(int formula, int option)
{
    if (formula <= 0)
        return 0;
    if (formula <= 2)
        return formula + 2 * option;
    return formula + 3 * (option + 2);
}

// Undoes CalculationCode: 13 gives formula (13 - 9) % 3 + 3 = 4 and option (13 - 9) / 3 = 1. Codes
// outside 1-23 become formula 0, option 0, which covers the values 24-31 that five bits can also
// hold.
void SplitCalculationCode(int code, int& formula, int& option)
{
    if (code <= 0 || code > 23) {
        formula = option = 0;
    } else if (code <= 8) {
        formula = ((code - 1) & 1) + 1;
        option = (code - 1) / 2;
    } else {
        formula = (code - 9) % 3 + 3;
        option = (code - 9) / 3;
    }
}

NewColumnBox::NewColumnBox(HWND owner, MapWindow* map_, HEADFRAME* columns_, int mode_)
    : Box(owner, nullptr), map(map_), columns(columns_), mode(mode_), edit((mode_ & ColumnChoiceEdit) != 0)
{
    // Stays 0 until OnOK stores an outcome; neither a list entry (1 and up) nor a complement (-1
    // and down) can be 0.
    DialogResult = 0;
}

// Only shows and hides controls; the callers keep ColumnChoice. The tab buttons are invalidated
// because OnDrawItem paints the active one from ColumnChoice.
void NewColumnBox::ShowTab(HWND window, bool calculate)
{
    show(window, 13, !calculate);
    show(window, 12, !calculate);
    for (int id : {15, 16, 17, 18, 19, 20, 21, 22, 23, 165, 14})
        show(window, id, calculate);
    for (int id : {80, 81})
        if (HWND tab = GetDlgItem(window, id))
            InvalidateRect(tab, nullptr, TRUE);
}

void NewColumnBox::FillOptions(HWND window, int formula, int option)
{
    const int list = option_list(formula);
    // The list is refilled only when its kind changes, so going from formula 1 to 2 keeps the four
    // bounds. shownOptions starts at -1, which makes the first call set up the combo.
    if (list != shownOptions) {
        SendMessage(optionCombo, CB_RESETCONTENT, 0, 0);
        const int first = list == 1 ? kBoundOptions : kTestOptions, count = list == 1 ? 4 : list == 2 ? 5 : 0;
        for (int i = 0; i < count; ++i)
            SendMessage(optionCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text_of(first + i).c_str()));
        EnableWindow(optionCombo, count > 0);
        shownOptions = list;
    }
    SendMessage(optionCombo, CB_SETCURSEL, list ? option : -1, 0);
    (void)window;
}

void NewColumnBox::OnInitDialog(HWND window)
{
    AlignTabButtons(window, 81);
    const char* name = kKindNames[std::clamp(mode & 15, 0, 5)];
    if (edit)
        SetWindowText(window, "Edit column");
    char prompt[80];
    std::snprintf(prompt, sizeof prompt, edit ? "Edit a column in the %s." : "Add a column to the %s.", name);
    SetDlgItemText(window, CaptionTextId, prompt);
    SubclassHintButtons(window, 165, 165);

    // What the dialog starts from: the selected column's calculation, or the
    // column itself as the standard entry and the observed operand.
    const int current = map ? map->selectedColumn : -1;
    const QueryRecord* record = current >= 0 ? ColumnAt(columns, current) : nullptr;
    bool calculate = false;
    int code = ColumnChoice & 31, observed = ColumnOperandO, expected = ColumnOperandE, standard = -1;
    if (record && IsDerivedKind(record->kind)) {
        // A derived kind is ColumnRatio plus the calculation code, so the subtraction gives what
        // SplitCalculationCode takes.
        code = record->kind - ColumnRatio;
        observed = record->operandA;
        expected = record->operandB;
        calculate = true;
    } else if (record) {
        observed = current;
        standard = record->kind;
    }

    HWND list = GetDlgItem(window, 12);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    int listed = 0, data = 0;
    const int total = columns ? DLLIST::TotalCount(columns) : 0;
    for (int i = 0; i < total; ++i) {
        const QueryRecord* r = ColumnAt(columns, i);
        data += r->kind <= ColumnQuery;
        if (!(r->flags & ColumnHidden))
            continue;
        const LRESULT at =
            SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(r->title ? r->title : ""));
        // Stored from 1 up, because OnOK returns this number as DialogResult, where 0 means no
        // choice.
        SendMessage(list, LB_SETITEMDATA, at, i + 1);
        ++listed;
    }
    standardFilled = listed > 0;
    if (listed) {
        for (int i = 0; i < listed; ++i)
            if (SendMessage(list, LB_GETITEMDATA, i, 0) == standard + 1)
                SendMessage(list, LB_SETCURSEL, i, 0);
    } else {
        // With no hidden column the Data tab has nothing to offer, so the dialog starts on
        // Calculate.
        EnableWindow(GetDlgItem(window, 80), FALSE);
        calculate = true;
    }

    formulaCombo = GetDlgItem(window, 21);
    optionCombo = GetDlgItem(window, 23);
    if (data >= 2) {
        HWND o = GetDlgItem(window, 16), e = GetDlgItem(window, 18);
        for (int i = 0; i < total; ++i) {
            const QueryRecord* r = ColumnAt(columns, i);
            if (r->kind > ColumnQuery)
                continue;
            for (HWND combo : {o, e}) {
                const LRESULT at =
                    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(r->title ? r->title : ""));
                // The column index goes along because derived columns are skipped: with column 2
                // derived, column 3 is added third but keeps the number 3.
                SendMessage(combo, CB_SETITEMDATA, at, i);
            }
        }
        select_data(o, observed);
        select_data(e, expected);
        // The remembered operands may no longer name a listed column; rows 0 and 1 exist here
        // because at least two columns qualified.
        if (SendMessage(o, CB_GETCURSEL, 0, 0) == CB_ERR)
            SendMessage(o, CB_SETCURSEL, 0, 0);
        if (SendMessage(e, CB_GETCURSEL, 0, 0) == CB_ERR)
            SendMessage(e, CB_SETCURSEL, 1, 0);
        for (int f = 0; f < kFormulaCount; ++f)
            SendMessage(formulaCombo, CB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(text_of(kFormulaNames + f).c_str()));
        int formula = 0, option = 0;
        SplitCalculationCode(code, formula, option);
        SendMessage(formulaCombo, CB_SETCURSEL, formula, 0);
        // Setting a combo's selection by message sends no change notice, so the options are filled
        // here and not through OnControl.
        FillOptions(window, formula, option);
        SendDlgItemMessage(window, 14, EM_LIMITTEXT, 1, 0);
        set_places(window, calculate && record ? record->decimals : current < 0 ? 0 : 3);
        SubclassControl(GetDlgItem(window, 14), SpinEditSubclassProc);
        ColumnChoice =
            calculate ? ColumnChoice | ColumnChoiceCalculate : ColumnChoice & ~ColumnChoiceCalculate;
    } else {
        // With fewer than two possible operands no calculation can be made. The tab bit is cleared
        // even if the Data tab is disabled too; OnOK then finds no selection and leaves the dialog
        // open.
        EnableWindow(GetDlgItem(window, 81), FALSE);
        ColumnChoice &= ~ColumnChoiceCalculate;
    }
    ShowTab(window, (ColumnChoice & ColumnChoiceCalculate) != 0);
}

void NewColumnBox::OnOption(HWND window, int id)
{
    const bool calculate = (ColumnChoice & ColumnChoiceCalculate) != 0;
    // A click on the tab already shown does nothing. The bit is flipped before ShowTab so that the
    // repainted buttons show the new tab.
    if ((id == 80 && calculate) || (id == 81 && !calculate)) {
        ColumnChoice ^= ColumnChoiceCalculate;
        ShowTab(window, !calculate);
    }
}

LRESULT NewColumnBox::OnControl(HWND window, HWND control)
{
    if (control && control == formulaCombo) {
        const int formula = std::max(0, static_cast<int>(SendMessage(formulaCombo, CB_GETCURSEL, 0, 0)));
        // A new formula starts with its first option and its default places, since the old option
        // may not exist in the new list.
        FillOptions(window, formula, 0);
        set_places(window, kDefaultPlaces[std::min(formula, kFormulaCount - 1)]);
    }
    return 0;
}

// Swaps the operands by row position, which relies on both combos holding the same columns in the
// same order, as OnInitDialog adds them.
void NewColumnBox::OnActionButton(HWND window)
{
    HWND o = GetDlgItem(window, 16), e = GetDlgItem(window, 18);
    const LRESULT a = SendMessage(o, CB_GETCURSEL, 0, 0), b = SendMessage(e, CB_GETCURSEL, 0, 0);
    SendMessage(o, CB_SETCURSEL, b, 0);
    SendMessage(e, CB_SETCURSEL, a, 0);
}

LRESULT NewColumnBox::OnSpinKey(HWND window, int key)
{
    const int step = key == VK_UP || key == VK_PRIOR ? 1 : key == VK_DOWN || key == VK_NEXT ? -1 : 0;
    if (!step || !window)
        return 0;
    char text[4] = {};
    GetWindowText(window, text, sizeof text);
    // A blank or non-digit text counts as 0, so a step up gives 1; a step beyond 0 or 9 leaves the
    // digit at the limit.
    const int places = std::clamp((text[0] >= '0' && text[0] <= '9' ? text[0] - '0' : 0) + step, 0, 9);
    text[0] = static_cast<char>('0' + places);
    text[1] = 0;
    SetWindowText(window, text);
    return 1;
}

LRESULT NewColumnBox::DrawOwnerControl(int id, HDC dc, HWND control, int item, ULONG_PTR, const RECT& rect,
                                       UINT)
{
    // Column titles and the tests' names hold the screen font's glyphs.
    if ((id != 16 && id != 18 && id != 23) || item < 0)
        return 0;
    char text[256] = {};
    // CB_GETLBTEXT copies with no size limit, so texts over 255 characters are turned away before
    // the copy.
    if (SendMessage(control, CB_GETLBTEXTLEN, item, 0) >= static_cast<LRESULT>(sizeof text))
        return 0;
    SendMessage(control, CB_GETLBTEXT, item, reinterpret_cast<LPARAM>(text));
    SetBkMode(dc, TRANSPARENT);
    DrawDisplayText(dc, rect.left + 2, rect.top, text, static_cast<int>(std::strlen(text)));
    return 1;
}

LRESULT NewColumnBox::OnDrawItem(DRAWITEMSTRUCT* item)
{
    if (item->CtlType == ODT_BUTTON && (item->CtlID == 80 || item->CtlID == 81)) {
        DrawTabButton(item, (ColumnChoice & ColumnChoiceCalculate) ? 81 : 80);
        return 1;
    }
    if (item->CtlType == ODT_BUTTON && item->CtlID == 165) {
        draw_swap_face(item);
        return 1;
    }
    return Box::OnDrawItem(item);
}

void NewColumnBox::OnOK(HWND window)
{
    if (!(ColumnChoice & ColumnChoiceCalculate)) {
        HWND list = GetDlgItem(window, 12);
        const LRESULT at = SendMessage(list, LB_GETCURSEL, 0, 0);
        if (at == LB_ERR)
            return;
        DialogResult = static_cast<std::int32_t>(SendMessage(list, LB_GETITEMDATA, at, 0));
    } else {
        const int formula = std::max(0, static_cast<int>(SendMessage(formulaCombo, CB_GETCURSEL, 0, 0)));
        const int option = std::max(0, static_cast<int>(SendMessage(optionCombo, CB_GETCURSEL, 0, 0)));
        const int code = CalculationCode(formula, option_list(formula) ? option : 0);
        ColumnChoice = (ColumnChoice & 0xE0) | code;
        ColumnOperandO = selected_data(GetDlgItem(window, 16));
        ColumnOperandE = selected_data(GetDlgItem(window, 18));
        char text[4] = {};
        GetDlgItemText(window, 14, text, sizeof text);
        ColumnPlaces = text[0] >= '0' && text[0] <= '9' ? text[0] - '0' : 0;
        // The complement keeps code 0 apart from the 0 of no outcome: the ratio gives -1, code 23
        // gives -24.
        DialogResult = ~code;
    }
    EndDialog(window, 1); // DialogResult holds the outcome
}
