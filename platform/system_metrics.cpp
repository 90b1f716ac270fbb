// system_metrics.cpp: the sizes of our own window look (frames, caption,
// menu bar, scroll bars), those of Windows 2000's classic look at 96 dots
// an inch, and of the backend's screen.
#include "platform/backend.h"
#include "platform/window.h"

int GetSystemMetrics(int index)
{
    switch (index) {
        case SM_CXSCREEN:
        case SM_CXFULLSCREEN: {
            const RECT screen = platform::CurrentBackend().screen_rect();
            return screen.right - screen.left;
        }
        case SM_CYSCREEN: {
            const RECT screen = platform::CurrentBackend().screen_rect();
            return screen.bottom - screen.top;
        }
        case SM_CYFULLSCREEN: {
            const RECT screen = platform::CurrentBackend().screen_rect();
            return screen.bottom - screen.top - GetSystemMetrics(SM_CYCAPTION);
        }
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
        case SM_CYVSCROLL:
        case SM_CXHSCROLL:
        case SM_CYVTHUMB:
        case SM_CXHTHUMB: return 16;
        // The caption is 18 pixels with a line of the frame under it; the
        // menu bar likewise.
        case SM_CYCAPTION: return 19;
        case SM_CYMENU: return 19;
        case SM_CYSMCAPTION: return 16;
        case SM_CXBORDER:
        case SM_CYBORDER: return 1;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME: return 3;
        case SM_CXFRAME:
        case SM_CYFRAME: return 4;
        case SM_CXEDGE:
        case SM_CYEDGE: return 2;
        case SM_CXICON:
        case SM_CYICON:
        case SM_CXCURSOR:
        case SM_CYCURSOR: return 32;
        case SM_CXSMICON:
        case SM_CYSMICON: return 16;
        // Caption boxes stand in cells of this size (the box itself is two
        // pixels narrower and four lower).
        case SM_CXSIZE:
        case SM_CYSIZE:
        case SM_CXMENUSIZE:
        case SM_CYMENUSIZE: return 18;
        case SM_CXSMSIZE: return 12;
        case SM_CYSMSIZE: return 15;
        case SM_CXMIN:
        case SM_CXMINTRACK: return 112;
        case SM_CYMIN:
        case SM_CYMINTRACK: return 27;
        case SM_CXMENUCHECK:
        case SM_CYMENUCHECK: return 13;
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK: return 4;
        case SM_CXDRAG:
        case SM_CYDRAG: return 4;
        case SM_SWAPBUTTON: return 0;
        case SM_CMOUSEBUTTONS: return 3;
        case SM_MOUSEWHEELPRESENT: return 1;
        default: return 0;
    }
}

DWORD GetVersion()
{
    // Windows 2000: 5.0, build 2195.
    return 5u | (0u << 8) | (2195u << 16);
}

HMODULE GetModuleHandle(LPCSTR module_name)
{
    // Any fixed non-null value serves: resource loads only tell the program's
    // module (non-null) from the system's (null).
    static int module_tag;
    return module_name ? nullptr : reinterpret_cast<HMODULE>(&module_tag);
}
