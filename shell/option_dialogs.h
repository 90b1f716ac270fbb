// option_dialogs.h: the two dialogs of the user's standing options: "Search
// Options" (AdvSearchBox: the material new searches look at, what they skip,
// how words match) and "Display Options" (ViewOptionBox: general display
// behaviour and the help banners). Both edit the words of user_options.h.
#pragma once

#include "shell/dialog_box.h"

inline constexpr int SearchOptionsTemplate = 104;
inline constexpr int DisplayOptionsTemplate = 127;
inline constexpr int SearchOptionsHelpTopic = 924;
inline constexpr int DisplayOptionsHelpTopic = 923;

class AdvSearchBox : public Box {
public:
    explicit AdvSearchBox(HWND owner) : Box(owner, nullptr) {}
    int TemplateId() override { return SearchOptionsTemplate; }
    int HelpTopicId() const override { return SearchOptionsHelpTopic; }
    void OnInitDialog(HWND window) override;
    void OnOK(HWND window) override;
};

class ViewOptionBox : public Box {
public:
    explicit ViewOptionBox(HWND owner) : Box(owner, nullptr) {}
    int TemplateId() override { return DisplayOptionsTemplate; }
    int HelpTopicId() const override { return DisplayOptionsHelpTopic; }
    void OnInitDialog(HWND window) override;
    void OnOK(HWND window) override;
};

// The Search Options dialog owned by the window (frame command 570, button
// 179 of any dialog); after OK the frame hears that the options changed.
void RunSearchOptionsBox(HWND owner);
// The Display Options dialog (frame command 545).
void RunDisplayOptionsBox(HWND owner);
