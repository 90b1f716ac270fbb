// query_window_program.h: the program started headless on a copy of the
// sample corpus, with the query windows, the result registry, the search
// driver and the index stage installed as the program installs them; query
// windows are opened through the frame's own way (OpenQueryWindow) and their
// searches run by the program's message loop.
#pragma once

#include "core/pool.h"
#include "core/services.h"
#include "corpus/corpus_sets.h"
#include "corpus/hitset.h"
#include "corpus/services.h"
#include "corpus/tree_cache.h"
#include "corpus/tree_node.h"
#include "corpus/tree_reader.h"
#include "corpus/user_options.h"
#include "platform/desktop_open.h"
#include "platform/gdi_objects.h"
#include "platform/headless.h"
#include "query/cquery.h"
#include "query/index_stage_services.h"
#include "query/query_registry.h"
#include "query/search_job.h"
#include "querywin/logic_panel.h"
#include "querywin/match_set.h"
#include "querywin/query_window.h"
#include "querywin/querywin_services.h"
#include "querywin/text_view.h"
#include "shell/frame_window.h"
#include "shell/screen_fonts.h"
#include "shell/services.h"
#include "shell/window_kinds.h"
#include "shell/winmain.h"
#include "support/headless_test.h"
#include "support/temp_folder.h"
#include "treewin/tree_services.h"
#include "treewin/tree_window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// A fragment leaf from its tree text (lines "FUNC,CAT ..." indented by one
// blank a level).
inline CQUERY* FragmentLeaf(const std::string& text)
{
    std::string copy = text;
    if (copy.empty() || copy.back() != '\n')
        copy += '\n';
    std::FILE* file = fmemopen(copy.data(), copy.size(), "r");
    if (!file)
        return nullptr;
    TreeNode* root = TreeNode::NewCleared();
    if (root)
        ReadTree(root, file, TreeModeFragment);
    std::fclose(file);
    return root ? CQUERY::ConstructLeaf(QueryFragment, nullptr, root, FragmentTree) : nullptr;
}

// A selection list with no units.
inline CQUERY* SelectionLeaf(const char* label)
{
    return CQUERY::ConstructLeaf(QuerySelectionList, label, nullptr, SelectionListField);
}

// An operator over the leaves, joined by and (or by or), the root taking them.
inline CQUERY* JoinLeaves(std::vector<CQUERY*> leaves, bool conjunction)
{
    auto* root = static_cast<CQUERY*>(leaves.front()->Create());
    root->type = PropOperator;
    for (CQUERY* leaf : leaves) {
        ABSTREE::AppendChild(root, leaf);
        if (conjunction)
            leaf->flags |= PropAnd;
        else
            leaf->flags &= ~PropAnd;
    }
    return root;
}

// A sorted list of (unit, count) of a hit set.
inline std::vector<std::pair<SentencePosition, std::uint32_t>> SetEntries(const HitSetChunk* set)
{
    std::vector<std::pair<SentencePosition, std::uint32_t>> entries;
    for (const HitSetChunk* chunk = set; chunk; chunk = chunk->next)
        for (std::uint32_t i = 0; i < chunk->used; ++i)
            entries.emplace_back(chunk->positions[i], chunk->counts[i]);
    return entries;
}

class QueryWindowProgram : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
#ifndef VORLAN_SAMPLE_CORPUS
        GTEST_SKIP() << "the sample corpus is not built";
#else
        platform::ResetDesktopOpener({platform::DesktopOpener::Kind::Record, {}});
        std::filesystem::copy(VORLAN_SAMPLE_CORPUS, corpus_, std::filesystem::copy_options::recursive);
        std::filesystem::copy(std::filesystem::path(VORLAN_SOURCE_DIR) / "resources" / "help",
                              corpus_ / "help");
        InstallScreenFontService();
        InstallTreeDrawingServices();
        // The windows' classes as the program gives them their procedures:
        // the logic panels, the text pane and the tree windows (a row's spy).
        ShellServices services = InstalledShellServices();
        services.procedures.CQueryV = CQueryVWndProc;
        services.procedures.TextV = TextVWndProc;
        InstallTreeWindowServices(services);
        SetShellServices(services);
        InstallQueryWindowServices();
        InstallQueryRegistry();
        InstallSearchDriver();
        ConnectIndexStage();
        std::string line = "-" + corpus_.string();
        // The start-up box loads the corpus, then the user closes it.
        headless().expect_modal({103, "About VORLAN III"},
                                [](HWND dialog) { PostMessage(dialog, WM_COMMAND, IDOK, 0); });
        started_ = StartProgram(GetModuleHandle(nullptr), nullptr, line.data(), SW_SHOWNORMAL);
        ASSERT_TRUE(started_);
        headless().pump();
#endif
    }

    void TearDown() override
    {
        if (started_)
            ShutDownProgram();
        started_ = false;
        SetShellServices({});
        SetErrorBoxService(nullptr);
        SetFrameCommandService(nullptr);
        SetShiftKeyDownService(nullptr);
        SavedViewOptions = ViewOptions{0, 0, 0, 0, 0, 0, 120, 3, 64, 0, 0, 0, 4, 2, 0.5f};
        DisplayOptions = 115;
        HeadlessTest::TearDown();
    }

    // A query window for the query, laid out and painted.
    HWND Open(CQUERY* query)
    {
        HWND window = OpenQueryWindow(query, 0);
        headless().pump();
        return window;
    }

    static QueryWindowState* State(HWND window) { return QueryWindowStateOf(window); }

    // The program's loop until no search runs and the queue is empty.
    void RunSearches()
    {
        headless().set_idle_handler([] { PostQuitMessage(0); });
        RunMessageLoop();
        headless().set_idle_handler(nullptr);
        headless().pump();
    }

    // One search step, then everything the step posted.
    bool Step()
    {
        if (!SearchJobPointer)
            return false;
        if (SearchStep()) {
            DeleteSearchJob(SearchJobPointer);
        }
        headless().pump();
        return SearchJobPointer != nullptr;
    }

    // Announces a selection list's change of one unit to every window, as
    // the Select Unit command does (through the frame).
    static void SetSelection(CQUERY* leaf, SentencePosition unit, bool member)
    {
        QueryResult* record = leaf->record;
        ASSERT_NE(record, nullptr);
        SetTreeInResult(record, unit, member);
        record->lastUnit = unit;
        record->lastCount = member ? 1 : 0;
        SendMessage(FrameWindow, SearchHitMessage, 0, reinterpret_cast<LPARAM>(record));
    }

    // Every sentence of the corpus.
    static std::vector<SentencePosition> CorpusUnits()
    {
        std::uint32_t count = 0;
        HitSetChunk* all = ReadCorpusUniverseSet(count);
        std::vector<SentencePosition> units;
        for (const auto& [unit, n] : SetEntries(all))
            units.push_back(unit);
        DeleteHitSet(all);
        return units;
    }

    TempFolder cwd_{TempFolder::Enter::Yes};
    std::filesystem::path corpus_ = cwd_.path() / "corpus";
    bool started_ = false;
};
