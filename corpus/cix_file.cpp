// cix_file.cpp: lookups in the sentence-offset file of a text, the
// replacement mark, and the bytes a builder writes.
#include "corpus/cix_file.h"

#include "corpus/corpus_description.h"
#include "corpus/settings_paths.h"
#include "corpus/text_codes.h"
#include "corpus/tree_cache.h"
#include "platform/file_syscalls.h"
#include "platform/file_system.h"

#include <cctype>
#include <cstring>

namespace {

constexpr long entry_offset(int n) { return 8L * n - 2; }

// Reads `size` bytes at `offset`; false unless all of them came. The bytes
// are read from the file's descriptor (through the file layer's calls), not
// through the stream: a stream seek throws its buffer away and refills it,
// which for two small reads per lookup costs far more than the reads, and a
// positioned read always sees what another writer (the replacement mark)
// put there. The stream is never read through, so it never goes stale.
bool read_at(std::FILE* file, long offset, char* buffer, std::size_t size)
{
    const int fd = StreamDescriptor(file);
    if (fd < 0) {
        if (std::fseek(file, offset, SEEK_SET) != 0)
            return false;
        return std::fread(buffer, 1, size, file) == size;
    }
    FileSyscalls& calls = FileSystemCalls();
    if (calls.seek_file(fd, static_cast<off_t>(offset), SEEK_SET) != static_cast<off_t>(offset))
        return false;
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = calls.read_file(fd, buffer + got, size - got);
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// The decimal number at the start of the bytes: blanks skipped, an optional
// sign, the digits up to the first other byte (as atoi reads it, bounded).
long leading_number(const char* text, std::size_t size, bool* has_digits = nullptr)
{
    std::size_t i = 0;
    while (i < size && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < size && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long value = 0;
    const std::size_t digits_from = i;
    for (; i < size && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = value * 10 + (text[i] - '0');
    if (has_digits)
        *has_digits = i > digits_from;
    return negative ? -value : value;
}

// The bytes of an offset file in memory, read as read_at reads the file.
struct CixBytes {
    const unsigned char* data;
    std::size_t size;
};

bool read_at(const CixBytes& bytes, long offset, char* buffer, std::size_t size)
{
    if (offset < 0 || static_cast<std::size_t>(offset) > bytes.size || bytes.size - offset < size)
        return false;
    std::memcpy(buffer, bytes.data + offset, size);
    return true;
}

// The header's sentence count; -1 when the file is too short to have one.
template <typename Source>
long read_count(const Source& file)
{
    char header[4];
    if (!read_at(file, 0, header, sizeof header))
        return -1;
    return leading_number(header, sizeof header);
}

// A replaced entry has a blank as its fifth character. A real offset written
// with blanks instead of zeros ("     7") has one there too; it is told apart
// by being all digits after its blanks, so that it is not taken for the mark.
bool entry_is_replaced(const char* entry)
{
    if (entry[4] != ' ')
        return false;
    int i = 0;
    while (i < 6 && entry[i] == ' ')
        ++i;
    if (i == 6)
        return true;
    for (int j = i; j < 6; ++j)
        if (!std::isdigit(static_cast<unsigned char>(entry[j])))
            return true;
    return false;
}

enum class Entry { Real, Replaced, Unreadable };

// Reads entry n (six characters and the line end) and classifies it; a real
// entry's offset goes to `offset`. An entry that is not a number at or above
// 0 is unreadable: a corrupt file never yields a negative seek, nor sends a
// sentence to the first record.
template <typename Source>
Entry read_entry(const Source& file, int n, std::int32_t& offset)
{
    char entry[8] = {};
    if (!read_at(file, entry_offset(n), entry, 7))
        return Entry::Unreadable;
    if (entry_is_replaced(entry))
        return Entry::Replaced;
    bool has_digits = false;
    const long value = leading_number(entry, 6, &has_digits);
    if (value == CixReplaced)
        return Entry::Replaced;
    if (value < 0 || !has_digits)
        return Entry::Unreadable;
    offset = static_cast<std::int32_t>(value);
    return Entry::Real;
}

template <typename Source>
std::int32_t lookup_offset(const Source& file, int n)
{
    const long count = read_count(file);
    if (n > count)
        return CixBeyondCount;
    std::int32_t offset = 0;
    switch (read_entry(file, n, offset)) {
        case Entry::Real: return offset;
        case Entry::Replaced: return CixReplaced;
        case Entry::Unreadable: return CixBeyondCount;
    }
    return CixBeyondCount;
}

} // namespace

std::int32_t LookupCixOffset(std::FILE* file, int n)
{
    if (!file || n < 1)
        return CixBeyondCount;
    return lookup_offset(file, n);
}

std::int32_t LookupCixOffsetInBytes(const unsigned char* data, std::size_t size, int n)
{
    if (!data || n < 1)
        return CixBeyondCount;
    return lookup_offset(CixBytes{data, size}, n);
}

std::int32_t LookupCixOffsetBackward(std::FILE* file, int& k)
{
    if (k < 2) {
        k = 1;
        return 0;
    }
    if (!file)
        return CixBeyondCount;
    const long count = read_count(file);
    if (k > count)
        return CixBeyondCount;
    for (; k >= 2; --k) {
        std::int32_t offset = 0;
        if (read_entry(file, k, offset) == Entry::Real)
            return offset;
    }
    k = 1;
    return 0;
}

std::string TextFilePath(const char* folder, int text_number, const char* extension)
{
    char code[64];
    if (!FormatTextCode(code, sizeof code, text_number, false))
        return {};
    std::string path = folder ? folder : "";
    path += '\\';
    path += code;
    path += '.';
    path += extension;
    return path;
}

void MarkCixEntryReplaced(SentencePosition position)
{
    // Trees handed to the tree cache before the mark are read as they stood.
    SettlePendingTrees();
    const std::string path = TextFilePath(IndexFolder, static_cast<int>(TextOfPosition(position)), "CIX");
    if (path.empty())
        return;
    std::FILE* file = FileOpen(path.c_str(), "r+b");
    if (!file)
        return;
    const int n = static_cast<int>(SentenceOfPosition(position));
    char header[5];
    const bool has_header = read_at(file, 0, header, sizeof header);
    // The mark is written with its CR LF as bytes: the eight bytes of the
    // entry, no more, whatever the system's line ends.
    static const char mark[] = "-9    \r\n";
    if (has_header && n >= 1 && n <= leading_number(header, sizeof header) &&
        std::fseek(file, entry_offset(n), SEEK_SET) == 0)
        std::fwrite(mark, 1, 8, file);
    std::fclose(file);
}

std::vector<SentencePosition> CorpusSentencesByOffsetFiles()
{
    std::vector<SentencePosition> positions;
    for (int t = 0; t < TotalTexts; ++t) {
        const std::string path = TextFilePath(IndexFolder, t, "CIX");
        std::FILE* file = path.empty() ? nullptr : FileOpen(path.c_str(), "rb");
        if (!file)
            continue;
        const long count = read_count(file);
        std::fclose(file);
        for (long n = 1; n <= count; ++n)
            positions.push_back(
                MakeSentencePosition(static_cast<std::uint32_t>(t), static_cast<std::uint32_t>(n)));
    }
    return positions;
}

bool MakeCixText(const std::vector<long>& offsets, std::string& text)
{
    if (offsets.size() > static_cast<std::size_t>(CixMaxSentences))
        return false;
    for (long offset : offsets)
        if (offset < 0 || offset > CixMaxOffset)
            return false;
    text.clear();
    text.reserve(6 + 8 * offsets.size());
    char line[16];
    std::snprintf(line, sizeof line, "%4d\r\n", static_cast<int>(offsets.size()));
    text += line;
    for (long offset : offsets) {
        std::snprintf(line, sizeof line, "%06ld\r\n", offset);
        text += line;
    }
    return true;
}
