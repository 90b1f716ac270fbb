// description_fixture.h: a corpus description written to a temporary folder
// and read, with the description freed and the paths reset afterwards.
#pragma once

#include "corpus/corpus_description.h"
#include "corpus/settings_paths.h"
#include "support/error_double.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>

class DescriptionTest : public ::testing::Test {
protected:
    void SetUp() override { SetDefaultPaths(); }
    void TearDown() override
    {
        FreeCorpusDefinition();
        FreeSettings();
    }

    // Writes the text as the description and reads it.
    bool Read(const std::string& text)
    {
        std::string path = folder_.write("corpus.def", text).string();
        ReplaceText(&CorpusDefPath, path.c_str());
        return ReadCorpusDefinition();
    }

    ErrorServiceDouble errors_;
    TempFolder folder_;
};
