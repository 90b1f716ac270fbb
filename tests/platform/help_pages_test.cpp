// The program's help pages: every context id the program opens has its
// page, every link between pages leads to a page that is there, and the
// copy beside the program opens at the page of a context id.
#include "platform/desktop_open.h"
#include "platform/html_help.h"
#include "support/headless_test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const fs::path kPages = fs::path(VORLAN_SOURCE_DIR) / "resources" / "help";

std::string read(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(HelpPagesTest, EveryContextIdTheProgramOpensHasAPageWithContent)
{
    // Window kinds (500 + kind), the Help menu, and the dialogs' topics.
    std::vector<int> ids = {501, 502, 503, 504, 505, 506, 507, 920, 921, 923, 924,
                            925, 926, 927, 928, 932, 933, 934, 936, 937, 938, 939};
    for (int id = 902; id <= 915; ++id)
        ids.push_back(id);
    for (int id : ids) {
        SCOPED_TRACE(id);
        const fs::path page = kPages / ("ctx" + std::to_string(id) + ".html");
        ASSERT_TRUE(fs::exists(page));
        const std::string text = read(page);
        const std::size_t heading = text.find("</h1>");
        ASSERT_NE(heading, std::string::npos);
        // The words below the heading, without the mark-up.
        const std::string words = std::regex_replace(text.substr(heading), std::regex("<[^>]*>|\\s+"), "");
        EXPECT_GT(words.size(), 100u) << "a page says something";
    }
}

TEST(HelpPagesTest, EveryLinkLeadsToAPage)
{
    const std::regex link("href=\"([^\"#]+)\"");
    int links = 0;
    for (const auto& entry : fs::directory_iterator(kPages)) {
        if (entry.path().extension() != ".html")
            continue;
        const std::string text = read(entry.path());
        for (std::sregex_iterator it(text.begin(), text.end(), link), end; it != end; ++it) {
            SCOPED_TRACE(entry.path().filename().string() + " -> " + (*it)[1].str());
            EXPECT_TRUE(fs::exists(kPages / (*it)[1].str()));
            ++links;
        }
    }
    EXPECT_GT(links, 40);
}

using InstalledHelpTest = HeadlessTest;

TEST_F(InstalledHelpTest, TheHelpBesideTheProgramOpensAtTheContextsPage)
{
    const fs::path installed = fs::path(VORLAN_PROGRAM).parent_path() / "help";
    if (!fs::exists(installed / "index.html"))
        GTEST_SKIP() << "the help pages were not copied beside the program";
    EXPECT_NE(HtmlHelp(nullptr, installed.c_str(), HH_HELP_CONTEXT, 503), nullptr);
    ASSERT_FALSE(platform::DesktopOpenLog().empty());
    EXPECT_EQ(platform::DesktopOpenLog().back(),
              "file://" + fs::absolute(installed).string() + "/ctx503.html");
}

} // namespace
