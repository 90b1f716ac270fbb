// treebank_corpus_support.h: the benchmark corpus built from the real
// treebanks (once per test run, by the fixture test treebank_corpus_build),
// opened as the program opens it: its settings, description and grammar.
// Tests skip with a message when it was not built (no treebanks).
#pragma once

#include "corpus/corpus_description.h"
#include "corpus/grammar_files.h"
#include "corpus/settings.h"
#include "corpus/settings_paths.h"
#include "corpus/word_class_ids.h"
#include "support/error_double.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class TreebankCorpusTest : public ::testing::Test {
protected:
    static std::string Folder()
    {
        const char* folder = std::getenv("VORLAN_BENCH_CORPUS");
        return folder ? folder : VORLAN_BENCH_CORPUS;
    }

    void SetUp() override
    {
        if (!std::filesystem::exists(std::filesystem::path(Folder()) / "vorlan3.ini"))
            GTEST_SKIP() << "no benchmark corpus in " << Folder() << " (the treebanks are absent)";
        previous_ = std::filesystem::current_path();
        opened_ = true;
        SetDefaultPaths();
        ReadSettings(("-" + Folder()).c_str());
        ASSERT_TRUE(ReadCorpusDefinition());
        ReadGrammarFiles(DataFolder, SupportFolder);
        CacheWordClassIds();
    }
    void TearDown() override
    {
        if (!opened_)
            return;
        FreeGrammarData();
        CacheWordClassIds();
        FreeCorpusDefinition();
        FreeSettings();
        std::filesystem::current_path(previous_);
    }

    ErrorServiceDouble errors_;
    std::filesystem::path previous_;
    bool opened_ = false;
};
