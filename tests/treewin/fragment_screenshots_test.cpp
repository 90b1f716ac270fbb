// fragment_screenshots_test.cpp: the fragment editor's states as the screen
// shows them: three nodes, a node in its formula box, the links menu
// and the Function menu of the selected node.
#include "tree_window_fixture.h"

#include "corpus/tree_reader.h"
#include "platform/menu_popup.h"
#include "platform/menus.h"
#include "platform/screen_image.h"
#include "support/screenshots.h"
#include "treewin/formula_menus.h"
#include "treewin/formula_ops.h"
#include "treewin/link_fields.h"

using platform::PixelBuffer;

// Opens a fragment editor on a parsed tree and photographs it. A menu is pictured by giving it a
// popup window of its own, composing frame and popup separately and laying the one image over the
// other. The trees stay owned by fragments_, since the editor is opened with a raw pointer only.
class FragmentScreenshots : public TreeWindowProgram {
protected:
    TreeWindow* editor(const char* text)
    {
        fragments_.push_back(ReadTreeText(text, TreeModeFragment));
        HWND window = OpenTreeWindow(NewFragmentMode, nullptr, fragments_.back().get(), false);
        Pump();
        SendMessage(MdiClientWindow, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(window), 0);
        Pump();
        return GetTreeWindow(window);
    }

    // The two window rectangles give the offset between the images: with the frame's left edge at
    // 10 and the popup's at 210, popup column 5 lands in picture column 205. Pixels that fall
    // outside the frame are dropped.
    static PixelBuffer frame_with(HWND popup)
    {
        PixelBuffer picture = platform::ComposeScreenImage(::FrameWindow);
        const PixelBuffer over = platform::ComposeScreenImage(popup);
        RECT frame{}, place{};
        GetWindowRect(::FrameWindow, &frame);
        GetWindowRect(popup, &place);
        for (int y = 0; y < over.height(); ++y)
            for (int x = 0; x < over.width(); ++x) {
                const int px = place.left - frame.left + x, py = place.top - frame.top + y;
                if (picture.contains(px, py))
                    picture.set(px, py, over.at(x, y));
            }
        return picture;
    }

    // A failed ASSERT_TRUE leaves only this helper, so the calling test goes on. SW_SHOWNA shows
    // the popup without activating it, and the pump comes before the picture so that pending
    // messages are handled first.
    void show_popup(HMENU menu, const char* name)
    {
        HWND popup = platform::CreateMenuPopupWindow(menu, ::FrameWindow, {200, 120});
        ASSERT_TRUE(popup);
        ShowWindow(popup, SW_SHOWNA);
        Pump();
        SaveScreenshotPixels(frame_with(popup), name);
        DestroyWindow(popup);
    }

    std::vector<TreePtr> fragments_;
};

namespace {
const char* const kThree = "CL\n SU,NP\n VP\n";
}

TEST_F(FragmentScreenshots, ThreeNodesFormulaBoxAndMenus)
{
    TreeWindow* t = editor(kThree);
    ASSERT_TRUE(t);
    EditableNode* su = t->root->FirstChild();
    ASSERT_TRUE(su);
    SaveScreenshot(::FrameWindow, "frag-three-nodes");

    t->selectionFirst = t->selectionLast = su;
    HMENU links = FindLinkMenu(t);
    ASSERT_TRUE(links);
    UpdateLinkMenu(t, su, links);
    show_popup(links, "frag-specify-links");

    RebuildFormulaMenus(t, true);
    HMENU formula = FindFormulaPopup(t);
    ASSERT_TRUE(formula);
    show_popup(GetSubMenu(formula, 0), "frag-function-menu");

    SendMessage(t->window, WM_COMMAND, 576, 0); // a second element
    Pump();
    SetFormulaBoxMode(su, t->treePane, true);
    // The mode is set by a direct call, so the whole pane is invalidated and pumped to be drawn
    // afresh before the picture.
    InvalidateRect(t->treePane, nullptr, TRUE);
    Pump();
    EXPECT_TRUE(InFormulaBoxMode(su));
    SaveScreenshot(::FrameWindow, "frag-formula-box");
    t->changed = 0;
}
