// var.h: VAR, a node of the tree of sociolinguistic variables: the root
// stands for the corpus, its children are the variables, their descendants
// the values (possibly grouped). Each node knows where its per-text set
// ("HEADER.SSO") and its sentence set ("header.SSI") stand in the value-set
// files of the variables folder.
//
// "HEADER.VAR" holds the root in this form, line ends being blanks:
//   "NAME" , LETTER [ , TEXT-OFFSET SEP SENTENCE-OFFSET X [NUMBER] ] [ ( CHILD ... ) ]
// where LETTER is "a" for level 0, "b" for 1 and so on, SEP and X are one
// byte each (X a comma when NUMBER follows), and an empty or "-" number is -1.
#pragma once

#include "core/abstree.h"

#include <cstdint>
#include <cstdio>

struct HitSetChunk;

// The node's flag word: the selection mark of the variable queries.
inline constexpr std::uint32_t VarSelected = 128;

// Bits 0-1 of the kind: the class of the node's name.
enum VarNameClass : std::uint32_t {
    VarNameSpecial = 0, // begins with "<" (such as "<unknown>")
    VarNameText = 1,
    VarNameNumber = 2, // "7", "2021"
    VarNameRange = 3,  // "20-29", "60+"
};
inline constexpr std::uint32_t VarNameClassMask = 3;
inline constexpr std::uint32_t VarNumericBit = 4;
// The kind of a variable or value group with a number or range among its values.
inline constexpr std::uint32_t VarNumericKind = 7;

// The value-set files of the variables folder, by the kind the lookups take.
inline constexpr int VarSetFileSso = 0; // "HEADER.SSO": per-text sets
inline constexpr int VarSetFileSsi = 1; // "header.SSI": sentence sets

// The longest name "HEADER.VAR" gives whole is 78 bytes; the reader keeps 79.
inline constexpr int VarNameReadLimit = 79;

// Where a node's value-set walk stands (forward only; see value_sets.h).
struct VarSetCursor {
    HitSetChunk* chunk = nullptr; // none: exhausted or no set
    std::uint32_t index = 0;      // current entry of the chunk
    std::uint32_t end = 0;        // the chunk's entry count
};

class VAR : public ABSTREE {
public:
    VAR() { Reset(); }

    ABSTREE* Create() override;
    // Frees the name and the value set; links stay.
    void DestroyMembers() override;
    void Reset() override;
    void CopyFrom(const ABSTREE* other) override;
    int MaySortChildren() override { return IsNumeric(); }

    int IsNumeric() const { return (kind & VarNumericBit) != 0; }
    std::uint32_t NameClass() const { return kind & VarNameClassMask; }
    VAR* Parent() const { return static_cast<VAR*>(parent); }
    VAR* FirstChild() const { return static_cast<VAR*>(firstChild); }
    VAR* Next() const { return static_cast<VAR*>(nextSibling); }

    // Clears the pointer fields of a new node before it is read or built.
    void ClearFields();
    void FreeMembers() { DestroyMembers(); }
    // Reads this node and its descendants from the stream reader's file (the
    // caller has made it the token stream). A file that ends inside an open
    // child list ends the read with a message, keeping the children read.
    VAR* ReadVariableTree(std::FILE* file);
    // Reads one node's header (name, level, offsets, number) after a reset.
    void ReadVariableHeader(std::FILE* file);
    // Classifies the name and sets the bounds.
    void ParseValueRange();
    // The first direct child of that name, exactly or ignoring case.
    VAR* FindChildByName(const char* name, bool exact) const;

    // Value sets (value_sets.cpp). File kinds: VarSetFileSso, VarSetFileSsi.
    // Reads the sets of the subtree from the open value-set file into memory
    // and points each node's cursor at its first entry.
    void ReadValueSets(std::FILE* file, int fileKind);
    void FreeValueSets();
    // A copy of the set held in memory, else the set read from the file of
    // the kind at the node's offset; none (count 0) when there is neither.
    HitSetChunk* LoadValueSet(std::uint32_t& count, int fileKind) const;
    // The deepest value below and including this node whose per-text set
    // holds the key, walking the cursors forward; keys only grow from call
    // to call. A speaker code of 32 in the set stands for every speaker.
    VAR* FindValueForText(int text);
    VAR* FindValueForSubtext(int text, int subtext);
    VAR* FindValueForSpeaker(int text, int subtext, int code);

    std::uint32_t flags = 0;
    HitSetChunk* valueSet = nullptr; // owned; usually none (the sets stay in the files)
    std::uint32_t valueSetCount = 0;
    std::uint32_t valueSetTotal = 0;
    void* mapRow = nullptr;              // the map's row mirroring this node; not owned
    std::int32_t textSetOffset = -1;     // in "HEADER.SSO"
    std::int32_t sentenceSetOffset = -1; // in "header.SSI"
    float highBound = 0;
    float lowBound = 0;
    VarSetCursor cursor;
    std::int32_t number = -1; // third number of the header line; kept, not used
    void* statRecord = nullptr;
    std::uint32_t kind = 0;
    std::uint32_t level = 0; // 1 text, 2 subtext, 3 speaker for variables
    std::uint32_t namesake = 0;
    std::uint32_t constructionLevel = 0;
    std::uint32_t nodeKind = 0;
};

// Run over the whole tree in pre-order after reading (ABSTREE::ForEach):
// numbers 1..k the nodes of one variable that share a name ignoring case (the
// variable itself counting), leaving 0 on a name that occurs once.
int MarkNamesakesVisitor(ABSTREE* node);

// The value a reference "NAME = VALUE" names (the variable's name, one
// separator, "=", one separator, the value's name) in the tree of variables
// below `root`; `variable` is set to the variable found by its name. None
// (variable none too) when there is no such variable or value.
VAR* FindVariableValue(VAR* root, VAR*& variable, const char* reference);

// The tree of the open corpus's variables, made at start-up from
// "HEADER.VAR" (none without the file).
VAR* CurrentVariables();

// A new root read from the open file (the token stream is set to it here),
// with its namesakes numbered; none when memory runs out.
VAR* ReadVariablesFile(std::FILE* file);
// Frees a tree read by ReadVariablesFile.
void FreeVariableTree(VAR* root);
