// grammar_terms.h: the grammar terms EL (functions, features, pseudo-features,
// entities, text aliases), FCLASS (feature classes) and CAT (categories), and
// the operations on term lists: reading a list file, aliases, lookup by name,
// links between functions and categories.
//
// A term list is named by its first term (the head); `next` chains the rest.
// Every term and text comes from the pool. A list file holds one term a line:
//   long name <separator> identifier[*|?][, alias, alias...]
#pragma once

#include "core/name_index.h"
#include "corpus/term_cell.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

inline constexpr std::size_t TermNameSize = 16;     // identifiers and aliases: 14 characters kept
inline constexpr std::size_t TermLongNameMost = 79; // characters of a long name or an alias line

// Term marks read from the list file.
inline constexpr std::uint8_t TermMarkStar = 1;     // identifier written with a final "*"
inline constexpr std::uint8_t TermMarkQuestion = 2; // identifier written with a final "?"

// One grammar term. The identifier (NamedRecord) is what the name indexes see.
class EL : public NamedRecord {
public:
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    EL() { EL::Init(); }
    EL(const EL&) = delete;
    EL& operator=(const EL&) = delete;

    // The three operations in their slot order, then the destructor.
    // Clears every field and empties the link list (frees nothing).
    virtual void Init();
    // A new cleared term of the same class, or nullptr when memory ran out.
    virtual EL* CreateNew();
    // The first term of the list this term's link names are looked up in:
    // the categories for functions and classes, the functions for categories.
    virtual EL* LinkTargets();
    // Frees the long name, the aliases and the link cells.
    virtual ~EL();

    // Reads a list file (stream reader on `file`) into this head and the terms
    // it appends. Numbers run from `counter`, which ends one past the last
    // term's number. `separator` ends the long name ("," or a tab).
    void ReadList(std::FILE* file, int& counter, int separator);
    // Splits an alias line ("a, b, c"): aliases end at "," "." ":" or ";";
    // empty ones are left out, those of 15 characters or more reported and left out.
    void ParseAliases(const char* text);
    // Puts the text (cut to 15 characters) in front of the aliases as alias 0.
    void AddAlias(const char* text);
    // The index of the first alias equal to the text, or -1.
    int FindAlias(const char* text) const;
    // Appends a cell for `other` (all bytes 0) to the links; nullptr when out of memory.
    TermCell* AddLinkCell(EL* other);
    // Destroys every term after this head and cuts the list.
    void FreeRest();

    std::uint8_t aliasCount = 0;
    std::uint8_t marks = 0;
    char* longName = nullptr;
    char (*aliases)[TermNameSize] = nullptr;
    std::uint32_t number = 0;
    EL* next = nullptr;
    TermCellList links;
};

// A feature class: its member features (by feature number) and the classes
// related to it (flag 0: a class that holds all of this one's members; flag 1:
// a class all of whose members are in this one).
class FCLASS : public EL {
public:
    FCLASS() { FCLASS::Init(); }
    // A head that reads the whole file (class.dat) with the class counter.
    FCLASS(std::FILE* file, int& counter);
    ~FCLASS() override;

    void Init() override;
    EL* CreateNew() override;

    // The first cell, in order, of the members (which 0) or of the related
    // list (any other) whose value is `value`; nullptr when none.
    TermCell* FindCell(const EL* value, int which) const;

    TermCellList members;
    TermCellList related;
};

// A category. Its members list is its feature list (flag: slot index, +128 a
// new group; order: low byte of the slot class's number), its related list its
// slot list (value: the slot's class; flag: slot index; link flag 1: named by
// the parse filter).
class CAT : public FCLASS {
public:
    CAT() { frequency = 0; }
    // A head that reads the whole file (cat.dat) with the category counter.
    CAT(std::FILE* file, int& counter);

    EL* CreateNew() override;
    EL* LinkTargets() override;

    TermCellList& features() { return members; }
    TermCellList& slots() { return related; }
    const TermCellList& features() const { return members; }
    const TermCellList& slots() const { return related; }
    int SlotCount() const { return static_cast<int>(related.count); }

    std::uint32_t frequency = 0;

    // The feature slots of node labels (corpus/feature_slots.h tells the layout).
    static void FillLabelFeatures(const CAT* category, std::uint32_t* label, TermCell*& list, bool consume);
    static int CountFieldValues(const CAT* category, int field);
    static bool ToggleLabelFeature(const CAT* category, std::uint32_t* label, const EL* term);
    static bool ToggleListFeature(const CAT* category, TermCell*& list, EL* term);
    static bool AcceptsFeatureList(const CAT* category, const TermCell* list);
};

// The first term of the list whose identifier or any alias equals the name in
// its first 15 characters, ignoring case; nullptr when none.
EL* FindTermByName(EL* first, const char* name);
// Links the term with every term of the list not yet linked to it, both ways,
// with link flag 8.
void LinkTermToAll(EL* first, EL* term);
// 0 when linked with link flag 0 or 4, 2 when linked with flag 8, 1 when not
// linked. The link list of the term with fewer links is searched.
int GetTermLinkStatus(const EL* function, const EL* category);
// The number of terms of a list.
int CountTerms(const EL* first);
// A pool array of pointers to every term, in list order (nullptr for none).
// All terms of a list share the head's class.
template <class Term>
Term** MakeTermArray(Term* first);
// Destroys a whole list, head included (nullptr does nothing).
void FreeTermList(EL* first);
void FreeClassList(FCLASS* first);
void FreeCategoryList(CAT* first);

void* AllocTermArray(int count);

template <class Term>
Term** MakeTermArray(Term* first)
{
    int count = CountTerms(first);
    auto** array = static_cast<Term**>(AllocTermArray(count));
    if (!array)
        return nullptr;
    int i = 0;
    for (EL* term = first; term; term = term->next)
        array[i++] = static_cast<Term*>(term);
    return array;
}
