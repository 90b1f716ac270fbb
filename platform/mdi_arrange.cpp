// mdi_arrange.cpp: tiling and cascading the documents of an MDI client and
// lining up the minimised ones along its bottom edge.
//
// Tiling spreads n documents over floor(sqrt(n)) bands: rows of documents
// side by side for a vertical tile, columns of documents one above another
// for a horizontal one; the bands that come last take one document more
// when n does not divide evenly. The topmost document takes the first place
// (top left). Cascading places the documents a caption's height apart from
// the top-left corner, the bottom-most first, so that the topmost ends in
// front, all of one size that reaches the client's bottom-right corner;
// when that size would be under half the client's, the places wrap round.
// Minimised documents keep a row of their own at the bottom, which tiling
// and cascading leave free.
#include "platform/mdi_state.h"

#include "platform/window_kernel.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {
bool visible(HWND window) { return (GetWindowLong(window, GWL_STYLE) & WS_VISIBLE) != 0; }

SIZE icon_size() { return {GetSystemMetrics(SM_CXMIN), GetSystemMetrics(SM_CYMIN)}; }

// The documents to lay out, topmost first, and the area left for them.
std::vector<HWND> arrangeable(MdiState& state, WPARAM how, RECT* area)
{
    const HWND client = state.client;
    // A maximised document is restored first.
    if (state.active && IsZoomed(state.active))
        ShowWindow(state.active, SW_RESTORE);
    std::vector<HWND> result;
    GetClientRect(client, area);
    MdiState* s = FindMdiState(client);
    if (!s)
        return result;
    bool icons = false;
    for (HWND d : DocumentsInZOrder(*s)) {
        if (!visible(d))
            continue;
        if (IsIconic(d)) {
            icons = true;
            continue;
        }
        if ((how & MDITILE_SKIPDISABLED) && !IsWindowEnabled(d))
            continue;
        result.push_back(d);
    }
    if (icons)
        area->bottom = std::max(area->top, area->bottom - icon_size().cy);
    return result;
}

void place(HWND window, int x, int y, int width, int height)
{
    SetWindowPos(window, nullptr, x, y, std::max(width, 0), std::max(height, 0),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// Where place i of a tiling stands: its band, its index in the band and
// how many places the band holds.
struct Slot {
    int band;
    int index;
    int in_band; // places in that band
};

std::vector<Slot> spread(int count)
{
    const int bands = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(count))));
    const int base = count / bands, extra = count % bands;
    std::vector<Slot> slots;
    for (int band = 0; band < bands; ++band) {
        const int in_band = base + (band >= bands - extra ? 1 : 0);
        for (int i = 0; i < in_band; ++i)
            slots.push_back(Slot{band, i, in_band});
    }
    return slots;
}

// Splits `length` into `parts` parts; the last takes what the division leaves.
void part(int start, int length, int parts, int index, int* from, int* size)
{
    const int each = length / std::max(parts, 1);
    *from = start + index * each;
    *size = index == parts - 1 ? length - index * each : each;
}
} // namespace

void TileDocuments(MdiState& state, WPARAM how)
{
    RECT area{};
    const std::vector<HWND> documents = arrangeable(state, how, &area);
    if (documents.empty())
        return;
    const std::vector<Slot> slots = spread(static_cast<int>(documents.size()));
    const int bands = slots.back().band + 1;
    const int width = area.right - area.left, height = area.bottom - area.top;
    const bool horizontal = (how & MDITILE_HORIZONTAL) != 0;
    for (std::size_t i = 0; i < documents.size(); ++i) {
        const Slot& s = slots[i];
        int x = 0, y = 0, w = 0, h = 0;
        if (horizontal) {
            // Columns, documents one above another in each.
            part(area.left, width, bands, s.band, &x, &w);
            part(area.top, height, s.in_band, s.index, &y, &h);
        } else {
            // Rows, documents side by side in each.
            part(area.top, height, bands, s.band, &y, &h);
            part(area.left, width, s.in_band, s.index, &x, &w);
        }
        if (IsWindow(documents[i]))
            place(documents[i], x, y, w, h);
    }
}

void CascadeDocuments(MdiState& state, WPARAM how)
{
    RECT area{};
    std::vector<HWND> documents = arrangeable(state, how, &area);
    if (documents.empty())
        return;
    std::reverse(documents.begin(), documents.end()); // bottom-most first
    const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    const int width = area.right - area.left, height = area.bottom - area.top;
    const int n = static_cast<int>(documents.size());
    // As many places as keep each document at least half the client's size.
    const int most = std::max(1, std::min(width, height) / 2 / std::max(step, 1) + 1);
    const int places = std::min(n, most);
    const int w = width - (places - 1) * step, h = height - (places - 1) * step;
    for (int i = 0; i < n; ++i) {
        const int offset = (i % places) * step;
        if (IsWindow(documents[static_cast<std::size_t>(i)]))
            place(documents[static_cast<std::size_t>(i)], area.left + offset, area.top + offset, w, h);
    }
}

POINT NextIconPlace(const MdiState& state, HWND document)
{
    RECT area{};
    GetClientRect(state.client, &area);
    const SIZE icon = icon_size();
    const int per_row = std::max(1, static_cast<int>(area.right - area.left) / std::max<int>(icon.cx, 1));
    for (int slot = 0;; ++slot) {
        const POINT at{area.left + (slot % per_row) * icon.cx, area.bottom - (slot / per_row + 1) * icon.cy};
        bool taken = false;
        for (HWND other : state.documents) {
            if (other == document || !IsIconic(other) || !visible(other))
                continue;
            RECT r{};
            GetWindowRect(other, &r);
            POINT corner{r.left, r.top};
            ScreenToClient(state.client, &corner);
            if (corner.x == at.x && corner.y == at.y)
                taken = true;
        }
        if (!taken || slot > 10000)
            return at;
    }
}

void ArrangeIconicDocuments(MdiState& state)
{
    RECT area{};
    GetClientRect(state.client, &area);
    const SIZE icon = icon_size();
    const int per_row = std::max(1, static_cast<int>(area.right - area.left) / std::max<int>(icon.cx, 1));
    int slot = 0;
    const std::vector<HWND> documents = state.documents; // in id order
    for (HWND d : documents) {
        if (!IsWindow(d) || !IsIconic(d) || !visible(d))
            continue;
        place(d, area.left + (slot % per_row) * icon.cx, area.bottom - (slot / per_row + 1) * icon.cy,
              icon.cx, icon.cy);
        ++slot;
    }
}

} // namespace platform
