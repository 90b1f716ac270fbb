// dialog_sink.cpp: the text sink of the dialogs.
#include "shell/dialog_sink.h"

#include "core/display_coding.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/gdi_window.h"
#include "platform/window.h"
#include "shell/dialog_box.h"
#include "shell/dialog_seams.h"

#include <algorithm>
#include <cstring>

// Collects written text in one pending line and turns each finished line into a list entry.
// Binding comes first, since it sets the SinkDialog that appending needs and the CurrentList that
// flushing needs. A flush adds the line, widens the shared tab columns, attaches the item data and
// empties the line for the next one.
void BindDialogTextSink(Box* dialog, HWND window)
{
    dialog->pendingLine[0] = '\0';
    dialog->pendingItemData = 0;
    OwnerWindow = window;
    SinkDialog = dialog;
    CurrentList = GetDlgItem(window, SinkListId);
    if (CurrentList)
        SendMessage(CurrentList, WM_SETFONT, reinterpret_cast<WPARAM>(ProgramTextFont()), FALSE);
}

void AppendSinkText(const char* text)
{
    if (!SinkDialog || !text)
        return;
    char* line = SinkDialog->pendingLine;
    if (SinkPlainText) {
        const std::size_t length = std::strlen(line);
        // One byte is kept back for the terminator; text beyond the room is dropped.
        const std::size_t room = sizeof SinkDialog->pendingLine - 1 - length;
        const std::size_t n = std::min(room, std::strlen(text));
        std::memcpy(line + length, text, n);
        line[length + n] = '\0';
    } else {
        AppendDisplayCoded(line, sizeof SinkDialog->pendingLine, text);
    }
}

void FlushSinkLineToList(Box* dialog)
{
    // Without a list the pending line stays as it is, so later appends add to it.
    if (!dialog || !CurrentList)
        return;
    const char* line = dialog->pendingLine;
    const LRESULT at = SendMessage(CurrentList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    if (std::strchr(line, '\t')) {
        HDC dc = GetDC(CurrentList);
        // A fresh device context holds the system font, so the list's own font is selected to get
        // the widths it will show.
        auto font = reinterpret_cast<HFONT>(SendMessage(CurrentList, WM_GETFONT, 0, 0));
        HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
        int column = 0;
        // For "ab\tcde", column 0 measures "ab" and column 1 "cde"; the piece without a closing
        // tab ends the loop.
        for (const char* start = line; column < SinkColumnCount; ++column) {
            const char* tab = std::strchr(start, '\t');
            const int length = tab ? static_cast<int>(tab - start) : static_cast<int>(std::strlen(start));
            SIZE size{};
            GetTextExtentPoint32(dc, start, length, &size);
            if (TabColumnWidths[column] < size.cx + 2)
                TabColumnWidths[column] = size.cx + 2;
            if (!tab)
                break;
            start = tab + 1;
        }
        if (old)
            SelectObject(dc, old);
        ReleaseDC(CurrentList, dc);
    }
    if (at >= 0)
        SendMessage(CurrentList, LB_SETITEMDATA, static_cast<WPARAM>(at),
                    static_cast<LPARAM>(dialog->pendingItemData));
    // The line is cleared even when the list refused the entry.
    dialog->pendingLine[0] = '\0';
    dialog->pendingItemData = 0;
}
