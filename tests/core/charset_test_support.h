// charset_test_support.h: a stand-in for the grammar store's entity list,
// which the character set consults: a few entities, or the grammar's own
// "sgmlfil3.dat", numbered as the grammar reader numbers them.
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
        if (fields.size() >= 2)
            lines.push_back({fields[0], fields[1], {fields.begin() + 2, fields.end()}});
    }
    return lines;
}

inline std::string GrammarEntityFile()
{
    return std::string(VORLAN_SOURCE_DIR) + "/sample/kavdata/sgmlfil3.dat";
}

// While it lives, the character set's entity lookups answer from this table
// (exactly, then ignoring case, the first entity in list order) and the
// extended letter ranges are its own; both are put back when it goes.
class EntityTableDouble {
public:
    EntityTableDouble()
        : saved_ranges_{ExtendedUpperFirst, ExtendedUpperLast, ExtendedLowerFirst}, outer_(current())
    {
        current() = this;
        EntityLookups mine{value, alias, alias_count};
        saved_lookups_ = SetEntityLookups(&mine);
        ExtendedUpperFirst = ExtendedUpperLast = ExtendedLowerFirst = 0;
    }
    ~EntityTableDouble()
    {
        SetEntityLookups(&saved_lookups_);
        ExtendedUpperFirst = saved_ranges_[0];
        ExtendedUpperLast = saved_ranges_[1];
        ExtendedLowerFirst = saved_ranges_[2];
        current() = outer_;
    }
    EntityTableDouble(const EntityTableDouble&) = delete;
    EntityTableDouble& operator=(const EntityTableDouble&) = delete;

    // Appends an entity whose value is already final ("233" or "n<k>").
    void add(std::string name, std::string value, std::vector<std::string> aliases = {})
    {
        entities_.push_back({std::move(name), std::move(value), std::move(aliases)});
    }

    // Numbers the lines as the grammar reader does (a value that does not begin
    // with a digit becomes "n<k>"; "Alpha", "alpha" and "Zeta" with a "-" value
    // set the extended ranges at k + 256) and appends them. Answers the entity
    // number of each line, -1 for byte values.
    std::vector<int> add_numbered(std::vector<EntityLine> lines)
    {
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
            entities_.push_back(std::move(e));
        }
        return numbers;
    }

    std::size_t size() const { return entities_.size(); }

private:
    static EntityTableDouble*& current()
    {
        static EntityTableDouble* table = nullptr;
        return table;
    }
    static const EntityLine* find(const char* name, bool ignore_case)
    {
        if (!current() || !name)
            return nullptr;
        for (const EntityLine& e : current()->entities_) {
            if (e.name == name)
                return &e;
        }
        if (!ignore_case)
            return nullptr;
        auto fold = [](std::string s) {
            for (char& c : s)
                c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
            return s;
        };
        for (const EntityLine& e : current()->entities_) {
            if (fold(e.name) == fold(name))
                return &e;
        }
        return nullptr;
    }
    static const char* value(const char* name, bool ignore_case)
    {
        const EntityLine* e = find(name, ignore_case);
        return e ? e->value.c_str() : nullptr;
    }
    static const char* alias(const char* name, bool ignore_case, int index)
    {
        const EntityLine* e = find(name, ignore_case);
        return e && index >= 0 && static_cast<std::size_t>(index) < e->aliases.size()
                   ? e->aliases[static_cast<std::size_t>(index)].c_str()
                   : nullptr;
    }
    static int alias_count(const char* name, bool ignore_case)
    {
        const EntityLine* e = find(name, ignore_case);
        return e ? static_cast<int>(e->aliases.size()) : 0;
    }

    std::vector<EntityLine> entities_;
    int saved_ranges_[3];
    EntityTableDouble* outer_;
    EntityLookups saved_lookups_{};
};

inline std::string Bytes(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes)
        s += static_cast<char>(b);
    return s;
}

} // namespace charset_test
