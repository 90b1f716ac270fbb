// lex_spec_box.h: "Lexicon Options" (template 118) and "Structary Options"
// (template 114): the dialog that edits a copy of a Lexicon's or Structary's
// item settings: the node (and word) pattern of its items, the elements
// their labels reveal, the levels that split the outline and the order of
// the items. OK hands the copy to the window; Cancel drops it.
#pragma once

#include "platform/window.h"
#include "shell/dialog_box.h"

#include <cstdint>
#include <string>
#include <vector>

struct ColumnSpec;
struct MapWindow;
class TreeNode;

// Entry texts of the codes as the dialog offers them.
std::string SpecCodeText(std::int32_t code);

// The item query from the dialog's fields: the node text in round brackets
// (display-coded bytes reduced to plain) parsed as one fragment node line, an
// empty text an empty node; a word text (blanks trimmed) tied to it as its
// word. A new node the caller owns; none when memory ran out.
TreeNode* BuildNodeSpecTree(const char* nodeText, const char* wordText);

class LexSpecBox : public Box {
public:
    LexSpecBox(HWND owner, MapWindow* map, std::uint32_t labelMask);
    ~LexSpecBox() override;
    int TemplateId() override;
    int HelpTopicId() const override;
    void OnInitDialog(HWND window) override;
    void OnOK(HWND window) override;
    void OnOption(HWND window, int id) override;
    LRESULT OnControl(HWND window, HWND control) override;
    LRESULT OnListActivate(HWND window, HWND list, int byKey) override;
    void OnScroll(HWND window, HWND bar, int code, int position) override;
    LRESULT OnMeasureItem(MEASUREITEMSTRUCT* item) override;
    LRESULT OnDrawItem(DRAWITEMSTRUCT* item) override;

    // Selects tab n (0 Reveal, 1 Path, 2 Sort).
    void SelectTab(HWND window, int n);
    // Chooses the entry with the code in the combo of the shown level k (0-4).
    void ChooseCode(HWND window, int k, std::int32_t code);
    // Toggles the Reveal entry at the list index (when not greyed).
    void ToggleReveal(HWND window, int index);

    MapWindow* map;
    int tab = -1;
    int kindIndex = 0;
    int levels = 1;     // codes of the shown array plus one
    int firstLevel = 0; // the level shown in combo 61
    std::uint32_t labelMask;
    ColumnSpec* copy = nullptr; // the working copy, owned until OK hands it over
    HWND nodeField = nullptr, wordField = nullptr, scrollBar = nullptr, revealList = nullptr;
    std::int32_t* shown = nullptr; // the array of the shown tab (the copy's)
    HFONT listFont = nullptr;

private:
    void FillCombo(HWND window, int k);
    void FillCombos(HWND window);
    void UpdateScrollBar(HWND window);
    void FillRevealList(HWND window);
    int LevelCount() const;
};

// Runs the dialog for a map window (its Options command).
void RunLexSpecBox(HWND owner, MapWindow* map, std::uint32_t labelMask);
