// node_formula_support.h: node formulas in tests: grammar fixtures (the
// ten-category test grammar and the sample's), reading and writing formula
// texts, node labels by name, and matching a formula against a label the way
// the search does (expanded into label patterns, prepared for matching).
#pragma once

#include "core/abstree.h"
#include "core/pool.h"
#include "corpus/feature_slots.h"
#include "corpus/grammar_links.h"
#include "corpus/term_grammar_fixture.h"
#include "query/formula_text.h"
#include "query/label_pattern.h"
#include "query/set_form.h"
#include "query/wild_prop.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace node_formula {

struct TreeDeleter {
    void operator()(ABSTREE* node) const { ABSTREE::DeleteTree(node); }
};
using Tree = std::unique_ptr<WILD_PROP, TreeDeleter>;

inline Tree NewNode()
{
    auto* node = new WILD_PROP;
    node->Reset();
    return Tree(node);
}

// The formula of a text ("~" as the not-sign), read with functions allowed.
inline Tree Read(const char* text, FormulaReadReport* report = nullptr, int* delimiter = nullptr)
{
    Tree node = NewNode();
    const char* cursor = text;
    const int d = ReadWildProp(node.get(), &cursor, 1, report);
    if (delimiter)
        *delimiter = d;
    return node;
}

// The formula's text under the mode, with the not-sign shown as "~".
inline std::string Write(const WILD_PROP* node, int mode = FormulaLabelMode, int width = 300)
{
    std::vector<char> buffer(2048, 0);
    node->FormatText(buffer.data(), buffer.size(), mode, width);
    std::string text = buffer.data();
    for (char& c : text)
        if (c == FormulaNotSign)
            c = '~';
    return text;
}

// The identifiers of a list's terms, "~" before a negated cell and "!" before a class cell.
inline std::vector<std::string> Names(const TermCell* list)
{
    std::vector<std::string> names;
    for (; list; list = list->next) {
        std::string name;
        if (list->flag & TermCellNegated)
            name += "~";
        if (list->flag & TermCellClass)
            name += "!";
        names.push_back(name + (list->value ? list->value->identifier : "(none)"));
    }
    return names;
}

inline WILD_PROP* Child(const WILD_PROP* node, int i)
{
    ABSTREE* c = node->firstChild;
    while (c && i-- > 0)
        c = c->nextSibling;
    return static_cast<WILD_PROP*>(c);
}

// A node label: function, category, flag word (a combination code + 1), the
// category's slots filled from the named features.
inline std::vector<std::uint32_t> Label(const char* function, const char* category,
                                        std::initializer_list<const char*> features = {},
                                        std::uint32_t code = 0)
{
    std::vector<std::uint32_t> label(LabelFirstSlot + MaxCategorySlots + 2, 0);
    const EL* f = FindTermByName(FunctionList, function);
    auto* c = static_cast<CAT*>(FindTermByName(CategoryList, category));
    label[LabelFunctionField] = f ? f->number + 1 : NoValueId;
    label[LabelFlagField] = code + 1;
    TermCell* list = nullptr;
    for (const char* name : features)
        if (EL* feature = FindTermByName(FeatureList, name)) {
            TermCell* cell = NewTermCell(feature);
            cell->next = list;
            list = cell;
        }
    if (c)
        CAT::FillLabelFeatures(c, label.data(), list, false);
    else
        label[LabelFirstSlot] = 0;
    FreeTermCells(list);
    return label;
}

// The tree as the search matches it: set-form leaves expanded into label
// patterns (link filter on, the leaf state left free), uncategorised
// patterns opened for matching.
inline Tree Expanded(const WILD_PROP* formula)
{
    Tree copy(static_cast<WILD_PROP*>(ABSTREE::CloneTree(const_cast<WILD_PROP*>(formula))));
    copy->parent = nullptr;
    copy->nextSibling = nullptr;
    ExpandSetsToAlternatives(copy.get(), 2, true);
    ABSTREE::ForEach(copy.get(), PrepareForIndexVisitor);
    return copy;
}

inline bool Matches(const WILD_PROP* prepared, const std::vector<std::uint32_t>& label)
{
    return MatchTagCodes(prepared, label.data());
}

class TenCategoryGrammar : public TermGrammarFixture {
protected:
    TenCategoryGrammar() : TermGrammarFixture(VORLAN_TEST_DATA "/grammar/tencat") {}
};

class SampleGrammar : public TermGrammarFixture {
protected:
    SampleGrammar() : TermGrammarFixture(VORLAN_SOURCE_DIR "/sample/kavdata") {}
};

} // namespace node_formula
