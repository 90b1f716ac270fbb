// location_caret.cpp: editing the location bar from the keyboard and the
// focus cycle of a query window. A typed text code, sentence number or row
// number sends the window the go-to-row command at once, so the rows follow
// each key.
#include "querywin/location_caret.h"

#include "core/scratch.h"
#include "corpus/sentence_position.h"
#include "corpus/text_codes.h"
#include "platform/caret.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/gdi_window.h"
#include "platform/win_messages.h"
#include "querywin/match_set.h"
#include "querywin/query_window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Equal to the constants of the same names in location_bar.cpp, where the texts are drawn; the
// caret is placed by measuring from these.
constexpr int kCodeX = 5;
constexpr int kRowX = 113;
constexpr int kCaretBelowTop = 3;

// A caret position is one number running through the three fields. With a code of 3 characters, a
// sentence of 4 digits and the row 1234, positions 0 to 2 lie in the code, 3 to 6 in the sentence,
// 7 to 10 in the row, and 11 is after its last digit.
struct Fields {
    std::int32_t code;     // characters of the text code
    std::int32_t sentence; // digits of the sentence number
    std::int32_t row;      // digits of the row number
};

// The row counts rowDigits and not the length of rowText, so the separators are no caret
// positions.
Fields fields(const QueryWindowState* state)
{
    return Fields{static_cast<std::int32_t>(strnlen(state->textCodeText, sizeof state->textCodeText)),
                  static_cast<std::int32_t>(strnlen(state->sentenceText, sizeof state->sentenceText)),
                  state->rowDigits};
}

int text_width(HDC dc, const char* text, std::int32_t length)
{
    SIZE size{0, 0};
    if (length > 0)
        GetTextExtentPoint32(dc, text, length, &size);
    return size.cx;
}

// The characters of the row text up to its digit n (separators skipped).
std::int32_t row_chars_to_digit(const QueryWindowState* state, std::int32_t digit)
{
    std::int32_t chars = 0;
    const std::int32_t length = static_cast<std::int32_t>(strnlen(state->rowText, sizeof state->rowText));
    // For "1,234", digit 1 gives 1 character and digit 2 gives 3, as the comma is passed on the
    // way to the next digit. A digit number past the end gives the whole length.
    for (std::int32_t seen = 0; chars < length && seen < digit; ++chars)
        if (state->rowText[chars] >= '0' && state->rowText[chars] <= '9')
            ++seen;
    return chars;
}

// Needs at least one row, since with none the upper bound of the clamp would be -1;
// LocationFieldKey turns keys away in that case. SendMessage returns only when the window has
// handled the command, so a caret set afterwards is measured on the texts it left.
void go_to_row(QueryWindowState* state, std::int64_t row)
{
    const std::int64_t last = static_cast<std::int64_t>(state->rowCount) - 1;
    SendMessage(state->hwnd, WM_COMMAND, GoToRowCommand,
                static_cast<LPARAM>(std::clamp<std::int64_t>(row, 0, last)));
}

// A negative text or sentence leaves the row as it is.
void go_to_unit(QueryWindowState* state, std::int32_t text, std::int32_t sentence)
{
    if (text < 0 || sentence < 0)
        return;
    const SentencePosition unit =
        MakeSentencePosition(static_cast<std::uint32_t>(text), static_cast<std::uint32_t>(sentence));
    go_to_row(state, RowOfUnit(unit, 0));
}

// Gives the index of the combo box or, with isPanel set, of the logic panel that has the focus.
// CycleFocus takes -1 as the focus being in the rows.
int key_of_focus(const QueryWindowState* state, HWND focus, bool* isPanel)
{
    *isPanel = false;
    for (int i = 0; i < state->variableComboCount && state->variableCombos; ++i)
        if (state->variableCombos[i] == focus)
            return i;
    for (int i = 0; i < 2; ++i)
        if (state->logicPanels[i] && state->logicPanels[i] == focus) {
            *isPanel = true;
            return i;
        }
    return -1;
}

// A stop in the focus cycle must be visible and have a count of at least 2 in comboCounts.
bool combo_counts(const QueryWindowState* state, int i)
{
    return state->variableCombos && state->variableCombos[i] && IsWindowVisible(state->variableCombos[i]) &&
           state->comboCounts && state->comboCounts[i] >= 2;
}

bool panel_counts(const QueryWindowState* state, int i)
{
    return i >= 0 && i < 2 && state->logicPanels[i] && IsWindowVisible(state->logicPanels[i]) &&
           state->logicHeightWanted != 0;
}

// The next (previous) counting combo box from index `from`, -1 when none.
int next_combo(const QueryWindowState* state, int from, bool forward)
{
    // The box at `from` is not considered itself. Starting at -1 forwards or at variableComboCount
    // backwards therefore covers all boxes.
    for (int i = forward ? from + 1 : from - 1; i >= 0 && i < state->variableComboCount;
         i += forward ? 1 : -1)
        if (combo_counts(state, i))
            return i;
    return -1;
}

// Returns false with nothing changed when no box is left, so callers can chain it with the next
// kind of stop.
bool focus_combo(QueryWindowState* state, int from, bool forward)
{
    const int i = next_combo(state, from, forward);
    if (i < 0)
        return false;
    HideLocationCaret();
    SetFocus(state->variableCombos[i]);
    return true;
}

// The position is stored before the focus moves, because SetRowsViewFocus reads caretPosition to
// decide whether to show the caret. If the rows view already has the focus no change of focus
// follows, and the caret is shown here.
void focus_rows(QueryWindowState* state, std::int32_t caret)
{
    SetLocationCaret(caret);
    if (GetFocus() != state->rowsView)
        SetFocus(state->rowsView);
    else if (caret >= 0)
        ShowCaret(state->hwnd);
}

} // namespace

std::int32_t LocationCaretLength()
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state)
        return 0;
    const Fields f = fields(state);
    return f.code + f.sentence + f.row;
}

std::int32_t LocationCaretX(std::int32_t position)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state || !state->hwnd)
        return kCodeX;
    const Fields f = fields(state);
    HDC dc = GetDC(state->hwnd);
    if (!dc)
        return kCodeX;
    // The widths are right only in the font the bar is drawn with; the old font goes back before
    // the DC is released.
    HGDIOBJ old = state->font ? SelectObject(dc, state->font) : nullptr;
    int x;
    // A position on the border of two fields belongs to the later one: position f.code stands
    // before the first sentence digit, not after the last character of the code.
    if (position < f.code)
        x = kCodeX + text_width(dc, state->textCodeText, position);
    else if (position < f.code + f.sentence)
        x = state->sentenceX + text_width(dc, state->sentenceText, position - f.code);
    else
        x = kRowX + text_width(dc, state->rowText, row_chars_to_digit(state, position - f.code - f.sentence));
    if (old)
        SelectObject(dc, old);
    ReleaseDC(state->hwnd, dc);
    return x;
}

std::int32_t LocationCaretFromX(std::int32_t x)
{
    const std::int32_t total = LocationCaretLength();
    std::int32_t best = 0;
    std::int32_t bestDistance = INT32_MAX;
    // Measures every position, including the one after the last row digit, and keeps the nearest.
    // On a tie the left one stays, as only a smaller distance replaces it.
    for (std::int32_t p = 0; p <= total; ++p) {
        const std::int32_t distance = std::abs(LocationCaretX(p) - x);
        if (distance < bestDistance) {
            best = p;
            bestDistance = distance;
        }
    }
    return best;
}

void SetLocationCaret(std::int32_t position)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state)
        return;
    // -1 means no caret in the bar; larger values are cut to the end of the row number, as the
    // texts may have become shorter.
    position = std::clamp(position, -1, LocationCaretLength());
    // Windows adds up calls of HideCaret, so it is called only on the step from a shown position
    // to none. Hiding twice would need two calls of ShowCaret to undo.
    if (state->caretPosition >= 0 && position < 0 && state->rowsViewFocused)
        HideCaret(state->hwnd);
    state->caretPosition = position;
    if (position >= 0)
        SetCaretPos(LocationCaretX(position), state->locationBar.top + kCaretBelowTop);
}

void HideLocationCaret() { SetLocationCaret(-1); }

// Setting the same position again cuts it to the present texts and moves the caret to where that
// character is now.
void RefreshLocationCaret()
{
    QueryWindowState* state = CurrentQueryWindow;
    if (state && state->caretPosition >= 0)
        SetLocationCaret(state->caretPosition);
}

// The virtual key codes of letters and digits are their capital ASCII characters, so letters come
// out as capitals. Keypad digits are shifted to '0' to '9', and 0 means that the key types nothing
// here.
char LocationKeyCharacter(int key)
{
    if (key >= 'A' && key <= 'Z')
        return static_cast<char>(key);
    if (key >= '0' && key <= '9')
        return static_cast<char>(key);
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9)
        return static_cast<char>('0' + key - VK_NUMPAD0);
    return 0;
}

// Edits the digits without changing their number. On "0123", Backspace at 2 and Delete at 1 both
// give "0230", and Insert at 1 gives "0012", dropping the last digit. The buffer needs length + 1
// characters. The result tells whether the key was one of these three; Backspace at 0 counts as
// handled but changes nothing.
bool EditLocationDigits(int key, std::int32_t position, char* text, std::size_t length)
{
    if (position < 0 || static_cast<std::size_t>(position) > length)
        return false;
    char* at = text + position;
    const std::size_t rest = length - static_cast<std::size_t>(position);
    switch (key) {
        case VK_BACK:
            if (position == 0)
                return true;
            std::memmove(at - 1, at, rest);
            text[length - 1] = '0';
            break;
        case VK_INSERT:
            if (rest > 0) {
                std::memmove(at + 1, at, rest - 1);
                *at = '0';
            }
            break;
        case VK_DELETE:
            if (rest > 0) {
                std::memmove(at, at + 1, rest - 1);
                text[length - 1] = '0';
            }
            break;
        default: return false;
    }
    text[length] = '\0';
    return true;
}

// Returns true when the key was used up by the field under the caret, false when the caller may
// treat it otherwise. The field is found from the caret position, and each branch then goes to the
// row that the edited text names.
bool LocationFieldKey(int key)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state || !state->matchSet || state->rowCount == 0 || state->caretPosition < 0)
        return false;
    const Fields f = fields(state);
    const std::int32_t caret = state->caretPosition;
    const char c = LocationKeyCharacter(key);
    if (caret < f.code) {
        // The text code: a character replaces the one at the caret.
        if (!c)
            return false;
        char code[sizeof state->textCodeText];
        std::memcpy(code, state->textCodeText, sizeof code);
        code[caret] = c;
        // The typed character stays in the bar even if the code names no text yet, so that a code
        // can be entered one character at a time.
        std::memcpy(state->textCodeText, code, sizeof code);
        int text = ParseTextCode(code);
        // An incomplete code is looked up through ScratchWork, with the caret telling how far it
        // has been typed.
        if (text < 0) {
            std::strncpy(ScratchWork, code, ScratchWorkSize - 1);
            ScratchWork[ScratchWorkSize - 1] = '\0';
            text = TextNumberFromPartialCode(caret);
        }
        state->shownText = -1; // the code is written again from the row reached
        // Without a new text there is no row to go to, and the bar is only marked for repainting
        // to show the typed character.
        if (text >= 0 && text != state->currentText)
            go_to_unit(state, text, state->currentSentence);
        else
            InvalidateRect(state->hwnd, &state->locationBar, FALSE);
        // After the last character of the code this is the first position of the sentence number,
        // so typing runs on into it.
        SetLocationCaret(caret + 1);
        return true;
    }
    if (caret < f.code + f.sentence) {
        // The sentence number, kept at its width.
        const std::int32_t at = caret - f.code;
        char digits[sizeof state->sentenceText];
        // The edit is made on a copy; the shown number changes only through the row reached. With
        // "0012" and the caret on the 1, typing 5 asks for sentence 52.
        std::memcpy(digits, state->sentenceText, sizeof digits);
        const auto length = static_cast<std::size_t>(f.sentence);
        bool moved = false;
        if (c >= '0' && c <= '9') {
            if (at >= f.sentence)
                return true;
            digits[at] = c;
            moved = true;
        } else if (!EditLocationDigits(key, at, digits, length)) {
            return false;
        }
        go_to_unit(state, state->currentText, std::atoi(digits));
        // A typed digit moves the caret on, Backspace moves it back unless it is at the first
        // digit, and Insert and Delete leave it in place.
        SetLocationCaret(caret + (moved ? 1 : key == VK_BACK && at > 0 ? -1 : 0));
        return true;
    }
    // The row number, as plain digits; a digit at the end extends it.
    const std::int32_t at = caret - f.code - f.sentence;
    // Written afresh from currentRow instead of copied from rowText, whose separators would get in
    // the way of the digit positions and of strtoll.
    char digits[24];
    const int length =
        std::snprintf(digits, sizeof digits, "%lu", static_cast<unsigned long>(state->currentRow) + 1);
    if (length <= 0)
        return false;
    bool moved = false;
    if (c >= '0' && c <= '9') {
        if (at >= length) {
            // Leaves room for the new digit and the closing zero; when there is none the key is
            // swallowed.
            if (static_cast<std::size_t>(length) + 1 >= sizeof digits)
                return true;
            digits[length] = c;
            digits[length + 1] = '\0';
        } else {
            digits[at] = c;
        }
        // A 0 typed over the first digit disappears from the number: 1234 becomes 0234, shown as
        // 234. The caret stays so that it stands before the 2 and does not skip it.
        moved = !(c == '0' && at == 0);
    } else if (!EditLocationDigits(key, at, digits, static_cast<std::size_t>(length))) {
        return false;
    }
    // Clamped, never wrapped: 0 is the first row, a number past the rows the last.
    std::int64_t number = std::strtoll(digits, nullptr, 10);
    if (number < 1)
        number = 1;
    // strtoll stops at its largest value for too many digits, so even such a number ends here as
    // the last row.
    number = std::min<std::int64_t>(number, static_cast<std::int64_t>(state->rowCount));
    go_to_row(state, number - 1);
    SetLocationCaret(caret + (moved ? 1 : key == VK_BACK && at > 0 ? -1 : 0));
    return true;
}

// As with the combo boxes, the panel at `index` is passed over: -1 forwards and 2 backwards try
// both panels. False means that nothing was changed.
bool FocusNextPanel(int index, bool forward)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state)
        return false;
    for (int i = forward ? index + 1 : index - 1; i >= 0 && i < 2; i += forward ? 1 : -1) {
        if (!panel_counts(state, i))
            continue;
        HideLocationCaret();
        if (GetFocus() != state->logicPanels[i])
            SetFocus(state->logicPanels[i]);
        return true;
    }
    return false;
}

// Forwards from the rows, the caret visits the code, the sentence and the row number before the
// focus leaves for a combo box or, if none counts, a panel; backwards the fields come in reverse
// order. With a code of 3 and a sentence of 4 characters the caret goes from 0 to 3 to 7.
void CycleFocus(bool forward)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state || !state->rowsView)
        return;
    const Fields f = fields(state);
    const std::int32_t sentenceStart = f.code;
    const std::int32_t rowStart = f.code + f.sentence;
    bool isPanel = false;
    const int at = key_of_focus(state, GetFocus(), &isPanel);
    const bool inRows = at < 0;
    const std::int32_t caret = state->caretPosition;
    // Without rows the bar shows no location to edit, so going forwards skips the caret stops and
    // tries the boxes and panels directly.
    const bool hasRows = state->matchSet && state->rowCount > 0;
    if (forward) {
        if (inRows) {
            if (caret < 0 && hasRows)
                focus_rows(state, 0);
            else if (caret >= 0 && caret < sentenceStart)
                focus_rows(state, sentenceStart);
            else if (caret >= sentenceStart && caret < rowStart)
                focus_rows(state, rowStart);
            else if (!focus_combo(state, -1, true) && !FocusNextPanel(-1, true))
                focus_rows(state, -1);
            return;
        }
        if (!isPanel) {
            if (!focus_combo(state, at, true))
                focus_rows(state, -1);
            return;
        }
        if (!FocusNextPanel(at, true))
            focus_rows(state, -1);
        return;
    }
    if (inRows) {
        if (caret >= 0 && caret < sentenceStart)
            focus_rows(state, -1);
        else if (caret >= sentenceStart && caret < rowStart)
            focus_rows(state, 0);
        else if (caret >= rowStart)
            focus_rows(state, sentenceStart);
        else if (!FocusNextPanel(2, false) && !focus_combo(state, state->variableComboCount, false))
            focus_rows(state, rowStart);
        return;
    }
    if (isPanel) {
        if (FocusNextPanel(at, false) || focus_combo(state, state->variableComboCount, false))
            return;
    } else if (focus_combo(state, at, false)) {
        return;
    }
    // Nothing stands before the first box or panel that counts, so the cycle goes back into the
    // rows at their last caret stop, the row number.
    focus_rows(state, rowStart);
}
