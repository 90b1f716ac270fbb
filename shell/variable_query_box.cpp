// variable_query_box.cpp: the Variable dialog (VQueryBox, VariableQueryBox)
// and the default of the variable list services it reads.
#include "shell/variable_query_box.h"

#include "core/abstree.h"
#include "core/scratch.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/window.h"
#include "shell/dialog_fields.h"
#include "shell/dialog_seams.h"
#include "shell/dialog_sink.h"
#include "shell/draw_resources.h"
#include "shell/draw_routines.h"
#include "shell/message_boxes.h"
#include "shell/services.h"
#include "shell/view_resources.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Lets the user choose a variable in a combo box, mark values in its subtree and, when it is
// numeric, bound them by a range. Whether a value is marked is asked of the services in
// installed_list, node by node; the list box's own selection serves to detect which row a click
// changed. OnInitDialog takes the caller's bounds and fills the controls, the handlers then change
// marks and bounds and rewrite the description, and OnOK hands the result back. FillValueList
// reads shown, lower and upper, so these must be set before it runs.
VariableListServices installed_list;

constexpr int kWholeCorpusId = 27;
constexpr int kWindowId = 28;
constexpr int kRangeFirstId = 21;
constexpr int kRangeLastId = 26;
constexpr int kPlainDescriptionMost = 200;
constexpr int kDescriptionSize = 2048;
constexpr LPARAM kDisplayOnlyMode = 4;

// The sentinel and anything above it count as no bound, so an exact match is not needed.
bool is_none(float value) { return value >= NoNumericValue; }

bool checked(HWND window, int id) { return SendDlgItemMessage(window, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// An absent service makes every node count as unmarked.
bool node_selected(const ABSTREE* node)
{
    return VariableList().isSelected && VariableList().isSelected(node);
}

const char* label_of(const ABSTREE* node)
{
    const char* label = node ? const_cast<ABSTREE*>(node)->GetLabel() : nullptr;
    return label ? label : "";
}

int list_row_height() { return OutlineRowHeight > 0 ? OutlineRowHeight : 16; }

// The node after `node` in pre-order within the subtree of `top`.
ABSTREE* next_within(ABSTREE* node, const ABSTREE* top)
{
    // Climbing stops at top before its siblings are looked at, so the walk cannot leak into the
    // next variable. A top without children ends the walk at once.
    if (node->firstChild)
        return node->firstChild;
    for (; node && node != top; node = node->parent)
        if (node->nextSibling)
            return node->nextSibling;
    return nullptr;
}

} // namespace

// Answers the previous set so that a caller can put it back later. The function pointers may be
// null; the callers here test each one before using it.
VariableListServices SetVariableListServices(const VariableListServices& services)
{
    VariableListServices old = installed_list;
    installed_list = services;
    return old;
}

const VariableListServices& VariableList() { return installed_list; }

float NumericStep(float minimum, float maximum)
{
    // The negated comparison also catches an empty range, whose logarithm could not be taken.
    if (is_none(minimum) || is_none(maximum) || !(maximum > minimum))
        return 1;
    // One tenth of the range's power of ten: a range of 250 has the floored logarithm 2, less 1 is
    // 1, so the step is 10. A range of 5 would give 0.1, which the next line raises to 1.
    const double step = std::pow(10.0, std::floor(std::log10(static_cast<double>(maximum) - minimum)) - 1);
    return step < 1 ? 1.0f : static_cast<float>(step);
}

// Only the pointers are kept; they are read in OnInitDialog and written in OnOK, so what they
// point to must outlive the dialog. Each may be null.
VQueryBox::VQueryBox(HWND owner, ABSTREE** variable, bool prefer, ABSTREE* selection, float* lower_bound,
                     float* upper_bound)
    : Box(owner, nullptr), preferThisWindow(prefer), callerVariable_(variable), selection_(selection),
      callerLower_(lower_bound), callerUpper_(upper_bound)
{
}

void VQueryBox::clear_marks(ABSTREE* variable)
{
    if (variable && VariableList().setSelection)
        VariableList().setSelection(variable, false, list, list_row_height());
}

void VQueryBox::OnInitDialog(HWND window)
{
    ProgrammaticEdit = 1;
    BindDialogTextSink(this, window);
    lower = callerLower_ ? *callerLower_ : NoNumericValue;
    upper = callerUpper_ ? *callerUpper_ : NoNumericValue;
    combo = GetDlgItem(window, VariableComboId);
    list = GetDlgItem(window, ValueListId);
    description = GetDlgItem(window, DescriptionFieldId);
    upperCheck = GetDlgItem(window, UpperBoundCheckId);
    lowerCheck = GetDlgItem(window, LowerBoundCheckId);
    upperField = GetDlgItem(window, UpperBoundFieldId);
    lowerField = GetDlgItem(window, LowerBoundFieldId);
    SendMessage(combo, WM_SETFONT, reinterpret_cast<WPARAM>(ProgramTextFont()), FALSE);
    SubclassControl(combo, HelpKeySubclassProc3);
    SubclassControl(list, HelpKeySubclassProc2);
    SubclassControl(upperField, SpinEditSubclassProc);
    SubclassControl(lowerField, SpinEditSubclassProc);
    // In a TrelEd control a wParam of 0 keeps the character limit, and mode 4 turns normalising
    // off, so the description is not rewritten as a text fragment.
    SendMessage(description, EM_LIMITTEXT, 0, kDisplayOnlyMode);

    ABSTREE* wanted = callerVariable_ ? *callerVariable_ : nullptr;
    ABSTREE* root = VariableList().variables ? VariableList().variables() : nullptr;
    int chosen = -1;
    for (ABSTREE* variable = root ? root->firstChild : nullptr; variable; variable = variable->nextSibling) {
        const LRESULT at = SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label_of(variable)));
        if (at < 0)
            continue;
        // The item data carries the node itself, so later lookups do not depend on the label,
        // which may be empty or repeated.
        SendMessage(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(variable));
        // The first variable added is the fallback when the wanted one is null or not in the list.
        if (chosen < 0 || variable == wanted)
            chosen = static_cast<int>(at);
        if (variable == wanted)
            wanted = nullptr; // found: later ones do not displace it
    }
    if (chosen >= 0) {
        SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
        shown =
            reinterpret_cast<ABSTREE*>(SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(chosen), 0));
    }
    // Old marks must go before copySelection runs below; clearing afterwards would wipe the copied
    // ones.
    clear_marks(shown);
    FillValueList(window);

    bool none = true;
    const char* title = GetActiveQueryTitle(&none);
    SetDlgItemText(window, kWindowId, title);
    if (selection_ && shown) {
        if (VariableList().copySelection)
            VariableList().copySelection(shown, selection_);
        const int count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
        int first = -1, last = -1;
        for (int i = 0; i < count; ++i) {
            const auto* node = reinterpret_cast<const ABSTREE*>(SendMessage(list, LB_GETITEMDATA, i, 0));
            if (node_selected(node)) {
                SendMessage(list, LB_SETSEL, TRUE, i);
                first = first < 0 ? i : first;
                last = i;
            }
        }
        // Scrolls so that the middle of the marked rows lands near the middle of the list: rows 10
        // to 20 have the middle 15, so row 9 goes to the top, or row 8 in the shorter numeric
        // list. A result of 0 or less needs no scrolling.
        const int top = (first + last) / 2 - (numeric ? 7 : 6);
        if (first >= 0 && top > 0)
            SendMessage(list, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
        // Gives OnControl the state against which it compares the first click.
        remember_selection();
        EnableWindow(GetDlgItem(window, kWholeCorpusId), FALSE);
    } else {
        const bool window_wanted = preferThisWindow && !none;
        SendDlgItemMessage(window, window_wanted ? kWindowId : kWholeCorpusId, BM_SETCHECK, BST_CHECKED, 0);
    }
    EnableWindow(GetDlgItem(window, kWindowId), !selection_ && !none);
    ProgrammaticEdit = 0;
}

void VariableQueryBox::OnInitDialog(HWND window)
{
    // The base must run first: the description needs the field's handle, the shown variable and
    // the bounds it sets up.
    VQueryBox::OnInitDialog(window);
    WriteDescription(true);
}

void VQueryBox::FillValueList(HWND window)
{
    CurrentList = list;
    SendMessage(list, WM_SETREDRAW, FALSE, 0);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    pendingLine[0] = '\0';
    std::fill(std::begin(TabColumnWidths), std::end(TabColumnWidths), 0);
    SinkPlainText = 0;
    // The variable's own node is the first row, followed by its descendants in pre-order.
    for (ABSTREE* node = shown; node; node = next_within(node, shown)) {
        const LRESULT at = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label_of(node)));
        if (at >= 0)
            SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(node));
    }
    SendMessage(list, WM_SETREDRAW, TRUE, 0);
    // The remembered row numbers belong to the old contents and mean nothing for the new rows.
    selected_.clear();
    // Preset so that a missing variable or service leaves no range. These two supply the values
    // for the check boxes, while minimum and maximum limit the spin keys.
    lowest = highest = NoNumericValue;
    if (shown && VariableList().numericRange)
        lowest = VariableList().numericRange(shown, highest);
    numeric = shown && VariableList().isNumeric && VariableList().isNumeric(shown);
    if (numeric) {
        minimum = lowest;
        maximum = highest;
        step = NumericStep(minimum, maximum);
    } else {
        minimum = maximum = NoNumericValue;
        step = 1;
    }
    for (int id = kRangeFirstId; id <= kRangeLastId; ++id)
        if (HWND control = GetDlgItem(window, id))
            ShowWindow(control, numeric ? SW_SHOW : SW_HIDE);
    RECT r{};
    GetRectInParent(list, &r);
    MoveWindow(list, r.left, r.top, ValueListWidth, numeric ? ValueListHeightWithRange : ValueListHeightPlain,
               TRUE);
    SetDlgItemText(window, VariableTitleId, label_of(shown));
    // The earlier value is restored rather than 0, because OnInitDialog calls this with the flag
    // already set and still needs it afterwards.
    const int was = ProgrammaticEdit;
    ProgrammaticEdit = 1;
    SetNumericField(upperCheck, upperField, !is_none(upper), upper);
    SetNumericField(lowerCheck, lowerField, !is_none(lower), lower);
    ProgrammaticEdit = was;
    InvalidateRect(list, nullptr, TRUE);
}

// Takes a snapshot of the selected row numbers, which OnControl later compares with the list box
// to see whether a click changed the caret row.
void VQueryBox::remember_selection()
{
    selected_.clear();
    const int count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
        if (SendMessage(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0)
            selected_.push_back(i);
}

void VQueryBox::WriteDescription(bool withRange)
{
    rangeMode = withRange;
    char text[kDescriptionSize] = "";
    // The plain form gets 201 bytes, 200 characters and the terminator; the range form may use the
    // whole buffer.
    if (shown && VariableList().describe)
        VariableList().describe(shown, text, withRange ? sizeof text : kPlainDescriptionMost + 1, withRange,
                                lower, upper);
    // OnOK takes the description from this copy, not from the field, so what the field can hold
    // does not matter there.
    descriptionText = text;
    SetWindowText(description, text);
}

void VQueryBox::ApplyRange()
{
    // Index -1 deselects all rows of the list box. The marks themselves are set by selectInRange,
    // so the snapshot taken below is normally empty even when many rows are drawn as marked.
    SendMessage(list, LB_SETSEL, FALSE, -1);
    if (shown && VariableList().selectInRange)
        VariableList().selectInRange(shown, lower, upper);
    remember_selection();
    WriteDescription(true);
    InvalidateRect(list, nullptr, TRUE);
}

void VQueryBox::toggle_caret_entry()
{
    const LRESULT caret = SendMessage(list, LB_GETCARETINDEX, 0, 0);
    if (caret < 0)
        return;
    auto* node = reinterpret_cast<ABSTREE*>(SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(caret), 0));
    // The new state is the opposite of the node's mark, not the list box's selection, since the
    // two differ after ApplyRange. Clicking a row marked by the range selects it in the list box
    // yet unmarks its node.
    if (node && VariableList().setSelection)
        VariableList().setSelection(node, !node_selected(node), list, list_row_height());
    InvalidateRect(list, nullptr, TRUE);
}

void VQueryBox::show_bound(bool upper_bound)
{
    const int was = ProgrammaticEdit;
    ProgrammaticEdit = 1;
    if (upper_bound)
        SetNumericField(upperCheck, upperField, !is_none(upper), upper);
    else
        SetNumericField(lowerCheck, lowerField, !is_none(lower), lower);
    ProgrammaticEdit = was;
}

LRESULT VQueryBox::OnControl(HWND window, HWND control)
{
    if (!control)
        return 0;
    if (control == combo) {
        const LRESULT at = SendMessage(combo, CB_GETCURSEL, 0, 0);
        auto* chosen =
            at < 0 ? nullptr : reinterpret_cast<ABSTREE*>(SendMessage(combo, CB_GETITEMDATA, at, 0));
        if (!chosen || chosen == shown)
            return 1;
        // The bounds belonged to the previous variable and must be cleared before FillValueList
        // writes them into the fields.
        lower = upper = NoNumericValue;
        clear_marks(chosen);
        shown = chosen;
        FillValueList(window);
        WriteDescription(false);
        return 1;
    }
    if (control == list) {
        const LRESULT caret = SendMessage(list, LB_GETCARETINDEX, 0, 0);
        if (caret >= 0) {
            const bool was_in = std::find(selected_.begin(), selected_.end(), caret) != selected_.end();
            const bool is_in = SendMessage(list, LB_GETSEL, static_cast<WPARAM>(caret), 0) > 0;
            // A notification that leaves the caret row's selection as it was must not flip its
            // mark.
            if (was_in != is_in)
                toggle_caret_entry();
        }
        remember_selection();
        WriteDescription(false);
        return 1;
    }
    if (control == upperCheck || control == lowerCheck) {
        const bool is_upper = control == upperCheck;
        float& bound = is_upper ? upper : lower;
        // Checking a box starts from the end of the variable's range, and unchecking drops the
        // bound: with values from 3 to 40, the upper box gives 40, then none.
        bound = is_none(bound) ? (is_upper ? highest : lowest) : NoNumericValue;
        show_bound(is_upper);
        SetFocus(is_upper ? upperField : lowerField);
        ApplyRange();
        return 1;
    }
    return 0;
}

void VQueryBox::OnOption(HWND, int id)
{
    if (id == UpperBoundFieldId)
        upper = ReadNumericField(upperCheck, upperField);
    else if (id == LowerBoundFieldId)
        lower = ReadNumericField(lowerCheck, lowerField);
    else
        return;
    ApplyRange();
}

void VQueryBox::OnFocusChange(HWND, WPARAM wparam, LPARAM)
{
    const int id = LOWORD(static_cast<DWORD>(wparam));
    if (HIWORD(static_cast<DWORD>(wparam)) != EN_KILLFOCUS ||
        (id != UpperBoundFieldId && id != LowerBoundFieldId))
        return;
    // Crossed bounds are put right only on leaving a field. While 25 is being typed over a lower
    // bound of 10, the upper bound is briefly 2, and swapping then would disturb the typing. On
    // leaving, 30 and 10 become 10 and 30.
    if (is_none(lower) || is_none(upper) || lower <= upper)
        return;
    std::swap(lower, upper);
    show_bound(true);
    show_bound(false);
    ApplyRange();
}

LRESULT VQueryBox::OnListActivate(HWND window, HWND control, int byKey)
{
    if (control != list)
        return Box::OnListActivate(window, control, byKey);
    // An activation flips the mark without consulting the snapshot, which is then renewed so that
    // OnControl compares against the current selection.
    toggle_caret_entry();
    remember_selection();
    WriteDescription(false);
    return 1;
}

LRESULT VQueryBox::OnSpinKey(HWND edit, int key)
{
    if (edit != upperField && edit != lowerField)
        return 0;
    const int was = ProgrammaticEdit;
    ProgrammaticEdit = 1;
    const int changed = StepNumericField(edit, key, step, step * 10, minimum, maximum, edit == upperField);
    ProgrammaticEdit = was;
    if (!changed)
        return 0;
    // The bound is read back from the field, so it agrees with the number the step left there.
    if (edit == upperField)
        upper = ReadNumericField(upperCheck, upperField);
    else
        lower = ReadNumericField(lowerCheck, lowerField);
    ApplyRange();
    return 1;
}

LRESULT VQueryBox::OnMeasureItem(MEASUREITEMSTRUCT* item)
{
    if (item->CtlID == ValueListId) {
        item->itemHeight = static_cast<UINT>(list_row_height());
        return 1;
    }
    return Box::OnMeasureItem(item);
}

LRESULT VQueryBox::OnDrawItem(DRAWITEMSTRUCT* item)
{
    if (item->CtlID != ValueListId)
        return Box::OnDrawItem(item);
    // An empty list can ask for its focus to be drawn with no item; there is no node to read then.
    if (item->itemID == static_cast<UINT>(-1))
        return 1;
    HBRUSH ground = LightGreyBrush ? LightGreyBrush : static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    FillRect(item->hDC, &item->rcItem, ground);
    const auto* node = reinterpret_cast<const ABSTREE*>(item->itemData);
    if (!node)
        return 1;
    RECT r = item->rcItem;
    if (r.bottom - r.top != 16)
        OffsetRect(&r, 0, -2);
    if (VariableList().paintListRow) {
        // The mark comes from the node, and the item's selected state is ignored. The fallback
        // below draws the label alone, without showing the mark.
        VariableList().paintListRow(node, item->hDC, r, node_selected(node));
    } else {
        const char* label = label_of(node);
        DrawProgramText(item->hDC, r.left + 2, r.top + 2, label, static_cast<int>(std::strlen(label)));
    }
    if (item->itemState & ODS_FOCUS)
        DrawFocusFrame(item->hDC, &item->rcItem);
    return 1;
}

void VQueryBox::OnOK(HWND window)
{
    // Anything but a checked this-window button gives 0, including a dialog opened with a given
    // selection, where that button is disabled.
    SearchScope = checked(window, kWindowId) ? 1 : 0;
    std::snprintf(ScratchText, ScratchTextSize, "%s", descriptionText.c_str());
    // A bound that is not set goes back as NoNumericValue, which the caller has to test for.
    if (callerLower_)
        *callerLower_ = lower;
    if (callerUpper_)
        *callerUpper_ = upper;
    if (callerVariable_)
        *callerVariable_ = shown;
    DialogResult = 1;
    EndDialog(window, 1);
}
