// convert_files.h: the converter's work on whole files: reading every tree of
// a file's text, converting it, building our tree and writing it with the
// corpus library's tree writer, one empty line after each tree; faults and
// notes go to a message sink with the file's name and the line.
#pragma once

#include "tools/penn_convert/convert.h"
#include "tools/penn_convert/penn_map.h"
#include "tools/penn_convert/word_text.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace penn {

// Kinds of message, so that a caller can limit each.
enum class MessageKind { Malformed, Label };

using MessageSink =
    std::function<void(MessageKind kind, const std::string& file, int line, const std::string& message)>;

class FileConverter {
public:
    FileConverter(const MapTable& table, MessageSink sink)
        : encoder_(table), converter_(table, encoder_), sink_(std::move(sink))
    {
    }

    // Converts every tree of `text` (the contents of the file `name`) and
    // writes our trees to `out` (none: convert only). False when writing
    // failed; faults of the input never stop the conversion.
    bool ConvertText(std::string_view text, const std::string& name, std::FILE* out);

    const ConvertStats& Stats() const { return converter_.stats; }
    const WordEncoder& Encoder() const { return encoder_; }
    // Pairs of function and category the grammar does not link, "FUNC,CAT".
    const std::map<std::string, std::uint64_t>& Unlinked() const { return unlinked_; }
    std::uint64_t MalformedTrees() const { return malformed_; } // trees left out for faults
    std::uint64_t Faults() const { return faults_; }            // faults of the input met
    std::uint64_t TreesRead() const { return treesRead_; }

private:
    WordEncoder encoder_;
    Converter converter_;
    MessageSink sink_;
    std::map<std::string, std::uint64_t> unlinked_;
    std::uint64_t malformed_ = 0, faults_ = 0, treesRead_ = 0;
};

// Reads a whole file into `text`; false (and errno kept) when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& text);

} // namespace penn
