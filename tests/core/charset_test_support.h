// charset_test_support.h: the entity table of the character set filled for a
// test, from a few entities or from the grammar's own "sgmlfil3.dat", numbered
// as the grammar reader numbers them.
#pragma once

#include "core/charset.h"
#include "core/charset_entities.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace charset_test {

struct EntityLine {
    std::string name, value;
    std::vector<std::string> aliases;
};

inline std::string trimmed(const std::string& text)
{
    std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// "name,value, alias, alias" lines.
inline std::vector<EntityLine> ReadEntityFile(const std::string& path)
{
    std::vector<EntityLine> lines;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        line = trimmed(line);
        if (line.empty())
            continue;
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (;;) {
            std::size_t comma = line.find(',', start);
            fields.push_back(trimmed(line.substr(start, comma - start)));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        if (fields.size() < 2)
            continue;
        EntityLine e{fields[0], fields[1], {fields.begin() + 2, fields.end()}};
        lines.push_back(e);
    }
    return lines;
}

// Numbers the entities as the grammar reader does (a value that does not begin
// with a digit becomes "n<k>"; "Alpha", "alpha" and "Zeta" with a "-" value
// set the extended ranges at k + 256), then fills the table in list order.
// Answers the entity number of each name, -1 for byte entities.
inline std::vector<int> RegisterEntities(std::vector<EntityLine> lines)
{
    ClearCharsetEntities();
    std::vector<int> numbers;
    int k = 0;
    for (EntityLine& e : lines) {
        if (!e.value.empty() && e.value[0] >= '0' && e.value[0] <= '9') {
            numbers.push_back(-1);
        } else {
            if (!e.value.empty() && e.value[0] == '-') {
                if (e.name == "Zeta")
                    ExtendedUpperLast = k + 256;
                else if (e.name == "alpha")
                    ExtendedLowerFirst = k + 256;
                else if (e.name == "Alpha")
                    ExtendedUpperFirst = k + 256;
            }
            e.value = "n" + std::to_string(k);
            numbers.push_back(k++);
        }
        const char* first = e.aliases.size() > 0 ? e.aliases[0].c_str() : nullptr;
        const char* second = e.aliases.size() > 1 ? e.aliases[1].c_str() : nullptr;
        EXPECT_TRUE(AddCharsetEntity(e.name.c_str(), e.value.c_str(), first, second,
                                     static_cast<int>(e.aliases.size())));
    }
    return numbers;
}

inline std::string GrammarEntityFile()
{
    return std::string(VORLAN_SOURCE_DIR) + "/sample/kavdata/sgmlfil3.dat";
}

inline std::string Bytes(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes)
        s += static_cast<char>(b);
    return s;
}

}
