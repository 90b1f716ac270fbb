// entities.h: the named special characters of "sgmlfil3.dat" and the tree of
// the names under which they are offered.
//
// An entity is a term (EL): its long name is the name used in references
// ("eacute" in "&eacute;"), its identifier its value, its aliases the path of
// names it is offered under ("accent", "e"). A value that begins with a digit
// is a byte of the character set ("233"); any other value ("-65", "S0") makes
// an extended character: NumberEntityList gives such entities the numbers
// k = 0, 1, 2... in file order, renames their identifier to "n" followed by k
// ("n0", "n1"...) and puts in front of their aliases the two-character text of
// their old value (its first character and the byte whose value is the number
// after it: "-65" gives "-A"; "S0" gives "S" alone). The character set turns
// an "n<k>" value into its escape code and reads the extended letter ranges.
//
// The lookups at the end of this file take and give only plain texts; the
// grammar store installs them as the character set's entity lookups
// (core/services.h) when it has read a grammar.
#pragma once

#include "core/charset.h"
#include "corpus/term_cell.h"

#include <cstddef>

class EL;

// Most extended-character entities: as many as the character set has escape
// codes for (numbers 0 to 241); more could never be written, so they are
// shown and left out.
inline constexpr int MaxEntityCount = EntityCodeCapacity;
// Extended codes of entity k start here: the escape codes are code + 255.
inline constexpr int EntityRangeBase = 256;

// The entity list (head first), none before loading.
extern EL* EntityList;
// The extended-character entities by number k (EntityCount of them).
extern EL** EntityArray;
extern int EntityCount;

// The extended letter ranges (Greek, core/services.h) are set by the numbering:
// upper case from the entity named "Alpha" to the one named "Zeta", lower case
// from "alpha" on, the same length and order; 0 for all three until entities
// are numbered with those names.

// A node of the name tree: a name (15 characters at most), its entities and
// the nodes below it.
struct NameTreeNode {
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    // Number -1, no children, no terms; appended as the parent's last child.
    explicit NameTreeNode(NameTreeNode* parent);
    NameTreeNode(const NameTreeNode&) = delete;
    NameTreeNode& operator=(const NameTreeNode&) = delete;

    // The child with exactly this name, or nullptr.
    NameTreeNode* FindChild(const char* text) const;
    // This node or the first node below it, depth first, with exactly this name.
    NameTreeNode* FindDescendant(const char* text);
    // The child, made (name cut to 15 characters) when missing; nullptr when out of memory.
    NameTreeNode* FindOrAddChild(const char* text);
    // Follows or makes the path of the term's aliases from `firstAlias` to
    // the last and adds the term at its end (here when the path is empty).
    NameTreeNode* AddTermPath(EL* term, int firstAlias);
    // Appends a cell for the term to this node's list.
    TermCell* AddTerm(EL* term);
    // Frees every node below this one with its list.
    void FreeChildren();
    // Frees the node, its list and everything below it (nullptr does nothing).
    static void Delete(NameTreeNode* node);

    char name[16] = {};
    int number = -1;
    NameTreeNode* parent = nullptr;
    NameTreeNode* nextSibling = nullptr;
    NameTreeNode* firstChild = nullptr;
    int childCount = 0;
    TermCellList terms; // the entities that end here
};

// The root of the tree of entity names ("any-character"), none before loading.
extern NameTreeNode* EntityNameTree;

// The entity whose long name equals the name exactly, or nullptr.
EL* FindEntityByName(const char* name);
// Numbers the extended-character entities (see above), sets the extended
// letter ranges and fills EntityArray; returns EntityArray.
EL** NumberEntityList();
// Makes the root "any-character" when there is none and enters every entity
// by the path of its aliases (without the alias NumberEntityList put in front).
void BuildEntityNameTree();
// Frees the entity list, the name tree and EntityArray, and clears the ranges.
void FreeEntities();

// The combo box of the special-character list: the dialog that owns it sets
// the sink and the counter; AddNameTreeToCombo gives the sink each node, depth
// first from the given one, with the text "!" and "a" + the counter (the
// counter grows by one per item).
using NameTreeComboSink = void (*)(const char* text, NameTreeNode* node);
extern NameTreeComboSink NameTreeCombo;
extern int NameTreeComboCounter;
void AddNameTreeToCombo(NameTreeNode* node);

// Lookups for the character set, by the name in an entity reference. Each
// tries the exact name first and, with ignoreCase set, then the name ignoring
// the case of ASCII letters.
// The entity's value ("233", or "n<k>" for an extended character); nullptr when none.
const char* FindEntityValue(const char* name, bool ignoreCase);
// Alias `index` of the entity as listed in its file (for an extended
// character, the alias put in front by the numbering is not counted); nullptr
// when there is no such entity or alias.
const char* FindEntityAlias(const char* name, bool ignoreCase, int index);
// The number of such aliases (0 when there is no such entity).
int FindEntityAliasCount(const char* name, bool ignoreCase);
