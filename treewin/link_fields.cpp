// link_fields.cpp: link fields of fragment nodes, the links popup,
// the blinking handle and the focus marks.
#include "treewin/link_fields.h"

#include "core/undo_record.h"
#include "platform/gdi.h"
#include "platform/gdi_window.h"
#include "platform/menus.h"
#include "query/node_spec.h"
#include "shell/winmain.h"
#include "treewin/editable_node.h"
#include "treewin/tree_edits.h"
#include "treewin/tree_paint.h"
#include "treewin/tree_window.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// Per link kind: the byte of the link word, the field's step, largest
// value and mask.
struct LinkField {
    // Byte 0 is the lowest byte of the link word.
    int byte;
    // Step and largest value are kept in the field's own bit position. With mask 0x1C, step 4 and
    // largest 20 the field runs 0, 4, 8 up to 20, which the menu counts as 0 to 5.
    int step;
    int largest;
    std::uint8_t mask;
};
// Indexed by link kind, so the rows must stay in the order of the LinkKind constants.
constexpr LinkField kFields[LinkKindCount] = {
    {0, 1, 1, 0x03},   {0, 4, 20, 0x1C},   {3, 4, 4, 0x04}, {1, 1, 2, 0x03},   {1, 4, 8, 0x0C},
    {1, 16, 32, 0x30}, {1, 64, 128, 0xC0}, {2, 1, 4, 0x07}, {2, 16, 32, 0x30}, {2, 64, 128, 0xC0},
};

// Menu groups: first id, number of ids, link kind.
struct LinkGroup {
    int firstId;
    int count;
    int kind;
};
// There are gaps between the groups: 1002, for example, belongs to none. Each count must match the
// number of values its field can take.
constexpr LinkGroup kGroups[] = {
    {1000, 2, LinkKindParent},    {1005, 2, LinkKindInherit},  {1010, 6, LinkKindNextChild},
    {1020, 3, LinkKindRoot},      {1025, 3, LinkKindLeaf},     {1030, 3, LinkKindFirstChild},
    {1035, 3, LinkKindLastChild}, {1040, 5, LinkKindNextWord}, {1050, 3, LinkKindFirstWord},
    {1055, 3, LinkKindLastWord},
};

std::uint8_t byte_of(const EditableNode* node, int index)
{
    return static_cast<std::uint8_t>(LinkWordOf(node) >> (index * 8));
}

// Position of the mask's lowest set bit: 0x1C gives 2, 0xC0 gives 6. An empty mask gives 0, as the
// loop would otherwise not end.
int shift_of(std::uint8_t mask)
{
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask = static_cast<std::uint8_t>(mask >> 1);
        ++shift;
    }
    return shift;
}

// The blink is one at a time program-wide: its remaining ticks.
int g_blinkTicks = 0;
// True while the handle stands drawn in its blink look. DrawBlinkHandle sets it, and each tick
// reads it to choose between drawing and erasing.
bool g_blinkShown = false;

// The leaf whose word follows the node's last word: its handles show the
// node's next-word link.
EditableNode* leaf_after(EditableNode* node)
{
    // Any gap on the way, such as no leaf, no word or no following word, means that no other leaf
    // shows the link.
    TreeNode* last = node->LastLeaf();
    if (!last || !last->word || !last->word->next)
        return nullptr;
    return static_cast<EditableNode*>(last->word->next->leaf);
}

// Compares addresses only and never reads through node, so it may be asked about a node that has
// since been freed.
bool in_tree(const TreeNode* tree, const void* node)
{
    if (tree == node)
        return true;
    for (const TreeNode* c = tree ? tree->firstChild : nullptr; c; c = c->nextSibling)
        if (in_tree(c, node))
            return true;
    return false;
}

bool next_child_is_after(const TreeNode* node)
{
    // A node that is missing or has no spec yields -1, which counts as not after.
    const int value = node && node->spec ? (node->spec->linkByte & LinkNextMask) >> 2 : -1;
    return value == 0 || value == 1;
}

} // namespace

int LinkFieldValue(const EditableNode* node, int kind)
{
    // An unknown kind or a node without a spec gives 0, which is also a valid field value, so
    // callers cannot tell the two apart.
    if (kind < 0 || kind >= LinkKindCount || !node->spec)
        return 0;
    const LinkField& f = kFields[kind];
    // Byte 0x0D with mask 0x1C leaves 0x0C, and shifted down by 2 that is menu value 3.
    return (byte_of(node, f.byte) & f.mask) >> shift_of(f.mask);
}

// Replaces one whole byte of the link word, so the caller must already have merged in the byte's
// other fields, as SetLinkField does. A kind of 255 or more changes the link without a blink.
void ChangeLinkByte(TreeWindow* tree, EditableNode* node, int byteIndex, std::uint8_t value, int kind)
{
    if (!tree->IsFragment() || !node || !node->spec)
        return;
    const std::uint32_t old = LinkWordOf(node);
    const int shift = byteIndex * 8;
    // With byteIndex 2 and value 0x21, the bits 0x00FF0000 are cleared and 0x00210000 is put in
    // their place.
    const std::uint32_t word = (old & ~(0xFFu << shift)) | (static_cast<std::uint32_t>(value) << shift);
    // Leaves before the undo record, so setting the same value again adds no empty Undo step.
    if (word == old)
        return;
    // The record takes the whole old word and must be pushed before SetLinkWord overwrites it.
    PushUndoRecord(tree->undo, 16, UndoOperand(node), static_cast<std::intptr_t>(old));
    SetLinkWord(node, word);
    // The handles of the node, of its next sibling and of the leaf after its
    // words show this link.
    PlaceNodeHandles(node);
    if (EditableNode* next = node->NextSibling())
        PlaceNodeHandles(next);
    if (EditableNode* after = leaf_after(node))
        PlaceNodeHandles(after);
    // Painted at once, because StartBlink draws straight onto the pane and a paint still waiting
    // would cover its first blink.
    if (tree->treePane) {
        InvalidateRect(tree->treePane, nullptr, FALSE);
        UpdateWindow(tree->treePane);
    }
    if (kind < 255)
        StartBlink(tree, node, kind);
    tree->changed = 1;
    // Closes the edit begun by the undo record above, after the changed mark is set.
    EndTreeEdit(tree, 0);
}

// Value and mask are both in the field's place within the byte, not menu numbers. Byte 0x0D, mask
// 0x1C and value 0x08 give 0x01 | 0x08 = 0x09, so the bits outside the mask survive.
int SetLinkField(TreeWindow* tree, EditableNode* node, int byteIndex, std::uint8_t value, std::uint8_t mask,
                 int kind)
{
    if (!node || !node->spec)
        return 0;
    const std::uint8_t byte = byte_of(node, byteIndex);
    if ((byte & mask) == value)
        return 0;
    ChangeLinkByte(tree, node, byteIndex, static_cast<std::uint8_t>((byte & ~mask) | (value & mask)), kind);
    return 1;
}

int StepLinkField(TreeWindow* tree, EditableNode* node, int byteIndex, int step, int limit, std::uint8_t mask,
                  bool down, int kind)
{
    if (!node || !node->spec)
        return 0;
    // The current value stays unshifted, to match step and limit. With step 4 and limit 20, up
    // goes 16, 20, 0 and down goes 4, 0, 20. A stored value above the limit goes to 0 on the way
    // up.
    const int current = byte_of(node, byteIndex) & mask;
    int value;
    if (down)
        value = current == 0 ? limit : current - step;
    else
        value = current < limit ? current + step : 0;
    return SetLinkField(tree, node, byteIndex, static_cast<std::uint8_t>(value & mask), mask, kind);
}

int StepHandleLink(TreeWindow* tree, EditableNode* node, int kind, int direction)
{
    // Handles do nothing in a locked tree. The kind is checked first because it indexes kFields
    // below.
    if (kind < 0 || kind >= LinkKindCount || !TreeUnlocked(tree) || !tree->IsFragment())
        return 0;
    const LinkField& f = kFields[kind];
    return StepLinkField(tree, node, f.byte, f.step, f.largest, f.mask, direction == 1, kind);
}

// ---- the popup ----

namespace {

// One item of the popup: the entry of the value radio-checked, the caption
// followed by the entry's text, greyed when not enabled.
void set_link_popup_item(HMENU popup, int position, const char* caption, int value, int count,
                         bool unknownFirst, bool enabled)
{
    // Items are addressed by position, and one without a submenu is passed over.
    HMENU sub = GetSubMenu(popup, position);
    if (!sub)
        return;
    // With "< unknown >" last in the menu, the values 1, 2, 0 are shown in the
    // order Yes, No, unknown.
    const int shown = unknownFirst ? (value == 0 ? 2 : value - 1) : value;
    // Every entry is set, not just the shown one, so that the check of the node visited before
    // goes away.
    for (int i = 0; i < count; ++i)
        CheckMenuItem(sub, static_cast<UINT>(i), MF_BYPOSITION | (i == shown ? MF_CHECKED : MF_UNCHECKED));
    char text[120];
    std::snprintf(text, sizeof text, "%s", caption);
    // Joins caption and entry with a tab, for example "&Parent:" and an entry "&Yes" as
    // "&Parent:", tab, "yes". The ampersand is dropped so that the item keeps a single access key.
    // Each test of n + 1 leaves room for the end mark.
    if (enabled) {
        char entry[80] = {};
        GetMenuString(sub, static_cast<UINT>(shown), entry, sizeof entry, MF_BYPOSITION);
        std::size_t n = std::strlen(text);
        if (n + 1 < sizeof text)
            text[n++] = '\t';
        for (const char* c = entry; *c && n + 1 < sizeof text; ++c)
            if (*c != '&')
                text[n++] = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
        text[n] = 0;
    }
    UINT flags = MF_BYPOSITION | MF_POPUP | MF_STRING;
    if (!enabled)
        flags |= MF_GRAYED;
    // The first two entries count as a set link. In a menu with unknown last, value 0 is shown at
    // position 2 and leaves the item unchecked.
    if (enabled && shown < 2)
        flags |= MF_CHECKED;
    // ModifyMenu sets the whole item, so the submenu handle is passed in again along with the new
    // text.
    ModifyMenu(popup, static_cast<UINT>(position), flags, reinterpret_cast<UINT_PTR>(sub), text);
}

} // namespace

HMENU FindLinkMenu(TreeWindow* tree)
{
    HMENU bar = ::FrameWindow ? GetMenu(::FrameWindow) : nullptr;
    if (!bar || !tree->IsFragment())
        return nullptr;
    // The Edit popup holds the links popup: found by its first item.
    const int count = GetMenuItemCount(bar);
    // Looks two levels down: a popup of the bar, then one of its submenus whose own first submenu
    // starts with id 1000, the first id of kGroups. Captions play no part, so they may change
    // freely.
    for (int i = 0; i < count; ++i) {
        HMENU popup = GetSubMenu(bar, i);
        const int items = popup ? GetMenuItemCount(popup) : 0;
        for (int j = 0; j < items; ++j)
            if (HMENU sub = GetSubMenu(popup, j))
                if (HMENU first = GetSubMenu(sub, 0))
                    if (GetMenuItemID(first, 0) == 1000)
                        return sub;
    }
    return nullptr;
}

void UpdateLinkMenu(TreeWindow* tree, EditableNode* node, HMENU popup)
{
    // The node's LinkReset bit must be set; without it the popup is left as it was.
    if (!popup || !tree->IsFragment() || !node || !node->spec || !(node->spec->linkByte & LinkReset))
        return;
    const bool hasWord = node->word != nullptr;
    const bool root = node->parent == nullptr;
    const int rootValue = LinkFieldValue(node, LinkKindRoot);
    // The previous sibling is found by walking from the first child. It stays null for the root
    // and for a first child.
    const TreeNode* previous = nullptr;
    if (node->parent)
        for (TreeNode* c = node->parent->firstChild; c && c != node; c = c->nextSibling)
            previous = c;
    // A node whose previous sibling already has it coming after cannot be asked whether it is
    // first, so the item is greyed. The root, having no siblings, goes by its own root value.
    const bool firstEnabled = root ? rootValue != 1 : !(previous && next_child_is_after(previous));
    // The same question in the other direction: this node's own link to its next sibling decides.
    const bool lastEnabled = root ? rootValue != 1 : (!node->nextSibling || !next_child_is_after(node));
    // The numbers are positions in the popup; 3, 6 and 9 are skipped. They and the entry counts
    // must agree with the menu and with kGroups.
    set_link_popup_item(popup, 0, "&Parent:", LinkFieldValue(node, LinkKindParent), 2, false, !root);
    set_link_popup_item(popup, 1, "&Next child:", LinkFieldValue(node, LinkKindNextChild), 6, false,
                        node->nextSibling != nullptr);
    set_link_popup_item(popup, 2, "&Inherit if CJ:", LinkFieldValue(node, LinkKindInherit), 2, false, true);
    set_link_popup_item(popup, 4, "&Root:", rootValue, 3, true, root);
    set_link_popup_item(popup, 5, "&Leaf:", LinkFieldValue(node, LinkKindLeaf), 3, true, !node->firstChild);
    set_link_popup_item(popup, 7, "&First child:", LinkFieldValue(node, LinkKindFirstChild), 3, true,
                        firstEnabled);
    set_link_popup_item(popup, 8, "L&ast child:", LinkFieldValue(node, LinkKindLastChild), 3, true,
                        lastEnabled);
    set_link_popup_item(popup, 10, "Next &word:", LinkFieldValue(node, LinkKindNextWord), 5, false, hasWord);
    set_link_popup_item(popup, 11, "Fir&st word:", LinkFieldValue(node, LinkKindFirstWord), 3, true, hasWord);
    set_link_popup_item(popup, 12, "Las&t word:", LinkFieldValue(node, LinkKindLastWord), 3, true, hasWord);
}

// ---- blinking ----

void DrawBlinkHandle(TreeWindow* tree, bool erase)
{
    // The node may point to freed memory, so in_tree has to confirm it before its view is read.
    auto* node = static_cast<EditableNode*>(tree->blinkNode);
    const int kind = tree->blinkHandle;
    // An edit made while the handle blinks may have taken the node away.
    if (!tree->treePane || !node || kind < 0 || kind >= LinkKindCount || !in_tree(tree->root, node) ||
        !node->view)
        return;
    // Glyph 0 means that this handle is not drawn for the node, so there is nothing to blink.
    const int glyph = node->view->handleGlyph[kind];
    if (!glyph)
        return;
    HDC dc = GetDC(tree->treePane);
    if (!dc)
        return;
    // Kinds from LinkKindNextWord on have their handles in the strip, the others in the tree.
    // Drawing straight to the pane needs the matching clip to stay inside its own area.
    HRGN clip = kind < LinkKindNextWord ? tree->treeClip : tree->stripClip;
    if (clip)
        SelectClipRgn(dc, clip);
    const POINT p = node->view->handlePosition[kind];
    DrawHandleGlyph(dc, p.x - 6, p.y - 6, glyph, !erase);
    ReleaseDC(tree->treePane, dc);
    // Changed only after a real draw, so the early returns above leave it alone.
    g_blinkShown = !erase;
}

void StopBlink(TreeWindow* tree)
{
    if (tree->blinkTimer && tree->treePane)
        KillTimer(tree->treePane, LinkBlinkTimerId);
    tree->blinkTimer = 0;
    // The erase comes before the fields are cleared, since DrawBlinkHandle reads the node and kind
    // from them.
    if (tree->blinkHandle >= 0 && g_blinkShown)
        DrawBlinkHandle(tree, true);
    tree->blinkHandle = -1;
    tree->blinkNode = nullptr;
    g_blinkTicks = 0;
}

void StartBlink(TreeWindow* tree, EditableNode* node, int kind)
{
    // Ends the window's previous blink first, so that its handle is not left in the blink look.
    StopBlink(tree);
    if (!tree->treePane)
        return;
    tree->blinkTimer = SetTimer(tree->treePane, LinkBlinkTimerId, LinkBlinkPeriod, nullptr);
    if (!tree->blinkTimer)
        return;
    tree->blinkNode = node;
    tree->blinkHandle = kind;
    // With 6 ticks of 200 ms the handle is shown at 0, 400 and 800 ms, erased at 200, 600 and 1000
    // ms, and the sixth tick stops the timer at 1200 ms.
    g_blinkTicks = LinkBlinkTicks;
    DrawBlinkHandle(tree, false);
}

void LinkBlinkTick(TreeWindow* tree)
{
    // A timer message may still be in the queue after KillTimer; it is ignored here.
    if (!tree->blinkTimer)
        return;
    if (--g_blinkTicks <= 0) {
        StopBlink(tree);
        return;
    }
    // Erases the handle when it is shown and draws it when it is not.
    DrawBlinkHandle(tree, g_blinkShown);
}

// ---- focus marks ----

int MarkFocus(TreeWindow* tree, int kind)
{
    if (!tree->IsFragment() || !tree->root || !tree->selectionFirst)
        return 0;
    EditableNode* first = tree->selectionFirst;
    EditableNode* last = tree->selectionLast ? tree->selectionLast : first;
    // Marking the range that already is the first focus changes nothing and adds no Undo step.
    if (kind == 0 && first == tree->focusFirst && last == tree->focusLast)
        return 0;
    // Must come before the bits and the focus range change, as it is the old state that Undo
    // needs.
    PushFocusUndo(tree, kind);
    const std::uint8_t bit = kind / 2 ? LinkSecondFocus : LinkOrigin;
    // Walks from the first selected sibling up to and including the last. It also ends when the
    // siblings run out.
    auto each_selected = [&](auto&& visit) {
        for (EditableNode* n = first; n; n = n->NextSibling()) {
            visit(n);
            if (n == last)
                break;
        }
    };
    // The second mark is toggled, so marking the same nodes again takes it off.
    if (kind / 2) {
        each_selected([&](EditableNode* n) {
            if (n->spec)
                n->spec->linkByte ^= bit;
        });
        MarkFocusRange(tree, false, 2);
    } else {
        // There is one first focus per fragment, so its bit is removed from the whole tree before
        // the new range gets it. A struct is used because the function has to call itself.
        struct Clear {
            static void run(TreeNode* n, std::uint8_t b)
            {
                if (n->spec)
                    n->spec->linkByte = static_cast<std::uint8_t>(n->spec->linkByte & ~b);
                for (TreeNode* c = n->firstChild; c; c = c->nextSibling)
                    run(c, b);
            }
        };
        Clear::run(tree->root, bit);
        tree->focusFirst = first;
        tree->focusLast = last;
        PushFocusUndo(tree, 0);
        each_selected([&](EditableNode* n) {
            if (n->spec)
                n->spec->linkByte |= bit;
        });
    }
    if (tree->treePane)
        InvalidateRect(tree->treePane, nullptr, FALSE);
    tree->FillNodeCombo(first);
    tree->changed = 1;
    EndTreeEdit(tree, 0);
    return 1;
}

bool HandleLinkCommand(TreeWindow* tree, int id)
{
    if (id == 629 || id == 655) {
        if (tree->IsFragment())
            MarkFocus(tree, id == 629 ? 0 : 2);
        // Outside a fragment the two focus commands are reported as not handled.
        return tree->IsFragment();
    }
    if (id < 1000 || id > 1059)
        return false;
    EditableNode* node = tree->selectionFirst;
    // The id is one of the link commands, so it counts as handled even when there is no node to
    // change.
    if (!tree->IsFragment() || !node || !node->spec)
        return true;
    for (const LinkGroup& g : kGroups) {
        if (id < g.firstId || id >= g.firstId + g.count)
            continue;
        const LinkField& f = kFields[g.kind];
        // The position in the group becomes the field's value: the fourth id of a group whose mask
        // is 0x1C gives 3 << 2 = 12.
        const int value = (id - g.firstId) << shift_of(f.mask);
        SetLinkField(tree, node, f.byte, static_cast<std::uint8_t>(value), f.mask, g.kind);
        break;
    }
    return true;
}
