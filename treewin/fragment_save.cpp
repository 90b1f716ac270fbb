// fragment_save.cpp: Save QTF and Save QTF as.
#include "treewin/fragment_save.h"

#include "core/services.h"
#include "core/undo_record.h"
#include "corpus/tree_writer.h"
#include "platform/file_replace.h"
#include "shell/query_file_dialogs.h"
#include "treewin/editable_node.h"
#include "treewin/tree_window.h"

namespace {

constexpr char kFilter[] = "Quiddle Tree Fragments (*.qtf)";

} // namespace

// Writes through a FileReplacement, and only a successful Commit counts as saved. An empty path, a
// missing root or a file that cannot be opened gives false.
bool WriteFragmentFile(TreeWindow* tree, const char* path)
{
    if (!tree->root || !path || !*path)
        return false;
    FileReplacement replacement(path);
    if (!replacement.file())
        return false;
    WriteTree(tree->root, replacement.file(), 0, 2);
    return replacement.Commit() == FileStatus::Ok;
}

// Returns 0 both when the dialog is cancelled and when writing fails; only the failure shows a
// message.
int SaveFragment(TreeWindow* tree, bool ask)
{
    if (!tree->IsFragment() || !tree->root)
        return 0;
    if (ask || !tree->folder || !tree->fileName[0]) {
        OPENFILENAME* chosen =
            SaveQueryFileDialog(tree->window, tree->fileName, tree->folder, kFilter, "qtf", nullptr);
        if (!chosen || !chosen->lpstrFile || !chosen->lpstrFile[0])
            return 0;
        // Mode and name change before the write, so after a failure the window already carries the
        // newly chosen name.
        tree->mode = FileFragmentMode;
        tree->SetFileName(chosen->lpstrFile, chosen->lpstrFileTitle);
        UpdateTreeWindowTitle(tree);
    }
    // The folder field is used as the full path of the file to write.
    if (!WriteFragmentFile(tree, tree->folder)) {
        // Undo and the changed mark stay: the user may save elsewhere.
        tree->changed = 1;
        RunErrorBox("VORLAN", "Not saved!", false);
        return 0;
    }
    // Freed only after a successful write, so edits made before a save cannot be undone after it.
    tree->undo = FreeUndoList(tree->undo);
    tree->changed = 0;
    UpdateTreeMenus(tree);
    return 1;
}
