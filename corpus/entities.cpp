// entities.cpp: numbering the entities, their name tree and the lookups of the
// character set.
#include "corpus/entities.h"

#include "core/errors.h"
#include "core/pool.h"
#include "core/text_util.h"
#include "corpus/grammar_terms.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Keeps the entities in one linked list and serves them in three ways: by number through an array,
// by menu path through a name tree, and by name through the lookups. NumberEntityList runs once on
// a freshly loaded list, because a second run would rename the entities and add an alias again.
// BuildEntityNameTree comes after it, since numbering can delete entities that tree cells would
// still point to. The tree and the lookups recognise a numbered entity by the "n" of its
// identifier and then skip its first alias. FreeEntities ends the cycle and leaves the globals
// ready for another load.
EL* EntityList = nullptr;
EL** EntityArray = nullptr;
int EntityCount = 0;
NameTreeNode* EntityNameTree = nullptr;
NameTreeComboSink NameTreeCombo = nullptr;
int NameTreeComboCounter = 0;

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// True for an entity renamed by the numbering ("n<k>"): its alias 0 is the
// one the numbering put in front.
bool is_numbered(const EL* entity) { return entity->identifier[0] == 'n'; }

// The exact pass covers the whole list before case is ignored. Otherwise a request for "alpha"
// could return an "Alpha" that stands earlier in the list.
const EL* find_entity(const char* name, bool ignore_case)
{
    if (!name)
        return nullptr;
    if (const EL* exact = FindEntityByName(name))
        return exact;
    if (!ignore_case)
        return nullptr;
    for (const EL* entity = EntityList; entity; entity = entity->next)
        if (entity->longName && SameTextIgnoringCase(entity->longName, name))
            return entity;
    return nullptr;
}

void copy_node_name(char (&target)[16], const char* text)
{
    std::size_t n = std::strlen(text);
    // One of the 16 bytes is kept for the terminator, so a text of 20 characters keeps its first
    // 15.
    if (n > 15)
        n = 15;
    std::memcpy(target, text, n);
    target[n] = '\0';
}

} // namespace

// Being noexcept, this lets a null block make the whole new expression null without running the
// constructor, which is why callers test the result of new.
void* NameTreeNode::operator new(std::size_t size) noexcept { return PoolAlloc(size); }

void NameTreeNode::operator delete(void* block) noexcept { FreeBlock(block); }

// The new node hooks itself in at the end of the parent's chain, so siblings keep the order in
// which they were made. The name stays empty until the caller fills it.
NameTreeNode::NameTreeNode(NameTreeNode* parent_node) : parent(parent_node)
{
    if (!parent)
        return;
    if (!parent->firstChild) {
        parent->firstChild = this;
    } else {
        NameTreeNode* last = parent->firstChild;
        while (last->nextSibling)
            last = last->nextSibling;
        last->nextSibling = this;
    }
    ++parent->childCount;
}

NameTreeNode* NameTreeNode::FindChild(const char* text) const
{
    for (NameTreeNode* child = firstChild; child; child = child->nextSibling)
        if (std::strcmp(child->name, text) == 0)
            return child;
    return nullptr;
}

NameTreeNode* NameTreeNode::FindDescendant(const char* text)
{
    if (std::strcmp(name, text) == 0)
        return this;
    for (NameTreeNode* child = firstChild; child; child = child->nextSibling)
        if (NameTreeNode* found = child->FindDescendant(text))
            return found;
    return nullptr;
}

NameTreeNode* NameTreeNode::FindOrAddChild(const char* text)
{
    // The search must use the same cut form that is stored, or a long name would never match its
    // own node and would be added again each time. Names that share their first 15 characters
    // therefore share a node.
    char cut[16];
    copy_node_name(cut, text);
    if (NameTreeNode* child = FindChild(cut))
        return child;
    auto* child = new NameTreeNode(this);
    if (child)
        copy_node_name(child->name, cut);
    return child;
}

NameTreeNode* NameTreeNode::AddTermPath(EL* term, int firstAlias)
{
    NameTreeNode* node = this;
    // With aliases "-A", "accent", "e" and firstAlias 1, the walk goes to "accent" and then to "e"
    // below it. If a node can't be made, the term is added at the deepest node reached.
    for (int i = firstAlias < 0 ? 0 : firstAlias; i < term->aliasCount; ++i) {
        NameTreeNode* child = node->FindOrAddChild(term->aliases[i]);
        if (!child)
            break;
        node = child;
    }
    node->AddTerm(term);
    return node;
}

TermCell* NameTreeNode::AddTerm(EL* term) { return terms.Append(term); }

void NameTreeNode::FreeChildren()
{
    for (NameTreeNode* child = firstChild; child;) {
        // The sibling link is read first because Delete frees the child that holds it.
        NameTreeNode* next = child->nextSibling;
        Delete(child);
        child = next;
    }
    firstChild = nullptr;
    childCount = 0;
}

// Works together with FreeChildren to free a subtree from the bottom up. The node is not unlinked
// from its parent, so this suits the root or a parent that is dropping its whole chain.
void NameTreeNode::Delete(NameTreeNode* node)
{
    if (!node)
        return;
    node->FreeChildren();
    node->terms.Free();
    delete node;
}

EL* FindEntityByName(const char* name)
{
    if (!name)
        return nullptr;
    for (EL* entity = EntityList; entity; entity = entity->next)
        if (entity->longName && std::strcmp(entity->longName, name) == 0)
            return entity;
    return nullptr;
}

EL** NumberEntityList()
{
    FreeBlock(EntityArray);
    EntityArray = static_cast<EL**>(PoolAlloc(MaxEntityCount * sizeof(EL*)));
    EntityCount = 0;
    int k = 0;
    EL* previous = nullptr;
    for (EL* entity = EntityList; entity;) {
        // Saved now because the entity may be deleted further down.
        EL* following = entity->next;
        if (is_digit(entity->identifier[0])) {
            previous = entity;
            entity = following;
            continue;
        }
        if (k >= MaxEntityCount || !EntityArray) {
            // No number is left for it: the entity is left out, so a
            // reference to it stays as written.
            ShowErrorf("Entity \"%s\" left out: too many special characters.",
                       entity->longName ? entity->longName : "");
            // The entity is unlinked before it is deleted. `previous` stays where it is, as it now
            // precedes the following entity.
            if (previous)
                previous->next = following;
            else
                EntityList = following;
            delete entity;
            entity = following;
            continue;
        }
        // This has to read the old value, before the identifier becomes "n<k>". If "Alpha" gets k
        // = 0 and "Zeta" k = 5, the upper-case range runs from 256 to 261.
        if (entity->identifier[0] == '-' && entity->longName) {
            if (SameTextIgnoringCase(entity->longName, "alpha")) {
                if (entity->longName[0] == 'a')
                    ExtendedLowerFirst = k + EntityRangeBase;
                else
                    ExtendedUpperFirst = k + EntityRangeBase;
            }
            if (std::strcmp(entity->longName, "Zeta") == 0)
                ExtendedUpperLast = k + EntityRangeBase;
        }
        // The number after the first character is reduced to one byte: "-66" gives 'B'. A zero
        // byte ends the text early, and an empty identifier gives an empty alias.
        long byte = entity->identifier[0] ? std::strtol(entity->identifier + 1, nullptr, 10) : 0;
        char shape[3] = {entity->identifier[0], static_cast<char>(static_cast<unsigned char>(byte & 0xFF)),
                         '\0'};
        entity->AddAlias(shape);
        std::snprintf(entity->identifier, sizeof entity->identifier, "n%d", k);
        EntityArray[k] = entity;
        ++k;
        EntityCount = k;
        previous = entity;
        entity = following;
    }
    return EntityArray;
}

void BuildEntityNameTree()
{
    if (!EntityNameTree) {
        EntityNameTree = new NameTreeNode(nullptr);
        if (!EntityNameTree)
            return;
        copy_node_name(EntityNameTree->name, "any-character");
    }
    // Terms are appended without a check for earlier entries, so a second call on the same tree
    // would list each entity twice.
    for (EL* entity = EntityList; entity; entity = entity->next)
        EntityNameTree->AddTermPath(entity, is_numbered(entity) ? 1 : 0);
}

void FreeEntities()
{
    // The tree goes first because its cells refer to the entities freed after it.
    NameTreeNode::Delete(EntityNameTree);
    EntityNameTree = nullptr;
    FreeTermList(EntityList);
    EntityList = nullptr;
    FreeBlock(EntityArray);
    EntityArray = nullptr;
    EntityCount = 0;
    ExtendedUpperFirst = ExtendedUpperLast = ExtendedLowerFirst = 0;
}

void AddNameTreeToCombo(NameTreeNode* node)
{
    if (!node)
        return;
    char text[8];
    // Counter 0 gives "!a" and counter 2 gives "!c". The counter advances even when no sink is
    // set.
    std::snprintf(text, sizeof text, "!%c", static_cast<char>('a' + NameTreeComboCounter));
    ++NameTreeComboCounter;
    if (NameTreeCombo)
        NameTreeCombo(text, node);
    for (NameTreeNode* child = node->firstChild; child; child = child->nextSibling)
        AddNameTreeToCombo(child);
}

// The text returned lies inside the entity, so it lasts only until the entity is renumbered or
// freed.
const char* FindEntityValue(const char* name, bool ignoreCase)
{
    const EL* entity = find_entity(name, ignoreCase);
    return entity ? entity->identifier : nullptr;
}

const char* FindEntityAlias(const char* name, bool ignoreCase, int index)
{
    const EL* entity = find_entity(name, ignoreCase);
    if (!entity || index < 0)
        return nullptr;
    // For a numbered entity with three aliases, index 0 reads alias 1, index 1 reads alias 2, and
    // index 2 is past the end.
    int at = index + (is_numbered(entity) ? 1 : 0);
    return at < entity->aliasCount ? entity->aliases[at] : nullptr;
}

int FindEntityAliasCount(const char* name, bool ignoreCase)
{
    const EL* entity = find_entity(name, ignoreCase);
    if (!entity)
        return 0;
    int count = entity->aliasCount - (is_numbered(entity) ? 1 : 0);
    return count > 0 ? count : 0;
}
