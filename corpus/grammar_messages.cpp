// grammar_messages.cpp: messages that name a term after their formatted text.
#include "corpus/grammar_messages.h"

#include "core/errors.h"
#include "core/services.h"

#include <string>

void ShowStringErrorWithSuffix(unsigned id, const char* argument, const char* suffix)
{
    char format[200];
    std::string tail = suffix ? suffix : "";
    if (LoadTableString(id, format, sizeof format) <= 0) {
        // No table text: the error service names the string; keep both parts.
        std::string both = std::string(argument ? argument : "") + " " + tail;
        ShowStringError(id, both.c_str());
        return;
    }
    // The suffix joins the format, so any "%" in it must be taken literally.
    std::string whole = format;
    for (char c : tail) {
        whole += c;
        if (c == '%')
            whole += '%';
    }
    ShowErrorf(whole.c_str(), argument ? argument : "");
}
