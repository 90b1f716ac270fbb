// logic_panel_fixture.h: logic panels on a headless window kernel: the
// sample grammar, the screen fonts and the shell's drawing objects, the
// diagram's services (the tree windows' fragment pictures among them), and
// an owner window that holds the two panels of a query window and records
// what they send it.
#pragma once

#include "query/cquery_test_support.h"

#include "core/pool.h"
#include "corpus/user_options.h"
#include "platform/gdi.h"
#include "platform/gdi_window.h"
#include "platform/headless.h"
#include "query/cquery_diagram.h"
#include "query/query_registry_services.h"
#include "querywin/logic_panel.h"
#include "shell/own_controls.h"
#include "shell/screen_fonts.h"
#include "shell/services.h"
#include "shell/tip_popups.h"
#include "shell/window_classes.h"
#include "shell/window_kinds.h"
#include "shell/window_routines.h"
#include "shell/winmain.h"
#include "support/headless_test.h"
#include "support/message_recorder.h"
#include "support/shell_drawing_resources.h"
#include "support/temp_folder.h"
#include "treewin/tree_services.h"

#include <filesystem>
#include <vector>

// What a query window hands its panels: its window, its query and the
// evaluable copy (read through the panel's query-window access).
struct TestQueryWindow {
    HWND window = nullptr;
    CQUERY* query = nullptr;
    CQUERY* evaluable = nullptr;
};

class LogicPanelTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        ReadGrammarFiles(kSampleGrammarFolder.c_str(), kSampleGrammarFolder.c_str());
        CacheWordClassIds();
        savedSearch_ = NewQueryOptionWord();
        savedShow_ = ShowInQueryEditor;
        savedDisplay_ = DisplayOptions;
        savedOrientation_ = TreeOrientation;
        SetNewQueryOptionWord(1);
        ShowInQueryEditor = 1;
        TreeOrientation = 0;
#ifdef VORLAN_SCREEN_FON
        if (std::filesystem::exists(VORLAN_SCREEN_FON))
            std::filesystem::copy_file(VORLAN_SCREEN_FON, cwd_.path() / ScreenFontFileName);
#endif
        ShellServices shell = InstalledShellServices();
        shell.procedures.CQueryV = CQueryVWndProc;
        savedShell_ = SetShellServices(shell);
        MakeResources();
        savedQuery_ = SetCQueryServices(CQueryServices{});
        SetCQueryServices(savedQuery_);
        savedExpression_ = SetExpressionServices(ExpressionServices{});
        SetExpressionServices(savedExpression_);
        savedDiagram_ = SetDiagramServices(DiagramServices{});
        SetDiagramServices(savedDiagram_);
        savedRegistry_ = SetQueryRegistryServices(QueryRegistryServices{});
        SetQueryRegistryServices(savedRegistry_);
        InstallTreeDrawingServices();
        InstallLogicDiagramServices();
        savedAccess_ = SetPanelQueryWindowAccess(
            {[](void* state) { return static_cast<TestQueryWindow*>(state)->window; },
             [](void* state, int mode) {
                 auto* w = static_cast<TestQueryWindow*>(state);
                 return mode == 0 ? w->query : w->evaluable;
             }});

        MessageLog::instance().clear();
    }
    void TearDown() override
    {
        Close();
        SetPanelQueryWindowAccess(savedAccess_);
        SetQueryRegistryServices(savedRegistry_);
        SetDiagramServices(savedDiagram_);
        SetExpressionServices(savedExpression_);
        SetCQueryServices(savedQuery_);
        FreeResources();
        SetShellServices(savedShell_);
        SetNewQueryOptionWord(savedSearch_);
        ShowInQueryEditor = savedShow_;
        DisplayOptions = savedDisplay_;
        TreeOrientation = savedOrientation_;
        FreeGrammarData();
        CacheWordClassIds();
        HeadlessTest::TearDown();
    }

    // The screen fonts, the shell's drawing objects and the window classes,
    // made on the window kernel installed now.
    static void MakeResources()
    {
        LoadScreenFonts();
        MakeShellDrawingResources();
        RegisterBorControlClasses(); // the dark-grey pen of the tree lines
        TooltipWindow = nullptr;     // a tip of an earlier kernel is gone with it
        RegisterWindowClasses();     // the panels' class and the tooltip's among them
        RegisterRecorderClasses();
    }
    static void FreeResources()
    {
        DestroyTooltipPopup();
        FreeBorControlResources();
        ReleaseShellDrawingResources();
        FreeScreenFonts();
    }
    // Closes the owner with its panels and frees its queries.
    void Close()
    {
        if (owner_.window)
            DestroyWindow(owner_.window);
        CQUERY::Delete(owner_.query);
        CQUERY::Delete(owner_.evaluable);
        owner_ = {};
        panels_[0] = panels_[1] = nullptr;
    }

    // "(a and b) or c" of three fragment leaves as the query window keeps
    // it: operators labelled with brackets; its evaluable copy with glyphs.
    static CQUERY* AOrBC()
    {
        CQUERY* a =
            CQueryTest::FragmentLeaf("CL\n SU,NP\n  NPHD,N :{dog}\n VB,VP\n  MVB,V :{bark*}\n").release();
        CQUERY* b = CQueryTest::FragmentLeaf("NP\n DTP\n NPHD,N :{cat}\n").release();
        CQUERY* c = CQueryTest::FragmentLeaf("PP\n P,PREP :{with}\n PC,NP\n").release();
        QueryPtr group = CQueryTest::Group(true, {a, b});
        group->type = PropOperator;
        QueryPtr root = CQueryTest::Group(false, {group.release(), c});
        root->type = PropOperator;
        CQUERY::ResetLabels(root.get(), false, true);
        return root.release();
    }
    static CQUERY* Evaluable(const CQUERY* query)
    {
        CQUERY* copy = query ? CQUERY::CopySimplified(query) : nullptr;
        if (copy)
            CQUERY::ResetLabels(copy, true, true);
        return copy;
    }

    // The owner (a recorder) with the two panels side by side, attached as
    // a query window's; `width` each, or only the left one when `right` is false.
    // Without `pump` the messages wait for the caller's loop.
    void Open(CQUERY* query, int width = 300, int height = 200, bool right = true, bool pump = true)
    {
        owner_.query = query;
        owner_.evaluable = Evaluable(query);
        owner_.window =
            CreateRecorder("Query", WS_POPUP | WS_VISIBLE, 20, 20, right ? 2 * width + 4 : width, height,
                           nullptr, 0, [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
                               if (message == WM_ERASEBKGND)
                                   return 1;
                               return std::nullopt;
                           });
        for (int i = 0; i < (right ? 2 : 1); ++i) {
            panels_[i] = CreateWindowEx(
                0, LogicPanelClass, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, i * (width + 4), 0, width, height,
                owner_.window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(80 + i)), nullptr, nullptr);
            SendMessage(panels_[i], AttachPanelMessage, 0, reinterpret_cast<LPARAM>(&owner_));
        }
        UpdateWindow(owner_.window);
        if (pump)
            headless().pump();
        MessageLog::instance().clear();
    }

    LogicPanel* Panel(int i) const { return GetLogicPanel(panels_[i]); }

    // What the owner was sent since the log was cleared: (message, wParam).
    std::vector<std::pair<UINT, WPARAM>> Sent(UINT only) const
    {
        std::vector<std::pair<UINT, WPARAM>> out;
        for (const LoggedMessage& m : MessageLog::instance().entries())
            if (m.window == owner_.window && m.message == only)
                out.emplace_back(m.message, m.wparam);
        return out;
    }
    std::vector<WPARAM> Commands() const
    {
        std::vector<WPARAM> out;
        for (const auto& [message, wparam] : Sent(WM_COMMAND))
            out.push_back(wparam);
        return out;
    }

    // The client point of a row's box (its left edge + dx, its middle).
    POINT RowPoint(int panel, int row, int dx = 2) const
    {
        const CQUERY* node = Panel(panel)->rows[row];
        return POINT{node->rect.left + dx, (node->rect.top + node->rect.bottom) / 2};
    }

    TestQueryWindow owner_;
    HWND panels_[2] = {};
    TempFolder cwd_{TempFolder::Enter::Yes};

private:
    int savedSearch_ = 1, savedShow_ = 0, savedDisplay_ = 0, savedOrientation_ = 0;
    CQueryServices savedQuery_;
    ExpressionServices savedExpression_;
    DiagramServices savedDiagram_;
    QueryRegistryServices savedRegistry_;
    PanelQueryWindowAccess savedAccess_;
    ShellServices savedShell_;
};
