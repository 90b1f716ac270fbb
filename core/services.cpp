// services.cpp: the installed upward services and their stand-ins.
#include "core/services.h"

#include "platform/resources.h"

#include <cstdio>

namespace {
void write_error_to_stderr(const char* title, const char* text, bool)
{
    // A null pointer passed to %s is undefined behaviour, so a null title or text prints as empty.
    std::fprintf(stderr, "%s: %s\n", title ? title : "", text ? text : "");
    std::fflush(stderr);
}

// The program's own string table, compiled into the executable.
int program_string_table(unsigned id, char* buffer, int size)
{
    return LoadString(nullptr, id, buffer, size);
}

void no_frame(unsigned) {}

// Function addresses are constant initialisers, so the slots are filled before any dynamic
// initialiser runs.
ErrorBoxService g_error_box = write_error_to_stderr;
StringTableService g_string_table = program_string_table;
FrameCommandService g_frame_command = no_frame;

// Swaps a slot and returns its old value. Null becomes the fallback, so a slot is never null and
// callers need no check. With nothing installed, the old value is the default function itself;
// passing it back restores it.
template <typename Hook>
Hook replace(Hook& slot, Hook service, Hook fallback)
{
    Hook old = slot;
    slot = service ? service : fallback;
    return old;
}
} // namespace

ErrorBoxService SetErrorBoxService(ErrorBoxService service)
{
    return replace(g_error_box, service, &write_error_to_stderr);
}

void RunErrorBox(const char* title, const char* text, bool fatal) { g_error_box(title, text, fatal); }

StringTableService SetStringTableService(StringTableService service)
{
    return replace(g_string_table, service, &program_string_table);
}

int LoadTableString(unsigned id, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    // Leaves an empty text even if the installed service returns without writing; the size check
    // above makes this byte writable.
    buffer[0] = '\0';
    return g_string_table(id, buffer, size);
}

FrameCommandService SetFrameCommandService(FrameCommandService service)
{
    return replace(g_frame_command, service, &no_frame);
}

void PostFrameCommand(unsigned command) { g_frame_command(command); }
