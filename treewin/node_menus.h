// node_menus.h: the grammar terms that fit a node, as the node popups and the
// formula menus offer them: three frames (functions, categories, features),
// each a list of cells (a title, a description of the node's values, items),
// each item a term with flags saying whether the node has it (plain or
// negated), whether the grammar allows it for the node, and its menu id.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class EL;
class EditableNode;

// Item flags.
inline constexpr std::uint8_t MenuItemAny = 2;       // "< any >" (with a term: a pseudo-feature)
inline constexpr std::uint8_t MenuItemNegated = 4;   // the node has the term negated
inline constexpr std::uint8_t MenuItemHas = 8;       // the node has the term
inline constexpr std::uint8_t MenuItemOwnsText = 16; // kept for the flag layout; texts are strings
inline constexpr std::uint8_t MenuItemOffered = 32;  // the grammar allows the term for the node
inline constexpr std::uint8_t MenuItemCurrent = 64;  // the term fits every current value
inline constexpr std::uint8_t MenuItemSeparator = 128;

// Menu id bases of the three frames: a function or category item is base + 2
// + its number ("< any >" base + 1), a feature item base + 1 + its number.
inline constexpr int FunctionMenuBase = 200;
inline constexpr int CategoryMenuBase = 275;
inline constexpr int FeatureMenuBase = 320;
inline constexpr int PseudoFeatureMenuBase = 150;
inline constexpr int FeatureAnyMenuId = 199;
inline constexpr int ItemByteMenuBase = 1059;

struct MenuItemCell {
    EL* term = nullptr;
    std::uint8_t flags = 0;
    std::uint8_t itemByte = 0; // items with a text and no term: what they do
    std::string text;
};

struct MenuCell {
    std::string caption;
    std::string description;
    char separator = ' '; // '\b' when there is a description
    std::vector<MenuItemCell> items;
};

struct MENUFRAME {
    std::vector<MenuCell> cells;
};

struct NodeMenuFrames {
    MENUFRAME frames[3]; // functions, categories, features
    int tidyMask = 0;    // 1 a function, 2 a category could be tidied
    bool clearFlag = false;
};

bool SelectedEquality(const EditableNode* node);
// Check state: 2 negated, 1 checked, 4 not offered, 0 plain, 3 fits.
int ItemCheckState(std::uint8_t flags);
// The frames for the node (its selected element, or its label).
NodeMenuFrames* BuildNodeMenuFrames(EditableNode* node);
void FreeMenuFrames(NodeMenuFrames*& frames);
// The menu id of an item of the frame (0 functions, 1 categories, 2 features).
int MenuItemId(int frame, const MenuItemCell& item);

// Descriptions: terms joined with blanks, negated ones after "but not",
// cut with "..." at a word boundary past 30 characters.
class DescriptionBuilder {
public:
    bool Append(const char* name, bool negated, bool conjunction, bool final);
    std::string Finish();

private:
    std::string text_, negated_;
};
