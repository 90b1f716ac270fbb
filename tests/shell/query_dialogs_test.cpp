// The query input dialogs: the text fragment box (its buttons, their
// enabling by the caret's context and what each puts in), driven as a user
// drives them.
#include "dialog_fixture.h"

#include "core/pool.h"
#include "core/scratch.h"
#include "corpus/entities.h"
#include "corpus/grammar_terms.h"
#include "platform/controls.h"
#include "platform/headless.h"
#include "platform/window.h"
#include "shell/message_boxes.h"
#include "shell/screen_fonts.h"
#include "shell/text_query_box.h"
#include "shell/treled.h"
#include "shell/window_classes.h"
#include "shell/winmain.h"
#include "support/screenshots.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string text_of(HWND window)
{
    char text[512] = "";
    GetWindowText(window, text, sizeof text);
    return text;
}

bool enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

// What the field was asked to insert: the bytes and the caret's distance from their end.
struct Inserted {
    std::string bytes;
    WPARAM back;
};
std::vector<Inserted> g_inserted;
WNDPROC g_field_proc = nullptr;

LRESULT recording_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == EM_REPLACESEL)
        g_inserted.push_back({reinterpret_cast<const char*>(lparam), wparam});
    return CallWindowProc(g_field_proc, window, message, wparam, lparam);
}

class QueryDialogs : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        RegisterWindowClasses(); // TrelEd among them
        LoadScreenFonts();
        make_frame();
        g_inserted.clear();
    }
    void TearDown() override
    {
        FreeEntities();
        FreeScreenFonts();
        DialogTest::TearDown();
    }

    // Opens the text fragment box on the text; `act` runs in its loop, `idle`
    // once the loop is idle; answers DialogResult.
    int open_text_box(const char* initial, bool editing, const std::function<void(HWND)>& act,
                      const std::function<void(HWND)>& idle = {})
    {
        InputMode = editing ? InputModeEditing : 0;
        InputTextBox box(FrameWindow, initial);
        run(box, TextFragmentTemplate, act, idle);
        return DialogResult;
    }

    // Two entities, "eacute" (a byte of the character set) under "accent",
    // "e", and "alpha" (an extended character) under "greek".
    void make_entities()
    {
        EL* head = new EL;
        head->longName = DupString("eacute");
        std::strcpy(head->identifier, "233");
        head->ParseAliases("accent, e");
        EL* second = new EL;
        second->longName = DupString("alpha");
        std::strcpy(second->identifier, "-97");
        second->ParseAliases("greek");
        head->next = second;
        EntityList = head;
        NumberEntityList();
        BuildEntityNameTree();
    }
};

TEST_F(QueryDialogs, TextBoxWithoutTextKeepsOkAndEditDisabledUntilACharacterIsTyped)
{
    bool ok_before = true, edit_before = true, inserts_before = false;
    bool ok_after = false, edit_after = false;
    open_text_box(
        "", false,
        [&](HWND dialog) {
            ok_before = enabled(dialog, IDOK);
            edit_before = enabled(dialog, 178);
            inserts_before = true;
            for (int id : {153, 155, 157, 159, 161, 163})
                inserts_before = inserts_before && enabled(dialog, id);
            SetFocus(GetDlgItem(dialog, TextFieldId));
            headless().type_text("t");
        },
        [&](HWND dialog) {
            ok_after = enabled(dialog, IDOK);
            edit_after = enabled(dialog, 178);
        });
    EXPECT_FALSE(ok_before);
    EXPECT_FALSE(edit_before);
    EXPECT_TRUE(inserts_before);
    EXPECT_TRUE(ok_after);
    EXPECT_TRUE(edit_after);
}

TEST_F(QueryDialogs, TheCaretsContextEnablesTheButtons)
{
    struct Row {
        int context;
        bool ok, gaps, brackets; // OK and Edit; 153-159; 161 and 163
    };
    const Row rows[] = {
        {0, false, true, true},  // no text
        {1, true, true, true},   // text, caret outside brackets
        {2, true, true, false},  // inside a word set or other bracket
        {3, true, false, false}, // inside a node tag
    };
    open_text_box("the cat", false, [&](HWND dialog) {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.context);
            SendMessage(dialog, TrelEdContextReport, static_cast<WPARAM>(row.context), 0);
            EXPECT_EQ(enabled(dialog, IDOK), row.ok);
            EXPECT_EQ(enabled(dialog, 178), row.ok);
            for (int id : {153, 155, 157, 159})
                EXPECT_EQ(enabled(dialog, id), row.gaps) << id;
            for (int id : {161, 163})
                EXPECT_EQ(enabled(dialog, id), row.brackets) << id;
        }
    });
}

TEST_F(QueryDialogs, EachInsertButtonPutsInItsBytes)
{
    make_entities();
    struct Row {
        int button;
        int comboIndex; // entry chosen in combo 85 or 86 first, or -1
        std::string bytes;
        WPARAM back;
    };
    const Row rows[] = {
        {153, -1, " \xBF ", 0},           {155, -1, " \xAA ", 0},    {157, -1, " <,> ", 0},
        {157, 8, " <unclear-words> ", 0}, {161, -1, "\xBC\xBE ", 2}, {163, -1, "\xFB \xFD ", 2},
        {159, 0, "&eacute;", 0},                            // an entity
        {159, 1, "&alpha;", 0},           {159, 2, "?", 0}, // the root set: no key letter
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.button);
        g_inserted.clear();
        std::string field_after;
        open_text_box("", false, [&](HWND dialog) {
            HWND field = GetDlgItem(dialog, TextFieldId);
            g_field_proc = reinterpret_cast<WNDPROC>(
                SetWindowLongPtr(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(recording_proc)));
            if (row.comboIndex >= 0)
                SendDlgItemMessage(dialog, row.button == 159 ? SpecialCharComboId : NonLexicalComboId,
                                   CB_SETCURSEL, static_cast<WPARAM>(row.comboIndex), 0);
            SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(row.button), 0);
            EXPECT_EQ(GetFocus(), field);
            field_after = text_of(field);
        });
        ASSERT_EQ(g_inserted.size(), 1u);
        EXPECT_EQ(g_inserted[0].bytes, row.bytes);
        EXPECT_EQ(g_inserted[0].back, row.back);
        EXPECT_FALSE(field_after.empty());
    }
}

TEST_F(QueryDialogs, SpecialCharactersListTheEntitiesThenTheNameTree)
{
    make_entities();
    std::vector<std::string> texts;
    open_text_box("", false, [&](HWND dialog) {
        HWND combo = GetDlgItem(dialog, SpecialCharComboId);
        const int count = static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            char text[64] = "";
            SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            texts.push_back(text);
        }
        EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 0);
        EXPECT_EQ(SendDlgItemMessage(dialog, NonLexicalComboId, CB_GETCOUNT, 0, 0), 9);
    });
    // any-character, accent, e, greek.
    EXPECT_EQ(texts, (std::vector<std::string>{"eacute", "alpha", "!a", "!b", "!c", "!d"}));
}

TEST_F(QueryDialogs, OkDropsTrailingBlanksAndAnswersWithTheScope)
{
    struct Row {
        int button, result;
    };
    for (const Row& row : {Row{IDOK, 1}, Row{178, InputResultEdit}}) {
        SCOPED_TRACE(row.button);
        std::strcpy(ScratchText, "untouched");
        open_text_box(
            "the cat", false,
            [&](HWND dialog) {
                HWND field = GetDlgItem(dialog, TextFieldId);
                SetFocus(field);
                headless().press_key(VK_END);
                headless().type_text("   ");
            },
            [&](HWND dialog) {
                headless().pump();
                SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(row.button), 0);
            });
        EXPECT_EQ(DialogResult, row.result);
        EXPECT_STREQ(ScratchText, "the cat");
        EXPECT_EQ(SearchScope, 0);
    }
    // Cancel leaves the buffer alone.
    std::strcpy(ScratchText, "kept");
    open_text_box("the dog", false, [&](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_EQ(DialogResult, 0);
    EXPECT_STREQ(ScratchText, "kept");
}

TEST_F(QueryDialogs, EditingAFragmentSaysEditAndUpdate)
{
    std::string title, prompt;
    bool whole = true, window = true;
    open_text_box("the cat", true, [&](HWND dialog) {
        title = text_of(dialog);
        prompt = text_of(GetDlgItem(dialog, 14));
        whole = enabled(dialog, 27);
        window = enabled(dialog, 28);
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(title, "Edit Text Fragment search");
    EXPECT_NE(prompt.find("update."), std::string::npos) << prompt;
    EXPECT_FALSE(whole);
    EXPECT_FALSE(window);
    EXPECT_EQ(DialogResult, 1);
    EXPECT_EQ(InputMode, 0);
}

TEST_F(QueryDialogs, TextFragmentWithTheCaretInATagIsSeen)
{
    make_entities();
    bool inserts = true;
    open_text_box(
        "the man", false,
        [&](HWND dialog) {
            HWND field = GetDlgItem(dialog, TextFieldId);
            SetFocus(field);
            headless().press_key(VK_END);
            headless().pump();
            SendMessage(dialog, WM_COMMAND, NodeTagButtonId, 0);
            headless().type_text("NP");
        },
        [&](HWND dialog) {
            EXPECT_EQ(SendDlgItemMessage(dialog, TextFieldId, TrelEdGetContext, 0, 0), 3);
            headless().pump();
            inserts = enabled(dialog, 153) || enabled(dialog, 161);
            SaveScreenshot(dialog, "query-dialogs-text-fragment");
        });
    EXPECT_FALSE(inserts);
}

} // namespace
