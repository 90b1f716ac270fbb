// settings.h: the settings file "vorlan3.ini": the start-up search for it and
// the reader of its [paths], [def] and [parsing] sections.
//
// The file is a list of tokens read by the data-file reader ("#" comments):
// section headers "[name]" and pairs of a key and one value. Keys count by
// their first letters (see ReadPathsSection), so "lexical", "LEX" and "lx" are
// one key.
#pragma once

// The settings file found by FindSettingsFile, or none.
extern char* SettingsFilePath;

// The settings file's name, looked for in every place.
inline constexpr const char* SettingsFileName = "vorlan3.ini";

// The start-up search, after SetDefaultPaths: a command line that begins with
// "-" names the folder made current first; then the current folder's settings
// file, else the corpus sub-folders (one is read at once; several are left to
// the start-up box's chooser), else the fallback folder's settings file.
void ReadSettings(const char* command_line);

// SettingsFilePath when already set. Otherwise, without the flag, the current
// folder's settings file when it opens; with it, the settings file of the
// fallback folder (the per-user configuration folder on this system), not
// tested for existence. Answers SettingsFilePath or none.
const char* FindSettingsFile(bool use_fallback_folder);

// Reads the open data file as a settings file into the path settings, closes
// it and fills IndexFolderTable.
void ReadPathsSection();

// Reads the open data file as a settings file up to the first key whose first
// four letters are "name" (any case): a pool copy of its value without
// surrounding quotes, or none at the end of the file. The file stays open.
char* ReadCorpusFolderName();
