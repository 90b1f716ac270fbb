// fragment_wizard.cpp: the fragment creation wizard and its options form.
#include "shell/fragment_wizard.h"

#include "corpus/user_options.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/window.h"
#include "query/fragment_builder.h"
#include "shell/dialog_fields.h"
#include "shell/dialog_seams.h"
#include "shell/own_controls.h"

#include <cstdio>

// Runs one dialog class in two forms: the wizard, which turns its boxes into the Wizard globals,
// and an options form that edits only WizardFlags and WizardHideNext. RunWizardOptionsBox asks for
// the second by setting WizardVersionII, which TemplateId reads and clears. In the wizard,
// ApplyBase sets the controls from WizardTable for the chosen base, OnControl reacts to later
// changes, and OnOK stores the result. While the code itself changes controls, busy_ makes
// OnControl ignore the calls this causes.
bool WizardVersionII = false;
bool WizardHideNext = false;

namespace {

using P = WizardPreset;
using K = WizardControlKind;

constexpr int kBaseTree = 100;
constexpr int kChopCheck = 103, kChopRows = 104;
constexpr int kTrimCheck = 120, kTrimRows = 121;
constexpr int kGroupSiblings = 115;
constexpr int kEveryIgnored = 133, kSkipped = 135, kDitto = 134;
constexpr int kHideNext = 136;
constexpr int kTitleText = 14;
constexpr int kMaterialIgnored = 2; // IgnoreOptions bit 1: ignored material searched
constexpr int kSkipBits = 8 | 16 | 32;
constexpr float kNoRows = 3.4028235e38f;

bool checked(HWND window, int id) { return SendDlgItemMessage(window, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void check(HWND window, int id, bool on)
{
    SendDlgItemMessage(window, id, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

} // namespace

// On ticks a box or writes 1 in a number field, Clear leaves it enabled but empty, and Off
// disables and empties it. Text rows use Enabled and Disabled, having nothing to tick or fill.
// ApplyBase skips a row whose control the dialog does not have.
const WizardTableRow WizardTable[WizardTableSize] = {
    {103, K::Check, P::On, P::Off, P::On},
    {104, K::Number, P::On, P::Off, P::On},
    {105, K::Text, P::Enabled, P::Disabled, P::Enabled},
    {106, K::Check, P::On, P::On, P::On},
    {107, K::Check, P::On, P::On, P::On},
    {108, K::Check, P::Clear, P::Clear, P::Clear},
    {110, K::Check, P::Clear, P::Off, P::Clear},
    {111, K::Check, P::On, P::Off, P::On},
    {112, K::Check, P::On, P::Off, P::On},
    {113, K::Check, P::Clear, P::Off, P::Clear},
    {114, K::Text, P::Enabled, P::Disabled, P::Enabled},
    {115, K::Check, P::On, P::Off, P::On},
    {120, K::Check, P::Off, P::On, P::On},
    {121, K::Number, P::Off, P::On, P::On},
    {122, K::Text, P::Disabled, P::Enabled, P::Enabled},
    {123, K::Check, P::Clear, P::On, P::On},
    {124, K::Check, P::Off, P::Clear, P::On},
    {128, K::Check, P::Off, P::Clear, P::Clear},
    {129, K::Check, P::Off, P::On, P::On},
    {130, K::Check, P::Off, P::On, P::On},
    {131, K::Check, P::Off, P::Clear, P::Clear},
    {132, K::Text, P::Disabled, P::Enabled, P::Enabled},
    {133, K::Check, P::Clear, P::Clear, P::Clear},
    {134, K::Check, P::Clear, P::On, P::Clear},
};

int QTFWizBox::TemplateId()
{
    optionsForm_ = WizardVersionII;
    // Cleared after one use, so the next box is the wizard again unless the flag is set anew;
    // optionsForm_ keeps the choice for this box.
    WizardVersionII = false;
    return optionsForm_ ? WizardOptionsTemplate : WizardTemplate;
}

void QTFWizBox::OnInitDialog(HWND window)
{
    // The error and question boxes take OwnerWindow as their owner, so one shown while this dialog
    // is open belongs to it.
    OwnerWindow = window;
    int i = 0;
    for (int id : {kEveryIgnored, kSkipped, kDitto, kChopCheck, kChopRows, kTrimCheck, kTrimRows, kTitleText})
        controls_[i++] = GetDlgItem(window, id);
    check(window, kEveryIgnored, (IgnoreOptions & kMaterialIgnored) != 0);
    for (int id : {kChopRows, kTrimRows})
        if (HWND field = GetDlgItem(window, id))
            SubclassControl(field, HelpKeySubclassProc);
    if (optionsForm_) {
        // Boxes 106, 107, 108, 123 and 124 are stored inverted: a set bit means unticked. With
        // WizardFlags 0 these five come up ticked and the other flag boxes clear. OnOK writes the
        // same bits, so both places must change together.
        const std::uint32_t flags = WizardFlags;
        check(window, 106, !(flags & (1u << 5)));
        check(window, 107, !(flags & (1u << 6)));
        check(window, 108, !(flags & (1u << 7)));
        check(window, 123, !(flags & (1u << 8)));
        check(window, 124, !(flags & (1u << 15)));
        check(window, 111, (flags & (1u << 14)) != 0);
        check(window, 113, (flags & (1u << 9)) != 0);
        check(window, 131, (flags & (1u << 10)) != 0);
        check(window, 128, (flags & (1u << 12)) != 0);
        check(window, 130, (flags & (1u << 13)) != 0);
        check(window, kHideNext, WizardHideNext);
        return;
    }
    check(window, kBaseTree, true);
    // Box 135 has no row in WizardTable, so this setting survives ApplyBase; any one of the three
    // bits ticks it.
    check(window, kSkipped, (IgnoreOptions & kSkipBits) != 0);
    check(window, kDitto, false);
    ApplyBase(window, 1);
}

void QTFWizBox::ApplyBase(HWND window, int base)
{
    // OnControl calls this with busy_ already true, so the earlier value is put back at the end,
    // not false.
    const bool was = busy_;
    busy_ = true;
    const int before = ProgrammaticEdit;
    ProgrammaticEdit = 1;
    for (const WizardTableRow& row : WizardTable) {
        HWND control = GetDlgItem(window, row.id);
        if (!control)
            continue;
        const WizardPreset preset = base == 2 ? row.text : base == 3 ? row.both : row.tree;
        bool enabled = preset != P::Off && preset != P::Disabled;
        // For the variant, box 115 ends up unticked as well as disabled, so OnOK adds no 4 to
        // WizardMatchFlags.
        if (row.id == kGroupSiblings && variant_)
            enabled = false;
        EnableWindow(control, enabled);
        if (row.kind == K::Number) {
            char text[8] = "";
            if (preset == P::On)
                std::snprintf(text, sizeof text, "%d", 1);
            SendMessage(control, WM_SETFONT, reinterpret_cast<WPARAM>(ProgramTextFont()), FALSE);
            SendMessage(control, EM_LIMITTEXT, 1, 0);
            SetWindowText(control, text);
        } else if (row.kind == K::Check && row.id != kEveryIgnored) {
            // Box 133 keeps what the search options gave it.
            check(window, row.id, preset == P::On && enabled);
        }
    }
    ProgrammaticEdit = before;
    busy_ = was;
}

void QTFWizBox::switch_number_field(HWND window, int check_id, int field_id)
{
    HWND field = GetDlgItem(window, field_id);
    const bool on = checked(window, check_id);
    const int before = ProgrammaticEdit;
    ProgrammaticEdit = 1;
    SetNumericField(nullptr, field, on, on ? 1.0f : NoNumericValue);
    ProgrammaticEdit = before;
    if (on)
        SetFocus(field);
}

LRESULT QTFWizBox::OnControl(HWND window, HWND control)
{
    if (busy_ || optionsForm_)
        return 0;
    busy_ = true;
    const int id = control ? GetDlgCtrlID(control) : 0;
    // A null control makes the base be read again: buttons 100, 101 and 102 stand for bases 1, 2
    // and 3. Applying it overwrites the user's ticks in the table's boxes, except 133.
    if (!control) {
        for (int base = 1; base <= 3; ++base)
            if (checked(window, kBaseTree + base - 1)) {
                ApplyBase(window, base);
                break;
            }
    } else if (id == kChopCheck) {
        switch_number_field(window, kChopCheck, kChopRows);
    } else if (id == kTrimCheck) {
        switch_number_field(window, kTrimCheck, kTrimRows);
    }
    busy_ = false;
    return 1;
}

HBRUSH QTFWizBox::OnCtlColor(HDC dc, HWND control, UINT)
{
    // Index 7 is the title text only because its id comes last in OnInitDialog's list; reordering
    // that list would colour another control.
    if (!control || control != controls_[7])
        return nullptr;
    SetTextColor(dc, RGB(128, 0, 0));
    SetBkColor(dc, RGB(0xC0, 0xC0, 0xC0));
    return ControlBackgroundBrush();
}

void QTFWizBox::OnOK(HWND window)
{
    // Built from zero, with the inverted boxes adding their bit when unticked. If 130, 111 and all
    // inverted boxes except 108 are ticked and the rest clear, the result is 8192 + 16384 + 128 =
    // 24704.
    std::uint32_t flags = 0;
    if (checked(window, 130))
        flags += 8192;
    if (checked(window, 111))
        flags += 16384;
    if (checked(window, 128))
        flags += 4096;
    if (checked(window, kEveryIgnored))
        flags += 2048;
    if (checked(window, 131))
        flags += 1024;
    if (checked(window, 113))
        flags += 512;
    if (!checked(window, 123))
        flags += 256;
    if (!checked(window, 108))
        flags += 128;
    if (!checked(window, 107))
        flags += 64;
    if (!checked(window, 106))
        flags += 32;
    if (!checked(window, 124))
        flags += 32768;
    WizardFlags = flags;
    if (optionsForm_) {
        WizardHideNext = checked(window, kHideNext);
        DialogResult = 1;
        EndDialog(window, 1);
        return;
    }
    WizardBase = 1;
    for (int base = 1; base <= 3; ++base)
        if (checked(window, kBaseTree + base - 1)) {
            WizardBase = static_cast<std::uint32_t>(base);
            break;
        }
    // Boxes 112 and 111 add their value when unticked, 110 when ticked: all three clear give 12,
    // and 112 and 111 ticked with 110 clear give 0. A box that ApplyBase disabled counts as
    // unticked.
    WizardTreeLinks =
        (checked(window, 112) ? 0 : 8) + (checked(window, 111) ? 0 : 4) + (checked(window, 110) ? 1 : 0);
    WizardTextLinks = (checked(window, 130) ? 0 : 2) + (checked(window, 129) ? 0 : 1);
    WizardChopRows =
        checked(window, kChopCheck) ? ReadNumericField(nullptr, GetDlgItem(window, kChopRows)) : kNoRows;
    WizardTrimRows =
        checked(window, kTrimCheck) ? ReadNumericField(nullptr, GetDlgItem(window, kTrimRows)) : kNoRows;
    WizardMatchFlags = (checked(window, kGroupSiblings) ? 4 : 0) + (checked(window, kSkipped) ? 2 : 0) +
                       (checked(window, kDitto) ? 1 : 0);
    DialogResult = 1;
    EndDialog(window, 1);
}

int RunFragmentWizard(HWND owner, bool variant)
{
    // Cleared first, so a result left by an earlier box cannot be returned as this one's.
    DialogResult = 0;
    QTFWizBox box(owner, variant);
    box.DoModal();
    return DialogResult;
}

void RunWizardOptionsBox(HWND frame)
{
    WizardVersionII = true;
    RunFragmentWizard(frame, false);
}
