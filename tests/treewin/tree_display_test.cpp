// A tree on a real X display: a pane that paints a sentence through the
// tree painters, shown through SDL on a private Xvfb server; the pixels read
// back from the display equal the picture the headless backend makes.
// Skipped when Xvfb cannot start.
#include "tree_pane_window.h"

#include "corpus/tree_test_support.h"
#include "corpus/user_options.h"
#include "platform/headless.h"
#include "platform/sdl_backend.h"
#include "shell/screen_fonts.h"
#include "support/error_double.h"
#include "support/screenshots.h"
#include "support/shell_drawing_resources.h"
#include "support/temp_folder.h"
#include "support/xvfb_display.h"
#include "treewin/editable_node.h"
#include "treewin/tree_fonts.h"
#include "treewin/tree_resources.h"
#include "treewin/tree_thumbnail.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace platform;

namespace {

// One parsed sentence is drawn twice, first under the headless backend and then through SDL.
// ShownTree does the same setup both times at the same position, so fonts, layout and selection
// should agree. The first pass leaves a pixel buffer and a window rectangle; the second reads that
// rectangle back from the display until the pixels match or the rounds run out. The fixture starts
// the X server before the backend needs it and stops it last.
const char* const kSentence = "PU,CL(main)\n"
                              " SU,NP\n"
                              "  DT,ART(def) {The}\n"
                              "  NPHD,N(com,sing) {referee}\n"
                              " VB,VP\n"
                              "  MVB,V(past) {waved}\n"
                              " A,AVP\n"
                              "  AVHD,ADV(ge) {on}\n"
                              " PUNCT,PUNC(per) {.}\n";

// Fonts, drawing objects and one drawing shown in a pane, made afresh on
// whatever backend is installed and given back before it changes.
class ShownTree {
public:
    // Takes a tree whose root has a child, since the first child is marked as selected below. The
    // destructor undoes these steps in the reverse order.
    ShownTree(const TreeNode* tree, int x, int y)
    {
        LoadScreenFonts();
        MakeShellDrawingResources();
        RegisterTestTreePane();
        ClearTreeDrawing(&drawing_);
        drawing_.stripWidth = 96;
        drawing_.stripHeight = 40;
        TakeDrawingFontSlots(&drawing_);
        SetTreeDrawingTree(&drawing_, tree, 0);
        drawing_.autoscale = 1;
        pane_ = OpenTestTreePane(&drawing_, 560, 300, x, y);
        // The selection is set once the pane is open, so the whole pane is invalidated to have it
        // painted.
        drawing_.root->FirstChild()->paintState = PaintSelected;
        InvalidateRect(pane_, nullptr, TRUE);
    }
    ~ShownTree()
    {
        // The pane was opened on the address of drawing_, so it goes before the drawing is freed.
        // Its class can be unregistered once no window uses it.
        DestroyWindow(pane_);
        UnregisterClass(kTestTreePaneClass, nullptr);
        FreeTreeDrawing(&drawing_);
        ReleaseShellDrawingResources();
        FreeScreenFonts();
    }
    // A copy would destroy the same pane and free the same drawing a second time.
    ShownTree(const ShownTree&) = delete;
    ShownTree& operator=(const ShownTree&) = delete;
    HWND pane() const { return pane_; }
    const TreeDrawing& drawing() const { return drawing_; }

private:
    TreeDrawing drawing_{};
    HWND pane_ = nullptr;
};

class TreeDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        // GoogleTest runs TearDown after a skip too, so the steps there must also work with no
        // server and no grammar loaded.
        if (!xvfb_.start(&error))
            GTEST_SKIP() << "no X display for the SDL test: " << error;
        // SDL reads this variable when its video part starts, so it is set before the backend is
        // created.
        setenv("SDL_VIDEODRIVER", "x11", 1);
        ReadGrammarFiles(kSampleGrammarFolder.c_str(), kSampleGrammarFolder.c_str());
        CacheWordClassIds();
        TreeOrientation = OrientLeft;
        TreeJustification = JustifyFirst;
        TreeArcs = LinesAngled;
        TreeBoxes = BoxLarge;
        SetBoxSizeFractions(TreeBoxes);
    }
    void TearDown() override
    {
        StartHeadless(); // destroys every window, then the SDL backend
        unsetenv("SDL_VIDEODRIVER");
        // The server outlives the SDL backend, which still talks to it while closing its windows.
        xvfb_.stop();
        FreeGrammarData();
        CacheWordClassIds();
    }

    XvfbDisplay xvfb_;
    TempFolder cwd_{TempFolder::Enter::Yes};
    ErrorServiceDouble errors_;
};

TEST_F(TreeDisplayTest, TreeOnTheDisplayEqualsTheHeadlessPicture)
{
    TreePtr tree = ReadTreeText(kSentence);
    ASSERT_TRUE(tree->firstChild);
    constexpr int kX = 40, kY = 30;

    // First the picture without a display.
    StartHeadless();
    PixelBuffer picture;
    RECT rect{};
    {
        ShownTree shown(tree.get(), kX, kY);
        Headless()->pump();
        UpdateWindow(shown.pane());
        picture = ComposeScreenImage(shown.pane());
        GetWindowRect(shown.pane(), &rect);
        // It shows the selection's frame.
        const RECT box = shown.drawing().root->FirstChild()->box;
        // Probes the left edge halfway down the box: top 10 and bottom 30 give row 20. Without
        // this check two blank pictures could pass as equal.
        EXPECT_EQ(colorref_of(picture.at(box.left, (box.top + box.bottom) / 2)), TreeSelectionColour());
    }

    // Then on the display.
    StartHeadless();
    std::string error;
    auto backend = SdlBackend::Create(&error);
    ASSERT_TRUE(backend) << error;
    SdlBackend* sdl = backend.get();
    InstallBackend(std::move(backend));
    ShownTree shown(tree.get(), kX, kY);
    ASSERT_NE(sdl->sdl_window(shown.pane()), nullptr);
    PixelBuffer on_display;
    // Stays at -1 until a picture of the right size has been compared, so a display that gives
    // none fails the test.
    int differing = -1;
    std::string first;
    // X shows the window with a delay, so the comparison is repeated: 300 rounds of up to 15 ms
    // make about 4.5 seconds of waiting.
    for (int round = 0; round < 300 && differing != 0; ++round) {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        sdl->wait_for_events(sdl->now_ms() + 15);
        sdl->present();
        on_display = xvfb_.read(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        if (on_display.width() != picture.width() || on_display.height() != picture.height())
            continue;
        differing = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.at(x, y) != on_display.at(x, y) && differing++ == 0)
                    first = std::to_string(x) + "," + std::to_string(y);
    }
    // Saved ahead of the checks, so a failing run leaves its picture too.
    SaveScreenshotPixels(on_display, "tree-draw-on-display");
    ASSERT_EQ(on_display.width(), picture.width());
    ASSERT_EQ(on_display.height(), picture.height());
    EXPECT_EQ(differing, 0) << "first difference at " << first;
}

} // namespace
