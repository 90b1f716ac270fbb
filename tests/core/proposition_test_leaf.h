// proposition_test_leaf.h: a PROPOSITION leaf class for tests, with a small
// formula parser and printer and a truth-table evaluator.
//
// A leaf stands for a set of the 16 assignments of four variables a, b, c, d
// (its truth table as a 16-bit mask), so a formula's value is one mask. In
// identity mode the nine tests answer by the leaves' identities; in set mode they
// answer by the sets (subset, disjoint, merged sets), which exercises every
// branch the class tests open.
#pragma once

#include "core/pool.h"
#include "core/proposition.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace test_leaf {

enum class Mode { Identity, Sets };
inline Mode mode = Mode::Identity;
inline int regrouping = 0;     // what AllowsRegrouping answers
inline int mayAbsorb = 1;      // what MayAbsorb answers
inline int complementForm = 0; // SimplifyByComplement acts in identity mode too

// Puts the switches back as a test finds them: identity mode, no regrouping,
// absorbing allowed, no complement form.
inline void ResetSwitches()
{
    mode = Mode::Identity;
    regrouping = 0;
    mayAbsorb = 1;
    complementForm = 0;
}

// A fixture that restores the switches around each test.
class LeafSwitchesTest : public testing::Test {
protected:
    void SetUp() override { ResetSwitches(); }
    void TearDown() override { ResetSwitches(); }
};

inline constexpr std::int32_t kLeafType = 16;
inline constexpr std::uint16_t kAll = 0xFFFF;

// The truth table of variable i (0 to 3) over the 16 assignments.
constexpr std::uint16_t VariableMask(int i)
{
    std::uint16_t mask = 0;
    for (int m = 0; m < 16; ++m)
        if (m & (1 << i))
            mask = static_cast<std::uint16_t>(mask | (1u << m));
    return mask;
}

class TestLeaf : public PROPOSITION {
public:
    ABSTREE* Create() override
    {
        auto* node = new TestLeaf;
        if (node)
            node->Reset();
        return node;
    }
    void Reset() override
    {
        PROPOSITION::Reset();
        id = -1;
        items = 0;
        key = 0;
    }
    void CopyFrom(const ABSTREE* other) override
    {
        PROPOSITION::CopyFrom(other);
        const auto* source = static_cast<const TestLeaf*>(other);
        id = source->id;
        items = source->items;
        key = source->key;
    }

    bool IsTestLeaf() const { return type == kLeafType && !firstChild; }
    static TestLeaf* Of(PROPOSITION* node) { return static_cast<TestLeaf*>(node); }
    // The set the leaf matches once its negation is applied.
    std::uint16_t Effective() const
    {
        return (flags & PropNegated) ? static_cast<std::uint16_t>(~items) : items;
    }

    int SameContent(PROPOSITION* other) override
    {
        if (IsTestLeaf() && Of(other)->IsTestLeaf())
            return mode == Mode::Identity ? id == Of(other)->id : items == Of(other)->items;
        return PROPOSITION::SameContent(other);
    }
    int Implies(PROPOSITION* other) override
    {
        if (!IsTestLeaf() || !Of(other)->IsTestLeaf())
            return 0;
        if (mode == Mode::Identity)
            return id == Of(other)->id;
        return (items & ~Of(other)->items) == 0;
    }
    int Excludes(PROPOSITION* other) override
    {
        if (mode == Mode::Identity || !IsTestLeaf() || !Of(other)->IsTestLeaf())
            return 0;
        return (items & Of(other)->items) == 0;
    }
    int MayAbsorb(PROPOSITION*) override { return mayAbsorb; }
    int CombineWith(PROPOSITION* other, int connective, int* removeSelf) override
    {
        *removeSelf = 0;
        TestLeaf* that = Of(other);
        if (!IsTestLeaf() || !that->IsTestLeaf())
            return 0;
        const bool sameNegation = (flags & PropNegated) == (that->flags & PropNegated);
        if (mode == Mode::Identity)
            return id == that->id && sameNegation; // x and x is x
        // The connective as it acts on the contents: and, inverted under negation.
        const bool effectiveAnd = (connective != 0) != ((flags & PropNegated) != 0);
        if (sameNegation) {
            items = effectiveAnd ? items & that->items : items | that->items;
        } else if (effectiveAnd) {
            items = items & ~that->items; // this and not the other
        } else {
            // The other loses this node's items and stands for the pair.
            that->items = that->items & ~items;
            flags ^= PropNegated;
            *removeSelf = 1;
        }
        id = 100; // a merged set is no longer one of the variables
        return 1;
    }
    int CoversAll() override
    {
        if (!firstChild)
            return 0;
        std::uint16_t any = 0, every = kAll;
        bool positive = false, negative = false;
        for (ABSTREE* c = firstChild; c; c = c->nextSibling) {
            auto* leaf = static_cast<TestLeaf*>(c);
            if (!leaf->IsTestLeaf())
                return 0;
            any |= leaf->Effective();
            every &= leaf->Effective();
            if (mode == Mode::Identity) {
                for (ABSTREE* d = firstChild; d; d = d->nextSibling) {
                    auto* other = static_cast<TestLeaf*>(d);
                    if (other->IsTestLeaf() && other->id == leaf->id &&
                        (other->flags & PropNegated) != (leaf->flags & PropNegated))
                        positive = negative = true;
                }
            }
        }
        if (mode == Mode::Identity)
            return positive && negative;
        return any == kAll && every == 0;
    }
    PROPOSITION* SimplifyByComplement() override
    {
        ++complementCalls;
        if ((mode == Mode::Identity && !complementForm) || childCount < 3)
            return nullptr;
        const bool andJoined = (static_cast<PROPOSITION*>(firstChild->nextSibling)->flags & PropAnd) != 0;
        std::uint16_t value = andJoined ? kAll : 0;
        for (ABSTREE* c = firstChild; c; c = c->nextSibling) {
            auto* leaf = static_cast<TestLeaf*>(c);
            if (!leaf->IsTestLeaf())
                return nullptr;
            value = andJoined ? value & leaf->Effective() : value | leaf->Effective();
        }
        auto* tree = static_cast<TestLeaf*>(Create());
        if (!tree)
            return nullptr;
        auto* leaf = static_cast<TestLeaf*>(Create());
        if (!leaf) {
            ABSTREE::DeleteTree(tree);
            return nullptr;
        }
        leaf->type = kLeafType;
        leaf->id = 100;
        leaf->items = value;
        leaf->label = DupString("m");
        ABSTREE::AppendChild(tree, leaf);
        return tree;
    }
    int AllowsRegrouping() override { return regrouping; }
    std::intptr_t GroupKey() override { return key; }

    static inline int complementCalls = 0;

    int id = -1;
    std::uint16_t items = 0;
    std::intptr_t key = 0;
};

inline TestLeaf* NewOperator()
{
    auto* node = new TestLeaf;
    node->Reset();
    return node;
}

inline TestLeaf* NewLeaf(int variable, bool negated = false)
{
    auto* node = new TestLeaf;
    node->Reset();
    node->type = kLeafType;
    node->id = variable;
    node->items = VariableMask(variable);
    node->key = variable + 1;
    char name[2] = {static_cast<char>('a' + variable), 0};
    node->label = DupString(name);
    if (negated)
        node->flags |= PropNegated;
    return node;
}

inline TestLeaf* NewConstant(bool truth)
{
    auto* node = NewOperator();
    PROPOSITION::SetType(node, truth ? PropTrue : PropFalse);
    return node;
}

// Parses "a & ~(b | c) | T": letters a to d are leaves, T and F constants, "~"
// negates, "&" and "|" join, brackets always make an operator. A top level of
// more than one term is an operator; one term is returned as it is. The first
// child of a group carries the second's connective, as the program keeps it.
class Parser {
public:
    explicit Parser(const char* text) : p_(text) {}

    PROPOSITION* ParseTop()
    {
        PROPOSITION* group = ParseList();
        if (group->childCount == 1) {
            PROPOSITION* only = static_cast<PROPOSITION*>(group->firstChild);
            only->parent = nullptr;
            only->nextSibling = nullptr;
            only->flags &= ~PropAnd;
            group->firstChild = nullptr;
            group->childCount = 0;
            ABSTREE::DeleteNode(group);
            return only;
        }
        return group;
    }

private:
    void Skip()
    {
        while (*p_ == ' ')
            ++p_;
    }

    PROPOSITION* ParseList()
    {
        TestLeaf* group = NewOperator();
        std::uint32_t bit = 0;
        for (;;) {
            PROPOSITION* term = ParseTerm();
            term->flags = (term->flags & ~PropAnd) | bit;
            ABSTREE::AppendChild(group, term);
            Skip();
            if (*p_ == '&') {
                bit = PropAnd;
            } else if (*p_ == '|') {
                bit = 0;
            } else {
                break;
            }
            ++p_;
        }
        if (group->firstChild->nextSibling) {
            auto* first = static_cast<PROPOSITION*>(group->firstChild);
            auto* second = static_cast<PROPOSITION*>(first->nextSibling);
            first->flags = (first->flags & ~PropAnd) | (second->flags & PropAnd);
        }
        return group;
    }

    PROPOSITION* ParseTerm()
    {
        Skip();
        if (*p_ == '~') {
            ++p_;
            PROPOSITION* term = ParseTerm();
            term->flags ^= PropNegated;
            return term;
        }
        if (*p_ == '(') {
            ++p_;
            PROPOSITION* group = ParseList();
            Skip();
            if (*p_ == ')')
                ++p_;
            return group;
        }
        const char ch = *p_++;
        if (ch == 'T' || ch == 'F')
            return NewConstant(ch == 'T');
        return NewLeaf(ch - 'a');
    }

    const char* p_;
};

inline PROPOSITION* Parse(const char* text) { return Parser(text).ParseTop(); }

// The tree written back: leaves by name ("T" and "F" for constants, "?" for a
// merged set), operators in brackets, connectives read from the second child on.
inline std::string Print(const ABSTREE* node)
{
    auto* prop = static_cast<const TestLeaf*>(node);
    std::string text = (prop->flags & PropNegated) ? "~" : "";
    if (!node->firstChild) {
        if (IsConstantType(prop->type))
            return text + (IsTrueType(prop->type) ? "T" : "F");
        if (IsOperatorType(prop->type))
            return text + "()";
        if (prop->id >= 0 && prop->id < 4)
            return text + static_cast<char>('a' + prop->id);
        return text + "?";
    }
    text += "(";
    for (const ABSTREE* c = node->firstChild; c; c = c->nextSibling) {
        if (c != node->firstChild)
            text += (static_cast<const PROPOSITION*>(c)->flags & PropAnd) ? " & " : " | ";
        text += Print(c);
    }
    return text + ")";
}

// The formula's truth table: and binds tighter than or, the first child's
// connective is not read.
inline std::uint16_t Evaluate(const ABSTREE* node)
{
    auto* prop = static_cast<const TestLeaf*>(node);
    std::uint16_t value;
    if (!node->firstChild) {
        if (IsConstantType(prop->type))
            value = IsTrueType(prop->type) ? kAll : 0;
        else if (IsOperatorType(prop->type))
            value = 0; // an empty operator matches nothing
        else
            value = prop->items;
    } else {
        std::uint16_t sum = 0;
        std::uint16_t run = kAll;
        for (const ABSTREE* c = node->firstChild; c; c = c->nextSibling) {
            const bool andJoined = (static_cast<const PROPOSITION*>(c)->flags & PropAnd) != 0;
            if (c != node->firstChild && !andJoined) {
                sum |= run;
                run = kAll;
            }
            run &= Evaluate(c);
        }
        value = sum | run;
    }
    return (prop->flags & PropNegated) ? static_cast<std::uint16_t>(~value) : value;
}

// Checks that every child names its parent and every count matches its chain.
inline bool LinksConsistent(const ABSTREE* node)
{
    int count = 0;
    for (const ABSTREE* c = node->firstChild; c; c = c->nextSibling) {
        if (c->parent != node || !LinksConsistent(c))
            return false;
        ++count;
    }
    return count == node->childCount;
}

// Parses the formula, lets change act on the tree and answers the tree as
// printed; the change must keep the truth table and leave the tree well linked.
template <typename Change>
std::string Changed(const char* formula, Change change)
{
    PROPOSITION* tree = Parse(formula);
    const std::uint16_t before = Evaluate(tree);
    change(tree);
    EXPECT_EQ(Evaluate(tree), before);
    EXPECT_TRUE(LinksConsistent(tree));
    std::string printed = Print(tree);
    ABSTREE::DeleteTree(tree);
    return printed;
}

} // namespace test_leaf
