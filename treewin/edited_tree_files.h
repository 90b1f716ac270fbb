// edited_tree_files.h: a corrected corpus tree is kept as an edited tree, one
// file per sentence in the text's folder below the edit folder, with an
// optional backup copy below the backup root. While a window edits the
// sentence the file carries the read-only attribute: that is the edit lock
// every running copy of the program sees. An empty file means the sentence
// was opened for editing and nothing was saved.
//
// Saving writes the tree into a temporary file beside the edited tree (and
// beside the backup), flushed and synced, and renames it over the old file
// only then: a crash at any moment leaves the old tree or the new one. Until
// that rename succeeds the lock stays; a failed save keeps the lock, the tree,
// its undo list and the changed mark.
#pragma once

#include <string>

struct TreeWindow;

// The edited tree's path (the window's folder and file name). Empty, after
// the message, when the folder or the name does not match the sentence the
// window shows: nothing may then be written there.
std::string EditedTreePath(TreeWindow* tree);
// The backup copy's path; empty without a backup root.
std::string BackupFilePath(TreeWindow* tree);
// 1 when the edited tree's file is missing or has no byte.
int EditedTreeFileIsEmpty(TreeWindow* tree);

int SetEditLock(TreeWindow* tree, bool lock);
int TryTakeEditLock(TreeWindow* tree);
// Lock / Unlock (command 617): 1 when done.
int SetLockState(TreeWindow* tree, int locked);
// Ends editing, writing the tree first when asked; 1 on success.
int StopEditing(TreeWindow* tree, bool save);
int WriteEditedTree(TreeWindow* tree);
void NoteEditedTreeTime(TreeWindow* tree);
// Reloads the sentence's edited tree when its file is newer than the one the
// window has: spy windows on command 799 (location none or the window's),
// every window when it takes the lock (anyWindow).
void ReloadIfNewer(TreeWindow* tree, const char* location, bool anyWindow);
void RevertToCorpus(TreeWindow* tree);
void EditTreeStatus(TreeWindow* tree);
// Command 517: a tree into text in an editor, or the text back into a tree
// (a locked window is unlocked first); 1 when converted.
int ConvertTreeText(TreeWindow* tree);

// The tree text a save writes (ditto chains joined into single leaves, texts
// pushed down to the leaves), made from a copy so the window's tree is never
// changed by it; false when the copy could not be made.
bool EditedTreeText(TreeWindow* tree, std::string& text);
