// Links and help pages handed to the desktop's opener: which addresses are
// allowed, that an address reaches the opener as one argument whatever it
// holds (no shell ever reads it), and which help page a context id opens.
#include "platform/desktop_open.h"
#include "platform/headless.h"
#include "platform/html_help.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

using namespace platform;

namespace {

// Calls ShellExecute and HtmlHelp and looks at what they pass on, either in DesktopOpenLog or in
// the report of a shell script installed as the opener. ShellExecute answers with a number in the
// form of a handle, above 32 for success, and code_of turns it back into an int. The base fixture
// restarts the headless platform around each test, and the tests count on a log that starts empty.
// The help fixture adds a folder of pages and collects the notices meant for the user.
int code_of(HINSTANCE result) { return static_cast<int>(reinterpret_cast<std::intptr_t>(result)); }

// Waits until the fake opener has written its report.
std::string wait_for_file(const std::filesystem::path& path)
{
    for (int i = 0; i < 3000; ++i) { // up to half a minute on a busy machine
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        // END is the script's last line, so text without it is not a whole report. The size is
        // tested first because size() - 4 would wrap round for a shorter text, such as the empty
        // one read while the file does not exist yet.
        if (s.size() >= 4 && s.compare(s.size() - 4, 4, "END\n") == 0)
            return s;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // After the last try the empty text makes the caller's comparison fail, so a silent opener
    // shows up as a failed test and not as a hang.
    return "";
}

class DesktopOpenTest : public ::testing::Test {
protected:
    void SetUp() override { StartHeadless(); }
    void TearDown() override
    {
        // The notice HtmlHelpTest installs captures its fixture, so it has to be dropped before
        // that object is destroyed.
        SetHelpUnavailableNotice(nullptr);
        StartHeadless();
    }

    // A fake opener that writes how many arguments it got and each on a line.
    std::filesystem::path fake_opener(const std::filesystem::path& report)
    {
        // The script writes to a .tmp name and renames it at the end, so the report appears under
        // its real name only when it is finished. The single quotes keep a folder name with blanks
        // in one piece. For one argument x the report reads 1, x and END, each on its own line.
        const auto path =
            folder_.write("opener.sh", "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; "
                                       "echo END; } > '" +
                                           report.string() + ".tmp'\nmv '" + report.string() + ".tmp' '" +
                                           report.string() + "'\n");
        // The opener is started as a program, which needs the execute bit.
        chmod(path.c_str(), 0755);
        return path;
    }

    TempFolder folder_;
};

TEST_F(DesktopOpenTest, OnlyWebAndFileAddressesMayBeOpened)
{
    // The HTTPS row shows that the scheme's case does not matter. The row starting with -e is one
    // an opener could take for an option, were it let through.
    struct Case {
        const char* address;
        bool allowed;
    } cases[] = {
        {"http://example.org/", true},
        {"HTTPS://example.org/a?b=c&d=e", true},
        {"file:///tmp/page.html", true},
        {"ftp://example.org/", false},
        {"javascript:alert(1)", false},
        {"/bin/sh", false},
        {"-e http://example.org/", false},
        {"http://example.org/a b", false},  // a blank
        {"http://example.org/\nrm", false}, // a line end
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(IsOpenableAddress(c.address), c.allowed);
        // The same address goes through the check and the real call, so the two cannot come to
        // disagree unnoticed.
        const int code = code_of(ShellExecute(nullptr, "open", c.address, nullptr, nullptr, SW_SHOWNORMAL));
        EXPECT_EQ(code > 32, c.allowed);
        if (!c.allowed) {
            EXPECT_EQ(code, SE_ERR_NOASSOC);
        }
    }
    // Only the allowed ones reached the opener.
    EXPECT_EQ(DesktopOpenLog(),
              (std::vector<std::string>{"http://example.org/", "HTTPS://example.org/a?b=c&d=e",
                                        "file:///tmp/page.html"}));
    // Other verbs and extra parameters are refused.
    EXPECT_EQ(code_of(ShellExecute(nullptr, "print", "http://example.org/", nullptr, nullptr, 1)),
              SE_ERR_NOASSOC);
    // The address alone would be allowed; the extra parameter is what gets the call refused.
    EXPECT_EQ(code_of(ShellExecute(nullptr, "open", "http://example.org/", "--new", nullptr, 1)),
              SE_ERR_NOASSOC);
}

TEST_F(DesktopOpenTest, ShellMetacharactersReachTheOpenerAsOneArgumentAndNothingElseRuns)
{
    const auto report = folder_.path() / "report.txt";
    const auto witness = folder_.path() / "pwned";
    SetDesktopOpener({DesktopOpener::Kind::Path, fake_opener(report).string()});
    // The link tries several ways to make a shell run touch: after a semicolon, inside $( ) and
    // inside backticks, with loose quotes at the end. ${IFS} takes the place of a blank, since a
    // real blank would have the address refused before it reached the opener.
    const std::string link = "http://example.org/a;touch${IFS}" + witness.string() + "&$(touch${IFS}" +
                             witness.string() + ")|`touch${IFS}" + witness.string() + "`'\"";
    ASSERT_GT(code_of(ShellExecute(nullptr, "open", link.c_str(), nullptr, nullptr, SW_SHOWNORMAL)), 32);
    // The leading 1 is the argument count, and the link comes back unchanged. Waiting for the
    // report also means the opener has done its work before the witness file is looked for.
    EXPECT_EQ(wait_for_file(report), "1\n" + link + "\nEND\n");
    EXPECT_FALSE(std::filesystem::exists(witness));
}

TEST_F(DesktopOpenTest, WithoutAnOpenerTheCallFails)
{
    SetDesktopOpener({DesktopOpener::Kind::None, {}});
    EXPECT_EQ(code_of(ShellExecute(nullptr, nullptr, "http://example.org/", nullptr, nullptr, 1)),
              SE_ERR_ACCESSDENIED);
    // A path that leads to no program fails with the same code as having no opener at all.
    SetDesktopOpener({DesktopOpener::Kind::Path, (folder_.path() / "missing-opener").string()});
    EXPECT_EQ(code_of(ShellExecute(nullptr, nullptr, "http://example.org/", nullptr, nullptr, 1)),
              SE_ERR_ACCESSDENIED);
    // An address that could not be handed over leaves no entry in the log.
    EXPECT_TRUE(DesktopOpenLog().empty());
}

TEST_F(DesktopOpenTest, ProgramsAreFoundOnlyInAbsolutePathFolders)
{
    folder_.write("bin/opener", "#!/bin/sh\n");
    chmod((folder_.path() / "bin/opener").c_str(), 0755);
    const char* old = std::getenv("PATH");
    // The value is copied because the setenv below may invalidate the pointer getenv returned.
    const std::string saved = old ? old : "";
    // The relative folder comes first, so the search has to pass over it to reach the absolute
    // one.
    setenv("PATH", ("relative:" + (folder_.path() / "bin").string()).c_str(), 1);
    EXPECT_EQ(FindProgramOnPath("opener"), (folder_.path() / "bin/opener").string());
    EXPECT_EQ(FindProgramOnPath("no-such-program-here"), std::nullopt);
    EXPECT_EQ(FindProgramOnPath("bin/opener"), std::nullopt) << "a name, not a path";
    setenv("PATH", saved.c_str(), 1);
}

// A help folder with an index page and pages for two context ids.
class HtmlHelpTest : public DesktopOpenTest {
protected:
    void SetUp() override
    {
        DesktopOpenTest::SetUp();
        folder_.write("help/index.html", "<html>index</html>");
        // The context id is part of the file name: 902 leads to ctx902.html.
        folder_.write("help/ctx902.html", "<html>getting started</html>");
        folder_.write("help/ctx503.html", "<html>query window</html>");
        folder_.write("help/my page.html", "<html>spaced</html>");
        // This page lies beside the help folder, so ../secret.html names a file that really exists
        // and is refused for its place, not for being absent.
        folder_.write("secret.html", "<html>outside</html>");
        help_ = (folder_.path() / "help" / "index.html").string();
        SetHelpUnavailableNotice([this](const std::string& m) { notices_.push_back(m); });
    }
    std::string address(const std::string& page) const
    {
        return "file://" + (folder_.path() / "help").string() + "/" + page;
    }

    std::string help_;
    std::vector<std::string> notices_;
};

TEST_F(HtmlHelpTest, AContextIdOpensItsPage)
{
    struct Case {
        UINT command;
        DWORD_PTR data;
        std::string page;
    } cases[] = {
        {HH_HELP_CONTEXT, 902, "ctx902.html"},
        {HH_HELP_CONTEXT, 503, "ctx503.html"},
        {HH_HELP_CONTEXT, 777, "index.html"}, // no page of its own
        {HH_DISPLAY_TOPIC, 0, "index.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        // The page opens outside the program, so success is reported with the desktop window's
        // handle and failure with null.
        EXPECT_EQ(HtmlHelp(nullptr, help_.c_str(), c.command, c.data), GetDesktopWindow());
        // The test has to stop here on an empty log, because back() on an empty vector is
        // undefined.
        ASSERT_FALSE(DesktopOpenLog().empty());
        EXPECT_EQ(DesktopOpenLog().back(), address(c.page));
    }
    // The folder itself names the help as well as its index page.
    EXPECT_NE(HtmlHelp(nullptr, (folder_.path() / "help").c_str(), HH_HELP_CONTEXT, 902), nullptr);
    EXPECT_EQ(DesktopOpenLog().back(), address("ctx902.html"));
    // A page name with a blank is encoded, so it stays one plain address.
    const char* spaced = "my page.html";
    EXPECT_NE(HtmlHelp(nullptr, help_.c_str(), HH_DISPLAY_TOPIC, reinterpret_cast<DWORD_PTR>(spaced)),
              nullptr);
    EXPECT_EQ(DesktopOpenLog().back(), address("my%20page.html"));
    EXPECT_TRUE(IsOpenableAddress(DesktopOpenLog().back()));
    // A page name cannot leave the help folder.
    const char* outside = "../secret.html";
    // The call still succeeds: a page outside the folder is replaced by the index page.
    EXPECT_NE(HtmlHelp(nullptr, help_.c_str(), HH_DISPLAY_TOPIC, reinterpret_cast<DWORD_PTR>(outside)),
              nullptr);
    EXPECT_EQ(DesktopOpenLog().back(), address("index.html"));
    EXPECT_TRUE(notices_.empty());
    // Closing every help window opens nothing.
    const std::size_t opened = DesktopOpenLog().size();
    EXPECT_EQ(HtmlHelp(nullptr, nullptr, HH_CLOSE_ALL, 0), nullptr);
    EXPECT_EQ(DesktopOpenLog().size(), opened);
}

TEST_F(HtmlHelpTest, WithoutPagesOrOpenerTheUserHearsHelpIsNotAvailable)
{
    EXPECT_EQ(HtmlHelp(nullptr, nullptr, HH_HELP_CONTEXT, 902), nullptr);
    const std::string empty = (folder_.path() / "nothing-here").string();
    EXPECT_EQ(HtmlHelp(nullptr, empty.c_str(), HH_HELP_CONTEXT, 902), nullptr);
    SetDesktopOpener({DesktopOpener::Kind::None, {}});
    EXPECT_EQ(HtmlHelp(nullptr, help_.c_str(), HH_HELP_CONTEXT, 902), nullptr);
    // A null file, a folder that does not exist and a missing opener give one notice each, in that
    // order, so notices_[2] is the one about the opener.
    ASSERT_EQ(notices_.size(), 3u);
    for (const std::string& n : notices_)
        EXPECT_EQ(n.rfind("Help is not available", 0), 0u) << n;
    EXPECT_NE(notices_[2].find("xdg-open"), std::string::npos);
    EXPECT_TRUE(DesktopOpenLog().empty());
}

} // namespace
