// The token readers against plain models of their rules written here, which
// take every byte through getc and put bytes back through ungetc. Both read
// the same bytes (every byte value, long tokens, CRs and line ends cut by
// stdio buffers of one byte up) through the same random calls, with the
// caller's own stdio reads, seeks and put-backs mixed in; every answer, the
// shared token buffer and the file's place must agree after each call.
#include "core/data_file.h"
#include "core/token_reader.h"
#include "token_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace {

// Runs both token readers beside small models of their rules and compares the two sides after each
// call. hostile_text makes the bytes, open_bytes gives the reader and the model a stream each, and
// the two compare functions draw calls from a seeded generator and hand both answers to
// disagreement, where the first difference ends the run. The models have their own token buffer
// and flags, so a change to TokenPending or CommentsOff has to be made on both sides in the same
// step. The reader's stdio buffer size varies from run to run while the model's stream stays on
// the library default.
bool blank(int c) { return c >= 1 && c <= 32; }
bool closing(int c) { return c == ')' || c == ']' || c == '}'; }

// A token buffer that drops what does not fit, as the readers' own.
struct ModelText {
    ModelText(char* buffer, std::size_t size) : bytes(buffer), room(size)
    {
        // With a size of 0 there is no room even for the ending NUL, so the buffer must stay
        // untouched.
        if (room > 0)
            bytes[0] = '\0';
    }
    void put(int c)
    {
        // One place is kept for the NUL: with room 8, bytes are stored while length is 0 to 6, so
        // seven fit and later ones are dropped. Adding to length, not subtracting from room, keeps
        // a room of 0 from wrapping round.
        if (length + 1 < room) {
            bytes[length++] = static_cast<char>(c);
            bytes[length] = '\0';
        }
    }
    char* bytes;
    std::size_t room;
    std::size_t length = 0;
};

// The rules common to both models: a CR LF pair reads as one LF.
struct ModelFile {
    std::FILE* file = nullptr;
    // Keeps its text between calls, as the shared TokenBuffer does, because a later push back
    // returns whatever was left here.
    char token[TokenBufferSize] = {};
    // Set by the compare loops to push the last token back; the next read_token then answers from
    // token and leaves the file alone.
    bool pending = false;

    int text_byte()
    {
        int c = std::getc(file);
        if (c == '\r') {
            int next = std::getc(file);
            if (next == '\n')
                return '\n';
            // A CR before any other byte is returned as itself, so CR CR LF reads as CR, then LF.
            // stdio promises room for one put-back byte only; that is enough because the callers
            // of unread never pass it a CR.
            if (next != EOF)
                std::ungetc(next, file);
        }
        return c;
    }
};

// The data-file reader, by its rules: 0 for the end, comments read as the
// line end that closes them.
struct DataModel : ModelFile {
    bool comments_off = false;

    int raw()
    {
        int c = text_byte();
        // A NUL byte in the file gives the same 0 as the end, so it stops a token or a line. It
        // has been consumed, though, and the next call reads on after it.
        return c == EOF ? 0 : c;
    }
    int source_char()
    {
        int c = raw();
        // This applies inside quoted tokens too, since they are read through here. With comments
        // on, ab#c LF d gives a, b, then LF, then d.
        if (c == '#' && !comments_off) {
            // The loop reads with raw, so a second # is plain comment text. A NUL or the end also
            // closes the comment, and the caller then gets 0.
            do
                c = raw();
            while (c != 0 && c != '\n');
        }
        return c;
    }
    void unread(int c)
    {
        // One byte goes back at most: after a CR LF read as LF, the place would be on the LF, not
        // the CR. A NUL from the file counts as the end here and stays consumed.
        if (c != 0)
            std::ungetc(c, file);
    }
    int next_non_blank()
    {
        int c;
        // A comment comes back as its line end, which is blank, so whole comment lines are
        // skipped. 0 is not blank and ends the loop.
        do
            c = source_char();
        while (blank(c));
        return c;
    }
    int peek()
    {
        // The cast keeps a high byte such as 0xff at 255, as getc would give it, where a signed
        // char would turn it into -1.
        if (pending)
            return static_cast<unsigned char>(token[0]);
        // The byte itself goes back, but the blanks and comments before it stay consumed, which
        // shows in the file's place.
        int c = next_non_blank();
        unread(c);
        return c;
    }
    std::string read_token()
    {
        if (pending) {
            pending = false;
            return token;
        }
        // Must come after the pending check, because making a ModelText empties the token that
        // would be returned.
        ModelText text(token, sizeof token);
        int c = next_non_blank();
        // A quoted token keeps both quotes and takes blanks, brackets and line ends as text. A
        // quote further inside an unquoted token is an ordinary byte.
        if (c == '"') {
            text.put(c);
            while ((c = source_char()) != 0) {
                text.put(c);
                if (c == '"')
                    break;
            }
            return token;
        }
        // The blank that ends a token is consumed, while a closing bracket is put back. From ab)c
        // the first read gives ab and the next gives an empty token, again and again, until accept
        // takes the bracket.
        for (; c != 0 && !blank(c); c = source_char()) {
            if (closing(c)) {
                unread(c);
                break;
            }
            text.put(c);
        }
        return token;
    }
    std::string rest_of_line()
    {
        // Overwrites token without looking at pending. If a push back is still waiting, the next
        // read_token returns this line's text instead of the old token.
        ModelText text(token, sizeof token);
        // Line ends are blanks too, so empty lines are passed over first: LF LF x y LF gives "x
        // y".
        for (int c = next_non_blank(); c != 0 && c != '\n'; c = source_char())
            text.put(c);
        return token;
    }
    std::string until(int mask, int* delimiter)
    {
        ModelText text(token, sizeof token);
        *delimiter = 0;
        bool first = true;
        for (int c = next_non_blank(); c != 0; c = source_char(), first = false) {
            // Markup is put back for the next call to start with, so a leading < has to be stored
            // as text or no call would get past it. With <b<c the first call gives <b and reports
            // <, and the next gives <c.
            if (c == '<' && (mask & DelimitMarkup)) {
                if (!first) {
                    unread(c);
                    *delimiter = c;
                    break;
                }
            } else if (IsDelimiterChar(c, mask)) {
                *delimiter = c;
                // Unlike <, any other delimiter is consumed and reported but not stored. As the
                // first byte it gives an empty token.
                break;
            }
            text.put(c);
        }
        return token;
    }
    bool accept(int wanted)
    {
        // Skipped blanks and comments stay consumed even when the answer is false. For the same
        // reason a wanted LF cannot match, and a wanted # matches only with comments off.
        int c = next_non_blank();
        if (c == 0)
            return false;
        if (c == wanted)
            return true;
        unread(c);
        return false;
    }
};

// The stream reader, by its rules: EOF for the end, no comments, a NUL is a
// byte like any other.
struct StreamModel : ModelFile {
    void unread(int c)
    {
        // Only EOF is held back here; a NUL byte is put back like any other.
        if (c != EOF)
            std::ungetc(c, file);
    }
    int next_non_blank()
    {
        int c;
        do
            c = text_byte();
        while (c != EOF && blank(c));
        return c;
    }
    int skip()
    {
        // A waiting token answers without a file read, with 0 for text and -1 for an empty one.
        // Otherwise the answer is the unread byte itself.
        if (pending)
            return token[0] ? 0 : -1;
        int c = next_non_blank();
        if (c == EOF)
            return -1;
        unread(c);
        return c;
    }
    std::string read_token(char* buffer, std::size_t size)
    {
        if (pending) {
            pending = false;
            // The size test comes first so that size - 1 cannot wrap. With size 0 nothing is
            // copied, yet the pushed-back token is used up.
            if (buffer != token && size > 0) {
                const std::size_t length = std::min(std::strlen(token), size - 1);
                std::memmove(buffer, token, length);
                buffer[length] = '\0';
            }
            return size > 0 ? buffer : "";
        }
        ModelText text(buffer, size);
        int c = next_non_blank();
        if (c == '"') {
            text.put(c);
            while ((c = text_byte()) != EOF) {
                text.put(c);
                if (c == '"')
                    break;
            }
        } else {
            // A NUL is not blank, so it is stored in the token, and bytes after it are kept in the
            // buffer though a C string ends there. With size 0 the token is still consumed from
            // the file.
            for (; c != EOF && !blank(c); c = text_byte()) {
                if (closing(c)) {
                    unread(c);
                    break;
                }
                text.put(c);
            }
        }
        return size > 0 ? buffer : "";
    }
    bool accept(int wanted)
    {
        if (pending) {
            // The empty check keeps a wanted 0 from matching the ending NUL. Without a waiting
            // token, a wanted 0 does match a NUL byte in the file.
            if (token[0] == '\0' || static_cast<unsigned char>(token[0]) != wanted)
                return false;
            // Moving strlen bytes from the second place on takes the NUL along: for (x it moves x
            // and the NUL. pending stays set, even if the token is now empty.
            std::memmove(token, token + 1, std::strlen(token));
            return true;
        }
        int c = next_non_blank();
        if (c == EOF)
            return false;
        if (c == wanted)
            return true;
        unread(c);
        return false;
    }
    int indent()
    {
        int count = 0;
        for (;;) {
            int c = text_byte();
            // A tab counts three and any other blank one, a lone CR included. The byte that stops
            // the count goes back, so a line end is still there to be read.
            if (c == '\t')
                count += 3;
            else if (c != EOF && c != '\n' && blank(c))
                count += 1;
            else {
                unread(c);
                return count;
            }
        }
    }
    std::string delimited(int delimiter, std::size_t limit)
    {
        ModelText text(token, sizeof token);
        std::size_t count = 0;
        // Bytes past the limit are still read up to and including the delimiter. With limit 4,
        // abcdefg LF stores abcd and the next call starts on the following line. Leading blanks
        // are kept.
        for (int c = text_byte(); c != EOF && c != delimiter; c = text_byte())
            if (count++ < limit)
                text.put(c);
        return token;
    }
};

// Bytes of every value, weighted towards the ones the readers decide on, with
// runs longer than any buffer and CRs in clusters.
std::string hostile_text(std::mt19937& random)
{
    using namespace std::string_view_literals;
    // The sv suffix takes the length from the literal, so the pieces holding a NUL keep it; built
    // from a plain C string they would end before it.
    static constexpr std::string_view kPieces[] = {
        " "sv, "\t"sv, "\r\n"sv, "\n"sv, "\r"sv, "\r\r\n"sv, "#"sv, "# c\r\n"sv, "\""sv, ")"sv,    "]"sv,
        "}"sv, "("sv,  "<"sv,    ","sv,  "\0"sv, "\r\0"sv,   "x"sv, "ab"sv,      "-7"sv, "\xff"sv, "\x01"sv};
    std::string text;
    // Can be 0, which gives an empty file.
    const std::size_t pieces = random() % 500;
    for (std::size_t i = 0; i < pieces; ++i) {
        // Of 16 picks, two give a byte of any value, one a run of 1 to 900 equal printable
        // characters, and thirteen a piece from the table.
        const unsigned pick = random() % 16;
        if (pick < 2)
            text += static_cast<char>(random() % 256);
        else if (pick == 2)
            text += std::string(1 + random() % 900, static_cast<char>(33 + random() % 94));
        else
            text += kPieces[random() % std::size(kPieces)];
    }
    return text;
}

// A file holding the bytes, opened for reading with a buffer of `buffer`
// bytes (0: the library's own) from storage the caller keeps.
std::FILE* open_bytes(const std::string& bytes, std::size_t buffer, std::vector<char>& storage)
{
    // The process id keeps test processes running at the same time off each other's file.
    const std::string path =
        ::testing::TempDir() + "token_reader_reference_" + std::to_string(getpid()) + ".txt";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return nullptr;
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    std::FILE* in = std::fopen(path.c_str(), "rb");
    // On POSIX the open stream keeps its bytes after the name is gone. The second open_bytes call
    // of a run uses the same path, and opening it for writing would otherwise truncate the file
    // the first stream reads.
    std::remove(path.c_str());
    if (in && buffer > 0) {
        storage.assign(buffer, '\0');
        // setvbuf has to come before the first read of the stream.
        std::setvbuf(in, storage.data(), _IOFBF, buffer);
    }
    return in;
}

// A read of the caller's own through stdio on both files, as the programs'
// readers mix them with token reads: one byte (put back or not), a block, a
// seek back or forward. Answers what both saw, or a note of the difference.
std::string own_stdio_read(std::mt19937& random, std::FILE* ours, std::FILE* model, bool& differs)
{
    std::string seen;
    switch (random() % 4) {
        case 0: {
            // Plain getc does not join CR LF, so it can take the CR alone and leave the next token
            // read to start on the LF.
            int a = std::getc(ours), b = std::getc(model);
            seen = "getc " + std::to_string(a);
            differs |= a != b;
            if (a != EOF && random() % 2) {
                std::ungetc(a, ours);
                std::ungetc(b, model);
            }
            break;
        }
        case 1: {
            char a[5] = {}, b[5] = {};
            std::size_t na = std::fread(a, 1, sizeof a, ours), nb = std::fread(b, 1, sizeof b, model);
            seen = "fread " + std::string(a, na);
            differs |= std::string(a, na) != std::string(b, nb);
            break;
        }
        case 2: {
            const long back = static_cast<long>(random() % 8);
            // The places agreed after the previous call, so one target serves both files. The seek
            // also drops a put-back byte and clears the end-of-file state, so reading can go on
            // after the end was met.
            const long to = std::max(0L, std::ftell(model) - back);
            std::fseek(ours, to, SEEK_SET);
            std::fseek(model, to, SEEK_SET);
            seen = "seek " + std::to_string(to);
            break;
        }
        default: {
            // Zeroed so that a read failing at the end leaves two empty strings to compare.
            char a[16] = {}, b[16] = {};
            bool ga = std::fgets(a, sizeof a, ours) != nullptr,
                 gb = std::fgets(b, sizeof b, model) != nullptr;
            seen = "fgets " + std::to_string(ga) + a;
            differs |= ga != gb || std::strcmp(a, b) != 0;
            break;
        }
    }
    return seen;
}

// The small sizes move the refill to different offsets, so a CR can be the last byte of one buffer
// and its LF the first of the next.
constexpr std::size_t kBuffers[] = {1, 2, 3, 4, 7, 64, 0};

std::string place(std::FILE* file) { return " @" + std::to_string(std::ftell(file)); }

// After a call: empty when the reader and the model agree (answer, place,
// token buffer, the caller's own reads), else every call so far and the model's
// answer.
std::string disagreement(const std::vector<std::string>& calls, const std::string& ours,
                         const std::string& theirs, const char* modelToken, bool differs)
{
    if (ours == theirs && std::strcmp(TokenBuffer, modelToken) == 0 && !differs)
        return {};
    std::string log;
    for (const std::string& call : calls)
        log += call + "\n";
    return log + "model: " + theirs + "\ntoken buffer: " + TokenBuffer + " / model " + modelToken;
}

// Runs 300 random calls on the data-file reader and its model; the first
// difference fails the test with the calls that led to it.
void compare_data_reads(const std::string& bytes, std::size_t buffer, unsigned seed)
{
    TokenReaderState state;
    std::vector<char> storage, model_storage;
    CurrentDataFile = open_bytes(bytes, buffer, storage);
    DataModel model;
    model.file = open_bytes(bytes, 0, model_storage);
    ASSERT_NE(CurrentDataFile, nullptr);
    ASSERT_NE(model.file, nullptr);
    std::mt19937 random(seed);
    std::vector<std::string> calls;
    for (int step = 0; step < 300; ++step) {
        std::string ours, theirs;
        bool differs = false;
        switch (random() % 12) {
            case 0:
            case 1:
            case 2:
                ours = "token " + std::string(ReadDataToken(nullptr));
                theirs = "token " + model.read_token();
                break;
            case 3:
                ours = "peek " + std::to_string(PeekNonBlankChar(nullptr));
                theirs = "peek " + std::to_string(model.peek());
                break;
            case 4: {
                const int c = "()\"[x,#<\n"[random() % 9];
                ours = "accept " + std::to_string(c) + " " + std::to_string(AcceptDataChar(c, nullptr));
                theirs = "accept " + std::to_string(c) + " " + std::to_string(model.accept(c));
                break;
            }
            case 5:
                ours = "char " + std::to_string(ReadSourceChar(nullptr));
                theirs = "char " + std::to_string(model.source_char());
                break;
            case 6:
                ours = "line " + std::string(ReadRestOfLine(nullptr));
                theirs = "line " + model.rest_of_line();
                break;
            case 7: {
                const int mask = static_cast<int>(random() % 64);
                // Both start at -1, so a reader that leaves the delimiter unset differs from the
                // model, which writes at least 0.
                int a = -1, b = -1;
                ours = "until " + std::string(ReadTokenUntil(nullptr, mask, &a));
                theirs = "until " + model.until(mask, &b);
                ours += " " + std::to_string(a);
                theirs += " " + std::to_string(b);
                break;
            }
            case 8:
                CommentsOff = model.comments_off = random() % 3 == 0;
                ours = theirs = "comments " + std::to_string(CommentsOff);
                break;
            case 9:
                // The flag may be set after any call, so the next token read returns whatever the
                // last one left in the buffer, even an empty text.
                TokenPending = model.pending = true;
                ours = theirs = "push back";
                break;
            default: ours = theirs = own_stdio_read(random, CurrentDataFile, model.file, differs); break;
        }
        // Adding the place catches a call that gives the right text but consumes too much or too
        // little.
        ours += place(CurrentDataFile);
        theirs += place(model.file);
        calls.push_back(ours);
        const std::string failure = disagreement(calls, ours, theirs, model.token, differs);
        if (!failure.empty())
            FAIL() << failure;
    }
    std::fclose(model.file);
}

// The same loop for the stream reader, whose file is passed on through SetTokenStream and closed
// here. A difference sets a flag instead of returning, so the clean-up after the loop still runs.
void compare_stream_reads(const std::string& bytes, std::size_t buffer, unsigned seed)
{
    TokenReaderState state;
    std::vector<char> storage, model_storage;
    std::FILE* file = open_bytes(bytes, buffer, storage);
    StreamModel model;
    model.file = open_bytes(bytes, 0, model_storage);
    ASSERT_NE(file, nullptr);
    ASSERT_NE(model.file, nullptr);
    SetTokenStream(file);
    std::mt19937 random(seed);
    std::vector<std::string> calls;
    bool failed = false;
    for (int step = 0; step < 300 && !failed; ++step) {
        std::string ours, theirs;
        bool differs = false;
        switch (random() % 11) {
            case 0:
            case 1:
            case 2:
                ours = "token " + std::string(ReadStreamToken());
                theirs = "token " + model.read_token(model.token, sizeof model.token);
                break;
            case 3: {
                // A caller's buffer of its own, from none to longer than most tokens.
                const std::size_t size = random() % 12;
                // The extra byte lies past the size given to the reader. Comparing all size + 1
                // bytes shows a write beyond the end, and also what lies after a NUL inside the
                // token.
                std::vector<char> a(size + 1, 'Z'), b(size + 1, 'Z');
                ReadStreamToken(a.data(), size);
                model.read_token(b.data(), size);
                ours = "own " + std::to_string(size) + " " + std::string(a.data(), size + 1);
                theirs = "own " + std::to_string(size) + " " + std::string(b.data(), size + 1);
                break;
            }
            case 4:
                ours = "skip " + std::to_string(SkipBlanks());
                theirs = "skip " + std::to_string(model.skip());
                break;
            case 5: {
                // The written-out NUL is the eighth choice, so a wanted 0 is tried against NUL
                // bytes in the file.
                const int c = "()\"[x,#\0"[random() % 8];
                ours = "accept " + std::to_string(c) + " " + std::to_string(AcceptStreamChar(c));
                theirs = "accept " + std::to_string(c) + " " + std::to_string(model.accept(c));
                break;
            }
            case 6:
                ours = "indent " + std::to_string(ReadIndent());
                theirs = "indent " + std::to_string(model.indent());
                break;
            case 7: {
                const std::size_t limit = random() % 30;
                ours = "delimited " + std::string(ReadDelimited(nullptr, 0, '\n', limit));
                theirs = "delimited " + model.delimited('\n', limit);
                break;
            }
            case 8:
                TokenPending = model.pending = true;
                ours = theirs = "push back";
                break;
            default: ours = theirs = own_stdio_read(random, file, model.file, differs); break;
        }
        ours += place(file);
        theirs += place(model.file);
        calls.push_back(ours);
        const std::string failure = disagreement(calls, ours, theirs, model.token, differs);
        if (!failure.empty()) {
            ADD_FAILURE() << failure;
            failed = true;
        }
    }
    // Cleared before the close so that the global does not go on pointing to a closed file.
    TokenStream = nullptr;
    std::fclose(file);
    std::fclose(model.file);
}

} // namespace

TEST(TokenReaderReference, DataFileReaderFollowsItsRulesByteForByte)
{
    std::mt19937 random(3301);
    for (int round = 0; round < 120; ++round) {
        const std::string bytes = hostile_text(random);
        // Drawn once per round, so all seven buffer sizes replay the same calls on the same bytes;
        // a failure at just one size points to the buffering.
        const unsigned seed = static_cast<unsigned>(random());
        for (std::size_t buffer : kBuffers) {
            SCOPED_TRACE("round " + std::to_string(round) + ", stdio buffer " + std::to_string(buffer));
            compare_data_reads(bytes, buffer, seed);
            // A fatal failure inside the helper returns only from the helper, so the loops have to
            // be stopped here.
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

TEST(TokenReaderReference, StreamReaderFollowsItsRulesByteForByte)
{
    std::mt19937 random(3302);
    for (int round = 0; round < 120; ++round) {
        const std::string bytes = hostile_text(random);
        const unsigned seed = static_cast<unsigned>(random());
        for (std::size_t buffer : kBuffers) {
            SCOPED_TRACE("round " + std::to_string(round) + ", stdio buffer " + std::to_string(buffer));
            compare_stream_reads(bytes, buffer, seed);
            if (::testing::Test::HasFailure())
                return;
        }
    }
}
