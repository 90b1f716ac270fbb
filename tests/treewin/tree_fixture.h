// tree_fixture.h: tree-drawing tests: the sample grammar on a headless
// window kernel, the shared drawing objects, view settings put back after
// each test, and trees read from text into editable copies and drawings.
#pragma once

#include "corpus/tree_test_support.h"
#include "corpus/user_options.h"
#include "query/cquery_services.h"
#include "shell/screen_fonts.h"
#include "support/error_double.h"
#include "support/headless_test.h"
#include "support/shell_drawing_resources.h"
#include "support/temp_folder.h"
#include "treewin/editable_node.h"
#include "treewin/tree_drawing.h"
#include "treewin/tree_fonts.h"
#include "treewin/tree_layout.h"
#include "treewin/tree_resources.h"
#include "treewin/tree_services.h"

#include <array>
#include <memory>
#include <string>

struct EditableDeleter {
    void operator()(EditableNode* root) const
    {
        DestroyEditableTree(root);
        DeleteEditableNode(root);
    }
};
using EditablePtr = std::unique_ptr<EditableNode, EditableDeleter>;

class TreeDrawingTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        ReadGrammarFiles(kSampleGrammarFolder.c_str(), kSampleGrammarFolder.c_str());
        CacheWordClassIds();
        BlankLineMode = false;
        saved_ = {TreeOrientation, TreeJustification, TreeArcs, TreeBoxes, TreeLabelParts};
        TreeOrientation = OrientLeft;
        TreeJustification = JustifyFirst;
        TreeArcs = LinesAngled;
        TreeBoxes = BoxLarge;
        TreeLabelParts = 7;
        SetBoxSizeFractions(TreeBoxes);
        LoadScreenFonts();
        MakeShellDrawingResources();
        saved_query_ = SetCQueryServices(CQueryServices{});
        saved_expression_ = SetExpressionServices(ExpressionServices{});
        SetCQueryServices(saved_query_);
        SetExpressionServices(saved_expression_);
        InstallTreeDrawingServices();
    }
    void TearDown() override
    {
        SetCQueryServices(saved_query_);
        SetExpressionServices(saved_expression_);
        ReleaseShellDrawingResources();
        FreeScreenFonts();
        TreeOrientation = saved_[0];
        TreeJustification = saved_[1];
        TreeArcs = saved_[2];
        TreeBoxes = saved_[3];
        TreeLabelParts = saved_[4];
        SetBoxSizeFractions(TreeBoxes);
        FreeGrammarData();
        CacheWordClassIds();
        HeadlessTest::TearDown();
    }

    static TreePtr corpus(const std::string& text) { return ReadTreeText(text); }
    static TreePtr fragment(const std::string& text) { return ReadTreeText(text, TreeModeFragment); }

    // An editable copy with its words chained.
    static EditablePtr editable(const TreeNode* source)
    {
        EditablePtr root(NewEditableNode());
        CopyEditableTree(root.get(), source, nullptr, true);
        DisplayWord* last = nullptr;
        DisplayWord* first = BuildDisplayWordChain(root.get(), &last);
        if (first)
            first->previous = nullptr;
        if (last)
            last->next = nullptr;
        return root;
    }

    // The child of a node by index path ({} the node itself).
    static EditableNode* at(EditableNode* node, std::initializer_list<int> path)
    {
        for (int i : path) {
            node = node->FirstChild();
            while (node && i-- > 0)
                node = node->NextSibling();
        }
        return node;
    }

    TempFolder cwd_{TempFolder::Enter::Yes};
    ErrorServiceDouble errors_;

private:
    std::array<int, 5> saved_{};
    CQueryServices saved_query_;
    ExpressionServices saved_expression_;
};

#include "treewin/tree_thumbnail.h"

// A drawing that frees what it owns at the end.
struct DrawingHolder {
    TreeDrawing d{};
    DrawingHolder() { ClearTreeDrawing(&d); }
    ~DrawingHolder() { FreeTreeDrawing(&d); }
    DrawingHolder(const DrawingHolder&) = delete;
    DrawingHolder& operator=(const DrawingHolder&) = delete;
};

// The drawing takes the tree (as a window's does: no bitmap) and is laid out
// in a pane of the client size, at fixed pitches or fitted (autoscale).
inline void LayOut(TreeDrawing* d, const TreeNode* tree, int mode, RECT client, float pitchX = 0,
                   float pitchY = 0)
{
    d->mode = mode;
    if (!d->stripWidth)
        d->stripWidth = 96;
    if (!d->stripHeight)
        d->stripHeight = 40;
    TakeDrawingFontSlots(d);
    SetTreeDrawingTree(d, tree, 0);
    d->clientArea = client;
    ComputePaneRects(d);
    if (pitchX > 0) {
        d->autoscale = 0;
        d->pitchX = pitchX;
        d->pitchY = pitchY;
        RecomputeTreeView(d, false, false);
    } else {
        d->autoscale = 1;
        RecomputeTreeView(d, true, false);
    }
}
