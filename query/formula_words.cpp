// formula_words.cpp: descriptions of node formulas in words and the cycle of
// grammar-help ids they record.
#include "query/formula_words.h"

#include "core/display_coding.h"
#include "corpus/term_cell.h"
#include "query/cquery_services.h"
#include "query/wild_prop.h"

#include <cstring>

namespace {

// Filled from the front by RecordGrammarHelpId; only the first help_count entries are valid.
int help_ids[GrammarHelpIdLimit];
int help_count = 0;
// The id last handed out by NextGrammarHelpId. A reset leaves it alone, so it may name an id that
// the present list does not hold.
int current_help_id = 0;

// The display-coded brackets and comma of a description.
constexpr char kOpen[] = {static_cast<char>(219), 0};
constexpr char kClose[] = {static_cast<char>(221), 0};
constexpr char kCommaTab[] = {static_cast<char>(172), '\t', 0};

std::size_t text_length(const char* buffer, std::size_t size) { return strnlen(buffer, size); }

// Cuts the text off silently when the buffer is full. The size must be at least 1, since size - 1
// would wrap at 0.
void append(char* buffer, std::size_t size, const char* text)
{
    // Searching only size - 1 bytes keeps room for the terminator. With size 8 and 5 bytes used,
    // "not " adds just "no" and the zero goes to index 7.
    std::size_t used = text_length(buffer, size - 1);
    for (; *text && used + 1 < size; ++text)
        buffer[used++] = *text;
    buffer[used] = 0;
}

void append_display(char* buffer, std::size_t size, const char* text)
{
    // The global switch is cleared only for this call and then put back, so other users of the
    // display coding see no change.
    const int plain = DisplayPlainOutput;
    DisplayPlainOutput = 0;
    AppendDisplayCoded(buffer, size, text);
    DisplayPlainOutput = plain;
}

int count_cells(const TermCell* list)
{
    int n = 0;
    for (; list; list = list->next)
        ++n;
    return n;
}

// The words of one list (kind 0 functions, 1 categories) between the
// display-coded brackets when it holds several names.
void describe_terms(const WILD_PROP* node, std::size_t size, char* buffer, int kind)
{
    const bool several = count_cells(kind == 0 ? node->functions : node->categories) > 1;
    if (several)
        append(buffer, size, kOpen);
    DescribeNodeTerms(node, size, buffer, kind, true, nullptr);
    if (several)
        append(buffer, size, kClose);
}

// Recurses through the children of a bracket; a node without children is described from its own
// lists.
void describe(const WILD_PROP* node, std::size_t size, char* buffer)
{
    if (node->flags & PropNegated)
        append(buffer, size, "not ");
    if (node->firstChild) {
        append(buffer, size, "(");
        for (const ABSTREE* c = node->firstChild; c; c = c->nextSibling) {
            const auto* child = static_cast<const WILD_PROP*>(c);
            // The connective is stored on the alternative that follows it: A, B with PropAnd, then
            // C without it give "A and", "B or", "C" on three lines.
            if (c != node->firstChild)
                append(buffer, size, (child->flags & PropAnd) ? " and\n" : " or\n");
            describe(child, size, buffer);
        }
        append(buffer, size, ")");
        return;
    }
    if (node->formFlags & WildFormExact)
        append(buffer, size, "Exact: ");
    const bool functions = node->functions != nullptr;
    const bool categories = node->categories != nullptr;
    if (categories && !functions) {
        AppendTermClause(node, size, buffer, 1);
    } else if (functions && !categories) {
        AppendTermClause(node, size, buffer, 0);
    } else if (!functions && !categories) {
        bool described = false;
        if (node->features || node->combinationSet) {
            // The heading is written before it is known whether any feature text follows. After
            // "not " the lengths are 4 and 15; if the length is still 15 after the call, the text
            // is cut back to 4 and the fallback below is used.
            const std::size_t before = text_length(buffer, size);
            append(buffer, size, "features = ");
            const std::size_t after = text_length(buffer, size);
            DescribeNodeFeatures(nullptr, node, size, buffer, static_cast<int>(after), false);
            described = text_length(buffer, size) > after;
            if (!described)
                buffer[before] = 0;
        }
        if (!described)
            append_display(buffer, size,
                           IsConstantType(node->type) ? PROPOSITION::TypeName(node) : "< any >");
    } else {
        describe_terms(node, size, buffer, 0);
        append(buffer, size, kCommaTab);
        describe_terms(node, size, buffer, 1);
        if (node->features) {
            const std::size_t before = text_length(buffer, size);
            append(buffer, size, kOpen);
            const std::size_t after = text_length(buffer, size);
            DescribeNodeFeatures(nullptr, node, size, buffer, static_cast<int>(after), false);
            // Nothing was added after the opening bracket, so the bracket is taken away again.
            if (text_length(buffer, size) == after)
                buffer[before] = 0;
            else
                append(buffer, size, kClose);
        }
    }
}

} // namespace

// Appends to the text already in the buffer, which must therefore hold a string on entry. The help
// ids are cleared even when there is nothing to describe.
char* DescribeWildPropInWords(const WILD_PROP* node, std::size_t size, char* buffer)
{
    ResetGrammarHelpIds();
    if (!buffer || size == 0 || !node)
        return buffer;
    // Forces a terminator within the size, which the length searches of the later steps rely on.
    buffer[text_length(buffer, size - 1)] = 0;
    describe(node, size, buffer);
    return buffer;
}

void ResetGrammarHelpIds() { help_count = 0; }

// Ids beyond GrammarHelpIdLimit are dropped; repeated ids are kept.
void RecordGrammarHelpId(int id)
{
    if (help_count < GrammarHelpIdLimit)
        help_ids[help_count++] = id;
}

int GrammarHelpIdCount() { return help_count; }

int GrammarHelpIdAt(int index) { return index >= 0 && index < help_count ? help_ids[index] : 0; }

// Steps to the id after the current one and wraps round: with 10, 20, 30 recorded, 20 leads to 30
// and 30 to 10. The loop never compares the last entry, so a current id that is last or not in the
// list leaves the first id as the result. Returns 0 for an empty list, without changing the
// current id.
int NextGrammarHelpId()
{
    if (help_count == 0)
        return 0;
    int next = help_ids[0];
    for (int i = 0; i + 1 < help_count; ++i)
        if (help_ids[i] == current_help_id) {
            next = help_ids[i + 1];
            break;
        }
    current_help_id = next;
    return next;
}
