// The variable header reader: names and their classes, the header fields,
// damaged headers, numeric variables and namesakes.
#include "cmap/var.h"
#include "core/token_reader.h"
#include "support/error_double.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Reads a header text through a file, as the loader does.
class VarHeader : public ::testing::Test {
protected:
    // Read has already freed the earlier trees, so only the last one is left here.
    void TearDown() override { FreeVariableTree(root_); }

    // The fixture owns the tree returned. The next Read frees it, so node pointers from an earlier
    // call must not be used afterwards. Messages in errors_ are not cleared and pile up over
    // several reads.
    VAR* Read(const std::string& text)
    {
        FreeVariableTree(root_);
        const std::string path = folder_.write("HEADER.VAR", text).string();
        // Binary mode hands the reader the "\r\n" of a header unchanged on Windows too.
        std::FILE* file = std::fopen(path.c_str(), "rb");
        root_ = ReadVariablesFile(file);
        std::fclose(file);
        return root_;
    }

    // Lists direct children only, in file order; deeper values need a call on their own parent.
    static std::vector<std::string> Names(const VAR* node)
    {
        std::vector<std::string> names;
        for (VAR* child = node->FirstChild(); child; child = child->Next())
            names.push_back(child->label);
        return names;
    }

    TempFolder folder_;
    ErrorServiceDouble errors_;
    VAR* root_ = nullptr;
};

// The letters a to d become levels 0 to 3. Of "14 20,7" the first two numbers are the text set and
// sentence set offsets and the last is the variable's number; each is -1 when left out. The text
// mixes line ends and puts a blank before a comma on purpose, and no error may result.
TEST_F(VarHeader, ReadsNodesWithLevelsOffsetsAndNumber)
{
    VAR* root = Read("\"Corpus\",a,0 0\r\n(\r\n  \"age\",d,14 20,7\r\n  (\r\n    \"18-25\",d,28 40\r\n"
                     "    \"<unknown>\",d\r\n  )\r\n  \"mode\" ,b\n)\n");
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(errors_.texts().empty());
    EXPECT_STREQ(root->label, "Corpus");
    EXPECT_EQ(root->level, 0u);
    EXPECT_EQ(Names(root), (std::vector<std::string>{"age", "mode"}));
    VAR* age = root->FirstChild();
    EXPECT_EQ(age->level, 3u);
    EXPECT_EQ(age->textSetOffset, 14);
    EXPECT_EQ(age->sentenceSetOffset, 20);
    EXPECT_EQ(age->number, 7);
    EXPECT_EQ(Names(age), (std::vector<std::string>{"18-25", "<unknown>"}));
    VAR* unknown = age->FirstChild()->Next();
    EXPECT_EQ(unknown->textSetOffset, -1) << "a node without offsets has no sets";
    EXPECT_EQ(unknown->sentenceSetOffset, -1);
    VAR* mode = age->Next();
    EXPECT_EQ(mode->level, 1u);
    EXPECT_EQ(mode->number, -1);
    EXPECT_EQ(mode->Parent(), root);
    // Counts direct children only: "age" and "mode", not the two values under "age".
    EXPECT_EQ(root->childCount, 2);
}

// A range open at the top, "10-" or "65+", has FLT_MAX as its high bound, while a name without a
// numeric value has FLT_MAX for both, so the bounds alone don't tell the class. A leading minus
// makes "-5" plain text, and "1.5e1-20" shows that an exponent is read before the dash: 15 to 20.
TEST_F(VarHeader, NamesAreClassifiedWithTheirBounds)
{
    struct Case {
        const char* name;
        std::uint32_t nameClass;
        float low;
        float high;
    };
    const Case cases[] = {
        {"10-19", VarNameRange, 10, 19},       {"10-", VarNameRange, 10, FLT_MAX},
        {"65+", VarNameRange, 65, FLT_MAX},    {"7", VarNameNumber, 7, 7},
        {"2.5", VarNameNumber, 2.5f, 2.5f},    {"<unknown>", VarNameSpecial, FLT_MAX, FLT_MAX},
        {"-5", VarNameText, FLT_MAX, FLT_MAX}, {"female", VarNameText, FLT_MAX, FLT_MAX},
        {"1.5e1-20", VarNameRange, 15, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The name is placed two levels down, as a value of the variable "v", which is why it is
        // fetched through two FirstChild calls.
        VAR* root = Read(std::string("\"r\",a (\"v\",b (\"") + c.name + "\",b))");
        ASSERT_NE(root, nullptr);
        const VAR* value = root->FirstChild()->FirstChild();
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->NameClass(), c.nameClass);
        EXPECT_FLOAT_EQ(value->lowBound, c.low);
        EXPECT_FLOAT_EQ(value->highBound, c.high);
    }
}

// One range among the children is enough: "age" is numeric although "x" is text, while "role" with
// only "friend" is not. Under "date" the number 2021 sits one level deeper and first makes "group"
// numeric.
TEST_F(VarHeader, NumbersOrRangesMakeTheirParentNumeric)
{
    VAR* root = Read("\"r\",a (\"age\",d (\"18-25\",d \"x\",d) \"role\",d (\"friend\",d) "
                     "\"date\",b (\"group\",b (\"2021\",b)))");
    ASSERT_NE(root, nullptr);
    VAR* age = root->FirstChild();
    VAR* role = age->Next();
    VAR* date = role->Next();
    EXPECT_EQ(age->kind, VarNumericKind);
    EXPECT_TRUE(age->MaySortChildren());
    EXPECT_FALSE(role->MaySortChildren());
    EXPECT_TRUE(date->FirstChild()->MaySortChildren());
    // Kind 7 carries the name class of a range, so a numeric group makes
    // its variable numeric too.
    EXPECT_TRUE(date->MaySortChildren());
}

// At 78 bytes the name reads without a message. At 79 the label is still whole, but a missing
// comma is reported, and the node is returned all the same.
TEST_F(VarHeader, NameOf78BytesIsWholeAnd79BytesRunsIntoTheComma)
{
    const std::string name78(78, 'n');
    VAR* root = Read("\"" + name78 + "\",a");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(std::string(root->label), name78);
    EXPECT_TRUE(errors_.texts().empty());

    const std::string name79(79, 'n');
    root = Read("\"" + name79 + "\",a");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(std::string(root->label), name79);
    // The first read left no messages, so this list comes from the second alone.
    EXPECT_EQ(errors_.texts(), (std::vector<std::string>{"\",\" expected"}));
}

// The first child lacks its opening quote and the second its comma. Each gives one message, in
// file order, and both children are still kept under their right names.
TEST_F(VarHeader, MissingQuoteOrCommaIsShownAndReadingGoesOn)
{
    VAR* root = Read("\"r\",a (name\",b \"next\" b)");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(errors_.texts(), (std::vector<std::string>{"\"\"\" expected", "\",\" expected"}));
    EXPECT_EQ(Names(root), (std::vector<std::string>{"name", "next"}));
}

TEST_F(VarHeader, HeaderEndingInsideAListStopsWithTheChildrenRead)
{
    // Files that end inside open lists, at every depth; none may loop.
    const char* const texts[] = {
        "\"r\",a (\"v\",b",
        "\"r\",a (\"v\",b (\"x\",b \"y\",b",
        "\"r\",a (\"v\",b (\"x\",b) ",
        "\"r\",a (",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // The messages of the previous text would otherwise still be there and could satisfy the
        // checks for this one.
        errors_.clear();
        VAR* root = Read(text);
        ASSERT_NE(root, nullptr);
        ASSERT_FALSE(errors_.texts().empty());
        // Only the last message is fixed; others may come before it.
        EXPECT_EQ(errors_.texts().back(), "The variable header ends inside a list of values.");
    }
    // Two lists are open when this text ends. The values already read, "x" and "y", must stay
    // attached to "v".
    VAR* root = Read("\"r\",a (\"v\",b (\"x\",b \"y\",b");
    ASSERT_EQ(root->childCount, 1);
    EXPECT_EQ(Names(root->FirstChild()), (std::vector<std::string>{"x", "y"}));
}

// The 5000 lists are also never closed, so other messages may appear as well; the check therefore
// looks for its message anywhere in the list. A root must still be returned.
TEST_F(VarHeader, DeepNestingIsRefusedInsteadOfRecursingWithoutBound)
{
    std::string text = "\"r\",a";
    for (int i = 0; i < 5000; ++i)
        text += " (\"v\",b";
    VAR* root = Read(text);
    ASSERT_NE(root, nullptr);
    const std::vector<std::string> texts = errors_.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "The variable header nests its values too deeply."),
              texts.end());
}

// Numbers run in file order through all groups of one variable, ignoring case: "Friend" 1,
// "friend" 2, "FRIEND" 3. A name that occurs once gets 0. The count starts afresh for "kin", so
// its "friend" is unique again.
TEST_F(VarHeader, NamesakesAreNumberedWithinTheirVariable)
{
    VAR* root = Read("\"r\",a (\"role\",d (\"group one\",d (\"Friend\",d \"other\",d) \"group two\",d "
                     "(\"friend\",d) \"FRIEND\",d \"Role\",d) \"kin\",d (\"friend\",d))");
    ASSERT_NE(root, nullptr);
    VAR* role = root->FirstChild();
    VAR* one = role->FirstChild();
    VAR* two = one->Next();
    VAR* upper = two->Next();
    VAR* own_name = upper->Next();
    EXPECT_EQ(one->FirstChild()->namesake, 1u);
    EXPECT_EQ(two->FirstChild()->namesake, 2u);
    EXPECT_EQ(upper->namesake, 3u);
    EXPECT_EQ(one->FirstChild()->Next()->namesake, 0u) << "a unique name";
    EXPECT_EQ(role->namesake, 1u) << "the variable's own name counts";
    EXPECT_EQ(own_name->namesake, 2u);
    EXPECT_EQ(role->Next()->FirstChild()->namesake, 0u) << "another variable's values are apart";
}

// The copy is freed on its own at the end of the test, while the original lives until TearDown, so
// the two must not share storage.
TEST_F(VarHeader, CopyHasItsOwnNameAndNoSharedSet)
{
    VAR* root = Read("\"r\",a (\"v\",b,3 4)");
    ASSERT_NE(root, nullptr);
    ABSTREE* copy = ABSTREE::CloneTree(root);
    ASSERT_NE(copy, nullptr);
    VAR* v = static_cast<VAR*>(copy->firstChild);
    EXPECT_STREQ(v->label, "v");
    // Compares the addresses, as the line above has already shown that the text is equal.
    EXPECT_NE(v->label, root->FirstChild()->label);
    EXPECT_EQ(v->textSetOffset, 3);
    EXPECT_EQ(v->FindChildByName("x", false), nullptr);
    // The second argument asks for an exact match of case: "V" finds "v" with false and nothing
    // with true.
    EXPECT_EQ(static_cast<VAR*>(copy)->FindChildByName("V", false), v);
    EXPECT_EQ(static_cast<VAR*>(copy)->FindChildByName("V", true), nullptr);
    // The copy never becomes root_, so neither Read nor TearDown would free it.
    FreeVariableTree(static_cast<VAR*>(copy));
}

} // namespace
