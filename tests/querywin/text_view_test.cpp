// The sentence text pane under a tree window: one line and no scroll drag
// for a sentence that fits, wrapped lines scrolled by dragging, the wheel
// and the scroll bar, the speaker's background, a word pressed selecting its
// node and a drag across clauses selecting the two sibling subtrees, keys
// handed to the tree window, and the selection underlined and scrolled into
// view.
#include "text_pane_fixture.h"

#include "platform/scrollbar.h"
#include "querywin/text_fonts.h"
#include "shell/window_routines.h"
#include "support/gdi_canvas.h"
#include "support/screenshots.h"

namespace {

using platform::Headless;
using platform::MouseButton;

class TextPane : public TextPaneFixture {
protected:
    void Press(POINT client) { Input(client, true); }
    void Release(POINT client) { Input(client, false); }
    void MoveTo(POINT client)
    {
        Headless()->mouse_move(platform::HeadlessBackend::to_screen(pane_, client));
        Pump();
    }
    void Input(POINT client, bool down)
    {
        const POINT screen = platform::HeadlessBackend::to_screen(pane_, client);
        Headless()->mouse_move(screen);
        Headless()->mouse_button(MouseButton::Left, down, screen);
        Pump();
    }
    // The colour the pane shows at a point of its client area.
    COLORREF PaneColour(POINT client)
    {
        HDC dc = GetDC(pane_);
        const COLORREF colour = GetPixel(dc, client.x, client.y);
        ReleaseDC(pane_, dc);
        return colour;
    }
};

TEST_F(TextPane, AFittingSentenceHasOneLineAndNoScrollDrag)
{
    SetSentence(kTwoClauses);
    OpenPane(600, 60);
    TextViewState* state = State();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->lineCount, 1);
    EXPECT_EQ(state->visibleLines, 60 / TextViewLineHeight);
    EXPECT_EQ(state->scrollMaximum, 0);
    EXPECT_EQ(state->lineHeight, 21);
    EXPECT_EQ(state->baseline, 17);
    EXPECT_EQ(state->textFlags, TextFlagIgnored | TextFlagAdditions);

    Press(GapPoint());
    EXPECT_EQ(DragMode, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    Release(GapPoint());
    EXPECT_TRUE(host_.selected.empty());
}

TEST_F(TextPane, ALongSentenceWrapsAndADragOffTheWordsScrollsIt)
{
    SetSentence(LongSentence(40));
    OpenPane(240, 2 * TextViewLineHeight);
    TextViewState* state = State();
    ASSERT_GT(state->lineCount, 4);
    EXPECT_EQ(state->visibleLines, 2);
    EXPECT_EQ(state->scrollMaximum, state->lineCount - 2);
    int range_min = -1, range_max = -1;
    GetScrollRange(pane_, SB_VERT, &range_min, &range_max);
    EXPECT_EQ(range_max, state->scrollMaximum);

    const POINT gap = GapPoint();
    Press(gap);
    EXPECT_EQ(DragMode, TextViewScrollDrag);
    EXPECT_EQ(GetCapture(), pane_);
    // Dragging up by two lines shows the text two lines further on.
    MoveTo(POINT{gap.x, gap.y - 2 * TextViewLineHeight});
    EXPECT_EQ(state->firstLine, 2);
    EXPECT_EQ(GetScrollPos(pane_, SB_VERT), 2);
    MoveTo(POINT{gap.x, gap.y + 10 * TextViewLineHeight}); // never above the top
    EXPECT_EQ(state->firstLine, 0);
    Release(gap);
    EXPECT_EQ(DragMode, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(host_.selected.empty());
}

TEST_F(TextPane, TheWheelAndTheScrollBarScrollByLinesAndPages)
{
    SetSentence(LongSentence(40));
    OpenPane(240, 2 * TextViewLineHeight);
    TextViewState* state = State();
    SetFocus(pane_); // the wheel turns the window with the focus
    Headless()->wheel(pane_, POINT{20, 10}, -120);
    Pump();
    EXPECT_EQ(state->firstLine, 1);
    SendMessage(pane_, WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(state->firstLine, 3);
    SendMessage(pane_, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(state->firstLine, state->scrollMaximum);
    SendMessage(pane_, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 1), 0);
    EXPECT_EQ(state->firstLine, 1);
    SendMessage(pane_, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(state->firstLine, 0);
    SendMessage(pane_, WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(state->firstLine, 0);
}

TEST_F(TextPane, TheBackgroundIsTheSpeakersColour)
{
    struct Case {
        const char* name;
        std::string marker;
        bool speakers;
        int kind;
        int colour;
    };
    const Case cases[] = {
        {"highlighting off", "<#12:3:B>", false, 0, 1},
        {"a speaker letter", "<#12:3:B>", true, 0, SpeakerColourIndex(3)},
        {"a marker that carries no colour", "<#X12:3:B>", true, 0, 0},
        {"no speaker letter", "<#12:3>", true, 0, 1},
        {"a fragment", "<#12:3:B>", true, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestartHeadless();
        ReleaseProgram();
        PrepareProgram();
        SetSentence(LongSentence(3, c.marker));
        host_.speakers = c.speakers;
        host_.kind = c.kind;
        OpenPane(300, 42);
        EXPECT_EQ(State()->backgroundColour, c.colour);
        const COLORREF shown = PaneColour(POINT{295, 38});
        EXPECT_EQ(shown, c.colour == 0 ? RGB(255, 255, 255) : SpeakerColours[c.colour]);
    }
}

TEST_F(TextPane, APressedWordSelectsItsNodeAndADragAcrossClausesTheirTwoSubtrees)
{
    SetSentence(kTwoClauses);
    OpenPane(600, 60);
    WordRecord* plays = WordOf("plays");
    WordRecord* turns = WordOf("turns");
    Press(PointOf(plays));
    ASSERT_EQ(host_.selected.size(), 1u);
    EXPECT_EQ(host_.selected[0], plays->leaf);
    EXPECT_EQ(DragMode, TextViewWordDrag);
    EXPECT_EQ(GetCapture(), pane_);
    EXPECT_EQ(GetFocus(), pane_);

    // Within the same clause nothing changes yet; into the next clause the
    // two clauses are selected, as siblings under the sentence.
    MoveTo(PointOf(WordOf("it")));
    ASSERT_EQ(host_.ranges.size(), 1u);
    EXPECT_EQ(host_.ranges[0].first, plays->leaf);
    EXPECT_EQ(host_.ranges[0].second, WordOf("it")->leaf);
    MoveTo(PointOf(turns));
    ASSERT_EQ(host_.ranges.size(), 2u);
    TreeNode* first = host_.ranges[1].first;
    TreeNode* last = host_.ranges[1].second;
    EXPECT_EQ(first, plays->leaf->parent);
    EXPECT_EQ(last, turns->leaf->parent);
    EXPECT_EQ(first->parent, last->parent);
    EXPECT_EQ(first->parent, host_.tree.get());
    Release(PointOf(turns));
    EXPECT_EQ(host_.ranges.size(), 2u); // the same pair is not asked for again
    EXPECT_EQ(DragMode, 0);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(TextPane, KeysTypedInThePaneReachTheTreeWindow)
{
    SetSentence(kTwoClauses);
    OpenPane(600, 60);
    SetFocus(pane_);
    Headless()->press_key(VK_RIGHT);
    Pump();
    ASSERT_EQ(host_.keys.size(), 1u);
    EXPECT_EQ(host_.keys[0], static_cast<WPARAM>(VK_RIGHT));
}

TEST_F(TextPane, TheSelectionIsUnderlinedAndScrolledIntoView)
{
    SetSentence(LongSentence(40));
    OpenPane(240, 2 * TextViewLineHeight);
    TextViewState* state = State();
    WordRecord* from = WordOf("word30");
    WordRecord* to = WordOf("word32");
    int row = 0;
    PointOf(from, &row);
    ASSERT_GE(row, 3);
    SetTextViewHighlight(state, from, to);
    Pump();
    EXPECT_LE(state->firstLine, row);
    EXPECT_GT(state->firstLine + state->visibleLines, row);
    // The bar under the first word of the range, none under the word before it.
    const POINT at = PointOf(from);
    const int bar_y = (at.y / state->lineHeight + 1) * state->lineHeight;
    EXPECT_EQ(PaneColour(POINT{at.x, bar_y}), SelectionColour);
    int before_row = 0;
    const POINT before = PointOf(WordOf("word29"), &before_row);
    if (before_row >= state->firstLine) {
        EXPECT_NE(PaneColour(POINT{before.x, bar_y}), SelectionColour);
    }

    // A range from the first word scrolls back to the top.
    SetTextViewHighlight(state, WordOf("word1"), WordOf("word2"));
    Pump();
    EXPECT_EQ(state->firstLine, 0);
}

TEST_F(TextPane, TheTextPaneOnScreen)
{
    SetSentence(ParagraphSentence());
    OpenPane(360, 4 * TextViewLineHeight);
    SetTextViewHighlight(State(), WordOf("most"), WordOf("were"));
    Pump();
    EXPECT_GE(State()->lineCount, 2);
    SaveScreenshot(pane_, "text-pane");
}

} // namespace
