// corpus_folders.h: the corpus folders below the current folder: the
// sub-folders that hold a settings file of their own, each naming its corpus
// by its "name" value. The start-up box offers them when there are several.
#pragma once

inline constexpr int MaxCorpusFolders = 125;

// The current folder at the scan, or none when no corpus folder was found.
extern char* HomeFolder;
// How many corpus folders the scan found (at most MaxCorpusFolders).
extern int CorpusFolderCount;
// Per folder the "name" value of its settings file, or none.
extern char** CorpusFolderNames;
// Per folder its name relative to HomeFolder.
extern char** CorpusFolderList;

// Fills the list from the current folder's sub-folders (not those whose name
// begins with "."), in the order the folder search gives them. A folder past
// the 125th is left out.
void ScanCorpusFolders();
// Makes HomeFolder + "\\" + the folder current and reads its settings file when
// there is one; then StartFolder, when set, becomes current.
void SwitchCorpusFolder(int index);
// Frees the list; the count becomes 0.
void FreeCorpusFolderList();
