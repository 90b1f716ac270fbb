// column_spec.h: the item settings of a Lexicon or Structary window:
// which items it lists (one fragment node, with a word in the Lexicon), which
// elements their labels reveal, which grammatical variables and letter
// positions split the outline into levels, and how the items are ordered.
//
// Codes of the three arrays (32-bit, 0 ends a list):
//   LetterCodeBase() - L .. LetterCodeBase() + L - 1   a letter position p
//       (code - LetterCodeBase(); 0 the word length, -1 the last letter)
//   128 - n .. 127   the n feature classes of the grammar
//   128 function, 129 category, 130 features, 131 + k the feature slot k + 1
// The letter codes sit below the feature classes whatever n is, so every
// code means one thing (DecodeSpecCode).
//
// The window's two masks: the first's bits 0-4 reveal the first five feature
// classes, bit 5 the function, bit 6 the category, bit 7 some feature slot;
// the second mask's bit k reveals slot k + 1 (-1: every slot).
#pragma once

#include <cstddef>
#include <cstdint>

class TreeNode;

inline constexpr std::int32_t SpecCodeFunction = 128;
inline constexpr std::int32_t SpecCodeCategory = 129;
inline constexpr std::int32_t SpecCodeFeatures = 130;
inline constexpr std::int32_t SpecCodeFirstSlot = 131;

// Masks of a new window.
inline constexpr std::uint32_t LexiconFirstMask = 452;
inline constexpr std::uint32_t StructaryFirstMask = 509;
inline constexpr std::uint32_t LexiconLabelMask = 510;
inline constexpr std::uint32_t StructaryLabelMask = 511;
inline constexpr std::uint32_t FirstMaskFunctionBit = 5;
inline constexpr std::uint32_t FirstMaskCategoryBit = 6;
inline constexpr std::uint32_t FirstMaskSlotsBit = 7;

// What one code stands for.
enum class SpecCodeKind { None, Letter, FeatureClass, Function, Category, Features, Slot };
struct SpecCodeMeaning {
    SpecCodeKind kind = SpecCodeKind::None;
    int value = 0; // letter position, class index (0..n-1), or slot index (0..m-1)
};

// The grammar's sizes the codes depend on: n feature classes, m the most
// slots of a category, L the letter-position limit.
int SpecClassCount();
int SpecSlotCount();
int SpecLetterLimit();
// The code of letter position 0; the letter codes run L below to L - 1 above it.
int LetterCodeBase();
std::int32_t LetterPositionCode(int position);
SpecCodeMeaning DecodeSpecCode(std::int32_t code);

struct ColumnSpec {
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    int capacity = 0;                 // codes an array holds (its terminator has a slot beyond)
    std::int32_t* arrays[3] = {};     // Reveal, Path, Sort; owned, made zeroed on first use
    TreeNode* itemQuery = nullptr;    // the pattern set by the user; owned
    TreeNode* indexForm = nullptr;    // prepared for the index stage; owned
    TreeNode* matchingForm = nullptr; // prepared for matching; owned
    int lexicon = 0;                  // 1 Lexicon (items have words), 0 Structary
    char searchFields[2][64] = {};    // the toolbar's search texts (search-form use)
    bool changed = false;
    bool found = false;
};

inline constexpr int SpecReveal = 0;
inline constexpr int SpecPath = 1;
inline constexpr int SpecSort = 2;

// A new window's item settings from its masks; none when memory ran out.
ColumnSpec* NewColumnSpec(bool lexicon, std::uint32_t firstMask, std::uint32_t secondMask);
ColumnSpec* CopyColumnSpec(const ColumnSpec* source);
void FreeColumnSpec(ColumnSpec* spec);
// Array i (SpecReveal, SpecPath, SpecSort), made zeroed when missing.
std::int32_t* GetColumnSpecArray(ColumnSpec* spec, int i);
// Codes in array i before its terminator.
int ColumnSpecArrayLength(const ColumnSpec* spec, int i);
// Appends a code to array i when it is not there and there is room.
bool AppendColumnSpecCode(ColumnSpec* spec, int i, std::int32_t code);
// The first mask from the Reveal array, the second through `secondMask`.
std::uint32_t ColumnSpecMasks(const ColumnSpec* spec, std::uint32_t& secondMask);
// Whether the item query's node has logic that says something.
bool ColumnQueryHasLogic(const ColumnSpec* spec);
// Whether the item query asks for nothing: no word and no node logic.
bool ColumnQueryIsEmpty(const ColumnSpec* spec);
// Replaces the item query and its two prepared forms (it takes `query`).
void SetColumnQuery(ColumnSpec* spec, TreeNode* query);
// The label option mask of item texts made under the masks: the pseudo
// features of bits 0-4, function, category and slots of bits 5-7.
std::uint32_t ItemLabelMask(std::uint32_t firstMask);
