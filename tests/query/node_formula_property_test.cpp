// Properties of node formulas over the sample grammar: expanding set-form
// leaves into label patterns answers every label as the set form itself
// says, and writing a formula, reading it and writing it again is stable and
// keeps what it matches.
#include "node_formula_support.h"

#include "core/feature_set.h"
#include "core/pseudo_features.h"
#include "core/random.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace node_formula;

namespace {

// Sets a generator against a reference reading. RandomLeaf and RandomFormula build set-form trees
// and RandomLabel builds labels; Admits works out the answer from the sets alone, without
// expanding anything, so it can be compared with what the expanded patterns match.
class NodeFormulaProperties : public SampleGrammar {
protected:
    void SetUp() override
    {
        SampleGrammar::SetUp();
        // A name the grammar lacks is skipped here, and the size checks at the end of SetUp fail
        // if too few remain.
        for (const char* name : {"CL", "VP", "NP", "AJP", "AVP", "PP", "N"})
            if (CAT* c = category(name))
                categories_.push_back(c);
        std::set<EL*> functions, features;
        // Categories can share functions and features, so sets keep a shared term from entering a
        // pool twice.
        for (CAT* c : categories_) {
            // LastFunction stays out of the pool the formulas draw from, while RandomLabel takes
            // any function linked to the category.
            for (const TermCell* link = c->links.head; link; link = link->next)
                if (link->value && link->value != LastFunction)
                    functions.insert(link->value);
            for (const TermCell* cell = c->features().head; cell; cell = cell->next)
                features.insert(cell->value);
        }
        functions_.assign(functions.begin(), functions.end());
        features_.assign(features.begin(), features.end());
        // Below divides by the pool size, so an empty pool must stop the test here, before
        // anything is drawn.
        ASSERT_GE(categories_.size(), 5u);
        ASSERT_GE(functions_.size(), 5u);
        ASSERT_GE(features_.size(), 10u);
    }

    // A number from 0 to n - 1; n must be above zero.
    int Below(int n) { return static_cast<int>(random_.next() % static_cast<unsigned>(n)); }

    // Up to `most` distinct terms of the pool, in term-number order, all
    // plain or (sometimes, when `negatable`) all negated.
    TermCell* RandomList(const std::vector<EL*>& pool, int most, bool negatable)
    {
        std::vector<EL*> chosen;
        const int n = Below(most + 1);
        for (int i = 0; i < n; ++i) {
            // A repeated draw is dropped, not drawn again, so the list may be shorter than n. With
            // n at 0 the result is null, which the leaf reads as no condition.
            EL* term = pool[static_cast<std::size_t>(Below(static_cast<int>(pool.size())))];
            if (std::find(chosen.begin(), chosen.end(), term) == chosen.end())
                chosen.push_back(term);
        }
        std::sort(chosen.begin(), chosen.end(), [](EL* a, EL* b) { return a->number < b->number; });
        // One sign serves the whole list, since Negated looks at the head cell alone.
        const std::uint8_t flags = negatable && Below(4) == 0 ? TermCellNegated : 0;
        TermCell* list = nullptr;
        // Cells are put in front of the list, so walking the terms from the highest number down
        // leaves the lowest at the head.
        for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
            TermCell* cell = NewTermCell(*it);
            cell->flag = flags;
            cell->next = list;
            list = cell;
        }
        return list;
    }

    // The caller owns the new leaf; in a formula it passes to the parent node, and the Tree at the
    // root frees it.
    WILD_PROP* RandomLeaf()
    {
        auto* leaf = new WILD_PROP;
        leaf->Reset();
        std::vector<EL*> categories(categories_.begin(), categories_.end());
        leaf->functions = RandomList(functions_, 2, true);
        leaf->categories = RandomList(categories, 2, true);
        // Features: plain or negated each; now and then a class standing for its slot.
        TermCell* features = RandomList(features_, 2, false);
        for (TermCell* cell = features; cell; cell = cell->next)
            if (Below(3) == 0)
                cell->flag |= TermCellNegated;
        // The class is taken from a category's first slot and goes in front of the features,
        // outside their term-number order.
        if (Below(5) == 0 && !categories_.empty()) {
            const CAT* c = categories_[static_cast<std::size_t>(Below(static_cast<int>(categories_.size())))];
            if (c->slots().head) {
                TermCell* cell = NewTermCell(c->slots().head->value);
                cell->flag = TermCellClass | (Below(2) ? TermCellNegated : 0);
                cell->next = features;
                features = cell;
            }
        }
        leaf->features = features;
        if (Below(4) == 0)
            SetCombinationClass(leaf, Below(CombinationClassCount()), Below(2));
        UpdateListFlags(leaf);
        // A leaf with no condition at all gets a plain category, so every random leaf restricts
        // something.
        if (!leaf->functions && !leaf->categories && !leaf->features && !leaf->combinationSet)
            leaf->categories = NewTermCell(categories_[0]);
        return leaf;
    }

    // A bracket of one to three alternatives (leaves or brackets of leaves).
    WILD_PROP* RandomFormula(int depth)
    {
        auto* node = new WILD_PROP;
        node->Reset();
        const int n = 1 + Below(3);
        for (int i = 0; i < n; ++i) {
            // Depth bounds the nesting: RandomFormula(1) may hold brackets, but those are built
            // with depth 0 and hold leaves only.
            WILD_PROP* child = depth > 0 && Below(4) == 0 ? RandomFormula(depth - 1) : RandomLeaf();
            // The first child has nothing to its left to be joined with, so it never gets the
            // flag, and Admits does not look at it there.
            if (i > 0 && Below(2))
                child->flags |= PropAnd;
            if (Below(4) == 0)
                child->flags |= PropNegated;
            ABSTREE::AppendChild(node, child);
        }
        return node;
    }

    // A label the grammar allows: a category of the pool, a function linked
    // to it, a value or none in every slot, an allowed combination.
    std::vector<std::uint32_t> RandomLabel()
    {
        CAT* c = categories_[static_cast<std::size_t>(Below(static_cast<int>(categories_.size())))];
        std::vector<EL*> linked;
        for (const TermCell* link = c->links.head; link; link = link->next)
            if (link->value)
                linked.push_back(link->value);
        // One field more than the slots need, left at zero after the last slot.
        std::vector<std::uint32_t> label(LabelFirstSlot + c->SlotCount() + 1, 0);
        // Labels store a term as its number plus one, so term 9 is written as 10; the flag field
        // shifts the combination code in the same way.
        label[LabelFunctionField] =
            linked[static_cast<std::size_t>(Below(static_cast<int>(linked.size())))]->number + 1;
        label[LabelCategoryField] = c->number + 1;
        label[LabelFlagField] = AllowedCombinationCodes[Below(AllowedCombinationCount)] + 1;
        for (int s = 0; s < c->SlotCount(); ++s) {
            std::vector<std::uint32_t> values = {NoValueId};
            // The low seven bits of a feature cell's flag give the slot it belongs to, so each
            // slot only gets values of its own or none.
            for (const TermCell* cell = c->features().head; cell; cell = cell->next)
                if ((cell->flag & 127) == s)
                    values.push_back(cell->value->number + 1);
            label[LabelFirstSlot + s] =
                values[static_cast<std::size_t>(Below(static_cast<int>(values.size())))];
        }
        return label;
    }

    // ---- the set form read directly ----

    static bool Has(const TermCell* list, const EL* term)
    {
        for (; list; list = list->next)
            if (list->value == term)
                return true;
        return false;
    }
    static bool Negated(const TermCell* list) { return list && (list->flag & TermCellNegated); }
    // Is the term in the list as resolved (a negated list stands for the rest).
    static bool InList(const TermCell* list, const EL* term)
    {
        // A null list would come out as not containing the term, so callers test for an empty list
        // first and treat it as no condition.
        return Negated(list) ? !Has(list, term) : Has(list, term);
    }
    static bool LinkedTo(const EL* a, const EL* b) { return Has(a->links.head, b); }

    // The parts of a leaf are joined by "and": categories, functions, each slot and the
    // combination set can each refuse the label, and a part that is absent refuses nothing.
    static bool LeafAdmits(const WILD_PROP* leaf, const std::vector<std::uint32_t>& label)
    {
        const EL* f = GetFunctionById(label[LabelFunctionField]);
        const CAT* c = GetCategoryById(label[LabelCategoryField]);
        bool anyNegatedFeature = false;
        for (const TermCell* cell = leaf->features; cell; cell = cell->next)
            anyNegatedFeature = anyNegatedFeature || (cell->flag & TermCellNegated);
        const bool alternatives = leaf->categories || leaf->features;
        if (leaf->categories && !InList(leaf->categories, c))
            return false;
        // With no category listed and all features plain, the features themselves narrow the
        // category: one of them must be linked to it. A single negated feature switches this off.
        if (!leaf->categories && leaf->features && !anyNegatedFeature) {
            // Guessed categories: those linked to a listed feature or class.
            bool linked = false;
            for (const TermCell* cell = leaf->features; cell; cell = cell->next)
                linked = linked || LinkedTo(cell->value, c);
            if (!linked)
                return false;
        }
        if (leaf->functions) {
            if (!InList(leaf->functions, f))
                return false;
            // With categories the link filter also wants a listed function linked to it.
            (void)alternatives;
        }
        for (int s = 0; s < c->SlotCount(); ++s) {
            // Plain features of one slot are alternatives, negated ones exclusions. With plain ids
            // 10 and 12 the slot must hold 10 or 12; with 10 negated it may hold anything else.
            std::set<std::uint32_t> plain, negated;
            const TermCell* slotClass = c->slots().head;
            for (int i = 0; i < s && slotClass; ++i)
                slotClass = slotClass->next;
            for (const TermCell* cell = leaf->features; cell; cell = cell->next) {
                std::uint32_t id = 0;
                if (cell->flag & TermCellClass) {
                    // A class cell speaks for the slot being without a value: plain, it admits
                    // NoValueId; negated, it demands some value.
                    if (slotClass && cell->value == slotClass->value)
                        id = NoValueId;
                } else {
                    // A feature that is not in this slot of the label's category leaves id at 0
                    // and so puts no condition on the slot.
                    for (const TermCell* own = c->features().head; own; own = own->next)
                        if (own->value == cell->value && (own->flag & 127) == s)
                            id = cell->value->number + 1;
                }
                if (id)
                    ((cell->flag & TermCellNegated) ? negated : plain).insert(id);
            }
            if (plain.empty() && negated.empty())
                continue;
            const std::uint32_t value = label[LabelFirstSlot + static_cast<std::size_t>(s)];
            if (!plain.empty() && !plain.count(value))
                return false;
            if (negated.count(value))
                return false;
        }
        // The set is asked with the flag field as stored, the combination code plus one.
        if (leaf->combinationSet && !LabelSetHas(leaf->combinationSet, label[LabelFlagField]))
            return false;
        return true;
    }

    // Children are joined strictly left to right, with no precedence of "and" over "or". For a or
    // b and c, with a true and b and c false, the result is (true or false) and false, which is
    // false.
    static bool Admits(const WILD_PROP* node, const std::vector<std::uint32_t>& label)
    {
        bool value;
        if (!node->firstChild) {
            value = LeafAdmits(node, label);
        } else {
            const auto* first = static_cast<const WILD_PROP*>(node->firstChild);
            value = Admits(first, label);
            for (const ABSTREE* c = first->nextSibling; c; c = c->nextSibling) {
                const auto* child = static_cast<const WILD_PROP*>(c);
                const bool v = Admits(child, label);
                value = (child->flags & PropAnd) ? value && v : value || v;
            }
        }
        // The node's own negation comes last and turns the joined result of all its children, or
        // the leaf's answer.
        return value != ((node->flags & PropNegated) != 0);
    }

    // The fixed seed starts anew for each test. Formulas and labels draw from this one sequence,
    // so an added draw anywhere changes everything generated after it.
    RandomGenerator random_{31337};
    // The pools point at terms of the loaded grammar and do not own them.
    std::vector<CAT*> categories_;
    std::vector<EL*> functions_;
    std::vector<EL*> features_;
};

// Expanded works on a clone, so the formula keeps its sets for Admits to read while the copy is
// matched as patterns.
TEST_F(NodeFormulaProperties, ExpandedLeavesAnswerAsTheSetFormSays)
{
    int matched = 0, labels = 0;
    for (int i = 0; i < 80; ++i) {
        Tree formula(RandomFormula(1));
        Tree prepared = Expanded(formula.get());
        for (int j = 0; j < 100; ++j) {
            const std::vector<std::uint32_t> label = RandomLabel();
            const bool expected = Admits(formula.get(), label);
            ASSERT_EQ(Matches(prepared.get(), label), expected)
                << "formula " << i << " " << Write(formula.get(), FormulaStoredMode, 900);
            matched += expected;
            ++labels;
        }
    }
    // Both answers must be common for the comparison to say anything.
    EXPECT_GT(matched, labels / 20);
    // With 80 formulas and 100 labels each, 8000 in all, the matches must lie above 400 and below
    // 7600.
    EXPECT_LT(matched, labels - labels / 20);
}

TEST_F(NodeFormulaProperties, WritingReadingAndWritingAgainIsStable)
{
    for (int i = 0; i < 80; ++i) {
        Tree formula(RandomFormula(1));
        for (int mode : {FormulaStoredMode, FormulaLabelMode}) {
            std::vector<char> buffer(2048, 0);
            formula->FormatText(buffer.data(), buffer.size(), mode, 900);
            std::string text = buffer.data();
            // Stored texts carry "~" for the not-sign.
            std::replace(text.begin(), text.end(), FormulaNotSign, '~');
            FormulaReadReport report;
            Tree read = Read(text.c_str(), &report);
            // The text comes from the writer itself, so the reader must be able to place every
            // part of it.
            EXPECT_EQ(report.dropped, 0) << text;
            std::vector<char> again(2048, 0);
            read->FormatText(again.data(), again.size(), mode, 900);
            std::string second = again.data();
            std::replace(second.begin(), second.end(), FormulaNotSign, '~');
            ASSERT_EQ(second, text) << "formula " << i;
            // Equal texts alone would not show a condition the writer left out, as it would be
            // missing from both. Matching the original and the reread formula against the same
            // labels does.
            Tree before = Expanded(formula.get());
            Tree after = Expanded(read.get());
            for (int j = 0; j < 40; ++j) {
                const std::vector<std::uint32_t> label = RandomLabel();
                ASSERT_EQ(Matches(after.get(), label), Matches(before.get(), label)) << text;
            }
        }
    }
}

} // namespace
