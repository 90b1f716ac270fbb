// cquery_text.cpp: a logical query as one line of text (a window title, a
// map column's title), written into a buffer its caller sets up and stopped
// with "..." once the text passes the caller's length limit.
#include "query/cquery.h"

#include <algorithm>
#include <cstring>

char* ExpressionBuffer = nullptr;
std::size_t ExpressionBufferSize = 0;
std::size_t ExpressionLengthLimit = 0;

namespace {

std::size_t expression_length()
{
    return ExpressionBuffer ? strnlen(ExpressionBuffer, ExpressionBufferSize) : 0;
}

// Appends as much of the text as the buffer holds, always ended.
void append(const char* text)
{
    if (!ExpressionBuffer || ExpressionBufferSize == 0 || !text)
        return;
    std::size_t length = expression_length();
    if (length >= ExpressionBufferSize)
        length = ExpressionBufferSize - 1;
    const std::size_t room = ExpressionBufferSize - 1 - length;
    const std::size_t n = std::min(room, std::strlen(text));
    std::memcpy(ExpressionBuffer + length, text, n);
    ExpressionBuffer[length + n] = '\0';
}

bool past_limit() { return expression_length() > ExpressionLengthLimit; }

} // namespace

int CQUERY::AppendExpressionText(int isFirst) const
{
    if (!isFirst)
        append((flags & PropAnd) ? ExpressionAndGlyph : ExpressionOrGlyph);
    if (past_limit()) {
        append("...");
        return 0;
    }
    if (flags & PropNegated)
        append(ExpressionNotGlyph);
    if (!firstChild) {
        append(label ? label : ExpressionEmptyLabelGlyph);
        return 1;
    }
    append("(");
    if (past_limit()) {
        append("...");
        append(")");
        return 0;
    }
    bool first = true;
    for (const ABSTREE* child = firstChild; child; child = child->nextSibling) {
        const int whole = static_cast<const CQUERY*>(child)->AppendExpressionText(first ? 1 : 0);
        first = false;
        if (!whole)
            break;
    }
    append(")");
    return 1;
}
