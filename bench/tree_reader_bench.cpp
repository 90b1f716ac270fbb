// tree_reader_bench: reading tree text (many trees a file, an empty line
// between them, as the per-text corpus files hold them) into syntax trees, in
// trees a second, beside a plain reader that does the same work in its
// simplest fast form: the whole file read at once, lines split by hand,
// names looked up in hash maps and the nodes kept in one array. The trees
// are made from the sample grammar: about 25 words and 55 nodes each, with
// features, text lines and compound words.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/bench_support.h"
#include "core/pool.h"
#include "core/random.h"
#include "corpus/feature_slots.h"
#include "corpus/grammar_files.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "corpus/tree_node.h"
#include "corpus/tree_reader.h"
#include "corpus/tree_reader_state.h"
#include "corpus/tree_writer.h"

namespace {

// BM_ReadTrees holds the counts of both readers against this number.
constexpr int kTrees = 4000;

const std::string kGrammar = VORLAN_SOURCE_DIR "/sample/kavdata";

// A random label: function, category and some features of its slots.
std::string random_label(RandomGenerator& random, bool leaf)
{
    // The remainder by count minus one runs from 0 to count minus two, so the last entry of either
    // array is never drawn, and the grammar must have at least two of each.
    CAT* category = CategoryArray[random.next() % (CategoryCount - 1)];
    EL* function = FunctionArray[random.next() % (FunctionCount - 1)];
    std::string text = std::string(function->identifier) + "," + category->identifier;
    std::string features;
    // Each feature is taken one time in four. The search is for a substring, so a feature is also
    // passed over when its name lies inside the text gathered so far, which keeps a feature of two
    // slots from being written twice.
    for (const TermCell* cell = category->features().head; cell; cell = cell->next)
        if (random.next() % 4 == 0 && features.find(cell->value->identifier) == std::string::npos) {
            features += features.empty() ? "(" : ",";
            features += cell->value->identifier;
        }
    if (!features.empty())
        text += features + ")";
    // An inner label ends in a blank; a leaf gets its blank with the word in random_tree.
    text += leaf ? "" : " ";
    return text;
}

void random_tree(RandomGenerator& random, std::string& out, int depth, int& words)
{
    // The root is always an inner node, depths 2 to 4 end in a leaf one time in three, and depth 5
    // always does. Past 25 words every new node is a leaf, but the open nodes still get the rest
    // of their children, so a tree can end with more than 26 words.
    const bool leaf = depth >= 5 || (depth > 1 && random.next() % 3 == 0) || words > 25;
    out += std::string(static_cast<std::size_t>(depth), ' ') + random_label(random, leaf);
    if (leaf) {
        out += random.next() % 40 == 0 ? " {New York}" : " {word" + std::to_string(words) + "}";
        out += "\n";
        ++words;
        return;
    }
    out += "\n";
    const int children = 1 + random.next() % 4;
    for (int i = 0; i < children; ++i) {
        // A text line may stand between siblings; it is not empty, so it does not end the tree.
        if (random.next() % 30 == 0)
            out += "[<,>]\n";
        random_tree(random, out, depth + 1, words);
    }
}

// The tree text of kTrees trees in a temporary file.
std::FILE* sample_file(long& bytes)
{
    // The file is made once, on the first call, and the grammar must be read before that because
    // the labels are drawn from its arrays. The fixed seed gives the same trees in every run.
    static long size = 0;
    static std::FILE* file = [] {
        std::FILE* f = std::tmpfile();
        RandomGenerator random(7);
        for (int i = 0; i < kTrees; ++i) {
            std::string text = "[<#" + std::to_string(i + 1) + ":1:A> <sent>]\n";
            int words = 0;
            random_tree(random, text, 0, words);
            // The last tree gets its empty line too; read_plain counts a tree only when it meets
            // one.
            text += "[</sent>]\n\n";
            std::fputs(text.c_str(), f);
        }
        size = std::ftell(f);
        return f;
    }();
    bytes = size;
    // Both readers share this one stream. Rewinding starts each call at the first tree, clears the
    // end-of-file mark of the call before, and lets reading follow the writing.
    std::rewind(file);
    return file;
}

int read_ours()
{
    long bytes = 0;
    std::FILE* file = sample_file(bytes);
    BlankLineMode = true;
    int trees = 0;
    for (;;) {
        TreeNode* root = TreeNode::NewCleared();
        ReadTree(root, file, 0);
        // Asked before the root is freed. The end of the file shows as a root left empty, so one
        // root more than the trees is made and deleted.
        const bool empty = IsEmptyTree(root);
        TreeNode::DeleteTree(root);
        if (empty)
            break;
        ++trees;
    }
    return trees;
}

// ---- the plain reader ----

struct PlainNode {
    // Unknown names stay -1, as does the parent of a root. The parent is an index into the node
    // array, so it holds when the array grows and moves.
    int function = -1, category = -1;
    std::vector<int> features;
    std::string word;
    int parent = -1, depth = 0;
};

struct PlainGrammar {
    std::unordered_map<std::string, int> functions, categories, features;
    PlainGrammar()
    {
        for (int i = 0; i < FunctionCount; ++i)
            functions[FunctionArray[i]->identifier] = i;
        for (int i = 0; i < CategoryCount; ++i)
            categories[CategoryArray[i]->identifier] = i;
        for (int i = 0; i < FeatureCount; ++i)
            features[FeatureArray[i]->identifier] = i;
    }
};

int lookup(const std::unordered_map<std::string, int>& map, const std::string& name)
{
    auto found = map.find(name);
    return found == map.end() ? -1 : found->second;
}

int read_plain()
{
    static PlainGrammar grammar;
    long bytes = 0;
    std::FILE* file = sample_file(bytes);
    std::string text(static_cast<std::size_t>(bytes), '\0');
    // A short read returns no trees, which fails the count check in BM_ReadTrees.
    if (std::fread(text.data(), 1, text.size(), file) != text.size())
        return 0;
    std::vector<PlainNode> nodes;
    std::vector<std::string> textLines;
    std::vector<int> stack;
    int trees = 0;
    std::size_t at = 0;
    bool inTree = false;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const char* line = text.data() + at;
        const std::size_t length = end - at;
        at = end + 1;
        if (length == 0) {
            // Only a label line sets inTree, so a second empty line in a row counts nothing.
            if (inTree)
                ++trees;
            inTree = false;
            nodes.clear();
            textLines.clear();
            stack.clear();
            continue;
        }
        if (line[0] == '[') {
            // Drops both brackets: "[</sent>]" has 9 characters and keeps the 7 between them.
            textLines.emplace_back(line + 1, length - 2);
            continue;
        }
        inTree = true;
        std::size_t i = 0;
        while (i < length && line[i] == ' ')
            ++i;
        PlainNode node;
        node.depth = static_cast<int>(i);
        std::size_t comma = i;
        while (comma < length && line[comma] != ',')
            ++comma;
        // In " A,B(x,y) {w}" the name starts at 1, the comma is at 2, the category runs from 3 to
        // the parenthesis at 4, and the features are x at 5 and y at 7.
        node.function = lookup(grammar.functions, std::string(line + i, comma - i));
        std::size_t name = comma + 1, stop = name;
        while (stop < length && line[stop] != '(' && line[stop] != ' ')
            ++stop;
        node.category = lookup(grammar.categories, std::string(line + name, stop - name));
        if (stop < length && line[stop] == '(') {
            std::size_t f = stop + 1;
            while (f < length && line[f] != ')') {
                std::size_t g = f;
                while (g < length && line[g] != ',' && line[g] != ')')
                    ++g;
                node.features.push_back(lookup(grammar.features, std::string(line + f, g - f)));
                // A comma is stepped over; a closing parenthesis is kept, so that the outer loop
                // ends on it.
                f = g < length && line[g] == ',' ? g + 1 : g;
            }
        }
        const char* brace = static_cast<const char*>(std::memchr(line, '{', length));
        if (brace) {
            // The word may hold blanks, as in {New York}; without a closing brace it runs to the
            // end of the line.
            const char* close = static_cast<const char*>(std::memchr(brace, '}', length - (brace - line)));
            node.word.assign(brace + 1, close ? close : line + length);
        }
        // The stack holds the path from the root to the last node, depths rising. After depths 0,
        // 1, 2 a node of depth 1 pops the 2 and the old 1, and the root becomes its parent.
        while (!stack.empty() && nodes[static_cast<std::size_t>(stack.back())].depth >= node.depth)
            stack.pop_back();
        node.parent = stack.empty() ? -1 : stack.back();
        nodes.push_back(std::move(node));
        stack.push_back(static_cast<int>(nodes.size()) - 1);
    }
    benchmark::DoNotOptimize(nodes.data());
    return trees;
}

void BM_ReadTrees(benchmark::State& state)
{
    // This comes first: the sample labels and PlainGrammar's maps are both built from the grammar
    // arrays, once only.
    ReadGrammarFiles(kGrammar.c_str(), kGrammar.c_str());
    CreatePool();
    bench::Comparison c;
    int ours = 0;
    int plain = 0;
    for (auto _ : state)
        c.Round([&] { ours = read_ours(); }, [&] { plain = read_plain(); });
    if (ours != kTrees || plain != kTrees)
        state.SkipWithError("the readers did not read every tree");
    bench::Report(state, c, "trees/s", kTrees);
    long bytes = 0;
    sample_file(bytes);
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_ReadTrees)->Unit(benchmark::kMillisecond)->Iterations(12);

} // namespace

int main(int argc, char** argv) { return bench::Main(argc, argv); }
