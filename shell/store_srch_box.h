// store_srch_box.h: "Save to Disk", the dialog that asks what to save and
// how: for a query window (or a tree window's one text unit) the queries
// for re-use and the results as plain, tagged or parsed text with mark-up,
// matches and context, estimating the file's size as the user chooses; for
// a map window the outline as plain text or a table. It only collects the
// choice: the save option word in DialogResult (0: Cancel or nothing
// chosen), the file name in ScratchText, and the word is remembered for the
// next time. The windows write the files.
#pragma once

#include "shell/dialog_box.h"

#include <cstdint>

class CQUERY;

inline constexpr int SaveQueryTemplate = 124; // query and tree windows
inline constexpr int SaveTableTemplate = 125; // map windows

// The save option word (also the dialog's result).
inline constexpr std::uint32_t SaveQueriesForReuse = 1; // map: the structure
inline constexpr std::uint32_t SaveTextToFile = 2;
inline constexpr int SaveFormShift = 2; // bits 2-3: 0 plain, 1 tagged, 2 parsed text
inline constexpr std::uint32_t SaveFormMask = 3u << SaveFormShift;
inline constexpr std::uint32_t SaveMarkup = 16;  // map: as a table
inline constexpr std::uint32_t SaveMatch = 32;   // map: only the visible part
inline constexpr std::uint32_t SaveContext = 64; // map: the path
inline constexpr int SaveStyleShift = 7;         // bits 7-8: 0 corpus format, 1 table (map: SGML), 2 SGML
inline constexpr std::uint32_t SaveStyleMask = 3u << SaveStyleShift;
inline constexpr std::uint32_t SaveJustCurrent = 512; // the current unit or branch only

inline constexpr int SaveFormPlain = 0;
inline constexpr int SaveFormTagged = 1;
inline constexpr int SaveFormParsed = 2;
inline constexpr int SaveStyleCorpus = 0;
inline constexpr int SaveStyleTable = 1;
inline constexpr int SaveStyleSgml = 2;

// The longest file name the dialog returns.
inline constexpr int SaveFileNameLimit = 32;

// The words remembered for the next opening, one per kind of window.
struct SaveOptionWords {
    std::uint32_t query = SaveQueriesForReuse | SaveTextToFile; // query and tree windows
    std::uint32_t table = SaveTextToFile;                       // map windows
};
extern SaveOptionWords SaveOptions;

// The estimated size of the file in bytes: per unit the bytes of its text
// times the form's factor, the mark-up, 4 for the match, the context units
// beyond the first and 25; times the units saved.
double EstimateSaveBytes(std::uint32_t word, float bytesPerUnit, float markupBytesPerUnit, int units,
                         int contextUnits);
// The estimate as shown: "n bytes" below 1,024, else "n Kb", with commas.
void FormatSaveEstimate(double bytes, char* buffer, std::size_t size);
// Whether the name may be used as a file name in the output folder: no
// folder separator ("/", "\") and no "..".
bool IsSafeSaveFileName(const char* name);

class StoreSrchBox : public Box {
public:
    // The Save command of a query window and Save Text Unit of a tree window.
    // The estimate uses the bytes of a unit's text and of its mark-up.
    static StoreSrchBox StoreSrchBoxForQuery(HWND owner, CQUERY* reusableQuery, bool matchAvailable,
                                             int units, int contextUnits, float bytesPerUnit,
                                             float markupBytesPerUnit);
    // The Save command of a map window; the name starts the file name field.
    static StoreSrchBox StoreSrchBoxForTable(HWND owner, const char* name);

    int TemplateId() override { return tableMode ? SaveTableTemplate : SaveQueryTemplate; }
    int HelpTopicId() const override { return tableMode ? 937 : 925; }
    void OnInitDialog(HWND window) override;
    void OnOK(HWND window) override;
    void OnCancel(HWND window, int code) override;
    void OnToggleButton(HWND window) override;
    void OnChoiceButton(HWND window) override;
    void OnOption(HWND window, int id) override;

    // The word the controls show now.
    std::uint32_t ChosenWord(HWND window) const;

    bool tableMode = false;
    CQUERY* reusableQuery = nullptr; // enables "Queries for re-use"; none in table mode
    bool matchAvailable = false;
    bool saveText = false; // "Save..." as it was at opening
    float bytesPerUnit = 0;
    float markupBytesPerUnit = 0;
    int contextUnits = 0; // "Context" needs two or more
    int units = 0;        // 0 disables "Save...", 1 forces "Just current"
    HWND queriesBox = nullptr, saveBox = nullptr, markupBox = nullptr, matchBox = nullptr,
         contextBox = nullptr;
    const char* initialName = nullptr;

private:
    StoreSrchBox(HWND owner, bool table, CQUERY* reusable, bool match, int unitCount, int contextCount,
                 float unitBytes, float markupBytes, const char* name);
    void enable_save_controls(HWND window) const;
    void apply_validity(HWND window) const;
    void show_estimate(HWND window) const;
    void update_ok(HWND window) const;
};
