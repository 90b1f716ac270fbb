// The builder's indexes over the converted treebanks of the shared data
// folder, built once for the run: every label and a wide sample of words
// answer through the index exactly as a scan of the trees does, and a few
// hundred wildcard word patterns find every sentence the scan finds, and node
// formulas find every sentence whose nodes they admit, with exact counts
// where they are looked up key by key. Skips when the folder is absent.
#include "core/charset_entities.h"
#include "core/pool.h"
#include "corpus/corpus_description.h"
#include "corpus/corpus_index.h"
#include "corpus/feature_slots.h"
#include "corpus/grammar_files.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "corpus/index_builder.h"
#include "corpus/index_lookups.h"
#include "corpus/sentence_position.h"
#include "corpus/settings_paths.h"
#include "query/formula_text.h"
#include "query/fragment_prep.h"
#include "query/fragment_shapes.h"
#include "query/index_retrieval.h"
#include "query/node_logic.h"
#include "query/node_spec.h"
#include "query/symbol_modes.h"
#include "query/tag_pattern_search.h"
#include "query/wild_prop.h"
#include "support/error_double.h"
#include "support/temp_folder.h"
#include "support/word_pattern_scan.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <set>

namespace {

using Counts = std::map<SentencePosition, std::uint32_t>;

// An unset or empty VORLAN_SHARED_DATA falls back to the path compiled in as a macro, so the
// result is a non-empty path either way. Existence is left to the callers to check.
std::string treebank_folder()
{
    const char* from = std::getenv("VORLAN_SHARED_DATA");
    return std::string(from && *from ? from : VORLAN_SHARED_DATA) + "/treebanks";
}

// Flattens a chain of chunks into one map from sentence to count, reading just the first used
// slots of each chunk. A null set gives an empty map. The chunks are not freed, so the caller
// still owns them.
Counts counts_of(const HitSetChunk* set)
{
    Counts out;
    for (; set; set = set->next)
        for (std::uint32_t i = 0; i < set->used; ++i)
            out[set->positions[i]] = set->counts[i];
    return out;
}

// Walks the tree with an explicit stack, so depth costs no recursion. Children are pushed in order
// and popped from the end, so the last child's subtree comes first; visitors must not depend on
// sentence order. The root must not be null, and its own siblings are not visited.
template <class Visit>
void for_each_node(const TreeNode* root, Visit visit)
{
    std::vector<const TreeNode*> stack{root};
    while (!stack.empty()) {
        const TreeNode* node = stack.back();
        stack.pop_back();
        for (const TreeNode* c = node->firstChild; c; c = c->nextSibling)
            stack.push_back(c);
        visit(node);
    }
}

// Gives null for an inner node or a leaf with no word, so just real tokens are counted. The source
// spelling wins over the text field when both exist. The string still belongs to the node.
const char* word_of(const TreeNode* node)
{
    if (node->firstChild || !node->word)
        return nullptr;
    return node->word->sourceText ? node->word->sourceText : node->word->text;
}

// One corpus for the whole run.
struct TreebankCorpus {
    // Kept with the corpus because the index files lie in it and stay open for lookups long after
    // the build.
    std::unique_ptr<TempFolder> folder;
    std::vector<TreePtr> trees;
    // Runs parallel to trees: positions[k] is the position of trees[k].
    std::vector<SentencePosition> positions;
    // For each label code, how many nodes carry it in each sentence. This and words are the scan's
    // side of the comparison, gathered from the trees without touching the index.
    std::map<std::string, Counts> labels;
    std::map<std::string, std::vector<std::uint32_t>> labelIds; // a label of each code, 0-terminated
    std::map<std::string, Counts> words;
    bool built = false;
};

// The static initialiser runs on the first call and later calls share its result. Without the
// treebanks it returns early with built still false. That first call belongs inside a test body,
// after SetUp has set the position layout.
TreebankCorpus& corpus()
{
    static TreebankCorpus shared = [] {
        TreebankCorpus c;
        if (!std::filesystem::exists(treebank_folder() + "/gum/const"))
            return c;
        ErrorServiceDouble errors;
        std::vector<TreePtr> texts[2] = {ConvertPennFiles(treebank_folder() + "/gum/const", ".ptb", 1),
                                         ConvertPennFiles(treebank_folder() + "/craft", ".tree", 1)};
        // Texts of at most 4,000 sentences each.
        std::uint32_t text = 0, sentence = 0;
        for (auto& part : texts)
            for (TreePtr& tree : part) {
                // Numbering runs on across both treebanks: tree 4,000 is text 0, sentence 4000,
                // and tree 4,001 becomes text 1, sentence 1. Sentences count from 1 and texts from
                // 0.
                if (++sentence > 4000)
                    ++text, sentence = 1;
                c.positions.push_back(MakeSentencePosition(text, sentence));
                c.trees.push_back(std::move(tree));
            }
        c.folder = std::make_unique<TempFolder>();
        SetDefaultPaths();
        // Points the six folder settings at fresh subfolders of the temporary folder, so the build
        // writes there and not into a configured corpus.
        for (auto [slot, name] : {std::pair{&LdbFolder, "ldb"},
                                  {&NodalFolder, "nodal"},
                                  {&MarkupFolder, "markup"},
                                  {&LexicalFolder, "lexical"},
                                  {&VariablesFolder, "vars"},
                                  {&DataFolder, "data"}}) {
            std::filesystem::create_directories(c.folder->path() / name);
            ReplaceText(slot, (c.folder->path() / name).c_str());
        }
        FillIndexFolderTable();
        std::snprintf(CorpusShortName, CorpusShortNameSize, "%s", "TB");
        CorpusIndexBuilder builder(IndexBuildOptions{false, false});
        c.built = true;
        for (std::size_t k = 0; k < c.trees.size(); ++k) {
            // AddTree stands before the && so that it runs for each tree even after an earlier one
            // failed; the other way round, one failure would leave the rest of the corpus out.
            c.built = builder.AddTree(c.positions[k], c.trees[k].get()) && c.built;
            for_each_node(c.trees[k].get(), [&](const TreeNode* node) {
                char code[300];
                TreeNode::EncodeLabel(node->label, code, 511, true);
                if (*code) {
                    ++c.labels[code][c.positions[k]];
                    // The first node with a given code supplies its term ids; later nodes with the
                    // same code add to the counts alone.
                    if (!c.labelIds.count(code)) {
                        std::vector<std::uint32_t> ids;
                        for (int i = 0; node->label[i]; ++i)
                            ids.push_back(node->label[i]);
                        // The closing 0 is what stops the loop over feature slots in the test, and
                        // it keeps the array in the form of a node's own label.
                        ids.push_back(0);
                        c.labelIds.emplace(code, std::move(ids));
                    }
                }
                if (const char* w = word_of(node))
                    ++c.words[w][c.positions[k]];
            });
        }
        // Write also comes first, so it runs whatever happened before. Any message caught by the
        // error double makes the build count as failed.
        c.built = builder.Write() && c.built && errors.texts().empty();
        // The indexes can be opened only now that Write has put them on disk. They go into
        // globals, which the lookups of the test then use.
        NodalIndex = OpenIndex("TB", 0, KeyKindCode, IndexFolderNodal);
        NodalNumberIndex = OpenIndex("TBn", 2, KeyKindNumber, IndexFolderNodal);
        NodalWordIndex = OpenIndex("TB2", 1, KeyKindCode, IndexFolderNodal);
        LdbIndex = OpenIndex("TB", 0, KeyKindNodeWord, IndexFolderLdb);
        LdbNumberIndex = OpenIndex("TBn", 2, KeyKindNumber, IndexFolderLdb);
        LdbTIndex = OpenIndex("TBt", 2, KeyKindNumber, IndexFolderLdb);
        c.built = c.built && NodalIndex && LdbIndex && LdbNumberIndex && LdbTIndex;
        return c;
    }();
    return shared;
}

class IndexBuilderTreebank : public SampleGrammarTrees {
protected:
    void SetUp() override
    {
        SampleGrammarTrees::SetUp();
        saved_ = {SentenceShift, SentenceMask, TextMask, TotalTexts};
        // Twelve bits hold sentence numbers up to 4,095, enough for texts of 4,000, and the 20
        // bits of TextMask fill up the 32-bit position.
        SentenceShift = 12;
        SentenceMask = (1u << 12) - 1;
        TextMask = 0xFFFFF;
        TotalTexts = 100;
    }
    void TearDown() override
    {
        // The order of the tuple must match the one in SetUp. The values go back before the base
        // class tears down.
        std::tie(SentenceShift, SentenceMask, TextMask, TotalTexts) = saved_;
        SampleGrammarTrees::TearDown();
    }
    static Counts Scan(const char* pattern) { return ScanWordPattern(corpus().words, pattern); }
    // Keeps the sentences and their counts and drops the totals the search reports. The hit set is
    // copied before it is deleted, so nothing points into freed chunks.
    static Counts Lookup(const char* term, int kind)
    {
        std::uint32_t count = 0, total = 0;
        int flag = 2;
        HitSetChunk* set = SearchIndexByKind(term, count, total, 3, nullptr, false, nullptr, flag, kind);
        Counts out = counts_of(set);
        DeleteHitSet(set);
        return out;
    }
    std::tuple<int, std::uint32_t, std::uint32_t, int> saved_{};
};

TEST_F(IndexBuilderTreebank, LabelsWordsAndWildcardsAnswerAsTheTreesSay)
{
    if (!std::filesystem::exists(treebank_folder() + "/gum/const"))
        GTEST_SKIP() << "no treebanks in " << treebank_folder();
    TreebankCorpus& c = corpus();
    ASSERT_TRUE(c.built);
    ASSERT_GT(c.trees.size(), 20000u);
    for (const auto& [code, counts] : c.labels) {
        SCOPED_TRACE(code);
        ASSERT_EQ(Lookup(code.c_str(), IndexSearchCodedKey), counts);
    }
    // Every seventh word, exactly.
    std::size_t k = 0, checked = 0;
    std::vector<std::string> sample;
    for (const auto& [word, counts] : c.words) {
        // The counter advances for skipped words too, so the step is over the whole sorted list.
        // Words holding an operator character are left out, since the lookup could read them as
        // patterns and not as plain text.
        if (k++ % 7 || word.find_first_of("*?{^~&|") != std::string::npos)
            continue;
        SCOPED_TRACE(word);
        ASSERT_EQ(Lookup(word.c_str(), IndexSearchWord), Scan(word.c_str()));
        ++checked;
        // Four letters leave something for the star to replace in each pattern. The cast matters
        // because isalpha is undefined for negative char values.
        if (word.size() >= 4 && std::isalpha(static_cast<unsigned char>(word[0])) && sample.size() < 150)
            sample.push_back(word);
    }
    EXPECT_GT(checked, 1000u);
    // Wildcard patterns: at least every sentence the scan finds.
    std::set<std::string> patterns;
    for (const std::string& w : sample) {
        // From "walking" come "wal*", "*ing" and "w*ng". The set drops repeats, such as the "*ing"
        // of many words, so 150 words give at most 450 patterns.
        patterns.insert(w.substr(0, 3) + "*");
        patterns.insert("*" + w.substr(w.size() - 3));
        patterns.insert(w.substr(0, 1) + "*" + w.substr(w.size() - 2));
    }
    for (const std::string& pattern : patterns) {
        SCOPED_TRACE(pattern);
        const Counts want = Scan(pattern.c_str()), got = Lookup(pattern.c_str(), IndexSearchWord);
        // Extra sentences and differing counts are accepted here; a missing sentence is the
        // failure.
        for (const auto& [p, n] : want)
            ASSERT_TRUE(got.count(p)) << "sentence " << p << " missing";
    }
    EXPECT_GT(patterns.size(), 300u);

    // Node formulas from the labels: categories, common function and category
    // pairs, categories with one feature or without it.
    const auto name = [](std::uint32_t id, int kind) -> std::string {
        const EL* term = GetTermById(id, kind);
        return term ? term->identifier : "";
    };
    std::map<std::string, std::size_t> seen;
    for (const auto& [code, ids] : c.labelIds) {
        const std::string f = name(ids[LabelFunctionField], TermKindFunction);
        const std::string cat = name(ids[LabelCategoryField], TermKindCategory);
        if (cat.empty())
            continue;
        // Counts distinct label codes, not nodes, because labelIds has one entry for each code.
        ++seen["," + cat];
        if (!f.empty())
            ++seen[f + "," + cat];
        for (int i = LabelFirstSlot; ids[i]; ++i) {
            const std::string feature = name(ids[i], TermKindFeature);
            if (!feature.empty()) {
                ++seen["," + cat + "(" + feature + ")"];
                ++seen["," + cat + "(~" + feature + ")"];
            }
        }
    }
    std::size_t formulas = 0, exact = 0;
    for (const auto& [text, n] : seen) {
        // Formulas with a feature need at least three label codes behind them; plain categories
        // and function pairs are kept however rare.
        if (n < 3 && text.find('(') != std::string::npos)
            continue;
        SCOPED_TRACE(text);
        TreeNode* node = TreeNode::NewCleared();
        node->spec = NewNodeSpec();
        // The new spec's own logic is freed before the parsed one takes its place, and the node
        // then owns the replacement.
        DeleteNodeLogic(node->spec->logic);
        auto* logic = new WILD_PROP;
        logic->Reset();
        const char* cursor = text.c_str();
        ReadWildProp(logic, &cursor, 1, nullptr);
        node->spec->logic = logic;
        DeriveNodeLinkFlags(node);
        const WILD_PROP* prepared = node->spec->logic;
        SetSymbolMode(false, 0);
        Counts want;
        // Adds up the codes the formula admits: two admitted codes with 2 and 1 nodes in a
        // sentence give 3 there.
        for (const auto& [code, ids] : c.labelIds)
            if (MatchTagCodes(prepared, ids.data()))
                for (auto& [p, k] : c.labels[code])
                    want[p] += k;
        std::uint32_t count = 0, total = 0;
        HitSetChunk* set = SearchNodeWordIndex(node, count, total, 3, nullptr, false);
        const Counts got = counts_of(set);
        DeleteHitSet(set);
        // Decided before DeleteTree, because prepared belongs to the node. Exact counts are
        // demanded only when all these conditions hold; otherwise the answer may be a superset.
        const bool keyed = TagPatternRouteIsExact(prepared, false) && IsFlatLogic(prepared) &&
                           !AdmitsUndefinedAnywhere(prepared) &&
                           CountPatternKeys(prepared) < TagPatternKeyLimit && !(node->spec->optionByte & 4);
        TreeNode::DeleteTree(node);
        if (keyed) {
            ASSERT_EQ(got, want);
            ++exact;
        } else {
            for (const auto& [p, k] : want)
                ASSERT_TRUE(got.count(p)) << "sentence " << p << " missing";
        }
        ++formulas;
    }
    EXPECT_GT(formulas, 100u);
    // Guards against nearly all formulas slipping into the weaker check: with 101 formulas the
    // bound is 25, so 26 must be exact.
    EXPECT_GT(exact, formulas / 4);
}

} // namespace
