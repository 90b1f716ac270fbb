// Button bars: the reader of "BUTTS.DEF" on small fixtures and on the
// program's own file, the removal of the speech buttons, and a bar in a
// window of its own: clicks, spins, choosers, the repeat of a held button,
// the status button's place, the progress slots' invalidation and the
// pictures of faces and grounds.
#include "core/data_file.h"
#include "core/pool.h"
#include "corpus/settings_paths.h"
#include "platform/gdi.h"
#include "platform/gdi_window.h"
#include "platform/input.h"
#include "shell/button_bar.h"
#include "shell/button_sets.h"
#include "shell/draw_resources.h"
#include "shell/window_kinds.h"
#include "shell/winmain.h"
#include "support/error_double.h"
#include "support/headless_test.h"
#include "support/message_recorder.h"
#include "support/shell_drawing_resources.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// ---- the reader on fixtures ----

struct Section {
    ButtonRecord* records = nullptr;
    int count = 0;
    std::vector<std::string> errors;
    // The destructor also runs when a failed ASSERT leaves the test early. Whoever takes the
    // records over must clear both members first, as ButtonBarWindow::Use does, or they would be
    // freed twice.
    ~Section() { FreeButtonSection(records, count); }
};

// Reads one section from the text as the program reads its file.
void read_section(const std::string& text, const char* name, Section& out, int width = 20, double scale = 1.0)
{
    // The folder and the error double live for this call alone, so what a test wants to look at
    // must be in the section before the function returns.
    TempFolder folder;
    const auto path = folder.write("BUTTS.DEF", text);
    ErrorServiceDouble errors;
    DataFolderPrefix = nullptr;
    std::FILE* file = OpenDataFile(path.string().c_str(), false);
    // A failed ASSERT leaves this helper but not the test that called it. The section then stays
    // empty with a count of 0, which is why the tests check the count before they touch a record.
    ASSERT_NE(file, nullptr);
    out.records = ReadButtonSection(file, name, &out.count, width, scale);
    CloseDataFile();
    out.errors = errors.texts();
}

class ButtonBarReader : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        MakeShellDrawingResources();
    }
    void TearDown() override
    {
        ReleaseShellDrawingResources();
        HeadlessTest::TearDown();
    }
};

TEST_F(ButtonBarReader, ThreeButtonsAndTwoSpacersAreFiveEntries)
{
    Section s;
    read_section("Main 3 ( 0, A, \"one\", 10, -, 8, 1, , \"two\", 11, -, 0, 2, d, \"three\", 12 )", "Main", s,
                 50);
    // The 3 in the text counts buttons alone: the two "-" entries stand in the list but get no
    // record.
    ASSERT_EQ(s.count, 3);
    EXPECT_TRUE(s.errors.empty());
    // Each button 50 wide; the spacers move the next one by 8, and by 4 for 0.
    EXPECT_EQ(s.records[0].x, 0);
    EXPECT_EQ(s.records[1].x, 58);
    // The second button ends at 58 + 50 = 108, and the spacer of 0 adds 4, which gives 112.
    EXPECT_EQ(s.records[2].x, 112);
    EXPECT_EQ(s.records[0].flags, ButtonAuto);
    EXPECT_EQ(s.records[2].flags, ButtonDisabled);
    EXPECT_EQ(s.records[2].command, 12);
}

TEST_F(ButtonBarReader, SpacersAndButtonsScaleTruncated)
{
    Section s;
    read_section("Tree 2 ( 0, , \"a\", 1, -, 8, 1, , \"b\", 2 )", "Tree", s, 20, 1.2);
    ASSERT_EQ(s.count, 2);
    EXPECT_EQ(s.records[1].x, 24 + 9); // 20 x 1.2 = 24, 8 x 1.2 = 9.6 -> 9
}

TEST_F(ButtonBarReader, ACaptionFieldEndsAtItsFirstComma)
{
    Section s;
    read_section("Main 2 ( 0, , \"one, two\", 5, 7, , \"x\", 9 )", "Main", s);
    // The second record is left unchecked: the comma inside the quotes ends the field early, `
    // two"` is taken as the command, and the 5 that was meant as the command is left for whatever
    // is read next.
    ASSERT_GE(s.count, 1);
    // The field is "\"one": its first and last characters go; the rest of
    // the caption is read as the command, which is no number.
    EXPECT_STREQ(s.records[0].tooltip, "on");
    EXPECT_EQ(s.records[0].command, 0);
}

TEST_F(ButtonBarReader, Byte135PartsTooltipAndLabel)
{
    Section s;
    // 0x87 is 135. The escape ends before the "O" because that is no hexadecimal digit; a label
    // beginning with a digit or a letter from A to F would be swallowed into it and would need a
    // split literal.
    read_section("Main 2 ( 0, A, \"Open a query file\x87Open\", 553, 1, , \"No label here\", 554 )", "Main",
                 s);
    ASSERT_EQ(s.count, 2);
    EXPECT_STREQ(s.records[0].tooltip, "Open a query file");
    ASSERT_NE(s.records[0].label, nullptr);
    EXPECT_STREQ(s.records[0].label, "Open");
    EXPECT_STREQ(s.records[1].tooltip, "No label here");
    EXPECT_EQ(s.records[1].label, nullptr);
}

TEST_F(ButtonBarReader, AColourChooserWithoutACountGetsTwelveColours)
{
    Section s;
    read_section("Logic 1 ( 30, C, \"Colour\", 450 )", "Logic", s, 17);
    ASSERT_EQ(s.count, 1);
    const ButtonRecord& r = s.records[0];
    // The number of sub-items is packed into the flags word, so the flags of a button with
    // sub-items cannot be compared whole with a single flag.
    ASSERT_EQ(SubItemCount(r.flags), 12);
    ASSERT_NE(r.subItems, nullptr);
    EXPECT_EQ(r.columns, 3);
    // -1 means that no colour is chosen yet, so the first click forward arrives at colour 0.
    EXPECT_EQ(r.colour, -1);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        // The sub-items' commands run on from the chooser's own, from 450 to 461, and their face
        // is the chooser's own face, 30.
        EXPECT_EQ(r.subItems[i].command, 450 + i);
        EXPECT_EQ(r.subItems[i].colour, i);
        EXPECT_EQ(r.subItems[i].face, 30);
        EXPECT_EQ(r.subItems[i].flags, ButtonColour);
        EXPECT_STREQ(r.subItems[i].tooltip, QueryColourNames[i]);
    }
}

TEST_F(ButtonBarReader, SpinsGetLessAndMoreAndAOneSidedOneShowsItsValue)
{
    Section s;
    read_section("TMap 2 ( 30, s, \"Scale\", 746, 31, rs, \"Both\", 800 )", "TMap", s);
    ASSERT_EQ(s.count, 2);
    const ButtonRecord& one = s.records[0];
    ASSERT_EQ(SubItemCount(one.flags), 2);
    EXPECT_EQ(one.subItems[0].face, SpinLessFace);
    // The two halves take the numbers after the spin's own: 746 gives 747 for less and 748 for
    // more.
    EXPECT_EQ(one.subItems[0].command, 747);
    EXPECT_EQ(one.subItems[1].face, SpinMoreFace);
    EXPECT_EQ(one.subItems[1].command, 748);
    EXPECT_EQ(one.subItems[0].flags & ButtonAuto, ButtonAuto);
    EXPECT_STREQ(one.tooltip, "Scale: ");
    ASSERT_NE(one.label, nullptr);
    // "Scale: " has seven characters, so the label points at the end of the tooltip's text. A
    // value written there shows as the label and completes the tooltip at once, as in "Scale: 1".
    // The label is no block of its own and must not be freed.
    EXPECT_EQ(one.label, one.tooltip + 7);
    // With both sides the button has no value to show.
    EXPECT_EQ(s.records[1].label, nullptr);
    EXPECT_STREQ(s.records[1].tooltip, "Both");
}

TEST_F(ButtonBarReader, AChooserListsItsSubItemsInBrackets)
{
    Section s;
    read_section("Tree 2 ( 2, 3, \"Orientation\", 706, ( 2, , \"Left\", 706, 3, x, \"Right\", 707, 4, , "
                 "\"Top\", 708 ),"
                 " 9, , \"After\", 900 )",
                 "Tree", s);
    ASSERT_EQ(s.count, 2);
    const ButtonRecord& r = s.records[0];
    // In the flags field a number gives the count of sub-items, and their list follows the command
    // in brackets.
    ASSERT_EQ(SubItemCount(r.flags), 3);
    EXPECT_STREQ(r.subItems[1].tooltip, "Right");
    EXPECT_EQ(r.subItems[1].command, 707);
    EXPECT_EQ(r.subItems[1].flags, 0u); // a sub-item's flags field is not read
    EXPECT_EQ(s.records[1].face, 9);
    // The sub-items take no room in the bar: the next button stands one width of 20 further on, as
    // after a plain button.
    EXPECT_EQ(s.records[1].x, 20);
    EXPECT_TRUE(s.errors.empty());
}

TEST_F(ButtonBarReader, AWrongSectionNameIsNamedAndTheSectionReadAllTheSame)
{
    Section s;
    read_section("Mian 1 ( 0, , \"a\", 1 )", "Main", s);
    // The wrong name is reported but does not stop the reader, so a misspelt section still gives
    // its buttons.
    EXPECT_EQ(s.count, 1);
    ASSERT_EQ(s.errors.size(), 1u);
    EXPECT_EQ(s.errors[0], "`Main' expected");
}

TEST_F(ButtonBarReader, AMissingBracketIsNamed)
{
    Section s;
    read_section("Main 1 0, , \"a\", 1 )", "Main", s);
    EXPECT_EQ(s.count, 1);
    // The first error is the one pinned down; further ones after it would not fail the test.
    ASSERT_FALSE(s.errors.empty());
    EXPECT_EQ(s.errors[0], "\"(\" expected");
}

TEST_F(ButtonBarReader, LongCaptionsAndDamagedCountsAreCutAndTheSectionNamed)
{
    struct Case {
        const char* name;
        std::string text;
        int count;
        std::string tooltip; // of the first record
        std::string message;
    };
    const std::string long_caption(40, 'x');
    // A spin's caption is cut at 29 characters, not 31, because ": " is put after it: 29 + 2 = 31
    // again. A count that is too high gives the entries that were found, 2 of 5, and a negative
    // one gives none.
    const Case cases[] = {
        {"caption over 31", "Main 1 ( 0, , \"" + long_caption + "\", 1 )", 1, std::string(31, 'x'),
         "A caption of the button set `Main' is too long and was cut."},
        {"spin caption over 29", "Main 1 ( 0, r, \"" + long_caption + "\", 1 )", 1,
         std::string(29, 'x') + ": ", "A caption of the button set `Main' is too long and was cut."},
        {"fewer entries than the count", "Main 5 ( 0, , \"a\", 1, 1, , \"b\", 2 )", 2, "a",
         "A count of the button set `Main' is damaged; the set was read as far as it goes."},
        {"a negative count", "Main -3 ( )", 0, "",
         "A count of the button set `Main' is damaged; the set was read as far as it goes."},
        {"too many sub-items", "Main 1 ( 0, 9999, \"a\", 1, ( 1, , \"b\", 2 ) )", 1, "a",
         "A count of the button set `Main' is damaged; the set was read as far as it goes."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Section s;
        read_section(c.text, "Main", s);
        EXPECT_EQ(s.count, c.count);
        // The negative count leaves no record whose tooltip could be read.
        if (c.count > 0) {
            EXPECT_EQ(std::string(s.records[0].tooltip), c.tooltip);
        }
        // The message is searched for among all the errors, so a case may report others as well.
        EXPECT_NE(std::find(s.errors.begin(), s.errors.end(), c.message), s.errors.end());
    }
    // A chooser that says more sub-items than it lists keeps those it lists.
    Section s;
    read_section("Main 1 ( 0, 5, \"a\", 1, ( 1, , \"b\", 2 ) )", "Main", s);
    ASSERT_EQ(s.count, 1);
    // The count in the flags must come down from 5 to the one sub-item read, because loops over
    // the sub-items take SubItemCount as their end.
    EXPECT_EQ(SubItemCount(s.records[0].flags), 1);
}

// ---- the program's own file ----

class ButtonSetsFile : public ButtonBarReader {
protected:
    void SetUp() override
    {
        ButtonBarReader::SetUp();
        // The old pointer is kept aside and put back in TearDown. The copy made here belongs to
        // the fixture, which gives it to FreeBlock before the old pointer returns.
        saved_ = SupportFolder;
        SupportFolder = DupString((std::string(VORLAN_SOURCE_DIR) + "/sample/kavdata").c_str());
    }
    void TearDown() override
    {
        FreeButtonSets();
        DataFolderPrefix = nullptr;
        FreeBlock(SupportFolder);
        SupportFolder = saved_;
        ButtonBarReader::TearDown();
    }
    // Gives the first button whose face is the key, or null when there is none. Sub-items are not
    // searched, so a key that stands only inside a chooser is not found.
    static const ButtonRecord* find(const ButtonSet& set, int key)
    {
        for (int i = 0; i < set.count; ++i)
            if (set.records[i].face == key)
                return &set.records[i];
        return nullptr;
    }
    char* saved_ = nullptr;
};

TEST_F(ButtonSetsFile, OursLoadsAllTenSectionsSilently)
{
    ErrorServiceDouble errors;
    LoadButtonSets();
    // The text after << is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(errors.texts().empty()) << errors.texts().front();
    // The names stand in the order of ButtonSets, which the other tests index through constants
    // such as MainButtonSet. A section moved in one place must move in the other.
    const char* names[ButtonSetCount] = {"Main",    "Tree",    "Tview",     "TMap",  "CorpusMap",
                                         "Project", "Lexicon", "Structary", "Logic", "DLogic"};
    for (int i = 0; i < ButtonSetCount; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_STREQ(ButtonSets[i].name, names[i]);
        EXPECT_GT(ButtonSets[i].count, 0);
    }
    EXPECT_EQ(ButtonSets[NodeLogicButtonSet].count, 8);
}

TEST_F(ButtonSetsFile, EveryCommandIsOneTheWindowsHandleAndEveryNamedKeyCarriesItsCommand)
{
    LoadButtonSets();
    // The commands of the frame, the query window, the tree windows and the
    // maps that a button may send.
    std::set<int> known = {
        549, 550, 552, 553, 554, 541, 543, 544, 563, 564, 565, 566, 569, 560, 561, 567, 571, 572, 574,
        575, 577, 578, 579, 580, 581, 584, 600, 601, 602, 603, 604, 605, 606, 607, 608, 609, 619, 620,
        621, 622, 623, 624, 625, 628, 632, 633, 635, 640, 644, 675, 676, 677, 701, 702, 703, 704, 710,
        719, 721, 722, 723, 724, 727, 740, 741, 742, 743, 745, 747, 748, 752, 753, 754, 755, 756, 757,
        758, 759, 760, 761, 762, 763, 765, 766, 767, 768, 769, 770, 771, 772, 773, 774, 775, 776, 781,
        782, 783, 784, 785, 786, 787, 788, 789, 790, 706, 707, 708, 709, 711, 712, 713, 714, 715, 731,
        732, 733, 734, 735, 736, 737, 746, 728, 729, 800, 801, 802, 804, 805, 806};
    // The twelve colours of a chooser send 450 to 461, one number for each.
    for (int c = 450; c < 462; ++c)
        known.insert(c);
    // Gathers the commands a button can send. A chooser gives its own and those of its sub-items;
    // a number that comes twice does no harm, as each is merely looked up in the set.
    auto commands_of = [](const ButtonRecord& r, std::vector<int>& out) {
        const int n = r.subItems ? SubItemCount(r.flags) : 0;
        // A spin's own number is left out because its halves send the two after it: 746 stands for
        // 747 and 748.
        if (IsSpinButton(r.flags)) {
            out.push_back(r.command + 1);
            out.push_back(r.command + 2);
            return;
        }
        out.push_back(r.command);
        for (int k = 0; k < n; ++k)
            out.push_back(r.subItems[k].command);
    };
    for (int s = 0; s < ButtonSetCount; ++s)
        for (int i = 0; i < ButtonSets[s].count; ++i) {
            std::vector<int> commands;
            commands_of(ButtonSets[s].records[i], commands);
            for (int c : commands)
                EXPECT_TRUE(known.count(c))
                    << ButtonSets[s].name << " key " << ButtonSets[s].records[i].face << " sends " << c;
        }
    // The keys the windows address, with the command each must carry.
    struct Key {
        // The command here is the one in the record itself, which for a spin differs from the ones
        // its halves send.
        int set, key, command;
    };
    const Key keys[] = {
        {MainButtonSet, 12, 563},      {MainButtonSet, 8, 565},       {QueryButtonSet, 20, 677},
        {QueryButtonSet, 30, 746},     {QueryButtonSet, 54, 735},     {QueryButtonSet, 58, 727},
        {QueryButtonSet, 118, 800},    {QueryButtonSet, 119, 804},    {QueryButtonSet, 32, 676},
        {QueryButtonSet, 43, 701},     {QueryButtonSet, 44, 703},     {QueryButtonSet, 45, 702},
        {QueryButtonSet, 46, 704},     {QueryButtonSet, 50, 721},     {QueryButtonSet, 53, 771},
        {QueryButtonSet, 68, 752},     {QueryButtonSet, 70, 754},     {QueryButtonSet, 97, 765},
        {QueryButtonSet, 98, 766},     {QueryButtonSet, 100, 768},    {QueryButtonSet, 101, 767},
        {QueryButtonSet, 49, 769},     {QueryButtonSet, 108, 770},    {TreeButtonSet, 23, 600},
        {TreeButtonSet, 21, 601},      {TreeButtonSet, 22, 602},      {TreeButtonSet, 25, 603},
        {TreeButtonSet, 26, 606},      {TreeButtonSet, 27, 607},      {TreeButtonSet, 28, 608},
        {TreeButtonSet, 38, 604},      {TreeButtonSet, 24, 605},      {TreeButtonSet, 35, 620},
        {TreeButtonSet, 37, 622},      {TreeButtonSet, 39, 623},      {TreeButtonSet, 41, 624},
        {TreeButtonSet, 61, 628},      {TreeButtonSet, 62, 640},      {TreeButtonSet, 63, 625},
        {TreeButtonSet, 40, 609},      {TreeButtonSet, 30, 748},      {TreeButtonSet, 31, 747},
        {TreeButtonSet, 33, 740},      {TreeButtonSet, 1, 745},       {TreeViewButtonSet, 0, 635},
        {TreeViewButtonSet, 16, 741},  {TreeViewButtonSet, 109, 644}, {TreeViewButtonSet, 44, 703},
        {TreeViewButtonSet, 70, 754},  {LogicButtonSet, 7, 571},      {LogicButtonSet, 8, 572},
        {LogicButtonSet, 1, 574},      {LogicButtonSet, 5, 578},      {LogicButtonSet, 16, 579},
        {LogicButtonSet, 15, 600},     {LogicButtonSet, 11, 580},     {LogicButtonSet, 18, 581},
        {LogicButtonSet, 30, 450},     {NodeLogicButtonSet, 1, 574},  {NodeLogicButtonSet, 5, 578},
        {NodeLogicButtonSet, 7, 571},  {NodeLogicButtonSet, 8, 572},  {NodeLogicButtonSet, 11, 580},
        {NodeLogicButtonSet, 16, 579},
    };
    for (const Key& k : keys) {
        const ButtonRecord* r = find(ButtonSets[k.set], k.key);
        // The record is read in the next line, so a missing key has to end the test here.
        ASSERT_NE(r, nullptr) << ButtonSets[k.set].name << " key " << k.key;
        EXPECT_EQ(r->command, k.command) << ButtonSets[k.set].name << " key " << k.key;
    }
    // The four map sets stand next to each other from MapButtonSetFirst on, and each must hold all
    // the keys of the inner list.
    for (int map = MapButtonSetFirst; map < MapButtonSetFirst + 4; ++map)
        for (int key : {23, 48, 55, 107, 110, 111, 112, 113})
            EXPECT_NE(find(ButtonSets[map], key), nullptr) << ButtonSets[map].name << " key " << key;
    // The search button is the status button; the colour chooser is the logic panels'.
    EXPECT_TRUE(find(ButtonSets[MainButtonSet], SearchButtonKey)->flags & ButtonStatus);
    EXPECT_TRUE(find(ButtonSets[LogicButtonSet], ColourButtonKey)->flags & ButtonColour);
}

TEST_F(ButtonSetsFile, TheToolbarSetsLeaveRoomForTheControlsOfTheirModes)
{
    LoadButtonSets();
    // The controls' spans (x to x + width, grown by the field frames' 2 pixels).
    struct Room {
        // The spans are in pixels before scaling; the check below multiplies them by the toolbar's
        // scale.
        int set, from, to;
    };
    const Room rooms[] = {
        {TreeButtonSet, 83, 242},          {TreeViewButtonSet, 83, 242},
        {MapButtonSetFirst, 102, 235},     {MapButtonSetFirst, 258, 338},
        {MapButtonSetFirst + 1, 62, 195},  {MapButtonSetFirst + 1, 431, 511},
        {MapButtonSetFirst + 2, 129, 231}, {MapButtonSetFirst + 3, 109, 189},
    };
    // Buttons and controls both stand at their places times the scale.
    const double scale = ToolbarButtonScale();
    // The width is cut to a whole number, as the reader cuts it when it places the buttons.
    const int width = static_cast<int>(ToolbarButtonWidth * scale);
    for (const Room& room : rooms)
        for (int i = 0; i < ButtonSets[room.set].count; ++i) {
            const int x = ButtonSets[room.set].records[i].x;
            // A button is clear if it ends at or before the span or begins at or after its end.
            // With a width of 20 and a scale of 1, one at 63 just fits before a span from 83, and
            // one at 64 does not.
            EXPECT_TRUE(x + width <= room.from * scale || x >= room.to * scale)
                << ButtonSets[room.set].name << " key " << ButtonSets[room.set].records[i].face << " at "
                << x;
        }
}

TEST_F(ButtonSetsFile, TheSpeechButtonsGoAndTheLaterOnesCloseTheGap)
{
    LoadButtonSets();
    ButtonSet& set = ButtonSets[QueryButtonSet];
    const int before = set.count;
    int first = 0;
    // The search relies on the query set holding the first speech button; its place is needed for
    // everything measured below.
    while (set.records[first].face != FirstSpeechButtonKey)
        ++first;
    // The distance covers the five buttons with any spacers between them, so the button after them
    // must land exactly where the first speech button stood. It and the two values below are taken
    // before the call, because the call changes the records.
    const int room = set.records[first + 5].x - set.records[first].x;
    const int after_x = set.records[first + 5].x;
    const int after_face = set.records[first + 5].face;
    RemoveExtraMainButtons();
    EXPECT_EQ(set.count, before - 5);
    EXPECT_EQ(set.records[first].face, after_face);
    EXPECT_EQ(set.records[first].x, after_x - room);
    for (int i = 0; i < set.count; ++i) {
        EXPECT_NE(set.records[i].face, FirstSpeechButtonKey);
        // A label points into the tooltip of its own record. When records move up to close the
        // gap, a label pointer carried over unchanged could still point at the text of the place
        // it came from.
        if (set.records[i].label) {
            EXPECT_TRUE(set.records[i].label >= set.records[i].tooltip &&
                        set.records[i].label < set.records[i].tooltip + ButtonTextSize);
        }
    }
    // A second call finds no speech buttons and changes nothing.
    RemoveExtraMainButtons();
    EXPECT_EQ(set.count, before - 5);
}

TEST_F(ButtonBarReader, ASetWithoutTheSpeechButtonsIsLeftAlone)
{
    struct Case {
        const char* name;
        const char* text;
    };
    // The second set does have the first speech button, but the set ends after four. The removal
    // takes five or nothing, so both sets must keep their count.
    const Case cases[] = {
        {"no key 100", "TMap 3 ( 1, , \"a\", 1, 2, , \"b\", 2, 3, , \"c\", 3 )"},
        {"key 100 and three after it",
         "TMap 4 ( 100, , \"a\", 1, 97, , \"b\", 2, 98, , \"c\", 3, 99, , \"d\", 4 )"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Section s;
        read_section(c.text, "TMap", s);
        // The global set borrows the section's records. It is emptied again below, before the
        // section frees them at the end of the round, so that it never points at freed records.
        ButtonSets[QueryButtonSet] = ButtonSet{s.records, s.count, {}};
        RemoveExtraMainButtons();
        EXPECT_EQ(ButtonSets[QueryButtonSet].count, s.count);
        ButtonSets[QueryButtonSet] = ButtonSet{};
    }
}

TEST(CountCommonTail, CountsEqualCharactersFromTheEnds)
{
    struct Case {
        const char* a;
        const char* b;
        int tail;
        int length;
    };
    // " left" gives a tail of 5 out of 9 characters. For the pair of unequal length the reported
    // length is 11, that of the first text, and not 12; a null or empty first text gives 0 for
    // both results.
    const Case cases[] = {
        {"1:23 left", "1:22 left", 5, 9}, {"abc", "abc", 3, 3}, {"", "abc", 0, 0},
        {nullptr, "abc", 0, 0},           {"xbc", "abc", 2, 3}, {"9 min total", "10 min total", 10, 11},
    };
    for (const Case& c : cases) {
        // Starting at -1 shows up a call that leaves the length unwritten, which a start at 0
        // would hide in the null and empty cases.
        int length = -1;
        EXPECT_EQ(CountCommonTail(c.a, c.b, &length), c.tail) << (c.a ? c.a : "null") << " / " << c.b;
        EXPECT_EQ(length, c.length);
    }
}

// ---- a bar in a window of its own ----

ButtonBar g_bar;

// Stands for a window that owns a bar: it paints the bar and passes timer and mouse messages on to
// it. The bar is a global because the handler is a plain function and gets nothing but the window
// and the message.
std::optional<LRESULT> host_handler(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            ButtonBar::Paint(&g_bar, dc);
            EndPaint(window, &ps);
            return 0;
        }
        // Returning 1 says that the ground is already dealt with, so the drawing is left to the
        // bar's Paint.
        case WM_ERASEBKGND: return 1;
        // The release of a mouse button is not among the messages passed on. The bar finds out
        // about it at its next timer tick, so the tests below let 200 ms pass after a release
        // before they look.
        case WM_TIMER:
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN: return ButtonBar::OnMessage(&g_bar, message, wparam, lparam);
        default: return std::nullopt;
    }
}

class ButtonBarWindow : public ButtonBarReader {
protected:
    void SetUp() override
    {
        ButtonBarReader::SetUp();
        RegisterRecorderClasses();
        // Taken before the windows and the bar exist and compared after they are gone, so that
        // whatever they made must have been freed by then.
        objects_ = GdiLiveObjectCount();
        target_ = CreateRecorder("target", WS_OVERLAPPED, 0, 0, 50, 50);
        host_ = CreateRecorder("host", WS_POPUP | WS_VISIBLE, 100, 100, 400, 70, nullptr, 0, host_handler);
        ButtonBar::Create(&g_bar, host_, target_, 202, 200, 212, 20, 20, 122, 2, 1.0);
    }
    void TearDown() override
    {
        // The bar goes first because it still points to the records and the host window freed
        // after it.
        ButtonBar::Destroy(&g_bar);
        FreeButtonSection(records_, count_);
        DestroyWindow(host_);
        DestroyWindow(target_);
        EXPECT_EQ(GdiLiveObjectCount(), objects_) << "a drawing object outlived its bar";
        EXPECT_EQ(platform::HeadlessBackend::timer_count(), 0u) << "a timer outlived its bar";
        ButtonBarReader::TearDown();
    }
    // Reads a bar's text and gives the records to the fixture, which frees them in TearDown. It is
    // meant to be called once in a test, because a second call would overwrite the pointer to the
    // first records.
    void Use(const std::string& text)
    {
        Section s;
        // The errors gathered in the section are not looked at, so a slip in a text shows only
        // through a bar that behaves wrongly.
        read_section(text, nullptr, s);
        records_ = s.records;
        count_ = s.count;
        // The bar and the fixture now hold these records, and the section's destructor would free
        // them when this function ends.
        s.records = nullptr;
        s.count = 0;
        ButtonBar::SetButtons(&g_bar, records_, count_);
        headless().pump();
    }
    // The commands the target was sent or posted, in order.
    std::vector<int> Commands()
    {
        // Posted commands reach the log only when the queue is worked off. The log is not emptied
        // here, so within a test the list grows from one call to the next.
        headless().pump();
        std::vector<int> out;
        for (const LoggedMessage& m : MessageLog::instance().entries())
            if (m.window == target_ && m.message == WM_COMMAND)
                out.push_back(static_cast<int>(LOWORD(m.wparam)));
        return out;
    }
    // A whole click, press and release, sent through the host window's messages, where
    // ButtonBar::Click is called directly. Buttons are 20 wide, so 5 hits the first and 25 a
    // second one that follows without a gap.
    void Click(int x, platform::MouseButton button = platform::MouseButton::Left)
    {
        headless().click(host_, POINT{x, 10}, button);
        headless().pump();
    }

    HWND host_ = nullptr;
    HWND target_ = nullptr;
    ButtonRecord* records_ = nullptr;
    int count_ = 0;
    int objects_ = 0;
};

TEST_F(ButtonBarWindow, AClickOnADisabledButtonOrAGapGivesMinusOneAndPostsNothing)
{
    // The disabled button covers 0 to 19, the gap 20 to 29 and the second button 30 to 49, so 5,
    // 25 and 35 hit one each and 200 lies beyond them.
    Use("Bar 2 ( 0, d, \"off\", 100, -, 10, 1, , \"on\", 101 )");
    EXPECT_EQ(ButtonBar::Click(&g_bar, 5, true), -1);   // disabled
    EXPECT_EQ(ButtonBar::Click(&g_bar, 25, true), -1);  // the gap
    EXPECT_EQ(ButtonBar::Click(&g_bar, 200, true), -1); // past the last button
    Click(5);
    Click(25);
    EXPECT_TRUE(Commands().empty());
    Click(35);
    EXPECT_EQ(Commands(), std::vector<int>({101}));
}

TEST_F(ButtonBarWindow, SpinsGoUpOnTheLeftButtonAndDownOnTheRightHeldAtTheirEnds)
{
    Use("Bar 1 ( 30, s, \"Scale\", 746 )");
    ButtonRecord* spin = &records_[0];
    // The button text has no field for the maximum, so the test sets it, low enough that a single
    // click from 1 reaches it.
    spin->maximum = 2;
    ButtonBar::SetSpinValue(&g_bar, spin, 1);
    EXPECT_STREQ(spin->label, "1");
    EXPECT_STREQ(spin->tooltip, "Scale: 1");
    struct Step {
        bool left;
        int command;
        const char* value;
    };
    // The last row shows that a half disabled at its end comes back: after the way down from 2,
    // More works again from 0.
    const Step steps[] = {
        {true, 748, "2"},  {true, -1, "2"},                     // More is disabled at the maximum
        {false, 747, "1"}, {false, 747, "0"}, {false, -1, "0"}, // Less at 0
        {true, 748, "1"},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(ButtonBar::Click(&g_bar, 5, s.left), s.command);
        EXPECT_STREQ(spin->label, s.value);
        // A direct call has no mouse release after it, so the half that went down is let go by
        // hand before the next click.
        ButtonBar::ReleaseHeldButtons(&g_bar, false);
    }
    // The direct clicks started the repeat. The timer and the flag are cleared here so that
    // neither outlasts the test; the bar is a global, and TearDown expects no timers.
    KillTimer(host_, RepeatTimer);
    g_bar.repeating = false;
}

TEST_F(ButtonBarWindow, AHeldSpinRepeatsEvery200MsOfVirtualTimeUntilReleased)
{
    Use("Bar 1 ( 30, s, \"Scale\", 746 )");
    // A maximum of 9 lies well above the four steps made here, so the repeat ends because of the
    // release and not at the limit.
    records_[0].maximum = 9;
    ButtonBar::SetSpinValue(&g_bar, &records_[0], 0);
    // The mouse works in screen coordinates: the host stands at 100, 100, so the point 5, 10
    // inside it becomes 105, 110.
    const POINT at = platform::HeadlessBackend::to_screen(host_, POINT{5, 10});
    headless().mouse_move(at);
    // Only the press is sent, so the button stays held until the release further down.
    headless().mouse_button(platform::MouseButton::Left, true, at);
    headless().pump();
    EXPECT_EQ(Commands(), std::vector<int>({748}));
    EXPECT_TRUE(records_[0].subItems[1].flags & ButtonDown);
    // The press sends the first command at once. Nothing may follow at 199 ms, the second comes at
    // 200, and 400 ms more bring two further ones: four commands and a value of 4.
    headless().advance(199);
    EXPECT_EQ(Commands().size(), 1u);
    headless().advance(1);
    EXPECT_EQ(Commands().size(), 2u);
    headless().advance(400);
    EXPECT_EQ(Commands(), std::vector<int>({748, 748, 748, 748}));
    EXPECT_STREQ(records_[0].label, "4");
    headless().mouse_button(platform::MouseButton::Left, false, at);
    headless().pump();
    // The tick after the release lets the button up and ends the repeat without sending a fifth
    // command. The 1000 ms after it would have held five more ticks.
    headless().advance(200);
    EXPECT_EQ(Commands().size(), 4u);
    EXPECT_FALSE(records_[0].subItems[1].flags & ButtonDown);
    EXPECT_FALSE(g_bar.repeating);
    headless().advance(1000);
    EXPECT_EQ(Commands().size(), 4u);
}

TEST_F(ButtonBarWindow, AnAutoButtonIsDownWhileHeldAndUpAfter)
{
    Use("Bar 1 ( 0, A, \"Hold\", 10 )");
    const POINT at = platform::HeadlessBackend::to_screen(host_, POINT{5, 10});
    headless().mouse_move(at);
    headless().mouse_button(platform::MouseButton::Left, true, at);
    headless().pump();
    // A button's own state is kept in the bar's states, while that of a sub-item is kept in the
    // flags of its record.
    EXPECT_TRUE(g_bar.states[0] & ButtonDown);
    headless().advance(400); // held: no repeat without sub-items
    EXPECT_EQ(Commands(), std::vector<int>({10}));
    headless().mouse_button(platform::MouseButton::Left, false, at);
    headless().pump();
    headless().advance(200);
    EXPECT_FALSE(g_bar.states[0] & ButtonDown);
}

TEST_F(ButtonBarWindow, ChoosersCycleThroughTheirEnabledSubItemsBothWays)
{
    Use("Bar 2 ( 30, C, \"Colour\", 450, 2, 3, \"Way\", 706, ( 2, , \"L\", 706, 3, , \"R\", 707, 4, , \"T\", "
        "708 ) )");
    std::vector<int> colours;
    // The first click goes from no colour to colour 0. The twelfth reaches 461, and the thirteenth
    // wraps round to 450.
    for (int i = 0; i < 13; ++i)
        colours.push_back(ButtonBar::Click(&g_bar, 5, true));
    const std::vector<int> expected = {450, 451, 452, 453, 454, 455, 456, 457, 458, 459, 460, 461, 450};
    EXPECT_EQ(colours, expected);
    EXPECT_EQ(records_[0].colour, 0);
    // Going back from colour 0 wraps round to the last one, 11, whose command is 450 + 11 = 461.
    EXPECT_EQ(ButtonBar::Click(&g_bar, 5, false), 461); // the right button goes back
    // The chooser's face and tooltip are its sub-item's; a disabled one is passed over.
    records_[1].subItems[1].flags |= ButtonDisabled;
    EXPECT_EQ(ButtonBar::Click(&g_bar, 25, true), 708); // from "L" over "R" to "T"
    EXPECT_EQ(records_[1].face, 4);
    EXPECT_STREQ(records_[1].tooltip, "T");
    // Choosing a sub-item must also let the former one up, so that the mark stays with the current
    // choice.
    EXPECT_TRUE(records_[1].subItems[2].flags & ButtonDown);
    EXPECT_FALSE(records_[1].subItems[0].flags & ButtonDown);
    // Face 3 is the disabled "R": the owner is found whether or not the sub-item can be chosen.
    EXPECT_EQ(ButtonBar::FindOwnerOfSubItem(&g_bar, 3), &records_[1]);
}

TEST_F(ButtonBarWindow, TheColourButtonWithoutASelectionReadsColour)
{
    Use("Bar 1 ( 30, C, \"Colour\", 450 )");
    ButtonBar::SelectColourItem(&g_bar, 4, true);
    EXPECT_EQ(records_[0].colour, 4);
    // The button takes over the command of the chosen colour, 450 + 4 = 454, as well as its name.
    EXPECT_EQ(records_[0].command, 454);
    EXPECT_STREQ(records_[0].tooltip, QueryColourNames[4]);
    // A colour below zero ends as -1, whatever its value, and brings back the caption from the
    // file. The false disables the button in the same call.
    ButtonBar::SelectColourItem(&g_bar, -2, false);
    EXPECT_STREQ(records_[0].tooltip, "Colour");
    EXPECT_EQ(records_[0].colour, -1);
    EXPECT_TRUE(g_bar.states[0] & ButtonDisabled);
}

TEST_F(ButtonBarWindow, StatesByKeyEnablePressAndFindSubItems)
{
    Use("Bar 2 ( 5, , \"a\", 1, 6, 2, \"b\", 2, ( 7, , \"c\", 3, 8, , \"d\", 4 ) )");
    EXPECT_EQ(ButtonBar::EnableButton(&g_bar, 5, false), &records_[0]);
    EXPECT_TRUE(g_bar.states[0] & ButtonDisabled);
    EXPECT_EQ(records_[0].flags & ButtonDisabled, 0u); // the record is shared: the state is the bar's
    // Key 8 belongs to a sub-item, which has no entry in the bar's states, so here the flag does
    // go into the record.
    EXPECT_EQ(ButtonBar::EnableButton(&g_bar, 8, false), &records_[1].subItems[1]);
    EXPECT_TRUE(records_[1].subItems[1].flags & ButtonDisabled);
    EXPECT_EQ(ButtonBar::EnableButton(&g_bar, 99, false), nullptr);
    ButtonBar::SetButtonPressed(&g_bar, 5, true, false);
    // The button was disabled above: pressing it in this way also takes the disabled bit off.
    EXPECT_EQ(g_bar.states[0] & (ButtonDown | ButtonDisabled), ButtonDown);
    ButtonBar::SetPressedBit(&g_bar, 5, true);
    // Given true for a button that is down, SetPressedBit leaves it up, so its flag must not be
    // read like that of SetButtonPressed.
    EXPECT_EQ(g_bar.states[0] & ButtonDown, 0u);
    ButtonBar::EnableAll(&g_bar, false);
    // The bit survives the AND only if both buttons have it.
    EXPECT_TRUE((g_bar.states[0] & g_bar.states[1] & ButtonDisabled) != 0);
}

TEST_F(ButtonBarWindow, TheStatusButtonStandsAtTheRightLimitButFourPixelsAfterTheButtonBefore)
{
    Use("Bar 3 ( 0, , \"a\", 1, 1, , \"b\", 2, 12, AR, \"Start\", 563 )");
    ASSERT_EQ(g_bar.status, &records_[2]);
    // The last number is the right limit, and the button ends there: 300 - 20 = 280.
    ButtonBar::SetPosition(&g_bar, 0, 0, 300);
    EXPECT_EQ(records_[2].x, 280);
    // Standing at the limit would give 50 - 20 = 30, on top of the second button. The rule of four
    // pixels after the end at 40 wins, and the button then reaches past the limit.
    ButtonBar::SetPosition(&g_bar, 0, 0, 50);
    EXPECT_EQ(records_[2].x, 44); // the last button ends at 40
    // Places are counted from the bar's own left edge. With the bar at 10 the same limit gives 300
    // - 10 - 20 = 270.
    ButtonBar::SetPosition(&g_bar, 10, 0, 300);
    EXPECT_EQ(records_[2].x, 270);
    // It reads "Start" as its caption's tooltip, and the label after the line end.
    EXPECT_STREQ(records_[2].tooltip, "Start QTF Search");
    ASSERT_NE(records_[2].label, nullptr);
    EXPECT_STREQ(records_[2].label, "Start!");
}

TEST_F(ButtonBarWindow, ASlotTextInvalidatesOnlyWhatChangedAtItsLeft)
{
    Use("Bar 2 ( 0, , \"a\", 1, 12, AR, \"Start\", 563 )");
    g_bar.bevel = 4;
    ButtonBar::SetPosition(&g_bar, 0, 0, 300);
    // The slot lies between the first button, which ends at 20, and the status button at 280. The
    // bevel set above enters its top, so it must be set before this call.
    const RECT slot = ButtonBar::SlotRect(&g_bar, 1);
    EXPECT_EQ(slot.left, 21);
    EXPECT_EQ(slot.right, 277);
    EXPECT_EQ(slot.top, 29 + 4 + 1);
    EXPECT_EQ(slot.bottom - slot.top, 20);
    struct Case {
        const char* text;
        int keep; // pixels kept at the right
    };
    // The rows build on each other, as each text is compared with the one the row before left in
    // the slot. In the second row ten characters at 5 pixels less 4 make 46, so the update ends at
    // 277 - 46 = 231.
    const Case cases[] = {
        {"2 mins, 5 secs left", 0},          // new: the whole slot
        {"2 mins, 4 secs left", 10 * 5 - 4}, // " secs left" stays
        {"2 mins, 4 secs left", -1},         // unchanged: nothing
        {nullptr, 0},                        // freed: the whole slot
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "null");
        // Clears what the row before left to be painted, so that the update rectangle belongs to
        // this text alone.
        ValidateRect(host_, nullptr);
        ButtonBar::SetSlotText(&g_bar, c.text, 1);
        RECT update{};
        const bool any = GetUpdateRect(host_, &update, FALSE) != FALSE;
        if (c.keep < 0) {
            EXPECT_FALSE(any);
            continue;
        }
        ASSERT_TRUE(any);
        EXPECT_EQ(update.left, slot.left);
        EXPECT_EQ(update.right, slot.right - c.keep);
        EXPECT_EQ(update.top, slot.top);
        EXPECT_EQ(update.bottom, slot.bottom);
        if (c.text)
            EXPECT_STREQ(g_bar.slots[1], c.text);
        else
            EXPECT_EQ(g_bar.slots[1], nullptr);
    }
}

TEST_F(ButtonBarWindow, FacesComeFromTheirRowAndGroundsFromTheirState)
{
    // The three buttons share face 0 and stand at 0, 20 and 40: raised, disabled and down. What
    // differs between them therefore comes from their state.
    Use("Bar 3 ( 0, , \"a\", 1, 0, d, \"b\", 2, 0, D, \"c\", 3 )");
    HDC dc = GetDC(host_);
    ButtonBar::Paint(&g_bar, dc);
    // The raised ground is white at the top left inside its outline, the
    // sunken one dark grey there; a disabled face is the strip's lower row.
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 41, 1), RGB(128, 128, 128));
    HDC strip = g_bar.facesDc;
    bool lower_row_matches = true;
    // The disabled button's face is compared with the strip one face height further down, in
    // column 0. The result is gathered in one flag, so that a wrong picture gives one failure and
    // not one for each pixel.
    for (int y = 0; y < g_bar.faceHeight; ++y)
        for (int x = 0; x < g_bar.faceWidth; ++x)
            lower_row_matches &= GetPixel(dc, 20 + g_bar.faceX + x, g_bar.faceY + y) ==
                                 GetPixel(strip, x, g_bar.faceHeight + y);
    EXPECT_TRUE(lower_row_matches);
    ReleaseDC(host_, dc);
}

TEST_F(ButtonBarWindow, AColourFaceShowsTheColourWhereItsMaskIsWhite)
{
    // The toolbar's strip has its colour swatch at 114.
    Use("Bar 1 ( 114, C, \"Colour\", 450 )");
    ButtonBar::SelectSubItem(&g_bar, &records_[0], 6, true); // red
    ASSERT_NE(g_bar.maskDc, nullptr);
    HDC dc = GetDC(host_);
    ButtonBar::Paint(&g_bar, dc);
    int coloured = 0, white_in_mask = 0;
    // The button's key picks the column of the mask, so face 114 begins at 114 times the face
    // width. Where the mask is white, the painted pixel must have the chosen colour.
    for (int y = 0; y < g_bar.faceHeight; ++y)
        for (int x = 0; x < g_bar.faceWidth; ++x)
            if (GetPixel(g_bar.maskDc, 114 * g_bar.faceWidth + x, y) == RGB(255, 255, 255)) {
                ++white_in_mask;
                coloured += GetPixel(dc, g_bar.faceX + x, g_bar.faceY + y) == QueryColours[6];
            }
    // Without this a mask with no white in it would pass the next line with 0 equal to 0.
    EXPECT_GT(white_in_mask, 0);
    EXPECT_EQ(coloured, white_in_mask);
    ReleaseDC(host_, dc);
}

} // namespace
