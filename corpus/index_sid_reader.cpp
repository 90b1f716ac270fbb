// index_sid_reader.cpp: reading keys, offsets and slot-list heads of SID files.
#include "corpus/index_sid_reader.h"

#include "corpus/corpus_index.h"

// Reads a SID file byte by byte in the order of its layout. OpenSidSlotList seeks to a slot's list
// and takes its count; then each entry is a key, four offsets and a separator or line end, read by
// the other functions from the shared stream position, so the calls must follow that order.
// ReadSidKey goes on to the end byte even when the buffer is full: with size 4 a longer key is cut
// to 3 bytes, yet the stream stands at the first offset.
std::size_t ReadSidKey(std::FILE* stream, char* buffer, std::size_t size, bool* whole)
{
    std::size_t n = 0;
    int c;
    while ((c = std::getc(stream)) != EOF && c != SidKeyEnd && c != 255)
        if (n + 1 < size)
            buffer[n++] = static_cast<char>(c);
    if (size > 0)
        buffer[n] = '\0';
    // A key ended by byte 255 counts as whole too; only the end of the file gives false.
    if (whole)
        *whole = c != EOF;
    return n;
}

void SkipSidKey(std::FILE* stream)
{
    int c;
    while ((c = std::getc(stream)) != EOF && c != SidKeyEnd && c != 255) {}
}

int ReadSidNumber(std::FILE* stream, std::int32_t& value, bool putBack)
{
    bool negative = false;
    bool digits = false;
    bool tooLarge = false;
    std::int64_t n = 0;
    int c;
    while ((c = std::getc(stream)) != EOF && ((c >= '0' && c <= '9') || c == '-')) {
        if (c == '-') {
            negative = true;
            continue;
        }
        digits = true;
        n = n * 10 + (c - '0');
        // 2147483647 still passes. Resetting n keeps a long run of digits from overflowing, and
        // the flag stays set, so the answer is -1 whatever digits follow.
        if (n > 0x7FFFFFFF) {
            tooLarge = true;
            n = 0;
        }
    }
    if (!digits || tooLarge)
        value = -1;
    else
        value = static_cast<std::int32_t>(negative ? -n : n);
    // The end of the file is no byte and cannot be put back.
    if (putBack && c != EOF)
        std::ungetc(c, stream);
    return c;
}

bool ReadSidLineEnd(std::FILE* stream)
{
    int c = std::getc(stream);
    if (c == '\r') {
        c = std::getc(stream);
        // A CR alone is also a line end; the byte after it belongs to the next item and is put
        // back.
        if (c != '\n' && c != EOF)
            std::ungetc(c, stream);
        return true;
    }
    return c == '\n';
}

std::FILE* OpenSidSlotList(CorpusIndex* index, std::uint32_t bucket, std::uint32_t slot, std::uint32_t& count)
{
    count = 0;
    const std::int32_t offset = IndexSlotOffset(index, bucket, slot);
    if (offset < 0)
        return nullptr;
    std::FILE* sid = OpenIndexDataFile(index, IndexFileSid);
    if (!sid)
        return nullptr;
    if (offset >= CachedIndexFileSize(index, IndexFileSid)) {
        ReportIndexDamage(index, IndexFileSid, "a slot points past the end of the file");
        return nullptr;
    }
    if (std::fseek(sid, offset, SEEK_SET) != 0)
        return nullptr;
    // The count: the bytes up to and including "|", converted up to the first
    // byte that is no digit.
    int c = std::getc(sid);
    if (c == '\n' || c == '\r' || c == EOF)
        return nullptr;
    std::uint64_t n = 0;
    bool inDigits = true;
    for (int taken = 0; c != '|'; c = std::getc(sid)) {
        // At most 12 bytes may stand before the "|", which keeps n far below the range of 64 bits,
        // also when multiplied below.
        if (c == EOF || c == '\n' || ++taken > 12) {
            ReportIndexDamage(index, IndexFileSid, "a slot holds no list of keys");
            return nullptr;
        }
        if (inDigits && c >= '0' && c <= '9')
            n = n * 10 + static_cast<unsigned>(c - '0');
        else
            inDigits = false;
    }
    // Every entry takes at least five bytes (its end byte and four separators).
    if (n * 5 > static_cast<std::uint64_t>(CachedIndexFileSize(index, IndexFileSid))) {
        ReportIndexDamage(index, IndexFileSid, "a list claims more keys than the file holds");
        return nullptr;
    }
    count = static_cast<std::uint32_t>(n);
    // The stream now stands just behind the "|", at the first key of the list.
    return count ? sid : nullptr;
}

bool ReadHitSetHeader(std::FILE* stream, std::uint32_t& count, std::uint32_t& total)
{
    count = 0;
    total = 0;
    std::uint64_t value = 0;
    int c;
    bool digits = false;
    while ((c = std::getc(stream)) != EOF && c >= '0' && c <= '9') {
        value = value * 10 + static_cast<unsigned>(c - '0');
        digits = true;
        // Tested after each digit, so the 64-bit value cannot overflow before it is refused.
        if (value > 0xFFFFFFFFu)
            return false;
    }
    if (!digits || c != '[')
        return false;
    // Set before the total is read, so count may be filled although the answer is false. "3[7]"
    // gives 3 and 7; "3[]" passes with total 0.
    count = static_cast<std::uint32_t>(value);
    value = 0;
    while ((c = std::getc(stream)) != EOF && c >= '0' && c <= '9') {
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > 0xFFFFFFFFu)
            return false;
    }
    if (c != ']')
        return false;
    total = static_cast<std::uint32_t>(value);
    return true;
}
