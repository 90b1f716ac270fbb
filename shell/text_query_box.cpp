// text_query_box.cpp: the text-entry base ETextBox and the "Text Fragment
// search" box.
#include "shell/text_query_box.h"

#include "core/charset_entities.h"
#include "core/scratch.h"
#include "corpus/entities.h"
#include "corpus/grammar_terms.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/window.h"
#include "query/predefined_sets.h"
#include "shell/dialog_buttons.h"
#include "shell/dialog_fields.h"
#include "shell/dialog_seams.h"
#include "shell/message_boxes.h"

#include <cstdio>
#include <cstring>

// Builds a query's text fragment from typed text and from mark-up or glyph bytes that buttons put
// in at the caret. ETextBox fills the two lists when the dialog opens, and its button handlers
// turn the current selection into bytes and pass them to insert_text. InputTextBox switches the
// buttons as the field reports its state, and OK and Edit leave through finish, which hands the
// result back in the globals ScratchText, SearchScope and DialogResult. InputMode has to be set
// before the dialog runs, because TemplateId reads it and closing the box clears it.
const NonLexicalItem NonLexicalItems[NonLexicalItemCount] = {
    {"Short pause", "<,>"},
    {"Long pause", "<,,>"},
    {"Single laugh", "<laugh>"},
    {"General laughter", "<laughter>"},
    {"Vocalising", "<vocalising>"},
    {"Unclear syllable", "<unclear-syllable>"},
    {"Unclear syllables", "<unclear-syllables>"},
    {"Unclear word", "<unclear-word>"},
    {"Unclear words", "<unclear-words>"},
};

namespace {

constexpr int kWindowId = 28;
constexpr int kEditButtonId = 178;
constexpr int kTextMost = 2047;
// The field's mode: fragment syntax kept normalised, single blanks allowed.
constexpr LPARAM kFragmentMode = 3;
constexpr int kSampleX = 7;
constexpr int kNameX = 18;
constexpr int kSetIndent = 14;

// The name tree's sink receives a text and a node but no window, so the target list travels
// through this variable. It is non-null just while FillSpecialCharCombo walks the tree.
HWND combo_being_filled = nullptr;

void add_combo_entry(HWND combo, const char* text, ULONG_PTR data)
{
    // The data is attached at the index the list answers, not at the end, because a sorted list
    // may place the string elsewhere. A negative answer is an error and leaves nothing to attach
    // to. The list holds a bare pointer, so the entity or node must outlive the entry.
    const LRESULT at = SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    if (at >= 0)
        SendMessage(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(data));
}

void add_set_entry(const char* text, NameTreeNode* node)
{
    add_combo_entry(combo_being_filled, text, reinterpret_cast<ULONG_PTR>(node));
}

int tree_depth(const NameTreeNode* node)
{
    // Counts parent links: a node without a parent has depth 0, its grandchild depth 2. A null
    // node also gives 0.
    int depth = 0;
    for (; node && node->parent; node = node->parent)
        ++depth;
    return depth;
}

// This first character alone decides whether an entry's item data is cast to a NameTreeNode or to
// an EL, so an entity's long name must not begin with '!'.
bool is_set_text(const char* text) { return text && text[0] == '!'; }

std::string item_text(HWND combo, int index)
{
    const LRESULT length = SendMessage(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length <= 0)
        return {};
    // The length reported excludes the terminating null, hence the extra byte for the list to
    // write it into; the resize then takes it off again. Errors and empty entries have already
    // returned as an empty string.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(std::strlen(text.c_str()));
    return text;
}

// The "Times New Roman" of the character samples, made once for the run
// (finding the face is the slow part of making it).
HFONT sample_font()
{
    // The initialiser runs on the first call and its result is kept, even a null one, so
    // DrawOwnerControl has a fallback. Callers share the handle and must not delete it.
    static HFONT font = [] {
        LOGFONT description = ProgramStyleFontDescription(16, 400);
        std::snprintf(description.lfFaceName, sizeof description.lfFaceName, "%s", "Times New Roman");
        return CreateFontIndirect(&description);
    }();
    return font;
}

} // namespace

// ---------------------------------------------------------------------------
// ETextBox

int FillSpecialCharCombo(HWND combo)
{
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    SendMessage(combo, WM_SETREDRAW, FALSE, 0);
    // The long name is both the text listed and the text inserted, so an entity without one is
    // left out.
    for (EL* entity = EntityList; entity; entity = entity->next)
        if (entity->longName && entity->longName[0])
            add_combo_entry(combo, entity->longName, reinterpret_cast<ULONG_PTR>(entity));
    combo_being_filled = combo;
    // The previous sink is saved and put back after the walk, so other users of the name tree keep
    // their own.
    NameTreeComboSink old_sink = NameTreeCombo;
    NameTreeCombo = add_set_entry;
    NameTreeComboCounter = 0;
    AddNameTreeToCombo(EntityNameTree);
    NameTreeCombo = old_sink;
    combo_being_filled = nullptr;
    SendMessage(combo, WM_SETREDRAW, TRUE, 0);
    return static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0));
}

std::string SpecialCharInsertText(const char* text, ULONG_PTR data)
{
    // CB_ERR cast to ULONG_PTR is what a failed CB_GETITEMDATA yields. It and zero must be turned
    // away before the data is used as a pointer.
    if (!text || !text[0] || data == 0 || data == static_cast<ULONG_PTR>(CB_ERR))
        return {};
    if (is_set_text(text)) {
        const auto* node = reinterpret_cast<const NameTreeNode*>(data);
        // The set's key becomes one character: a key of 65 gives "^A". Zero or less means no key
        // was found.
        const int key = FindPredefByName(node->name);
        if (key <= 0)
            return "?";
        return std::string("^") + static_cast<char>(key);
    }
    const auto* entity = reinterpret_cast<const EL*>(data);
    return std::string("&") + (entity->longName ? entity->longName : "") + ";";
}

void ETextBox::OnInitDialog(HWND window)
{
    OwnerWindow = window;
    textField = GetDlgItem(window, TextFieldId);
    nonLexicalCombo = GetDlgItem(window, NonLexicalComboId);
    specialCharCombo = GetDlgItem(window, SpecialCharComboId);
    if (textField)
        SubclassControl(textField, HelpKeySubclassProc);
    DialogResult = 0;
    if (nonLexicalCombo) {
        SendMessage(nonLexicalCombo, WM_SETFONT, reinterpret_cast<WPARAM>(ProgramTextFont()), FALSE);
        SubclassControl(nonLexicalCombo, HelpKeySubclassProc3);
        SendMessage(nonLexicalCombo, CB_RESETCONTENT, 0, 0);
        // Entries go in in table order and carry no item data, since OnNonLexicalButton uses the
        // selected index directly on NonLexicalItems. The list must therefore keep this order.
        for (const NonLexicalItem& item : NonLexicalItems)
            SendMessage(nonLexicalCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.name));
        SendMessage(nonLexicalCombo, CB_SETCURSEL, 0, 0);
    }
    if (specialCharCombo) {
        SubclassControl(specialCharCombo, HelpKeySubclassProc3);
        FillSpecialCharCombo(specialCharCombo);
        SendMessage(specialCharCombo, CB_SETCURSEL, 0, 0);
    }
    SubclassHintButtons(window, OneMissingButtonId, WordSetButtonId);
}

void ETextBox::insert_text(const char* text, int back)
{
    if (!textField || !text || !text[0])
        return;
    // In a standard edit control the wParam of EM_REPLACESEL is the undo flag; this field is sent
    // the caret's distance from the end instead. Empty text has returned earlier, so it neither
    // deletes a selection nor moves the focus.
    SendMessage(textField, EM_REPLACESEL, static_cast<WPARAM>(back), reinterpret_cast<LPARAM>(text));
    SetFocus(textField);
}

void ETextBox::OnNonLexicalButton(HWND)
{
    // With nothing selected the index is negative. The upper bound keeps the lookup inside the
    // table.
    const LRESULT index = SendMessage(nonLexicalCombo, CB_GETCURSEL, 0, 0);
    if (index < 0 || index >= NonLexicalItemCount)
        return;
    char text[64];
    std::snprintf(text, sizeof text, " %s ", NonLexicalItems[index].markup);
    insert_text(text);
}

void ETextBox::OnSpecialCharButton(HWND)
{
    const LRESULT index = SendMessage(specialCharCombo, CB_GETCURSEL, 0, 0);
    if (index < 0)
        return;
    const auto data = static_cast<ULONG_PTR>(SendMessage(specialCharCombo, CB_GETITEMDATA, index, 0));
    // A failed data lookup needs no test here: SpecialCharInsertText answers an empty string for
    // it and insert_text ignores that.
    insert_text(
        SpecialCharInsertText(item_text(specialCharCombo, static_cast<int>(index)).c_str(), data).c_str());
}

void ETextBox::OnChoiceButton(HWND)
{
    const char text[] = {' ', static_cast<char>(OneMissingWordCode), ' ', '\0'};
    insert_text(text);
}

void ETextBox::OnGapsButton(HWND)
{
    const char text[] = {' ', static_cast<char>(SomeMissingWordsCode), ' ', '\0'};
    insert_text(text);
}

void ETextBox::OnNodeTagButton(HWND)
{
    // A context above 1 refuses the insertion, the same limit by which OnEditorState disables this
    // button and the word set button.
    const LRESULT context = SendMessage(textField, TrelEdGetContext, 0, 0);
    if (context > 1)
        return;
    const char text[] = {static_cast<char>(NodeTagOpenCode), static_cast<char>(NodeTagCloseCode), ' ', '\0'};
    insert_text(text, 2); // the caret between the brackets
}

void ETextBox::OnToggleButton(HWND)
{
    const LRESULT context = SendMessage(textField, TrelEdGetContext, 0, 0);
    if (context > 1)
        return;
    // Four characters go in and the caret steps back two, so it lands at offset 2, where the first
    // word of the set can be typed.
    const char text[] = {static_cast<char>(WordSetOpenCode), ' ', static_cast<char>(WordSetCloseCode), ' ',
                         '\0'};
    insert_text(text, 2); // the caret after the opening brace and its blank
}

LRESULT ETextBox::OnDrawItem(DRAWITEMSTRUCT* item)
{
    if (item->CtlType == ODT_BUTTON && item->CtlID >= OneMissingButtonId && item->CtlID <= WordSetButtonId) {
        DrawSmallBarFace(item, 2);
        return 1;
    }
    return Box::OnDrawItem(item);
}

LRESULT ETextBox::DrawOwnerControl(int id, HDC dc, HWND control, int item, ULONG_PTR data, const RECT& rect,
                                   UINT state)
{
    // An empty list can ask for item -1 to be drawn, and data of 0 or -1 is no pointer. Answering
    // 0 leaves the item undrawn.
    if (id != SpecialCharComboId || item < 0 || data == 0 || data == static_cast<ULONG_PTR>(-1))
        return 0;
    const std::string text = item_text(control, item);
    SetBkMode(dc, TRANSPARENT);
    if (is_set_text(text.c_str())) {
        const auto* node = reinterpret_cast<const NameTreeNode*>(data);
        const int depth = tree_depth(node);
        // At depth 2 the name starts at left + 30, the vertical branch line stands at left + 20
        // and the horizontal one runs from there towards left + 26.
        const int x = rect.left + kSetIndent * depth + 2;
        const int middle = (rect.top + rect.bottom) / 2;
        HPEN pen = CreatePen(PS_SOLID, 1, (state & ODS_SELECTED) ? RGB(255, 255, 255) : RGB(0, 0, 0));
        HGDIOBJ old_pen = SelectObject(dc, pen);
        if (depth > 0) {
            MoveToEx(dc, x - 10, rect.top, nullptr);
            // A node with a following sibling carries the line down to the next row; the last one
            // stops at the middle to form a corner. LineTo leaves out its end point, hence the +
            // 1.
            LineTo(dc, x - 10, node->nextSibling ? rect.bottom : middle + 1);
            MoveToEx(dc, x - 10, middle, nullptr);
            LineTo(dc, x - 4, middle);
        }
        // The pen has to be out of the device context before it can be deleted.
        SelectObject(dc, old_pen);
        DeleteObject(pen);
        DrawProgramText(dc, x, rect.top, node->name, static_cast<int>(std::strlen(node->name)));
        return 1;
    }
    const auto* entity = reinterpret_cast<const EL*>(data);
    char code[4] = {};
    EncodeEntityCode(code, entity->identifier, false);
    // strnlen bounds the count in case the code fills all four bytes and leaves no null.
    const int code_length = static_cast<int>(strnlen(code, sizeof code));
    if (entity->identifier[0] == 'n') {
        DrawProgramText(dc, rect.left + kSampleX, rect.top, code, code_length);
    } else {
        if (HFONT font = sample_font()) {
            HGDIOBJ old_font = SelectObject(dc, font);
            TextOut(dc, rect.left + kSampleX, rect.top, code, code_length);
            SelectObject(dc, old_font);
        } else {
            DrawProgramText(dc, rect.left + kSampleX, rect.top, code, code_length);
        }
    }
    const char* name = entity->longName ? entity->longName : "";
    DrawProgramText(dc, rect.left + kNameX, rect.top, name, static_cast<int>(std::strlen(name)));
    return 1;
}

// ---------------------------------------------------------------------------
// InputTextBox

InputTextBox::InputTextBox(HWND owner, const char* initial) : ETextBox(owner, nullptr), initialText(initial)
{
}

int InputTextBox::TemplateId()
{
    // Copied here because finish still needs the flag when the box closes. InputMode must hold its
    // value before this call.
    editing = (InputMode & InputModeEditing) != 0;
    return TextFragmentTemplate;
}

void InputTextBox::OnInitDialog(HWND window)
{
    ETextBox::OnInitDialog(window);
    // The lParam carries the field's mode, and it is sent before the initial text so that the text
    // enters a field already in that mode.
    SendMessage(textField, EM_LIMITTEXT, 0, kFragmentMode);
    const bool has_text = initialText && initialText[0];
    if (has_text) {
        SetWindowText(textField, initialText);
    } else {
        // An empty field cannot be accepted, so OK and Edit stay off until OnEditorState reports a
        // non-zero context. The insert buttons have the odd ids 153 to 163, hence the step of 2
        // below.
        EnableWindow(GetDlgItem(window, IDOK), FALSE);
        EnableWindow(GetDlgItem(window, kEditButtonId), FALSE);
        for (int id = OneMissingButtonId; id <= WordSetButtonId; id += 2)
            EnableWindow(GetDlgItem(window, id), TRUE);
    }
    SetUpScopeButtons(window, editing);
    SetFocus(textField);
}

LRESULT InputTextBox::OnEditorState(HWND window, WPARAM context, LPARAM)
{
    // Context 0 turns OK and Edit off and leaves the six insert buttons on; 1 enables everything
    // here; 2 turns off the node tag and word set buttons; 3 turns off all six but keeps OK and
    // Edit.
    const bool text = context != 0;
    EnableWindow(GetDlgItem(window, IDOK), text);
    EnableWindow(GetDlgItem(window, kEditButtonId), text);
    for (int id : {OneMissingButtonId, SomeMissingButtonId, NonLexicalButtonId, SpecialCharButtonId})
        EnableWindow(GetDlgItem(window, id), context != 3);
    for (int id : {NodeTagButtonId, WordSetButtonId})
        EnableWindow(GetDlgItem(window, id), context <= 1);
    return 0;
}

void InputTextBox::finish(HWND window, int result)
{
    // The scope check box counts just for a new query; when an existing one is edited the scope is
    // 0.
    SearchScope = 0;
    if (!editing && SendDlgItemMessage(window, kWindowId, BM_GETCHECK, 0, 0) == BST_CHECKED)
        SearchScope = 1;
    // The limit includes the terminating null, so at most 2047 characters are taken, or fewer if
    // ScratchText is smaller.
    const int limit = static_cast<int>(std::min<std::size_t>(kTextMost + 1, ScratchTextSize));
    GetWindowText(textField, ScratchText, limit);
    std::size_t length = std::strlen(ScratchText);
    // A text of nothing but blanks ends up empty; the length test stops the loop before it reads
    // ahead of the buffer.
    while (length > 0 && ScratchText[length - 1] == ' ')
        ScratchText[--length] = '\0';
    InputMode = 0;
    DialogResult = result;
    EndDialog(window, result);
}

void InputTextBox::OnOK(HWND window)
{
    // The button's enabled state doubles as the test that the field holds something, so a command
    // arriving while it is disabled is ignored.
    if (IsWindowEnabled(GetDlgItem(window, IDOK)))
        finish(window, 1);
}

void InputTextBox::OnEditButton(HWND window)
{
    if (IsWindowEnabled(GetDlgItem(window, kEditButtonId)))
        finish(window, InputResultEdit);
}

void InputTextBox::OnCancel(HWND window, int code)
{
    InputMode = 0;
    DialogResult = 0;
    Box::OnCancel(window, code);
}

int RunTextFragmentBox(HWND owner, const char* initial, bool editing)
{
    // Set before DoModal because the box reads it while opening. The box keeps the initial pointer
    // without copying, so that string must last until DoModal returns.
    InputMode = editing ? InputModeEditing : 0;
    InputTextBox box(owner, initial);
    box.DoModal();
    return DialogResult;
}
