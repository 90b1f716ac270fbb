// main.cpp: penn_convert, Penn-style bracketed trees into tree text of our
// grammar.
//
//   penn_convert [options] INPUT...
//
// INPUT is a file of bracketed trees, or a folder: its files ending in .ptb,
// .tree, .mrg or .penn, in the order of their names. Options:
//   -o, --out FOLDER       one tree text file per input file in FOLDER (made
//                          when missing), named after the input with EXT
//   -f, --file FILE        every tree into one file ("-": standard output)
//   -e, --ext EXT          the extension of the files in FOLDER (".trees")
//   -g, --grammar FOLDER   the grammar (the sample's grammar by default)
//   -m, --map FILE         the mapping table (GRAMMAR/pennmap.dat by default)
//   -n, --check            convert and report, write nothing
//   -q, --quiet            no progress lines
//   -l, --limit N          at most N messages of each kind (20 by default)
//
// Progress goes to standard error, one line per file, then a summary: trees,
// nodes, words, unknown labels and characters without an entity with their
// counts. Messages name the file and line: "FILE:LINE: text".
//
// Exit codes: 0 all converted; 1 converted, but the input had faults (a
// malformed tree left out, an unknown label); 2 nothing was converted (a
// wrong option, an unreadable table or grammar, an output that cannot be
// written).
#include "core/services.h"
#include "corpus/grammar_files.h"
#include "tools/penn_convert/convert_files.h"
#include "tools/penn_convert/tree_build.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#ifndef VORLAN_DEFAULT_GRAMMAR
// Used when the build defines no other folder. The path is relative, so it is looked up from the
// current directory.
#define VORLAN_DEFAULT_GRAMMAR "sample/kavdata"
#endif

namespace fs = std::filesystem;

namespace {

// After parse_options succeeds, exactly one of outFolder, outFile and check is set, inputs is not
// empty and map holds a path.
struct Options {
    std::string outFolder;
    std::string outFile;
    std::string extension = ".trees";
    std::string grammar = VORLAN_DEFAULT_GRAMMAR;
    std::string map;
    bool check = false;
    bool quiet = false;
    long limit = 20;
    std::vector<std::string> inputs;
};

const char* const kUsage =
    "usage: penn_convert [-o FOLDER | -f FILE | -n] [-e EXT] [-g GRAMMAR] [-m MAP] [-q] [-l N] INPUT...\n"
    "  -o, --out FOLDER      one tree text file per input file, in FOLDER\n"
    "  -f, --file FILE       every tree into one file (\"-\": standard output)\n"
    "  -e, --ext EXT         extension of the files written into FOLDER (.trees)\n"
    "  -g, --grammar FOLDER  the grammar folder\n"
    "  -m, --map FILE        the mapping table (GRAMMAR/pennmap.dat)\n"
    "  -n, --check           convert and report, write nothing\n"
    "  -q, --quiet           no progress lines\n"
    "  -l, --limit N         at most N messages of each kind (20)\n"
    "INPUT: files of Penn-style bracketed trees, or folders of .ptb, .tree, .mrg, .penn files\n";

// Returns the exit code for a wrong option, so that a caller can print the message and set its
// code in one statement.
int usage_error(const char* message, const char* detail = "")
{
    std::fprintf(stderr, "penn_convert: %s%s\n%s", message, detail, kUsage);
    return 2;
}

// Installed through SetErrorBoxService so that errors the library would show in a box go to
// standard error. The third argument is not needed here, and a null title or text is replaced,
// since printing a null string with %s is undefined.
void show_box(const char* title, const char* text, bool)
{
    std::fprintf(stderr, "penn_convert: %s: %s\n", title ? title : "error", text ? text : "");
}

// Applied only to what is found inside a folder; a file named on the command line is taken
// whatever its extension. The comparison is case-sensitive, so "a.PTB" in a folder is passed over.
bool is_tree_file(const fs::path& path)
{
    const std::string ext = path.extension().string();
    return ext == ".ptb" || ext == ".tree" || ext == ".mrg" || ext == ".penn";
}

// The files named on the command line, folders opened; false when one is missing.
bool collect_inputs(const std::vector<std::string>& names, std::vector<fs::path>& files)
{
    for (const std::string& name : names) {
        std::error_code error;
        if (fs::is_directory(name, error)) {
            std::vector<fs::path> inside;
            // Only the folder's own files are looked at; subfolders are not entered.
            for (const fs::directory_entry& entry : fs::directory_iterator(name, error))
                if (entry.is_regular_file() && is_tree_file(entry.path()))
                    inside.push_back(entry.path());
            // A directory iterator promises no order, so the names are sorted to make runs
            // repeatable. Sorting is done per folder, and the inputs themselves keep the order of
            // the command line.
            std::sort(inside.begin(), inside.end());
            files.insert(files.end(), inside.begin(), inside.end());
        } else if (fs::is_regular_file(name, error)) {
            files.emplace_back(name);
        } else {
            std::fprintf(stderr, "penn_convert: no such file or folder: %s\n", name.c_str());
            return false;
        }
    }
    return true;
}

// Commas go in from the right, so an insertion never shifts the places still to come. For 1234567
// the first comma goes in at 4, giving "1234,567", the next at 1, giving "1,234,567". With three
// digits or fewer the loop does not run.
std::string with_thousands(std::uint64_t value)
{
    std::string digits = std::to_string(value);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

// "NAME 12, OTHER 3" by falling count.
std::string counted_list(const std::map<std::string, std::uint64_t>& counts)
{
    std::vector<std::pair<std::string, std::uint64_t>> sorted(counts.begin(), counts.end());
    // The map hands the pairs over in the order of their names, and the stable sort keeps that
    // order among equal counts.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::string text;
    for (const auto& [name, count] : sorted) {
        if (!text.empty())
            text += ", ";
        text += name + " " + with_thousands(count);
    }
    return text.empty() ? "none" : text;
}

// The leading byte carries the top bits and the length, and each further byte six bits. U+00E9
// takes the second branch: 0xC0 | 3 is 0xC3 and 0x80 | 0x29 is 0xA9.
std::string utf8_of(char32_t c)
{
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// Writes to PATH.part and renames it over PATH when all went well, so that a
// failed run leaves no half-written file behind.
class OutputFile {
public:
    // For "-" nothing is renamed later, as the trees go straight to standard output. Otherwise
    // PATH itself stays untouched until Close, and an existing .part file is overwritten.
    bool Open(const std::string& path)
    {
        path_ = path;
        if (path == "-") {
            file_ = stdout;
            return true;
        }
        file_ = std::fopen((path + ".part").c_str(), "wb");
        return file_ != nullptr;
    }
    std::FILE* Get() const { return file_; }
    // Pass `keep` as false to throw the written text away; the result is then false too, for a
    // real file. With nothing open it returns true, and standard output is only flushed, whatever
    // `keep` says, because what was sent there cannot be taken back.
    bool Close(bool keep)
    {
        if (!file_ || file_ == stdout)
            return !file_ || std::fflush(stdout) == 0;
        // fclose stands before `keep` in the condition so that the file is closed in either case.
        // Its result counts because buffered text may reach the disk only now, and a full disk can
        // show up here first.
        const bool ok = std::fclose(file_) == 0 && keep;
        file_ = nullptr;
        std::error_code error;
        // The file must be closed by this point, since Windows does not normally rename or remove
        // an open one.
        if (ok)
            fs::rename(path_ + ".part", path_, error);
        else
            fs::remove(path_ + ".part", error);
        return ok && !error;
    }

private:
    std::string path_;
    std::FILE* file_ = nullptr;
};

// False means that the program should end with exitCode: 0 after --help, 2 after a mistake.
// Options and inputs may be mixed in any order, and when an option with a value is repeated the
// last one holds.
bool parse_options(int argc, char** argv, Options& options, int& exitCode)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as it is, even when it begins with a dash, which is what lets
        // "-f -" name standard output. It moves `i` on, so the loop does not see the value again
        // as an input.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) {
                exitCode = usage_error("a value is missing after ", arg.c_str());
                return false;
            }
            into = argv[++i];
            return true;
        };
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            exitCode = 0;
            return false;
        } else if (arg == "-o" || arg == "--out") {
            if (!value(options.outFolder))
                return false;
        } else if (arg == "-f" || arg == "--file") {
            if (!value(options.outFile))
                return false;
        } else if (arg == "-e" || arg == "--ext") {
            if (!value(options.extension))
                return false;
            // Both "txt" and ".txt" give ".txt". An empty extension stays empty, and the output
            // files then have none.
            if (!options.extension.empty() && options.extension.front() != '.')
                options.extension.insert(0, ".");
        } else if (arg == "-g" || arg == "--grammar") {
            if (!value(options.grammar))
                return false;
        } else if (arg == "-m" || arg == "--map") {
            if (!value(options.map))
                return false;
        } else if (arg == "-n" || arg == "--check") {
            options.check = true;
        } else if (arg == "-q" || arg == "--quiet") {
            options.quiet = true;
        } else if (arg == "-l" || arg == "--limit") {
            std::string text;
            if (!value(text))
                return false;
            char* end = nullptr;
            options.limit = std::strtol(text.c_str(), &end, 10);
            // strtol stops at the first character that is no digit, so "20x" leaves *end at 'x'
            // and is refused. Empty text would leave *end at zero and pass as 0, hence its own
            // test. A limit of 0 is allowed and shows no messages at all.
            if (text.empty() || *end || options.limit < 0) {
                exitCode = usage_error("not a count: ", text.c_str());
                return false;
            }
        } else if (arg.size() > 1 && arg.front() == '-' && arg != "-") {
            exitCode = usage_error("unknown option ", arg.c_str());
            return false;
        } else {
            // A lone "-" lands here as well and is looked up as a file of that name; it does not
            // stand for standard input.
            options.inputs.push_back(arg);
        }
    }
    // Each bool counts as 0 or 1, so 0 means that no output was chosen and 2 or 3 that the choices
    // conflict.
    const int outputs = !options.outFolder.empty() + !options.outFile.empty() + options.check;
    if (options.inputs.empty()) {
        exitCode = usage_error("no input given");
        return false;
    }
    if (outputs != 1) {
        exitCode = usage_error("give exactly one of --out, --file and --check");
        return false;
    }
    // Worked out after the loop because --grammar may come after other options, and the default
    // table lies in the grammar folder finally chosen.
    if (options.map.empty())
        options.map = (fs::path(options.grammar) / "pennmap.dat").string();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    int exitCode = 2;
    if (!parse_options(argc, argv, options, exitCode))
        return exitCode;
    // Set before the grammar is read, so that errors raised during the reading already go to
    // standard error.
    SetErrorBoxService(show_box);

    // The mapping table, checked against the grammar.
    std::string mapText;
    if (!penn::ReadWholeFile(options.map, mapText)) {
        std::fprintf(stderr, "penn_convert: cannot read the mapping table %s\n", options.map.c_str());
        return 2;
    }
    penn::MapTable table;
    table.Read(mapText);
    std::error_code error;
    if (!fs::is_directory(options.grammar, error)) {
        std::fprintf(stderr, "penn_convert: no grammar folder %s\n", options.grammar.c_str());
        return 2;
    }
    // The grammar has to be loaded before CheckTableNames, which compares the table's names with
    // it.
    ReadGrammarFiles(options.grammar.c_str(), options.grammar.c_str());
    std::vector<penn::MapFault> tableFaults = table.Faults();
    for (const penn::MapFault& fault : penn::CheckTableNames(table))
        tableFaults.push_back(fault);
    for (const penn::MapFault& fault : tableFaults)
        std::fprintf(stderr, "%s:%d: %s\n", options.map.c_str(), fault.line, fault.message.c_str());
    // A single fault in the table ends the run before any output is opened, so results of an
    // earlier run stay as they were.
    if (!tableFaults.empty()) {
        std::fprintf(stderr, "penn_convert: the mapping table has faults; nothing converted\n");
        return 2;
    }

    std::vector<fs::path> files;
    if (!collect_inputs(options.inputs, files))
        return 2;
    if (!options.outFolder.empty()) {
        fs::create_directories(options.outFolder, error);
        // The folder's existence decides, not the error of create_directories, so a folder that
        // was already there is fine.
        if (!fs::is_directory(options.outFolder, error)) {
            std::fprintf(stderr, "penn_convert: cannot make the folder %s\n", options.outFolder.c_str());
            return 2;
        }
    }

    // Indexed by the value of MessageKind, one count for each kind; a new kind needs another
    // element here.
    long shown[2] = {0, 0};
    std::uint64_t unshown = 0;
    // The converter keeps a reference to the table, and the sink refers to the local counts and
    // options, so all of these must outlive it.
    penn::FileConverter converter(
        table, [&](penn::MessageKind kind, const std::string& file, int line, const std::string& message) {
            long& count = shown[static_cast<int>(kind)];
            // The count goes on rising past the limit. With a limit of 20, messages 1 to 20 of a
            // kind are printed and the 21st is the first to go into `unshown`, which both kinds
            // share.
            if (count++ < options.limit)
                std::fprintf(stderr, "%s:%d: %s\n", file.c_str(), line, message.c_str());
            else
                ++unshown;
        });

    // Without --file this is never opened and its Get gives null. With --check that null reaches
    // ConvertText, which then converts without writing.
    OutputFile single;
    if (!options.outFile.empty() && !single.Open(options.outFile)) {
        std::fprintf(stderr, "penn_convert: cannot write %s\n", options.outFile.c_str());
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    bool writeFailed = false;
    std::vector<std::string> written;
    for (std::size_t k = 0; k < files.size() && !writeFailed; ++k) {
        const fs::path& path = files[k];
        std::string text;
        if (!penn::ReadWholeFile(path.string(), text)) {
            std::fprintf(stderr, "penn_convert: cannot read %s\n", path.string().c_str());
            // An unreadable input is treated like a failed write: the loop ends, the exit code is
            // 2, and a file being written for --file is thrown away.
            writeFailed = true;
            break;
        }
        OutputFile own;
        std::FILE* out = single.Get();
        if (!options.outFolder.empty()) {
            const std::string target =
                (fs::path(options.outFolder) / (path.stem().string() + options.extension)).string();
            // The folder part of an input is not kept, so "a/news.mrg" and "b/news.mrg" would both
            // become "news.trees", as would "news.ptb" beside "news.mrg". This is tested before
            // Open, so the first result is not replaced by the second.
            if (std::find(written.begin(), written.end(), target) != written.end()) {
                std::fprintf(stderr, "penn_convert: two inputs would both be written to %s\n",
                             target.c_str());
                writeFailed = true;
                break;
            }
            written.push_back(target);
            if (!own.Open(target)) {
                std::fprintf(stderr, "penn_convert: cannot write %s\n", target.c_str());
                writeFailed = true;
                break;
            }
            out = own.Get();
        }
        // The figures run on over all files, so the number for one file is the difference from
        // this value.
        const std::uint64_t before = converter.Stats().trees;
        const bool ok = converter.ConvertText(text, path.string(), out);
        // Closed file by file: results finished before a later failure stay in the folder, while
        // the failing file's .part is removed.
        if (!options.outFolder.empty() && !own.Close(ok)) {
            std::fprintf(stderr, "penn_convert: writing %s failed\n",
                         own.Get() ? "" : path.stem().string().c_str());
            writeFailed = true;
        }
        if (!ok)
            writeFailed = true;
        if (!options.quiet)
            std::fprintf(stderr, "[%zu/%zu] %s: %s trees\n", k + 1, files.size(),
                         path.filename().string().c_str(),
                         with_thousands(converter.Stats().trees - before).c_str());
    }
    // One failure anywhere discards the whole joint file, and a file already at that path keeps
    // its old contents.
    if (!options.outFile.empty() && !single.Close(!writeFailed)) {
        std::fprintf(stderr, "penn_convert: writing %s failed\n", options.outFile.c_str());
        writeFailed = true;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    // The summary.
    const penn::ConvertStats& stats = converter.Stats();
    // The trees left out are those read but not converted plus those counted as malformed. With 10
    // read, 8 converted and 1 malformed, the line says 3.
    std::fprintf(
        stderr,
        "penn_convert: %zu files, %s trees (%s left out), %s nodes, %s words in %.2f s (%s trees/s)\n",
        files.size(), with_thousands(stats.trees).c_str(),
        with_thousands(converter.TreesRead() - stats.trees + converter.MalformedTrees()).c_str(),
        with_thousands(stats.nodes).c_str(), with_thousands(stats.words).c_str(), seconds,
        with_thousands(seconds > 0 ? static_cast<std::uint64_t>(stats.trees / seconds) : 0).c_str());
    std::fprintf(stderr, "  dropped: %s empty elements, %s constituents left empty\n",
                 with_thousands(stats.emptyElements).c_str(), with_thousands(stats.leftEmpty).c_str());
    std::fprintf(stderr, "  unknown labels: %s\n", counted_list(stats.unknownLabels).c_str());
    std::fprintf(stderr, "  labels no table line fits: %s\n", counted_list(stats.unmatchedLabels).c_str());
    std::fprintf(stderr, "  labels without a positional default: %s\n",
                 counted_list(stats.noFunction).c_str());
    std::fprintf(stderr, "  function and category pairs the grammar does not link: %s\n",
                 counted_list(converter.Unlinked()).c_str());
    std::uint64_t entities = 0;
    std::map<std::string, std::uint64_t> without;
    // Characters written as entities are only summed; the others are listed one by one, as they
    // may call for a look at the table.
    for (const auto& [code, use] : converter.Encoder().Uses()) {
        if (use.way == penn::WordEncoder::Way::Entity) {
            entities += use.count;
            continue;
        }
        // The code is padded to at least four digits. Eight digits are the most a 32-bit value can
        // have, so with "U+" and the final zero 11 of the 16 bytes are used.
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
        // The key joins the code, the character itself and the text used for it, so counted_list
        // can sort and print these like the label counts.
        without[std::string(name) + " " + utf8_of(code) + " as \"" + use.text + "\""] += use.count;
    }
    std::fprintf(stderr, "  characters written as entities: %s\n", with_thousands(entities).c_str());
    std::fprintf(stderr, "  characters without an entity: %s\n", counted_list(without).c_str());
    if (converter.Encoder().ForeignBytes())
        std::fprintf(stderr, "  bytes that were not UTF-8 (taken as Windows-1252): %s\n",
                     with_thousands(converter.Encoder().ForeignBytes()).c_str());
    if (unshown)
        std::fprintf(stderr, "  %s further messages not shown (--limit)\n", with_thousands(unshown).c_str());
    std::fprintf(stderr, "  faults in the input: %s\n", with_thousands(converter.Faults()).c_str());

    FreeGrammarData();
    // Tested first, so a failed run gives 2 even when the input had faults as well.
    if (writeFailed)
        return 2;
    return converter.Faults() ? 1 : 0;
}
