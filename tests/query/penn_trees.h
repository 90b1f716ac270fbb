// penn_trees.h: Penn-style bracketed trees of a folder converted into
// trees of the sample's grammar, for the matcher's tests over real trees.
#pragma once

#include "corpus/tree_test_support.h"
#include "tools/penn_convert/convert_files.h"
#include "tools/penn_convert/penn_map.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

// The trees of every file with the extension in the folder, converted with
// the sample's mapping table; every `step`-th tree is kept.
inline std::vector<TreePtr> ConvertPennFiles(const std::string& folder, const char* extension, int step)
{
    std::vector<TreePtr> trees;
    penn::MapTable table;
    std::string mapText;
    if (!penn::ReadWholeFile(VORLAN_SOURCE_DIR "/sample/kavdata/pennmap.dat", mapText))
        return trees;
    table.Read(mapText);
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().extension() == extension)
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    long seen = 0;
    for (const auto& path : files) {
        std::string text;
        if (!penn::ReadWholeFile(path.string(), text))
            continue;
        penn::FileConverter converter(table,
                                      [](penn::MessageKind, const std::string&, int, const std::string&) {});
        OutputText out;
        converter.ConvertText(text, path.filename().string(), out.get());
        for (TreePtr& tree : ReadTreesText(out.text()))
            if ((tree->firstChild || tree->word) && seen++ % step == 0)
                trees.push_back(std::move(tree));
    }
    return trees;
}
