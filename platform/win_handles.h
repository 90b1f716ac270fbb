// win_handles.h: the opaque handle types of windows, menus and resources.
// Each kind is a pointer to its own incomplete type, so a window handle cannot
// be passed where a menu is expected; the values are issued by the handle
// table (platform/handle_table.h) and never point at anything.
#pragma once

#include "platform/win_types.h"

struct WindowTag;
struct InstanceTag;
struct MenuTag;
struct AcceleratorTag;
struct IconTag;
struct ResourceInfoTag;
using HWND = WindowTag*;
using HINSTANCE = InstanceTag*;
using HMENU = MenuTag*;
using HACCEL = AcceleratorTag*;
using HICON = IconTag*;
using HRSRC = ResourceInfoTag*;
// As on Windows, a cursor is an icon and a module is an instance.
using HCURSOR = HICON;
using HMODULE = HINSTANCE;
using HGLOBAL = HANDLE;
using HLOCAL = HANDLE;
using ATOM = WORD;

// The class background brush; the drawing layer (platform/gdi_types.h)
// declares the same alias with the rest of its handles.
struct GdiBrushTag;
using HBRUSH = GdiBrushTag*;
