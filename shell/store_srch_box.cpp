// store_srch_box.cpp: the "Save to Disk" dialog.
#include "shell/store_srch_box.h"

#include "core/format.h"
#include "core/scratch.h"
#include "platform/controls.h"
#include "shell/message_boxes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Turns check boxes and radio buttons into one save option word, with a size estimate and a file
// name test beside it. Opening unpacks the remembered word into the controls; after that the
// controls hold the choice, and ChosenWord packs them again for the estimate and for OK. The
// toggle and choice handlers grey what the new choice rules out and then refresh the estimate. OK
// hands its results over through DialogResult, ScratchText and SaveOptions, so a caller must read
// the name before that shared buffer is written again.
SaveOptionWords SaveOptions;

namespace {

// The three buttons of a radio group need consecutive ids, since radio_choice and check_radio add
// 0 to 2 to the first, and 42 to 54 must stay one range for the loop in enable_save_controls.
constexpr int kQueriesId = 40;
constexpr int kSaveId = 41;
constexpr int kPlainId = 42; // 43 tagged, 44 parsed
constexpr int kMarkupId = 45;
constexpr int kMatchId = 46;
constexpr int kContextId = 47;
constexpr int kCorpusFormatId = 48; // 49 table (map: SGML), 50 SGML
constexpr int kTableId = 49;
constexpr int kEstimateId = 51;
constexpr int kFileNameId = 52;
constexpr int kWholeId = 53;
constexpr int kJustCurrentId = 54;

constexpr const char* kQueryCaption = "What do you want to save ?";
constexpr const char* kUnsafeName =
    "A file name may not hold \"/\", \"\\\" or \"..\": it is saved in the output folder.";

bool checked(HWND window, int id) { return IsDlgButtonChecked(window, id) == BST_CHECKED; }
void check(HWND window, int id, bool on) { CheckDlgButton(window, id, on ? BST_CHECKED : BST_UNCHECKED); }
void enable(HWND window, int id, bool on)
{
    // The same code serves both templates, so an id that the open one lacks is passed over.
    if (HWND control = GetDlgItem(window, id))
        EnableWindow(control, on ? TRUE : FALSE);
}
// The checked radio button of the group from first, as 0, 1 or 2 (0 when none).
int radio_choice(HWND window, int first)
{
    for (int i = 0; i < 3; ++i)
        if (checked(window, first + i))
            return i;
    return 0;
}
void check_radio(HWND window, int first, int choice)
{
    // A remembered two-bit field can hold 3, which has no button; it is shown as choice 2.
    choice = std::clamp(choice, 0, 2);
    for (int i = 0; i < 3; ++i)
        check(window, first + i, i == choice);
}

} // namespace

// With 100 bytes a unit, tagged form and matches, one unit gives 100 * 3.5 + 4 + 25 = 379 bytes;
// ten units give 3,790, or 379 again with SaveJustCurrent.
double EstimateSaveBytes(std::uint32_t word, float bytesPerUnit, float markupBytesPerUnit, int units,
                         int contextUnits)
{
    static constexpr double kFormFactor[3] = {1.0, 3.5, 9.8};
    const int form = std::clamp(static_cast<int>((word & SaveFormMask) >> SaveFormShift), 0, 2);
    double perUnit = bytesPerUnit * kFormFactor[form];
    if (word & SaveMarkup)
        perUnit += markupBytesPerUnit;
    if (word & SaveMatch)
        perUnit += 4;
    // Context counts at the plain size, without the form's factor: five context units of 100 bytes
    // add 400. Below one unit the term would turn negative; the dialog opens Context only from two
    // up.
    if (word & SaveContext)
        perUnit += static_cast<double>(contextUnits - 1) * bytesPerUnit;
    perUnit += 25;
    return perUnit * ((word & SaveJustCurrent) ? 1 : units);
}

// Fractions are cut, not rounded: 1,023.9 shows as "1,023 bytes" and 2,000 as "1 Kb". A negative
// size is raised to 0 before the conversion to an unsigned type.
void FormatSaveEstimate(double bytes, char* buffer, std::size_t size)
{
    if (!buffer || !size)
        return;
    const double whole = std::max(0.0, bytes);
    char number[NumberBufferSize];
    if (whole < 1024) {
        FormatThousands(static_cast<unsigned long>(whole), number, sizeof number);
        std::snprintf(buffer, size, "%s bytes", number);
    } else {
        FormatThousands(static_cast<unsigned long>(whole / 1024), number, sizeof number);
        std::snprintf(buffer, size, "%s Kb", number);
    }
}

// Null is refused but an empty name passes, so update_ok tests for emptiness itself. Two dots are
// refused anywhere in the name: "a..b" fails, "a.b" passes.
bool IsSafeSaveFileName(const char* name)
{
    return name && !std::strchr(name, '/') && !std::strchr(name, '\\') && !std::strstr(name, "..");
}

// Only the pointer to the name is kept, so the string must live until OnInitDialog has copied it
// into the field.
StoreSrchBox::StoreSrchBox(HWND owner, bool table, CQUERY* reusable, bool match, int unitCount,
                           int contextCount, float unitBytes, float markupBytes, const char* name)
    : Box(owner, table ? nullptr : kQueryCaption), tableMode(table),
      reusableQuery(table ? nullptr : reusable), matchAvailable(match), bytesPerUnit(unitBytes),
      markupBytesPerUnit(markupBytes), contextUnits(contextCount), units(unitCount), initialName(name)
{
}

StoreSrchBox StoreSrchBox::StoreSrchBoxForQuery(HWND owner, CQUERY* reusableQuery, bool matchAvailable,
                                                int units, int contextUnits, float bytesPerUnit,
                                                float markupBytesPerUnit)
{
    return StoreSrchBox(owner, false, reusableQuery, matchAvailable, units, contextUnits, bytesPerUnit,
                        markupBytesPerUnit, nullptr);
}

// A map's outline has every row for a unit, and a path for context.
StoreSrchBox StoreSrchBox::StoreSrchBoxForTable(HWND owner, const char* name)
{
    // The fixed 99 and 2 only have to pass the tests that open "Whole" and "Context". The byte
    // sizes can be 0 because show_estimate returns early in table mode.
    return StoreSrchBox(owner, true, nullptr, true, 99, 2, 0, 0, name);
}

// A remembered bit is ticked only where this window can honour it, so ChosenWord cannot read it
// back otherwise. The greying comes last because it depends on the checks set before it.
void StoreSrchBox::OnInitDialog(HWND window)
{
    ProgrammaticEdit = 1;
    DialogResult = 0;
    if (tableMode)
        reusableQuery = nullptr;
    queriesBox = GetDlgItem(window, kQueriesId);
    saveBox = GetDlgItem(window, kSaveId);
    markupBox = GetDlgItem(window, kMarkupId);
    matchBox = GetDlgItem(window, kMatchId);
    contextBox = GetDlgItem(window, kContextId);

    const std::uint32_t word = tableMode ? SaveOptions.table : SaveOptions.query;
    check(window, kQueriesId, reusableQuery && (word & SaveQueriesForReuse));
    enable(window, kQueriesId, reusableQuery != nullptr);
    saveText = (word & SaveTextToFile) && units > 0;
    check(window, kSaveId, saveText);
    enable(window, kSaveId, units > 0);
    // With a single unit, whole and current are the same, so the choice is forced; otherwise the
    // remembered bit decides.
    const bool justCurrent = units == 1 || (word & SaveJustCurrent);
    check(window, kJustCurrentId, justCurrent);
    check(window, kWholeId, !justCurrent);
    check_radio(window, kPlainId, static_cast<int>((word & SaveFormMask) >> SaveFormShift));
    check(window, kMarkupId, (word & SaveMarkup) != 0);
    check(window, kMatchId, matchAvailable && (word & SaveMatch));
    check(window, kContextId, contextUnits >= 2 && (word & SaveContext));
    check_radio(window, kCorpusFormatId, static_cast<int>((word & SaveStyleMask) >> SaveStyleShift));
    if (tableMode && checked(window, kTableId))
        check_radio(window, kCorpusFormatId, SaveStyleCorpus); // SGML is not offered for maps
    HWND name = GetDlgItem(window, kFileNameId);
    // The limit holds for what the user types, not for text set by the program, so the buffer
    // below cuts the starting name to 32 characters.
    SendMessage(name, EM_LIMITTEXT, SaveFileNameLimit, 0);
    char text[SaveFileNameLimit + 1] = "";
    if (initialName)
        std::snprintf(text, sizeof text, "%s", initialName);
    SetWindowText(name, text);
    apply_validity(window);
    show_estimate(window);
    enable_save_controls(window);
    ProgrammaticEdit = 0;
}

// Queries, Save, tagged, mark-up, corpus format and Just current give 1 + 2 + 4 + 16 + 0 + 512 =
// 535.
std::uint32_t StoreSrchBox::ChosenWord(HWND window) const
{
    std::uint32_t word = 0;
    if (checked(window, kQueriesId))
        word |= SaveQueriesForReuse;
    if (checked(window, kSaveId))
        word |= SaveTextToFile;
    word |= static_cast<std::uint32_t>(radio_choice(window, kPlainId)) << SaveFormShift;
    if (checked(window, kMarkupId))
        word |= SaveMarkup;
    if (checked(window, kMatchId))
        word |= SaveMatch;
    if (checked(window, kContextId))
        word |= SaveContext;
    word |= static_cast<std::uint32_t>(radio_choice(window, kCorpusFormatId)) << SaveStyleShift;
    if (checked(window, kJustCurrentId))
        word |= SaveJustCurrent;
    return word;
}

// Parsed text has no table form: "Table" is offered only without it, and a
// table chosen before gives way to the corpus format.
void StoreSrchBox::apply_validity(HWND window) const
{
    if (tableMode)
        return;
    const bool parsed = checked(window, kPlainId + SaveFormParsed);
    enable(window, kTableId, !parsed && checked(window, kSaveId));
    if (parsed && checked(window, kTableId))
        check_radio(window, kCorpusFormatId, SaveStyleCorpus);
}

// Opens or greys the whole group, then takes back what this window cannot offer; the exceptions
// must follow the loop, which would otherwise enable them again. Greying leaves the checks alone,
// so turning Save back on finds the earlier choices.
void StoreSrchBox::enable_save_controls(HWND window) const
{
    const bool on = checked(window, kSaveId);
    for (int id = kPlainId; id <= kJustCurrentId; ++id)
        if (id != kEstimateId && id != kFileNameId)
            enable(window, id, on);
    enable(window, kFileNameId, on);
    if (!matchAvailable)
        enable(window, kMatchId, false);
    if (units <= 1)
        enable(window, kWholeId, false);
    if (contextUnits < 2)
        enable(window, kContextId, false);
    if (tableMode)
        enable(window, kTableId, false); // "SGML" of the map template is not built
    else if (on)
        apply_validity(window);
    update_ok(window);
}

void StoreSrchBox::show_estimate(HWND window) const
{
    if (tableMode)
        return;
    char text[64];
    FormatSaveEstimate(
        EstimateSaveBytes(ChosenWord(window), bytesPerUnit, markupBytesPerUnit, units, contextUnits), text,
        sizeof text);
    SetDlgItemText(window, kEstimateId, text);
}

void StoreSrchBox::update_ok(HWND window) const
{
    char name[SaveFileNameLimit + 2] = "";
    GetDlgItemText(window, kFileNameId, name, sizeof name);
    // An empty name blocks OK only while Save is ticked; with Save off, an empty field passes both
    // tests.
    const bool named = !checked(window, kSaveId) || name[0] != '\0';
    enable(window, IDOK, named && IsSafeSaveFileName(name));
}

void StoreSrchBox::OnToggleButton(HWND window)
{
    enable_save_controls(window);
    show_estimate(window);
}

// The lighter pass: it redoes the Table rule and the estimate but leaves the OK button alone,
// which depends on Save and the name.
void StoreSrchBox::OnChoiceButton(HWND window)
{
    apply_validity(window);
    show_estimate(window);
}

void StoreSrchBox::OnOption(HWND window, int id)
{
    if (id == kFileNameId)
        update_ok(window);
}

// A refused name returns before DialogResult, ScratchText or SaveOptions is touched, and the
// dialog stays open with the focus in the name field.
void StoreSrchBox::OnOK(HWND window)
{
    char name[SaveFileNameLimit + 1] = "";
    GetDlgItemText(window, kFileNameId, name, sizeof name);
    if (!IsSafeSaveFileName(name)) {
        // Refused before anything is written: the user names it again.
        ErrorBox box(window, kUnsafeName);
        box.DoModal();
        SetFocus(GetDlgItem(window, kFileNameId));
        return;
    }
    const std::uint32_t word = ChosenWord(window);
    std::snprintf(ScratchText, ScratchTextSize, "%s", name);
    // A word of 0 is returned but not remembered, so the next opening still starts from the last
    // word stored.
    if (word) {
        if (tableMode)
            SaveOptions.table = word;
        else
            SaveOptions.query = word;
    }
    DialogResult = static_cast<std::int32_t>(word);
    ProgrammaticEdit = 1;
    EndDialog(window, 1);
}

// DialogResult keeps the 0 from OnInitDialog and SaveOptions is not written, so changes made in
// the controls are dropped.
void StoreSrchBox::OnCancel(HWND window, int)
{
    ProgrammaticEdit = 1;
    Box::OnCancel(window, 0);
}
