// label_text.h: the short texts of single nodes (label text with its option
// mask, feature text, bracketed subtree, the map windows' item text) and the
// mark-up element heads. The TreeNode members are declared in tree_node.h.
//
// Option mask of the label texts:
//   1, 2, 4, 8, 16 ...  pseudo-features (written when the node's flag bits hold them too)
//   32 function  64 category  128 feature slots and extra features
//   0x100 the word in braces  0x2000 shorten a compound word  0x4000 the
//   function of the highlight group top instead of the node's own
#pragma once

#include <cstddef>
#include <cstdint>

struct LinkRecord;

inline constexpr std::uint32_t LabelShowFunction = 32;
inline constexpr std::uint32_t LabelShowCategory = 64;
inline constexpr std::uint32_t LabelShowFeatures = 128;
inline constexpr std::uint32_t LabelShowWord = 0x100;
inline constexpr std::uint32_t LabelShortenWord = 0x2000;
inline constexpr std::uint32_t LabelGroupTopFunction = 0x4000;
inline constexpr std::uint32_t LabelCommaAfterFunction = 4 | 16 | 64 | 128;
// Masks of the writers and readers.
inline constexpr std::uint32_t TreeFileFeatureMask = 150;
inline constexpr std::uint32_t WordTagMask = 136;
inline constexpr std::uint32_t MessageLabelMask = 500;
inline constexpr std::uint32_t CopyLabelMask = 224;
inline constexpr std::uint32_t BracketedLabelMask = 8703;
inline constexpr std::uint32_t AllSlots = ~0u;

// Element names of the mark-up mode, by index.
inline constexpr const char* ElementNames[5] = {"eTree", "eLeaf", "eQTF", "eQTU", "ana"};

// The id of the sentence being exported (the mark-up export sets it).
extern const char* ExportIdPrefix;

// Appends "(" (when the feature part starting at `start` is still empty) or
// "," and the name to the text ending at `end`, within `space` characters of
// the part and `size` bytes of the buffer; `end` and `space` are updated.
void AppendLabelName(char* start, char*& end, std::size_t size, std::size_t& space, const char* name);
// ":position/length" of the record in ScratchText, empty when the position is 0.
char* FormatDittoPart(const LinkRecord* record);
