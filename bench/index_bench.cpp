// index_bench: the corpus index of the benchmark corpus. Lookups a second of
// words, label codes, wildcard word patterns and node formulas through the
// index files, each beside the same answers taken from an inverted index held
// in memory (hash maps from word and label code to their sentences, built
// once from the trees): for a pattern the baseline matches every distinct word
// or label and merges the postings of those that match. And the index builder
// over every tree, in trees a second, beside building the in-memory inverted
// index of words and labels from the same trees and writing it out flat; the
// size of the indexes is printed below the table.
//
// The benchmark corpus is built by bench/make_bench_corpus.py (the build's
// target bench_corpus) into the build folder; VORLAN_BENCH_CORPUS names another.
#include <benchmark/benchmark.h>

#include "bench/bench_corpus.h"
#include "bench/bench_support.h"
#include "core/charset_entities.h"
#include "core/pool.h"
#include "corpus/cix_file.h"
#include "corpus/corpus_description.h"
#include "corpus/corpus_index.h"
#include "corpus/feature_slots.h"
#include "corpus/grammar_files.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "corpus/hitset.h"
#include "corpus/index_builder.h"
#include "corpus/index_hash.h"
#include "corpus/index_lookups.h"
#include "corpus/settings.h"
#include "corpus/settings_paths.h"
#include "corpus/tree_loader.h"
#include "corpus/tree_node.h"
#include "corpus/word_class_ids.h"
#include "corpus/word_record.h"
#include "platform/file_paths.h"
#include "query/formula_text.h"
#include "query/fragment_prep.h"
#include "query/index_retrieval.h"
#include "query/letter_sets.h"
#include "query/node_logic.h"
#include "query/node_spec.h"
#include "query/symbol_modes.h"
#include "query/wild_prop.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

using Postings = std::vector<std::pair<SentencePosition, std::uint32_t>>;

// The corpus data, built once by corpus() and then only read by the benchmarks. The baseline's
// postings, the key samples and the formulas come from one walk over the trees, so both sides of a
// comparison answer for the same sentences. `open` is true only when the trees and the indexes are
// both there, and each benchmark checks it before using the rest.
struct Corpus {
    bool open = false;
    std::vector<SentencePosition> positions;
    // The baseline's inverted index.
    std::unordered_map<std::string, Postings> words;  // source text of a leaf
    std::unordered_map<std::string, Postings> labels; // label code (function, category, flag word, slots)
    std::vector<std::pair<std::string, std::string>> vocabulary;              // word, its decoded text
    std::vector<std::pair<std::string, std::vector<std::uint32_t>>> labelIds; // code, its label
    // What the lookups ask.
    std::vector<std::string> wordKeys, labelKeys, patterns, formulas;
};

// Counts one occurrence at the position. Only the last entry is compared, so calls for one list
// must come grouped by position: 5, 5, 9 gives (5,2), (9,1), but 5, 9, 5 would give position 5 two
// entries.
void add(Postings& postings, SentencePosition position)
{
    if (!postings.empty() && postings.back().first == position)
        ++postings.back().second;
    else
        postings.emplace_back(position, 1);
}

std::string code_of(const TreeNode* node)
{
    char code[300];
    TreeNode::EncodeLabel(node->label, code, 511, true);
    return code;
}

// Gives the word of a leaf, preferring its source text, and null for an inner node or a leaf
// without a word. The pointer is into the node's own word record, so a caller that outlives the
// tree must copy it.
const char* word_of(const TreeNode* node)
{
    if (node->firstChild || !node->word)
        return nullptr;
    return node->word->sourceText ? node->word->sourceText : node->word->text;
}

template <typename Visit>
void for_each_node(const TreeNode* root, Visit visit)
{
    // An explicit stack instead of recursion, so a deep tree costs heap rather than call stack.
    // Each node is visited before its descendants, and siblings from last to first. The root must
    // not be null.
    std::vector<const TreeNode*> stack{root};
    while (!stack.empty()) {
        const TreeNode* node = stack.back();
        stack.pop_back();
        for (const TreeNode* c = node->firstChild; c; c = c->nextSibling)
            stack.push_back(c);
        visit(node);
    }
}

// Every tree of the corpus in position order, handed to the visitor.
template <typename Visit>
void for_each_tree(const std::vector<SentencePosition>& positions, Visit visit)
{
    // One file state serves the whole walk and is closed after the last tree, not after each one.
    CorpusFileState state;
    for (SentencePosition position : positions) {
        WordRecord* first = nullptr;
        TreeNode* tree = LoadTreeAtPosition(first, position, nullptr, 0, state);
        if (tree)
            visit(position, tree);
        // The tree goes as soon as the visitor returns, so visitors have to copy any label or word
        // they want to keep. A position whose tree does not load is passed over without a visit.
        TreeNode::DeleteTree(tree);
    }
    CloseCorpusFiles(state);
}

void open_indexes()
{
    bench::OpenSearchIndexes();
    BuildLetterSets();
}

const char* name_of(std::uint32_t id, int kind)
{
    const EL* term = GetTermById(id, kind);
    return term ? term->identifier : nullptr;
}

// Builds the corpus on the first call and returns the same object afterwards. A failed build is
// kept too: `open` stays false, nothing is retried, and its summary line appears once. The
// benchmarks call this before their timed parts, so the building is not measured.
Corpus& corpus()
{
    static Corpus c = [] {
        Corpus result;
        std::string why;
        if (!bench::ReadBuiltCorpus(bench::BenchCorpusFolder(), why)) {
            bench::SummaryLines().push_back("index: " + why + ": nothing measured");
            return result;
        }
        FillIndexFolderTable();
        result.positions = CorpusSentencesByOffsetFiles();
        std::map<std::string, std::size_t> pairs; // "F,C" formulas by frequency
        std::map<std::string, std::size_t> categories;
        std::unordered_map<std::string, std::vector<std::uint32_t>> ids;
        for_each_tree(result.positions, [&](SentencePosition p, const TreeNode* tree) {
            for_each_node(tree, [&](const TreeNode* node) {
                if (!node->label)
                    return;
                const std::string code = code_of(node);
                // A node whose label gives an empty code is left out altogether: its word and its
                // function and category are not counted either.
                if (code.empty())
                    return;
                add(result.labels[code], p);
                // The first label seen for a code stands for all nodes with that code. It is
                // copied up to its zero, and the zero is put back, because the label itself is
                // deleted with its tree and MatchTagCodes gets only a pointer, with no length.
                if (!ids.count(code)) {
                    std::vector<std::uint32_t> label;
                    for (int i = 0; node->label[i]; ++i)
                        label.push_back(node->label[i]);
                    label.push_back(0);
                    ids.emplace(code, std::move(label));
                }
                if (const char* w = word_of(node))
                    add(result.words[w], p);
                const char* f = name_of(node->label[LabelFunctionField], TermKindFunction);
                const char* c = name_of(node->label[LabelCategoryField], TermKindCategory);
                if (c) {
                    // The text counted here is later parsed as a formula: category NP is counted
                    // as ",NP", and with function SU also as "SU,NP". A node without a known
                    // category adds to neither map.
                    ++categories[std::string(",") + c];
                    if (f)
                        ++pairs[std::string(f) + "," + c];
                }
            });
        });
        // Postings come per tree in position order, so each list ascends.
        std::vector<std::string> sorted;
        for (const auto& [w, postings] : result.words) {
            // Wildcard patterns are matched against decoded text while the postings are keyed by
            // source text, so the vocabulary keeps both. When decoding yields nothing, the source
            // text serves for both.
            char* decoded = nullptr;
            DecodeEntities(w.c_str(), &decoded, 0);
            result.vocabulary.emplace_back(w, decoded ? decoded : w);
            FreeBlock(decoded);
            sorted.push_back(w);
        }
        // The hash map has no defined order. Sorting makes the samples below depend on the words
        // alone, so that runs on the same corpus ask the same questions.
        std::sort(sorted.begin(), sorted.end());
        // Takes every 97th word: 10,000 words give 104 candidates. A word holding a pattern or
        // logic character is dropped, not replaced by its neighbour, since the lookup could read
        // it as a pattern while the baseline looks for the exact text.
        for (std::size_t i = 0; i < sorted.size(); i += 97)
            if (sorted[i].find_first_of("*?{^~&|") == std::string::npos)
                result.wordKeys.push_back(sorted[i]);
        // Each accepted word adds three patterns, so the limit of 120 is reached after exactly 40
        // words, or never if the vocabulary is small.
        for (std::size_t i = 0; i < sorted.size() && result.patterns.size() < 120; i += 211) {
            const std::string& w = sorted[i];
            if (w.size() < 4 || !std::isalpha(static_cast<unsigned char>(w[0])))
                continue;
            // A prefix, a suffix and a single-character pattern: "house" gives "hou*", "*use" and
            // "h?use". The length check above guarantees that each substring exists.
            result.patterns.push_back(w.substr(0, 3) + "*");
            result.patterns.push_back("*" + w.substr(w.size() - 3));
            result.patterns.push_back(w.substr(0, 1) + "?" + w.substr(2));
        }
        for (const auto& [code, label] : ids)
            result.labelIds.emplace_back(code, label);
        // Every seventh code, so 50 codes give 8 keys. The order is that of the hash map, not
        // sorted.
        for (std::size_t i = 0; i < result.labelIds.size(); i += 7)
            result.labelKeys.push_back(result.labelIds[i].first);
        for (const auto& [text, n] : categories)
            result.formulas.push_back(text);
        // Count first, so that sorting the pairs through reverse iterators puts the most frequent
        // formula first. With 12 of one and 30 of another, the second leads; equal counts fall in
        // descending text order. At most 40 are added to the category formulas.
        std::vector<std::pair<std::size_t, std::string>> common;
        for (const auto& [text, n] : pairs)
            common.emplace_back(n, text);
        std::sort(common.rbegin(), common.rend());
        for (std::size_t i = 0; i < common.size() && i < 40; ++i)
            result.formulas.push_back(common[i].second);
        open_indexes();
        // The four index globals are tested directly, because open_indexes() reports no result.
        result.open = !result.positions.empty() && NodalIndex && NodalWordIndex && LdbIndex && LdbTIndex;
        if (!result.open)
            bench::SummaryLines().push_back("index: the benchmark corpus has no indexes: nothing measured");
        return result;
    }();
    return c;
}

// The sentences of a set, with the baseline's counts, so that both sides can
// be checked to agree.
std::size_t entries_of(HitSetChunk* set)
{
    // Counts sentences, not occurrences: chunks with 100, 100 and 7 used entries give 207. The set
    // is deleted here, so the caller must not touch it afterwards. A null set counts as 0.
    std::size_t n = 0;
    for (HitSetChunk* chunk = set; chunk; chunk = chunk->next)
        n += chunk->used;
    DeleteHitSet(set);
    return n;
}

// Postings of several lists merged, counts added: the baseline's union.
std::size_t merge_postings(std::vector<const Postings*>& lists)
{
    Postings all;
    for (const Postings* list : lists)
        all.insert(all.end(), list->begin(), list->end());
    // Sorting brings equal positions from different lists side by side, so one pass can add them
    // up: (4,1), (9,2) merged with (4,3) gives (4,4), (9,2), and the result is 2.
    std::sort(all.begin(), all.end());
    Postings merged;
    for (const auto& entry : all)
        if (!merged.empty() && merged.back().first == entry.first)
            merged.back().second += entry.second;
        else
            merged.push_back(entry);
    // The callers ignore the returned size; without this the compiler could drop the merging that
    // is being timed.
    benchmark::DoNotOptimize(merged.data());
    return merged.size();
}

// SkipWithError marks the run but does not leave the calling benchmark, so each caller tests
// `open` again and returns by itself.
void skip_without_corpus(benchmark::State& state)
{
    if (!corpus().open)
        state.SkipWithError("no benchmark corpus with indexes");
}

// Entries the index answers for each key, looked up as the kind, summed.
std::size_t index_lookups(const std::vector<std::string>& keys, int kind)
{
    std::size_t entries = 0;
    for (const std::string& key : keys) {
        // Set afresh for each key, so nothing one lookup writes here carries over into the next.
        std::uint32_t count = 0, total = 0;
        int flag = 2;
        entries +=
            entries_of(SearchIndexByKind(key.c_str(), count, total, 3, nullptr, false, nullptr, flag, kind));
    }
    return entries;
}

// The same keys looked up in an inverted index held in memory, each posting
// list copied out as a lookup hands it over.
std::size_t map_lookups(const std::vector<std::string>& keys,
                        const std::unordered_map<std::string, Postings>& postings)
{
    std::size_t entries = 0;
    for (const std::string& key : keys) {
        const auto it = postings.find(key);
        // The copy is part of the measured work, and a key that is absent gives an empty list
        // instead of an error.
        Postings copy = it == postings.end() ? Postings{} : it->second;
        benchmark::DoNotOptimize(copy.data());
        entries += copy.size();
    }
    return entries;
}

void BM_WordLookups(benchmark::State& state)
{
    skip_without_corpus(state);
    if (!corpus().open)
        return;
    const Corpus& c = corpus();
    std::size_t ours = 0, base = 0;
    bench::RunBesideBaseline(
        state, "lookups/s", static_cast<double>(c.wordKeys.size()),
        [&] { ours = index_lookups(c.wordKeys, IndexSearchWord); },
        [&] { base = map_lookups(c.wordKeys, c.words); });
    // Words equal but for case are one word to the index's default comparison.
    if (ours < base)
        state.SkipWithError("the index found fewer sentences than the words have");
}
BENCHMARK(BM_WordLookups)->Unit(benchmark::kMillisecond)->Iterations(9);

void BM_LabelCodeLookups(benchmark::State& state)
{
    skip_without_corpus(state);
    if (!corpus().open)
        return;
    const Corpus& c = corpus();
    std::size_t ours = 0, base = 0;
    bench::RunBesideBaseline(
        state, "lookups/s", static_cast<double>(c.labelKeys.size()),
        [&] { ours = index_lookups(c.labelKeys, IndexSearchCodedKey); },
        [&] { base = map_lookups(c.labelKeys, c.labels); });
    // Each code has its own posting list, so here the sums must be equal, unlike the word lookups,
    // where the index may find more.
    if (ours != base)
        state.SkipWithError("the index and the inverted index disagree");
}
BENCHMARK(BM_LabelCodeLookups)->Unit(benchmark::kMillisecond)->Iterations(9);

void BM_WildcardWordPatterns(benchmark::State& state)
{
    skip_without_corpus(state);
    if (!corpus().open)
        return;
    const Corpus& c = corpus();
    bench::RunBesideBaseline(
        state, "lookups/s", static_cast<double>(c.patterns.size()),
        [&] { index_lookups(c.patterns, IndexSearchWord); },
        [&] {
            for (const std::string& p : c.patterns) {
                // Compiling the pattern is timed on this side too, since the index lookup also
                // starts from the pattern's text. The logic is owned here and deleted once the
                // matching is done.
                WILD_PROP* logic = CompileWordLogic(p.c_str());
                std::vector<const Postings*> lists;
                for (const auto& [word, decoded] : c.vocabulary)
                    if (MatchWordText(logic, decoded.c_str()))
                        lists.push_back(&c.words.at(word));
                merge_postings(lists);
                DeleteNodeLogic(logic);
            }
        });
}
BENCHMARK(BM_WildcardWordPatterns)->Unit(benchmark::kMillisecond)->Iterations(5);

// A one-node fragment holding the formula, prepared as a search prepares it.
TreeNode* fragment_of(const std::string& text)
{
    TreeNode* node = TreeNode::NewCleared();
    node->spec = NewNodeSpec();
    // The logic that came with the new spec is released before the pointer is replaced, or it
    // would leak. From then on the spec holds the parsed formula, and the link flags are derived
    // last, from the finished node.
    DeleteNodeLogic(node->spec->logic);
    auto* logic = new WILD_PROP;
    logic->Reset();
    const char* cursor = text.c_str();
    ReadWildProp(logic, &cursor, 1, nullptr);
    node->spec->logic = logic;
    DeriveNodeLinkFlags(node);
    return node;
}

void BM_NodeFormulas(benchmark::State& state)
{
    skip_without_corpus(state);
    if (!corpus().open)
        return;
    const Corpus& c = corpus();
    // Parsed once outside the timed parts and shared by both sides in every round, so only the
    // answering is measured. They are freed after the last round.
    std::vector<TreeNode*> fragments;
    for (const std::string& text : c.formulas)
        fragments.push_back(fragment_of(text));
    bench::RunBesideBaseline(
        state, "lookups/s", static_cast<double>(fragments.size()),
        [&] {
            for (TreeNode* node : fragments) {
                std::uint32_t count = 0, total = 0;
                entries_of(SearchNodeWordIndex(node, count, total, 3, nullptr, false));
            }
        },
        [&] {
            // Set at the start of each baseline round, so the matching does not depend on whatever
            // symbol mode was in force before.
            SetSymbolMode(false, 0);
            for (TreeNode* node : fragments) {
                std::vector<const Postings*> lists;
                for (const auto& [code, label] : c.labelIds)
                    if (MatchTagCodes(node->spec->logic, label.data()))
                        lists.push_back(&c.labels.at(code));
                merge_postings(lists);
            }
        });
    for (TreeNode* node : fragments)
        TreeNode::DeleteTree(node);
}
BENCHMARK(BM_NodeFormulas)->Unit(benchmark::kMillisecond)->Iterations(5);

// The index folders switched to a scratch folder while the builder writes.
struct ScratchFolders {
    std::filesystem::path root;
    std::vector<std::pair<char**, std::string>> saved;
    ScratchFolders()
    {
        // The process id keeps runs at the same time out of each other's folders.
        root = std::filesystem::temp_directory_path() / ("vorlan_index_bench_" + std::to_string(getpid()));
        for (char** slot : {&NodalFolder, &LdbFolder, &MarkupFolder, &DataFolder, &LexicalFolder}) {
            // The old path is copied before ReplaceText changes the slot; a null slot is saved as
            // empty text. The size is read after this entry is added, so the five folders are
            // named 1 to 5.
            saved.emplace_back(slot, *slot ? *slot : "");
            const std::filesystem::path folder = root / std::to_string(saved.size());
            std::filesystem::create_directories(folder);
            ReplaceText(slot, folder.c_str());
        }
    }
    ~ScratchFolders()
    {
        // The paths are put back before the folders are removed, so no slot names a deleted
        // folder. The error code overload keeps a failed removal from throwing out of the
        // destructor.
        for (auto& [slot, text] : saved)
            ReplaceText(slot, text.c_str());
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

void BM_IndexBuilder(benchmark::State& state)
{
    skip_without_corpus(state);
    if (!corpus().open)
        return;
    const Corpus& c = corpus();
    std::uint64_t bytes = 0, baseBytes = 0;
    {
        // Lives only in this block: the real folders are back and the scratch files gone before
        // the summary is written. The byte counts are declared outside so that they survive it.
        ScratchFolders scratch;
        bench::RunBesideBaseline(
            state, "trees/s", static_cast<double>(c.positions.size()),
            [&] {
                // A new builder for each round, so no round adds to the trees of the one before.
                // Both sides load the trees within the timed part, so the loading cost weighs on
                // both.
                CorpusIndexBuilder builder(IndexBuildOptions{false, true});
                for_each_tree(c.positions,
                              [&](SentencePosition p, const TreeNode* tree) { builder.AddTree(p, tree); });
                builder.Write();
                bytes = builder.BytesWritten();
            },
            [&] {
                std::unordered_map<std::string, Postings> words, labels;
                for_each_tree(c.positions, [&](SentencePosition p, const TreeNode* tree) {
                    for_each_node(tree, [&](const TreeNode* node) {
                        if (!node->label)
                            return;
                        const std::string code = code_of(node);
                        if (!code.empty())
                            add(labels[code], p);
                        if (const char* w = word_of(node))
                            add(words[w], p);
                    });
                });
                // Written flat: each key, its posting count, its postings.
                const std::string path = (scratch.root / "inverted.bin").string();
                std::FILE* out = std::fopen(path.c_str(), "wb");
                // Reset in each round; otherwise the three rounds would add up and the reported
                // size would be a multiple of one file.
                baseBytes = 0;
                for (const auto* map : {&words, &labels})
                    for (const auto& [key, postings] : *map) {
                        // One record is the key with its closing zero, a four-byte count, then the
                        // raw pairs: "the" with two postings takes 4 + 4 bytes plus two pairs. A
                        // list is never empty, since add() creates its first entry.
                        const auto n = static_cast<std::uint32_t>(postings.size());
                        std::fwrite(key.c_str(), 1, key.size() + 1, out);
                        std::fwrite(&n, sizeof n, 1, out);
                        std::fwrite(postings.data(), sizeof(postings[0]), postings.size(), out);
                        baseBytes += key.size() + 1 + sizeof n + postings.size() * sizeof(postings[0]);
                    }
                std::fclose(out);
            });
    }
    char line[200];
    // MB means a million bytes: 2,500,000 bytes for 1,000 trees print as 2.5 MB and 2500 bytes a
    // tree. Both sizes are those of the last round.
    std::snprintf(
        line, sizeof line,
        "index: the indexes of %zu trees take %.1f MB (%.0f bytes a tree); the flat inverted file %.1f MB",
        c.positions.size(), static_cast<double>(bytes) / 1e6,
        static_cast<double>(bytes) / static_cast<double>(std::max<std::size_t>(c.positions.size(), 1)),
        static_cast<double>(baseBytes) / 1e6);
    bench::SummaryLines().push_back(line);
}
BENCHMARK(BM_IndexBuilder)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) { return bench::Main(argc, argv); }
