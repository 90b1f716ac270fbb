// main.cpp: the program entry of vorlan3 and vorlan3-xp.
//
// A command line that begins with a minus sign names the folder to change to
// before the settings are looked for. The corpus loader is not part of this
// build yet, so the program reports that no corpus is installed, as it does
// when the corpus description cannot be found, and ends with code -1.
#include "core/fatal.h"
#include "core/pool.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {
constexpr const char* kCorpusNotFound =
    "Corpus not found!\n\nEither the corpus has not been installed properly\n"
    "or VORLAN was run incorrectly.";

// The leading-minus folder of the command line: everything after the minus up
// to the first blank, as the settings code expects.
std::string start_folder(int argc, char** argv)
{
    if (argc < 2 || argv[1][0] != '-')
        return {};
    std::string folder = argv[1] + 1;
    if (auto blank = folder.find(' '); blank != std::string::npos)
        folder.resize(blank);
    return folder;
}
}

int main(int argc, char** argv)
{
    OutOfMemoryFlag = 0;
    const std::string folder = start_folder(argc, argv);
    if (!folder.empty() && chdir(folder.c_str()) != 0)
        std::fprintf(stderr, "VORLAN III: cannot change to folder \"%s\": %s\n", folder.c_str(),
                     std::strerror(errno));

    std::fprintf(stderr, "VORLAN III\n%s\n", kCorpusNotFound);
    FatalExit(-1);
}
