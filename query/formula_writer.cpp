// formula_writer.cpp: writing node formulas as text (WILD_PROP::FormatText,
// slot 15), bounded by a width limit in characters and the buffer's size.
#include "core/feature_set.h"
#include "core/scratch.h"
#include "corpus/term_lists.h"
#include "query/formula_text.h"
#include "query/set_form.h"
#include "query/wild_prop.h"

#include <cstring>

namespace {

// Appends as much of the text as fits before the buffer's last byte.
void append(char* buffer, std::size_t size, const char* text)
{
    std::size_t used = std::strlen(buffer);
    for (; *text && used + 1 < size; ++text)
        buffer[used++] = *text;
    buffer[used] = 0;
}

std::size_t length(const char* buffer) { return std::strlen(buffer); }

// Is the text longer than width - 2.
bool past(const char* buffer, int width) { return static_cast<long>(length(buffer)) > width - 2; }

} // namespace

char* WILD_PROP::FormatText(char* buffer, std::size_t size, int mode, int width) const
{
    if (!buffer || size == 0)
        return buffer;
    if (past(buffer, width))
        return buffer;
    if ((flags & PropNegated) && !(mode & FormulaNoNegation)) {
        const char sign[2] = {FormulaNotSign, 0};
        append(buffer, size, sign);
    }
    if (!firstChild) {
        if (!pattern)
            return FormatLeafText(this, buffer, size, mode, width);
        // A label pattern is written in the set form it stands for.
        auto* copy = static_cast<WILD_PROP*>(const_cast<WILD_PROP*>(this)->Create());
        if (!copy)
            return buffer;
        copy->CopyFrom(this);
        copy->parent = copy->firstChild = copy->nextSibling = nullptr;
        copy->childCount = 0;
        ConvertLeafPatternToTerms(copy);
        FormatLeafText(copy, buffer, size, mode, width);
        ABSTREE::DeleteNode(copy);
        return buffer;
    }
    const bool brackets = !(childCount < 2 && (mode & FormulaNoBrackets));
    if (brackets)
        append(buffer, size, "(");
    if (past(buffer, width)) {
        append(buffer, size, "...");
    } else {
        for (const ABSTREE* c = firstChild; c; c = c->nextSibling) {
            if (past(buffer, width))
                break;
            const auto* child = static_cast<const WILD_PROP*>(c);
            const std::size_t before = length(buffer);
            if (c != firstChild)
                append(buffer, size, (child->flags & PropAnd) ? " and " : " or ");
            const std::size_t joined = length(buffer);
            child->FormatText(buffer, size, mode, width);
            if (length(buffer) == joined && joined != before) {
                // The connective took the text past the width and the child
                // wrote nothing: no connective without its alternative.
                buffer[before] = 0;
                break;
            }
        }
    }
    if (brackets)
        append(buffer, size, ")");
    return buffer;
}

char* FormatLeafText(const WILD_PROP* leaf, char* buffer, std::size_t size, int mode, int width)
{
    if (!buffer || size == 0)
        return buffer;
    if (IsConstantType(leaf->type)) {
        append(buffer, size, PROPOSITION::TypeName(leaf));
        return buffer;
    }
    const std::size_t limit = width > 0 ? static_cast<std::size_t>(width) : 0;
    const bool exact = (leaf->formFlags & WildFormExact) != 0;
    if (exact)
        append(buffer, size, "=");
    if ((mode & FormulaFunctions) && leaf->functions)
        FormatTermList(leaf->functions, buffer, size, limit, true, false);
    append(buffer, size, ",");
    if ((mode & FormulaCategories) && leaf->categories)
        FormatTermList(leaf->categories, buffer, size, limit, true, false);
    const std::size_t afterCategories = length(buffer);
    if ((mode & FormulaFeatures) && (leaf->features || leaf->combinationSet)) {
        append(buffer, size, "(");
        // The feature text has a limit of its own.
        const std::size_t featureLimit = length(buffer) + limit;
        FormatTermList(leaf->features, buffer, size, featureLimit, false, exact);
        if (leaf->combinationSet) {
            // The comma only separates: a bracket never starts with one
            // (the reader would end the bracket at the empty first item).
            if (length(buffer) > afterCategories + 1)
                append(buffer, size, ",");
            // Only classes 0 to 4 have mode bits of their own: bit 5 up are the parts.
            leaf->combinationSet->DescribeFixedClasses(buffer, size, featureLimit,
                                                       static_cast<std::uint32_t>(mode & 31));
        }
        std::size_t n = length(buffer);
        if (n > afterCategories && buffer[n - 1] == ',')
            buffer[--n] = 0;
        append(buffer, size, ")");
        if (length(buffer) - afterCategories == 2) // "()": nothing to say
            buffer[afterCategories] = 0;
    }
    return buffer;
}

bool WriteWildPropText(const WILD_PROP* node, std::FILE* file)
{
    if (!node || !file)
        return false;
    ScratchText[0] = 0;
    node->FormatText(ScratchText, ScratchTextSize, FormulaStoredMode, 900);
    const std::size_t n = std::strlen(ScratchText);
    return std::fwrite(ScratchText, 1, n, file) == n;
}
