// The find walk over an outline: forwards and backwards in pre-order,
// wrapping at either end, over every row or the rows open to view, and
// stopping at the start when nothing matches.
#include "cmap/map_find.h"
#include "cmap/var_v.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "root" > "a" (closed) > "a1", "a2"; "root" > "b" > "b1"; "root" > "c".
class MapFind : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = row(nullptr, "root");
        VAR_V* a = row(root_, "a");
        a->collapsed = 1;
        row(a, "a1");
        row(a, "a2");
        VAR_V* b = row(root_, "b");
        row(b, "b1");
        row(root_, "c");
    }
    void TearDown() override { ABSTREE::DeleteTree(root_); }

    VAR_V* row(VAR_V* parent, const char* name)
    {
        auto* r = new VAR_V;
        r->InitNamed(nullptr, name, parent, parent ? 1 : 0, false, MapRowValue, nullptr, 0, false);
        if (parent)
            ABSTREE::AppendChild(parent, r);
        return r;
    }
    VAR_V* named(const std::string& name)
    {
        std::vector<VAR_V*> rows;
        CollectWalkRows(root_, true, rows);
        for (VAR_V* r : rows)
            if (name == r->label)
                return r;
        return nullptr;
    }
    std::string find(const char* from, bool forward, bool everyRow, const std::string& prefix)
    {
        VAR_V* found = FindInMap(root_, named(from), forward, everyRow, [&prefix](const VAR_V* r) {
            return std::string(r->label).rfind(prefix, 0) == 0;
        });
        return found ? found->label : "<none>";
    }

    VAR_V* root_ = nullptr;
};

TEST_F(MapFind, TheWalkIsPreOrderAndLeavesClosedRowsOutOfTheVisibleWalk)
{
    std::vector<std::string> every, visible;
    std::vector<VAR_V*> rows;
    CollectWalkRows(root_, true, rows);
    for (VAR_V* r : rows)
        every.push_back(r->label);
    rows.clear();
    CollectWalkRows(root_, false, rows);
    for (VAR_V* r : rows)
        visible.push_back(r->label);
    EXPECT_EQ(every, (std::vector<std::string>{"root", "a", "a1", "a2", "b", "b1", "c"}));
    EXPECT_EQ(visible, (std::vector<std::string>{"root", "a", "b", "b1", "c"}));
}

TEST_F(MapFind, FindsForwardsAndBackwardsWrappingAndStopsAtTheStart)
{
    struct Case {
        const char* from;
        bool forward, everyRow;
        const char* prefix;
        const char* found;
    } cases[] = {
        {"root", true, true, "a2", "a2"},      // into a closed row when every row is wanted
        {"root", true, false, "a2", "<none>"}, // not when only visible rows are
        {"a1", true, true, "a", "a2"},         // the next one, not the start
        {"c", true, true, "a", "a"},           // wraps from the last row to the root
        {"root", false, true, "c", "c"},       // backwards from the root wraps to the last row
        {"root", false, true, "b", "b1"},      // backwards: the nearer one first
        {"b", true, true, "b", "b1"},          {"b1", true, true, "b", "b"}, // round the end and back to "b"
        {"c", true, true, "c", "<none>"},                                    // only the start matches: none
        {"a2", true, true, "zz", "<none>"}, // no match: back at the start, none
    };
    for (const Case& c : cases)
        EXPECT_EQ(find(c.from, c.forward, c.everyRow, c.prefix), c.found)
            << c.from << (c.forward ? " forwards " : " backwards ") << c.prefix;
}

TEST_F(MapFind, AStartOutsideTheWalkFindsNothing)
{
    EXPECT_EQ(find("a1", true, false, "b"), "<none>"); // a1 is inside a closed row
    EXPECT_EQ(FindInMap(root_, nullptr, true, true, [](const VAR_V*) { return true; }), nullptr);
}

} // namespace
