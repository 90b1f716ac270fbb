// lex_spec_box.cpp: "Lexicon Options" and "Structary Options". The dialog
// works on a copy of the window's item settings: the Reveal tab checks
// the elements item labels show (function and category never both off), the
// Path and Sort tabs choose one code per level in five combo boxes that
// scroll over the levels. OK makes the item query from the fields and hands
// the copy to the window, which builds its outline again.
#include "cmap/lex_spec_box.h"

#include "cmap/column_spec.h"
#include "cmap/map_window.h"

#include "core/text_util.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "corpus/label_text.h"
#include "corpus/tree_node.h"
#include "corpus/word_record.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/resources.h"
#include "platform/scrollbar.h"
#include "shell/dialog_buttons.h"
#include "shell/draw_resources.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// Edits a private copy of the item settings through one current list. OnInitDialog makes the copy
// and fills the fields, and SelectTab points `shown` at the copy's array for the tab. A choice in
// a combo box goes through ChooseCode, which rewrites that list, counts the levels again and
// refills the boxes; a click in the Reveal list goes through ToggleReveal. OnOK gives the copy
// away and clears `copy`, so the destructor frees it only when the dialog ended without that.
constexpr int kRevealList = 12;
constexpr int kFirstCombo = 61;
constexpr int kComboCount = 5;
constexpr int kScrollBar = 294;
constexpr int kNodeField = 20;
constexpr int kWordField = 21;
constexpr int kExplanation = 14;
constexpr int kRowHeight = 19;
// Item data of the Reveal list: the code, plus these bits.
constexpr LPARAM kChecked = 512;
constexpr LPARAM kGreyed = 1024;
// The mask takes the nine bits below kChecked, so a code must stay under 512 to come back whole:
// 129 when checked is stored as 641, and 641 & 511 is 129 again.
constexpr LPARAM kCodeMask = 511;
// The same 0 that ends a code list, so choosing it at a level cuts the list there.
constexpr std::int32_t kNoneCode = 0;
// Indexed by kindIndex, so the order has to follow the map kinds.
constexpr const char* kKindNames[] = {"Corpus Map", "Project", "Lexicon", "Structary"};
constexpr unsigned char kNotSign = 172;

bool holds(const std::int32_t* codes, int n, std::int32_t code)
{
    // A null list holds nothing, so callers need not check the array they got.
    return codes && std::find(codes, codes + n, code) != codes + n;
}

} // namespace

std::string SpecCodeText(std::int32_t code)
{
    // Codes with no meaning, kNoneCode among them, end up as "< none >". Slot numbers are shown
    // from 1, so code 131 reads "f1".
    const SpecCodeMeaning m = DecodeSpecCode(code);
    switch (m.kind) {
        case SpecCodeKind::Letter: {
            char text[64] = "";
            DescribeLetterPosition(text, sizeof text, m.value, true);
            return text;
        }
        case SpecCodeKind::FeatureClass:
            return ClassArray && m.value < ClassCount && ClassArray[m.value] ? ClassArray[m.value]->identifier
                                                                             : "class";
        case SpecCodeKind::Function: return "function";
        case SpecCodeKind::Category: return "category";
        case SpecCodeKind::Features: return "features";
        case SpecCodeKind::Slot: return "f" + std::to_string(m.value + 1);
        default: return "< none >";
    }
}

// Makes a fresh query tree from the two field texts; the caller owns it. Blank node text is parsed
// as an empty line and leaves a node without logic, and a null or blank word text adds no word.
TreeNode* BuildNodeSpecTree(const char* nodeText, const char* wordText)
{
    TreeNode* node = TreeNode::NewCleared();
    if (!node)
        return nullptr;
    std::string line;
    // strspn skips the leading spaces, so the test asks whether anything but spaces was typed.
    if (nodeText && nodeText[std::strspn(nodeText, " ")]) {
        // Up to 997 characters in round brackets; display codes to plain.
        line = "(";
        for (const char* c = nodeText; *c && line.size() < 998; ++c) {
            // Clearing the high bit turns 225 into 97, the letter a; bytes up to 159 pass
            // unchanged.
            const auto byte = static_cast<unsigned char>(*c);
            line += static_cast<char>(byte > 159 ? byte & 0x7F : byte);
        }
        line += ")";
    }
    node->ParseFragmentLine(line.c_str(), true);
    if (wordText) {
        std::string word(wordText, std::min<std::size_t>(std::strlen(wordText), 999));
        // The word is trimmed at both ends. When it is all spaces, both searches give npos and it
        // becomes empty.
        const std::size_t first = word.find_first_not_of(' ');
        const std::size_t last = word.find_last_not_of(' ');
        word = first == std::string::npos ? "" : word.substr(first, last - first + 1);
        if (!word.empty()) {
            WordRecord* record = NewWordRecord();
            if (record) {
                // The pattern is compiled from the normalised word, so these three calls keep
                // their order.
                InitWordFromText(record, word.c_str(), node, nullptr);
                NormaliseWord(record);
                CompileWordPattern(record);
                // A word the node already has is freed before the field's word takes its place; if
                // no record could be made, the old one stays.
                DeleteWord(node->word);
                node->word = record;
            }
        }
    }
    return node;
}

LexSpecBox::LexSpecBox(HWND owner, MapWindow* map_, std::uint32_t labelMask_)
    : Box(owner, nullptr), map(map_), labelMask(labelMask_)
{
    // Without a map the box behaves as Lexicon Options. The template, the help topic and the
    // explanation text all go by this kind.
    kindIndex = map ? map->kind : LexiconMapKind;
}

LexSpecBox::~LexSpecBox()
{
    // Still set only when OK did not hand the copy over, as after a cancel.
    FreeColumnSpec(copy);
    copy = nullptr;
    if (listFont)
        DeleteObject(listFont);
}

int LexSpecBox::TemplateId() { return kindIndex == StructaryMapKind ? 114 : 118; }

int LexSpecBox::HelpTopicId() const { return kindIndex == StructaryMapKind ? 928 : 927; }

int LexSpecBox::LevelCount() const
{
    int n = 0;
    // `shown` is set only once a copy exists, so testing it also covers `copy`. The capacity bound
    // stops the count on a full list.
    while (shown && n < copy->capacity && shown[n])
        ++n;
    return n;
}

void LexSpecBox::OnInitDialog(HWND window)
{
    OwnerWindow = window;
    AlignTabButtons(window, 82);
    copy = CopyColumnSpec(map ? map->spec : nullptr);
    nodeField = GetDlgItem(window, kNodeField);
    wordField = GetDlgItem(window, kWordField);
    scrollBar = GetDlgItem(window, kScrollBar);
    revealList = GetDlgItem(window, kRevealList);
    listFont = CreateFont(-15, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
    // SelectTab needs the copy and the control handles, so it comes after them. Without a copy it
    // returns at once.
    SelectTab(window, 0);
    // The fields from the item query: its label text (the not-sign as "~")
    // and its word.
    if (copy && copy->itemQuery && ColumnQueryHasLogic(copy)) {
        char text[512] = "";
        // The word is masked out of the label because it has a field of its own.
        copy->itemQuery->LabelText(text, sizeof text, labelMask & ~LabelShowWord, 300, ~0u);
        std::string shownText;
        for (std::size_t i = 0; text[i]; ++i) {
            // Byte 27 starts a two-byte pair. Both bytes are copied as they are, so a second byte
            // of 172 is not taken for the not-sign.
            if (text[i] == 27 && text[i + 1]) {
                shownText += text[i];
                shownText += text[++i];
                continue;
            }
            // Left as 172, the not-sign would lose its high bit in BuildNodeSpecTree on OK and
            // come back as 44, a comma.
            shownText += static_cast<unsigned char>(text[i]) == kNotSign ? '~' : text[i];
        }
        SetWindowText(nodeField, shownText.c_str());
    }
    if (copy && copy->itemQuery && wordField && copy->itemQuery->word && copy->itemQuery->word->text)
        SetWindowText(wordField, WordOutputText(copy->itemQuery->word));
    FillRevealList(window);
}

void LexSpecBox::FillRevealList(HWND)
{
    if (!revealList || !copy)
        return;
    // The list is built anew from the copy each time, since one toggle can change the greying of
    // another row.
    SendMessage(revealList, LB_RESETCONTENT, 0, 0);
    const std::int32_t* reveal = GetColumnSpecArray(copy, SpecReveal);
    const int n = ColumnSpecArrayLength(copy, SpecReveal);
    std::vector<std::int32_t> codes = {SpecCodeFunction, SpecCodeCategory};
    for (int c = 0; c < SpecClassCount(); ++c)
        codes.push_back(128 - SpecClassCount() + c);
    for (int k = 0; k < SpecSlotCount(); ++k)
        codes.push_back(SpecCodeFirstSlot + k);
    // Function and category guard each other: when only category is on, its row is greyed and
    // ToggleReveal ignores it, so the last of the two cannot be switched off.
    const bool function = holds(reveal, n, SpecCodeFunction), category = holds(reveal, n, SpecCodeCategory);
    for (std::int32_t code : codes) {
        LPARAM data = code;
        if (holds(reveal, n, code))
            data |= kChecked;
        if ((code == SpecCodeFunction && !category) || (code == SpecCodeCategory && !function))
            data |= kGreyed;
        // The owner-drawn list keeps no strings: the value passed here becomes the item data,
        // which OnDrawItem and ToggleReveal read back.
        SendMessage(revealList, LB_ADDSTRING, 0, data);
    }
}

void LexSpecBox::SelectTab(HWND window, int n)
{
    // Choosing the current tab again does nothing, so its scroll position is kept.
    if (n == tab || !copy)
        return;
    tab = n;
    // The tab number is also the array index: 0 Reveal, 1 Path, 2 Sort. The array is made here if
    // the copy has none yet.
    shown = GetColumnSpecArray(copy, n);
    // One level more than there are codes, so an empty box is there to add the next one. With 3
    // codes, four boxes are enabled and the fifth is not.
    levels = LevelCount() + 1;
    firstLevel = 0;
    if (revealList)
        ShowWindow(revealList, n == 0 ? SW_SHOW : SW_HIDE);
    for (int k = 0; k < kComboCount; ++k)
        if (HWND combo = GetDlgItem(window, kFirstCombo + k))
            ShowWindow(combo, n == 0 ? SW_HIDE : SW_SHOW);
    if (n != 0) {
        UpdateScrollBar(window);
        FillCombos(window);
    } else if (scrollBar) {
        ShowWindow(scrollBar, SW_HIDE);
    }
    // "Hide or reveal %s elements." and the others, with the kind's name.
    std::string text = platform::LoadStringResource(static_cast<unsigned>(20 + n)).value_or("");
    std::string name = kKindNames[std::clamp(kindIndex, 0, 3)];
    name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    if (const std::size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, name);
    SetDlgItemText(window, kExplanation, text.c_str());
    // The tab buttons draw the selected tab differently, so they are repainted after the change.
    for (int id : {80, 81, 82})
        if (HWND button = GetDlgItem(window, id))
            InvalidateRect(button, nullptr, TRUE);
}

void LexSpecBox::UpdateScrollBar(HWND)
{
    if (!scrollBar)
        return;
    if (levels > kComboCount) {
        // The position is the level in the first box. With 7 levels the range is 0 to 2, and
        // position 2 shows the levels 2 to 6 counted from 0.
        SetScrollRange(scrollBar, SB_CTL, 0, levels - kComboCount, FALSE);
        SetScrollPos(scrollBar, SB_CTL, firstLevel, TRUE);
        ShowWindow(scrollBar, SW_SHOW);
    } else {
        // When all levels fit, the view goes back to the top; otherwise the first levels would be
        // out of reach with the bar hidden.
        firstLevel = 0;
        ShowWindow(scrollBar, SW_HIDE);
    }
}

void LexSpecBox::FillCombos(HWND window)
{
    for (int k = 0; k < kComboCount; ++k)
        FillCombo(window, k);
}

void LexSpecBox::FillCombo(HWND window, int k)
{
    HWND combo = GetDlgItem(window, kFirstCombo + k);
    if (!combo || !copy)
        return;
    const int level = firstLevel + k;
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    // Boxes past the last level stay visible but empty and disabled.
    EnableWindow(combo, level < levels);
    if (level >= levels)
        return;
    // Number of codes that stand before this level; only these limit what the box offers.
    const int used = std::min(level, LevelCount());
    std::vector<std::int32_t> offered;
    if (tab == SpecPath && copy->lexicon) {
        const int limit = SpecLetterLimit();
        for (int p = 1; p <= limit; ++p)
            offered.push_back(LetterPositionCode(p));
        for (int p = -1; p >= -limit; --p)
            offered.push_back(LetterPositionCode(p));
        offered.push_back(LetterPositionCode(0));
    }
    offered.push_back(kNoneCode);
    offered.push_back(SpecCodeFunction);
    offered.push_back(SpecCodeCategory);
    // Slots belong to a category, so they are offered only when an earlier level already splits by
    // category.
    if (holds(shown, used, SpecCodeCategory))
        for (int s = 0; s < SpecSlotCount(); ++s)
            offered.push_back(SpecCodeFirstSlot + s);
    if (tab == SpecSort)
        for (int c = 0; c < SpecClassCount(); ++c)
            offered.push_back(128 - SpecClassCount() + c);
    // The extra last level has no code yet and shows "< none >".
    const std::int32_t current = level < LevelCount() ? shown[level] : kNoneCode;
    for (std::int32_t code : offered) {
        // A code used at a later level is still offered; ChooseCode takes it away from there when
        // it is chosen here.
        if (code != kNoneCode && holds(shown, used, code))
            continue; // a level before this one has it
        const std::string text = SpecCodeText(code);
        const LRESULT at = SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        // The code travels as item data at the index the box returned, so this works in a sorted
        // box too.
        SendMessage(combo, CB_SETITEMDATA, at, code);
        if (code == current)
            SendMessage(combo, CB_SETCURSEL, at, 0);
    }
}

void LexSpecBox::ChooseCode(HWND window, int k, std::int32_t code)
{
    // The Reveal tab is a set of checks without levels, so only Path and Sort come this far.
    if (!copy || tab <= 0)
        return;
    shown = GetColumnSpecArray(copy, tab);
    if (!shown)
        return;
    // The level is held to the end of the list, so a choice can never leave a gap, which would end
    // the list early.
    const int level = std::min(firstLevel + k, LevelCount());
    if (level >= copy->capacity)
        return;
    shown[level] = code;
    if (code == kNoneCode) {
        // The levels after "< none >" go with it.
        for (int i = level; i <= copy->capacity; ++i)
            shown[i] = 0;
    } else {
        // A code chosen here leaves the later levels that had it.
        int out = level + 1;
        for (int i = level + 1; i < copy->capacity && shown[i]; ++i)
            if (shown[i] != code)
                shown[out++] = shown[i];
        for (int i = out; i <= copy->capacity; ++i)
            shown[i] = 0;
    }
    levels = LevelCount() + 1;
    UpdateScrollBar(window);
    FillCombos(window);
}

void LexSpecBox::ToggleReveal(HWND window, int index)
{
    // The index is negative when the list has no selection.
    if (!revealList || !copy || index < 0)
        return;
    const LRESULT data = SendMessage(revealList, LB_GETITEMDATA, index, 0);
    if (data == LB_ERR || (data & kGreyed))
        return;
    const auto code = static_cast<std::int32_t>(data & kCodeMask);
    std::int32_t* reveal = GetColumnSpecArray(copy, SpecReveal);
    const int n = ColumnSpecArrayLength(copy, SpecReveal);
    if (holds(reveal, n, code)) {
        // AppendColumnSpecCode admits no duplicates, so exactly one code goes: the later ones move
        // down and the freed last place becomes the terminator.
        std::remove(reveal, reveal + n, code);
        reveal[n - 1] = 0;
    } else {
        AppendColumnSpecCode(copy, SpecReveal, code);
    }
    FillRevealList(window);
    // Refilling the list dropped the selection, so it is put back on the toggled row.
    SendMessage(revealList, LB_SETCURSEL, index, 0);
}

void LexSpecBox::OnOption(HWND window, int id)
{
    if (id >= 80 && id <= 82)
        SelectTab(window, id - 80);
}

LRESULT LexSpecBox::OnControl(HWND window, HWND control)
{
    for (int k = 0; k < kComboCount; ++k) {
        HWND combo = GetDlgItem(window, kFirstCombo + k);
        if (control && control == combo) {
            const LRESULT at = SendMessage(combo, CB_GETCURSEL, 0, 0);
            // A box with nothing selected changes nothing.
            if (at != CB_ERR)
                ChooseCode(window, k, static_cast<std::int32_t>(SendMessage(combo, CB_GETITEMDATA, at, 0)));
            return 0;
        }
    }
    return 0;
}

LRESULT LexSpecBox::OnListActivate(HWND window, HWND list, int)
{
    if (list && list == revealList) {
        ToggleReveal(window, static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0)));
        return 1;
    }
    return 0;
}

void LexSpecBox::OnScroll(HWND window, HWND bar, int code, int position)
{
    if (!bar || bar != scrollBar)
        return;
    // Highest first level that still fills all five boxes; 0 when there are five levels or fewer.
    const int most = std::max(levels - kComboCount, 0);
    int first = firstLevel;
    switch (code) {
        case SB_LINEUP: --first; break;
        case SB_LINEDOWN: ++first; break;
        // A page moves by 4 of the 5 boxes, so one level stays in view.
        case SB_PAGEUP: first -= 4; break;
        case SB_PAGEDOWN: first += 4; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: first = position; break;
        case SB_TOP: first = 0; break;
        case SB_BOTTOM: first = most; break;
        // Other scroll codes, such as the end of scrolling, leave the boxes as they are.
        default: return;
    }
    // Line and page steps may run past either end and are brought back here.
    firstLevel = std::clamp(first, 0, most);
    SetScrollPos(scrollBar, SB_CTL, firstLevel, TRUE);
    FillCombos(window);
}

LRESULT LexSpecBox::OnMeasureItem(MEASUREITEMSTRUCT* item)
{
    // Windows asks for the row height before the dialog is initialised, when revealList is not set
    // yet, so the test goes by control id.
    if (item->CtlID == kRevealList) {
        item->itemHeight = kRowHeight;
        return 1;
    }
    return Box::OnMeasureItem(item);
}

LRESULT LexSpecBox::OnDrawItem(DRAWITEMSTRUCT* item)
{
    if (item->CtlType == ODT_BUTTON && item->CtlID >= 80 && item->CtlID <= 82) {
        // A tab number below 0, before the first selection, draws the first tab as the current
        // one.
        DrawTabButton(item, 80 + std::max(tab, 0));
        return 1;
    }
    // The item number is -1 when an empty list is drawn only for its focus; there is no item data
    // to read then.
    if (item->CtlID != kRevealList || static_cast<int>(item->itemID) < 0)
        return Box::OnDrawItem(item);
    HDC dc = item->hDC;
    const RECT r = item->rcItem;
    FillRect(dc, &r, LightGreyBrush ? LightGreyBrush : static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    const LPARAM data = static_cast<LPARAM>(item->itemData);
    // The check box: a white well in a dark frame, ticked when checked.
    RECT box{r.left + 4, r.top + 3, r.left + 17, r.top + 16};
    FillRect(dc, &box, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    FrameRect(dc, &box, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    if (data & kChecked) {
        HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
        // The tick is drawn twice, one pixel apart, to make it two pixels thick.
        for (int d = 0; d < 2; ++d) {
            MoveToEx(dc, box.left + 3, box.top + 5 + d, nullptr);
            LineTo(dc, box.left + 5, box.top + 7 + d);
            LineTo(dc, box.left + 10, box.top + 2 + d);
        }
        SelectObject(dc, old);
    }
    const std::string text = SpecCodeText(static_cast<std::int32_t>(data & kCodeMask));
    HGDIOBJ oldFont = listFont ? SelectObject(dc, listFont) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    // Greyed text is embossed: white one pixel right and down, then grey over it at the normal
    // place.
    if (data & kGreyed) {
        SetTextColor(dc, RGB(255, 255, 255));
        TextOut(dc, r.left + 25, r.top + 4, text.c_str(), static_cast<int>(text.size()));
        SetTextColor(dc, RGB(0xA0, 0xA0, 0xA0));
    } else {
        SetTextColor(dc, RGB(0, 0, 0));
    }
    TextOut(dc, r.left + 24, r.top + 3, text.c_str(), static_cast<int>(text.size()));
    if (oldFont)
        SelectObject(dc, oldFont);
    if (item->itemState & ODS_FOCUS) {
        SIZE extent{};
        GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        RECT focus{r.left + 22, r.top + 2, r.left + 26 + extent.cx, r.bottom - 1};
        DrawFocusRect(dc, &focus);
    }
    return 1;
}

void LexSpecBox::OnOK(HWND window)
{
    if (copy) {
        char node[1000] = "", word[1000] = "";
        if (nodeField)
            GetWindowText(nodeField, node, sizeof node);
        if (wordField)
            GetWindowText(wordField, word, sizeof word);
        // Without a word field the null tells BuildNodeSpecTree to add no word. SetColumnQuery
        // then frees the copied query and prepares the new one.
        SetColumnQuery(copy, BuildNodeSpecTree(node, wordField ? word : nullptr));
        ColumnSpec* handed = copy;
        // Ownership passes on here; clearing the member first keeps the destructor from freeing
        // settings the window now holds.
        copy = nullptr;
        if (map)
            map->ApplyColumnSpec(handed);
        else
            FreeColumnSpec(handed);
    }
    Box::OnOK(window);
}

void RunLexSpecBox(HWND owner, MapWindow* map, std::uint32_t labelMask)
{
    // The box lives on the stack for the modal run, so a copy that was not handed over is freed on
    // return.
    LexSpecBox box(owner, map, labelMask);
    box.DoModal();
}
