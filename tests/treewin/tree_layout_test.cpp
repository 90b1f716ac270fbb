// Tree layout: grid columns by justification (centred parents between two
// columns, folded branches one column), boxes and anchors in the four
// orientations, visible counts that keep an exact fit, zoom steps, scroll
// ranges past 2^31 - 1, the view kept centred by a new scale, and the
// matched range.
#include "tree_fixture.h"

#include "platform/gdi.h"
#include "platform/gdi_window.h"
#include "query/highlight_record.h"

#include <map>
#include <string>
#include <vector>

namespace {

// R(A(a1 a2) B(b1) C(c1 c2 c3))
const char* const kThreeBranches = "PU,CL\n"
                                   " SU,NP\n  DT,ART {a1}\n  NPHD,N {a2}\n"
                                   " VB,VP\n  MVB,V {b1}\n"
                                   " OD,NP\n  DT,ART {c1}\n  AJHD,ADJ {c2}\n  NPHD,N {c3}\n";

// Adds a way to read a laid-out drawing back as a flat map, so a test can state the expected
// columns by label without walking the nodes itself.
class TreeLayoutTest : public TreeDrawingTest {
protected:
    // Column and half-column of every node by its word or category.
    static std::map<std::string, float> columns(TreeDrawing* d)
    {
        std::map<std::string, float> out;
        // A local struct with a static member, because the walk calls itself and the map and
        // counter must be handed down by reference.
        struct Walk {
            static void go(EditableNode* n, std::map<std::string, float>& out, int& inner)
            {
                // Returning here drops the whole subtree under a hidden node, so a hidden node
                // gets no entry and uses up no number.
                if (n->Hidden())
                    return;
                // Words go by their text, so the words of one tree must differ or a later one
                // overwrites an earlier one. Other nodes get the category plus a counter that runs
                // in preorder over the whole tree: kThreeBranches gives CL0, NP1, VP2, NP3.
                const std::string name = n->word && n->word->text
                                             ? n->word->text
                                             : std::string(n->CategoryName()) + std::to_string(inner++);
                // The whole column and the half step are stored apart, so they are added here:
                // column 3 with a half of 0.5 reads as 3.5.
                out[name] = static_cast<float>(n->column) + n->halfColumn;
                for (EditableNode* c = n->FirstChild(); c; c = c->NextSibling())
                    go(c, out, inner);
            }
        };
        int inner = 0;
        Walk::go(d->root, out, inner);
        return out;
    }
};

TEST_F(TreeLayoutTest, GridColumnsFollowTheJustification)
{
    TreePtr tree = corpus(kThreeBranches);
    struct Case {
        int justification;
        std::map<std::string, float> expected;
    };
    // Words hold columns 0 to 5 under every setting and only the parents move. NP3 covers 3 to 5,
    // so it stands at 3, 5 or 4. The centred root stands at (0 + 5) / 2 = 2.5, the middle of its
    // words' span, and not on its middle child at column 2.
    const Case cases[] = {
        {JustifyFirst, {{"CL0", 0}, {"NP1", 0}, {"VP2", 2}, {"NP3", 3}, {"a1", 0}, {"c3", 5}}},
        {JustifyLast, {{"CL0", 5}, {"NP1", 1}, {"VP2", 2}, {"NP3", 5}, {"a1", 0}, {"c3", 5}}},
        // A centred parent of two columns stands between them (0 + 0.5);
        // of three, on the middle one.
        {JustifyCentred, {{"CL0", 2.5f}, {"NP1", 0.5f}, {"VP2", 2}, {"NP3", 4}, {"a1", 0}, {"c3", 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.justification);
        // The justification is a global that the layout reads, so it has to be set before LayOut.
        TreeJustification = c.justification;
        DrawingHolder h;
        LayOut(&h.d, tree.get(), 0, RECT{0, 0, 400, 300});
        std::map<std::string, float> got = columns(&h.d);
        for (const auto& [name, column] : c.expected)
            EXPECT_EQ(got[name], column) << name;
        // Six words make six columns; clause, phrase and word make three depths, whatever the
        // justification.
        EXPECT_EQ(h.d.columnCount, 6);
        EXPECT_EQ(h.d.depthCount, 3);
    }
}

TEST_F(TreeLayoutTest, ACentredParentOfColumnsThreeAndFourStandsAtThreeAndAHalf)
{
    // The single words a, b and c fill columns 0 to 2, which pushes the phrase's two words to 3
    // and 4.
    TreePtr tree = corpus("PU,CL\n A,N {a}\n A,N {b}\n A,N {c}\n OD,NP\n  DT,ART {d1}\n  NPHD,N {d2}\n");
    TreeJustification = JustifyCentred;
    DrawingHolder h;
    LayOut(&h.d, tree.get(), 0, RECT{0, 0, 400, 300});
    EditableNode* np = at(h.d.root, {3});
    EXPECT_EQ(at(np, {0})->column, 3);
    EXPECT_EQ(at(np, {1})->column, 4);
    // (3 + 4) / 2 = 3.5 is kept as column 3 plus a half, so the column stays a whole number that
    // can index the grid.
    EXPECT_EQ(np->column, 3);
    EXPECT_EQ(np->halfColumn, 0.5f);
    // Both children are half a column away from 3.5; the tie goes to the first.
    EXPECT_EQ(FindChildNearestColumn(np), at(np, {0}));
}

TEST_F(TreeLayoutTest, AFoldedBranchTakesOneColumn)
{
    TreePtr tree = corpus(kThreeBranches);
    for (int justification : {JustifyFirst, JustifyCentred, JustifyLast}) {
        SCOPED_TRACE(justification);
        TreeJustification = justification;
        DrawingHolder h;
        LayOut(&h.d, tree.get(), 0, RECT{0, 0, 400, 300});
        EditableNode* c = at(h.d.root, {2});
        HideShowBranches(c, nullptr, true);
        // The fold changes which columns are needed, so the count is taken again before the grid
        // is rebuilt: a1, a2, b1 and the folded phrase itself make four.
        h.d.leafCount = CountLeafColumns(h.d.words);
        EXPECT_EQ(h.d.leafCount, 4);
        BuildLayoutGrid(&h.d);
        EXPECT_EQ(h.d.columnCount, 4);
        EXPECT_EQ(c->column, 3);
        // With its words hidden the phrase stands on its own column, so even the centred setting
        // gives it no half step.
        EXPECT_EQ(c->halfColumn, 0.0f);
        // The grid is stored column by column: the index is depthCount * column + depth, here
        // column 3 at depth 1.
        EXPECT_EQ(h.d.grid[static_cast<std::size_t>(h.d.depthCount) * 3 + 1], c);
    }
}

TEST_F(TreeLayoutTest, BoxesAndAnchorsInEachOrientation)
{
    // R(a b): the root and its second child at pitches 60 x 40, a strip of
    // 40 pixels, in a 300 x 200 pane.
    TreePtr tree = corpus("PU,CL\n SU,N {a}\n OD,N {b}\n");
    struct Case {
        int orientation;
        POINT rootCentre, rootParentAnchor, bCentre, bOwnAnchor, bParentAnchor;
    };
    // For OrientLeft the root's centre is half a pitch in plus one pixel: 60 / 2 + 1 = 31 and 40 /
    // 2 + 1 = 21. The second child is one pitch further on both axes, 91 and 61. Boxes reach 24
    // pixels to each side, so its own anchor is 91 - 24 = 67, and the parent's facing edge is 31 +
    // 24 - 1 = 54, the last pixel inside the box. OrientRight mirrors x in the 300 pixel pane (300
    // - 31 = 269) and OrientBottom mirrors y in the 200 pixel one.
    const Case cases[] = {
        {OrientLeft, {31, 21}, {1, 21}, {91, 61}, {67, 61}, {54, 21}},
        {OrientRight, {269, 21}, {299, 21}, {209, 61}, {232, 61}, {245, 21}},
        {OrientTop, {31, 21}, {31, 1}, {91, 61}, {91, 45}, {31, 36}},
        {OrientBottom, {31, 179}, {31, 199}, {91, 139}, {91, 154}, {31, 163}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        TreeOrientation = c.orientation;
        DrawingHolder h;
        h.d.stripWidth = h.d.stripHeight = 40;
        const bool vertical = c.orientation >= OrientTop;
        LayOut(&h.d, tree.get(), 0, RECT{0, 0, 300, 200}, vertical ? 60.0f : 60.0f, 40.0f);
        EditableNode* root = h.d.root;
        EditableNode* b = at(root, {1});
        auto same = [](POINT p, POINT q) { return p.x == q.x && p.y == q.y; };
        EXPECT_TRUE(same(POINT{root->centreX, root->centreY}, c.rootCentre))
            << root->centreX << "," << root->centreY;
        EXPECT_TRUE(same(root->parentAnchor, c.rootParentAnchor))
            << root->parentAnchor.x << "," << root->parentAnchor.y;
        EXPECT_TRUE(same(POINT{b->centreX, b->centreY}, c.bCentre)) << b->centreX << "," << b->centreY;
        EXPECT_TRUE(same(b->ownAnchor, c.bOwnAnchor)) << b->ownAnchor.x << "," << b->ownAnchor.y;
        EXPECT_TRUE(same(b->parentAnchor, c.bParentAnchor)) << b->parentAnchor.x << "," << b->parentAnchor.y;
        // The middle is rounded down by the shift: for OrientLeft (54 + 67) >> 1 = 60.
        EXPECT_EQ(b->mid.x, (b->parentAnchor.x + b->ownAnchor.x) >> 1);
        // A box takes four fifths of the pitch, 48 of 60 and 32 of 40. The pitches belong to the
        // screen axes, so turning the tree leaves the box size alone.
        EXPECT_EQ(root->box.right - root->box.left, 48);
        EXPECT_EQ(root->box.bottom - root->box.top, 32);
    }
}

TEST_F(TreeLayoutTest, APaneOfExactlyTenPitchesShowsTenColumns)
{
    TreePtr tree = corpus(kThreeBranches);
    DrawingHolder h;
    LayOut(&h.d, tree.get(), 0, RECT{0, 0, 400, 300}, 30.0f, 30.0f);
    // Left: the column axis runs along y.
    h.d.columnAxisSize = 300;
    // The sizes are overwritten after the layout to make them exact multiples of the pitch of 30:
    // 300 gives ten columns and 90 gives three depths.
    h.d.depthAxisSize = 90;
    ComputeVisibleCounts(&h.d);
    EXPECT_EQ(h.d.visibleColumns, 10);
    EXPECT_EQ(h.d.visibleDepths, 3);
    // A pitch fitted to ten columns fits them again.
    h.d.columnPitch = static_cast<float>(300.0f / 10 + 0.0001);
    // 300 / 30.0001 is just under 10, so plain truncation would show nine columns; the count has
    // to tolerate that small excess.
    ComputeVisibleCounts(&h.d);
    EXPECT_EQ(h.d.visibleColumns, 10);
}

TEST_F(TreeLayoutTest, ZoomStepsAlwaysMoveAndStayAtLeastOne)
{
    TreePtr tree = corpus(kThreeBranches);
    struct Case {
        const char* name;
        float from;
        bool larger;
        float to;
    };
    // Growing divides by 0.9 and shrinking multiplies by it, and the result is cut to a whole
    // number. From 1, shrinking would give 0.9 and so 0, which is held at 1.
    const Case cases[] = {
        {"9 larger", 9, true, 10},   // 9 / 0.9 is 10
        {"10 larger", 10, true, 11}, // 11.1 truncated
        {"5 larger", 5, true, 6},    // 5.56 truncates to 5: raised by one
        {"1 smaller", 1, false, 1},  {"20 smaller", 20, false, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawingHolder h;
        LayOut(&h.d, tree.get(), 0, RECT{0, 0, 400, 300}, c.from, c.from);
        if (c.larger)
            ZoomLarger(&h.d);
        else
            ZoomSmaller(&h.d);
        EXPECT_EQ(h.d.columnPitch, c.to);
        EXPECT_EQ(h.d.depthPitch, c.to);
    }
    // Autoscale keeps its pitches.
    DrawingHolder h;
    // Without pitches LayOut leaves autoscale on, so the pitch comes from the pane and a zoom step
    // must leave it as it is.
    LayOut(&h.d, tree.get(), 0, RECT{0, 0, 400, 300});
    const float before = h.d.columnPitch;
    ZoomLarger(&h.d);
    EXPECT_EQ(h.d.columnPitch, before);
}

TEST_F(TreeLayoutTest, ScrollRangesPastTheLargestIntegerAreShifted)
{
    struct Case {
        std::int64_t maximum;
        int range, shift;
    };
    // The largest int still passes unshifted; one more triggers the shift. For 2^40 the shift of
    // 27 leaves 2^13 = 8192, and the added one gives 8193 again.
    const Case cases[] = {
        {0, 0, 0},
        {1000, 1000, 0},
        {2147483647LL, 2147483647, 0},
        {2147483648LL, 8193, 18}, // 2^31 >> (bits of 2^17 = 18), plus 1
        {1LL << 40, (1 << 13) + 1, 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maximum);
        // Starts at a value no case expects, so a shift of 0 has to be written by the call.
        int shift = -1;
        EXPECT_EQ(ScrollRangeOf(c.maximum, &shift), c.range);
        EXPECT_EQ(shift, c.shift);
    }
}

TEST_F(TreeLayoutTest, DefaultScaleIsAnEighthOfTheScreen)
{
    DrawingHolder h;
    float depth = 0;
    // The column pitch is returned and the depth pitch comes back through the pointer.
    const float column = DefaultScale(&h.d, &depth);
    HDC screen = GetDC(nullptr);
    // Dividing by 8.0f keeps the fraction, so a screen 1366 pixels wide expects 170.75 and a
    // truncated scale would fail.
    const float width = GetDeviceCaps(screen, HORZRES) / 8.0f, height = GetDeviceCaps(screen, VERTRES) / 8.0f;
    ReleaseDC(nullptr, screen);
    // Left: columns run along y.
    EXPECT_EQ(column, width);
    EXPECT_EQ(depth, height);
    TreeOrientation = OrientTop;
    EXPECT_EQ(DefaultScale(&h.d, &depth), height);
    EXPECT_EQ(depth, width);
}

TEST_F(TreeLayoutTest, ANewScaleKeepsTheViewCentre)
{
    TreePtr tree = corpus(kThreeBranches);
    DrawingHolder h;
    LayOut(&h.d, tree.get(), 0, RECT{0, 0, 300, 200}, 100.0f, 100.0f);
    // Left: the column axis is the tree area's height.
    const int halfColumns = h.d.columnAxisSize >> 1;
    // The view starts away from 0, so a rescale that merely kept or doubled the scroll position
    // would be noticed.
    SetColumnScroll(&h.d, 100);
    const std::int64_t centre = (100 + halfColumns) * 2; // in pixels at the doubled pitch
    SetTreeScale(&h.d, 200.0f, 200.0f, nullptr, nullptr);
    EXPECT_EQ(h.d.columnPitch, 200.0f);
    // With a column axis of 200, the centre at 100 + 100 moves to 400 and the view must start at
    // 300. The limit is read after the rescale, since it grows with the pitch.
    EXPECT_EQ(h.d.columnScrollPos, std::min<std::int64_t>(centre - halfColumns, h.d.columnScrollMax));
}

TEST_F(TreeLayoutTest, MatchedRangeSpansTheHitsOfTheSearchedFragment)
{
    TreePtr tree = corpus(kThreeBranches);
    DrawingHolder h;
    LayOut(&h.d, tree.get(), 0, RECT{0, 0, 400, 300});
    // Preset to -1 so that the 0 expected without a match shows that the call wrote it.
    int centre = -1;
    EditableNode *first = nullptr, *last = nullptr;
    FindMatchedRange(h.d.root, &centre, &first, &last);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(centre, 0);
    EditableNode* a = at(h.d.root, {0});
    EditableNode* c3 = at(h.d.root, {2, 2});
    // One hit is an inner node and the other a word in a different branch, so the range has to
    // cross depths and subtrees.
    for (EditableNode* n : {a, c3}) {
        n->highlight = new HighlightRecord;
        n->highlight->mask = 3;
    }
    FindMatchedRange(h.d.root, &centre, &first, &last);
    EXPECT_EQ(first, a);
    EXPECT_EQ(last, c3);
    // Columns 0 and 5 enter doubled, and the 2 takes in the last column's full width: 12 / 4 = 3,
    // the middle of a span from 0 to 6.
    EXPECT_EQ(centre, (0 + 10 + 2) / 4);
}

TEST_F(TreeLayoutTest, AutoscaleFitsTheWholeTreeAndRepeatsExactly)
{
    TreePtr tree = corpus(kThreeBranches);
    DrawingHolder h;
    LayOut(&h.d, tree.get(), 0, RECT{0, 0, 400, 300});
    EXPECT_EQ(h.d.visibleColumns, 6);
    EXPECT_EQ(h.d.visibleDepths, 3);
    // Every box lies inside the tree area.
    for (int d = 0; d < h.d.depthCount; ++d)
        for (int c = 0; c < h.d.columnCount; ++c)
            if (EditableNode* n = h.d.grid[static_cast<std::size_t>(h.d.depthCount) * c + d]) {
                // Touching the area's edge is allowed, since the right and bottom of a RECT lie
                // just outside it.
                EXPECT_GE(n->box.left, h.d.treeArea.left);
                EXPECT_LE(n->box.right, h.d.treeArea.right);
                EXPECT_GE(n->box.top, h.d.treeArea.top);
                EXPECT_LE(n->box.bottom, h.d.treeArea.bottom);
            }
    // A copy, because the recomputation writes the box anew; exact equality shows that fitting
    // twice does not drift by rounding.
    const RECT before = h.d.root->box;
    RecomputeTreeView(&h.d, true, false);
    EXPECT_EQ(h.d.root->box.left, before.left);
    EXPECT_EQ(h.d.root->box.bottom, before.bottom);
}

} // namespace
