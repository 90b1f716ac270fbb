// hitset_encoding.cpp: reader and writer of the hit-set text encoding, over a
// stdio stream or a bounded memory range (one decoder for both).
#include "corpus/hitset_encoding.h"

#include <algorithm>
#include <cstring>

#include "core/checks.h"
#include "core/errors.h"
#include "core/pool.h"
#include "core/token_reader.h"
#include "corpus/corpus_description.h"
#include "platform/file_replace.h"
#include "platform/file_system.h"

namespace {

// Byte sources for the decoder. get() gives a byte 0..255 or EOF; unget puts
// back the byte just read (EOF puts nothing back).
struct FileSource {
    std::FILE* file;
    [[gnu::always_inline]] int get() { return getc_unlocked(file); }
    void unget(int c)
    {
        if (c != EOF)
            ungetc(c, file);
    }
    // True, and said, when the input ended in a failed read rather than at its end.
    bool failed()
    {
        if (!std::ferror(file))
            return false;
        ReportReadError(file);
        return true;
    }
};

struct MemorySource {
    const unsigned char* at;
    const unsigned char* end;
    [[gnu::always_inline]] int get() { return at < end ? *at++ : EOF; }
    void unget(int c)
    {
        if (c != EOF)
            --at;
    }
    bool failed() { return false; }
};

inline bool IsNumberByte(int c) { return (c >= '0' && c <= '9') || c == '-'; }

// The decoder keeps one byte of lookahead, `c`: the next byte of the input
// not yet taken (EOF at the end). Only when a set is done is it put back, so
// the stream rests just after what the set used.

// A run of digits and "-" signs at `c`, as the data-file number reader takes
// it: an empty run or one that begins with "-" is -1, otherwise the value of
// its leading digits (held at 2^32 - 1, so no digit run overflows). Leaves `c`
// on the byte after the run.
template <typename Source>
[[gnu::always_inline]] inline std::int64_t ScanNumber(Source& source, int& c)
{
    if (!IsNumberByte(c))
        return -1;
    const bool negative = (c == '-');
    std::uint64_t value = 0;
    while (c >= '0' && c <= '9') {
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > 0xFFFFFFFFu)
            value = 0xFFFFFFFFu;
        c = source.get();
    }
    while (IsNumberByte(c))
        c = source.get();
    return negative ? -1 : static_cast<std::int64_t>(value);
}

// Takes the byte that ends a number, as the number reader consumes it.
template <typename Source>
inline void take_terminator(Source& source, int& c)
{
    if (c != EOF)
        c = source.get();
}

// How a count code ended.
enum class Code { Read, Ended, OutOfRange };

// A byte of a count code stands for 0..158 as the byte 96..254; the writer
// makes no other.
inline bool code_byte(int c, std::uint32_t& value)
{
    if (c < 96 || c > 254)
        return false;
    value = static_cast<std::uint32_t>(c) - 96u;
    return true;
}

// The count code at `c`: a byte of 65 or more is a one-byte code, "?" leads
// three code bytes and any other byte two. Ended when the input ends inside
// it; out of range when a code byte lies outside the code's bytes (a count
// the writer never makes, which would otherwise wrap round).
template <typename Source>
[[gnu::always_inline]] inline Code ScanCountCode(Source& source, int& c, std::uint32_t& value)
{
    if (c == EOF)
        return Code::Ended;
    if (c >= 65) {
        if (!code_byte(c, value))
            return Code::OutOfRange;
        c = source.get();
        return Code::Read;
    }
    int digits = (c == '?') ? 3 : 2;
    std::uint32_t result = 0;
    for (int i = 0; i < digits; ++i) {
        c = source.get();
        if (c == EOF)
            return Code::Ended;
        std::uint32_t digit;
        if (!code_byte(c, digit))
            return Code::OutOfRange;
        result = result * 159u + digit;
    }
    value = result;
    c = source.get();
    return Code::Read;
}

// A sum of counts held at the largest a total holds, never wrapping round.
inline std::uint32_t add_held(std::uint32_t sum, std::uint32_t more)
{
    return more > 0xFFFFFFFFu - sum ? 0xFFFFFFFFu : sum + more;
}

// Gives the chunk record (a new one for nullptr) the all-zero empty form.
HitSetChunk* zero_chunk(HitSetChunk* chunk)
{
    if (!chunk)
        return NewHitSetRecord();
    std::memset(chunk, 0, sizeof *chunk);
    return chunk;
}

// Room for one more entry at the end of the chain being read; false when
// memory runs out.
inline bool room(HitSetChunk*& last)
{
    if (last->used < last->capacity)
        return true;
    HitSetChunk* added = AppendHitSetChunk(last);
    if (!added || added->capacity == 0)
        return false;
    last = added;
    return true;
}

// Why a text gives no set.
enum class Fault {
    None,
    Count,  // the header promises more entries than there are positions
    Beyond, // a position lies beyond the limit
    Order,  // a position lies below the one before it
    Code,   // a count code holds a byte outside the code
    Memory, // memory ran out (the pool has said so)
    Read,   // a read of the file failed (the reader has said so)
};

// Takes back what a faulty text made and says why. After a memory fault the
// chunks go straight back to the system, since freeing them into the pool
// could itself need memory. A record the caller gave stays, all zero.
HitSetChunk* refuse(Fault fault, HitSetChunk* chunk, bool own_record, std::uint32_t& count,
                    std::uint32_t& total)
{
    count = 0;
    total = 0;
    if (fault == Fault::Memory) {
        ReleaseHitSet(chunk, !own_record);
    } else {
        DeleteHitSetTail(chunk);
        DestroyHitSetChunk(chunk);
        if (own_record)
            FreeBlock(chunk);
    }
    if (!own_record)
        std::memset(chunk, 0, sizeof *chunk);
    switch (fault) {
        case Fault::Count: ShowError("Damaged hit set: more entries than positions."); break;
        case Fault::Beyond: ShowError("Damaged hit set: a position beyond the corpus."); break;
        case Fault::Order: ShowError("Damaged hit set: positions out of order."); break;
        case Fault::Code: ShowError("Damaged hit set: a count code out of range."); break;
        case Fault::None:
        case Fault::Memory:
        case Fault::Read: break;
    }
    return nullptr;
}

template <typename Source>
HitSetChunk* decode_hit_set(HitSetChunk* chunk, Source& source, std::uint32_t& count, std::uint32_t& total,
                            SentencePosition limit, HitOrder order = HitOrder::Strict)
{
    count = 0;
    total = 0;
    const bool own_record = !chunk;
    chunk = zero_chunk(chunk);
    if (!chunk)
        return nullptr;
    int c = source.get();
    if (c == EOF)
        return source.failed() ? refuse(Fault::Read, chunk, own_record, count, total) : chunk;
    std::int64_t wanted = ScanNumber(source, c);
    take_terminator(source, c); // "["
    std::int64_t headerTotal = ScanNumber(source, c);
    take_terminator(source, c); // "]"
    if (c == EOF && source.failed())
        return refuse(Fault::Read, chunk, own_record, count, total);
    if (wanted <= 0) {
        source.unget(c); // the line end stays unread
        return chunk;
    }
    if (c == '~')
        c = source.get();
    // Positions ascend, so a set never holds more entries than there are
    // positions up to the limit (a set that repeats positions, than a count
    // can say).
    if (wanted > static_cast<std::int64_t>(order == HitOrder::Strict ? limit : MaxHitPosition)) {
        source.unget(c);
        return refuse(Fault::Count, chunk, own_record, count, total);
    }

    // Chunks are added as entries arrive, so a header that promises more
    // than the input holds costs no memory.
    InitHitSetRecord(chunk);
    if (chunk->capacity == 0) {
        source.unget(c);
        return refuse(Fault::Memory, chunk, own_record, count, total);
    }
    const auto most = static_cast<std::uint32_t>(wanted);
    HitSetChunk* last = chunk;
    std::uint32_t read = 0;
    std::uint32_t sum = 0;
    std::uint64_t previous = 0;
    Fault fault = Fault::None;
    while (read < most && c != EOF) {
        if (c == '*') {
            c = source.get();
            std::int64_t run = ScanNumber(source, c);
            take_terminator(source, c); // the closing "*"
            if (run <= 0)
                continue;
            std::uint32_t k = static_cast<std::uint32_t>(
                std::min<std::int64_t>(run, static_cast<std::int64_t>(most - read)));
            if (previous + k > limit) {
                fault = Fault::Beyond;
                break;
            }
            while (k > 0) {
                if (!room(last)) {
                    fault = Fault::Memory;
                    break;
                }
                std::uint32_t take = std::min(k, last->capacity - last->used);
                SentencePosition* positions = last->positions + last->used;
                std::uint32_t* counts = last->counts + last->used;
                for (std::uint32_t i = 0; i < take; ++i) {
                    positions[i] = static_cast<SentencePosition>(++previous);
                    counts[i] = 1;
                }
                last->used += take;
                last->total += take;
                read += take;
                sum = add_held(sum, take);
                k -= take;
            }
            if (fault != Fault::None)
                break;
            continue;
        }
        // A difference below 0 (a "-", or no digits at all) would take the
        // positions down, one of 0 after the first entry repeat a position.
        std::int64_t difference = ScanNumber(source, c);
        std::uint32_t hits = 0;
        const Code code = ScanCountCode(source, c, hits);
        if (code == Code::Ended)
            break;
        if (code == Code::OutOfRange) {
            fault = Fault::Code;
            break;
        }
        if (difference < 0 || (difference == 0 && read > 0 && order == HitOrder::Strict)) {
            fault = Fault::Order;
            break;
        }
        if (previous + static_cast<std::uint64_t>(difference) > limit) {
            fault = Fault::Beyond;
            break;
        }
        if (!room(last)) {
            fault = Fault::Memory;
            break;
        }
        previous += static_cast<std::uint64_t>(difference);
        last->positions[last->used] = static_cast<SentencePosition>(previous);
        last->counts[last->used] = hits;
        last->used++;
        last->total += hits;
        read++;
        sum = add_held(sum, hits);
    }
    if (fault == Fault::None && c == EOF && source.failed())
        fault = Fault::Read;
    if (fault != Fault::None) {
        source.unget(c);
        return refuse(fault, chunk, own_record, count, total);
    }
    const bool complete = (read == most);
    if (complete) {
        // The one line end after the last entry; a CR before LF goes with it.
        if (c == '\r') {
            c = source.get();
            if (c != '\n')
                source.unget(c);
        }
    } else {
        source.unget(c);
    }
    if (read == 0) {
        DeleteHitSetTail(chunk);
        DestroyHitSetChunk(chunk);
        return zero_chunk(chunk);
    }
    count = read;
    total = (complete && headerTotal >= 0) ? static_cast<std::uint32_t>(headerTotal) : sum;
    return chunk;
}

// Encoder output: bytes collect in a local buffer handed on when nearly full.
template <typename Flush>
class Encoder {
public:
    explicit Encoder(Flush flush) : flush_(flush) {}
    ~Encoder() { Drain(); }

    void Byte(char c)
    {
        Reserve(1);
        buffer_[length_++] = c;
    }
    void Decimal(std::uint32_t n)
    {
        Reserve(10);
        char digits[10];
        int k = 0;
        do {
            digits[k++] = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n);
        while (k > 0)
            buffer_[length_++] = digits[--k];
    }
    void CountCode(std::uint32_t n)
    {
        Reserve(4);
        if (n > MaxHitCodeCount)
            n = MaxHitCodeCount;
        if (n < 159) {
            buffer_[length_++] = static_cast<char>(96 + n);
        } else if (n < 159u * 159u) {
            buffer_[length_++] = '@';
            buffer_[length_++] = static_cast<char>(96 + n / 159);
            buffer_[length_++] = static_cast<char>(96 + n % 159);
        } else {
            buffer_[length_++] = '?';
            buffer_[length_++] = static_cast<char>(96 + n / (159u * 159u));
            buffer_[length_++] = static_cast<char>(96 + (n / 159) % 159);
            buffer_[length_++] = static_cast<char>(96 + n % 159);
        }
    }
    void Drain()
    {
        if (length_)
            flush_(buffer_, length_);
        length_ = 0;
    }

private:
    void Reserve(std::size_t n)
    {
        if (length_ + n > sizeof buffer_)
            Drain();
    }
    Flush flush_;
    char buffer_[8192];
    std::size_t length_ = 0;
};

template <typename Flush>
void encode_hit_set(Encoder<Flush>& out, const HitSetChunk* set, std::uint32_t count, std::uint32_t total)
{
    out.Decimal(count);
    out.Byte('[');
    out.Decimal(total);
    out.Byte(']');
    SentencePosition previous = 0;
    std::uint32_t run = 0; // pending entries of difference 1 and count 1
    auto endRun = [&] {
        if (run >= 2) {
            out.Byte('*');
            out.Decimal(run);
            out.Byte('*');
        } else if (run == 1) {
            out.Byte('1');
            out.Byte('a');
        }
        run = 0;
    };
    for (const HitSetChunk* chunk = set; chunk; chunk = chunk->next) {
        for (std::uint32_t i = 0; i < chunk->used; ++i) {
            SentencePosition position = chunk->positions[i];
            std::uint32_t hits = chunk->counts[i];
            SentencePosition difference = position - previous;
            previous = position;
            if (difference == 1 && hits == 1) {
                ++run;
                continue;
            }
            endRun();
            out.Decimal(difference);
            out.CountCode(hits);
        }
    }
    endRun();
    out.Byte('\r');
    out.Byte('\n');
}

// Set files are named by Windows-style paths like every corpus file.
std::FILE* OpenHitSetFile(const char* path) { return FileOpen(path, "rt"); }

} // namespace

SentencePosition CorpusPositionLimit()
{
    if (TotalTexts <= 0 || SentenceShift <= 0 || SentenceShift >= 32)
        return MaxHitPosition;
    const std::uint64_t last = (static_cast<std::uint64_t>(TotalTexts - 1) << SentenceShift) |
                               static_cast<std::uint64_t>(SentenceMask);
    return static_cast<SentencePosition>(std::min<std::uint64_t>(last, MaxHitPosition));
}

HitSetChunk* ReadHitSet(HitSetChunk* chunk, std::FILE* stream, std::uint32_t& count, std::uint32_t& total,
                        SentencePosition limit, HitOrder order)
{
    FileSource source{stream};
    return decode_hit_set(chunk, source, count, total, limit, order);
}

HitSetChunk* ReadHitSetFromMemory(HitSetChunk* chunk, const char*& cursor, const char* end,
                                  std::uint32_t& count, std::uint32_t& total, SentencePosition limit)
{
    MemorySource source{reinterpret_cast<const unsigned char*>(cursor),
                        reinterpret_cast<const unsigned char*>(end)};
    HitSetChunk* set = decode_hit_set(chunk, source, count, total, limit);
    cursor = reinterpret_cast<const char*>(source.at);
    return set;
}

FileStatus WriteHitSet(const HitSetChunk* set, std::FILE* stream, std::uint32_t count, std::uint32_t total)
{
    bool written = true;
    {
        auto flush = [stream, &written](const char* bytes, std::size_t n) {
            written = std::fwrite(bytes, 1, n, stream) == n && written;
        };
        Encoder<decltype(flush)> out(flush);
        encode_hit_set(out, set, count, total);
    }
    written = std::fflush(stream) == 0 && written;
    return written ? StreamWriteStatus(stream) : FileStatus::WriteFailed;
}

void AppendHitSetText(std::string& text, const HitSetChunk* set, std::uint32_t count, std::uint32_t total)
{
    auto flush = [&text](const char* bytes, std::size_t n) { text.append(bytes, n); };
    Encoder<decltype(flush)> out(flush);
    encode_hit_set(out, set, count, total);
}

FileStatus WriteHitCount(std::FILE* stream, std::uint32_t n)
{
    bool written = true;
    {
        auto flush = [stream, &written](const char* bytes, std::size_t length) {
            written = std::fwrite(bytes, 1, length, stream) == length && written;
        };
        Encoder<decltype(flush)> out(flush);
        out.CountCode(n);
    }
    return written ? StreamWriteStatus(stream) : FileStatus::WriteFailed;
}

void AppendKeyedHitSetText(std::string& text, const SentencePosition* positions, const std::int32_t* keys,
                           std::uint32_t n)
{
    auto flush = [&text](const char* bytes, std::size_t length) { text.append(bytes, length); };
    Encoder<decltype(flush)> out(flush);
    out.Decimal(n);
    out.Byte(' ');
    SentencePosition previous = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        VORLAN_ASSERT(keys[i] >= 0 && (i == 0 || positions[i] > previous), "keyed set out of order");
        out.Decimal(static_cast<std::uint32_t>(keys[i]));
        out.CountCode(positions[i] - previous);
        previous = positions[i];
    }
}

HitSetChunk* ReadKeyedHitSet(HitSetChunk* chunk, std::FILE* stream, std::uint32_t& count,
                             SentencePosition limit)
{
    FileSource source{stream};
    count = 0;
    std::uint32_t total = 0;
    const bool own_record = !chunk;
    chunk = zero_chunk(chunk);
    if (!chunk)
        return nullptr;
    int c = source.get();
    std::int64_t wanted = ScanNumber(source, c);
    take_terminator(source, c);
    if (wanted <= 0) {
        source.unget(c);
        return chunk;
    }
    if (wanted > static_cast<std::int64_t>(limit)) {
        source.unget(c);
        return refuse(Fault::Count, chunk, own_record, count, total);
    }
    InitHitSetRecord(chunk);
    if (chunk->capacity == 0) {
        source.unget(c);
        return refuse(Fault::Memory, chunk, own_record, count, total);
    }
    const auto most = static_cast<std::uint32_t>(wanted);
    HitSetChunk* last = chunk;
    std::uint64_t previous = 0;
    std::uint32_t read = 0;
    Fault fault = Fault::None;
    while (read < most) {
        std::int64_t key = ScanNumber(source, c);
        std::uint32_t difference = 0;
        const Code code = ScanCountCode(source, c, difference);
        if (code == Code::Ended)
            break;
        if (code == Code::OutOfRange) {
            fault = Fault::Code;
            break;
        }
        if (difference == 0 && read > 0) {
            fault = Fault::Order;
            break;
        }
        if (previous + difference > limit) {
            fault = Fault::Beyond;
            break;
        }
        if (!room(last)) {
            fault = Fault::Memory;
            break;
        }
        if (!last->keys) {
            UnorderHitSetBlock(last);
            last->keys = static_cast<std::int32_t*>(PoolAlloc(sizeof(std::int32_t) * last->capacity));
            if (!last->keys) {
                fault = Fault::Memory;
                break;
            }
        }
        previous += difference;
        last->positions[last->used] = static_cast<SentencePosition>(previous);
        last->counts[last->used] = 1;
        last->keys[last->used] = static_cast<std::int32_t>(key);
        last->used++;
        last->total++;
        read++;
    }
    if (fault == Fault::None && c == EOF && source.failed())
        fault = Fault::Read;
    source.unget(c); // nothing after the last entry is taken
    if (fault != Fault::None)
        return refuse(fault, chunk, own_record, count, total);
    if (read == 0) {
        DeleteHitSetTail(chunk);
        DestroyHitSetChunk(chunk);
        return zero_chunk(chunk);
    }
    count = read;
    return chunk;
}

HitSetChunk* LoadHitSetFile(const char* path, std::uint32_t& count, std::uint32_t& total,
                            SentencePosition limit)
{
    count = 0;
    total = 0;
    std::FILE* file = OpenHitSetFile(path);
    if (!file)
        return nullptr;
    HitSetChunk* set = ReadHitSet(nullptr, file, count, total, limit);
    std::fclose(file);
    return set;
}

FileStatus SaveHitSetFile(const char* path, const HitSetChunk* set, std::uint32_t count, std::uint32_t total)
{
    FileReplacement replacement(path);
    FileStatus status =
        replacement.file() ? WriteHitSet(set, replacement.file(), count, total) : replacement.status();
    if (status == FileStatus::Ok)
        status = replacement.Commit();
    if (status != FileStatus::Ok)
        ShowErrorf("Could not write file \"%s\".", path ? path : "");
    return status;
}
