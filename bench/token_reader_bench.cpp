// token_reader_bench: the data-file reader and the stream reader cutting
// about 8 MB of indented tree text (quotes, brackets, "#" comments, CR LF line
// ends) in the page cache into tokens, in MB a second, beside a plain splitter
// that reads the same file through fread into a 64 KB buffer of its own and
// cuts the same tokens into the same 400-byte buffer. Each round opens the
// file: the readers through the program's own openers, the splitter by fopen.
//
// On a shared virtual machine both rates can fall by up to half for seconds
// at a time while the processor under this one is busy with other work (a
// plain byte loop pinned with taskset shows it too, with no steal time and
// no other task on the processor): take the ratio, and the rates of several
// runs, pinned (taskset -c N) for steadier figures.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bench/bench_support.h"
#include "core/data_file.h"
#include "core/token_reader.h"
#include "platform/file_system.h"

#include <stdlib.h>

namespace {

// Tree text of the shape the corpus files hold, written once to a temporary
// file; each round opens it as the program opens such files.
const std::string& sample_path()
{
    static const std::string path = [] {
        char name[] = "/tmp/token_reader_bench_XXXXXX";
        const int fd = mkstemp(name);
        std::FILE* f = fd < 0 ? nullptr : fdopen(fd, "wb");
        if (!f)
            return std::string();
        std::string line;
        unsigned state = 2024;
        for (int i = 0; i < 300000; ++i) {
            state = state * 214013u + 2531011u;
            int depth = static_cast<int>((state >> 16) % 6);
            line.assign(static_cast<std::size_t>(depth), '\t');
            line += (state & 1) ? "NP,sing,prop (N:\"word\")" : "VP,past (V:went) # note";
            line += "\r\n";
            std::fputs(line.c_str(), f);
        }
        std::fclose(f);
        return std::string(name);
    }();
    return path;
}

struct RemoveSample {
    ~RemoveSample()
    {
        if (!sample_path().empty())
            std::remove(sample_path().c_str());
    }
} remove_sample;

long file_size()
{
    std::FILE* f = std::fopen(sample_path().c_str(), "rb");
    if (!f)
        return 0;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    return size;
}

std::size_t data_reader_round()
{
    OpenDataFile(sample_path().c_str(), false);
    std::size_t tokens = 0;
    for (;;) {
        while (AcceptDataChar(')', nullptr))
            ++tokens;
        if (PeekNonBlankChar(nullptr) == 0)
            break;
        benchmark::DoNotOptimize(ReadDataToken(nullptr));
        ++tokens;
    }
    CloseDataFile();
    return tokens;
}

std::size_t stream_reader_round()
{
    std::FILE* file = FileOpen(sample_path().c_str(), "rb");
    if (!file)
        return 0;
    SetTokenStream(file);
    std::size_t tokens = 0;
    for (;;) {
        while (AcceptStreamChar(')'))
            ++tokens;
        if (SkipBlanks() < 0)
            break;
        benchmark::DoNotOptimize(ReadStreamToken());
        ++tokens;
    }
    TokenStream = nullptr;
    std::fclose(file);
    return tokens;
}

// The baseline: the same tokens, from a buffer filled by fread. A ")" that
// starts a token is a token of its own; "#" comments are skipped when
// `comments` is set; a CR before LF is a blank like any other.
class Splitter {
public:
    explicit Splitter(std::FILE* file) : file_(file) {}
    int get()
    {
        if (at_ == end_) {
            std::size_t n = std::fread(buffer_, 1, sizeof buffer_, file_);
            if (n == 0)
                return EOF;
            at_ = buffer_;
            end_ = buffer_ + n;
        }
        return *at_++;
    }
    void unget() { --at_; }

private:
    std::FILE* file_;
    unsigned char buffer_[65536];
    unsigned char* at_ = buffer_;
    unsigned char* end_ = buffer_;
};

std::size_t baseline_round(bool comments)
{
    std::FILE* file = std::fopen(sample_path().c_str(), "rb");
    if (!file)
        return 0;
    Splitter in(file);
    char token[400];
    std::size_t tokens = 0;
    for (;;) {
        int c = in.get();
        while (c != EOF && ((c >= 1 && c <= 32) || (comments && c == '#'))) {
            if (c == '#')
                while (c != EOF && c != '\n')
                    c = in.get();
            c = in.get();
        }
        if (c == EOF)
            break;
        std::size_t length = 0;
        if (c == ')') {
            ++tokens;
            continue;
        }
        if (c == '"') {
            token[length++] = '"';
            while ((c = in.get()) != EOF) {
                if (length + 1 < sizeof token)
                    token[length++] = static_cast<char>(c);
                if (c == '"')
                    break;
            }
        } else {
            while (c != EOF && !(c >= 1 && c <= 32) && c != ')' && c != ']' && c != '}' &&
                   !(comments && c == '#')) {
                if (length + 1 < sizeof token)
                    token[length++] = static_cast<char>(c);
                c = in.get();
            }
            if (c != EOF && !(c >= 1 && c <= 32))
                in.unget();
        }
        token[length] = '\0';
        benchmark::DoNotOptimize(token);
        ++tokens;
    }
    std::fclose(file);
    return tokens;
}

void BM_DataFileReader(benchmark::State& state)
{
    std::size_t ours = 0, base = 0;
    bench::Comparison c;
    for (auto _ : state)
        c.Round([&] { ours = data_reader_round(); }, [&] { base = baseline_round(true); });
    if (ours != base)
        state.SkipWithError("the reader and the splitter cut different tokens");
    bench::Report(state, c, "MB/s", static_cast<double>(file_size()) / 1e6);
    state.counters["tokens"] = static_cast<double>(ours);
}
BENCHMARK(BM_DataFileReader)->Unit(benchmark::kMillisecond);

void BM_StreamReader(benchmark::State& state)
{
    std::size_t ours = 0, base = 0;
    bench::Comparison c;
    for (auto _ : state)
        c.Round([&] { ours = stream_reader_round(); }, [&] { base = baseline_round(false); });
    if (ours != base)
        state.SkipWithError("the reader and the splitter cut different tokens");
    bench::Report(state, c, "MB/s", static_cast<double>(file_size()) / 1e6);
    state.counters["tokens"] = static_cast<double>(ours);
}
BENCHMARK(BM_StreamReader)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return bench::Main(argc, argv); }
