// The Query menu's makers with their input boxes answered by script, and the
// query files opened by their first character, on the sample corpus through
// the real frame.
#include "query_window_program.h"

#include "cmap/var.h"
#include "cmap/variable_services.h"
#include "core/pool.h"
#include "corpus/hitset_encoding.h"
#include "corpus/text_codes.h"
#include "corpus/text_info.h"
#include "corpus/word_record.h"
#include "platform/file_dialogs.h"
#include "platform/modal_loop.h"
#include "query/fragment_compare.h"
#include "query/node_logic.h"
#include "query/node_spec.h"
#include "query/query_registry.h"
#include "querywin/query_makers.h"
#include "shell/frame_window.h"
#include "shell/message_boxes.h"
#include "shell/text_query_box.h"
#include "shell/variable_query_box.h"
#include "support/error_double.h"
#include "support/screenshots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <string>

namespace {

constexpr int kEditField = 20;
constexpr int kEditButton = 178;

std::string Code(int text)
{
    char code[64] = {};
    FormatTextCode(code, sizeof code, text, false);
    return code;
}

std::string ItemText(HWND dialog, int id)
{
    char text[512] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

std::string LogicText(const TreeNode* node)
{
    char buffer[256] = "";
    if (node && node->spec && node->spec->logic)
        FormatNodeLogic(node->spec->logic, buffer, sizeof buffer, 250, 32 | 64 | 128);
    return buffer;
}

std::uint32_t FixedClock() { return 1000; }
std::uint32_t FixedTime() { return 12345; }

class Makers : public QueryWindowProgram {
protected:
    void TearDown() override
    {
        headless().set_idle_handler(nullptr);
        SampleClockReading = saved_clock_;
        SampleTimeReading = saved_time_;
        QueryWindowProgram::TearDown();
    }

    // The next input box of the template: `act` runs as it opens (typing is
    // taken in by the box's loop), `finish` once the loop is idle (it
    // presses OK when it leaves the box open).
    void Script(int templateId, std::function<void(HWND)> act, std::function<void(HWND)> finish = {})
    {
        dialog_ = nullptr;
        done_ = false;
        headless().expect_modal({templateId, {}}, [this, act](HWND window) {
            dialog_ = window;
            if (act)
                act(window);
        });
        headless().set_idle_handler([this, finish] {
            if (!dialog_ || done_ || !IsWindow(dialog_))
                return;
            done_ = true;
            if (finish)
                finish(dialog_);
            if (IsWindow(dialog_) && platform::InModalLoop(dialog_))
                SendMessage(dialog_, WM_COMMAND, IDOK, 0);
        });
    }
    void Type(HWND dialog, const std::string& text)
    {
        SetFocus(GetDlgItem(dialog, kEditField));
        headless().type_text(text);
    }
    // Answers the text-code box with the typed reference.
    CQUERY* TextCode(const std::string& reference)
    {
        Script(TextCodeInputTemplate, [this, reference](HWND d) { Type(d, reference); });
        CQUERY* leaf = MakeCorpusTextQuery(FrameWindow, nullptr, 0);
        headless().set_idle_handler(nullptr);
        return leaf;
    }
    CQUERY* Nodal(int inexact, const char* initial, const std::string& answer, int button = IDOK,
                  std::string* shown = nullptr)
    {
        Script(inexact ? TreeNodeInputTemplate : TreeNodeInputTemplate, nullptr, [=](HWND d) {
            if (shown)
                *shown = ItemText(d, kEditField);
            SetDlgItemText(d, kEditField, answer.c_str());
            SendMessage(d, WM_COMMAND, button, 0);
        });
        CQUERY* leaf = MakeNodalQuery(FrameWindow, inexact, initial, 0, 1);
        headless().set_idle_handler(nullptr);
        return leaf;
    }

    std::string WriteFile(const std::string& name, const std::string& bytes)
    {
        return cwd_.write(name, bytes).string();
    }

    HWND dialog_ = nullptr;
    bool done_ = false;
    std::uint32_t (*saved_clock_)() = SampleClockReading;
    std::uint32_t (*saved_time_)() = SampleTimeReading;
};

// A text whose subtext 1 has a speaker with a capital letter whose small
// letter it does not have, and a text of several subtexts.
bool TextWithSpeaker(int& text, char& letter)
{
    if (!TextInfo || !TextInfo->subtextChains)
        return false;
    for (int t = 0; t < TextInfo->textCount; ++t) {
        SubtextRecord* first = TextInfo->subtextChains[t];
        if (!first || first->speakerCount <= 0)
            continue;
        for (SpeakerRecord* s = first->speakers; s; s = s->next)
            if (std::isupper(static_cast<unsigned char>(s->letter)) &&
                !FindSpeakerRecord(first->speakers, static_cast<char>(std::tolower(s->letter)))) {
                text = t;
                letter = s->letter;
                return true;
            }
    }
    return false;
}

int TextWithSubtexts(int at_least)
{
    for (int t = 0; TextInfo && TextInfo->subtextCounts && t < TextInfo->textCount; ++t)
        if (TextInfo->subtextCounts[t] >= at_least)
            return t;
    return -1;
}

TEST_F(Makers, ATextCodeWithSubtextAndSpeakerGivesALevelFourLeaf)
{
    int text = -1;
    char letter = 0;
    ASSERT_TRUE(TextWithSpeaker(text, letter)) << "the sample has a text with speakers";
    const int several = TextWithSubtexts(3);
    ASSERT_GE(several, 0);
    const std::string code = Code(text);
    const std::string small(1, static_cast<char>(std::tolower(letter)));
    struct Case {
        std::string typed;
        std::string label;
        int level;
    };
    const Case cases[] = {
        {code + ":1:" + small, code + ":1:" + std::string(1, letter), 4}, // found in the other case
        {code + ":1:z", code + ":1", 3},                                  // no such speaker: left out
        {code, code, 2},
        {Code(several) + ":3", Code(several) + ":3", 3},
        {Code(several) + ":99", Code(several), 2}, // no such subtext
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CQUERY* leaf = TextCode(c.typed);
        ASSERT_NE(leaf, nullptr);
        EXPECT_EQ(leaf->type, QueryMapUnit);
        EXPECT_STREQ(leaf->label, c.label.c_str());
        EXPECT_EQ(leaf->optionField, c.level);
        CQUERY::Delete(leaf);
    }
    EXPECT_EQ(TextCode("QQQ999"), nullptr); // no such text
}

TEST_F(Makers, ARandomSampleIsLabelledWithItsPercentageAndSeededFromTheClock)
{
    SampleClockReading = FixedClock;
    SampleTimeReading = FixedTime;
    Script(RandomSampleTemplate, nullptr, [](HWND d) { SetDlgItemText(d, kEditField, "5"); });
    CQUERY* leaf = MakeRandomSampleQuery(FrameWindow, 0, 0);
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->type, QueryRandom);
    EXPECT_STREQ(leaf->label, "5%");
    EXPECT_EQ(static_cast<std::uint32_t>(leaf->optionField), 1000u * 7 + 12345);
    CQUERY::Delete(leaf);

    // More than the whole corpus is refused with a message.
    ErrorServiceDouble errors;
    Script(RandomSampleTemplate, nullptr, [](HWND d) { SetDlgItemText(d, kEditField, "150"); });
    EXPECT_EQ(MakeRandomSampleQuery(FrameWindow, 0, 0), nullptr);
    ASSERT_EQ(errors.texts().size(), 1u);
    EXPECT_NE(errors.texts()[0].find("100"), std::string::npos);
}

TEST_F(Makers, AnExactNodalQueryParsesTheBareNameInBrackets)
{
    CQUERY* leaf = Nodal(0, nullptr, "NP");
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->type, QueryFragment);
    EXPECT_EQ(leaf->optionField, FragmentOneNode);
    ASSERT_NE(leaf->fragment, nullptr);
    EXPECT_EQ(leaf->fragment->parent, nullptr);
    EXPECT_EQ(leaf->fragment->spec->linkByte, LinkReset | LinkOrigin);
    EXPECT_NE(LogicText(leaf->fragment).find("NP"), std::string::npos) << LogicText(leaf->fragment);
    EXPECT_FALSE(NodeLogicHasInexactLeaf(leaf->fragment)); // the box's exact flag starts on
    CQUERY::Delete(leaf);
}

TEST_F(Makers, TheEditButtonHandsTheLeafToAFragmentEditor)
{
    // The frame's command 568 reaches the frame with the leaf, and no query window opens.
    std::vector<LPARAM> handed;
    WNDPROC frame = reinterpret_cast<WNDPROC>(GetWindowLongPtr(FrameWindow, GWLP_WNDPROC));
    static WNDPROC s_frame;
    static std::vector<LPARAM>* s_handed;
    s_frame = frame;
    s_handed = &handed;
    SetWindowLongPtr(FrameWindow, GWLP_WNDPROC,
                     reinterpret_cast<LONG_PTR>(+[](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                         if (m == WM_COMMAND && LOWORD(wp) == 568) {
                             s_handed->push_back(lp);
                             CQUERY::Delete(reinterpret_cast<CQUERY*>(lp));
                             return 0;
                         }
                         return CallWindowProc(s_frame, w, m, wp, lp);
                     }));
    EXPECT_EQ(Nodal(0, nullptr, "NP", kEditButton), nullptr);
    headless().pump();
    SetWindowLongPtr(FrameWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(frame));
    EXPECT_EQ(handed.size(), 1u);
    EXPECT_EQ(headless().find_window("MdiTMap"), nullptr);
}

TEST_F(Makers, TheNegationSignRoundTripsThroughTheBox)
{
    std::string shown;
    CQUERY* glyph = Nodal(0, "\xACNP=", "\x80NP", IDOK, &shown);
    EXPECT_EQ(shown, "~NP"); // "=" dropped for an exact query, the sign shown as "~"
    CQUERY* tilde = Nodal(0, nullptr, "~NP");
    CQUERY* plain = Nodal(0, nullptr, "NP");
    ASSERT_TRUE(glyph && tilde && plain);
    EXPECT_EQ(LogicText(glyph->fragment), LogicText(tilde->fragment));
    EXPECT_NE(LogicText(glyph->fragment), LogicText(plain->fragment));
    for (CQUERY* leaf : {glyph, tilde, plain})
        CQUERY::Delete(leaf);
}

TEST_F(Makers, ARandomSampleFileOpensAWindowWithItsLabelAndSeed)
{
    const std::string path = WriteFile("five.rnd", "%5%4711\r\n");
    EXPECT_EQ(OpenQueryFilePath(path.c_str()), nullptr);
    headless().pump();
    HWND window = headless().find_window("MdiTMap");
    ASSERT_NE(window, nullptr);
    QueryWindowState* state = State(window);
    ASSERT_TRUE(state && state->query);
    const CQUERY* leaf =
        state->query->firstChild ? static_cast<CQUERY*>(state->query->firstChild) : state->query;
    EXPECT_EQ(leaf->type, QueryRandom);
    EXPECT_STREQ(leaf->label, "5%");
    EXPECT_EQ(leaf->optionField, 4711);
}

TEST_F(Makers, SelectionFilesAreNumberedAndKeepTheirUnits)
{
    const std::vector<SentencePosition> units = CorpusUnits();
    ASSERT_GE(units.size(), 3u);
    HitSetChunk* set = NewHitSet();
    for (int i = 0; i < 3; ++i) {
        std::uint32_t index = 0;
        FindInHitSet(set, units[i * 2], set, index);
        InsertHitSetEntry(set, index, units[i * 2], 1);
    }
    std::string text = "*";
    AppendHitSetText(text, set, 3, 3);
    DeleteHitSet(set);
    const std::string path = WriteFile("three.sel", text + "\r\n");
    SelectionListCounter = 1;
    for (int n = 1; n <= 2; ++n) {
        EXPECT_EQ(OpenQueryFilePath(path.c_str()), nullptr);
        headless().pump();
    }
    std::vector<std::string> labels;
    for (const auto& info : headless().window_tree())
        if (info.class_name == "MdiTMap") {
            QueryWindowState* state = State(info.handle);
            ASSERT_NE(state, nullptr);
            const CQUERY* leaf =
                state->query->firstChild ? static_cast<CQUERY*>(state->query->firstChild) : state->query;
            labels.push_back(leaf->label);
            EXPECT_EQ(state->unitCount, 3u);
            ASSERT_NE(leaf->record, nullptr);
            EXPECT_EQ(leaf->record->progress, 100);
        }
    std::sort(labels.begin(), labels.end());
    EXPECT_EQ(labels, (std::vector<std::string>{"Selection #1", "Selection #2"}));
}

TEST_F(Makers, AFragmentFileIsAnsweredAsItsLeafWithTheResultInTheRegistry)
{
    const std::string path = WriteFile("np.qtf", "NP\r\n\r\n");
    CQUERY* leaf = OpenQueryFilePath(path.c_str());
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->type, QueryFragment);
    EXPECT_NE(leaf->fragment, nullptr);
    EXPECT_NE(ResultRegistry, nullptr);
    CQUERY::Delete(leaf);
    EXPECT_EQ(OpenQueryFilePath((cwd_.path() / "missing.qtf").string().c_str()), nullptr);
}

TEST_F(Makers, OpenQtfAsksForTheFileAndOpensItByItsFirstCharacter)
{
    const std::string path = WriteFile("ten.rnd", "%10%99\r\n");
    bool asked = false;
    headless().expect_modal({FILEOPENORD, {}}, [&](HWND dialog) {
        asked = true;
        SetDlgItemText(dialog, edt1, path.c_str());
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    SendMessage(FrameWindow, WM_COMMAND, 553, 0);
    headless().pump();
    EXPECT_TRUE(asked);
    HWND window = headless().find_window("MdiTMap");
    ASSERT_NE(window, nullptr);
    const CQUERY* query = State(window)->query;
    const CQUERY* leaf = query->firstChild ? static_cast<CQUERY*>(query->firstChild) : query;
    EXPECT_STREQ(leaf->label, "10%");
    EXPECT_EQ(leaf->optionField, 99);
    ASSERT_NE(leaf->record, nullptr);
    ASSERT_NE(leaf->record->filePath, nullptr);
    EXPECT_NE(std::string(leaf->record->filePath).find("ten.rnd"), std::string::npos)
        << leaf->record->filePath;

    // Cancelled: nothing opens.
    headless().expect_modal({FILEOPENORD, {}},
                            [](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_EQ(OpenQueryFileFromDialog(FrameWindow), nullptr);
}

TEST_F(Makers, ATextFragmentBecomesAFragmentLeafOfItsWords)
{
    std::string shown;
    Script(
        TextFragmentTemplate, [this](HWND d) { Type(d, "the dog"); },
        [&](HWND d) {
            shown = ItemText(d, TextFieldId);
            UpdateWindow(d);
            SaveScreenshot(d, "maker-text-fragment");
        });
    CQUERY* leaf = MakeTextFragmentQuery(FrameWindow, nullptr, 0);
    headless().set_idle_handler(nullptr);
    ASSERT_NE(leaf, nullptr) << shown;
    EXPECT_EQ(leaf->type, QueryFragment);
    EXPECT_EQ(leaf->optionField, FragmentText);
    ASSERT_NE(leaf->fragment, nullptr);
    EXPECT_EQ(leaf->fragment->childCount, 2);
    ASSERT_NE(leaf->fragment->firstChild->word, nullptr);
    EXPECT_STREQ(leaf->fragment->firstChild->word->text, "the");
    EXPECT_NE(std::string(leaf->label).find("dog"), std::string::npos) << leaf->label;
    CQUERY::Delete(leaf);

    // Cancelled, or nothing typed: none.
    Script(TextFragmentTemplate, nullptr, [](HWND d) { SendMessage(d, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_EQ(MakeTextFragmentQuery(FrameWindow, nullptr, 0), nullptr);
    headless().set_idle_handler(nullptr);
}

TEST_F(Makers, AVariableQueryHoldsTheChosenValues)
{
    std::string text = "\"corpus\",a ( \"genre\",b ( \"spoken\",b ( \"talk\",b \"other\",b ) "
                       "\"written\",b ) )";
    std::FILE* file = fmemopen(text.data(), text.size(), "r");
    static VAR* root = nullptr;
    root = ReadVariablesFile(file);
    std::fclose(file);
    ASSERT_NE(root, nullptr);
    InstallVariableListServices();
    VariableListServices services = VariableList();
    services.variables = [] { return static_cast<ABSTREE*>(root); };
    SetVariableListServices(services);
    Script(VariableQueryTemplate, nullptr, [](HWND d) {
        HWND list = GetDlgItem(d, ValueListId);
        SendMessage(list, LB_SETSEL, TRUE, 1); // "spoken", with talk and other
        SendMessage(list, LB_SETCARETINDEX, 1, 0);
        SendMessage(d, WM_COMMAND, MAKEWPARAM(ValueListId, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    });
    CQUERY* leaf = MakeVariableQuery(FrameWindow, 0, nullptr, NoRangeBound, NoRangeBound);
    headless().set_idle_handler(nullptr);
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->type, QueryVariable);
    EXPECT_NE(std::string(leaf->label).find("spoken"), std::string::npos) << leaf->label;
    ASSERT_NE(leaf->variable, nullptr);
    EXPECT_EQ(leaf->rangeLow, NoRangeBound);
    CQUERY::Delete(leaf);
    RemoveVariableListServices();
    FreeVariableTree(root);
    root = nullptr;
}

TEST_F(Makers, TheActiveWindowsScopeAndsItsQueryIntoTheNextWindow)
{
    HWND first = Open(FragmentLeaf("NP\n"));
    ASSERT_NE(first, nullptr);
    // The markup box with "the active window" chosen instead of the whole corpus.
    Script(MarkupInputTemplate, nullptr, [](HWND d) {
        SetDlgItemText(d, kEditField, "p");
        SendDlgItemMessage(d, 27, BM_SETCHECK, BST_UNCHECKED, 0);
        SendDlgItemMessage(d, 28, BM_SETCHECK, BST_CHECKED, 0);
    });
    CQUERY* leaf = MakeMarkupQuery(FrameWindow, nullptr, 0);
    headless().set_idle_handler(nullptr);
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->type, QueryMarkup);
    EXPECT_STREQ(leaf->label, "p");
    ASSERT_NE(ContextQuery, nullptr);
    HWND second = Open(leaf);
    ASSERT_NE(second, nullptr);
    const CQUERY* root = State(second)->query;
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->childCount, 2) << "the markup leaf and the first window's query";
    EXPECT_EQ(ContextQuery, nullptr); // taken by the window

    // The whole corpus: no context.
    Script(MarkupInputTemplate, nullptr, [](HWND d) { SetDlgItemText(d, kEditField, "p"); });
    CQUERY* plain = MakeMarkupQuery(FrameWindow, nullptr, 0);
    headless().set_idle_handler(nullptr);
    EXPECT_EQ(ContextQuery, nullptr);
    CQUERY::Delete(plain);
}

} // namespace
