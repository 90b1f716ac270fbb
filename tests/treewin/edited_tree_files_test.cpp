// edited_tree_files_test.cpp: the edit lock and the saves of corrected corpus
// trees, on a temporary edit folder (and a copy of the text's offset file, so
// that marking a sentence replaced never touches the sample corpus): unlock
// and lock, a second window refused, saving with the status question, the
// sentence sets, reloading only newer files, and saves that fail at every
// step leaving both files, the lock, the tree and its undo list as they were.
#include "tree_window_fixture.h"

#include "core/services.h"
#include "core/undo_record.h"
#include "corpus/corpus_loading.h"
#include "corpus/settings_paths.h"
#include "corpus/text_codes.h"
#include "corpus/tree_markup.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/file_syscalls.h"
#include "platform/file_system.h"
#include "platform/headless.h"
#include "platform/screen_image.h"
#include "shell/window_kinds.h"
#include "support/screenshots.h"
#include "treewin/edited_tree_files.h"
#include "treewin/tree_edits.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> g_messages;
void note_message(const char*, const char* text, bool) { g_messages.push_back(text ? text : ""); }

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Sentence-set messages the frame received.
std::vector<WPARAM> g_sets;
WNDPROC g_frameProc = nullptr;
LRESULT record_sets(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == SentenceSetMessage)
        g_sets.push_back(wparam);
    return CallWindowProc(g_frameProc, window, message, wparam, lparam);
}

} // namespace

class EditedTreeFilesTest : public TreeWindowProgram {
protected:
    void SetUp() override
    {
        TreeWindowProgram::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        root_ = fs::temp_directory_path() / ("vorlan-edit-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "edit");
        fs::create_directories(root_ / "index");
        edit_ = (root_ / "edit").string();
        index_ = (root_ / "index").string();
        backup_ = (root_ / "backup").string();
        char code[64] = {};
        FormatTextCode(code, sizeof code, 1, false);
        code_ = code;
        // A copy of the text's offset file: saving marks its entry replaced.
        const std::string cix = std::string(IndexFolder) + "\\" + code_ + ".CIX";
        std::FILE* source = FileOpen(cix.c_str(), "rb");
        ASSERT_TRUE(source) << cix;
        std::string bytes;
        for (int c; (c = std::fgetc(source)) != EOF;)
            bytes.push_back(static_cast<char>(c));
        std::fclose(source);
        std::ofstream(root_ / "index" / (code_ + ".CIX"), std::ios::binary) << bytes;
        saved_ = {EditFolder, IndexFolder, BackupFolder};
        savedAllowed_ = EditAllowed;
        EditFolder = edit_.data();
        IndexFolder = index_.data();
        BackupFolder = nullptr;
        EditAllowed = true;
        g_messages.clear();
        savedService_ = SetErrorBoxService(note_message);
    }

    void TearDown() override
    {
        if (!root_.empty()) {
            SetErrorBoxService(savedService_);
            // Windows close (and give their locks back) while the folders are ours.
            for (HWND w : windows_)
                if (IsWindow(w)) {
                    if (TreeWindow* t = GetTreeWindow(w)) {
                        t->undo = FreeUndoList(t->undo);
                        t->changed = 0;
                    }
                    SendMessage(w, WM_CLOSE, 0, 0);
                }
            Pump();
            EditFolder = saved_[0];
            IndexFolder = saved_[1];
            BackupFolder = saved_[2];
            EditAllowed = savedAllowed_;
            std::error_code ignored;
            for (auto& entry : fs::recursive_directory_iterator(root_, ignored))
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
            fs::remove_all(root_, ignored);
        }
        TreeWindowProgram::TearDown();
    }

    TreeWindow* viewer()
    {
        HWND window = OpenTreeWindow(CorpusTreeMode, nullptr, tree(kTwoClauses), false);
        Pump();
        windows_.push_back(window);
        TreeWindow* t = GetTreeWindow(window);
        if (t) {
            t->position = g_row.position;
            std::snprintf(t->location, sizeof t->location, "%s", g_row.location.c_str());
            t->SetFileName(nullptr, nullptr);
        }
        return t;
    }

    fs::path edited() const { return root_ / "edit" / code_ / "f0002.int"; }
    static bool read_only(const fs::path& p)
    {
        return (fs::status(p).permissions() & fs::perms::owner_write) == fs::perms::none;
    }
    static std::string text(TreeWindow* t) { return WriteTreeString(t->root); }

    // Answers the tree status question with the text.
    void answer_status(const char* answer)
    {
        headless().expect_modal({115, {}}, [answer](HWND dialog) {
            SetDlgItemText(dialog, 20, answer);
            PostMessage(dialog, WM_COMMAND, IDOK, 0);
        });
    }

    fs::path root_;
    std::string edit_, index_, backup_, code_;
    std::array<char*, 3> saved_{};
    bool savedAllowed_ = false;
    ErrorBoxService savedService_ = nullptr;
    std::vector<HWND> windows_;
};

TEST_F(EditedTreeFilesTest, UnlockMakesAnEmptyReadOnlyFileAndLockingUnchangedRemovesIt)
{
    TreeWindow* t = viewer();
    ASSERT_TRUE(t);
    ASSERT_EQ(t->locked, 1);
    SendMessage(t->window, WM_COMMAND, 617, 0);
    EXPECT_EQ(t->locked, 0);
    ASSERT_TRUE(fs::exists(edited()));
    EXPECT_EQ(fs::file_size(edited()), 0u);
    EXPECT_TRUE(read_only(edited()));
    SendMessage(t->window, WM_COMMAND, 617, 0);
    EXPECT_EQ(t->locked, 1);
    EXPECT_FALSE(fs::exists(edited()));
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(EditedTreeFilesTest, ASecondWindowIsRefusedWhileTheSentenceIsEdited)
{
    TreeWindow* a = viewer();
    TreeWindow* b = viewer();
    ASSERT_TRUE(a && b);
    SendMessage(a->window, WM_COMMAND, 617, 0);
    ASSERT_EQ(a->locked, 0);
    SendMessage(b->window, WM_COMMAND, 617, 0);
    EXPECT_EQ(b->locked, 1);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].rfind("Sorry, ", 0), 0u) << "[" << g_messages[0] << "]";
    EXPECT_NE(g_messages[0].find("is being edited"), std::string::npos);
    // Locked again by its editor, the sentence is free for the other window.
    SendMessage(a->window, WM_COMMAND, 617, 0);
    SendMessage(b->window, WM_COMMAND, 617, 0);
    EXPECT_EQ(b->locked, 0);
}

TEST_F(EditedTreeFilesTest, SavingAsksTheStatusOfAnErrorFreeTreeAndMovesTheSentenceBetweenSets)
{
    TreeWindow* t = viewer();
    ASSERT_TRUE(t);
    SendMessage(t->window, WM_COMMAND, 617, 0);
    ASSERT_EQ(t->locked, 0);
    t->changed = 1; // an error-free tree without a status
    g_sets.clear();
    g_frameProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(::FrameWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(record_sets)));
    answer_status("");
    SendMessage(t->window, WM_COMMAND, 522, 0);
    EXPECT_EQ(headless().pending_modal_answers(), 0u) << "the status question was not asked";
    EXPECT_EQ(t->locked, 1);
    EXPECT_EQ(t->changed, 0);
    EXPECT_EQ(t->undo, nullptr);
    ASSERT_TRUE(fs::exists(edited()));
    EXPECT_FALSE(read_only(edited()));
    const std::string saved = read_file(edited());
    EXPECT_NE(saved.find("<O!>"), std::string::npos) << saved;
    EXPECT_EQ(GetProblemCommentState(t->root), 2);

    // Marked with a problem now: the sentence leaves green and joins red.
    SendMessage(t->window, WM_COMMAND, 617, 0);
    ASSERT_EQ(t->locked, 0);
    headless().expect_modal({115, {}}, [](HWND dialog) {
        SetDlgItemText(dialog, 20, "subject unclear");
        PostMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    SendMessage(t->window, WM_COMMAND, 670, 0);
    EXPECT_EQ(GetProblemCommentState(t->root), 1);
    EXPECT_EQ(t->problemStateAtLoad, 2);
    // Not marked OK, the tree is asked about again; Cancel keeps the problem.
    headless().expect_modal({115, {}}, [](HWND dialog) { PostMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
    SendMessage(t->window, WM_COMMAND, 522, 0);
    EXPECT_EQ(headless().pending_modal_answers(), 0u);
    EXPECT_EQ(t->problemStateAtLoad, 1);
    EXPECT_NE(read_file(edited()).find("subject unclear"), std::string::npos);
    SetWindowLongPtr(::FrameWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_frameProc));
    // Changed and green after the first save; changed, out of green and into red after the second.
    EXPECT_EQ(g_sets, (std::vector<WPARAM>{0 | SentenceSetAdded, 2 | SentenceSetAdded, 0 | SentenceSetAdded,
                                           2, 1 | SentenceSetAdded}));
}

TEST_F(EditedTreeFilesTest, ASavedTreeReadsBackAsTheSameTree)
{
    TreeWindow* t = viewer();
    ASSERT_TRUE(t);
    SendMessage(t->window, WM_COMMAND, 617, 0);
    SetProblemComment(t->root, "");
    t->selectionFirst = t->selectionLast = at(t->root, {2, 0});
    ASSERT_EQ(DeleteNodes(t), 1);
    const std::string before = text(t);
    ASSERT_EQ(WriteEditedTree(t), 1);
    // Another window of the sentence loads the file as the corpus would.
    TreeWindow* other = viewer();
    ASSERT_TRUE(other);
    other->fileTime = 0;
    ReloadIfNewer(other, nullptr, true);
    EXPECT_EQ(text(other), before);
}

TEST_F(EditedTreeFilesTest, ReloadHappensOnlyWhenTheFileIsNewer)
{
    TreeWindow* editor = viewer();
    TreeWindow* spy = viewer();
    ASSERT_TRUE(editor && spy);
    spy->linkedQueryWindow = query_window(nullptr); // a spy
    SendMessage(editor->window, WM_COMMAND, 617, 0);
    SetProblemComment(editor->root, "");
    editor->selectionFirst = editor->selectionLast = at(editor->root, {2, 0});
    ASSERT_EQ(DeleteNodes(editor), 1);
    SendMessage(editor->window, WM_COMMAND, 522, 0);
    ASSERT_EQ(editor->locked, 1);
    // The frame passed the save on: the spy shows the new tree.
    EXPECT_EQ(text(spy), text(editor));
    EditableNode* shown = spy->root;
    SendMessage(spy->window, WM_COMMAND, 799, 0);
    EXPECT_EQ(spy->root, shown) << "a file that is not newer was loaded again";
    spy->linkedQueryWindow = nullptr;
}

TEST_F(EditedTreeFilesTest, UnlockingAViewerLoadsTheNewerTreeAnotherCopySaved)
{
    TreeWindow* stale = viewer();
    TreeWindow* editor = viewer();
    ASSERT_TRUE(stale && editor);
    SendMessage(editor->window, WM_COMMAND, 617, 0);
    SetProblemComment(editor->root, "");
    editor->selectionFirst = editor->selectionLast = at(editor->root, {2, 0});
    ASSERT_EQ(DeleteNodes(editor), 1);
    ASSERT_EQ(StopEditing(editor, true), 1);
    ASSERT_NE(text(stale), text(editor));
    // Not a spy, so the save did not reach it; taking the lock does.
    SendMessage(stale->window, WM_COMMAND, 617, 0);
    EXPECT_EQ(stale->locked, 0);
    EXPECT_EQ(text(stale), text(editor));
}

TEST_F(EditedTreeFilesTest, ABackupCopyGoesBelowTheBackupRootAndStaysWhenEditingIsDiscarded)
{
    BackupFolder = backup_.data();
    TreeWindow* t = viewer();
    ASSERT_TRUE(t);
    SendMessage(t->window, WM_COMMAND, 617, 0);
    SetProblemComment(t->root, "");
    t->changed = 1;
    SendMessage(t->window, WM_COMMAND, 522, 0);
    const fs::path backup = root_ / "backup" / code_ / "f0002.int";
    ASSERT_TRUE(fs::exists(backup));
    EXPECT_EQ(read_file(backup), read_file(edited()));
    // Unlock and lock again without a change: the edited file holds a tree, so both stay.
    SendMessage(t->window, WM_COMMAND, 617, 0);
    SendMessage(t->window, WM_COMMAND, 617, 0);
    EXPECT_TRUE(fs::exists(edited()));
    EXPECT_TRUE(fs::exists(backup));
    BackupFolder = nullptr;
}

// Each failing step of a save: the write, the flush to the disk, the close and
// the rename, and a full disk.
TEST_F(EditedTreeFilesTest, AFailedSaveLeavesBothFilesTheLockTheTreeAndItsUndo)
{
    BackupFolder = backup_.data();
    TreeWindow* t = viewer();
    ASSERT_TRUE(t);
    SendMessage(t->window, WM_COMMAND, 617, 0);
    SetProblemComment(t->root, "");
    t->changed = 1;
    ASSERT_EQ(StopEditing(t, true), 1); // a first version of both files
    SendMessage(t->window, WM_COMMAND, 617, 0);
    const fs::path backup = root_ / "backup" / code_ / "f0002.int";
    const std::string oldTree = read_file(edited()), oldBackup = read_file(backup);
    t->selectionFirst = t->selectionLast = at(t->root, {2, 0});
    ASSERT_EQ(DeleteNodes(t), 1);
    t->changed = 1;
    const std::string tree_text = text(t);
    UndoRecord* undo = t->undo;

    struct Case {
        const char* name;
        void (*fail)(FileSyscalls&);
    };
    const Case cases[] = {
        {"write",
         [](FileSyscalls& c) {
             c.write_file = [](int, const void*, size_t) -> ssize_t {
                 errno = EIO;
                 return -1;
             };
         }},
        {"full disk",
         [](FileSyscalls& c) {
             c.write_file = [](int, const void*, size_t) -> ssize_t {
                 errno = ENOSPC;
                 return -1;
             };
         }},
        {"flush",
         [](FileSyscalls& c) {
             c.flush_file = [](int) {
                 errno = EIO;
                 return -1;
             };
         }},
        {"close",
         [](FileSyscalls& c) {
             c.close_file = [](int fd) {
                 ::close(fd);
                 errno = EIO;
                 return -1;
             };
         }},
        {"rename",
         [](FileSyscalls& c) {
             c.rename_file = [](const char*, const char*) {
                 errno = EIO;
                 return -1;
             };
         }},
    };
    for (const Case& c : cases) {
        g_messages.clear();
        {
            FileSyscallOverride guard;
            c.fail(FileSystemCalls());
            EXPECT_EQ(StopEditing(t, true), 0) << c.name;
        }
        EXPECT_EQ(read_file(edited()), oldTree) << c.name;
        EXPECT_EQ(read_file(backup), oldBackup) << c.name;
        EXPECT_TRUE(read_only(edited())) << c.name << ": the lock was given up";
        EXPECT_EQ(t->locked, 0) << c.name;
        EXPECT_EQ(t->undo, undo) << c.name;
        EXPECT_EQ(t->changed, 1) << c.name;
        EXPECT_EQ(text(t), tree_text) << c.name;
        ASSERT_FALSE(g_messages.empty()) << c.name;
        EXPECT_EQ(g_messages.back(), "Not saved!") << c.name;
        for (const auto& entry : fs::directory_iterator(edited().parent_path()))
            EXPECT_NE(entry.path().extension(), ".tmp") << c.name << ": a temporary file was left";
    }
    // The same tree then saves.
    EXPECT_EQ(StopEditing(t, true), 1);
    EXPECT_NE(read_file(edited()), oldTree);
    BackupFolder = nullptr;
}

TEST_F(EditedTreeFilesTest, ClosingAChangedEditorAsksInTheQuestionBoxAndNoDiscards)
{
    TreeWindow* t = viewer();
    ASSERT_TRUE(t);
    HWND window = t->window;
    SendMessage(window, WM_COMMAND, 617, 0);
    t->selectionFirst = t->selectionLast = at(t->root, {2, 0});
    ASSERT_EQ(DeleteNodes(t), 1);
    std::string question;
    headless().expect_modal({122, {}}, [&](HWND dialog) {
        char text[300] = {};
        GetDlgItemText(dialog, 10, text, sizeof text);
        question = text;
        PostMessage(dialog, WM_COMMAND, 7, 0); // No
    });
    SendMessage(window, WM_CLOSE, 0, 0);
    Pump();
    EXPECT_NE(question.find("F0002.INT"), std::string::npos) << question;
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(fs::exists(edited())) << "the empty lock file stayed";
}

TEST_F(EditedTreeFilesTest, AnInconsistentPathWritesNothing)
{
    TreeWindow* t = viewer();
    ASSERT_TRUE(t);
    std::snprintf(t->fileName, sizeof t->fileName, "F0009.INT");
    EXPECT_EQ(SetEditLock(t, true), 0);
    ASSERT_FALSE(g_messages.empty());
    EXPECT_NE(g_messages.front().find("Unit pos out of sync!"), std::string::npos) << g_messages.front();
    EXPECT_FALSE(fs::exists(root_ / "edit" / code_));
}

// ---- The states as a user sees them (screenshots) ----

namespace {

// The frame with a modal box over it, painted first: the scripted answer
// comes as the modal loop starts.
platform::PixelBuffer frame_with(HWND popup)
{
    ShowWindow(popup, SW_SHOW);
    RedrawWindow(popup, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    return ComposeWithPopups(::FrameWindow, {popup});
}

} // namespace

TEST_F(EditedTreeFilesTest, ScreenshotsOfEditing)
{
    TreeWindow* t = viewer();
    ASSERT_TRUE(t);
    SendMessage(MdiClientWindow, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(t->window), 0);
    SendMessage(MdiClientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(t->window), 0);
    Pump();
    SendMessage(t->window, WM_COMMAND, 617, 0);
    ASSERT_EQ(t->locked, 0);
    Pump();
    char caption[300] = {};
    GetWindowText(t->window, caption, sizeof caption);
    EXPECT_EQ(std::string(caption).rfind("Edit: ", 0), 0u) << caption;
    SaveScreenshot(::FrameWindow, "tree-edit-unlocked");

    t->selectionFirst = t->selectionLast = at(t->root, {2, 0});
    SendMessage(t->window, WM_COMMAND, 601, 0); // Insert Parent
    Pump();
    EXPECT_EQ(t->selectionFirst->FirstChild(), at(t->root, {2, 0, 0}));
    SaveScreenshot(::FrameWindow, "tree-edit-inserted");

    // A failing save: the error box says so, and everything stays.
    SetErrorBoxService(savedService_);
    {
        FileSyscallOverride guard;
        FileSystemCalls().rename_file = [](const char*, const char*) {
            errno = EIO;
            return -1;
        };
        bool shown = false;
        headless().expect_modal({109, {}}, [&](HWND dialog) {
            shown = true;
            SaveScreenshotPixels(frame_with(dialog), "tree-edit-not-saved");
            PostMessage(dialog, WM_COMMAND, IDOK, 0);
        });
        SetProblemComment(t->root, "");
        SendMessage(t->window, WM_COMMAND, 522, 0);
        EXPECT_TRUE(shown);
        EXPECT_EQ(t->locked, 0);
        EXPECT_NE(t->undo, nullptr);
    }
    // Closing asks in the question box; Cancel keeps the window.
    bool asked = false;
    headless().expect_modal({122, {}}, [&](HWND dialog) {
        asked = true;
        SaveScreenshotPixels(frame_with(dialog), "tree-edit-close-question");
        PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    SendMessage(t->window, WM_CLOSE, 0, 0);
    Pump();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(IsWindow(t->window));
    SetErrorBoxService(note_message);
}

TEST_F(EditedTreeFilesTest, ATreeEditedAsTextReadsBackAsATree)
{
    TreeWindow* t = viewer();
    ASSERT_TRUE(t);
    SendMessage(MdiClientWindow, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(t->window), 0);
    Pump();
    const std::string before = text(t);
    SendMessage(t->window, WM_COMMAND, 517, 0); // unlocks and converts
    EXPECT_EQ(t->locked, 0);
    ASSERT_EQ(t->textMode, 1);
    ASSERT_TRUE(t->textEditor);
    EXPECT_EQ(t->root, nullptr);
    char shown[4096] = {};
    GetWindowText(t->textEditor, shown, sizeof shown);
    EXPECT_NE(std::string(shown).find("scored"), std::string::npos) << shown;
    // Lines never wrap: the formatting rectangle is far wider than the editor.
    RECT format{}, client{};
    SendMessage(t->textEditor, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    GetClientRect(t->textEditor, &client);
    EXPECT_GT(format.right, client.right);
    Pump();
    SaveScreenshot(::FrameWindow, "tree-edit-text-mode");
    // A word corrected in the text.
    std::string edited = shown;
    const std::size_t at = edited.find("{scored}");
    ASSERT_NE(at, std::string::npos);
    edited.replace(at, 8, "{scores}");
    SetWindowText(t->textEditor, edited.c_str());
    SendMessage(t->window, WM_COMMAND, 517, 0);
    ASSERT_EQ(t->textMode, 0);
    ASSERT_TRUE(t->root);
    std::string expected = before;
    expected.replace(expected.find("{scored}"), 8, "{scores}");
    EXPECT_EQ(text(t), expected);
    EXPECT_EQ(t->changed, 1);
    // A text without a tree keeps the window in text mode.
    SendMessage(t->window, WM_COMMAND, 517, 0);
    SetWindowText(t->textEditor, "");
    SendMessage(t->window, WM_COMMAND, 517, 0);
    EXPECT_EQ(t->textMode, 1);
    EXPECT_FALSE(g_messages.empty());
}

// The lock is the file's: another process of the program is refused too.
TEST_F(EditedTreeFilesTest, ASecondProcessIsRefusedWhileTheSentenceIsEdited)
{
    TreeWindow* a = viewer();
    TreeWindow* b = viewer();
    ASSERT_TRUE(a && b);
    SendMessage(a->window, WM_COMMAND, 617, 0);
    ASSERT_EQ(a->locked, 0);
    GTEST_FLAG_SET(death_test_style, "fast"); // a plain fork: the child is this program as it stands
    EXPECT_EXIT(
        {
            g_messages.clear();
            // The child's own window of the sentence: this window is not the
            // one that holds the lock in the parent's memory.
            b->locked = 1;
            SendMessage(b->window, WM_COMMAND, 617, 0);
            const bool refused = b->locked == 1 && g_messages.size() == 1 &&
                                 g_messages[0].find("is being edited") != std::string::npos;
            std::_Exit(refused ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
