// tree_window_fixture.h: the program started headless on the sample corpus
// with the tree windows installed, and a stand-in query window: a document
// of kind 3 whose current row (location, position, tree) the test sets. The
// frame's own commands open the tree windows (561 the spy viewer of the row,
// 564 a new fragment), as a user's menu choice would.
#pragma once

#include "../shell/shell_program.h"

#include "core/pool.h"
#include "corpus/sentence_position.h"
#include "corpus/tree_node.h"
#include "corpus/tree_test_support.h"
#include "corpus/user_options.h"
#include "platform/mdi.h"
#include "query/highlight.h"
#include "querywin/text_view.h"
#include "shell/frame_window.h"
#include "shell/services.h"
#include "shell/window_kinds.h"
#include "shell/winmain.h"
#include "treewin/editable_node.h"
#include "treewin/query_link.h"
#include "treewin/tree_drawing.h"
#include "treewin/tree_services.h"
#include "treewin/tree_window.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

// A small sentence of the sample grammar: two coordinated clauses.
inline const char* const kTwoClauses = "[<#2:1:A>]\n"
                                       "PU,CL(main,coordn)\n"
                                       " CJ,CL(main)\n"
                                       "  SU,NP\n"
                                       "   NPHD,N(prop,sing) {Brown}\n"
                                       "  VB,VP\n"
                                       "   MVB,V(pres) {plays}\n"
                                       "   OD,NP\n"
                                       "    NPHD,PRON(pers) {it}\n"
                                       "   A,AVP\n"
                                       "    AVHD,ADV(ge) {forward}\n"
                                       " COOR,CONJUNC(coord) {and}\n"
                                       " CJ,CL(main)\n"
                                       "  SU,NP\n"
                                       "   NPHD,PRON(pers) {he}\n"
                                       "  VB,VP\n"
                                       "   MVB,V(edp) {scored}\n"
                                       " PUNCT,PUNC(per) {.}\n";

// The stand-in query window's current row.
struct RowDouble {
    HWND window = nullptr;
    std::string location = "S1A-001 <#2:1:A>";
    SentencePosition position = MakeSentencePosition(1, 2);
    TreeNode* tree = nullptr;
    int viewOptions = 3; // matches highlighted
    int textFlags = 7;
    int setTextFlags = -1;
    int rowHighlightToggles = 0;
};
inline RowDouble g_row;

inline HWND row_window_double() { return g_row.window; }
inline TreeNode* row_tree_double(HWND) { return g_row.tree; }
inline bool row_double(HWND window, char* location, std::size_t size, SentencePosition* position)
{
    if (window != g_row.window)
        return false;
    std::snprintf(location, size, "%s", g_row.location.c_str());
    *position = g_row.position;
    return true;
}
inline int view_option_double(HWND, int index)
{
    if (index == QueryViewMatchOptions)
        return g_row.viewOptions;
    if (index == QueryViewSpeakerHighlight)
        return 1;
    return index == QueryViewTextOptions ? g_row.textFlags : 0;
}
inline void set_text_flags_double(HWND, int flags) { g_row.setTextFlags = flags; }
inline void toggle_row_highlight_double(HWND) { ++g_row.rowHighlightToggles; }

class TreeWindowProgram : public ShellProgram {
protected:
    void SetUp() override
    {
        ShellProgram::SetUp();
#ifndef VORLAN_SAMPLE_CORPUS
        GTEST_SKIP() << "the sample corpus is not built";
#endif
        saved_ = {TreeOrientation, TreeJustification, TreeArcs, TreeBoxes, TreeLabelParts};
        TreeOrientation = OrientLeft;
        TreeJustification = JustifyFirst;
        TreeArcs = LinesAngled;
        TreeBoxes = BoxLarge;
        TreeLabelParts = 7;
        SetBoxSizeFractions(TreeBoxes);
        g_row = RowDouble{};
        InstallTreeDrawingServices();
        ShellServices services;
        services.procedures.TextV = TextVWndProc;
        InstallTreeWindowServices(services);
        services.lastActiveQueryWindow = row_window_double;
        services.currentRowTree = row_tree_double;
        SetShellServices(services);
        QueryLinkServices link;
        link.currentRow = row_double;
        link.viewOption = view_option_double;
        link.setTextOptionFlags = set_text_flags_double;
        link.toggleRowHighlight = toggle_row_highlight_double;
        SetQueryLinkServices(link);
        ASSERT_TRUE(Start());
        // Positions take the corpus's split of text and sentence bits.
        g_row.position = MakeSentencePosition(1, 2);
    }

    void TearDown() override
    {
        Stop();
        SetQueryLinkServices({});
        rows_.clear();
        g_row = RowDouble{};
        TreeOrientation = saved_[0];
        TreeJustification = saved_[1];
        TreeArcs = saved_[2];
        TreeBoxes = saved_[3];
        TreeLabelParts = saved_[4];
        SetBoxSizeFractions(TreeBoxes);
        ShellProgram::TearDown();
    }

    // A tree of the sample grammar, kept until the test ends.
    TreeNode* tree(const std::string& text)
    {
        rows_.push_back(ReadTreeText(text));
        return rows_.back().get();
    }

    // The stand-in query window, its row showing the tree.
    HWND query_window(TreeNode* row)
    {
        if (!g_row.window || !IsWindow(g_row.window))
            g_row.window = CreateTestDocument(MdiClientWindow, QueryWindowKind, "Query");
        g_row.tree = row;
        return g_row.window;
    }

    // Space on the query window's row: the spy viewer of its tree.
    HWND open_spy(TreeNode* row)
    {
        query_window(row);
        SendMessage(::FrameWindow, WM_COMMAND, 561, 0);
        Pump();
        return active();
    }

    // New QTF: an empty fragment in a new fragment editor.
    HWND open_new_fragment()
    {
        SendMessage(::FrameWindow, WM_COMMAND, 564, 0);
        Pump();
        return active();
    }

    static HWND active()
    {
        return reinterpret_cast<HWND>(SendMessage(MdiClientWindow, WM_MDIGETACTIVE, 0, 0));
    }

    static std::string title(HWND window)
    {
        char text[400] = {};
        GetWindowText(window, text, sizeof text);
        return text;
    }

    // Marks the node and its subtree as a hit of the first query.
    static void match(TreeNode* node)
    {
        MarkMatchedNode(node, 0, 3, 0);
        for (TreeNode* c = node->firstChild; c; c = c->nextSibling)
            match(c);
    }

    static TreeNode* child(TreeNode* node, std::initializer_list<int> path)
    {
        for (int index : path) {
            node = node->firstChild;
            for (int i = 0; node && i < index; ++i)
                node = node->nextSibling;
        }
        return node;
    }

    static EditableNode* at(EditableNode* node, std::initializer_list<int> path)
    {
        return static_cast<EditableNode*>(child(node, path));
    }

private:
    std::vector<TreePtr> rows_;
    std::array<int, 5> saved_{};
};
