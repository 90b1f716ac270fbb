// fragment_editor_fixture.h: the program's tree windows with fragment
// editors opened on bracketed text, driven by commands and closed without a
// save prompt, for the tests of the fragment editor's menus and edits.
#pragma once

#include "tree_window_fixture.h"

#include "core/undo_record.h"
#include "corpus/tree_reader.h"
#include "treewin/tree_edits.h"

#include <vector>

class FragmentEditorProgram : public TreeWindowProgram {
protected:
    TreeWindow* fragment_editor(const char* text)
    {
        fragments_.push_back(ReadTreeText(text, TreeModeFragment));
        HWND window = OpenTreeWindow(NewFragmentMode, nullptr, fragments_.back().get(), false);
        Pump();
        return GetTreeWindow(window);
    }

    void close(TreeWindow* t)
    {
        t->undo = FreeUndoList(t->undo);
        t->changed = 0;
        SendMessage(t->window, WM_CLOSE, 0, 0);
        Pump();
    }

    void command(TreeWindow* t, int id)
    {
        SendMessage(t->window, WM_COMMAND, static_cast<WPARAM>(id), 0);
        Pump();
    }

    std::vector<TreePtr> fragments_;
};
