// settings_fixture.h: a test in a fresh current folder, with the per-user
// configuration folder moved to a fresh folder of its own, the path settings
// and option words at their defaults, and all of it put back afterwards.
#pragma once

#include "core/data_file.h"
#include "corpus/settings_paths.h"
#include "corpus/user_options.h"
#include "support/error_double.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            old_config_ = old;
        setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
        SetDefaultPaths();
        SetDefaultUserOptions();
    }

    void TearDown() override
    {
        CloseDataFile();
        FreeSettings();
        SetDefaultUserOptions();
        if (old_config_)
            setenv("XDG_CONFIG_HOME", old_config_->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

    // The current folder, as the program reads it.
    static std::string Current() { return std::filesystem::current_path().string(); }
    // A folder below the current one, made on the way.
    static std::string MakeFolder(const std::string& relative)
    {
        std::filesystem::create_directories(relative);
        return (std::filesystem::current_path() / relative).string();
    }

    ErrorServiceDouble errors_;
    TempFolder config_;                         // stands in for ~/.config
    TempFolder folder_{TempFolder::Enter::Yes}; // the current folder

private:
    std::optional<std::string> old_config_;
};
