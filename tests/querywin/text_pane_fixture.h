// text_pane_fixture.h: a stand-in tree window that holds a sentence text
// pane: it owns a sentence read from tree text, answers the pane's
// questions, and records the selections and keys the pane hands it. The
// windows' classes are registered as the program registers them, with the
// pane's procedure; the shared drawing resources and the font table exist.
#pragma once

#include "core/pool.h"
#include "corpus/grammar_files.h"
#include "corpus/tree_records.h"
#include "corpus/tree_test_support.h"
#include "corpus/word_class_ids.h"
#include "platform/cursors.h"
#include "platform/gdi.h"
#include "platform/gdi_window.h"
#include "platform/headless.h"
#include "platform/resources.h"
#include "querywin/line_layout.h"
#include "querywin/line_layout_walk.h"
#include "querywin/text_view.h"
#include "shell/draw_resources.h"
#include "shell/font_table.h"
#include "shell/services.h"
#include "shell/window_classes.h"
#include "shell/winmain.h"
#include "support/headless_test.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// The tree window the pane sees.
class HostTreeWindow : public TextViewOwner {
public:
    TreeNode* SentenceTree() override { return tree.get(); }
    int TextPaneFlags() override { return paneFlags; }
    bool SpeakerHighlighting() override { return speakers; }
    int Kind() override { return kind; }
    void SelectTreeNodeWithModifiers(TreeNode* node) override { selected.push_back(node); }
    void ChangeTreeSelection(TreeNode* first, TreeNode* last) override { ranges.emplace_back(first, last); }

    TreePtr tree;
    int paneFlags = 0;
    bool speakers = true;
    int kind = 0;
    std::vector<TreeNode*> selected;
    std::vector<std::pair<TreeNode*, TreeNode*>> ranges;
    std::vector<WPARAM> keys;
};

inline HostTreeWindow*& CurrentHost()
{
    static HostTreeWindow* host = nullptr;
    return host;
}
inline HWND& CurrentHostWindow()
{
    static HWND window = nullptr;
    return window;
}

inline LRESULT host_window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN && CurrentHost() && window == CurrentHostWindow())
        CurrentHost()->keys.push_back(wParam);
    return DefWindowProc(window, message, wParam, lParam);
}

inline TextViewOwner* host_lookup(HWND window)
{
    return window == CurrentHostWindow() ? CurrentHost() : nullptr;
}

class TextPaneFixture : public HeadlessTest {
protected:
    static constexpr const char* kHostClass = "VorlanTestTreeWindow";

    void SetUp() override
    {
        HeadlessTest::SetUp();
        PrepareProgram();
    }
    void TearDown() override
    {
        ReleaseProgram();
        HeadlessTest::TearDown();
    }

    // What the program has made before a tree window opens. Called again
    // after each fresh start of the platform.
    void PrepareProgram()
    {
        AppInstance = GetModuleHandle(nullptr);
        TakeStockObjects();
        CreateGdiResources();
        InitFontTable();
        ReadGrammarFiles(kSampleGrammarFolder.c_str(), kSampleGrammarFolder.c_str());
        CacheWordClassIds();
        BlankLineMode = false;
        ShellServices services;
        services.procedures.TextV = TextVWndProc;
        SetShellServices(services);
        RegisterWindowClasses();
        WNDCLASS wc{};
        wc.lpfnWndProc = host_window_proc;
        wc.hInstance = AppInstance;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
        wc.lpszClassName = kHostClass;
        RegisterClass(&wc);
        CurrentHost() = &host_;
        SetTextViewOwnerLookup(host_lookup);
    }
    void ReleaseProgram()
    {
        if (pane_ && IsWindow(pane_))
            DestroyWindow(CurrentHostWindow());
        pane_ = nullptr;
        CurrentHostWindow() = nullptr;
        CurrentHost() = nullptr;
        SetTextViewOwnerLookup(nullptr);
        SetShellServices({});
        host_.tree.reset();
        FreeAllTableFonts();
        DestroyGdiResources();
        DeleteObject(LightGreyPen);
        LightGreyPen = nullptr;
        FreeGrammarData();
        CacheWordClassIds();
    }

    // Reads the sentence into the host, finished as the loader finishes it.
    void SetSentence(const std::string& text)
    {
        host_.tree = ReadTreeText(text);
        host_.tree->ClearNumbers();
        FinishLoadedTree(host_.tree.get(), true);
    }

    // A tree window (top level, with a caption) with the pane filling its
    // client area of the size given.
    HWND OpenPane(int width, int height)
    {
        RECT frame{0, 0, width + GetSystemMetrics(SM_CXVSCROLL), height};
        AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
        HWND host = CreateWindow(kHostClass, "Sentence", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40, 40,
                                 frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                 AppInstance, nullptr);
        CurrentHostWindow() = host;
        RECT client{};
        GetClientRect(host, &client);
        pane_ = CreateWindow(TextPaneClass, nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, client.right,
                             client.bottom, host, nullptr, AppInstance, nullptr);
        ShowWindow(host, SW_SHOW);
        UpdateWindow(host);
        Pump();
        return pane_;
    }

    void Pump()
    {
        if (platform::Headless())
            platform::Headless()->pump();
    }

    TextViewState* State() const { return GetTextViewState(pane_); }

    // The word of the sentence with the text (the n-th such).
    WordRecord* WordOf(const char* text, int n = 0) const
    {
        for (WordRecord* w = host_.tree->FirstLeaf()->word; w; w = w->next)
            if (w->text && std::string(w->text) == text && n-- == 0)
                return w;
        ADD_FAILURE() << "no word " << text;
        return nullptr;
    }

    // Where the word stands in the pane, as the pane wraps and scrolls it:
    // a point inside its token; row gives its wrapped row.
    POINT PointOf(const WordRecord* word, int* row = nullptr) const
    {
        TextViewState* state = State();
        for (RowWalk walk(state->layout, state->client.right); walk; walk.next())
            if (walk.token().item() == word) {
                if (row)
                    *row = walk.row();
                const int line = walk.row() - state->firstLine;
                return POINT{walk.token().x() - walk.origin() + walk.token().width() / 2,
                             line * state->lineHeight + state->lineHeight / 2};
            }
        ADD_FAILURE() << "the word has no token";
        return POINT{-1, -1};
    }

    // A point of the pane that is on no word: after the last token of row 0.
    POINT GapPoint() const
    {
        TextViewState* state = State();
        int end = 0;
        for (RowWalk walk(state->layout, state->client.right); walk && walk.row() == 0; walk.next())
            end = walk.token().right() - walk.origin();
        return POINT{end + 3, state->lineHeight / 2};
    }

    HostTreeWindow host_;
    HWND pane_ = nullptr;
};

// Two clauses joined by "and", with a speaker's marker.
inline const std::string kTwoClauses = "PU,CL\n"
                                       "[<#12:3:B>]\n"
                                       " CJ,CL\n"
                                       "  SU,NP {Brown}\n"
                                       "  VB,VP {plays}\n"
                                       "  OD,NP {it}\n"
                                       " COOR,CONJUNC {and}\n"
                                       " CJ,CL\n"
                                       "  SU,NP {Okafor}\n"
                                       "  VB,VP {turns}\n";

// A long sentence of the speaker given by the marker: "w1 w2 ... wN".
inline std::string LongSentence(int words, const std::string& marker = "<#7:1:C>")
{
    std::string text = "PU,CL\n[" + marker + "]\n";
    for (int i = 1; i <= words; ++i)
        text += " A,ADV {word" + std::to_string(i) + "}\n";
    return text;
}

// A paragraph's first sentence of a speaker as a reader sees it: the
// paragraph glyph, punctuation joined to its words, the end glyph.
inline std::string ParagraphSentence()
{
    std::string text = "PU,CL\n[<p> <#7:2:E>]\n";
    for (const char* word :
         {"When", "the",     "ferry",      "finally", "reached", "the",      "harbour", ",",    "most",
          "of",   "the",     "passengers", "had",     "already", "gathered", "their",   "bags", "and",
          "were", "waiting", "by",         "the",     "rail",    "in",       "the",     "rain", "."}) {
        const bool stop = std::string(word) == "," || std::string(word) == ".";
        text += std::string(stop ? " PUNCT,PUNC {" : " A,ADV {") + word + "}\n";
    }
    return text + "[</#>]\n";
}
