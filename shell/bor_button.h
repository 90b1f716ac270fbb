// bor_button.h: the objects behind the own controls that act: BorButton
// (push buttons and pictures), BorCheck (check boxes and radio buttons),
// BorIcon (VN3Icon) and BorTherm (progress bars). Each window keeps its
// object in its first window word from WM_CREATE to WM_DESTROY.
#pragma once

#include "shell/own_controls.h"

class BorButton {
public:
    explicit BorButton(LRESULT kind = BorButtonType) : type(kind) {}
    virtual ~BorButton();
    BorButton(const BorButton&) = delete;
    BorButton& operator=(const BorButton&) = delete;

    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    virtual void Attach(HWND window);
    virtual void LoadBitmaps();
    virtual void Paint(HWND window);
    virtual void Press(bool on, bool silent);

    LRESULT type;           // 32, 33, 34: the answer to the window-kind question
    LRESULT dialogCode = 0; // the answer to WM_GETDLGCODE
    HWND window = nullptr;
    HWND parent = nullptr;
    HBITMAP faces[3] = {}; // normal, pressed, focused
    int controlId = 0;
    int faceCount = 0;
    int accelerator = 0; // upper-case letter after the first "&"; 0 for none
    bool focused = false;
    bool pressed = false;
    bool enabled = true;
    bool keyboardCues = false; // accelerators shown
    DWORD style = 0;
    bool staticFace = false;
    bool pressTimer = true; // the pressed look ends on timer 10
    HFONT font = nullptr;

protected:
    // Shows the pressed look, tells the parent unless silent, and starts the
    // timer that ends the look. False when the window went meanwhile.
    bool press_look_and_notify(bool silent);
    void end_press_look();
};

class BorCheck : public BorButton {
public:
    explicit BorCheck(bool radio) : BorButton(radio ? BorRadioType : BorCheckType), radio(radio) {}
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    void LoadBitmaps() override;
    void Paint(HWND window) override;
    void Press(bool on, bool silent) override;

    bool radio;
    bool checked = false;
};

class BorIcon : public BorButton {
public:
    BorIcon() = default;
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    void Attach(HWND window) override;
    void LoadBitmaps() override {}
    void Paint(HWND window) override;

    HICON icon = nullptr;
};

class BorTherm : public BorButton {
public:
    BorTherm() = default;
    ~BorTherm() override;
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    void Attach(HWND window) override;
    void LoadBitmaps() override {}
    void Paint(HWND window) override;

    HBRUSH barBrush = nullptr;
    int lastFill = 0; // the bar's right end as last drawn
    int range = 1000;
    int position = 0;
    char label[128] = {};
    int labelLength = 0;

private:
    void moved(HWND window); // redraws the strip between the old and the new end
    int fill_end(const RECT& inside) const;
};

// The object of a control window, or nullptr.
BorButton* BorObject(HWND window);
// Makes the object on WM_CREATE and hands every message to it.
LRESULT RunBorObject(BorButton* (*make)(), HWND window, UINT message, WPARAM wparam, LPARAM lparam);
