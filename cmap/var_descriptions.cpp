// var_descriptions.cpp: a variable query's selection in words, as its label
// and the variable dialog show it: "NAME = a, b <and> c", a group with its
// exceptions in brackets, or a numeric range.
//
// The descriptions mix plain names with words of the screen font (display
// coded, var.h), and always fit the caller's buffer: a list too long for it
// ends in "..." at the last whole item boundary the size allows.
#include "cmap/var.h"

#include "core/display_coding.h"
#include "core/services.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kSeparator = ", ";
constexpr const char* kNamesakeOpener = " \xA8"; // display-coded " ("

// Appends the text to the buffer's text, cut at its size.
void append_bounded(char* buffer, std::size_t size, const char* text)
{
    if (!buffer || size == 0)
        return;
    std::size_t used = strnlen(buffer, size - 1);
    for (; text && *text && used + 1 < size; ++text)
        buffer[used++] = *text;
    buffer[used] = '\0';
}

// The growing text of one description, with the room the buffer has.
struct Description {
    std::string text;
    std::size_t room = 0; // bytes the text may take (the buffer less its terminator)
    bool cut = false;
};

bool is_break(unsigned char c) { return c == ' ' || c == ',' || c == '(' || c == 0xA8; }

// Appends a piece; a text that passes the room is cut back to the end of its
// last whole word (over blanks, commas and opening brackets) and ends in
// "...", and the walk stops.
void add(Description& d, const std::string& piece)
{
    if (d.cut)
        return;
    d.text += piece;
    if (d.text.size() <= d.room)
        return;
    const std::size_t keep = d.room >= 3 ? d.room - 3 : 0;
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(d.text[i]); };
    const bool in_word = keep > 0 && !is_break(at(keep)) && !is_break(at(keep - 1));
    d.text.resize(keep);
    if (in_word)
        while (!d.text.empty() && !is_break(static_cast<unsigned char>(d.text.back())))
            d.text.pop_back();
    while (!d.text.empty() && is_break(static_cast<unsigned char>(d.text.back())))
        d.text.pop_back();
    d.text.append(std::min<std::size_t>(3, d.room - d.text.size()), '.');
    d.cut = true;
}

// The names of a node as its path reads.
std::string node_path(VAR* node)
{
    char buffer[256] = "";
    node->AppendNodePath(buffer, sizeof buffer, true);
    return buffer;
}

std::string special_name(const VAR* node)
{
    char buffer[256] = "";
    const int saved = DisplayLowerCase;
    DisplayLowerCase = 1;
    AppendDisplayCoded(buffer, sizeof buffer, node->label ? node->label : "");
    DisplayLowerCase = saved;
    return buffer;
}

// The tidy-up of one list, from `start` on with its separators at `separators`:
// the last separator dropped when it ends the text, then the one before the
// last item becomes the conjunction.
void tidy(Description& d, std::vector<std::size_t>& separators)
{
    const std::size_t n = std::strlen(kSeparator);
    if (!separators.empty() && separators.back() + n == d.text.size()) {
        d.text.resize(separators.back());
        separators.pop_back();
    }
    if (!separators.empty())
        d.text.replace(separators.back(), n, std::string(" ") + VarConjunctionWord + " ");
}

void describe(VAR* node, std::uint32_t state, Description& d, std::vector<std::size_t>& separators)
{
    if (d.cut)
        return;
    const std::uint32_t bit = state ? VarSelected : 0;
    if ((node->flags & VarSelected) != bit) {
        for (VAR* child = node->FirstChild(); child && !d.cut; child = child->Next())
            describe(child, state, d, separators);
        return;
    }
    add(d, node->NameClass() == VarNameSpecial ? special_name(node) : node_path(node));
    const std::uint32_t other = state ? 0 : VarSelected;
    if (node->FindStateBelow(other)) {
        add(d, state ? VarExceptionOpener : VarInclusionOpener);
        std::vector<std::size_t> inner;
        for (VAR* child = node->FirstChild(); child && !d.cut; child = child->Next())
            describe(child, other, d, inner);
        if (d.cut)
            return;
        tidy(d, inner);
        add(d, ")");
    }
    if (d.cut)
        return;
    separators.push_back(d.text.size());
    add(d, kSeparator);
}

void store(const Description& d, char* buffer, std::size_t size)
{
    const std::size_t n = std::min(d.text.size(), size - 1);
    std::memcpy(buffer, d.text.data(), n);
    buffer[n] = '\0';
}

// A phrase of the string table with each "%.0f" replaced by the next number
// ("%%" is a percent sign); the table's text never reaches printf.
std::string range_phrase(unsigned id, float first, float second)
{
    char format[100];
    LoadTableString(id, format, sizeof format);
    const float numbers[2] = {first, second};
    int used = 0;
    std::string phrase;
    for (const char* p = format; *p; ++p) {
        if (p[0] == '%' && p[1] == '%') {
            phrase += '%';
            ++p;
        } else if (std::strncmp(p, "%.0f", 4) == 0 && used < 2) {
            char number[64];
            std::snprintf(number, sizeof number, "%.0f", static_cast<double>(numbers[used++]));
            phrase += number;
            p += 3;
        } else {
            phrase += *p;
        }
    }
    return phrase;
}

} // namespace

int VAR::AppendNodePath(char* buffer, std::size_t size, bool toVariable)
{
    const bool top = toVariable ? IsVariableNode(this) || !parent : !parent;
    if (top) {
        append_bounded(buffer, size, VarAllLabel);
        return 1;
    }
    append_bounded(buffer, size, label ? label : "");
    if (namesake == 0 || !parent)
        return 1;
    append_bounded(buffer, size, kNamesakeOpener);
    append_bounded(buffer, size, parent->label ? parent->label : "");
    append_bounded(buffer, size, ")");
    return 0;
}

void VAR::DescribeSelection(char* buffer, std::size_t size)
{
    if (!buffer || size == 0)
        return;
    Description d;
    d.text.assign(buffer, strnlen(buffer, size - 1));
    d.room = size - 1;
    add(d, label ? label : "");
    add(d, " = ");
    const std::size_t start = d.text.size();
    std::vector<std::size_t> separators;
    describe(this, VarSelected, d, separators);
    if (!d.cut) {
        if (d.text.size() == start)
            add(d, VarNoneLabel);
        else
            tidy(d, separators);
    }
    store(d, buffer, size);
}

void VAR::DescribeRangeSelection(char* buffer, std::size_t size, float low, float high)
{
    if (low == FLT_MAX && high == FLT_MAX) {
        DescribeSelection(buffer, size);
        return;
    }
    unsigned id = VarRangePhraseFirstId + 3; // between two values
    float first = low, second = high;
    if (low == FLT_MAX) {
        id = VarRangePhraseFirstId; // an upper limit only
        first = high;
    } else if (high == FLT_MAX) {
        id = VarRangePhraseFirstId + 1; // a lower limit only
    } else if (low == high) {
        id = VarRangePhraseFirstId + 2; // one value
    }
    append_bounded(buffer, size, label ? label : "");
    append_bounded(buffer, size, " ");
    append_bounded(buffer, size, VarCopulaWord);
    append_bounded(buffer, size, " ");
    append_bounded(buffer, size, range_phrase(id, first, second).c_str());
}
