// fragment_wizard.h: the "QTF Creation Wizard" (template 111), in which the
// user says how a fragment is made from selected nodes (based on the tree,
// the text or both, what is kept, which links are made), and its "Version II
// options" form (template 112). The fragment builders read what it sets.
#pragma once

#include "shell/dialog_box.h"

#include <cstdint>

inline constexpr int WizardTemplate = 111;
inline constexpr int WizardOptionsTemplate = 112;
inline constexpr int WizardHelpTopic = 920;
inline constexpr int WizardOptionsHelpTopic = 921;

// The options form is shown instead of the wizard (set by the frame's
// "Version II options" command; the next wizard takes it back).
extern bool WizardVersionII;
// The options form's "Hide this window" box.
extern bool WizardHideNext;

// What a control of the wizard becomes when a base is chosen.
enum class WizardPreset : std::uint8_t {
    Off,      // disabled (a check box also unchecked, a number field empty)
    On,       // enabled and checked; a number field 1
    Clear,    // enabled and unchecked
    Enabled,  // a text: enabled
    Disabled, // a text: disabled
};
enum class WizardControlKind : std::uint8_t { Check, Number, Text };
struct WizardTableRow {
    int id;
    WizardControlKind kind;
    WizardPreset tree, text, both;
};
inline constexpr int WizardTableSize = 24;
extern const WizardTableRow WizardTable[WizardTableSize];

class QTFWizBox : public Box {
public:
    // `variant`: the wizard was opened on a selection that does not allow
    // grouping (box 115 stays disabled).
    QTFWizBox(HWND owner, bool variant) : Box(owner, nullptr), variant_(variant) {}

    int TemplateId() override;
    int HelpTopicId() const override { return optionsForm_ ? WizardOptionsHelpTopic : WizardHelpTopic; }
    void OnInitDialog(HWND window) override;
    void OnOK(HWND window) override;
    LRESULT OnControl(HWND window, HWND control) override;
    HBRUSH OnCtlColor(HDC dc, HWND control, UINT message) override;

    // Applies the column of a base (1 tree, 2 text, 3 both) to the controls.
    void ApplyBase(HWND window, int base);

private:
    void switch_number_field(HWND window, int check_id, int field_id);

    bool variant_;
    bool optionsForm_ = false;
    bool busy_ = false;     // a notification is being handled
    HWND controls_[8] = {}; // 133, 135, 134, 103, 104, 120, 121, 14
};

// Runs the wizard (or the options form when WizardVersionII is set); 1 after
// OK, 0 after Cancel.
int RunFragmentWizard(HWND owner, bool variant);
// The frame's "Version II options" command: the options form.
void RunWizardOptionsBox(HWND frame);
