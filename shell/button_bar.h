// button_bar.h: the program's toolbars. A ButtonBar is a row of buttons
// drawn from a strip of faces (normal faces above, disabled ones below) on a
// raised or sunken bevel, filled from a set of ButtonRecords read from
// "BUTTS.DEF" (button_sets.h), living inside an owner window whose timers,
// mouse moves and clicks it is handed. A click becomes a WM_COMMAND with the
// button's command id.
//
// A button is addressed by its key, the index of its face in the strip.
// Buttons may toggle ("auto": pressed while held), step a value (spin),
// cycle through sub-items that also drop down in a grid below the button
// (choosers, colour choosers), or be the one status button of the main
// command bar, which shows the search with a busy figure and two progress
// slots. The records of a set are shared by the bars that show it; each bar
// keeps its own state word per top-level button, a sub-item's state is its
// own flags word.
#pragma once

#include "platform/gdi_types.h"
#include "platform/window.h"

#include <cstdint>

struct BusyAnimation;
struct FontTableEntry;

// Flag bits of a ButtonRecord (and of the state words).
inline constexpr std::uint32_t ButtonDown = 1;       // the pressed look
inline constexpr std::uint32_t ButtonAuto = 2;       // pressed while held; repeats with sub-items
inline constexpr std::uint32_t ButtonDisabled = 4;   // greyed, takes no clicks
inline constexpr std::uint32_t ButtonSpinLeft = 8;   // "r": a spin, its value left-aligned
inline constexpr std::uint32_t ButtonSpinRight = 16; // "s": a spin, its value right-aligned
inline constexpr std::uint32_t ButtonColour = 32;    // a colour chooser (or colour sub-item)
inline constexpr std::uint32_t ButtonStatus = 64;    // the status button
// Bits 7 and up count the sub-items.
inline constexpr int SubItemShift = 7;
inline constexpr std::uint32_t ButtonStateBits = (1u << SubItemShift) - 1;
constexpr int SubItemCount(std::uint32_t flags) { return static_cast<int>(flags >> SubItemShift); }
constexpr bool IsSpinButton(std::uint32_t flags) { return (flags & (ButtonSpinLeft | ButtonSpinRight)) != 0; }

// The sizes of a record's text field and of the value written after ": ".
inline constexpr int ButtonTextSize = 32;
inline constexpr int ButtonCaptionLimit = ButtonTextSize - 1;
inline constexpr int SpinCaptionLimit = ButtonCaptionLimit - 2;
// The byte of a caption that parts the tooltip (before) from the label (after).
inline constexpr unsigned char LabelSeparator = 135;
// Faces and commands of the two sub-items a spin button gets.
inline constexpr int SpinLessFace = 120;
inline constexpr int SpinMoreFace = 121;
// The colour chooser's key and its number of sub-items.
inline constexpr int ColourButtonKey = 30;
inline constexpr int ColourChooserItems = 12;
inline constexpr int ColourChooserColumns = 3;
// The main command bar's search button (its status button).
inline constexpr int SearchButtonKey = 12;

// One button or sub-item.
struct ButtonRecord {
    std::int32_t face;            // face index in the strip; the button's key
    std::uint32_t flags;          // definition flags; a sub-item's live state
    char tooltip[ButtonTextSize]; // the tooltip text (and the label after it)
    std::int32_t command;         // sent on a click
    char* label;                  // into `tooltip` after the separator (a spin's value), or none
    ButtonRecord* subItems;       // array of SubItemCount(flags) records, or none
    std::int32_t x;               // offset from the bar's left edge
    std::int32_t maximum;         // a spin button's highest value
    std::int32_t columns;         // columns of the drop-down grid: 1, or 3 for colours
    std::int32_t colour;          // query colour shown, -1 for none
};

// A tooltip asked for over a window (ShowPopupTip).
struct TipRequest {
    HWND window;
    RECT rect; // in the window's client area
    bool wholeWindow;
    char text[128];
    bool helpLink;
    bool enabled;
};

// The program title drawn on the toolbar window's bar.
inline constexpr const char* ProgramTitle = "VORLAN 3.1";

struct ButtonBar {
    HWND owner;   // the window the bar lives in (its timers, its paints)
    HWND target;  // where commands go; none: the active document
    bool sharing; // the bitmaps and contexts are another bar's

    // Sizes: the definition sizes times the scale.
    double scale;
    int buttonWidth;
    int buttonHeight;
    int bevel;
    int facesPerRow;
    int faceWidth;
    int faceHeight;
    int faceX; // the face's offset inside a button
    int faceY;

    // Two button grounds (raised, sunken) and a third row to compose in.
    HDC backgroundDc;
    HBITMAP background;
    HGDIOBJ oldBackground;
    HDC facesDc; // the face strip
    HBITMAP faces;
    HGDIOBJ oldFaces;
    HDC extraDc; // tiled into the gaps, or none
    HBITMAP extra;
    HGDIOBJ oldExtra;
    int extraWidth;
    HDC maskDc; // the colour faces' mask, or none
    HBITMAP mask;
    HGDIOBJ oldMask;
    FontTableEntry* font; // the bar font, taken with a reference

    int left;
    int top;
    int right; // the right limit
    int bottom;

    ButtonRecord* buttons;
    int count;
    std::uint32_t* states;
    int totalWidth;
    int held; // the button whose drop-down is open, -1 none
    ButtonRecord* clicked;
    bool repeating; // timer 51 runs

    ButtonRecord* hovered;  // the button whose tip is asked for
    ButtonRecord* tipShown; // the button whose tip shows
    TipRequest request;

    // The status button: its 32 x 32 face, its figure, its caption, the slots.
    ButtonRecord* status;
    HDC statusDc;
    HBITMAP statusFace;
    HGDIOBJ oldStatus;
    BusyAnimation* animation;
    char caption[ButtonTextSize];
    char* slots[2];

    // The toolbar window's title and the corpus name, with their widths.
    char* title;
    int titleWidth;
    char* corpusName;
    int corpusWidth;

    // ---- making and releasing ----
    static void Clear(ButtonBar* bar);
    // False when the bitmaps could not be made (the bar then draws nothing).
    static bool Create(ButtonBar* bar, HWND owner, HWND target, int faceStrip, int extraBitmap,
                       int maskBitmap, int buttonWidth, int buttonHeight, int facesPerRow, int bevel,
                       double scale);
    // A bar that draws with the small shared bar's bitmaps and sizes.
    static bool CreateSharingBitmaps(ButtonBar* bar, HWND owner, HWND target);
    static void Destroy(ButtonBar* bar);

    // ---- buttons and places ----
    static void SetButtons(ButtonBar* bar, ButtonRecord* records, int count);
    static void SetPosition(ButtonBar* bar, int left, int top, int rightLimit);
    static void SetPositionFromRight(ButtonBar* bar, int rightX, int top);
    static ButtonRecord* ButtonAtX(ButtonBar* bar, int x);
    static ButtonRecord* ButtonAtPoint(ButtonBar* bar, int x, int y);
    static ButtonRecord* FindButton(ButtonBar* bar, int key);
    static ButtonRecord* FindOwnerOfSubItem(ButtonBar* bar, int key);
    static ButtonRecord* FindSubItem(ButtonBar* bar, int key);
    static int IndexOf(const ButtonBar* bar, const ButtonRecord* record);
    // The button's rectangle in the owner's client area.
    static RECT ButtonRect(const ButtonBar* bar, const ButtonRecord* record);

    // ---- states ----
    static std::uint32_t& ItemStateWord(ButtonBar* bar, ButtonRecord* record);
    static void ChangeItemState(ButtonBar* bar, ButtonRecord* record, bool clear, std::uint32_t bits,
                                bool redraw);
    static ButtonRecord* EnableButton(ButtonBar* bar, int key, bool enable);
    static void SetButtonPressed(ButtonBar* bar, int key, bool enable, bool up);
    static void SetPressedBit(ButtonBar* bar, int key, bool up);
    static void EnableAll(ButtonBar* bar, bool enable);
    static int SelectSubItem(ButtonBar* bar, ButtonRecord* record, int index, bool enable);
    static void SelectColourItem(ButtonBar* bar, int index, bool enable);
    static void SetButtonCaption(ButtonBar* bar, ButtonRecord* record, const char* text);

    // ---- the status button and the progress slots ----
    static void SetStatusCaption(ButtonBar* bar, const char* text, bool disabled);
    static void SetStatusCaptionFromResource(ButtonBar* bar, int stringId);
    static void ResetStatusButton(ButtonBar* bar, bool disabled);
    static void LoadStatusFace(ButtonBar* bar, int bitmapId, bool redraw);
    static void SetSlotText(ButtonBar* bar, const char* text, int slot);
    static RECT SlotRect(const ButtonBar* bar, int slot);
    static void InvalidateSlot(ButtonBar* bar, int slot, int keepRight);
    static void DrawSlot(ButtonBar* bar, HDC dc, int slot);
    static void SetTitleText(ButtonBar* bar);

    // ---- painting ----
    static void Paint(ButtonBar* bar, HDC dc);
    static void DrawButton(ButtonBar* bar, HDC dc, ButtonRecord* record);
    static void DrawFace(ButtonBar* bar, HDC dc, int x, int y, const ButtonRecord* record,
                         std::uint32_t state);
    static void DrawCaption(ButtonBar* bar, HDC dc, int x, int y, const ButtonRecord* record,
                            std::uint32_t state);
    static void RedrawItem(ButtonBar* bar, ButtonRecord* record, int mode);
    static SIZE DropDownItemSize(const ButtonBar* bar);
    static void PaintDropDown(ButtonBar* bar, HDC dc, ButtonRecord* record, int offset);

    // ---- input ----
    static int Click(ButtonBar* bar, int x, bool leftButton);
    static int SpinOrCycle(ButtonBar* bar, ButtonRecord* record, bool leftButton);
    static int CycleChoice(ButtonBar* bar, ButtonRecord* record, bool forward);
    static int StepSpinValue(ButtonBar* bar, ButtonRecord* record, int step);
    static void SetSpinValue(ButtonBar* bar, ButtonRecord* record, int value);
    static int PickDropDownItem(ButtonBar* bar, int x, int y, bool leftButton);
    static void ReleaseHeldButtons(ButtonBar* bar, bool redraw);
    static void OnTimer(ButtonBar* bar, UINT_PTR id);
    static void OnMouseMove(ButtonBar* bar, int x, int y);
    static LRESULT OnMessage(ButtonBar* bar, UINT message, WPARAM first, LPARAM second);
    // Sends (the bar's own target) or posts a command as a click makes it;
    // nothing for -1.
    static void SendCommand(ButtonBar* bar, int command, bool post);

    // ---- tips and the drop-down ----
    static void ShowTipForItem(ButtonBar* bar, ButtonRecord* record);
    static void ShowPendingTip(ButtonBar* bar);
    static void OnDropDownMouseMove(ButtonBar* bar, int x, int y);
    static void OpenDropDown(ButtonBar* bar, int index);
    static void SlideDropDown(ButtonBar* bar);
};

// Timers of a bar, all on its owner window.
inline constexpr UINT_PTR RepeatTimer = 51; // every 200 ms while a button is held
inline constexpr UINT_PTR TipTimer = 52;    // the tooltip's delay
inline constexpr UINT_PTR SlideTimer = 53;  // the drop-down's slide, every 10 ms
inline constexpr UINT RepeatPeriod = 200;
inline constexpr UINT ButtonTipDelay = 1000;
inline constexpr UINT SlidePeriod = 10;

// Destroys the bar and frees it.
void DeleteButtonBar(ButtonBar* bar);
// The number of equal characters at the ends of two texts; the length of a
// goes to `lengthA`. Null texts count as empty.
int CountCommonTail(const char* a, const char* b, int* lengthA);

// The bars the frame keeps: the main command bar's, the toolbar window's,
// and the small shared bar whose bitmaps the logic panels and the Edit Node
// dialog draw with. None while their windows do not exist.
extern ButtonBar* MainCommandButtonBar;
extern ButtonBar* ToolbarButtonBar;
extern ButtonBar* SmallSharedBar;

// On the main command bar: one step of the status button's figure.
void AnimateStatusButton(int step);
// On the main command bar: the search button idle (its pressed look goes
// while a click holds it) or held down while a search runs.
void SetSearchButtonState(bool idle);
// Frees and invalidates both progress slots of the main command bar.
void ClearProgressSlots();
// Copies the 32 x 32 picture at the context's origin into the main command
// bar's status face.
void CopyStatusButtonFace(HDC dc);
