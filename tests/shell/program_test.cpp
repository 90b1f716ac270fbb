// Runs the built program as a user would and checks how it ends.
#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>

#include "support/temp_folder.h"

namespace {
int run_program(const std::string& arguments)
{
    std::string command = std::string("'") + VORLAN_PROGRAM + "' " + arguments + " 2>/dev/null";
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status));
    return WEXITSTATUS(status);
}
}

TEST(Program, FolderWithoutCorpusEndsWithStatus255)
{
    TempFolder empty;
    EXPECT_EQ(run_program("'-" + empty.path().string() + "'"), 255);
}
