// settings_keys.h: the keys of the two settings files ("vorlan3.ini" and
// "vorlan3.cfg"), read from the open data file. A key counts by its first 9
// characters, lower-cased; one that begins with "[" is a section header,
// whose closing "]" must follow.
#pragma once

struct SettingsKey {
    char text[10] = {}; // lower-cased, zero-filled, so any letter position can be read
    bool is_section() const { return text[0] == '['; }
};

// Reads the next key from the open data file; false at its end. A section
// header's "]" is consumed; when another character follows instead, it stays
// unread and "\"]\" expected" is shown. A stray closing bracket where a key
// should begin is skipped.
bool ReadSettingsKey(SettingsKey& key);

// The index of the header's name (after the "[") among the names, or -1.
int FindSectionName(const SettingsKey& key, const char* const* names, int count);
