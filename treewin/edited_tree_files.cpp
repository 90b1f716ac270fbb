// edited_tree_files.cpp: the edited-tree files of corpus trees, their edit
// lock and backups, and the commands that write, reload and revert trees or
// set a tree's status.
#include "treewin/edited_tree_files.h"

#include "core/errors.h"
#include "core/pool.h"
#include "core/scratch.h"
#include "core/undo_record.h"
#include "corpus/cix_file.h"
#include "corpus/corpus_loading.h"
#include "corpus/settings_paths.h"
#include "corpus/text_codes.h"
#include "corpus/tree_markup.h"
#include "corpus/tree_reader.h"
#include "corpus/tree_records.h"
#include "corpus/tree_writer.h"
#include "corpus/word_chain.h"
#include "platform/controls.h"
#include "platform/file_replace.h"
#include "platform/file_system.h"
#include "platform/mdi.h"
#include "platform/menus.h"
#include "shell/dialog_box.h"
#include "shell/frame_window.h"
#include "shell/menu_bars.h"
#include "shell/message_boxes.h"
#include "shell/window_kinds.h"
#include "shell/winmain.h"
#include "treewin/editable_node.h"
#include "treewin/query_link.h"
#include "treewin/tree_edits.h"
#include "treewin/tree_layout.h"
#include "treewin/tree_thumbnail.h"
#include "treewin/tree_toolbar.h"
#include "treewin/tree_window.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>
#include <unordered_map>

namespace {

// The table string is the printf format and the argument fills its placeholder; a null argument
// prints as nothing. The format buffer starts zeroed, and longer results are cut at 511
// characters.
void show_string(TreeWindow* tree, unsigned id, const char* argument)
{
    OwnerWindow = tree->window;
    char format[256] = {};
    LoadTableString(id, format, sizeof format);
    char text[512];
    std::snprintf(text, sizeof text, format, argument ? argument : "");
    ShowError(text);
}

// Reads a single byte, so the size of the file does not matter. A file that does not open counts
// as empty, so callers see a missing file and one of zero length alike.
bool file_is_empty(const std::string& path)
{
    std::FILE* file = FileOpen(path.c_str(), "rb");
    if (!file)
        return true;
    const int c = std::fgetc(file);
    std::fclose(file);
    return c == EOF;
}

// The file's last write time in ticks; 0 when it does not open.
std::int64_t write_time(const std::string& path)
{
    std::FILE* file = FileOpen(path.c_str(), "rb");
    if (!file)
        return 0;
    FILETIME written{};
    const BOOL ok = GetFileTime(file, nullptr, nullptr, &written);
    std::fclose(file);
    return ok ? static_cast<std::int64_t>(FileTimeTicks(written)) : 0;
}

// The part before the last backslash, so "D:\x\y.int" gives "D:\x". A path without a backslash
// gives an empty string.
std::string folder_of(const std::string& path)
{
    const std::size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The window's tree replaced by a copy of the tree read (reload, revert).
void take_tree(TreeWindow* tree, const TreeNode* source)
{
    // The old undo list and tree go before the copy is made, so when memory runs out the window is
    // left with no tree, not with the old one. Node pointers into the old tree are dead after
    // this. The source is only copied and stays the caller's to free.
    tree->FreeUndoAndFonts();
    FreeDrawingTree(tree);
    EditableNode* copy = NewEditableNode();
    if (copy && !CopyEditableTree(copy, source, nullptr, true)) {
        DeleteEditableNode(copy);
        copy = nullptr;
    }
    tree->root = copy;
    tree->SetTree(true, false);
    ArrangeTreePanes(tree);
    ResizeTreePane(tree);
    RecomputeTreeView(tree, true, true);
    tree->SetFileName(nullptr, nullptr);
    UpdateTreeWindowTitle(tree);
    tree->EnableNodeCombo();
    tree->FillNodeCombo(tree->selectionFirst);
    RefreshTextPaneHighlight(tree, true);
    if (tree->treePane)
        InvalidateRect(tree->treePane, nullptr, TRUE);
}

// Copies the ditto chains of the source tree onto the copy, node for node.
void map_nodes(TreeNode* source, TreeNode* copy, std::unordered_map<const TreeNode*, TreeNode*>& map)
{
    // Both trees are walked in step, and the walk stops at the end of the shorter child list.
    // Source nodes without a counterpart, as after a copy cut short, are therefore not in the map.
    map[source] = copy;
    for (TreeNode *s = source->firstChild, *c = copy->firstChild; s && c;
         s = s->nextSibling, c = c->nextSibling)
        map_nodes(s, c, map);
}

// A link record points at nodes of its own tree, so the pointers have to be translated: a source
// node whose head is A and next is B gets a copy pointing at the copies of A and B. A node that is
// not in the map looks up as null, so no copied link ever points back into the source tree. Run it
// only after map_nodes has covered the whole tree, since a link may point forward.
void copy_chains(TreeNode* source, std::unordered_map<const TreeNode*, TreeNode*>& map)
{
    if (source->link && source->link->head) {
        TreeNode* copy = map[source];
        if (copy) {
            if (!copy->link)
                copy->link = new LinkRecord;
            if (copy->link) {
                copy->link->head = map[source->link->head];
                copy->link->next = source->link->next ? map[source->link->next] : nullptr;
            }
        }
    }
    for (TreeNode* child = source->firstChild; child; child = child->nextSibling)
        copy_chains(child, map);
}

// The set number and the added flag share the WPARAM and the sentence's position goes in the
// LPARAM. Without the flag the message means removal. A negative set sends nothing.
void notify_set(TreeWindow* tree, int set, bool add)
{
    if (FrameWindow && set >= 0)
        SendMessage(FrameWindow, SentenceSetMessage, static_cast<WPARAM>(set) | (add ? SentenceSetAdded : 0),
                    static_cast<LPARAM>(tree->position));
}

void refresh_file_state(TreeWindow* tree)
{
    UpdateTreeWindowTitle(tree);
    UpdateFileMenu(tree);
    UpdateTreeMenus(tree);
}

} // namespace

// The one source of the path for locking, saving and time checks. An empty result means there is
// no file these may touch, and every caller has to test for it before going on.
std::string EditedTreePath(TreeWindow* tree)
{
    if (!tree->folder || !tree->fileName[0])
        return {};
    const std::string folder = tree->folder;
    const std::size_t slash = folder.find_last_of('\\');
    const std::string code = slash == std::string::npos ? folder : folder.substr(slash + 1);
    // A folder or name that does not belong to the sentence is reported and
    // never written: it would overwrite another sentence's tree.
    if (ParseTextCode(code.c_str()) != static_cast<int>(TextOfPosition(tree->position))) {
        show_string(tree, 273, code.c_str());
        return {};
    }
    // The leading letter is skipped and atoi stops at the dot, so "f0012.int" gives 12, which must
    // equal the sentence number of the window's position.
    if (std::atoi(tree->fileName + 1) != static_cast<int>(SentenceOfPosition(tree->position))) {
        show_string(tree, 274, tree->fileName);
        return {};
    }
    // The corpus reads "f%04d.int"; the platform finds a file of either case.
    std::string name = tree->fileName;
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folder + "\\" + name;
}

// The subfolder comes from the text code of the window's position, not from the tree's folder. An
// empty result means no backup is kept, and WriteEditedTree then saves without one.
std::string BackupFilePath(TreeWindow* tree)
{
    if (!BackupFolder || !BackupFolder[0] || !tree->fileName[0])
        return {};
    char code[16] = {};
    if (!FormatTextCode(code, 9, static_cast<int>(TextOfPosition(tree->position)), false))
        return {};
    std::string name = tree->fileName;
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return std::string(BackupFolder) + "\\" + code + "\\" + name;
}

// Also 1 when the window has no valid path.
int EditedTreeFileIsEmpty(TreeWindow* tree)
{
    const std::string path = EditedTreePath(tree);
    return path.empty() || file_is_empty(path) ? 1 : 0;
}

// The edit lock is the read-only attribute of the edited-tree file, so it is visible to every copy
// of the program using that folder. Note the sense of tree->locked: 1 means the window may only
// view, 0 means this window holds the lock and may edit. Fragments have no such lock and succeed
// without touching a file.
int SetEditLock(TreeWindow* tree, bool lock)
{
    if (tree->IsFragment())
        return 1;
    const std::string path = EditedTreePath(tree);
    if (path.empty())
        return 0;
    bool ok = true;
    if (lock) {
        // A sentence never edited has no file to carry the attribute, so an empty one is made.
        // StopEditing removes it again when nothing was saved.
        if (GetFileAttributes(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
            CreateDirectory(tree->folder, nullptr); // an existing folder is no error
            // Made exclusively: of two copies taking the lock at once, one
            // makes the file and the other finds it.
            std::FILE* file = FileOpen(path.c_str(), "wbx");
            // When the file could not be made, a read-only file means another copy was faster.
            // INVALID_FILE_ATTRIBUTES has every bit set, so a file that still does not exist fails
            // this test too.
            if (file)
                std::fclose(file);
            else if (GetFileAttributes(path.c_str()) & FILE_ATTRIBUTE_READONLY)
                ok = false;
        }
        ok = ok && SetFileAttributes(path.c_str(), FILE_ATTRIBUTE_READONLY);
    } else if (GetFileAttributes(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        ok = SetFileAttributes(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    } // a file that has gone holds no lock to give back
    if (!ok) {
        show_string(tree, 272, lock ? "lock" : "unlock");
        return 0;
    }
    // Reached only when the attribute was really changed, so a failure leaves the window's state
    // as it was.
    tree->locked = lock ? 0 : 1;
    return 1;
}

// Returns 1 at once when this window already holds the lock, and 0 with the window unchanged when
// another holder has it. On the way the tree may be replaced by a newer one from disk, so callers
// must not keep node pointers across this call.
int TryTakeEditLock(TreeWindow* tree)
{
    if (!tree->locked)
        return 1;
    const std::string path = EditedTreePath(tree);
    if (path.empty())
        return 0;
    const DWORD attributes = GetFileAttributes(path.c_str());
    // The first test is needed because the error value has the read-only bit set as well; a
    // missing file is free to be locked.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        show_string(tree, 271, tree->location);
        return 0;
    }
    // Another copy may have saved the sentence since this window loaded it:
    // editing starts from the newest tree, whatever kind of window this is.
    ReloadIfNewer(tree, nullptr, true);
    return SetEditLock(tree, true);
}

// A nonzero newLocked goes back to viewing, 0 starts editing. Asking for the state the window
// already has returns 0 and does nothing; both sides are compared as truth values, so any nonzero
// number counts as locked.
int SetLockState(TreeWindow* tree, int newLocked)
{
    if (tree->IsFragment() || !EditAllowed || (newLocked != 0) == (tree->locked != 0))
        return 0;
    if (!newLocked) {
        if (!TryTakeEditLock(tree))
            return 0;
        // The query window is remembered before the link is cut, because StopEditing later asks
        // that window to link again. The flag records that the cut was made for editing.
        if (tree->linkedQueryWindow) {
            tree->relinkQueryWindow = tree->linkedQueryWindow;
            tree->Unlink();
            tree->unlinkedForEditing = 1;
        } else {
            tree->unlinkedForEditing = 0;
        }
        UpdateTreeWindowTitle(tree);
    } else {
        // Both marks count: a revert empties the undo list and sets only the changed mark. Answer
        // 0 keeps editing, 1 saves, and any other answer gives up the edits.
        if (tree->undo || tree->changed) {
            OwnerWindow = tree->window;
            YesNoOnly = 0;
            const int answer = AskSaveBeforeLocking(tree->fileName);
            YesNoOnly = 1;
            if (answer == 0)
                return 0;
            if (answer == 1 && !StopEditing(tree, true))
                return 1;
        }
        // After a successful save tree->locked is already 1 and this call returns at once. For the
        // other answers it gives the lock back without writing.
        StopEditing(tree, false);
    }
    tree->locked = newLocked ? 1 : 0;
    // The toolbar and the menu bar serve the frame as a whole, so only the active tree window may
    // switch them.
    if (ActiveTreeWindow == tree->window) {
        ShowTreeToolbar(tree, true);
        SyncTreeToolbar();
    }
    if (ActiveTreeWindow == tree->window && MdiClientWindow) {
        const int bar = tree->locked ? TreeViewerBar : TreeEditorBar;
        SendMessage(MdiClientWindow, WM_MDISETMENU, reinterpret_cast<WPARAM>(MenuBars[bar]),
                    reinterpret_cast<LPARAM>(WindowListPopups[bar]));
        // WM_MDISETMENU replaces the menu but does not repaint it; without this call the old bar
        // stays on screen.
        if (FrameWindow)
            DrawMenuBar(FrameWindow);
    }
    refresh_file_state(tree);
    if (tree->textMode && tree->textEditor)
        SendMessage(tree->textEditor, EM_SETREADONLY, tree->locked ? TRUE : FALSE, 0);
    return 1;
}

// Editing ends in one of two ways: with save, the renamed new file takes the place of the
// read-only one and the lock goes with it; without, the attribute is cleared and the file's text
// is left alone. Returns 0 when the step failed and editing goes on, and 1 when the window was not
// editing at all.
int StopEditing(TreeWindow* tree, bool save)
{
    if (tree->IsFragment())
        return 0; // fragment files are the fragment editor's
    if (tree->locked)
        return 1;
    int answer = 1;
    if (save) {
        const int oldState = tree->problemStateAtLoad;
        answer = WriteEditedTree(tree);
        if (!answer)
            return 0; // the lock, tree, undo list and changed mark stay
        notify_set(tree, 0, true);
        // Read after the write, since WriteEditedTree may ask for the status and change it. States
        // 1 and 2 each have a sentence set: going from 1 to 2 removes the sentence from set 1 and
        // adds it to set 2, while going from 1 to 0 only removes it. Set 0 receives the sentence
        // on every save.
        const int newState = tree->root ? GetProblemCommentState(tree->root) : 0;
        if (newState != oldState) {
            if (oldState == 1 || oldState == 2)
                notify_set(tree, oldState, false);
            if (newState == 1 || newState == 2)
                notify_set(tree, newState, true);
            tree->problemStateAtLoad = newState;
        }
        MarkCixEntryReplaced(tree->position);
        // Takes over the time of the file just written, so that the window's known time covers its
        // own save.
        NoteEditedTreeTime(tree);
        tree->locked = 1;
    } else {
        const std::string path = EditedTreePath(tree);
        // The lock has to go first: Windows refuses to delete a file that is read-only.
        if (!SetEditLock(tree, false))
            return 0;
        // An empty file here is the one SetEditLock made to hold the lock, with no tree ever saved
        // into it. Left behind, it would stand for an edited tree that does not exist.
        if (!path.empty() && file_is_empty(path)) {
            DeleteFile(path.c_str());
            // A backup that holds a tree is kept: only an empty one goes.
            const std::string backup = BackupFilePath(tree);
            if (!backup.empty() && GetFileAttributes(backup.c_str()) != INVALID_FILE_ATTRIBUTES &&
                file_is_empty(backup))
                DeleteFile(backup.c_str());
        }
    }
    // The query window may have been closed during editing, hence the IsWindow test before the
    // message.
    if (tree->unlinkedForEditing && tree->relinkQueryWindow && IsWindow(tree->relinkQueryWindow))
        SendMessage(tree->relinkQueryWindow, LinkMessage, LinkMeAgain,
                    reinterpret_cast<LPARAM>(tree->window));
    tree->unlinkedForEditing = 0;
    if (tree->root)
        tree->root->ForEachWith(TreeNode::FreeExtraFeaturesCallback);
    if (save && FrameWindow)
        SendMessage(FrameWindow, WM_COMMAND, 798, reinterpret_cast<LPARAM>(tree->location));
    refresh_file_state(tree);
    return answer;
}

// Works on a deep copy, because the steps below rejoin chains, update states and move text down to
// the leaves, none of which may show in the window's tree. The copy is freed before returning, and
// false means no text could be made.
bool EditedTreeText(TreeWindow* tree, std::string& text)
{
    if (!tree->root)
        return false;
    EditableNode* copy = NewEditableNode();
    if (!copy || !CopyEditableTree(copy, tree->root, nullptr, true)) {
        DeleteEditableNode(copy);
        return false;
    }
    std::unordered_map<const TreeNode*, TreeNode*> map;
    map_nodes(tree->root, copy, map);
    copy_chains(tree->root, map);
    DisplayWord* last = nullptr;
    DisplayWord* first = BuildDisplayWordChain(copy, &last);
    // Both ends are cut so that the chain covers this copy alone and walks along it stop at its
    // first and last word.
    if (first)
        first->previous = nullptr;
    if (last)
        last->next = nullptr;
    MarkDiscontinuousDittoChains(first);
    copy->JoinDittoChain(true, true);
    copy->UpdateIgnoredState();
    copy->PushTextToLeaves();
    char* buffer = nullptr;
    std::size_t size = 0;
    // The buffer and size are only dependable once the stream is closed, so the text is taken
    // after fclose. The buffer comes from malloc and is released with free, not with the pool's
    // calls.
    std::FILE* memory = open_memstream(&buffer, &size);
    if (memory) {
        WriteTree(copy, memory, 0, WriteTreeText);
        std::fclose(memory);
    }
    if (buffer)
        text.assign(buffer, size);
    std::free(buffer);
    DestroyEditableTree(copy);
    DeleteEditableNode(copy);
    return memory != nullptr;
}

// Everything that can fail comes before the tree's own rename: text back to a tree, the status
// question, the text in memory, the temporary files. A return of 0 therefore leaves the old file
// in place and the edits in the window.
int WriteEditedTree(TreeWindow* tree)
{
    OwnerWindow = tree->window;
    const std::string path = EditedTreePath(tree);
    if (path.empty())
        return 0;
    CreateDirectory(tree->folder, nullptr);
    // Text mode: the text is a tree again first, or nothing is written.
    if (tree->textMode && !ConvertTreeText(tree))
        return 0;
    if (!tree->root)
        return 0;
    tree->root->FreeExtraFeatures();
    // A tree without grammar errors that is not marked OK asks its status first.
    int errors = tree->root->CheckGrammar() ? 1 : 0;
    for (TreeNode* child = tree->root->firstChild; child; child = child->nextSibling)
        if (child->CheckSubtreeGrammar(false))
            ++errors;
    if (!errors && GetProblemCommentState(tree->root) != 2)
        EditTreeStatus(tree);
    std::string text;
    if (!EditedTreeText(tree, text)) {
        show_string(tree, 275, nullptr);
        return 0;
    }
    // The backup first, so that its temporary file is complete before the
    // tree's own rename; a backup that cannot be written is passed over.
    const std::string backupPath = BackupFilePath(tree);
    std::unique_ptr<FileReplacement> backup;
    if (!backupPath.empty()) {
        CreateDirectory(BackupFolder, nullptr);
        CreateDirectory(folder_of(backupPath).c_str(), nullptr);
        // Finish completes the backup's temporary file but does not yet replace the old backup.
        // That waits for Commit below, after the tree itself is in place, so a failed save keeps
        // the earlier backup.
        backup = std::make_unique<FileReplacement>(backupPath.c_str());
        if (backup->file() && std::fwrite(text.data(), 1, text.size(), backup->file()) != text.size())
            backup.reset();
        if (backup && backup->Finish() != FileStatus::Ok)
            backup.reset();
    }
    FileReplacement replacement(path.c_str(), true);
    FileStatus status = replacement.status();
    if (replacement.file()) {
        if (!text.empty() && std::fwrite(text.data(), 1, text.size(), replacement.file()) != text.size())
            status = FileStatus::WriteFailed;
        if (status == FileStatus::Ok)
            status = replacement.Commit();
    }
    if (status != FileStatus::Ok) {
        // Both files as they were (the temporaries go with their objects);
        // the lock, tree, undo list and changed mark stay.
        show_string(tree, 275, nullptr);
        return 0;
    }
    if (backup)
        (void)backup->Commit();
    // The rename gave the lock up with the old file.
    tree->locked = 1;
    tree->changed = 0;
    tree->undo = FreeUndoList(tree->undo);
    RefreshTextPaneHighlight(tree, true);
    SelectTreeRange(tree, tree->selectionFirst, tree->selectionLast);
    tree->SetFileName(nullptr, nullptr);
    // The title and menus follow in StopEditing, the one caller.
    return 1;
}

// The known time only moves forward: with 500 known and 480 on the file, 500 stays. A file that
// cannot be read gives 0 and so changes nothing.
void NoteEditedTreeTime(TreeWindow* tree)
{
    const std::string path = EditedTreePath(tree);
    if (path.empty())
        return;
    const std::int64_t time = write_time(path);
    if (time > tree->fileTime)
        tree->fileTime = time;
}

// A null location matches every window; otherwise only the window showing that location reloads,
// letter case ignored. Without anyWindow, only windows linked to a query window take part.
void ReloadIfNewer(TreeWindow* tree, const char* location, bool anyWindow)
{
    if (tree->IsFragment() || (!anyWindow && !tree->linkedQueryWindow))
        return;
    if (location && strcasecmp(location, tree->location) != 0)
        return;
    if (!tree->folder || !tree->fileName[0])
        return;
    // The read is given the time the window already knows and hands back the time of what it read.
    // When it reports nothing to take, the window's tree and time stay as they are.
    FILETIME known = FileTimeFromTicks(static_cast<ULONGLONG>(tree->fileTime));
    FILETIME latest = known;
    TreeNode* read = nullptr;
    WordRecord* first = nullptr;
    if (!ReadEditedTreeForView(read, static_cast<int>(TextOfPosition(tree->position)),
                               static_cast<int>(SentenceOfPosition(tree->position)), first, latest, known))
        return;
    tree->fileTime = static_cast<std::int64_t>(FileTimeTicks(latest));
    take_tree(tree, read);
    // StopEditing compares against this state, so it has to describe the tree just loaded and not
    // the one it replaced.
    tree->problemStateAtLoad = tree->root ? GetProblemCommentState(tree->root) : 0;
    TreeNode::DeleteTree(read);
}

// Works only while this window holds the edit lock. No file is written: the corpus tree just
// replaces the one in the window and reaches the disk with the next save.
void RevertToCorpus(TreeWindow* tree)
{
    if (tree->IsFragment() || tree->locked)
        return;
    char code[16] = {};
    if (!FormatTextCode(code, sizeof code, static_cast<int>(TextOfPosition(tree->position)), false))
        return;
    const std::string cixPath = std::string(IndexFolder ? IndexFolder : "") + "\\" + code + ".CIX";
    const std::string corPath = std::string(CorpusFileFolder ? CorpusFileFolder : "") + "\\" + code + ".COR";
    std::FILE* cix = FileOpen(cixPath.c_str(), "rb");
    std::FILE* cor = cix ? FileOpen(corPath.c_str(), "rb") : nullptr;
    TreeNode* read = nullptr;
    if (cix && cor) {
        WordRecord* first = nullptr;
        std::int32_t offset = 0;
        // The tree is read before the user is asked, so no question appears when the corpus has no
        // tree to offer.
        read = ReadTreeAfterNearestOffset(cor, cix, static_cast<int>(SentenceOfPosition(tree->position)),
                                          first, offset);
    }
    if (cor)
        std::fclose(cor);
    if (cix)
        std::fclose(cix);
    if (!read)
        return;
    OwnerWindow = tree->window;
    YesNoOnly = 1;
    LoadTableString(261, ScratchText, ScratchTextSize);
    if (ShowQueryBox() != 1) {
        TreeNode::DeleteTree(read);
        return;
    }
    take_tree(tree, read);
    TreeNode::DeleteTree(read);
    // take_tree has emptied the undo list, so this mark alone makes SetLockState ask about saving
    // the reverted tree.
    tree->changed = 1;
    UpdateTreeWindowTitle(tree);
}

// Also called by WriteEditedTree in the middle of a save, so it may change the tree's comment just
// before the text is made.
void EditTreeStatus(TreeWindow* tree)
{
    if (tree->IsFragment() || tree->locked || !tree->root)
        return;
    OwnerWindow = tree->window;
    char* current = GetProblemCommentText(tree->root);
    char* answer =
        ShowInputBox("Is this tree problematic?\n\nIf yes, say why.", current ? current : "", 100, nullptr);
    // Freed only now because the box was given this text as its starting value.
    FreeBlock(current);
    if (DialogResult == 0 || !answer) {
        FreeBlock(answer);
        return;
    }
    // An empty answer says the tree is not problematic. It is accepted only when the grammar check
    // finds no errors; otherwise the comment stays as it was.
    if (!answer[0]) {
        int errors = tree->root->CheckGrammar() ? 1 : 0;
        for (TreeNode* child = tree->root->firstChild; child; child = child->nextSibling)
            if (child->CheckSubtreeGrammar(false))
                ++errors;
        if (errors) {
            FreeBlock(answer);
            return;
        }
    }
    SetProblemComment(tree->root, answer);
    FreeBlock(answer);
    tree->changed = 1;
    UpdateTreeWindowTitle(tree);
    if (tree->textPaneFlags & 0x30)
        RefreshTextPaneHighlight(tree, true);
}
