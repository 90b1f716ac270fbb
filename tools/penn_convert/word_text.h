// word_text.h: the words of Penn-style trees (UTF-8) as words of our tree
// text (Windows-1252 with entity references "&name;").
//
// A character of Windows-1252 is written as its byte, unless the mapping
// table names an entity for it (the table does so for the two bytes that end
// an index key). A character outside it becomes the entity the table names
// for it; without one, the table's replacement for it, or else the table's
// text for unknown characters ("?"), and it is counted. An "&" that would be
// read as the start of an entity reference is written "&amp;". Bytes that are
// not UTF-8 are taken as Windows-1252 bytes and counted.
#pragma once

#include "tools/penn_convert/penn_map.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace penn {

class WordEncoder {
public:
    explicit WordEncoder(const MapTable& table) : table_(table) {}

    // The word as our tree text writes it (never empty for a non-empty token).
    std::string Encode(std::string_view token);

    enum class Way { Entity, Replaced, Unknown };
    struct Use {
        Way way = Way::Unknown;
        std::string text; // the entity name or the text written
        std::uint64_t count = 0;
    };
    // Every character not written as its own byte, by code point.
    const std::map<char32_t, Use>& Uses() const { return uses_; }
    // Bytes that were not UTF-8 (taken as Windows-1252).
    std::uint64_t ForeignBytes() const { return foreignBytes_; }
    // Characters without an entity (replaced or unknown), all together.
    std::uint64_t WithoutEntity() const;

private:
    void Count(char32_t c, Way way, const std::string& text);
    const MapTable& table_;
    std::map<char32_t, Use> uses_;
    std::uint64_t foreignBytes_ = 0;
};

} // namespace penn
