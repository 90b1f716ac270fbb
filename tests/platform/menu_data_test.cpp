// Menus as data: loading the script's menus, and every change the program
// makes at run time (insert, append, modify, delete and remove, enable,
// check and radio check, mark pictures, states, counts and submenus).
#include "platform/gdi.h"
#include "platform/menus.h"
#include "platform/resources.h"
#include "support/headless_test.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;

namespace {
// Builds or loads menus with no window on show, changes them, and reads every change back through
// the query calls. A lookup by command starts at the given menu and descends into its popups,
// while a lookup by position stays in that menu; several tests change an item through the bar and
// read it through the popup, or the other way round, to show that both reach the same item. The
// ownership test depends on its order of calls, because each removal shifts the positions after
// it. The last test needs no menu and checks how item texts are read.
class MenuDataTest : public HeadlessTest {};

// The buffer starts as an empty string, so a lookup that writes nothing compares as an empty text.
// It has room for 127 characters and the terminator.
std::string text_of(HMENU menu, UINT item, UINT flags)
{
    char buffer[128] = "";
    GetMenuString(menu, item, buffer, sizeof buffer, flags);
    return buffer;
}

TEST_F(MenuDataTest, ScriptMenusLoadWithTheirPopupsTextsAndIds)
{
    HMENU bar = LoadMenu(nullptr, MAKEINTRESOURCE(301));
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(GetMenuItemCount(bar), 1);
    EXPECT_EQ(text_of(bar, 0, MF_BYPOSITION), "&Query");
    HMENU query = GetSubMenu(bar, 0);
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(GetMenuItemID(query, 0), 549u);
    // A separator has no command to look up, so it is addressed by position. The mask leaves out
    // any other state bits.
    EXPECT_EQ(GetMenuState(query, 7, MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR);
    // A command inside a popup is found from the bar.
    EXPECT_EQ(text_of(bar, 583, MF_BYCOMMAND), "Wi&zard II Options...");

    HMENU help = LoadMenu(nullptr, MAKEINTRESOURCE(310));
    ASSERT_NE(help, nullptr);
    HMENU grammar = nullptr;
    // The popup is searched for by its exact text, ampersand included, so the test does not depend
    // on its position. Without a match the handle stays null and the assertion after the loop
    // stops the test before it is used.
    for (int i = 0; i < GetMenuItemCount(help); ++i)
        if (text_of(help, static_cast<UINT>(i), MF_BYPOSITION) == "The &Grammar")
            grammar = GetSubMenu(help, i);
    ASSERT_NE(grammar, nullptr);
    EXPECT_EQ(GetMenuItemID(grammar, 0), 914u);
    EXPECT_EQ(GetMenuItemID(grammar, 1), 913u);
    EXPECT_EQ(LoadMenu(nullptr, MAKEINTRESOURCE(399)), nullptr) << "no such menu";
}

TEST_F(MenuDataTest, ItemsChangeByPositionAndByCommandInsideSubmenus)
{
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    ASSERT_TRUE(AppendMenu(file, MF_STRING, 10, "&Open"));
    ASSERT_TRUE(AppendMenu(file, MF_STRING, 12, "&Close"));
    ASSERT_TRUE(AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File"));
    // By command the item is found inside the popup; the new one goes before it.
    ASSERT_TRUE(InsertMenu(bar, 12, MF_BYCOMMAND | MF_STRING, 11, "&Save"));
    // Position -1 becomes the largest UINT and stands for the end of the menu, giving 10, 11, 12
    // and the separator.
    ASSERT_TRUE(InsertMenu(file, static_cast<UINT>(-1), MF_BYPOSITION | MF_SEPARATOR, 0, nullptr));
    ASSERT_EQ(GetMenuItemCount(file), 4);
    EXPECT_EQ(GetMenuItemID(file, 1), 11u);
    EXPECT_EQ(GetMenuState(file, 3, MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR) << "-1 appends";
    // A popup's state holds its item count in the high byte.
    EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION), (4u << 8) | MF_POPUP);

    // The call returns the state before the change, so this one reports enabled and the next one
    // reports the grey set here.
    EXPECT_EQ(EnableMenuItem(bar, 11, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(bar, 11, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED) << "the previous state";
    // The check is set by position in the popup and read back by command from the bar.
    EXPECT_EQ(CheckMenuItem(file, 0, MF_BYPOSITION | MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(GetMenuState(bar, 10, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    // Enabled is zero, so a missing item needs a different answer, all bits set.
    EXPECT_EQ(EnableMenuItem(bar, 99, MF_BYCOMMAND | MF_GRAYED), static_cast<UINT>(-1)) << "no such item";

    // Modifying also replaces the identifier: 12 becomes 13, and a later search for 12 finds
    // nothing.
    ASSERT_TRUE(ModifyMenu(bar, 12, MF_BYCOMMAND | MF_STRING, 13, "E&xit"));
    EXPECT_EQ(text_of(file, 13, MF_BYCOMMAND), "E&xit");
    EXPECT_EQ(GetMenuState(bar, 12, MF_BYCOMMAND), static_cast<UINT>(-1));
    ASSERT_TRUE(DeleteMenu(bar, 11, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuItemCount(file), 3);
    EXPECT_FALSE(DeleteMenu(bar, 11, MF_BYCOMMAND)) << "gone already";
}

TEST_F(MenuDataTest, RemoveKeepsAPopupAliveDeleteAndModifyDestroyIt)
{
    HMENU bar = CreateMenu();
    HMENU kept = CreatePopupMenu(), deleted = CreatePopupMenu(), replaced = CreatePopupMenu();
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(kept), "&A");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(deleted), "&B");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(replaced), "&C");
    // Position 0 is used three times for three different items: once &A is gone &B moves to 0, and
    // once &B is gone &C does.
    ASSERT_TRUE(RemoveMenu(bar, 0, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(kept));
    ASSERT_TRUE(DeleteMenu(bar, 0, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(deleted));
    HMENU fresh = CreatePopupMenu();
    // For a popup item the identifier argument carries the handle of the new popup.
    ASSERT_TRUE(ModifyMenu(bar, 0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(fresh),
                           "&Orientation:\tLeft"));
    EXPECT_FALSE(IsMenu(replaced)) << "the popup the item no longer opens";
    EXPECT_EQ(GetSubMenu(bar, 0), fresh);
    EXPECT_EQ(text_of(bar, 0, MF_BYPOSITION), "&Orientation:\tLeft");
    // A popup that does not exist is refused.
    EXPECT_FALSE(AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(deleted), "&D"));
    ASSERT_TRUE(DestroyMenu(bar));
    EXPECT_FALSE(IsMenu(fresh)) << "destroying a menu destroys its popups";
    // This popup was detached before the bar was destroyed, so the destruction does not reach it.
    EXPECT_TRUE(IsMenu(kept));
}

TEST_F(MenuDataTest, RadioCheckMarksOneItemOfARangeAndMarkPicturesAreKept)
{
    HMENU popup = CreatePopupMenu();
    for (UINT id = 714; id <= 716; ++id)
        AppendMenu(popup, MF_STRING, id, "x");
    // An ordinary check is set first, so that the radio call has a mark to clear on another item
    // of the range.
    CheckMenuItem(popup, 714, MF_CHECKED);
    ASSERT_TRUE(CheckMenuRadioItem(popup, 714, 716, 715, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuState(popup, 714, MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_EQ(GetMenuState(popup, 715, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    EXPECT_TRUE(FindMenuItem(popup, 715, MF_BYCOMMAND)->radio);
    EXPECT_FALSE(CheckMenuRadioItem(popup, 714, 716, 720, MF_BYCOMMAND)) << "outside the range";

    const LONG size = GetMenuCheckMarkDimensions();
    EXPECT_EQ(LOWORD(static_cast<DWORD>(size)), GetSystemMetrics(SM_CXMENUCHECK));
    // The mark size comes packed in one value, width in the low word and height in the high word.
    HBITMAP cross =
        CreateBitmap(LOWORD(static_cast<DWORD>(size)), HIWORD(static_cast<DWORD>(size)), 1, 1, nullptr);
    ASSERT_TRUE(SetMenuItemBitmaps(popup, 716, MF_BYCOMMAND, nullptr, cross));
    EXPECT_EQ(FindMenuItem(popup, 716, MF_BYCOMMAND)->checked_mark, cross);
    // Changing the text keeps the pictures.
    ASSERT_TRUE(ModifyMenu(popup, 716, MF_BYCOMMAND | MF_STRING, 716, "y"));
    EXPECT_EQ(FindMenuItem(popup, 716, MF_BYCOMMAND)->checked_mark, cross);
    // The bitmap was made here and is deleted here, after the last check that compares its handle.
    DeleteObject(cross);
}

TEST_F(MenuDataTest, MnemonicsAndLabelsReadTheAmpersands)
{
    // The mnemonic is expected in lower case, or 0 when there is none. In "Fish && &Chips" the
    // doubled ampersand becomes one literal character in the label and gives no mnemonic, so the
    // single one before C decides. Reading stops at the tab, so the ampersand in "Tab\t&Key" does
    // not count.
    const struct {
        const char* text;
        int mnemonic;
        const char* label;
    } cases[] = {
        {"&Corpus", 'c', "Corpus"},
        {"Inexact &Nodal...", 'n', "Inexact Nodal..."},
        {"Conte&xt-sensitive Help\tF1", 'x', "Context-sensitive Help"},
        {"Fish && &Chips", 'c', "Fish & Chips"},
        {"No mark", 0, "No mark"},
        {"Tab\t&Key", 0, "Tab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MenuMnemonic(c.text), c.mnemonic);
        EXPECT_EQ(MenuLabel(c.text), c.label);
    }
}

} // namespace
