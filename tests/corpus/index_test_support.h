// index_test_support.h: a test in a fresh current folder whose index folders
// (ldb, nodal, markup, lexical) are sub-folders of it, with helpers to write
// small indexes and to read hit sets back as (position, count) lists.
#pragma once

#include "corpus/corpus_index.h"
#include "corpus/hitset.h"
#include "corpus/index_writer.h"
#include "corpus/settings_paths.h"
#include "settings_fixture.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using Postings = IndexPostings;

// The entries of a set as (position, count) pairs.
inline Postings EntriesOf(const HitSetChunk* set)
{
    Postings out;
    for (; set; set = set->next)
        for (std::uint32_t i = 0; i < set->used; ++i)
            out.emplace_back(set->positions[i], set->counts[i]);
    return out;
}

class IndexFolderTest : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        for (auto [slot, name] : {std::pair{&LdbFolder, "ldb"},
                                  {&NodalFolder, "nodal"},
                                  {&MarkupFolder, "markup"},
                                  {&LexicalFolder, "lexical"},
                                  {&VariablesFolder, "vars"},
                                  {&DataFolder, "data"}})
            ReplaceText(slot, MakeFolder(name).c_str());
        FillIndexFolderTable();
    }
    void TearDown() override
    {
        CloseIndexDataFiles();
        SettingsTest::TearDown();
    }

    // Writes the index and opens it as the program does.
    static CorpusIndex* WriteAndOpen(IndexWriter& writer, int kind, std::uint8_t flag, int folder,
                                     const char* stem = "t")
    {
        EXPECT_TRUE(writer.Write(IndexFolderTable[folder], stem));
        return OpenIndex(stem, flag, kind, folder);
    }
    // The path of one of an index's files in a folder.
    static std::string FilePath(int folder, const std::string& name)
    {
        return std::string(IndexFolderTable[folder]) + "/" + name;
    }
    static std::string ReadBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void WriteBytes(const std::string& path, const std::string& bytes)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
};
