// clipboard_text.cpp: plain text onto the desktop's clipboard.
#include "shell/clipboard_text.h"

#include "platform/clipboard.h"
#include "shell/winmain.h"

#include <cstring>

// Puts text on the clipboard as one moveable global block: the string version builds the block and
// passes it here, after which the block is either owned by the clipboard or freed.
void GiveTextToClipboard(HGLOBAL block)
{
    if (!block)
        return;
    if (!OpenClipboard(FrameWindow)) {
        GlobalFree(block);
        return;
    }
    EmptyClipboard();
    if (!SetClipboardData(CF_TEXT, block))
        GlobalFree(block);
    CloseClipboard();
}

void CopyTextToClipboard(const char* text)
{
    const std::size_t length = text ? std::strlen(text) : 0;
    // The extra byte holds the terminator, so a null or empty text still gives a valid one-byte
    // block.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, length + 1);
    if (!block)
        return;
    auto* out = static_cast<char*>(GlobalLock(block));
    if (!out) {
        GlobalFree(block);
        return;
    }
    if (length)
        std::memcpy(out, text, length);
    out[length] = '\0';
    GlobalUnlock(block);
    GiveTextToClipboard(block);
}
