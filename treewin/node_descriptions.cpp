// node_descriptions.cpp: the description builder and the describers of a
// node's terms in words.
#include "treewin/node_descriptions.h"

#include "core/display_coding.h"
#include "core/feature_set.h"
#include "core/pseudo_features.h"
#include "corpus/feature_slots.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "corpus/node_label.h"
#include "corpus/term_lists.h"
#include "query/cquery_services.h"
#include "query/formula_words.h"
#include "query/wild_prop.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The one description being built, shared by the whole module: StartDescription resets it,
// AppendDescriptionTerm adds to body or negated, end_group moves negated into body, and
// FinishDescription trims body and copies it to text. Because there is a single instance, a
// description must be finished before the next one is started.
struct Description {
    char* text = nullptr;
    std::size_t room = 0;
    std::size_t bound = 0;
    bool keepNegated = false;
    std::string body;
    std::string negated;
    bool groupOpen = false; // the group holds a term
};
Description description;

// Returns the name as AppendDisplayCoded writes it with DisplayPlainOutput switched off. The
// global is put back before returning, so the caller's setting survives. The result is limited to
// what fits in 128 bytes.
std::string display_coded(const char* name)
{
    char coded[128] = "";
    const int plain = DisplayPlainOutput;
    DisplayPlainOutput = 0;
    AppendDisplayCoded(coded, sizeof coded, name);
    DisplayPlainOutput = plain;
    return coded;
}

// Closes a group. Pending negated terms follow the except-glyph with a single not-glyph in front
// of the whole list, not one per term. The semicolon is written only if body received a term in
// this group, so a group of nothing but negated terms gets none.
void end_group(bool withSemicolon)
{
    if (!description.negated.empty()) {
        description.body += DescriptionExceptGlyph;
        description.body += DescriptionNotGlyph;
        description.body += description.negated;
        description.negated.clear();
    }
    if (withSemicolon && description.groupOpen)
        description.body += ";";
    description.groupOpen = false;
}

// The text written so far without the builder's own part.
std::size_t used(const char* buffer, std::size_t size) { return strnlen(buffer, size); }

void record(bool recordHelp, int id)
{
    if (recordHelp)
        RecordGrammarHelpId(id);
}

} // namespace

// Replaces the whole state, so nothing left from an earlier description leaks in, and empties the
// target at once.
void StartDescription(char* text, std::size_t room, std::size_t bound, bool keepNegated)
{
    description = Description{};
    description.text = text;
    description.room = room;
    description.bound = bound;
    description.keepNegated = keepNegated;
    if (text && room)
        text[0] = 0;
}

int AppendDescriptionTerm(const char* name, bool negated, int connective, bool final)
{
    const char* glyph = connective ? DescriptionOrGlyph : DescriptionAndGlyph;
    // With A, B and a negated C added under keepNegated, body holds A, the glyph, a tab and B,
    // while C waits in negated; closing the group then adds except-glyph, not-glyph, C and ";".
    std::string piece;
    std::string* target = &description.body;
    if (negated && description.keepNegated) {
        target = &description.negated;
        if (!description.negated.empty())
            piece = std::string(glyph) + "\t";
    } else {
        // Inside an open group the connective comes first; after a closed group a single blank
        // separates the new term from the ";" before it.
        if (description.groupOpen)
            piece = std::string(glyph) + "\t";
        else if (!description.body.empty())
            piece = " ";
        if (negated)
            piece += DescriptionNotGlyph;
    }
    piece += name;
    // The limit is twice the bound so that a text can grow past the bound and FinishDescription
    // can cut it at a blank. With a bound of 49, a term that would bring body and negated together
    // to 99 characters is refused and nothing is stored.
    if (description.body.size() + description.negated.size() + piece.size() > 2 * description.bound)
        return 0;
    *target += piece;
    if (target == &description.body)
        description.groupOpen = true;
    if (final)
        end_group(true);
    return 1;
}

void FinishDescription()
{
    // Flushes negated terms of a group that no final term closed; no ";" is wanted at the end of
    // the text.
    end_group(false);
    std::string& text = description.body;
    while (!text.empty() &&
           (text.back() == ',' || text.back() == ';' || text.back() == '\t' || text.back() == ' '))
        text.pop_back();
    if (text.size() > description.bound) {
        // Searches backwards from the bound. With a bound of 10, "abc def ghijk" is cut at index 7
        // and becomes "abc def...". The or- and and-glyphs begin with a blank, so a cut there
        // drops the glyph together with the term after it. Without a usable blank the cut falls at
        // the bound itself.
        std::size_t cut = text.rfind(' ', description.bound);
        if (cut == std::string::npos || cut == 0)
            cut = description.bound;
        text.resize(cut);
        text += "...";
    }
    if (description.text && description.room) {
        // The copy is limited to room - 1 bytes, which leaves space for the terminator.
        const std::size_t n = std::min(text.size(), description.room - 1);
        std::memcpy(description.text, text.data(), n);
        description.text[n] = 0;
    }
}

char* DescribeNodeTermsInWords(const WILD_PROP* node, std::size_t size, char* buffer, int kind,
                               bool recordHelp, const std::uint32_t* label)
{
    if (!buffer || size == 0)
        return buffer;
    // The description goes after any text already in the buffer. Searching only size - 1 bytes
    // keeps start below size, so room is at least 1.
    const std::size_t start = used(buffer, size - 1);
    const std::size_t room = size - start;
    // With keepNegated false, negated terms stay in their place in the list, each with its own
    // not-glyph.
    StartDescription(buffer + start, room, room - 1, false);
    // The base sets the help id range of the kind: number 3 gives id 204 for a function and 279
    // for a category.
    const int base = kind == 0 ? 200 : 275;
    // The node's term list takes precedence; the label is consulted only when there is no node,
    // and yields at most one term.
    if (node) {
        for (const TermCell* cell = kind == 0 ? node->functions : node->categories; cell; cell = cell->next) {
            if (!cell->value)
                continue;
            AppendDescriptionTerm(display_coded(cell->value->identifier).c_str(),
                                  (cell->flag & TermCellNegated) != 0, 1, false);
            record(recordHelp, static_cast<int>(cell->value->number) + base + 1);
        }
    } else if (label) {
        const std::uint32_t id = label[kind == 0 ? LabelFunctionField : LabelCategoryField];
        const EL* term = kind == 0 ? GetFunctionById(id) : static_cast<const EL*>(GetCategoryById(id));
        if (term) {
            AppendDescriptionTerm(display_coded(term->identifier).c_str(), false, 1, false);
            record(recordHelp, static_cast<int>(term->number) + base + 1);
        }
    }
    // Nothing was added, so the node sets no restriction of this kind. The words go straight into
    // body, past the term joining.
    if (description.body.empty() && description.negated.empty())
        description.body = display_coded("< any >");
    FinishDescription();
    return buffer;
}

char* AppendTermClauseInWords(const WILD_PROP* node, std::size_t size, char* buffer, int kind)
{
    if (!buffer || size == 0)
        return buffer;
    const std::size_t start = used(buffer, size - 1);
    // Writes the clause head at the end of the present text; DescribeNodeTermsInWords then
    // measures the buffer again and continues after it. No label is passed, so a null node gives
    // the "any" wording.
    std::snprintf(buffer + start, size - start, "%s = ", kind == 0 ? "function" : "category");
    return DescribeNodeTermsInWords(node, size, buffer, kind, true, nullptr);
}

char* DescribeNodeFeaturesInWords(const std::uint32_t* label, const WILD_PROP* node, std::size_t size,
                                  char* buffer, int, bool addNone)
{
    if (!buffer || size == 0)
        return buffer;
    const std::size_t start = used(buffer, size - 1);
    const std::size_t room = size - start;
    StartDescription(buffer + start, room, room - 1, true);
    // A label is described only when no node is given. Each of its terms is passed as final and so
    // forms a group of its own, ended by ";".
    if (!node && label) {
        if (const CAT* category = GetCategoryById(label[LabelCategoryField])) {
            // Slots are read up to the category's slot count or the first zero id, whichever comes
            // first; NoValueId is skipped without ending the list.
            for (int i = 0; i < category->SlotCount() && label[LabelFirstSlot + i]; ++i) {
                const std::uint32_t id = label[LabelFirstSlot + i];
                if (id == NoValueId)
                    continue;
                if (const EL* feature = GetTermById(id, TermKindFeature)) {
                    AppendDescriptionTerm(display_coded(feature->identifier).c_str(), false, 1, true);
                    RecordGrammarHelpId(321 + static_cast<int>(feature->number));
                }
            }
            const std::uint32_t bits = LabelFlagBits(label);
            // Bit c of the flag bits stands for entry c of PseudoFeatureArray. Entry 0 is left
            // out, here and in the combination loop below.
            for (int c = 1; c < PseudoFeatureCount; ++c)
                if (bits & (1u << c)) {
                    AppendDescriptionTerm(display_coded(PseudoFeatureArray[c]->identifier).c_str(), false, 0,
                                          true);
                    RecordGrammarHelpId(471 + c);
                }
        }
    } else if (node) {
        const bool exact = (node->formFlags & WildFormExact) != 0;
        for (const TermCell* cell = node->features; cell; cell = cell->next) {
            if (!cell->value)
                continue;
            const bool negated = (cell->flag & TermCellNegated) != 0;
            // A cell with bit 128 set closes the group, which also releases the negated terms
            // collected since the group began.
            const bool member = (cell->flag & 128) != 0;
            // A class cell stands for an unspecified value of that class. It is dropped when the
            // node's form is exact, and it records no help id.
            if (cell->flag & TermCellClass) {
                if (exact)
                    continue;
                char text[96];
                std::snprintf(text, sizeof text, "< unspecified %s >", cell->value->identifier);
                AppendDescriptionTerm(display_coded(text).c_str(), negated, 1, member);
            } else {
                AppendDescriptionTerm(display_coded(cell->value->identifier).c_str(), negated, 1, member);
                RecordGrammarHelpId(321 + static_cast<int>(cell->value->number));
            }
        }
        // Classes start at 1, so a count below 2 leaves nothing to list. Classes that are not
        // fixed are passed over; one fixed as off is added as a negated term.
        if (node->combinationSet && CombinationClassCount() >= 2) {
            for (int c = 1; c < CombinationClassCount() && c < PseudoFeatureCount; ++c) {
                int off = 0;
                if (!node->combinationSet->IsClassFixed(c, off))
                    continue;
                AppendDescriptionTerm(display_coded(PseudoFeatureArray[c]->identifier).c_str(), off != 0,
                                      off == 0, true);
                RecordGrammarHelpId(471 + c);
            }
        }
    }
    // Checked before FinishDescription, while negated terms may still be waiting outside body.
    if (addNone && description.body.empty() && description.negated.empty())
        description.body = display_coded("< none >");
    FinishDescription();
    return buffer;
}

void InstallNodeDescriptionServices()
{
    // Takes the set that SetExpressionServices hands back, replaces three members and installs it
    // again, so the other members keep the values they had in it. An empty set is in place between
    // the two calls.
    ExpressionServices services = SetExpressionServices(ExpressionServices{});
    services.describeNodeTerms = DescribeNodeTermsInWords;
    services.appendTermClause = AppendTermClauseInWords;
    services.describeNodeFeatures = DescribeNodeFeaturesInWords;
    SetExpressionServices(services);
}
