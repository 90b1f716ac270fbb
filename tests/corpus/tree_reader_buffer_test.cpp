// The tree reader takes its bytes from the stream's buffer where it can and
// byte by byte where it must (line ends of two bytes, the buffer's end): the
// trees read, and where each read leaves the file, do not depend on how the
// stream is buffered.
#include "tree_test_support.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using namespace std::string_literals;

enum class Buffering { Full, Tiny, None };

// Every tree of the text in blank-line mode, as tree text, each followed by
// the file position its read left, up to the end of the file.
std::string read_all(const std::string& text, Buffering buffering)
{
    TextFile file(text);
    char tiny[3];
    if (buffering == Buffering::Tiny)
        std::setvbuf(file.get(), tiny, _IOFBF, sizeof tiny);
    else if (buffering == Buffering::None)
        std::setvbuf(file.get(), nullptr, _IONBF, 0);
    const bool saved = BlankLineMode;
    BlankLineMode = true;
    std::string out;
    for (int guard = 0; guard < 100000; ++guard) {
        TreePtr root(TreeNode::NewCleared());
        ReadTree(root.get(), file.get(), 0);
        // An empty line before any tree gives an empty tree, not the end.
        if (IsEmptyTree(root.get()) && std::feof(file.get()))
            break;
        OutputText written;
        WriteTree(root.get(), written.get(), 0, WriteTreeText);
        out += written.text() + "@" + std::to_string(std::ftell(file.get())) + "\n";
    }
    BlankLineMode = saved;
    return out;
}

using TreeReaderBuffering = SampleGrammarTrees;

TEST_F(TreeReaderBuffering, TreesAndPositionsAreTheSameThroughAnyBuffer)
{
    const std::string long_word(5000, 'w');
    const std::string cases[] = {
        "[<#1:1:A> <sent>]\r\nPU,CL(main) \r\n SU,NP\r\n  NPHD,N(com,sing) {dog}\r\n\r\n"
        "[<#2:1:A>]\r\nPU,CL\r\n A,ADV {here}\r\n",
        "[  text with\ra lone CR]\nPU,CL\n\tSU,NP {x}\n^ a comment # to its end\n SU,NP {y}\n   \n"
        " [late text]\n A,ADV {z}\n\n\n\nPU,NP {next}\n",
        "PU,CL\n SU,NP {" + long_word + "}\n A,ADV\r {lone CR in the line}\n\n[" + long_word + "]\nPU,NP\n",
        "PU,CL\n SU,NP {a\0b}\n \x01\x02\n A,ADV {c}\n\n"s + "PU,NP {no line end at the end}",
        "\n\n\nPU,CL\n SU,NP {after empty lines}\n\r\n\r\nPU,CL\n SU,NP {x}\r\r\n",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 60));
        const std::string full = read_all(text, Buffering::Full);
        EXPECT_FALSE(full.empty());
        EXPECT_EQ(read_all(text, Buffering::Tiny), full);
        EXPECT_EQ(read_all(text, Buffering::None), full);
    }
}

TEST_F(TreeReaderBuffering, TheSampleTreesAreTheSameThroughAnyBuffer)
{
#ifndef VORLAN_SAMPLE_TREES
    GTEST_SKIP() << "the sample's trees are not built";
#else
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(VORLAN_SAMPLE_TREES)) {
        std::ifstream in(entry.path(), std::ios::binary);
        text += std::string(std::istreambuf_iterator<char>(in), {});
        if (text.size() > 200000)
            break;
    }
    const std::string full = read_all(text, Buffering::Full);
    EXPECT_GT(std::count(full.begin(), full.end(), '@'), 100);
    EXPECT_EQ(read_all(text, Buffering::Tiny), full);
#endif
}

} // namespace
