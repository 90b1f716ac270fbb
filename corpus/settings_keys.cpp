// settings_keys.cpp: reading the keys of the settings files.
#include "corpus/settings_keys.h"

#include "core/data_file.h"
#include "core/errors.h"
#include "core/token_reader.h"

#include <cctype>
#include <cstring>

bool ReadSettingsKey(SettingsKey& key)
{
    const char* token = ReadDataToken(nullptr);
    while (!*token) {
        // An empty token is the end, or a closing bracket that ended it unread.
        if (PeekNonBlankChar(nullptr) == 0)
            return false;
        ReadSourceChar(nullptr);
        token = ReadDataToken(nullptr);
    }
    std::memset(key.text, 0, sizeof key.text);
    for (int i = 0; i < 9 && token[i]; ++i)
        key.text[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(token[i])));
    if (key.is_section() && !AcceptDataChar(']', nullptr))
        ShowCharExpected(']');
    return true;
}

int FindSectionName(const SettingsKey& key, const char* const* names, int count)
{
    for (int i = 0; i < count; ++i)
        if (std::strcmp(key.text + 1, names[i]) == 0)
            return i;
    return -1;
}
