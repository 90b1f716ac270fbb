// settings_paths.h: the path settings of one installed corpus (set from
// "vorlan3.ini"), the table of index folders, and the path helpers used on the way.
//
// Every setting is a pool text, never none while the settings exist: "" when
// unset. Once the settings file sets one it is absolute (ResolvePath); only the
// defaults of DataFolder and SupportFolder, "kavdata", are relative.
#pragma once

#include <cstddef>

extern char* BackupFolder;     // edited-tree backups
extern char* CorpusFileFolder; // per-text COR files
extern char* DataFolder;       // grammar data files, ditto.dat
extern char* CorpusDefPath;    // the corpus description file
extern char* EditFolder;       // edited trees, sentence sets, MARK.TXT
extern char* FragmentFolder;   // base of index folders 5 to 7
extern char* StartFolder;      // made current after a corpus folder's settings are read
extern char* SupportFolder;    // sgmlfil3.dat, BUTTS.DEF
extern char* TextsFolder;      // text descriptions, copyrt.txt, MAPPING.TXT
extern char* IndexFolder;      // per-text CIX files, sound indexes
extern char* LdbFolder;        // index folders 0, 9, 10; maxl.dat
extern char* LexicalFolder;    // index folder 4
extern char* MarkupFolder;     // index folder 2
extern char* NodalFolder;      // index folder 1
extern char* RecordingsFolder; // speech recordings
extern char* SpeechDrive;      // the speech CD
extern char* OutputFolder;     // exported results and maps
extern char* TagFolder;        // base of index folders 11 to 14; the tag index
extern char* VariablesFolder;  // HEADER.VAR, HEADER.SSO, TEXTINFO.TIO and their sets

// The "name" value of the settings file read, or none.
extern char* SettingsCorpusName;
// Set once a recordings-folder key has been read (the speech buttons depend on it).
extern bool RecordingsFolderSet;
// Set when the speech-drive value, as written in the settings file, begins with "!".
extern bool SpeechCdMode;

inline constexpr int IndexFolderCount = 15;
// The folders of the corpus indexes by index folder number; none where unset.
// Numbers 0, 1, 2, 4, 9 and 10 share the texts of their path settings; the
// others are texts of their own, built from FragmentFolder and TagFolder.
extern char* IndexFolderTable[IndexFolderCount];

// True for none and for "".
bool PathIsEmpty(const char* path);

// Every path setting back to its default, the corpus name to none, the index
// folder table cleared (old texts are freed).
void SetDefaultPaths();
// Frees every path setting, the derived index folders, the settings-file and
// per-user file paths, the corpus name and the corpus folder list (at exit).
void FreeSettings();

// Reads one token of the data-file reader and stores ResolvePath of it as the
// setting, freeing the old text.
void SetPathSetting(char** setting, const char** cursor);
// Fills index folders 5 to 7 from FragmentFolder, freeing their old texts
// (left unset while FragmentFolder is empty).
void SetDataSubfolders();
// Fills IndexFolderTable from the path settings (11 to 14 and 5 to 7 only
// when TagFolder is set).
void FillIndexFolderTable();

// The absolute form of a path, as a new pool text: the folder part is entered
// (a folder that does not exist leaves the current folder), the current folder
// read, and a last component that names a file ("x.def": a "." and a letter or
// digit) appended after "\\". The current folder is the same afterwards.
char* ResolvePath(const char* path);
// The folder part of a path when its last component names a file (see
// ResolvePath), else a copy of the whole path; a new pool text.
char* DirectoryOfPath(const char* path);

// Tries the prefixes (a list ending in none) before the name in turn, opening
// each for binary reading; the first path that opens, in ScratchWork, or none.
const char* FileExists(const char* const* prefixes, const char* name);
// ".\\name", "..\\name", then the name in the program's own folder.
const char* FindFileBesideProgram(const char* name);
// The current folder of the drive (this system has one): a new pool text of at
// least 260 bytes.
char* GetDriveCurrentDirectory(char letter);

// The current folder as a new pool text ("" when it cannot be read).
char* CurrentFolderText();
// A new pool text: first, "\\" and second.
char* JoinPath(const char* first, const char* second);
// Replaces *slot by a pool copy of text (none stays none), freeing the old one.
void ReplaceText(char** slot, const char* text);
