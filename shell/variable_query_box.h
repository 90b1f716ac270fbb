// variable_query_box.h: the "Sociolinguistic Variable search" box: a
// variable chosen from a list, its values marked in an owner-drawn list and,
// for a numeric variable, a range of two bounds; the description of the
// choice becomes the query's label.
#pragma once

#include "shell/dialog_box.h"

#include <string>
#include <vector>

class ABSTREE;

inline constexpr int VariableQueryTemplate = 126;
inline constexpr int VariableQueryHelpTopic = 926;

// Controls of the box.
inline constexpr int VariableComboId = 16;
inline constexpr int VariableTitleId = 17;
inline constexpr int ValueListId = 18;
inline constexpr int UpperBoundFieldId = 21;
inline constexpr int LowerBoundFieldId = 22;
inline constexpr int UpperBoundCheckId = 23;
inline constexpr int LowerBoundCheckId = 24;
inline constexpr int DescriptionFieldId = 91;

// The value list's size in pixels, with and without the range controls.
inline constexpr int ValueListWidth = 283;
inline constexpr int ValueListHeightWithRange = 190;
inline constexpr int ValueListHeightPlain = 214;

// The step of a numeric variable's bound fields: 10 to the power of the
// integer part of log10(maximum - minimum), less one; 1 when that is below
// 1, when there are no numbers (minimum or maximum none) or when maximum
// does not exceed minimum.
float NumericStep(float minimum, float maximum);

class VQueryBox : public Box {
public:
    // `variable` in: the variable to show first (none: the first); out after
    // OK: the one chosen. `selection`: a copy of an existing query's
    // variable tree whose marks are edited, or none. The bounds likewise in
    // and out (NoNumericValue: none).
    VQueryBox(HWND owner, ABSTREE** variable, bool preferThisWindow, ABSTREE* selection, float* lower,
              float* upper);

    int TemplateId() override { return VariableQueryTemplate; }
    int HelpTopicId() const override { return VariableQueryHelpTopic; }
    void OnInitDialog(HWND window) override;
    void OnOK(HWND window) override;
    LRESULT OnControl(HWND window, HWND control) override;
    void OnOption(HWND window, int id) override;
    void OnFocusChange(HWND window, WPARAM wparam, LPARAM lparam) override;
    LRESULT OnListActivate(HWND window, HWND list, int byKey) override;
    LRESULT OnSpinKey(HWND edit, int key) override;
    LRESULT OnMeasureItem(MEASUREITEMSTRUCT* item) override;
    LRESULT OnDrawItem(DRAWITEMSTRUCT* item) override;

    // Refills the value list from the shown variable (the numeric range,
    // the step, the range controls shown or hidden).
    void FillValueList(HWND window);
    // Writes the description (with the range when `withRange`) into
    // control 91 and keeps it.
    void WriteDescription(bool withRange);
    // Deselects every entry, marks the values within the bounds and writes
    // the description with the range.
    void ApplyRange();

    HWND combo = nullptr, list = nullptr, description = nullptr;
    HWND upperCheck = nullptr, lowerCheck = nullptr, upperField = nullptr, lowerField = nullptr;
    ABSTREE* shown = nullptr;
    float lower = NoNumericValue, upper = NoNumericValue;
    float lowest = NoNumericValue, highest = NoNumericValue;
    float minimum = NoNumericValue, maximum = NoNumericValue, step = 1;
    bool numeric = false;
    bool rangeMode = false;
    std::string descriptionText;
    bool variableQuery = false;
    bool preferThisWindow = false;

protected:
    ABSTREE** callerVariable_;
    ABSTREE* selection_;
    float* callerLower_;
    float* callerUpper_;
    std::vector<int> selected_; // the entries selected at the last change

private:
    void remember_selection();
    void toggle_caret_entry();
    void show_bound(bool upper_bound);
    void clear_marks(ABSTREE* variable);
};

class VariableQueryBox : public VQueryBox {
public:
    VariableQueryBox(HWND owner, ABSTREE** variable, bool preferThisWindow, ABSTREE* selection, float* lower,
                     float* upper)
        : VQueryBox(owner, variable, preferThisWindow, selection, lower, upper)
    {
        variableQuery = true;
    }
    void OnInitDialog(HWND window) override;
};
