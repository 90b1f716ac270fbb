// corpus_loading.h: how the corpus comes into memory at start-up and leaves
// it at exit, in one fixed order.
//
// Start-up: InitApplication before any window (settings, pool, letter
// classes, screen fonts, statistics captions); then, when the start-up box
// runs its loading command, LoadCorpus: LoadGrammarData (the corpus
// description, the eleven grammar files, the predefined character sets, the
// variable header, the text information, the variables' value sets, the text
// aliases), the sound indexes (InitAudio) and OpenCorpusIndexes. Exit:
// CloseCorpusAtExit, which ends in ShutdownApplication: everything freed, the
// per-user file written, the pool emptied.
#pragma once

// Whether corpus trees may be edited: the edit folder's "MARK.TXT" exists
// and is writable.
extern bool EditAllowed;
// Whether "HEADER.SSO" holds more than two bytes (the Corpus Map has values).
extern bool HasValueSets;
// Whether the program's own screen font was loaded.
extern bool PrivateFontPresent;
// The command id of the first feature item of the node menus.
extern int NodeMenuCommandBase;

inline constexpr const char* MarkFileName = "MARK.TXT";
inline constexpr const char* WordLengthFileName = "maxl.dat";
inline constexpr const char* VariableHeaderName = "HEADER.VAR";
inline constexpr const char* ValueSetHeaderName = "HEADER.SSO";
inline constexpr const char* TextInfoFileName = "TEXTINFO.TIO";

// The word lengths "maxl.dat" may give; another value is refused.
inline constexpr int MaxWordLengthSetting = 255;

// Start-up before any window, with the program's command line.
void InitApplication(const char* command_line);
// The loading command of the start-up box: LoadGrammarData, InitAudio and
// OpenCorpusIndexes, once per run (nothing when the corpus is loaded).
void LoadCorpus();
// True once LoadGrammarData has read a grammar.
bool CorpusLoaded();
// The corpus description, the grammar and what hangs on it; ends the program
// when the description (code -1) or a grammar file (code 1) is missing.
// Runs only while no grammar is loaded.
void LoadGrammarData();
// The corpus index objects, once (the guard is NodalIndex).
void OpenCorpusIndexes();
// WordLengthLimit from the first line of "maxl.dat" in the ldb folder;
// nothing changes when the file is missing.
void ReadWordLengthLimit();
// Editing is allowed when the edit folder is set, its "MARK.TXT" exists, is
// not read-only and its attributes can be changed (they are put back).
bool IsMarkFileWritable();
// "HEADER.SSO" of the variables folder opens and its first read of up to 10
// bytes gives more than 2.
bool HasSsoHeader();
// The index objects, the top-tag sources and the letter sets, then
// ShutdownApplication.
void CloseCorpusAtExit();
// Frees what the loading made, writes the per-user file and empties the pool.
void ShutdownApplication();
