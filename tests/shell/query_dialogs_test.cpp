// The query input dialogs: the text fragment box (its buttons, their
// enabling by the caret's context and what each puts in), driven as a user
// drives them.
#include "dialog_fixture.h"

#include "core/pool.h"
#include "core/scratch.h"
#include "corpus/entities.h"
#include "corpus/grammar_terms.h"
#include "corpus/user_options.h"
#include "platform/controls.h"
#include "platform/headless.h"
#include "platform/window.h"
#include "query/fragment_builder.h"
#include "shell/fragment_wizard.h"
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

// Reads at most 511 bytes and the closing zero, so a longer text comes back cut. The buffer starts
// as an empty string, which is the answer when nothing is copied into it.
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
    // Taken from wparam of EM_REPLACESEL, which carries the caret distance here: 0 leaves the
    // caret behind the inserted bytes, 2 puts it two bytes before their end.
    WPARAM back;
};
std::vector<Inserted> g_inserted;
WNDPROC g_field_proc = nullptr;

// Stands in front of the field's own procedure. It copies the bytes at once, because lparam points
// into memory of the sender, and then passes the message on, so the field still changes as it
// would without the recording.
LRESULT recording_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == EM_REPLACESEL)
        g_inserted.push_back({reinterpret_cast<const char*>(lparam), wparam});
    return CallWindowProc(g_field_proc, window, message, wparam, lparam);
}

class QueryDialogs : public DialogTest {
protected:
    // The classes must be registered before a box is built, since its template uses them. The
    // record of insertions is a global that outlives a test, so it is emptied here.
    void SetUp() override
    {
        DialogTest::SetUp();
        RegisterWindowClasses(); // TrelEd among them
        LoadScreenFonts();
        make_frame();
        g_inserted.clear();
    }
    // Runs for tests that made no entities too, so the freeing has to cope with an empty list. The
    // base class comes last, in reverse of the set-up.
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
        // The mode is a global, so it is set on each call and before the box is constructed. A
        // mode left by an earlier box thus cannot change how this one opens.
        InputMode = editing ? InputModeEditing : 0;
        InputTextBox box(FrameWindow, initial);
        run(box, TextFragmentTemplate, act, idle);
        return DialogResult;
    }

    // Two entities, "eacute" (a byte of the character set) under "accent",
    // "e", and "alpha" (an extended character) under "greek".
    void make_entities()
    {
        // The list is linked by hand, head first, and handed over through EntityList. The tests
        // never delete the nodes themselves; TearDown calls FreeEntities.
        EL* head = new EL;
        head->longName = DupString("eacute");
        std::strcpy(head->identifier, "233");
        // One string gives two aliases, split at the comma. With "greek" below, that makes three
        // names for the tree, besides its entry for any character.
        head->ParseAliases("accent, e");
        EL* second = new EL;
        second->longName = DupString("alpha");
        std::strcpy(second->identifier, "-97");
        second->ParseAliases("greek");
        head->next = second;
        EntityList = head;
        // Numbering and tree building come after both entities are linked and EntityList is set,
        // because neither call is given the list as an argument.
        NumberEntityList();
        BuildEntityNameTree();
    }
};

TEST_F(QueryDialogs, TextBoxWithoutTextKeepsOkAndEditDisabledUntilACharacterIsTyped)
{
    // Each flag starts at the opposite of what is expected, so the test also fails if a callback
    // never runs.
    bool ok_before = true, edit_before = true, inserts_before = false;
    bool ok_after = false, edit_after = false;
    open_text_box(
        "", false,
        [&](HWND dialog) {
            ok_before = enabled(dialog, IDOK);
            edit_before = enabled(dialog, 178);
            inserts_before = true;
            // The results are joined with "and", so one disabled button among the six is enough to
            // make the flag false.
            for (int id : {153, 155, 157, 159, 161, 163})
                inserts_before = inserts_before && enabled(dialog, id);
            SetFocus(GetDlgItem(dialog, TextFieldId));
            headless().type_text("t");
        },
        [&](HWND dialog) {
            // Read only once the loop is idle: by then the typed letter has reached the field and
            // the dialog has reacted to it.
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
    // The context is reported by message instead of moving the caret, so each state can be set
    // directly. All four run in one box, so a state must also undo the one before: going from 2 to
    // 3, the bracket buttons stay off and the gap buttons go off as well.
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
    // Button 157 shows the role of the combo: with -1 its initial entry gives " <,> ", with 8, the
    // last of nine entries, it gives " <unclear-words> ". For 161 the bytes are an opening
    // bracket, a closing bracket and a blank; going back 2 of these 3 leaves the caret between the
    // brackets.
    const Row rows[] = {
        {153, -1, " \xBF ", 0},           {155, -1, " \xAA ", 0},    {157, -1, " <,> ", 0},
        {157, 8, " <unclear-words> ", 0}, {161, -1, "\xBC\xBE ", 2}, {163, -1, "\xFB \xFD ", 2},
        {159, 0, "&eacute;", 0},                            // an entity
        {159, 1, "&alpha;", 0},           {159, 2, "?", 0}, // the root set: no key letter
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.button);
        // Emptied for each row, since exactly one insertion is expected per button press.
        g_inserted.clear();
        std::string field_after;
        open_text_box("", false, [&](HWND dialog) {
            HWND field = GetDlgItem(dialog, TextFieldId);
            // The field is hooked after the box has opened, so putting in the initial text is not
            // counted. The call answers the previous procedure, which recording_proc needs for
            // passing messages on.
            g_field_proc = reinterpret_cast<WNDPROC>(
                SetWindowLongPtr(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(recording_proc)));
            // The choice has to be made before the button's command, as the inserted bytes depend
            // on it. Button 159 goes with the special character combo, 157 with the other one.
            if (row.comboIndex >= 0)
                SendDlgItemMessage(dialog, row.button == 159 ? SpecialCharComboId : NonLexicalComboId,
                                   CB_SETCURSEL, static_cast<WPARAM>(row.comboIndex), 0);
            // A command with only the id in wparam has notification code 0, BN_CLICKED, so the
            // dialog sees an ordinary press.
            SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(row.button), 0);
            // The focus must return to the field, so that the user can go on typing right after
            // the insertion.
            EXPECT_EQ(GetFocus(), field);
            field_after = text_of(field);
        });
        // An assertion rather than an expectation, because the next lines read element 0.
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
            // CB_GETLBTEXT is given no buffer size, so the array must be larger than the longest
            // entry; the longest here is "eacute".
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
    // Both buttons close the box with the same text and differ only in the result, which tells the
    // caller whether to go on to editing.
    for (const Row& row : {Row{IDOK, 1}, Row{178, InputResultEdit}}) {
        SCOPED_TRACE(row.button);
        // The answer comes back in this shared buffer, so it is filled with another text first; a
        // leftover from the previous round could otherwise pass for the answer.
        std::strcpy(ScratchText, "untouched");
        open_text_box(
            "the cat", false,
            [&](HWND dialog) {
                HWND field = GetDlgItem(dialog, TextFieldId);
                SetFocus(field);
                // End puts the caret behind "the cat", which makes the three typed blanks trailing
                // ones.
                headless().press_key(VK_END);
                headless().type_text("   ");
            },
            [&](HWND dialog) {
                // The typed blanks must be in the field before the box closes, or there would be
                // nothing to drop.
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
    // The box resets the mode that open_text_box had set to editing, so a box opened later does
    // not come up as an edit by mistake.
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
            // The End key must be handled before the button is pressed, because the tag goes in at
            // the caret. The letters typed afterwards then land inside the tag.
            headless().pump();
            SendMessage(dialog, WM_COMMAND, NodeTagButtonId, 0);
            headless().type_text("NP");
        },
        [&](HWND dialog) {
            // Context 3 is the node tag case of the table in the context test, now reached by real
            // typing instead of a sent report.
            EXPECT_EQ(SendDlgItemMessage(dialog, TextFieldId, TrelEdGetContext, 0, 0), 3);
            headless().pump();
            // One button of each group is enough: 153 for the gaps and 161 for the brackets.
            // Joined with "or", the result is false only if both are disabled.
            inserts = enabled(dialog, 153) || enabled(dialog, 161);
            SaveScreenshot(dialog, "query-dialogs-text-fragment");
        });
    EXPECT_FALSE(inserts);
}

// ---------------------------------------------------------------------------
// The fragment wizard.

class QueryDialogsWizard : public QueryDialogs {
protected:
    // The options and the version switch are globals shared by the whole process. They are reset
    // before and after each test, so neither an earlier test nor a later one is affected.
    void SetUp() override
    {
        QueryDialogs::SetUp();
        SetDefaultUserOptions();
        WizardVersionII = false;
    }
    void TearDown() override
    {
        SetDefaultUserOptions();
        WizardVersionII = false;
        QueryDialogs::TearDown();
    }
    int open_wizard(bool variant, const std::function<void(HWND)>& act, int expected = WizardTemplate)
    {
        QTFWizBox box(FrameWindow, variant);
        // Cleared first, so a result other than 0 must come from this box and not from an earlier
        // one.
        DialogResult = 0;
        run(box, expected, act);
        return DialogResult;
    }
};

bool checked(HWND dialog, int id) { return SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// Sets the state by message. Unlike a click, BM_SETCHECK sends no BN_CLICKED to the dialog, so
// controls that depend on the box are not updated.
void set_check(HWND dialog, int id, bool on)
{
    SendDlgItemMessage(dialog, id, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

TEST_F(QueryDialogsWizard, EachBaseSetsTheControlsOfItsColumn)
{
    // The base gives both the button and the column: base 2 clicks 99 + 2 = 101 and is compared
    // with the text column.
    for (int base = 1; base <= 3; ++base) {
        SCOPED_TRACE(base);
        open_wizard(false, [&](HWND dialog) {
            click(GetDlgItem(dialog, 99 + base));
            headless().pump();
            for (const WizardTableRow& row : WizardTable) {
                if (row.id == 133)
                    continue; // keeps what the search options gave it
                const WizardPreset preset = base == 1 ? row.tree : base == 2 ? row.text : row.both;
                // Three presets leave a control enabled, but only On also gives it a value. A
                // check box with Clear is therefore enabled and unchecked, and a number field
                // without On is empty.
                const bool on = preset == WizardPreset::On || preset == WizardPreset::Clear ||
                                preset == WizardPreset::Enabled;
                EXPECT_EQ(enabled(dialog, row.id), on) << row.id;
                if (row.kind == WizardControlKind::Check) {
                    EXPECT_EQ(checked(dialog, row.id), preset == WizardPreset::On) << row.id;
                }
                if (row.kind == WizardControlKind::Number) {
                    EXPECT_EQ(text_of(GetDlgItem(dialog, row.id)), preset == WizardPreset::On ? "1" : "")
                        << row.id;
                }
            }
            headless().pump();
            static const char* names[] = {"tree", "text", "both"};
            SaveScreenshot(dialog, std::string("query-dialogs-wizard-") + names[base - 1]);
            SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        });
    }
}

TEST_F(QueryDialogsWizard, TextDisablesTheTreeOptionsAndOkWithoutTrimmingLeavesTheRowsNone)
{
    std::string trim_rows;
    bool chop = true, trim_check = false;
    open_wizard(false, [&](HWND dialog) {
        click(GetDlgItem(dialog, 101));
        headless().pump();
        // Joined with "or", so it is false only when all four tree controls are disabled.
        chop = enabled(dialog, 103) || enabled(dialog, 104) || enabled(dialog, 110) || enabled(dialog, 115);
        trim_check = enabled(dialog, 120) && checked(dialog, 120) && enabled(dialog, 121);
        trim_rows = text_of(GetDlgItem(dialog, 121));
        click(GetDlgItem(dialog, 120)); // unchecked: the field empties
        headless().pump();
        EXPECT_FALSE(enabled(dialog, 121));
        EXPECT_EQ(text_of(GetDlgItem(dialog, 121)), "");
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_FALSE(chop);
    EXPECT_TRUE(trim_check);
    EXPECT_EQ(trim_rows, "1");
    EXPECT_EQ(DialogResult, 1);
    EXPECT_EQ(WizardBase, 2u);
    // The emptied field is stored as NoNumericValue, not as 0. The chop rows below get the same
    // value, though nothing was typed or cleared there.
    EXPECT_EQ(WizardTrimRows, NoNumericValue);
    EXPECT_EQ(WizardChopRows, NoNumericValue);
}

TEST_F(QueryDialogsWizard, TheChecksGiveTheFlagsAndTheLinks)
{
    struct Row {
        std::vector<int> on; // boxes checked (all others unchecked) under base "both"
        std::uint32_t flags, treeLinks, textLinks, match;
    };
    // Some flags count unchecked boxes. With nothing checked the sum is 32768 + 256 + 128 + 64 +
    // 32 = 33248, and checking 106, 107, 108, 123 and 124 brings it to 0. Others count checked
    // boxes: 110 to 113 add 16384 + 512, giving 50144.
    const Row rows[] = {
        {{}, 32768 + 256 + 128 + 64 + 32, 8 + 4, 2 + 1, 0},
        {{106, 107, 108, 123, 124}, 0, 12, 3, 0},
        {{110, 111, 112, 113}, 32768 + 256 + 128 + 64 + 32 + 16384 + 512, 1, 3, 0},
        {{129, 130, 128, 131}, 32768 + 256 + 128 + 64 + 32 + 8192 + 4096 + 1024, 12, 0, 0},
        {{133, 134, 135, 115}, 32768 + 256 + 128 + 64 + 32 + 2048, 12, 3, 4 + 2 + 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.flags);
        open_wizard(false, [&](HWND dialog) {
            click(GetDlgItem(dialog, 102));
            headless().pump();
            for (const WizardTableRow& control : WizardTable)
                if (control.kind == WizardControlKind::Check)
                    set_check(dialog, control.id, false);
            // Box 135 is cleared by name, so it starts unchecked whether or not the loop over the
            // table reaches it.
            set_check(dialog, 135, false);
            for (int id : row.on)
                set_check(dialog, id, true);
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
        EXPECT_EQ(WizardFlags, row.flags);
        EXPECT_EQ(WizardTreeLinks, row.treeLinks);
        EXPECT_EQ(WizardTextLinks, row.textLinks);
        EXPECT_EQ(WizardMatchFlags, row.match);
        EXPECT_EQ(WizardBase, 3u);
        EXPECT_EQ(WizardChopRows, NoNumericValue); // 103 unchecked
    }
}

TEST_F(QueryDialogsWizard, TheVariantKeepsGroupingDisabledAndTheSearchOptionsSetTheMatchBoxes)
{
    // Set before the wizard opens, because the match boxes take their first state from it: 133 and
    // 135 come up checked, 134 does not. TearDown puts the defaults back.
    IgnoreOptions = 3 | 8;
    for (int base = 1; base <= 3; ++base) {
        open_wizard(true, [&](HWND dialog) {
            EXPECT_TRUE(checked(dialog, 133));
            EXPECT_TRUE(checked(dialog, 135));
            EXPECT_FALSE(checked(dialog, 134));
            click(GetDlgItem(dialog, 99 + base));
            headless().pump();
            EXPECT_FALSE(enabled(dialog, 115)) << base;
            EXPECT_FALSE(checked(dialog, 115)) << base;
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
        // Box 134 stayed unchecked, so the bit worth 4 is missing; with all three match boxes
        // checked the sum is 7.
        EXPECT_EQ(WizardMatchFlags & 4, 0u);
    }
}

TEST_F(QueryDialogsWizard, TheVersionTwoFormShowsAndStoresTheFlags)
{
    // Bits 32 and 256 stand for unchecked boxes, so 106 and 123 show empty, while 107 and 108 show
    // checked because 64 and 128 are absent. The other three bits check 111, 130 and 131.
    WizardFlags = 32 | 256 | 16384 | 1024 | 8192;
    WizardHideNext = false;
    std::vector<int> shown;
    bool opened = false;
    // Registered before the form is opened, since the opening call returns only after the form has
    // closed.
    headless().expect_modal({WizardOptionsTemplate, {}}, [&](HWND dialog) {
        opened = true;
        for (int id : {106, 107, 108, 111, 113, 123, 128, 130, 131})
            if (checked(dialog, id))
                shown.push_back(id);
        headless().pump();
        SaveScreenshot(dialog, "query-dialogs-wizard-version-two");
        set_check(dialog, 136, true);
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    RunWizardOptionsBox(FrameWindow);
    ASSERT_TRUE(opened);
    EXPECT_EQ(shown, (std::vector<int>{107, 108, 111, 130, 131}));
    // Leaf node contents is not on the form: it counts as unchecked.
    EXPECT_EQ(WizardFlags, 32u | 256 | 16384 | 1024 | 8192 | 32768);
    EXPECT_TRUE(WizardHideNext);
    EXPECT_FALSE(WizardVersionII) << "the next wizard is the wizard again";
}

} // namespace
