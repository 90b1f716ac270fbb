// text_query_box.h: the dialogs in which the user types a text fragment:
// ETextBox, the text-entry base (the TrelEd field, the non-lexical items and
// special characters lists and the insert buttons), and InputTextBox, the
// "Text Fragment search" box the query makers open.
#pragma once

#include "shell/dialog_box.h"

#include <string>

class EL;
struct NameTreeNode;

inline constexpr int TextFragmentTemplate = 116;
inline constexpr int TextFragmentHelpTopic = 906;

// Controls of the text-entry boxes.
inline constexpr int TextFieldId = 20;
inline constexpr int NonLexicalComboId = 85;
inline constexpr int SpecialCharComboId = 86;
inline constexpr int OneMissingButtonId = 153;
inline constexpr int SomeMissingButtonId = 155;
inline constexpr int NonLexicalButtonId = 157;
inline constexpr int SpecialCharButtonId = 159;
inline constexpr int NodeTagButtonId = 161;
inline constexpr int WordSetButtonId = 163;

// The glyph bytes the insert buttons put in.
inline constexpr unsigned char OneMissingWordCode = 191;
inline constexpr unsigned char SomeMissingWordsCode = 170;
inline constexpr unsigned char NodeTagOpenCode = 188;
inline constexpr unsigned char NodeTagCloseCode = 190;
inline constexpr unsigned char WordSetOpenCode = 251;
inline constexpr unsigned char WordSetCloseCode = 253;

// The non-lexical items of combo 85: what the list shows and the mark-up
// text the button puts in.
struct NonLexicalItem {
    const char* name;
    const char* markup;
};
inline constexpr int NonLexicalItemCount = 9;
extern const NonLexicalItem NonLexicalItems[NonLexicalItemCount];

class ETextBox : public Box {
public:
    ETextBox(HWND owner, const char* caption) : Box(owner, caption) {}

    void OnInitDialog(HWND window) override;
    void OnNonLexicalButton(HWND window) override;
    void OnSpecialCharButton(HWND window) override;
    void OnChoiceButton(HWND window) override; // 153: one missing word
    void OnGapsButton(HWND window) override;   // 155: some missing words
    void OnNodeTagButton(HWND window) override;
    void OnToggleButton(HWND window) override; // 163: a set of words
    LRESULT OnDrawItem(DRAWITEMSTRUCT* item) override;
    LRESULT DrawOwnerControl(int id, HDC dc, HWND control, int item, ULONG_PTR data, const RECT& rect,
                             UINT state) override;

    HWND textField = nullptr;
    HWND nonLexicalCombo = nullptr;
    HWND specialCharCombo = nullptr;

protected:
    // Puts the bytes in at the caret (the caret ends `back` characters before
    // their end) and gives the field the focus again.
    void insert_text(const char* text, int back = 0);
};

// Fills combo 86: every named entity (item data the EL), then the name tree
// of the entities as "!a", "!b"... (item data the node). Answers the count.
int FillSpecialCharCombo(HWND combo);
// The text button 159 puts in for an entry of combo 86 (its text and item
// data): "&name;" for an entity, "^" and the set's key letter for a set, "?"
// for a set without one. Empty for no entry.
std::string SpecialCharInsertText(const char* item_text, ULONG_PTR data);

class InputTextBox : public ETextBox {
public:
    // The initial text may be null or empty. InputMode 16 beforehand: an
    // existing query is edited.
    InputTextBox(HWND owner, const char* initial);

    int TemplateId() override;
    int HelpTopicId() const override { return TextFragmentHelpTopic; }
    void OnInitDialog(HWND window) override;
    void OnOK(HWND window) override;
    void OnEditButton(HWND window) override;
    void OnCancel(HWND window, int code) override;
    LRESULT OnEditorState(HWND window, WPARAM context, LPARAM) override;

    const char* initialText = nullptr;
    bool editing = false;

private:
    void finish(HWND window, int result);
};

// Runs the text fragment box: the text in ScratchText (trailing blanks
// removed), the outcome in DialogResult (1 OK, 3 Edit, 0 Cancel) and
// SearchScope.
int RunTextFragmentBox(HWND owner, const char* initial, bool editing);
