// The variable nodes beyond reading their header: nodes built in memory,
// lookups by shown name and by namesake, the equality of two selections, the
// marks of a variable query and their descriptions, and the order of
// numeric values.
#include "cmap/var.h"
#include "cmap/var_v.h"

#include "core/display_coding.h"
#include "support/error_double.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// A tree read from header text (no value sets), freed with the object.
class Header {
public:
    // The text is moved into the member first because fmemopen reads from that buffer in place.
    // The stream covers size() characters, so the reader meets the end of the file right after the
    // last bracket, and the stream can be closed once the tree is built.
    explicit Header(std::string text) : text_(std::move(text))
    {
        std::FILE* file = fmemopen(text_.data(), text_.size(), "r");
        root_ = ReadVariablesFile(file);
        std::fclose(file);
    }
    ~Header() { FreeVariableTree(root_); }
    // A copy would hold the same root, and the second destructor would free the tree again.
    Header(const Header&) = delete;
    Header& operator=(const Header&) = delete;

    VAR* root() const { return root_; }
    VAR* variable(const char* name) const { return root_->FindChildByName(name, true); }
    // The node at a path of names below the root ("genre/spoken/other").
    VAR* at(const std::string& path) const
    {
        // An empty path gives the root, and a name that is not found ends the walk with null. For
        // "genre/spoken/other" the slashes are at 5 and 12, so the names are cut from 0, 6 and 13.
        VAR* node = root_;
        std::size_t start = 0;
        while (node && start < path.size()) {
            const std::size_t slash = path.find('/', start);
            // After the last slash find gives npos, and the huge count slash - start is clipped by
            // substr to the rest of the path.
            node = node->FindChildByName(path.substr(start, slash - start).c_str(), true);
            start = slash == std::string::npos ? path.size() : slash + 1;
        }
        return node;
    }

private:
    std::string text_;
    VAR* root_ = nullptr;
};

// "other" stands under both "spoken" and "written", which gives the tests a pair of namesakes.
// "age" mixes closed ranges, an open range, plain numbers and a special value in angle brackets.
const char* kGenre = "\"corpus\",a ( \"genre\",b ( \"spoken\",b ( \"talk\",b \"other\",b ) "
                     "\"written\",b ( \"letter\",b \"other\",b ) ) "
                     "\"age\",d ( \"10-19\",d \"20-29\",d \"20\",d \"25\",d \"60+\",d \"<unknown>\",d ) )";

// Display coded, as the screen font's upper half shows plain text.
std::string coded(const char* text)
{
    // The buffer has to start as an empty string, since the coded text is appended to what it
    // already holds.
    char buffer[128] = "";
    AppendDisplayCoded(buffer, sizeof buffer, text);
    return buffer;
}

// This only describes: the marks have to be set before the call. The buffer is filled with zeros
// because DescribeSelection appends to existing text, and the return through c_str() cuts the
// result at the first zero, so its length is that of the text and not of the buffer.
std::string select_and_describe(VAR* variable, std::size_t size = 200)
{
    std::string buffer(size, '\0');
    variable->DescribeSelection(buffer.data(), size);
    return buffer.c_str();
}

TEST(VarNodes, ANodeBuiltInMemoryIsClassifiedAndMakesItsParentNumeric)
{
    // The blanks around the label are stripped. Without a parent the level can only come from the
    // argument, here 3, and a label that is no number leaves the low bound at FLT_MAX, the mark
    // for "no number".
    VAR parent("  group ", nullptr, 3, false, false);
    EXPECT_STREQ(parent.label, "group");
    EXPECT_EQ(parent.level, 3u);
    EXPECT_EQ(parent.constructionLevel, 3u);
    EXPECT_EQ(parent.textSetOffset, -1);
    EXPECT_EQ(parent.lowBound, FLT_MAX);
    EXPECT_EQ(parent.number, -1);
    EXPECT_EQ(parent.NameClass(), VarNameText);

    // The last argument puts the label in capitals. This node has to be built before the range
    // below, because the check that a text value leaves the parent's kind alone would fail once a
    // numeric value has changed it.
    VAR text("word", &parent, 0, false, true); // level 0: the parent's
    EXPECT_STREQ(text.label, "WORD");
    EXPECT_EQ(text.level, 3u);
    EXPECT_EQ(text.parent, &parent);
    EXPECT_EQ(parent.kind, VarNameText) << "a text value leaves its parent as it was";
    EXPECT_EQ(parent.childCount, 0) << "not linked";

    // A level other than 0 is kept, so this node stays at 2 under a parent of level 3. The label
    // is split at the dash into the bounds 20 and 29, and building the node is enough to turn the
    // parent numeric, although it is never linked as a child.
    VAR range("20-29", &parent, 2, false, false);
    EXPECT_EQ(range.level, 2u);
    EXPECT_EQ(range.NameClass(), VarNameRange);
    EXPECT_EQ(range.lowBound, 20.0f);
    EXPECT_EQ(range.highBound, 29.0f);
    EXPECT_EQ(parent.kind, VarNumericKind);
    EXPECT_TRUE(parent.MaySortChildren());

    // The fourth argument makes the node numeric whatever its label says, while NameClass still
    // goes by the label "x" and answers text.
    VAR numeric("x", nullptr, 1, true, false);
    EXPECT_TRUE(numeric.IsNumeric());
    EXPECT_EQ(numeric.NameClass(), VarNameText);
    // The nodes live on the stack, so only what they hold is released here; the nodes themselves
    // go with the scope.
    for (VAR* node : {&parent, &text, &range, &numeric})
        node->FreeMembers();
}

TEST(VarNodes, LookupsByShownNameAndByNamesake)
{
    Header h(kGenre);
    VAR* genre = h.variable("genre");
    ASSERT_NE(genre, nullptr);
    // The shown name may be display coded and carry blanks around it.
    EXPECT_EQ(h.root()->FindChildByDisplayName((" " + coded("GENRE") + "  ").c_str()), genre);
    EXPECT_EQ(genre->FindChildByDisplayName("talk"), nullptr) << "children only";
    // Unlike FindChildByDisplayName, this search covers the node itself and its whole subtree, so
    // "talk" is found two levels down and "genre" finds the node it started from.
    EXPECT_EQ(genre->FindByDisplayName(coded("Talk").c_str()), h.at("genre/spoken/talk"));
    EXPECT_EQ(genre->FindByDisplayName("genre"), genre);
    EXPECT_EQ(genre->FindByDisplayName("other"), h.at("genre/spoken/other")) << "the first in pre-order";
    EXPECT_EQ(h.at("genre/written")->FindByDisplayName("talk"), nullptr) << "its subtree only";

    // Namesakes carry their number, and a copy finds its counterpart by it.
    VAR* second = h.at("genre/written/other");
    // The numbers count equal labels from 1 in tree order: "spoken" comes before "written", so its
    // "other" is the first.
    EXPECT_EQ(h.at("genre/spoken/other")->namesake, 1u);
    EXPECT_EQ(second->namesake, 2u);
    VAR* copy = static_cast<VAR*>(ABSTREE::CloneTree(genre));
    // With both links cleared the copy stands alone, and neither a walk over it nor its deletion
    // can run on into the tree that the header object owns.
    copy->parent = copy->nextSibling = nullptr;
    // The node passed in belongs to the original tree, so the match cannot be by address. Label
    // "other" with number 2 leads to the one under "written" in the copy, which the parent's label
    // proves.
    VAR* found = copy->FindNamesake(second);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->Parent()->label, "written");
    EXPECT_EQ(copy->FindNamesake(h.at("age/20")), nullptr);
    // The header object frees only the tree it read, so a clone has to be deleted by hand.
    ABSTREE::DeleteTree(copy);
}

TEST(VarNodes, TwoCopiesSelectTheSameWhenTheirMarksAndShapesAgree)
{
    Header h(kGenre);
    VAR* genre = h.variable("genre");
    // Each call makes a separate tree, cut loose from the original, which the test has to delete.
    // Marks set in one copy therefore cannot show up in the other.
    auto copy_of = [&] {
        VAR* copy = static_cast<VAR*>(ABSTREE::CloneTree(genre));
        copy->parent = copy->nextSibling = nullptr;
        return copy;
    };
    VAR* a = copy_of();
    VAR* b = copy_of();
    EXPECT_EQ(a->HasSameSelection(a), 1);
    EXPECT_EQ(a->HasSameSelection(nullptr), 0);
    EXPECT_EQ(a->HasSameSelection(b), 1);
    a->FindByDisplayName("talk")->flags |= VarSelected;
    EXPECT_EQ(a->HasSameSelection(b), 0) << "a value selected in one only";
    b->FindByDisplayName("talk")->flags |= VarSelected;
    EXPECT_EQ(a->HasSameSelection(b), 1);
    // The constructor does not link the node; AppendChild does. From then on it is part of the
    // tree of b and goes with it when that tree is deleted.
    VAR* extra = new VAR("extra", b, 0, false, false);
    ABSTREE::AppendChild(b->FindByDisplayName("spoken"), extra);
    EXPECT_EQ(a->HasSameSelection(b), 0) << "an extra child";
    // The comparison has to notice the extra child from either side, also when the node with more
    // children is the one asked.
    EXPECT_EQ(b->HasSameSelection(a), 0);
    ABSTREE::DeleteTree(a);
    ABSTREE::DeleteTree(b);
    // Neither variable has a mark here, yet they differ in name and shape, so having nothing
    // selected in both is not enough to be equal.
    EXPECT_EQ(h.variable("genre")->HasSameSelection(h.variable("age")), 0);
}

TEST(VarNodes, SelectionsDescribeThemselvesInWords)
{
    const std::string all = VarAllLabel, none = VarNoneLabel, conj = VarConjunctionWord;
    struct Case {
        const char* name;
        // The order matters because each entry sets or clears a whole subtree. Marking "genre",
        // clearing "genre/spoken" and marking "genre/spoken/talk" leaves everything but "spoken",
        // with "talk" back in; the other way round the last entry would mark it all. In the
        // expected text a namesake is followed by its parent's name, so that the two values called
        // "other" can be told apart.
        std::vector<std::pair<const char*, bool>> marks; // paths below the root, set or cleared in order
        std::string description;
    } cases[] = {
        {"nothing", {}, "genre = " + none},
        {"the whole variable", {{"genre", true}}, "genre = " + all},
        {"one value", {{"genre/spoken/talk", true}}, "genre = talk"},
        {"two values",
         {{"genre/spoken/talk", true}, {"genre/written/letter", true}},
         "genre = talk " + conj + " letter"},
        {"three, a namesake among them",
         {{"genre/spoken/talk", true}, {"genre/written/letter", true}, {"genre/written/other", true}},
         "genre = talk, letter " + conj + " other \xA8written)"},
        {"a group but one value",
         {{"genre/spoken", true}, {"genre/spoken/other", false}},
         "genre = spoken" + std::string(VarExceptionOpener) + "other \xA8spoken))"},
        {"everything but a group, yet one of its values",
         {{"genre", true}, {"genre/spoken", false}, {"genre/spoken/talk", true}},
         "genre = " + all + VarExceptionOpener + "spoken" + VarInclusionOpener + "talk))"},
        {"a group but two values",
         {{"genre/written", true}, {"genre/written/letter", false}, {"genre/written/other", false}},
         "genre = written" + std::string(VarExceptionOpener) + "letter " + conj + " other \xA8written))"},
        {"a special value", {{"age/<unknown>", true}}, "age = " + coded("<unknown>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tree for each row keeps the marks of one case out of the next.
        Header h(kGenre);
        for (const auto& [path, on] : c.marks)
            h.at(path)->SetSelectionRecursive(on ? VarSelected : 0);
        // The variable to describe follows from the first path. rfind from position 0 can match
        // only at the very start, so it works as a prefix test: no marks or a path that begins
        // with "genre" mean genre, anything else means age.
        VAR* variable = c.marks.empty() || std::string(c.marks[0].first).rfind("genre", 0) == 0
                            ? h.variable("genre")
                            : h.variable("age");
        EXPECT_EQ(select_and_describe(variable), c.description);
    }
}

TEST(VarNodes, ADescriptionTooLongForItsBufferEndsInAnEllipsis)
{
    Header h(kGenre);
    for (const char* path : {"genre/spoken/talk", "genre/written/letter", "genre/written/other"})
        h.at(path)->SetSelectionRecursive(VarSelected);
    // The size includes the closing zero, so 4 is the smallest buffer that can hold the three
    // dots. With 1 the text is empty, and taking its last three characters would throw, hence the
    // condition below.
    for (std::size_t size : {1u, 4u, 12u, 16u, 20u, 27u}) {
        SCOPED_TRACE(size);
        const std::string text = select_and_describe(h.variable("genre"), size);
        EXPECT_LT(text.size(), size);
        if (size >= 4) {
            EXPECT_EQ(text.substr(text.size() - 3), "...");
        }
    }
    // A buffer of 20 holds 19 characters. "genre = talk, letter" already needs 20, so the text
    // falls back to the last name that fits whole, and the dots bring it to 15.
    EXPECT_EQ(select_and_describe(h.variable("genre"), 20), "genre = talk...");
    // Text already in the buffer stays in front.
    char buffer[64] = "Q: ";
    h.variable("age")->DescribeSelection(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), "Q: age = " + std::string(VarNoneLabel));
}

TEST(VarNodes, NumericSelectionsDescribeTheirRange)
{
    Header h(kGenre);
    VAR* age = h.variable("age");
    // FLT_MAX stands for an open end: open below reads "at most", open above "at least", and open
    // on both sides means nothing is selected. Equal bounds read "exactly", and the numbers are
    // shown without decimals, so 29.4 becomes 29.
    auto describe = [&](float low, float high) {
        char buffer[100] = "";
        age->DescribeRangeSelection(buffer, sizeof buffer, low, high);
        return std::string(buffer);
    };
    const std::string is = std::string("age ") + VarCopulaWord + " ";
    EXPECT_EQ(describe(FLT_MAX, 40), is + coded("at") + " " + coded("most") + " 40");
    EXPECT_EQ(describe(20, FLT_MAX), is + coded("at") + " " + coded("least") + " 20");
    EXPECT_EQ(describe(25, 25), is + coded("exactly") + " 25");
    EXPECT_EQ(describe(20, 29.4f), is + coded("from") + " 20 " + coded("to") + " 29");
    EXPECT_EQ(describe(FLT_MAX, FLT_MAX), "age = " + std::string(VarNoneLabel));
    // A small buffer cuts the text.
    char small[8] = "";
    // Words that no longer fit are left out without an ellipsis, unlike in DescribeSelection.
    age->DescribeRangeSelection(small, sizeof small, 20, 30);
    EXPECT_EQ(std::string(small), "age " + std::string(VarCopulaWord) + " ");
}

TEST(VarNodes, ARangeSelectsTheNumbersAndRangesWithinIt)
{
    struct Case {
        float low, high;
        // A range counts only if it lies wholly within the bounds. Up to 25 takes 20 and 25 but
        // not "20-29", which reaches 29; 21 to 24 takes nothing, though it lies inside "20-29".
        // The open "60+" needs an open upper bound, and "<unknown>" is in no result.
        const char* selected; // the selected values, in order
    } cases[] = {
        {20, FLT_MAX, "20-29 20 25 60+"}, {FLT_MAX, 25, "10-19 20 25"}, {20, 29, "20-29 20 25"}, {21, 24, ""},
        {FLT_MAX, FLT_MAX, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.low) + " " + std::to_string(c.high));
        Header h(kGenre);
        VAR* age = h.variable("age");
        // The variable is marked beforehand to show that the call clears old marks. The walk below
        // starts at the variable itself, so a mark left over would put "age" in the result.
        age->flags |= VarSelected;
        age->SelectValuesInRange(c.low, c.high);
        std::string selected;
        for (VAR* v = age; v; v = NextWithin(v, age))
            if (v->IsSelected())
                selected += std::string(selected.empty() ? "" : " ") + v->label;
        EXPECT_EQ(selected, c.selected);
    }
    Header h(kGenre);
    float high = 0;
    // The low end is returned and the high end written through the reference. The lowest value
    // comes from "10-19", and "60+" has no upper end, so the high one becomes FLT_MAX.
    EXPECT_EQ(h.variable("age")->GetNumericRange(high), 10.0f);
    EXPECT_EQ(high, FLT_MAX) << "the last numeric value is open";
}

TEST(VarNodes, MarksAreCarriedToAnotherCopyAndCutDownToWhatIsMarked)
{
    Header from(kGenre), to(kGenre);
    // The group is marked first and one value cleared after it. The other order would mark "other"
    // again along with its group.
    from.at("genre/written")->SetSelectionRecursive(VarSelected);
    from.at("genre/written/other")->SetSelectionRecursive(0);
    // The target has a value the source lacks.
    VAR* extra = new VAR("memo", to.at("genre/written"), 0, false, false);
    ABSTREE::AppendChild(to.at("genre/written"), extra);
    // The copy returns 1 when both nodes are the same variable and 0 when they are not, as for age
    // and genre below. A node that the source lacks takes the mark of its parent, so "memo"
    // follows "written".
    EXPECT_EQ(to.variable("genre")->CopySelectionFrom(from.variable("genre")), 1);
    EXPECT_TRUE(to.at("genre/written")->IsSelected());
    EXPECT_TRUE(to.at("genre/written/letter")->IsSelected());
    EXPECT_FALSE(to.at("genre/written/other")->IsSelected());
    EXPECT_TRUE(to.at("genre/written/memo")->IsSelected()) << "no counterpart under a selected node";
    EXPECT_FALSE(to.at("genre/spoken")->IsSelected());
    EXPECT_EQ(to.variable("age")->CopySelectionFrom(from.variable("genre")), 0);

    // The result keeps just the path to each change of mark. "letter" is left out because it
    // agrees with its marked parent, while "other" stays because it differs. The new tree belongs
    // to the caller, and a variable without marks gives null.
    VAR* cut = from.variable("genre")->CopySelectedSubtree(VarSelected);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->childCount, 1);
    EXPECT_STREQ(cut->FirstChild()->label, "written");
    ASSERT_EQ(cut->FirstChild()->childCount, 1) << "the exception below the marked group";
    EXPECT_STREQ(cut->FirstChild()->FirstChild()->label, "other");
    EXPECT_EQ(cut->FindNodeWithState(VarSelected), cut->FirstChild());
    ABSTREE::DeleteTree(cut);
    EXPECT_EQ(from.variable("age")->CopySelectedSubtree(VarSelected), nullptr);
}

TEST(VarNodes, NumericValuesSortRangesFirstWithTheirNumbersGroupedUnderThem)
{
    struct Case {
        const char* values; // the variable's children as the header gives them
        // Ranges come first by lower bound, each with the numbers it contains, then text in
        // alphabetical order, then special values. So 25 moves under "20-29" and 70 under "60+".
        // Where ranges overlap, a number goes to the first that holds it: 20 goes under "15-25"
        // although "10-20" holds it too.
        const char* order;  // the tree afterwards: children in brackets
    } cases[] = {
        {"\"<unknown>\",d \"60+\",d \"25\",d \"10-19\",d \"zebra\",d \"20-29\",d \"70\",d \"apple\",d",
         "10-19 20-29[25] 60+[70] apple zebra <unknown>"},
        {"\"3\",d \"12\",d \"1\",d", "1 3 12"},                  // numbers alone: by value, none grouped
        {"\"b\",d \"a\",d", "b a"},                              // no number or range: not sorted
        {"\"15-25\",d \"10-20\",d \"20\",d", "15-25[20] 10-20"}, // overlapping ranges keep their order
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values);
        Header h(std::string("\"corpus\",a ( \"v\",d ( ") + c.values + " ) )");
        h.root()->SortNumericValues();
        std::string order;
        // A std::function is used because the lambda calls itself for the children of a child.
        std::function<void(VAR*)> write = [&](VAR* node) {
            for (VAR* child = node->FirstChild(); child; child = child->Next()) {
                // No blank is written at the very start or right after an opening bracket, so the
                // result can be compared with the table as it stands.
                order += std::string(order.empty() || order.back() == '[' ? "" : " ") + child->label;
                if (child->firstChild) {
                    order += "[";
                    write(child);
                    order += "]";
                }
            }
        };
        write(h.variable("v"));
        EXPECT_EQ(order, c.order);
    }
}

TEST(VarNodes, CompareValuesOrdersClassesThenWithinEach)
{
    struct Case {
        const char *a, *b;
        // The classes rank as range, number, text, special value. Numbers compare by value, so 5
        // comes before 12, and text by character, so "Apple" comes before "apple". Overlapping
        // ranges count as equal, which is why sorting leaves them in their order.
        int sign;
    } cases[] = {
        {"10-19", "20", -1},   {"20", "apple", -1},   {"apple", "<x>", -1},  {"<x>", "10-19", 1},
        {"5", "12", -1},       {"12", "12", 0},       {"apple", "Apple", 1}, {"10-19", "20-29", -1},
        {"20-29", "10-19", 1}, {"10-20", "15-25", 0}, {"60+", "10-19", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " " + c.b);
        VAR a(c.a, nullptr, 1, false, false), b(c.b, nullptr, 1, false, false);
        const int r = VAR::CompareValues(&a, &b);
        // Only the sign of the result counts, so it is brought to -1, 0 or 1 before the
        // comparison.
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
        a.FreeMembers();
        b.FreeMembers();
    }
}

TEST(VarNodes, RowIconsComeFromKindAndSpeakerLetter)
{
    struct Case {
        const char* label;
        std::uint32_t kind;
        int flag;
        // For kind 4 the letters share an index in pairs and the variant tells them apart: A gives
        // 4 and 0, B gives 4 and 1, C starts the next pair with 5 and 0. In a longer label such as
        // "T-001:1:A" the letter after the last colon decides.
        int index, group, variant;
    } cases[] =
        {
            {"C", 4, 0, 5, 2, 0},   {"B", 4, 0, 4, 2, 1},         {"a", 4, 0, 7, 2, 0},
            {"G", 4, 0, 7, 2, 0},   {"T-001:1:A", 4, 1, 4, 2, 0}, {"?", 4, 0, 3, 2, 0},
            {"8", 4, 0, 0, 2, 1}, // "8": column -1 mended to 0
            {"x", 26, 1, 16, 2, 1}, {"x", 18, 0, 18, 2, 0},       {"x", 17, 0, 14, 1, 0},
            {"x", 9, 1, 10, 1, 1},  {"x", 2, 0, 2, 2, 0},         {"x", 1, 1, 1, 1, 1},
            {"x", 0, 0, 0, 0, 0},   {"x", 10, 0, 11, 2, 0},       {"x", 11, 0, 12, 3, 0},
        };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " kind " + std::to_string(c.kind));
        // Both outputs start at -1, a value no row expects, so an output left unset fails the
        // test.
        int group = -1, variant = -1;
        EXPECT_EQ(GetNodeIconIndex(c.label, c.kind, c.flag, group, variant), c.index);
        EXPECT_EQ(group, c.group);
        EXPECT_EQ(variant, c.variant);
    }
}

} // namespace
