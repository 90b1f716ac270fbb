// pertext_fixture.h: a small corpus on disk for the per-text file tests: the
// sample grammar, a description of three texts ("T-001" to "T-003", 16
// sentences each at most), and the folders of offset, tree and edited files in
// a temporary folder, with helpers that write a text's files from tree texts.
#pragma once

#include "corpus/cix_file.h"
#include "corpus/corpus_description.h"
#include "corpus/settings_paths.h"
#include "corpus/tree_records.h"
#include "support/error_double.h"
#include "support/temp_folder.h"
#include "tree_test_support.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The trees of the fixture file, each as written in it (ending in its line
// feed, without the empty line after it).
inline std::vector<std::string> FixtureTreeTexts()
{
    std::ifstream in(VORLAN_TEST_DATA "/trees/corpus_trees.txt", std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    std::vector<std::string> trees;
    std::string current;
    std::string line;
    std::istringstream lines(all.str());
    while (std::getline(lines, line)) {
        if (line.empty()) {
            if (!current.empty())
                trees.push_back(current);
            current.clear();
        } else {
            current += line + "\n";
        }
    }
    if (!current.empty())
        trees.push_back(current);
    return trees;
}

class PerTextFilesTest : public SampleGrammarTrees {
protected:
    void SetUp() override
    {
        SampleGrammarTrees::SetUp();
        SetDefaultPaths();
        const std::string def =
            folder_.write("corpus.def", "name TEST\nsections\nT-%03d 3\nend\nsentences 16\n");
        ReplaceText(&CorpusDefPath, def.c_str());
        ASSERT_TRUE(ReadCorpusDefinition());
        for (auto [setting, name] :
             {std::pair{&IndexFolder, "cix"}, {&CorpusFileFolder, "cor"}, {&EditFolder, "edit"}}) {
            std::filesystem::create_directories(folder_.path() / name);
            ReplaceText(setting, (folder_.path() / name).string().c_str());
        }
    }
    void TearDown() override
    {
        FreeCorpusDefinition();
        FreeSettings();
        SampleGrammarTrees::TearDown();
    }

    // A text's tree file (each tree followed by an empty line), the trees'
    // offsets in it and its offset file.
    struct TextBytes {
        std::string cor;
        std::vector<long> offsets;
        std::string cix;
    };
    static TextBytes MakeTextBytes(const std::vector<std::string>& trees)
    {
        TextBytes text;
        for (const std::string& tree : trees) {
            text.offsets.push_back(static_cast<long>(text.cor.size()));
            text.cor += tree + "\n";
        }
        EXPECT_TRUE(MakeCixText(text.offsets, text.cix));
        return text;
    }

    // Writes text `text_number`'s tree file and its offset file; answers the
    // offsets.
    std::vector<long> WriteText(int text_number, const std::vector<std::string>& trees)
    {
        const TextBytes text = MakeTextBytes(trees);
        char code[32];
        std::snprintf(code, sizeof code, "T-%03d", text_number + 1);
        folder_.write(std::string("cor/") + code + ".COR", text.cor);
        folder_.write(std::string("cix/") + code + ".CIX", text.cix);
        return text.offsets;
    }

    // Waits until the clock files are stamped with has passed every file's
    // times, so that no file is too new to be judged by its times.
    void WaitPastFileTimes() const
    {
        std::int64_t newest = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.path())) {
            struct stat info;
            if (stat(entry.path().c_str(), &info) != 0)
                continue;
            for (const timespec& t : {info.st_mtim, info.st_ctim})
                newest = std::max(newest, std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec);
        }
        for (;;) {
            timespec now{};
            clock_gettime(CLOCK_REALTIME_COARSE, &now);
            if (std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec > newest)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::string CixPath(int text_number) const
    {
        char code[32];
        std::snprintf(code, sizeof code, "cix/T-%03d.CIX", text_number + 1);
        return code;
    }
    std::string CorPath(int text_number) const
    {
        char code[32];
        std::snprintf(code, sizeof code, "cor/T-%03d.COR", text_number + 1);
        return code;
    }

    // Opens a file of the folder for reading.
    std::FILE* Open(const std::string& relative) const
    {
        return std::fopen((folder_.path() / relative).string().c_str(), "rb");
    }

    // Writes sentence n's edited tree of a text.
    void WriteEdited(int text_number, int n, const std::string& text)
    {
        char name[32];
        std::snprintf(name, sizeof name, "edit/T-%03d/f%04d.int", text_number + 1, n);
        folder_.write(name, text);
    }

    // The outline of a tree as read from text and finished, for comparison.
    static std::string FinishedOutline(const std::string& text)
    {
        TreePtr root = ReadTreeText(text);
        FinishLoadedTree(root.get(), true);
        return TreeOutline(root.get());
    }

    ErrorServiceDouble errors_;
    TempFolder folder_;
};

// Closes a FILE when it goes.
struct FileCloser {
    void operator()(std::FILE* file) const
    {
        if (file)
            std::fclose(file);
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;
