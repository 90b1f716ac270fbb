// The logic panels of a query window driven as a user drives them: rows and
// their heights by zoom level, the keys and the commands they send from
// either panel, the current row and scrolling, double clicks, the option
// tips and the press that starts a drag, in virtual time; and the panel's
// rows and bracket rows given back to the pool.
#include "logic_panel_fixture.h"

#include "corpus/word_record.h"

#include <cmath>

namespace {

// A fragment picture double: a rectangle of the size the diagram asked for.
TreeDrawing* make_picture(const RECT* rect, const TreeNode*, int)
{
    return reinterpret_cast<TreeDrawing*>(new RECT(*rect));
}
void picture_size(const TreeDrawing* picture, int& width, int& height, int& style)
{
    const auto* r = reinterpret_cast<const RECT*>(picture);
    width = r->right - r->left;
    height = r->bottom - r->top;
    style = 0;
}
void free_picture(TreeDrawing* picture) { delete reinterpret_cast<RECT*>(picture); }

// The words of a fragment leaf's picture, as the diagram counts them.
int words_of(const CQUERY* leaf)
{
    WordRecord* last = nullptr;
    int words = 0;
    for (WordRecord* w = leaf->fragment->LinkLeafWords(last); w; w = w == last ? nullptr : w->next)
        ++words;
    return words;
}

} // namespace

TEST_F(LogicPanelTest, RowsOfBothPanelsAndTheirMessages)
{
    Open(AOrBC());
    // Left: the or-group, the and-group, a, b, its bracket, c, the bracket.
    LogicPanel* left = Panel(0);
    ASSERT_EQ(left->panelRowCount, 7);
    EXPECT_TRUE(left->rows[4]->IsClosingBracket());
    EXPECT_EQ(left->rows[4]->nextSibling, left->rows[1]);
    EXPECT_TRUE(left->rows[6]->IsClosingBracket());
    // Right: the evaluable copy without bracket rows.
    LogicPanel* right = Panel(1);
    EXPECT_EQ(right->panelRowCount, right->nodeCount);
    for (int r = 0; r < right->panelRowCount; ++r)
        EXPECT_FALSE(right->rows[r]->IsClosingBracket());

    EXPECT_EQ(SendMessage(panels_[0], KindQueryMessage, 0, 0), LogicPanelKindBase);
    EXPECT_EQ(SendMessage(panels_[1], KindQueryMessage, 0, 0), LogicPanelKindBase + 1);
    EXPECT_EQ(SendMessage(panels_[0], PanelRowNodeMessage, 2, 0), reinterpret_cast<LRESULT>(left->rows[2]));
    EXPECT_EQ(SendMessage(panels_[0], PanelRowNodeMessage, 7, 0), 0);
    EXPECT_EQ(SendMessage(panels_[0], PanelIndexNodeMessage, 0, 0), reinterpret_cast<LRESULT>(owner_.query));
    EXPECT_EQ(SendMessage(panels_[0], PanelIndexNodeMessage, 3, 0), reinterpret_cast<LRESULT>(left->rows[3]));
    EXPECT_EQ(SendMessage(panels_[0], PanelIndexNodeMessage, 6, 0), reinterpret_cast<LRESULT>(left->rows[6]));

    // Selecting a row tells the owner the mode and the node, and marks it alone current.
    SendMessage(panels_[0], PanelSelectRowMessage, 3, 0);
    EXPECT_EQ(SendMessage(panels_[0], PanelCurrentMessage, 0, 0), 3);
    EXPECT_EQ(SendMessage(panels_[0], PanelCurrentMessage, 1, 0), reinterpret_cast<LRESULT>(left->rows[3]));
    ASSERT_EQ(Sent(PanelSelectionMessage).size(), 1u);
    EXPECT_EQ(Sent(PanelSelectionMessage)[0].second, 0u);
    int current = 0;
    for (int r = 0; r < left->panelRowCount; ++r)
        current += (left->rows[r]->flags & PropCurrent) ? 1 : 0;
    EXPECT_EQ(current, 1);
    // Past the last row: the last row.
    SendMessage(panels_[0], PanelSelectRowMessage, 40, 0);
    EXPECT_EQ(left->panelCurrentRow, 6);

    // A closing row stays current when the query is shown again.
    SendMessage(panels_[0], NotifyOwnerMessage, PanelShowAndRepaint, 0);
    EXPECT_EQ(left->panelCurrentRow, 6);
    EXPECT_TRUE(left->currentNode->IsClosingBracket());
}

TEST_F(LogicPanelTest, ZoomLevelZeroRowsAreEqualAndPicturesGrowByATenthOfNinetyEachLevel)
{
    DiagramServices diagram = SetDiagramServices(DiagramServices{});
    diagram.makeThumbnail = make_picture;
    diagram.thumbnailSize = picture_size;
    diagram.renderThumbnail = [](TreeDrawing*, int) {};
    SetDiagramServices(diagram);
    CQueryServices query = SetCQueryServices(CQueryServices{});
    query.freeThumbnail = free_picture;
    SetCQueryServices(query);

    Open(AOrBC());
    LogicPanel* left = Panel(0);
    const int standard = PanelRowHeight(left, 0);
    EXPECT_EQ(standard, 16);
    for (int r = 0; r < left->panelRowCount; ++r) {
        EXPECT_EQ(PanelRowHeight(left, r), standard);
        EXPECT_EQ(left->rows[r]->thumbnail, nullptr);
    }
    EXPECT_EQ(left->contentHeight, 7 * standard);

    for (int level = 1; level <= 2; ++level) {
        SCOPED_TRACE(level);
        SendMessage(panels_[0], PanelZoomMessage, PanelZoomIn, 0);
        ASSERT_EQ(left->zoomLevel, level);
        const float scale = static_cast<float>(std::pow(1.0 / 0.9, level));
        int sum = 0;
        for (int r = 0; r < left->panelRowCount; ++r) {
            const CQUERY* node = left->rows[r];
            if (node->type == QueryFragment) {
                ASSERT_NE(node->thumbnail, nullptr);
                const int words = words_of(node);
                EXPECT_EQ(PanelRowHeight(left, r), static_cast<int>(static_cast<float>(words * 25) * scale));
            } else {
                EXPECT_EQ(PanelRowHeight(left, r), standard);
            }
            sum += PanelRowHeight(left, r);
        }
        EXPECT_EQ(left->contentHeight, sum);
        // The owner hears the level.
        ASSERT_FALSE(Sent(PanelZoomMessage).empty());
        EXPECT_EQ(Sent(PanelZoomMessage).back().second, static_cast<WPARAM>(level));
    }
    // Back to 0: the pictures go, the rows are equal again; the level stays within 0..9.
    SendMessage(panels_[0], PanelZoomMessage, PanelZoomReset, 0);
    SendMessage(panels_[0], PanelZoomMessage, PanelZoomOut, 0);
    EXPECT_EQ(left->zoomLevel, 0);
    for (int r = 0; r < left->panelRowCount; ++r)
        EXPECT_EQ(left->rows[r]->thumbnail, nullptr);
    EXPECT_EQ(left->contentHeight, 7 * standard);
    SendMessage(panels_[0], PanelZoomMessage, PanelZoomMost, 0);
    SendMessage(panels_[0], PanelZoomMessage, PanelZoomIn, 0);
    EXPECT_EQ(left->zoomLevel, 9);
    SendMessage(panels_[0], PanelZoomMessage, PanelZoomReset, 0);
}

// The keys that send commands, with Shift and Ctrl.
struct KeyCase {
    int key;
    bool shift, ctrl;
    WPARAM command; // 0: none
};
const KeyCase kKeys[] = {
    {VK_SPACE, false, false, 577},  {VK_INSERT, false, false, 576}, {VK_INSERT, true, false, 575},
    {VK_DELETE, false, false, 578}, {VK_DELETE, true, false, 579},  {'A', false, false, 571},
    {'O', false, false, 572},       {'N', false, false, 574},       {VK_OEM_MINUS, false, false, 574},
    {VK_OEM_3, false, false, 574},  {'P', false, false, 491},       {'S', false, false, 580},
    {VK_OEM_2, false, false, 573},  {VK_OEM_5, false, false, 573},  {VK_OEM_PLUS, false, false, 1064},
    {'C', false, true, 621},        {'V', false, true, 619},        {'V', true, true, 623},
    {'X', false, true, 620},        {'A', false, true, 0},          {'Q', false, false, 0},
    {VK_TAB, false, false, 0},
};

TEST_F(LogicPanelTest, KeysSendTheSameCommandsFromEitherPanel)
{
    Open(AOrBC());
    for (int panel = 0; panel < 2; ++panel) {
        SetFocus(panels_[panel]);
        headless().pump();
        for (const KeyCase& k : kKeys) {
            SCOPED_TRACE(testing::Message() << "panel " << panel << " key " << k.key << " shift " << k.shift
                                            << " ctrl " << k.ctrl);
            MessageLog::instance().clear();
            if (k.shift)
                headless().key(VK_SHIFT, true);
            if (k.ctrl)
                headless().key(VK_CONTROL, true);
            headless().press_key(k.key);
            if (k.ctrl)
                headless().key(VK_CONTROL, false);
            if (k.shift)
                headless().key(VK_SHIFT, false);
            headless().pump();
            const std::vector<WPARAM> expected =
                k.command ? std::vector<WPARAM>{k.command} : std::vector<WPARAM>{};
            EXPECT_EQ(Commands(), expected);
            // Each key first hides the owner's popups (Tab too).
            EXPECT_FALSE(Sent(HidePopupsMessage).empty());
        }
    }
    // Outside the editor only the keys found by their character count.
    EXPECT_EQ(MapLogicKeyToCommand('A', false, false, false), 0);
    EXPECT_EQ(MapLogicKeyToCommand(VK_SPACE, false, false, false), 0);
    EXPECT_EQ(MapLogicKeyToCommand(VK_OEM_2, false, false, false), 0);
    EXPECT_EQ(MapLogicKeyToCommand(VK_OEM_MINUS, false, false, false), 574);
    EXPECT_EQ(MapLogicKeyToCommand(VK_OEM_PLUS, false, false, false), 1064);
}

TEST_F(LogicPanelTest, ArrowsMoveAlongRowsAndCtrlAlongTheTree)
{
    Open(AOrBC());
    LogicPanel* left = Panel(0);
    SetFocus(panels_[0]);
    headless().pump();
    ASSERT_EQ(left->panelCurrentRow, 0);
    auto press = [&](int key, bool ctrl = false) {
        if (ctrl)
            headless().key(VK_CONTROL, true);
        headless().press_key(key);
        if (ctrl)
            headless().key(VK_CONTROL, false);
        headless().pump();
    };
    press(VK_DOWN);
    press(VK_DOWN);
    EXPECT_EQ(left->panelCurrentRow, 2); // a
    press(VK_DOWN, true);                // its next sibling b
    EXPECT_EQ(left->panelCurrentRow, 3);
    press(VK_UP, true);
    EXPECT_EQ(left->panelCurrentRow, 2);
    press(VK_LEFT, true); // the and-group
    EXPECT_EQ(left->panelCurrentRow, 1);
    press(VK_DOWN, true); // c
    EXPECT_EQ(left->panelCurrentRow, 5);
    press(VK_END);
    EXPECT_EQ(left->panelCurrentRow, 6);
    press(VK_RIGHT, true); // a closing row: the last child of its group
    EXPECT_EQ(left->panelCurrentRow, 5);
    press(VK_HOME);
    EXPECT_EQ(left->panelCurrentRow, 0);
    press(VK_UP);
    EXPECT_EQ(left->panelCurrentRow, 0);
    // Every change was told to the owner as the left panel's.
    for (const auto& [message, mode] : Sent(PanelSelectionMessage))
        EXPECT_EQ(mode, 0u);
    // Ctrl+Page Down zooms in, Ctrl+Page Up out.
    press(VK_NEXT, true);
    EXPECT_EQ(left->zoomLevel, 1);
    press(VK_PRIOR, true);
    EXPECT_EQ(left->zoomLevel, 0);
}

TEST_F(LogicPanelTest, ASmallPanelScrollsToTheCurrentRowAndItsGroup)
{
    // Four leaves and a group of three or-ed: 11 rows, more than the 5 a
    // panel of 80 pixels shows.
    std::vector<CQUERY*> leaves;
    for (int i = 0; i < 7; ++i)
        leaves.push_back(CQueryTest::FragmentLeaf("NP\n NPHD,N :{dog}\n").release());
    QueryPtr inner = CQueryTest::Group(true, {leaves[4], leaves[5], leaves[6]});
    inner->type = PropOperator;
    QueryPtr root = CQueryTest::Group(false, {leaves[0], leaves[1], leaves[2], leaves[3], inner.release()});
    root->type = PropOperator;
    CQUERY::ResetLabels(root.get(), false, true);
    Open(root.release(), 200, 5 * 16, false);
    LogicPanel* left = Panel(0);
    ASSERT_EQ(left->panelRowCount, 11);
    EXPECT_EQ(left->vScrollMax, 11 * 16 - 80);

    // A row below the panel comes in at the bottom.
    SendMessage(panels_[0], PanelSelectRowMessage, 5, 0);
    EXPECT_EQ(left->panelScrollY, 6 * 16 - 80);
    EXPECT_EQ(left->firstVisibleRow, 1);
    EXPECT_EQ(left->lastVisibleRow, 6);
    SendMessage(panels_[0], WM_VSCROLL, SB_TOP, 0);
    SendMessage(panels_[0], PanelSelectRowMessage, 4, 0);
    EXPECT_EQ(left->panelScrollY, 0);
    // Reached along the tree, the group comes in whole: down to its bracket.
    SetFocus(panels_[0]);
    headless().key(VK_CONTROL, true);
    headless().press_key(VK_DOWN);
    headless().key(VK_CONTROL, false);
    headless().pump();
    EXPECT_EQ(left->panelCurrentRow, 5);
    EXPECT_EQ(left->panelScrollY, 5 * 16);
    // Zoomed in, the pictures are taller: the current row stays in view.
    SendMessage(panels_[0], PanelSelectRowMessage, 9, 0);
    SendMessage(panels_[0], PanelZoomMessage, PanelZoomMost, 0);
    EXPECT_LE(left->panelScrollY, PanelRowTop(left, 9));
    EXPECT_GE(left->panelScrollY + left->clientHeight, PanelRowTop(left, 9) + 1);
    SendMessage(panels_[0], PanelZoomMessage, PanelZoomReset, 0);
    SendMessage(panels_[0], PanelSelectRowMessage, 5, 0);
    // Scroll-bar codes: the thumb's place, a line is a row, the bottom the maximum.
    SendMessage(panels_[0], WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 5 * 16), 0);
    EXPECT_EQ(left->panelScrollY, 5 * 16);
    SendMessage(panels_[0], WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(left->panelScrollY, 4 * 16);
    SendMessage(panels_[0], WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(left->panelScrollY, left->vScrollMax);
    SendMessage(panels_[0], WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(left->panelScrollY, 0);
    // The row under a point follows the scroll.
    SendMessage(panels_[0], WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(PanelRowAt(left, 0), 1);
    EXPECT_EQ(left->rows[1]->rect.top, 1);
}

TEST_F(LogicPanelTest, DoubleClicksOnTheLeftPanelEditAndTheRightOneIgnoresThem)
{
    Open(AOrBC());
    headless().double_click(panels_[0], RowPoint(0, 2));
    headless().pump();
    EXPECT_EQ(Commands(), std::vector<WPARAM>{577});
    MessageLog::instance().clear();
    headless().key(VK_CONTROL, true);
    headless().double_click(panels_[0], RowPoint(0, 2));
    headless().key(VK_CONTROL, false);
    headless().pump();
    EXPECT_EQ(Commands(), std::vector<WPARAM>{584});
    MessageLog::instance().clear();
    headless().double_click(panels_[1], RowPoint(1, 1));
    headless().pump();
    EXPECT_TRUE(Commands().empty());
}

TEST_F(LogicPanelTest, APressOnAnIconStartsADragOnlyWhenHeldStill)
{
    static int begun = 0;
    begun = 0;
    PanelDragHooks hooks;
    hooks.begin = [](LogicPanel*) { ++begun; };
    const PanelDragHooks saved = SetPanelDragHooks(hooks);
    Open(AOrBC());
    const CQUERY* a = Panel(0)->rows[2];
    const POINT icon{a->rect.left - DiagramIndent + 4, a->rect.top + 4};
    const POINT screen = platform::HeadlessBackend::to_screen(panels_[0], icon);

    headless().mouse_move(screen);
    headless().mouse_button(platform::MouseButton::Left, true, screen);
    headless().pump();
    headless().advance(PanelDragDelay);
    EXPECT_EQ(begun, 1);
    headless().mouse_button(platform::MouseButton::Left, false, screen);
    headless().pump();

    // Moved 11 pixels before the time is up: no drag.
    headless().mouse_button(platform::MouseButton::Left, true, screen);
    headless().pump();
    headless().mouse_move(POINT{screen.x + 11, screen.y});
    headless().pump();
    headless().advance(PanelDragDelay);
    EXPECT_EQ(begun, 1);
    headless().mouse_button(platform::MouseButton::Left, false, POINT{screen.x + 11, screen.y});
    headless().pump();

    // Released before the time is up: a plain click.
    headless().click(panels_[0], icon);
    headless().pump();
    headless().advance(PanelDragDelay);
    EXPECT_EQ(begun, 1);
    SetPanelDragHooks(saved);
}

TEST_F(LogicPanelTest, TheOptionTipWaitsASecondOverTheSameIcon)
{
    Open(AOrBC());
    LogicPanel* right = Panel(1);
    // The first fragment leaf of the evaluable copy, its option icon 1.
    int row = 0;
    while (row < right->panelRowCount && right->rows[row]->type != QueryFragment)
        ++row;
    ASSERT_LT(row, right->panelRowCount);
    const CQUERY* leaf = right->rows[row];
    int x = leaf->rect.right + DiagramIconWidth + DiagramIconWidth + 5;
    ASSERT_EQ(leaf->HitTestOptionIcon(x), 1);
    const POINT over{x, (leaf->rect.top + leaf->rect.bottom) / 2};
    headless().mouse_move(platform::HeadlessBackend::to_screen(panels_[1], over));
    headless().pump();
    EXPECT_EQ(right->hoverIcon, 1);
    EXPECT_NE(right->tipTimer, 0u);
    headless().advance(PanelTipDelay - 1);
    EXPECT_NE(right->tipTimer, 0u); // not yet
    EXPECT_FALSE(TooltipWindow && IsWindowVisible(TooltipWindow));
    headless().advance(1);
    EXPECT_EQ(right->tipTimer, 0u); // shown, the timer done
    EXPECT_EQ(right->hoverIcon, 1);
    ASSERT_TRUE(TooltipWindow && IsWindowVisible(TooltipWindow));
    char text[80] = {};
    GetWindowText(TooltipWindow, text, sizeof text);
    EXPECT_STREQ(text, "Search ignored material");

    // Off the icons the tip goes; with tips off none starts.
    headless().mouse_move(platform::HeadlessBackend::to_screen(panels_[1], POINT{2, over.y}));
    headless().pump();
    EXPECT_EQ(right->hoverIcon, -1);
    EXPECT_FALSE(IsWindowVisible(TooltipWindow));
    DisplayOptions &= ~16;
    headless().mouse_move(platform::HeadlessBackend::to_screen(panels_[1], over));
    headless().pump();
    EXPECT_EQ(right->hoverIcon, -1);
    EXPECT_EQ(right->tipTimer, 0u);
    // The left panel offers no tips.
    DisplayOptions |= 16;
    headless().mouse_move(platform::HeadlessBackend::to_screen(panels_[0], RowPoint(0, 2, 200)));
    headless().pump();
    EXPECT_EQ(Panel(0)->hoverIcon, -1);
}

TEST_F(LogicPanelTest, RowsAndBracketRowsGoBackToThePoolAtEachRebuildAndAtClose)
{
    CQUERY* query = AOrBC();
    const std::int64_t before = PoolBlocksInUse;
    Open(query, 300, 200, false);
    const std::int64_t open = PoolBlocksInUse;
    for (int i = 0; i < 5; ++i) {
        SendMessage(panels_[0], NotifyOwnerMessage, PanelShowAndRepaint, 0);
        SendMessage(panels_[0], NotifyOwnerMessage, PanelForgetLayout, 0);
    }
    EXPECT_EQ(PoolBlocksInUse, open);
    DestroyWindow(panels_[0]);
    panels_[0] = nullptr;
    // The evaluable copy is the owner's; everything the panel made is back.
    CQUERY::Delete(owner_.evaluable);
    owner_.evaluable = nullptr;
    EXPECT_EQ(PoolBlocksInUse, before);
}

TEST_F(LogicPanelTest, WithoutAQueryThePanelIsEmpty)
{
    Open(nullptr, 200, 100, false);
    LogicPanel* left = Panel(0);
    EXPECT_EQ(left->panelRowCount, 0);
    EXPECT_EQ(left->currentNode, nullptr);
    EXPECT_EQ(left->contentWidth, DiagramIconWidth);
    SetFocus(panels_[0]);
    headless().press_key(VK_DOWN);
    headless().press_key(VK_SPACE);
    headless().pump();
    EXPECT_EQ(Commands(), std::vector<WPARAM>{577});
    InvalidateRect(panels_[0], nullptr, TRUE);
    UpdateWindow(panels_[0]);
}

TEST_F(LogicPanelTest, EscapeGoesToTheOwnerWhileASearchShowsItsProgress)
{
    Open(AOrBC());
    SetFocus(panels_[0]);
    headless().press_key(VK_ESCAPE);
    headless().pump();
    EXPECT_TRUE(Sent(WM_KEYDOWN).empty());
    ProgressDialog = CreateRecorder("Searching", WS_POPUP, 0, 0, 10, 10);
    headless().press_key(VK_ESCAPE);
    headless().pump();
    ASSERT_EQ(Sent(WM_KEYDOWN).size(), 1u);
    EXPECT_EQ(Sent(WM_KEYDOWN)[0].second, static_cast<WPARAM>(VK_ESCAPE));
    EXPECT_TRUE(Commands().empty());
    DestroyWindow(ProgressDialog);
    ProgressDialog = nullptr;
}

TEST_F(LogicPanelTest, DraggingTheGroundPansAndWithCtrlZooms)
{
    // Twelve leaves in a panel of five rows: it scrolls.
    std::vector<CQUERY*> leaves;
    for (int i = 0; i < 12; ++i)
        leaves.push_back(CQueryTest::FragmentLeaf("NP\n NPHD,N :{dog}\n").release());
    QueryPtr root =
        CQueryTest::Group(false, {leaves[0], leaves[1], leaves[2], leaves[3], leaves[4], leaves[5], leaves[6],
                                  leaves[7], leaves[8], leaves[9], leaves[10], leaves[11]});
    root->type = PropOperator;
    CQUERY::ResetLabels(root.get(), false, true);
    Open(root.release(), 200, 5 * 16, false);
    LogicPanel* left = Panel(0);
    ASSERT_GT(left->vScrollMax, 0);

    // Pressed right of a box and dragged up 40 pixels: the rows follow.
    const POINT ground{150, 60};
    const POINT start = platform::HeadlessBackend::to_screen(panels_[0], ground);
    headless().mouse_move(start);
    headless().mouse_button(platform::MouseButton::Left, true, start);
    headless().pump();
    EXPECT_EQ(DragMode, PanelPanMode);
    headless().mouse_move(POINT{start.x, start.y - 40});
    headless().pump();
    EXPECT_EQ(left->panelScrollY, 40);
    headless().mouse_button(platform::MouseButton::Left, false, POINT{start.x, start.y - 40});
    headless().pump();
    EXPECT_EQ(DragMode, 0);

    // With Ctrl (a while later: not a double click), ten pixels to the left
    // are two levels larger.
    headless().advance(1000);
    headless().key(VK_CONTROL, true);
    headless().mouse_move(start);
    headless().mouse_button(platform::MouseButton::Left, true, start);
    headless().pump();
    EXPECT_EQ(DragMode, PanelZoomMode);
    headless().mouse_move(POINT{start.x - 10, start.y});
    headless().pump();
    EXPECT_EQ(left->zoomLevel, 2);
    headless().mouse_button(platform::MouseButton::Left, false, POINT{start.x - 10, start.y});
    headless().key(VK_CONTROL, false);
    headless().pump();
    EXPECT_EQ(DragMode, 0);
    ASSERT_FALSE(Sent(PanelZoomMessage).empty());
    EXPECT_EQ(Sent(PanelZoomMessage).back().second, 2u);

    // The wheel scrolls too.
    SendMessage(panels_[0], PanelZoomMessage, PanelZoomReset, 0);
    SendMessage(panels_[0], WM_VSCROLL, SB_TOP, 0);
    headless().wheel(panels_[0], ground, -120);
    headless().pump();
    EXPECT_GT(left->panelScrollY, 0);
}

TEST_F(LogicPanelTest, ShiftWithAnArrowMovesTheCurrentElementThroughTheDragHooks)
{
    static std::vector<bool> moves;
    moves.clear();
    PanelDragHooks hooks;
    hooks.moveElement = [](LogicPanel*, bool down) { moves.push_back(down); };
    const PanelDragHooks saved = SetPanelDragHooks(hooks);
    Open(AOrBC());
    SetFocus(panels_[0]);
    SendMessage(panels_[0], PanelSelectRowMessage, 2, 0);
    headless().key(VK_SHIFT, true);
    headless().press_key(VK_DOWN);
    headless().press_key(VK_UP);
    headless().key(VK_SHIFT, false);
    headless().pump();
    EXPECT_EQ(moves, (std::vector<bool>{true, false}));
    EXPECT_EQ(Panel(0)->panelCurrentRow, 2); // the move is the hook's
    EXPECT_TRUE(Commands().empty());
    SetPanelDragHooks(saved);
}

TEST_F(LogicPanelTest, AnOwnerObjectGivesItsWindowAndLogicAndConfinesTheDrags)
{
    Open(AOrBC(), 300, 200, false);
    // As the Edit Node dialog attaches its logic copy: another window, zoom level 3.
    HWND dialog = CreateRecorder("Edit Node", WS_POPUP, 0, 0, 50, 50);
    QueryPtr logic(AOrBC());
    LogicPanelOwner owner{dialog, logic.get()};
    MessageLog::instance().clear();
    SendMessage(panels_[0], AttachPanelMessage, PanelOfOwnerObject | 3, reinterpret_cast<LPARAM>(&owner));
    LogicPanel* panel = Panel(0);
    EXPECT_EQ(panel->owner, dialog);
    EXPECT_EQ(panel->query, logic.get());
    EXPECT_EQ(panel->attachKind, PanelOfOwnerObject);
    EXPECT_EQ(panel->zoomLevel, 3);
    EXPECT_EQ(panel->confined, 1);
    // The new owner hears the selection, the old one nothing.
    bool told = false;
    for (const LoggedMessage& m : MessageLog::instance().entries())
        if (m.message == PanelSelectionMessage) {
            EXPECT_EQ(m.window, dialog);
            told = true;
        }
    EXPECT_TRUE(told);
    // Rows drawn unselected when the icons message says so; the style bit is kept.
    SendMessage(panels_[0], PanelIconsMessage, 2, 0);
    EXPECT_EQ(panel->showIcons, 0);
    EXPECT_EQ(panel->pictureStyle, 1);
    DestroyWindow(panels_[0]); // before the logic it shows goes
    panels_[0] = nullptr;
    DestroyWindow(dialog);
}
