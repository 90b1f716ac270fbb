// The rows of a query window on the sample corpus: context lines within
// their subtext and text, the sound flags read from a text's sound index,
// edited trees read again on refresh (a text whose offset file is gone is
// skipped alone), and the tree handed to a linked tree window.
#include "query_window_program.h"

#include "core/pool.h"
#include "corpus/cix_file.h"
#include "corpus/settings_paths.h"
#include "corpus/text_codes.h"
#include "corpus/text_info.h"
#include "corpus/tree_loader.h"
#include "corpus/tree_writer.h"
#include "corpus/word_record.h"
#include "querywin/audio_tables.h"
#include "querywin/result_rows.h"
#include "shell/window_kinds.h"
#include "support/error_double.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

using QueryRows = QueryWindowProgram;

std::string Code(int text)
{
    char code[64] = {};
    FormatTextCode(code, sizeof code, text, false);
    return code;
}

// A window listing the units, with the context asked for.
HWND OpenUnits(QueryWindowProgram& program, CQUERY*& list, const std::vector<SentencePosition>& units)
{
    list = SelectionLeaf("Selection #1");
    (void)program;
    HWND window = OpenQueryWindow(list, 0);
    platform::Headless()->pump();
    for (SentencePosition unit : units) {
        SetTreeInResult(list->record, unit, true);
        list->record->lastUnit = unit;
        list->record->lastCount = 1;
        SendMessage(FrameWindow, SearchHitMessage, 0, reinterpret_cast<LPARAM>(list->record));
    }
    return window;
}

int SlotOf(QueryWindowState* state, SentencePosition unit)
{
    for (int slot = 0; slot < RowSlotCount; ++slot)
        if (state->slotPosition[slot] == unit)
            return slot;
    return -1;
}

// A text with at least two subtexts: its number and the second's first unit.
bool TextWithTwoSubtexts(int& text, int& secondFirst)
{
    if (!TextInfo || !TextInfo->subtextChains)
        return false;
    for (int t = 0; t < TextInfo->textCount; ++t) {
        SubtextRecord* first = TextInfo->subtextChains[t];
        if (first && first->next && first->next->firstUnit > 3) {
            text = t;
            secondFirst = first->next->firstUnit;
            return true;
        }
    }
    return false;
}

TEST_F(QueryRows, ContextLinesStayInsideTheSubtextAndTheText)
{
    int text = 0, secondFirst = 0;
    ASSERT_TRUE(TextWithTwoSubtexts(text, secondFirst));
    const SentencePosition subtextStart = MakeSentencePosition(text, secondFirst);
    const SentencePosition second = MakeSentencePosition(text, 2);
    const SentencePosition inside = MakeSentencePosition(text, secondFirst + 2);
    CQUERY* list = nullptr;
    HWND window = OpenUnits(*this, list, {second, subtextStart, inside});
    QueryWindowState* state = State(window);
    ASSERT_EQ(state->unitCount, 3u);
    SendMessage(window, WM_COMMAND, 802, 0);
    SendMessage(window, WM_COMMAND, 802, 0);
    ASSERT_EQ(state->contextBefore, 2);
    ASSERT_EQ(state->contextLineCount, 3);

    struct Case {
        SentencePosition unit;
        bool line0;
        bool line1;
    };
    for (const Case& c :
         {Case{subtextStart, false, false}, Case{second, false, true}, Case{inside, true, true}}) {
        SCOPED_TRACE(SentenceOfPosition(c.unit));
        const int slot = SlotOf(state, c.unit);
        ASSERT_GE(slot, 0);
        EXPECT_EQ(SlotTree(state, slot, 0) != nullptr, c.line0);
        EXPECT_EQ(SlotTree(state, slot, 1) != nullptr, c.line1);
        EXPECT_NE(SlotTree(state, slot, 2), nullptr);
        ASSERT_TRUE(state->slotLayout[slot]);
    }

    // Sentence only drops the context lines back to the tree cache.
    SendMessage(window, WM_COMMAND, 534, 0);
    EXPECT_EQ(state->contextLineCount, 1);
    EXPECT_EQ(state->contextBefore, 0);
    EXPECT_NE(SlotMatchTree(state, SlotOf(state, inside)), nullptr);
    // A second time it changes nothing.
    SendMessage(window, WM_COMMAND, 534, 0);
    EXPECT_EQ(state->contextLineCount, 1);
}

TEST_F(QueryRows, ContextAfterTheLastSentenceOfATextIsEmpty)
{
    // The last sentence of text 0 (its units counted by its subtexts).
    ASSERT_TRUE(TextInfo && TextInfo->subtextChains && TextInfo->subtextChains[0]);
    int last = 0;
    for (SubtextRecord* record = TextInfo->subtextChains[0]; record; record = record->next)
        last = record->firstUnit + record->unitCount - 1;
    ASSERT_GT(last, 1);
    const SentencePosition unit = MakeSentencePosition(0, static_cast<std::uint32_t>(last));
    CQUERY* list = nullptr;
    HWND window = OpenUnits(*this, list, {unit, MakeSentencePosition(1, 1)});
    QueryWindowState* state = State(window);
    SendMessage(window, WM_COMMAND, 806, 0);
    SendMessage(window, WM_COMMAND, 802, 0);
    ASSERT_EQ(state->contextLineCount, 3);
    const int slot = SlotOf(state, unit);
    ASSERT_GE(slot, 0);
    EXPECT_NE(SlotTree(state, slot, 0), nullptr);
    EXPECT_NE(SlotTree(state, slot, 1), nullptr);
    EXPECT_EQ(SlotTree(state, slot, 2), nullptr);
    // The first sentence of text 1 has nothing before it: no sentence 0 and
    // nothing of text 0.
    const int next = SlotOf(state, MakeSentencePosition(1, 1));
    ASSERT_GE(next, 0);
    EXPECT_EQ(SlotTree(state, next, 0), nullptr);
    EXPECT_NE(SlotTree(state, next, 2), nullptr);
}

TEST_F(QueryRows, SoundFlagsComeFromTheTextsSoundIndex)
{
    const int text = 2;
    // Records of eight bytes: a name, a line end, a tab, a blank, a name.
    std::string records = std::string("rec001  ") + "\r\n      " + "\t       " + "        " + "A";
    {
        std::ofstream six(corpus_ / "offsets" / (Code(text) + ".SIX"), std::ios::binary);
        six << records;
    }
    std::uint8_t presence[8] = {};
    std::uint8_t available[8] = {};
    SoundTableTexts = 8;
    presence[text] = 1;
    available[text] = 1;
    SoundIndexPresence = presence;
    RecordingsAvailable = available;
    CQUERY* list = nullptr;
    std::vector<SentencePosition> units;
    for (std::uint32_t n = 1; n <= 6; ++n)
        units.push_back(MakeSentencePosition(text, n));
    HWND window = OpenUnits(*this, list, units);
    QueryWindowState* state = State(window);
    ASSERT_TRUE(state->sixPath);
    const bool expected[] = {true, false, false, false, true, false};
    for (std::uint32_t n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        const int slot = SlotOf(state, units[n - 1]);
        ASSERT_GE(slot, 0);
        EXPECT_EQ((state->slotSpeaker[slot] & SpeakerHasRecording) != 0, expected[n - 1]);
        EXPECT_EQ((state->slotSpeaker[slot] & SpeakerRecordingNow) != 0, expected[n - 1]);
    }
    SendMessage(window, WM_CLOSE, 0, 0);
    headless().pump();
    SoundIndexPresence = nullptr;
    RecordingsAvailable = nullptr;
    SoundTableTexts = 0;
}

TEST_F(QueryRows, RefreshReadsEditedTreesAndSkipsATextWithoutItsOffsetFile)
{
    const SentencePosition kept = MakeSentencePosition(3, 1);
    const SentencePosition edited = MakeSentencePosition(4, 1);
    CQUERY* list = nullptr;
    HWND window = OpenUnits(*this, list, {kept, edited});
    QueryWindowState* state = State(window);
    const int editedSlot = SlotOf(state, edited);
    ASSERT_GE(editedSlot, 0);
    TreeNode* before = SlotMatchTree(state, editedSlot);
    ASSERT_NE(before, nullptr);

    // Sentence 1 of text 4 edited: its tree file written, its offset replaced.
    {
        CorpusFileState files;
        WordRecord* words = nullptr;
        TreeNode* tree = LoadTreeFromCorpusFiles(words, edited, files);
        CloseCorpusFiles(files);
        ASSERT_NE(tree, nullptr);
        ASSERT_NE(words, nullptr);
        SetWordText(words, DupString("edited"), false);
        fs::create_directories(corpus_ / "edits" / Code(4));
        std::FILE* file = std::fopen((corpus_ / "edits" / Code(4) / "f0001.int").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        WriteTree(tree, file, 0, 2);
        std::fclose(file);
        TreeNode::DeleteTree(tree);
    }
    MarkCixEntryReplaced(edited);
    fs::remove(corpus_ / "offsets" / (Code(3) + ".CIX"));

    ErrorServiceDouble errors;
    errors.set_string(276, "Corpus index file %s not found in refresh\n");
    SendMessage(window, WM_COMMAND, 799, 0);
    headless().pump();
    ASSERT_EQ(errors.boxes().size(), 1u);
    EXPECT_NE(errors.boxes()[0].text.find(Code(3) + ".CIX"), std::string::npos) << errors.boxes()[0].text;
    TreeNode* after = SlotMatchTree(state, editedSlot);
    ASSERT_NE(after, nullptr);
    TreeNode* leaf = after;
    while (leaf->firstChild)
        leaf = leaf->firstChild;
    ASSERT_TRUE(leaf->word && leaf->word->text);
    EXPECT_STREQ(leaf->word->text, "edited");
    EXPECT_NE(SlotMatchTree(state, SlotOf(state, kept)), nullptr);
}

// A tree window standing in for the linked one: it reads the tree it is sent.
std::string g_linked_word;
int g_linked_count = 0;
LRESULT linked_tree_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == LinkMessage && wparam == 104) {
        ++g_linked_count;
        auto* tree = reinterpret_cast<TreeNode*>(lparam);
        while (tree && tree->firstChild)
            tree = tree->firstChild;
        g_linked_word = tree && tree->word && tree->word->text ? tree->word->text : "";
        return 1;
    }
    return DefWindowProc(window, message, wparam, lparam);
}

TEST_F(QueryRows, TheLinkedTreeWindowReadsTheCurrentRowsTreeWhileItIsSent)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = linked_tree_proc;
    wc.lpszClassName = "LinkedTreeDouble";
    RegisterClass(&wc);
    HWND tree =
        CreateWindowEx(0, "LinkedTreeDouble", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    CQUERY* list = nullptr;
    const std::vector<SentencePosition> units = CorpusUnits();
    HWND window = OpenUnits(*this, list, {units[40]});
    QueryWindowState* state = State(window);
    state->linkedTreeWindows[0] = tree;
    g_linked_count = 0;
    // A unit before the current one becomes the first row: the current row
    // stays on its unit, so the window says nothing.
    SetSelection(list, units[20], true);
    EXPECT_EQ(state->currentUnit, units[40]);
    // The current unit leaves: the current row moves to another unit, whose
    // tree the tree window reads.
    SetSelection(list, units[40], false);
    EXPECT_EQ(state->currentUnit, units[20]);
    EXPECT_EQ(g_linked_count, 1);
    EXPECT_FALSE(g_linked_word.empty());
    state->linkedTreeWindows[0] = nullptr;
    DestroyWindow(tree);
}

} // namespace
