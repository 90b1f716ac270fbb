// message_box.cpp: MessageBox drawn by the layer: a dialog made at run time
// holding the text (wrapped to at most two thirds of the screen's width)
// over a centred row of the buttons the type asks for, the default one as
// MB_DEFBUTTONn says. Escape answers IDCANCEL where there is a Cancel
// button, IDOK where OK stands alone, and nothing otherwise.
#include "platform/dialogs.h"

#include "platform/backend.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {
namespace {
// Turns a message box request into a dialog template, runs it and returns the id of the button
// that ended it. The text is measured in pixels with the dialog's own font and converted to dialog
// units, from which the size of the box and the place of the button row follow. The button list
// and default id sit in a BoxData on the stack of MessageBox, which box_proc reaches through the
// dialog's DWLP_USER slot, so it must last as long as the dialog runs.
constexpr int kMargin = 7;       // dialog units around and between the parts
constexpr int kButtonWidth = 50; // dialog units
constexpr int kButtonHeight = 14;
constexpr int kButtonGap = 4;
constexpr int kTextId = 0xFFFF;

struct Button {
    int id;
    const char* text;
};

std::vector<Button> buttons_for(UINT type)
{
    // Types not listed get a single OK button, so the list is never empty; the choice of the
    // default button relies on that.
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
        case MB_ABORTRETRYIGNORE: return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
        case MB_YESNOCANCEL: return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
        case MB_YESNO: return {{IDYES, "&Yes"}, {IDNO, "&No"}};
        case MB_RETRYCANCEL: return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
        default: return {{IDOK, "OK"}};
    }
}

struct BoxData {
    std::vector<Button> buttons;
    int default_id = IDOK;
};

bool has(const BoxData& box, int id)
{
    return std::any_of(box.buttons.begin(), box.buttons.end(), [id](const Button& b) { return b.id == id; });
}

INT_PTR box_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_INITDIALOG) {
        // Stored before the focus moves, so that a WM_COMMAND arriving from then on finds the
        // button list.
        SetWindowLongPtr(dialog, DWLP_USER, lparam);
        // The focus starts on the default button.
        const auto* box = reinterpret_cast<const BoxData*>(lparam);
        SendMessage(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, box->default_id)),
                    TRUE);
        // FALSE keeps the dialog manager from moving the focus off the button chosen above.
        return FALSE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    const auto* box = reinterpret_cast<const BoxData*>(GetWindowLongPtr(dialog, DWLP_USER));
    if (!box)
        return FALSE;
    int id = LOWORD(static_cast<DWORD>(wparam));
    // Escape and the caption's close button arrive as IDCANCEL even when no such button is shown.
    // A Yes/No box swallows it and stays open.
    if (id == IDCANCEL && !has(*box, IDCANCEL)) {
        if (box->buttons.size() == 1 && box->buttons.front().id == IDOK)
            id = IDOK;
        else
            return TRUE;
    }
    if (has(*box, id))
        EndDialog(dialog, id);
    return TRUE;
}

// Must match the font size and face set in the template, or the measured text will not fit its
// item. The caller deletes the font.
HFONT box_font()
{
    LOGFONT lf{};
    // 8 * 96 / 72 is 10.67, rounded to 11; the minus sign asks for character height rather than
    // cell height.
    lf.lfHeight = -11; // 8 points at 96 pixels an inch
    std::strcpy(lf.lfFaceName, "MS Sans Serif");
    return CreateFontIndirect(&lf);
}

// The text's size in dialog units, wrapped at most so wide.
SIZE text_size(const char* text, SIZE base)
{
    HFONT font = box_font();
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    const RECT screen = CurrentBackend().screen_rect();
    // A screen 1920 pixels wide allows lines of 1280. DT_CALCRECT then sets r to the room the text
    // really takes.
    RECT r{0, 0, std::max<LONG>(100, (screen.right - screen.left) * 2 / 3), 0};
    DrawText(dc, text, -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    // The font has to leave the device context before it can be deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
    // A dialog unit is a quarter of the base width and an eighth of the base height. Rounding up
    // keeps the last pixels from being cut: 100 pixels at a base width of 6 give 67 units, not 66.
    return {static_cast<LONG>((r.right * 4 + base.cx - 1) / base.cx),
            static_cast<LONG>((r.bottom * 8 + base.cy - 1) / base.cy)};
}

} // namespace
} // namespace platform

using namespace platform;

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    BoxData box{buttons_for(type)};
    HFONT font = box_font();
    const SIZE base = FontBaseUnits(font);
    DeleteObject(font);
    const SIZE words = text_size(text ? text : "", base);
    // The last button has no gap after it: three buttons take 3 * 54 - 4 = 158 units.
    const int row = static_cast<int>(box.buttons.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
    const int width = std::max<int>(words.cx, row) + 2 * kMargin;
    const int buttons_top = kMargin + words.cy + kMargin;

    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
    t.cx = static_cast<SHORT>(width);
    t.cy = static_cast<SHORT>(buttons_top + kButtonHeight + kMargin);
    t.caption = caption ? caption : "Error";
    t.font_size = 8;
    t.font_face = "MS Sans Serif";
    DialogItemTemplate words_item;
    words_item.class_name = WC_STATIC;
    words_item.text = text ? text : "";
    words_item.id = kTextId;
    words_item.style = WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
    words_item.x = kMargin;
    words_item.y = kMargin;
    words_item.cx = static_cast<SHORT>(words.cx);
    words_item.cy = static_cast<SHORT>(words.cy);
    t.items.push_back(words_item);
    // The button number sits in the second byte of the type, counted from 0. It is capped at the
    // last button, so MB_DEFBUTTON4 on a Yes/No box picks No.
    const std::size_t default_button =
        std::min<std::size_t>((type & MB_DEFMASK) >> 8, box.buttons.size() - 1);
    int x = (width - row) / 2;
    for (std::size_t i = 0; i < box.buttons.size(); ++i) {
        DialogItemTemplate b;
        b.class_name = WC_BUTTON;
        b.text = box.buttons[i].text;
        b.id = box.buttons[i].id;
        // Only the first button opens a group, so the arrow keys move through the whole row.
        b.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) |
                  (i == default_button ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        b.x = static_cast<SHORT>(x);
        b.y = static_cast<SHORT>(buttons_top);
        b.cx = kButtonWidth;
        b.cy = kButtonHeight;
        t.items.push_back(b);
        x += kButtonWidth + kButtonGap;
    }
    box.default_id = box.buttons[default_button].id;
    const INT_PTR result = RunDialogFromTemplate(t, 0, owner, box_proc, reinterpret_cast<LPARAM>(&box));
    // A negative result means the dialog failed to run, which callers see as 0.
    return result < 0 ? 0 : static_cast<int>(result);
}
