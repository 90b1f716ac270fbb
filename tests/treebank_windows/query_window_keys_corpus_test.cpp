// The query window on the benchmark corpus, while its search finds every
// sentence: keys posted to the window are answered by the program's loop
// before its next search step, however fast the hits come, and a search
// stopped and continued by the keys ends with every sentence found.
#include "support/program_on_corpus.h"

#include "corpus/tree_node.h"
#include "corpus/tree_reader.h"
#include "platform/mdi.h"
#include "query/cquery.h"
#include "querywin/query_menus.h"
#include "querywin/query_window.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <string>

namespace {

constexpr std::uint32_t kCorpusSentences = 35466;

// Every sentence holds a node that is not a noun phrase.
CQUERY* every_sentence_leaf()
{
    std::string text = "~NP\n";
    std::FILE* file = fmemopen(text.data(), text.size(), "r");
    if (!file)
        return nullptr;
    TreeNode* root = TreeNode::NewCleared();
    if (root)
        ReadTree(root, file, TreeModeFragment);
    std::fclose(file);
    return root ? CQUERY::ConstructLeaf(QueryFragment, nullptr, root, FragmentTree) : nullptr;
}

// One search step as the loop takes it, then what the step posted.
void step()
{
    if (SearchJobPointer && SearchStep()) {
        DeleteSearchJob(SearchJobPointer);
        SearchJobPointer = nullptr;
    }
    platform::Headless()->pump();
}

// The program's own loop until nothing is left to do.
void run_loop()
{
    platform::Headless()->set_idle_handler([] { PostQuitMessage(0); });
    RunMessageLoop();
    platform::Headless()->set_idle_handler(nullptr);
    platform::Headless()->pump();
}

std::string title(HWND window)
{
    char text[512] = {};
    GetWindowText(window, text, sizeof text);
    return text;
}

TEST(QueryWindowOnCorpus, KeysPostedWhileEverySentenceIsFoundAreAnsweredBetweenSteps)
{
    // The corpus the run built, or the one the environment names (a clone
    // without the treebanks names an empty folder, and the test skips).
    const char* named = std::getenv("VORLAN_BENCH_CORPUS");
    std::string why;
    if (!StartProgramOnCorpus(named ? named : VORLAN_BENCH_CORPUS, 1024, 768, why))
        GTEST_SKIP() << why;
    HWND window = OpenQueryWindow(every_sentence_leaf(), 0);
    ASSERT_NE(window, nullptr);
    SendMessage(MdiClientWindow, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(window), 0);
    platform::Headless()->pump();
    QueryWindowState* state = QueryWindowStateOf(window);
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(state->runningLeaves);

    // Three times: hits pour in for a while, then Escape is posted (as a key
    // the user pressed) and the loop runs. The key stops the search before
    // another step: not one more sentence comes.
    std::uint32_t previous = 0;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        for (int i = 0; i < 2000 && SearchJobPointer; ++i)
            step();
        const std::uint32_t found = state->unitCount;
        ASSERT_GT(found, previous) << "the sentences came";
        ASSERT_LT(found, kCorpusSentences) << "the search ended before the key";
        PostMessage(state->rowsView, WM_KEYDOWN, VK_ESCAPE, 0);
        PostMessage(state->rowsView, WM_KEYUP, VK_ESCAPE, 0);
        run_loop();
        EXPECT_EQ(state->unitCount, found);
        EXPECT_EQ(state->runningLeaves, nullptr);
        const std::string now = title(window);
        EXPECT_NE(now.find(" - search incomplete"), std::string::npos) << now;
        EXPECT_EQ(static_cast<std::int64_t>(state->shownUnitTotal), found)
            << "the totals are drawn on the stop";
        previous = found;
        // F4 (the search command) continues where the search stopped.
        PostMessage(window, WM_COMMAND, SearchCommandId, 0);
        platform::Headless()->pump();
        ASSERT_TRUE(state->runningLeaves);
    }
    run_loop();
    EXPECT_EQ(state->unitCount, kCorpusSentences);
    EXPECT_EQ(state->firstIncompleteLeaf, nullptr);
    EXPECT_EQ(title(window).find(" - search"), std::string::npos) << title(window);
}

} // namespace
