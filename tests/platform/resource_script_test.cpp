// The resource script: each kind of resource compiles and loads back through
// the loaders; faults in a script are reported with their lines; damaged
// compiled bytes decode to nothing.
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <map>

using namespace platform;

namespace {
// The map plays the part of the file system: an image statement finds its bytes there under the
// quoted name. With the default empty map no file can be read, which the "missing file" case below
// relies on.
ResourceScriptResult compile(const std::string& text, std::map<std::string, std::vector<BYTE>> files = {})
{
    // This name starts each expected fault, as in "test.rc:2: ...", so the two must change
    // together.
    return CompileResourceScript(text, "test.rc",
                                 [files](const std::string& name) -> std::optional<std::vector<BYTE>> {
                                     // The lambda holds its own copy of the map, so the reader
                                     // does not depend on how long the parameter lives.
                                     auto it = files.find(name);
                                     if (it == files.end())
                                         return std::nullopt;
                                     return it->second;
                                 });
}

TEST(ResourceScript, MenuCompilesWithPopupsSeparatorsAndFlags)
{
    // In a raw string the \t stays a backslash and a letter, so it is the script compiler that has
    // to turn it into the tab expected below.
    auto result = compile(R"(
#define IDM_OPEN 541
301 MENU
BEGIN
    POPUP "&Corpus"
    BEGIN
        MENUITEM "&Open...\tCtrl+O", IDM_OPEN
        MENUITEM SEPARATOR
        MENUITEM "E&xit", 529, GRAYED, CHECKED
    END
    POPUP "&Help", HELP
    {
        MENUITEM "&About", 900
    }
END)");
    // The message is evaluated only when the assertion fails, so a good compile does not call
    // front() on an empty list.
    ASSERT_TRUE(result.ok()) << result.errors.front();
    // While this object lives the loaders find the resources just compiled, so it has to stand
    // before the first load.
    ScopedResourceOverride use(result.resources);
    auto menu = LoadMenuTemplate(301);
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->items.size(), 2u);
    const auto& corpus = menu->items[0];
    EXPECT_EQ(corpus.text, "&Corpus");
    // Flags are compared whole, not masked, so a stray extra bit fails as well as a missing one.
    EXPECT_EQ(corpus.flags, MF_POPUP);
    ASSERT_EQ(corpus.items.size(), 3u);
    EXPECT_EQ(corpus.items[0].text, "&Open...\tCtrl+O");
    EXPECT_EQ(corpus.items[0].id, 541u);
    EXPECT_EQ(corpus.items[1].flags, MF_SEPARATOR);
    EXPECT_EQ(corpus.items[2].flags, MF_GRAYED | MF_CHECKED);
    EXPECT_EQ(menu->items[1].flags, MF_POPUP | MF_HELP);
    EXPECT_EQ(menu->items[1].items[0].id, 900u);
    // An id the script does not define gives an empty result rather than an empty menu.
    EXPECT_FALSE(LoadMenuTemplate(302));
}

TEST(ResourceScript, AcceleratorsTellCharactersFromVirtualKeys)
{
    auto result = compile(R"(
4 ACCELERATORS
BEGIN
    "^C", 100
    "q", 101, ASCII
    "Z", 600, VIRTKEY, CONTROL
    VK_F9, 751, VIRTKEY, CONTROL, SHIFT, ALT, NOINVERT
    "x", 102, VIRTKEY
END)");
    ASSERT_TRUE(result.ok()) << result.errors.front();
    ScopedResourceOverride use(result.resources);
    auto table = LoadAcceleratorTemplate(4);
    ASSERT_TRUE(table);
    // This must stop the test on a mismatch, because the loop below uses the table's size to index
    // the five expected rows.
    ASSERT_EQ(table->size(), 5u);
    // A character key keeps its code: "q" stays lower case, and "^C" becomes 'C' less 64, 67 - 64
    // = 3. With VIRTKEY a letter is stored as its capital, since virtual-key codes of letters are
    // those of the capitals, so "x" is expected as 'X'.
    const struct {
        BYTE flags;
        WORD key, command;
    } expected[] = {
        {0, 3, 100},
        {0, 'q', 101},
        {FVIRTKEY | FCONTROL, 'Z', 600},
        {FVIRTKEY | FCONTROL | FSHIFT | FALT | FNOINVERT, VK_F9, 751},
        {FVIRTKEY, 'X', 102},
    };
    for (size_t i = 0; i < table->size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ((*table)[i].flags, expected[i].flags);
        EXPECT_EQ((*table)[i].key, expected[i].key);
        EXPECT_EQ((*table)[i].command, expected[i].command);
    }
}

TEST(ResourceScript, DialogTakesItsOptionsAndTheDefaultStylesOfEachControl)
{
    auto result = compile(R"(
115 DIALOG 10, 20, 197, 168
STYLE DS_MODALFRAME | WS_POPUP | WS_SYSMENU
CAPTION "Input"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT "&Name:", 10, 5, 5, 40, 8
    EDITTEXT 20, 50, 5, 100, 12, ES_AUTOHSCROLL
    DEFPUSHBUTTON "OK", IDOK, 50, 140, 40, 14
    PUSHBUTTON "Cancel", IDCANCEL, 100, 140, 40, 14, NOT WS_TABSTOP
    CONTROL "", 294, "SCROLLBAR", SBS_HORZ | WS_TABSTOP, 5, 30, 100, 10, WS_EX_CLIENTEDGE
    CONTROL 412, 13, "BorShade", NOT WS_VISIBLE, 0, 0, 10, 10
    ICON 412, -1, 160, 5
END)");
    ASSERT_TRUE(result.ok()) << result.errors.front();
    ScopedResourceOverride use(result.resources);
    auto d = LoadDialogTemplate(115);
    ASSERT_TRUE(d);
    // The STYLE line names only the first three; the CAPTION statement adds WS_CAPTION and the
    // FONT statement adds DS_SETFONT.
    EXPECT_EQ(d->style, DS_MODALFRAME | WS_POPUP | WS_SYSMENU | WS_CAPTION | DS_SETFONT);
    EXPECT_EQ(d->caption, "Input");
    EXPECT_EQ(d->font_size, 8);
    EXPECT_EQ(d->font_face, "MS Sans Serif");
    EXPECT_EQ(d->x, 10);
    EXPECT_EQ(d->cx, 197);
    EXPECT_EQ(d->cy, 168);
    ASSERT_EQ(d->items.size(), 7u);
    // Every control starts from these two, and the styles of its own statement are added. NOT
    // takes a default away again: Cancel loses the WS_TABSTOP a PUSHBUTTON has, and "BorShade"
    // loses WS_VISIBLE, which leaves WS_CHILD alone.
    constexpr DWORD child = WS_CHILD | WS_VISIBLE;
    const struct {
        const char* class_name;
        const char* text;
        // Signed, so that the icon's -1 has to come back as -1 and not as 65535.
        int id;
        DWORD style;
        DWORD ex_style;
    } expected[] = {
        {"STATIC", "&Name:", 10, child | SS_LEFT | WS_GROUP, 0},
        {"EDIT", "", 20, child | ES_LEFT | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0},
        {"BUTTON", "OK", IDOK, child | BS_DEFPUSHBUTTON | WS_TABSTOP, 0},
        {"BUTTON", "Cancel", IDCANCEL, child | BS_PUSHBUTTON, 0},
        {"SCROLLBAR", "", 294, child | SBS_HORZ | WS_TABSTOP, WS_EX_CLIENTEDGE},
        {"BorShade", "", 13, WS_CHILD, 0},
        {"STATIC", "", -1, child | SS_ICON, 0},
    };
    for (size_t i = 0; i < d->items.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& item = d->items[i];
        EXPECT_EQ(item.class_name, expected[i].class_name);
        EXPECT_EQ(item.text, expected[i].text);
        EXPECT_EQ(item.id, expected[i].id);
        EXPECT_EQ(item.style, expected[i].style);
        EXPECT_EQ(item.ex_style, expected[i].ex_style);
    }
    // A number in place of the quoted text goes to text_id and leaves the text empty, as the last
    // two rows above expect.
    EXPECT_EQ(d->items[5].text_id, 412);
    EXPECT_EQ(d->items[6].text_id, 412);
    EXPECT_EQ(d->items[0].y, 5);
    EXPECT_EQ(d->items[3].cy, 14);
}

TEST(ResourceScript, ImagesCarryTheirFilesAndCursorsTheirHotSpots)
{
    // The bytes need not form a whole picture: the test only asks that they come back unchanged.
    const std::vector<BYTE> png = {0x89, 'P', 'N', 'G', 1, 2, 3};
    auto result = compile("10 BITMAP \"pattern.png\"\n101 CURSOR \"pin.png\", 3, 30\n400 ICON \"logo.png\"\n",
                          {{"pattern.png", png}, {"pin.png", png}, {"logo.png", png}});
    ASSERT_TRUE(result.ok()) << result.errors.front();
    ScopedResourceOverride use(result.resources);
    auto cursor = LoadImageResource(ResourceType::Cursor, 101);
    ASSERT_TRUE(cursor);
    EXPECT_EQ(cursor->hotspot.x, 3);
    EXPECT_EQ(cursor->hotspot.y, 30);
    EXPECT_EQ(std::vector<BYTE>(cursor->file.begin(), cursor->file.end()), png);
    auto bitmap = LoadImageResource(ResourceType::Bitmap, 10);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->file.size(), png.size());
    EXPECT_TRUE(LoadImageResource(ResourceType::Icon, 400));
    // 10 exists, but as a bitmap: the type is part of the lookup, so an equal number under another
    // type does not match.
    EXPECT_FALSE(LoadImageResource(ResourceType::Icon, 10));
    // A type that holds no image gives nothing.
    EXPECT_FALSE(LoadImageResource(ResourceType::String, 10));
}

TEST(ResourceScript, StringsTakeEscapesAndDoubledQuotes)
{
    // The comma after an id may be left out, as with 1. A doubled quote inside a string stands for
    // one quote, and \101 is octal for 65, the letter 'A'.
    auto result =
        compile(R"(STRINGTABLE { 1 "a\tb" 2, "say ""hi""" 3, "\x93quoted\x94\\" 4, "" 5, "oct\101" })");
    ASSERT_TRUE(result.ok()) << result.errors.front();
    ScopedResourceOverride use(result.resources);
    EXPECT_EQ(LoadStringResource(1), "a\tb");
    EXPECT_EQ(LoadStringResource(2), "say \"hi\"");
    EXPECT_EQ(LoadStringResource(3), "\x93quoted\x94\\");
    // A string that is present but empty still has a value here, unlike a missing id. LoadString
    // below returns 0 for it, so its result alone cannot tell the two apart.
    EXPECT_EQ(LoadStringResource(4), "");
    EXPECT_EQ(LoadStringResource(5), "octA");
    // Filled beforehand, so the empty text afterwards proves that the terminator was written.
    char buffer[8] = "x";
    EXPECT_EQ(LoadString(nullptr, 4, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
}

TEST(ResourceScript, FaultsAreReportedWithTheirLinesAndTheRestStillCompiles)
{
    const struct {
        const char* name;
        const char* script;
        const char* error;
    } cases[] = {
        {"unclosed string", "STRINGTABLE BEGIN\n1, \"open\nEND", "test.rc:2: string not closed"},
        {"twice", "STRINGTABLE BEGIN 1 \"a\"\n1 \"b\" END", "test.rc:2: resource 1 is defined twice"},
        {"unknown type", "\n\n5 WIDGET BEGIN END", "test.rc:3: unknown resource type \"WIDGET\""},
        {"unknown style", "1 DIALOG 0,0,1,1\nSTYLE WS_NOTHING\nBEGIN END",
         "test.rc:2: number expected, found \"WS_NOTHING\""},
        {"missing file", "1 BITMAP \"none.png\"", "test.rc:1: cannot read \"none.png\""},
        {"bad accelerator", "4 ACCELERATORS BEGIN\n\"ab\", 1\nEND", "test.rc:2: accelerator key \"ab\""},
        {"shift without virtkey", "4 ACCELERATORS BEGIN\n\"a\", 1, SHIFT\nEND",
         "test.rc:2: SHIFT and CONTROL need VIRTKEY"},
        {"id too large", "STRINGTABLE BEGIN 70000 \"a\" END",
         "test.rc:1: id 70000 is not between 0 and 65535"},
        {"not ascii", "STRINGTABLE BEGIN 1 \"caf\xc3\xa9\" END", "test.rc:1: only ASCII"},
        {"directive", "#include \"x.h\"", "test.rc:1: only \"#define NAME number\""},
        {"menu item", "1 MENU BEGIN\nITEM \"x\", 1\nEND", "test.rc:2: MENUITEM or POPUP expected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A good resource after the faulty one still compiles.
        auto result = compile(std::string(c.script) + "\nSTRINGTABLE BEGIN 999 \"after\" END\n");
        ASSERT_FALSE(result.ok());
        // rfind with position 0 can match only at the start, so this is a prefix test and the
        // message may go on after the part given in the table.
        EXPECT_EQ(result.errors.front().rfind(c.error, 0), 0u) << result.errors.front();
        // Finding string 999 shows that the compiler picked up again after the fault, even after a
        // string left open.
        bool after = false;
        for (const auto& r : result.resources)
            after = after || (r.type == ResourceType::String && r.id == 999);
        EXPECT_TRUE(after);
    }
}

TEST(ResourceScript, DamagedCompiledBytesDecodeToNothing)
{
    auto result = compile(R"(
1 MENU BEGIN POPUP "p" BEGIN MENUITEM "a", 1 END END
2 ACCELERATORS BEGIN "a", 1 END
3 DIALOG 0, 0, 10, 10 CAPTION "c" BEGIN LTEXT "t", 1, 0, 0, 5, 5 END
)");
    ASSERT_TRUE(result.ok());
    for (const CompiledResource& r : result.resources) {
        SCOPED_TRACE(static_cast<int>(r.type));
        // Every cut short of the whole, and one byte too many, is refused.
        for (size_t cut = 0; cut <= r.data.size(); ++cut) {
            std::vector<BYTE> bytes(r.data.begin(), r.data.begin() + static_cast<long>(cut));
            // At the last step the bytes are the whole resource, which is valid, so a zero is
            // added. For n bytes the lengths tried are thus 0 to n - 1 and n + 1, and the intact
            // one is left out.
            if (cut == r.data.size())
                bytes.push_back(0);
            switch (r.type) {
                // The cut is printed on failure to show which length was wrongly accepted.
                case ResourceType::Menu: EXPECT_FALSE(DecodeMenu(bytes)) << cut; break;
                case ResourceType::Accelerator: EXPECT_FALSE(DecodeAccelerators(bytes)) << cut; break;
                case ResourceType::Dialog: EXPECT_FALSE(DecodeDialog(bytes)) << cut; break;
                default: break;
            }
        }
    }
    // A menu whose popups nest without end is refused, not followed down.
    std::vector<BYTE> deep;
    // A thousand rounds of eight bytes make 8000 in all. MF_POPUP is 0x10, so the cast to a byte
    // loses nothing.
    for (int i = 0; i < 1000; ++i)
        deep.insert(deep.end(), {1, 0, static_cast<BYTE>(MF_POPUP), 0, 0, 0, 0, 0});
    EXPECT_FALSE(DecodeMenu(deep));
}
} // namespace
