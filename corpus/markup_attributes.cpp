// markup_attributes.cpp: appending mark-up attributes to bounded buffers.
#include "corpus/markup_attributes.h"

#include <cstring>

// Text grows in place in the caller's buffer: AppendText finds the current end, copies what fits
// and terminates again. The attribute functions chain such calls, so a full buffer cuts the output
// silently.
char* AppendText(char* buffer, std::size_t size, const char* text)
{
    if (!buffer || size == 0 || !text)
        return buffer;
    // The scan stops at size - 1, so the room left cannot wrap below zero: size 8 holding "abcde"
    // leaves 2, and "xyz" goes in as "xy".
    std::size_t used = strnlen(buffer, size - 1);
    std::size_t n = std::strlen(text);
    if (n > size - 1 - used)
        n = size - 1 - used;
    std::memcpy(buffer + used, text, n);
    buffer[used + n] = '\0';
    return buffer;
}

char* AppendAttribute(char* buffer, std::size_t size, const char* name)
{
    AppendText(buffer, size, " ");
    AppendText(buffer, size, name);
    return AppendText(buffer, size, "='");
}

char* AppendFlagAttribute(char* buffer, std::size_t size, const char* name, std::uint32_t flags, int shift)
{
    const std::uint32_t pair = (flags >> shift) & 3;
    if (pair == 0)
        return buffer;
    AppendText(buffer, size, " ");
    AppendText(buffer, size, name);
    AppendText(buffer, size, "=");
    if (pair == 1)
        AppendText(buffer, size, "Y");
    else if (pair == 2)
        AppendText(buffer, size, "N");
    return buffer;
}
