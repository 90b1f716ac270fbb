// errors.cpp: interim error service (writes to standard error) until the
// error box and the service seam land.
#include "core/errors.h"

#include <cstdio>

void ShowError(const char* text) { std::fprintf(stderr, "%.199s\n", text ? text : ""); }

void ShowCharExpected(char character)
{
    char text[200];
    std::snprintf(text, sizeof text, "\"%c\" expected", character);
    ShowError(text);
}

void ShowStringError(unsigned id, const char* argument)
{
    char text[200];
    std::snprintf(text, sizeof text, "String %u: %s", id, argument ? argument : "");
    ShowError(text);
}

void ShowErrorf(const char* format, const char* argument)
{
    char text[200];
    std::snprintf(text, sizeof text, format, argument);
    ShowError(text);
}

void ShowErrorf(const char* format, long argument)
{
    char text[200];
    std::snprintf(text, sizeof text, format, argument);
    ShowError(text);
}

int AskAutoCorrect(const char*, const char*) { return 1; }
