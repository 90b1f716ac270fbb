// fragment_save_test.cpp: Save QTF writes the fragment as tree text that
// reads back as an equal fragment, replacing an older file whole; a save that
// cannot be written says "Not saved!" and keeps undo and the changed mark;
// a fragment file's path keeps its case.
#include "tree_window_fixture.h"

#include "core/services.h"
#include "core/undo_record.h"
#include "corpus/tree_reader.h"
#include "query/cquery.h"
#include "query/fragment_compare.h"
#include "querywin/query_makers.h"
#include "treewin/fragment_save.h"
#include "treewin/link_fields.h"
#include "treewin/tree_edits.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// Shared by the whole process, so a test clears it before provoking the error it wants to count.
std::vector<std::string> g_errors;
// A null text is stored as an empty string, since building a std::string from null is undefined.
void note_error(const char*, const char* text, bool) { g_errors.push_back(text ? text : ""); }

std::string read_all(const fs::path& path)
{
    // Binary mode keeps the bytes as written; a file that cannot be opened reads as an empty
    // string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace

class FragmentSaveTest : public TreeWindowProgram {
protected:
    void SetUp() override
    {
        TreeWindowProgram::SetUp();
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir_ = fs::temp_directory_path() / ("vorlan-qtf-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override
    {
        // With an error_code remove_all reports failure without throwing, so the base TearDown
        // still runs.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
        TreeWindowProgram::TearDown();
    }

    TreeWindow* fragment_editor(const char* text)
    {
        // The window gets a raw pointer, so the fixture keeps the tree alive until the test object
        // is destroyed.
        fragments_.push_back(ReadTreeText(text, TreeModeFragment));
        HWND window = OpenTreeWindow(NewFragmentMode, nullptr, fragments_.back().get(), false);
        Pump();
        return GetTreeWindow(window);
    }

    // The editor takes the file as its own (as Save QTF as does).
    static void name(TreeWindow* t, const fs::path& path)
    {
        t->mode = FileFragmentMode;
        t->SetFileName(path.c_str(), path.filename().c_str());
    }

    void close(TreeWindow* t)
    {
        // Undo and the changed mark are dropped before WM_CLOSE so that no save prompt holds up
        // the test.
        t->undo = FreeUndoList(t->undo);
        t->changed = 0;
        SendMessage(t->window, WM_CLOSE, 0, 0);
        Pump();
    }

    fs::path dir_;
    std::vector<TreePtr> fragments_;
};

TEST_F(FragmentSaveTest, SavedFragmentReadsBackEqualAndReplacesTheOldFile)
{
    TreeWindow* t = fragment_editor("CL\n SU,NP\n  N :{dog}\n VP\n  V :{barks}\n");
    ASSERT_TRUE(t);
    const fs::path path = dir_ / "Dogs.qtf";
    {
        std::ofstream old(path);
        // Far longer than the saved fragment and made of a letter the fragment lacks, so any tail
        // left by overwriting in place shows up in the search for 'x' below.
        old << std::string(5000, 'x') << "\n";
    }
    name(t, path);
    EXPECT_STREQ(t->folder, path.c_str()) << "the path keeps its case";
    t->selectionFirst = t->selectionLast = t->root->FirstChild();
    SendMessage(t->window, WM_COMMAND, 1001, 0); // an edit to save
    Pump();
    ASSERT_TRUE(t->undo);
    // Set by hand, so the 0 expected after command 557 must come from the save.
    t->changed = 1;
    SendMessage(t->window, WM_COMMAND, 557, 0);
    Pump();
    EXPECT_EQ(t->undo, nullptr);
    EXPECT_EQ(t->changed, 0);
    const std::string text = read_all(path);
    EXPECT_EQ(text.find('x'), std::string::npos) << "the old file is replaced whole";
    // Open QTF reads it back as an equal fragment.
    CQUERY* opened = OpenQueryFilePath(path.c_str());
    ASSERT_TRUE(opened);
    ASSERT_TRUE(opened->fragment);
    HWND reopened = OpenTreeWindow(FileFragmentMode, nullptr, opened->fragment, false);
    Pump();
    TreeWindow* r = GetTreeWindow(reopened);
    ASSERT_TRUE(r);
    EXPECT_TRUE(FragmentsEqual(r->root, t->root, false))
        << WriteTreeString(r->root) << WriteTreeString(t->root);
    // This window was opened on opened->fragment, so it closes before the query is deleted.
    close(r);
    CQUERY::Delete(opened);
    EXPECT_FALSE(fs::exists(dir_ / "Dogs.tmp"));
    close(t);
}

TEST_F(FragmentSaveTest, AFailedSaveKeepsUndoAndTheChangedMark)
{
    TreeWindow* t = fragment_editor("CL\n SU,NP\n");
    ASSERT_TRUE(t);
    // SetUp creates only dir_, so the parent folders do not exist and the file cannot be created.
    name(t, dir_ / "missing" / "folder" / "x.qtf");
    t->selectionFirst = t->selectionLast = t->root->FirstChild();
    SendMessage(t->window, WM_COMMAND, 1001, 0);
    Pump();
    ASSERT_TRUE(t->undo);
    // Cleared after the edit, so the 1 expected below shows that the failed save itself sets the
    // mark.
    t->changed = 0;
    g_errors.clear();
    const ErrorBoxService saved = SetErrorBoxService(note_error);
    EXPECT_EQ(SaveFragment(t, false), 0);
    // Restored before the assertions, because a failing ASSERT returns at once and would leave
    // note_error installed for later tests.
    SetErrorBoxService(saved);
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_EQ(g_errors[0], "Not saved!");
    EXPECT_TRUE(t->undo);
    EXPECT_EQ(t->changed, 1);
    close(t);
}
