/*
 * Replaces three global service callbacks with recorders for as long as an object lives. The
 * callbacks are plain functions without a context argument, so they find their object through one
 * shared pointer to the newest double. Each object remembers the pointer and callbacks it
 * displaced and puts them back, so nested doubles must end in reverse order of creation.
 */
#include "support/error_double.h"

#include <algorithm>
#include <cstring>

#include "core/services.h"

namespace {
ErrorServiceDouble* g_current = nullptr;
}

ErrorServiceDouble::ErrorServiceDouble()
    : previous_double_(g_current), previous_box_(SetErrorBoxService(record_box)),
      previous_strings_(SetStringTableService(serve_string)),
      previous_commands_(SetFrameCommandService(record_command))
{
    g_current = this;
}

ErrorServiceDouble::~ErrorServiceDouble()
{
    SetErrorBoxService(previous_box_);
    SetStringTableService(previous_strings_);
    SetFrameCommandService(previous_commands_);
    g_current = previous_double_;
}

std::vector<std::string> ErrorServiceDouble::texts() const
{
    std::vector<std::string> texts;
    for (const Box& box : boxes_)
        texts.push_back(box.text);
    return texts;
}

void ErrorServiceDouble::clear()
{
    boxes_.clear();
    commands_.clear();
}

void ErrorServiceDouble::record_box(const char* title, const char* text, bool fatal)
{
    g_current->boxes_.push_back({title ? title : "", text ? text : "", fatal});
}

// The text is cut to leave room for the terminator: a five-letter text with size 4 gives three
// letters and returns 3.
int ErrorServiceDouble::serve_string(unsigned id, char* buffer, int size)
{
    auto found = g_current->strings_.find(id);
    if (found == g_current->strings_.end() || size <= 0) {
        if (size > 0)
            buffer[0] = '\0';
        return 0;
    }
    std::size_t n = std::min(found->second.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, found->second.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

void ErrorServiceDouble::record_command(unsigned command) { g_current->commands_.push_back(command); }
