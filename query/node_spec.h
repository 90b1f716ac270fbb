// node_spec.h: NodeSpec, the specification of a fragment node: what a corpus
// node must be like to stand for it (its node logic, a WILD_PROP) and how it
// must be placed against the nodes standing for its parent, next sibling and
// words (four flag bytes); during a search also its candidate list.
//
// The flag bytes are stored in tree text as short node codes, a
// comma-separated list such as "P,NP,L+,f-,W+,#" (node_spec_codes.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

class TreeNode;
class WILD_PROP;
struct WordRecord;

// A cell of a candidate list. In the list of a fragment node `node` is a
// corpus TreeNode; in the list of a fragment word it is a corpus WordRecord.
struct MatchCandidate {
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    union {
        TreeNode* node;
        WordRecord* word;
    };
    union {
        TreeNode* lastPart; // the last ditto part this candidate covers, none for one node
        WordRecord* lastWord;
    };
    MatchCandidate* next = nullptr;
    std::uint32_t stored = 0; // times written into a match arrangement
    std::uint8_t depth = 0;   // coordination levels climbed for an inherited conjoin

    MatchCandidate() : node(nullptr), lastPart(nullptr) {}
};

// Frees the cell and every cell after it.
void FreeMatchCandidates(MatchCandidate* first);

struct NodeSpec {
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    // A record made with new is all zero (no logic, no candidates) until
    // CreateNodeSpec or CopyNodeSpec fills it.
    std::int32_t number = 0;                   // fragment number ("+n" of a node line, export numbers)
    std::uint8_t linkByte = 0;                 // parent link, next link, focus marks
    std::uint8_t structureByte = 0;            // root, leaf, first child, last child
    std::uint8_t wordByte = 0;                 // next-word link, exact, first word, last word
    std::uint8_t optionByte = 0;               // ignored, inherit if CJ, ditto, discontinuous
    WILD_PROP* logic = nullptr;                // owned node logic; may be none
    std::uint32_t repeatCount = 0;             // distinct corpus nodes the index stage must see
    MatchCandidate* candidates = nullptr;      // owned candidate list of the tree stage
    MatchCandidate** candidatesTail = nullptr; // the last cell's next field (candidates itself when empty)
};

// linkByte.
inline constexpr std::uint8_t LinkParentMask = 3; // 0 immediate parent, 1 ancestor
inline constexpr std::uint8_t LinkParentAncestor = 1;
inline constexpr std::uint8_t LinkNextMask = 28; // next link: 0, 4, 8, 12, 16, 20
inline constexpr std::uint8_t LinkNextAfter = 4;
inline constexpr std::uint8_t LinkNextAdjacent = 8;
inline constexpr std::uint8_t LinkNextEither = 12;
inline constexpr std::uint8_t LinkNextBranches = 16;
inline constexpr std::uint8_t LinkNextUnknown = 20;
inline constexpr std::uint8_t LinkSecondFocus = 32;
inline constexpr std::uint8_t LinkOrigin = 64;
inline constexpr std::uint8_t LinkReset = 128; // set by construction and every reset
// structureByte: for each pair the lower bit means yes, the upper no.
inline constexpr std::uint8_t StructRoot = 1, StructNotRoot = 2;
inline constexpr std::uint8_t StructLeaf = 4, StructNotLeaf = 8;
inline constexpr std::uint8_t StructFirst = 16, StructNotFirst = 32;
inline constexpr std::uint8_t StructLast = 64, StructNotLast = 128;
// wordByte.
inline constexpr std::uint8_t WordNextMask = 7; // 0 immediately after ... 4 unknown
inline constexpr std::uint8_t WordNextUnknown = 4;
inline constexpr std::uint8_t WordExact = 8;
inline constexpr std::uint8_t WordFirst = 16, WordNotFirst = 32;
inline constexpr std::uint8_t WordLast = 64, WordNotLast = 128;
// optionByte.
inline constexpr std::uint8_t OptionIgnored = 1, OptionNotIgnored = 2;
inline constexpr std::uint8_t OptionInheritCJ = 4;
inline constexpr std::uint8_t OptionDitto = 16, OptionNotDitto = 32;
inline constexpr std::uint8_t OptionDiscontinuous = 64, OptionNotDiscontinuous = 128;

// The flag bytes after construction or a reset.
inline constexpr std::uint8_t DefaultLinkByte = 128;
inline constexpr std::uint8_t DefaultStructureByte = 0;
inline constexpr std::uint8_t DefaultWordByte = 4;
inline constexpr std::uint8_t DefaultOptionByte = 0;

// ---- Lifetime ----
// Clears the record, sets the default flag bytes, repeat count 1, an empty
// candidate list and a new empty node logic (none when the pool has no room).
void CreateNodeSpec(NodeSpec* spec);
// A new record made by CreateNodeSpec, or nullptr.
NodeSpec* NewNodeSpec();
// Copies every field of the source; without keepLinks the four flag bytes go
// back to their defaults. The logic is a deep copy; the candidate list empty.
// The record's own logic and candidates (of a record made with new or by
// CreateNodeSpec) are freed first.
void CopyNodeSpec(NodeSpec* spec, const NodeSpec* source, bool keepLinks);
// Deletes the logic and frees every candidate cell.
void DestroyNodeSpec(NodeSpec* spec);
// DestroyNodeSpec, then frees the record; nullptr does nothing.
void DeleteNodeSpec(NodeSpec* spec);
// Deletes the logic; unless `none` is asked, a new empty one takes its place.
void ResetNodeSpecLogic(NodeSpec* spec, bool none);
// New link byte = set | (old & ~clear); 1 when it changed.
int UpdateNodeLinkByte(NodeSpec* spec, std::uint8_t set, std::uint8_t clear);
// The four flag bytes to their defaults.
void ResetNodeSpecFlags(NodeSpec* spec);
// Empties the candidate list.
void ClearMatchCandidates(NodeSpec* spec);

// ---- Short node codes (node_spec_codes.cpp) ----
// Sets the four flag bytes from a comma-separated list of codes; 0 when a
// code begins with an unknown character (the bytes then hold what was set).
int ParseNodeSpecCodes(NodeSpec* spec, const char* text);
// True for the first character of a known code ("*", "P", "N", "R", "L", "f",
// "l", "W", "=", "I", "#", "D", "d").
bool IsNodeCode(char c);
// The codes of the flag bytes in ScratchText, or nullptr when no code applies.
char* FormatNodeSpecCodes(const NodeSpec* spec);

// ---- Display and export ----
// "#" when the option byte is not 0, then the logic's text; byte 172 becomes
// "~" (the byte after an escape byte 27 is kept). In ScratchText.
char* NodeSpecLogicText(const NodeSpec* spec, int mode);
// The mark-up attributes of a fragment node's element into the buffer
// (ScratchText when none); the node tells about parent and next sibling.
char* WriteNodeSpecAttributes(const NodeSpec* spec, char* buffer, std::size_t size, const TreeNode* node);

// ---- Normalisation of the node logic (node_spec_logic.cpp; each does nothing without logic) ----
// Connectives from the next sibling, children sorted in the order of
// alternatives, the label patterns' per-position clean-ups, and De Morgan on
// an and-group with a negated alternative.
void NormaliseNodeLogic(NodeSpec* spec);
// Elements holding a compiled pattern become function, category and feature sets.
void ConvertNodeLogicPatterns(NodeSpec* spec);
// The sets expanded to alternatives for the node's leaf mode, simplified,
// cleaned and turned back into sets; redundant alternatives removed.
void NormaliseNodeLogicSets(NodeSpec* spec);
// Every element's several-alternatives flag and Exact flag brought up to date.
void UpdateNodeLogicFlags(NodeSpec* spec);
// 1 when the logic is already in the form NormaliseNodeLogicSets and
// UpdateNodeLogicFlags give it (worked out on a copy).
int IsNodeLogicNormal(const NodeSpec* spec);
// The leaf mode of the structure byte for the set expansion: 2 open or both,
// 1 leaf, 0 not a leaf.
int NodeLeafMode(const NodeSpec* spec);

// ---- Selectivity and candidates ----
std::int32_t ScoreNodeSpec(const NodeSpec* spec);
// Appends {node, no last part, stored 0, depth} at the tail.
void AddMatchCandidate(NodeSpec* spec, TreeNode* node, std::uint8_t depth);
