// dialog_lists.cpp: the list and combo-box functions of the dialogs.
#include "shell/dialog_lists.h"

#include "core/pool.h"
#include "platform/controls.h"
#include "platform/window.h"
#include "shell/dialog_box.h"

#include <cstring>

namespace {

// The selected entries of the current list: of a list of several
// selections, all of them; of a single-selection list, its one selection.
int selected_indices(int** out)
{
    *out = nullptr;
    if (!CurrentList)
        return 0;
    const LRESULT count = SendMessage(CurrentList, LB_GETSELCOUNT, 0, 0);
    // A single-selection list answers LB_GETSELCOUNT with LB_ERR, which is how the two kinds are
    // told apart.
    if (count == LB_ERR) {
        const LRESULT at = SendMessage(CurrentList, LB_GETCURSEL, 0, 0);
        if (at < 0)
            return 0;
        *out = static_cast<int*>(PoolAlloc(sizeof(int)));
        // A failed allocation answers 0 with a null array, the same as no selection.
        if (!*out)
            return 0;
        **out = static_cast<int>(at);
        return 1;
    }
    // Nothing is allocated for an empty selection, so the caller has nothing to free.
    if (count <= 0)
        return 0;
    *out = static_cast<int*>(PoolAlloc(sizeof(int) * static_cast<std::size_t>(count)));
    if (!*out)
        return 0;
    // wParam limits how many indices are copied to the size of the array, and the answer is the
    // number really written.
    const LRESULT got =
        SendMessage(CurrentList, LB_GETSELITEMS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(*out));
    return got > 0 ? static_cast<int>(got) : 0;
}

} // namespace

ULONG_PTR GetListSelItemData(HWND list)
{
    const LRESULT at = SendMessage(list, LB_GETCURSEL, 0, 0);
    // The answer 0 can also mean a selected entry whose item data is 0.
    if (at < 0)
        return 0;
    return static_cast<ULONG_PTR>(SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

ULONG_PTR GetCurrentListSelData()
{
    ListSelIndex = CurrentList ? static_cast<int>(SendMessage(CurrentList, LB_GETCURSEL, 0, 0)) : -1;
    // Without a selection only ListSelIndex changes; ListSelText and ListSelItemData keep the
    // values of the previous call.
    if (ListSelIndex < 0)
        return 0;
    ListSelText[0] = '\0';
    const LRESULT length = SendMessage(CurrentList, LB_GETTEXTLEN, static_cast<WPARAM>(ListSelIndex), 0);
    // LB_GETTEXTLEN leaves out the terminator, so the length must be strictly below the buffer
    // size. A longer text leaves ListSelText empty, while the item data is still fetched.
    if (length >= 0 && length < static_cast<LRESULT>(sizeof ListSelText))
        SendMessage(CurrentList, LB_GETTEXT, static_cast<WPARAM>(ListSelIndex),
                    reinterpret_cast<LPARAM>(ListSelText));
    ListSelItemData = static_cast<ULONG_PTR>(
        SendMessage(CurrentList, LB_GETITEMDATA, static_cast<WPARAM>(ListSelIndex), 0));
    return ListSelItemData;
}

int GetCurrentListSelIndices(int** out) { return selected_indices(out); }

int GetCurrentListSelItemData(ULONG_PTR** out)
{
    *out = nullptr;
    int* indices = nullptr;
    const int count = selected_indices(&indices);
    if (count == 0)
        return 0;
    *out = static_cast<ULONG_PTR*>(PoolAlloc(sizeof(ULONG_PTR) * static_cast<std::size_t>(count)));
    if (*out)
        for (int i = 0; i < count; ++i)
            (*out)[i] = static_cast<ULONG_PTR>(
                SendMessage(CurrentList, LB_GETITEMDATA, static_cast<WPARAM>(indices[i]), 0));
    // The indices are only a step on the way and are freed here, even when the second allocation
    // failed; the data array passes to the caller.
    PoolFree(indices);
    return *out ? count : 0;
}

bool IsCurrentSelectionIn(int count, const int* array, int second_count, const int* second)
{
    auto holds = [](int n, const int* a) {
        for (int i = 0; a && i < n; ++i)
            if (a[i] == ListSelIndex)
                return true;
        return false;
    };
    // The inequality is an exclusive or: index 3 with {1, 3} and {5} gives true, with {1, 3} and
    // {3, 5} false. A null array holds nothing.
    return holds(count, array) != holds(second_count, second);
}

int FindListItemByData(ULONG_PTR data)
{
    if (!CurrentList)
        return -1;
    const LRESULT count = SendMessage(CurrentList, LB_GETCOUNT, 0, 0);
    // Each entry costs a message, and of entries with equal data the lowest index wins.
    for (LRESULT i = 0; i < count; ++i)
        if (static_cast<ULONG_PTR>(SendMessage(CurrentList, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)) ==
            data)
            return static_cast<int>(i);
    return -1;
}

void SelectOnlyListItemByData(ULONG_PTR data)
{
    const int at = FindListItemByData(data);
    if (at < 0)
        return;
    SendMessage(CurrentList, LB_SETCARETINDEX, static_cast<WPARAM>(at), 0);
    // LB_SETCURSEL serves single-selection lists and LB_SETSEL lists of several selections, so the
    // kind is tested first.
    if (SendMessage(CurrentList, LB_GETSELCOUNT, 0, 0) == LB_ERR) {
        SendMessage(CurrentList, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
        return;
    }
    // Index -1 addresses all entries; clearing must come before selecting, or the new selection
    // would be lost too.
    SendMessage(CurrentList, LB_SETSEL, FALSE, -1);
    SendMessage(CurrentList, LB_SETSEL, TRUE, at);
}

int FindComboItemByData(HWND combo, ULONG_PTR data)
{
    const LRESULT count = SendMessage(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
        if (static_cast<ULONG_PTR>(SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == data)
            return static_cast<int>(i);
    return -1;
}

int AddComboItemWithData(HWND list, const char* text, ULONG_PTR data)
{
    const LRESULT at = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text ? text : ""));
    // A failed insertion gives a negative code, which takes no item data but still ends up in
    // ListSelIndex and the answer.
    if (at >= 0)
        SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(data));
    ListSelIndex = static_cast<int>(at);
    return ListSelIndex;
}

// Posting means that the window handles the change later, from its message queue, not inside this
// call.
void PostListSelChange(HWND window) { PostMessage(window, WM_COMMAND, MAKEWPARAM(0, 1), 0); }
