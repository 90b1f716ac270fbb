// Fuzz target: node formulas read from text. The first byte picks the
// reader's functions-allowed flag (bit 0) and whether the text's byte 172 is
// read as the not-sign "~" first (bit 1), as stored texts are; the rest is
// the formula text, read under the sample grammar. Whatever the text holds,
// the formula must write within its buffer and width, read back from what was
// written to the same text again when nothing was cut at the width, and
// expand, simplify and match a few labels. Only small expansions are
// simplified: an and of wide or-groups multiplies out into their product,
// which is the size of the answer (the simplifier's own benchmark and tests
// watch its time), not a fault of the reader.
#include "fuzz_support.h"
#include "sample_grammar.h"

#include "core/abstree.h"
#include "corpus/feature_slots.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "query/formula_text.h"
#include "query/label_pattern.h"
#include "query/set_form.h"
#include "query/wild_prop.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

WILD_PROP* read_formula(const std::string& text, int functionsAllowed)
{
    auto* node = new WILD_PROP;
    node->Reset();
    const char* cursor = text.c_str();
    FormulaReadReport report;
    ReadWildProp(node, &cursor, functionsAllowed, &report);
    FUZZ_CHECK(cursor >= text.c_str() && cursor <= text.c_str() + text.size());
    FUZZ_CHECK(report.dropped >= 0 && report.names.size() <= 220);
    return node;
}

// The stored form: every not-sign written as "~".
std::string stored_text(const WILD_PROP* node)
{
    std::vector<char> buffer(2048, 0);
    node->FormatText(buffer.data(), buffer.size(), FormulaStoredMode, 900);
    std::string text(buffer.data());
    FUZZ_CHECK(text.size() < buffer.size());
    for (char& c : text)
        if (c == FormulaNotSign)
            c = '~';
    return text;
}

// A label of the category with every slot unset and the first function linked to it.
std::vector<std::uint32_t> label_of(const CAT* category)
{
    std::vector<std::uint32_t> label(LabelFirstSlot + category->SlotCount() + 1, NoValueId);
    label[LabelFunctionField] = category->links.head && category->links.head->value
                                    ? category->links.head->value->number + 1
                                    : NoValueId;
    label[LabelCategoryField] = category->number + 1;
    label[LabelFlagField] = 1;
    label.back() = 0;
    return label;
}

int count_nodes(const ABSTREE* node)
{
    int n = 1;
    for (const ABSTREE* c = node->firstChild; c; c = c->nextSibling)
        n += count_nodes(c);
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Setup();
    fuzz::LoadSampleGrammar();
    fuzz::InputReader input(data, size);
    const std::uint8_t options = input.byte();
    std::string text(input.rest());
    text = text.substr(0, text.find('\0'));
    if (options & 2)
        for (char& c : text)
            if (c == FormulaNotSign)
                c = '~';

    WILD_PROP* formula = read_formula(text, options & 1);
    const std::string written = stored_text(formula);
    // The width bounds what is started; each bracket open at that point is
    // still closed (brackets nest at most 64 deep when read).
    FUZZ_CHECK(std::strlen(formula->GetLabel()) < 300 + 2 * 64 + 8);

    // What was written reads back to the same text, unless the width cut it.
    WILD_PROP* again = read_formula(written, 1);
    if (written.find("...") == std::string::npos && written.size() < 800)
        FUZZ_CHECK(stored_text(again) == written);

    ExpandSetsToAlternatives(again, 2, true);
    PROPOSITION* simplified = count_nodes(again) <= 24 ? PROPOSITION::Simplify(again) : again;
    ABSTREE::ForEach(simplified, PrepareForIndexVisitor);
    for (int i = 0; i < CategoryCount; i += 7) {
        const std::vector<std::uint32_t> label = label_of(CategoryArray[i]);
        MatchTagCodes(static_cast<WILD_PROP*>(simplified), label.data());
    }
    ABSTREE::DeleteTree(simplified);
    ABSTREE::DeleteTree(formula);
    return 0;
}
