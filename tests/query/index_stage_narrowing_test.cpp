// The index stage's narrowed lookups on the sample corpus as the build makes
// it: each lookup read within a set of wanted sentences answers exactly its
// whole answer there, and the stage with narrowing gives the candidates,
// counts, totals and messages of the plain stage (every posting read whole,
// lookups in fragment order), also over damaged and cut-off posting files.
#include "query/built_corpus.h"
#include "query/fragment_shapes.h"

#include "corpus/hitset.h"
#include "corpus/index_lookups.h"
#include "corpus/posting_filter.h"
#include "query/fragment_prep.h"
#include "query/index_stage.h"
#include "query/matcher_state.h"
#include "query/node_spec.h"
#include "support/error_double.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

#ifdef VORLAN_SAMPLE_CORPUS

// One entry of a set as the callers see it: position, count, and the record
// offset when the set carries offsets (-2 when it carries none).
using Entry = std::tuple<std::uint32_t, std::uint32_t, std::int32_t>;

std::vector<Entry> entries_of(const HitSetChunk* set)
{
    std::vector<Entry> out;
    for (const HitSetChunk* c = set; c; c = c->next)
        for (std::uint32_t i = 0; i < c->used; ++i)
            out.emplace_back(c->positions[i], c->counts[i], c->offsets ? c->offsets[i] : -2);
    return out;
}

struct Answer {
    std::vector<Entry> entries;
    std::uint32_t count = 0;
    std::uint32_t total = 0;
    std::vector<std::string> messages;
    bool operator==(const Answer&) const = default;
};

std::string describe(const Answer& a)
{
    std::string text = std::to_string(a.count) + " entries, total " + std::to_string(a.total) + ":";
    for (std::size_t i = 0; i < a.entries.size() && i < 12; ++i)
        text +=
            " " + std::to_string(std::get<0>(a.entries[i])) + "x" + std::to_string(std::get<1>(a.entries[i]));
    for (const std::string& m : a.messages)
        text += " [" + m + "]";
    return text;
}

// Fragments beyond the shapes: a word absent from the corpus under common
// labels, rare words under common labels, words at two depths, a repeated
// label with a word.
const char* const kSkewedFragments[] = {
    "CL\n VP\n  V :{zzyzxqv}\n",
    "CL\n VP\n  V :{'s}\n",
    "CL\n NP\n  N :{*ing}\n VP\n  V :{is}\n",
    "NP\n NP\n  N :{*s}\n NP\n",
    "CL\n NP [N-]\n  PRON :{it}\n VP\n",
    "CL\n CL\n  VP\n   V :{said}\n",
    "NP\n ADJ :{*al}\n N\n",
    "~CL\n VP\n  V :{was}\n",
};

TreePtr prepare(const char* text)
{
    if (!*text) {
        TreePtr bare(TreeNode::NewCleared());
        bare->ParseFragmentLine("", true);
        return TreePtr(CopyFragmentForSearch(bare.get()));
    }
    TreePtr source = ReadTreeText(text, TreeModeFragment);
    return TreePtr(CopyFragmentForSearch(source.get()));
}

// Every fragment the tests run, with its search options.
std::vector<Shape> all_fragments()
{
    std::vector<Shape> out(std::begin(kShapes), std::end(kShapes));
    for (const char* text : kSkewedFragments)
        out.push_back({text, 1});
    return out;
}

// Runs `check` on every fragment prepared under its options.
void for_each_fragment(const std::function<void(const Shape&, TreeNode*)>& check)
{
    for (const Shape& shape : all_fragments()) {
        SCOPED_TRACE(shape.fragment);
        SetNewQueryOptionWord(shape.options & 63);
        ComparisonOptions = static_cast<std::uint8_t>((shape.options >> 6) & 3);
        TreePtr f = prepare(shape.fragment);
        ASSERT_TRUE(f);
        check(shape, f.get());
    }
}

// A damaged index file is reported once per index: each run may report it.
// The base selections one run reads are kept for the next: each run starts
// without them, so that a damaged one is reported to both.
void forget_reported_damage()
{
    for (CorpusIndex* index :
         {NodalIndex, NodalNumberIndex, NodalWordIndex, LdbIndex, LdbNumberIndex, LdbTIndex})
        if (index)
            index->damageReported = false;
    FreeBaseSelections();
}

// The index stage's answer for the fragment, narrowed or plain.
Answer collect(TreeNode* fragment, int options, int candidateMode, bool narrow)
{
    forget_reported_damage();
    ErrorServiceDouble errors;
    const bool saved = NarrowIndexLookups;
    NarrowIndexLookups = narrow;
    Answer a;
    HitSetChunk* set = CollectFragmentCandidates(fragment, a.count, a.total, options, nullptr, candidateMode);
    NarrowIndexLookups = saved;
    a.entries = entries_of(set);
    a.messages = errors.texts();
    DeleteHitSet(set);
    return a;
}

class IndexStageNarrowingOnSample : public SampleCorpusTest {
protected:
    // Both stages on every fragment, both candidate modes; the number of
    // fragments with candidates.
    static int expect_same_stages()
    {
        int answered = 0;
        for_each_fragment([&](const Shape& shape, TreeNode* f) {
            for (int mode = 0; mode < 2; ++mode) {
                SCOPED_TRACE(mode ? "candidates for the tree stage" : "final answer");
                const Answer plain = collect(f, shape.options, mode, false);
                const Answer narrowed = collect(f, shape.options, mode, true);
                EXPECT_EQ(narrowed, plain)
                    << "narrowed: " << describe(narrowed) << "\nplain: " << describe(plain);
                answered += mode == 1 && plain.count > 0;
            }
        });
        return answered;
    }
};

TEST_F(IndexStageNarrowingOnSample, NarrowedStageGivesThePlainCandidatesOfEveryFragment)
{
    EXPECT_GE(expect_same_stages(), 40) << "most fragments have candidates in the sample";
}

// Sets of wanted sentences of every kind: one sentence at either end, ones
// around the 64-entry chunk boundaries, every other one, every one, one the
// corpus lacks, the plain answer itself.
struct WantedCase {
    const char* name;
    std::function<std::vector<std::uint32_t>(const std::vector<std::uint32_t>& all,
                                             const std::vector<std::uint32_t>& answer)>
        pick;
};

std::vector<std::uint32_t> pick_indexes(const std::vector<std::uint32_t>& from, std::initializer_list<int> at)
{
    std::vector<std::uint32_t> out;
    for (int i : at)
        if (i >= 0 && static_cast<std::size_t>(i) < from.size() && (out.empty() || out.back() < from[i]))
            out.push_back(from[static_cast<std::size_t>(i)]);
    return out;
}

const WantedCase kWantedCases[] = {
    {"the first sentence", [](const auto& all, const auto&) { return pick_indexes(all, {0}); }},
    {"the last sentence",
     [](const auto& all, const auto&) { return pick_indexes(all, {static_cast<int>(all.size()) - 1}); }},
    {"around chunk boundaries",
     [](const auto& all, const auto&) {
         return pick_indexes(all, {62, 63, 64, 65, 127, 128, 191, 192});
     }},
    {"every other sentence",
     [](const auto& all, const auto&) {
         std::vector<std::uint32_t> out;
         for (std::size_t i = 0; i < all.size(); i += 2)
             out.push_back(all[i]);
         return out;
     }},
    {"every sentence", [](const auto& all, const auto&) { return all; }},
    {"a sentence the corpus lacks",
     [](const auto& all, const auto&) { return std::vector<std::uint32_t>{all.back() + 1}; }},
    {"the answer's chunk edges",
     [](const auto&, const auto& answer) {
         return pick_indexes(answer, {0, 63, 64, 127, 128});
     }},
    {"the whole answer", [](const auto&, const auto& answer) { return answer; }},
};

HitSetChunk* set_of(const std::vector<std::uint32_t>& positions)
{
    HitSetChunk* set = nullptr;
    HitSetChunk* last = nullptr;
    for (std::uint32_t p : positions) {
        if (ReserveHitSetSlot(set, last) < 0)
            break;
        last->positions[last->used] = p;
        last->counts[last->used] = 1;
        ++last->used;
        ++last->total;
    }
    return set;
}

// One lookup of the stage's kinds for the node: its word as the stage asks
// for it, or its logic.
Answer look_up(TreeNode* node, bool word)
{
    forget_reported_damage();
    ErrorServiceDouble errors;
    Answer a;
    int flag = 2;
    HitSetChunk* set = nullptr;
    if (word) {
        set = SearchIndexForWord(node->word);
        NodeHits = nullptr;
        a.count = NodeHitCount;
        a.total = NodeHitTotal;
    } else {
        set = SearchIndexByKind(node, a.count, a.total, NewQueryOptionWord() & 63, nullptr, true, nullptr,
                                flag, IndexSearchNodeLogic);
    }
    a.entries = entries_of(set);
    a.messages = errors.texts();
    DeleteHitSet(set);
    return a;
}

void collect_nodes(TreeNode* node, std::vector<TreeNode*>& out)
{
    out.push_back(node);
    for (TreeNode* c = node->firstChild; c; c = c->nextSibling)
        collect_nodes(c, out);
}

// Every word and logic lookup of every fragment, narrowed to each case's
// wanted sentences, against its whole answer within them (and the messages
// of the whole lookup); the number of narrowed answers that hold a sentence.
int expect_lookups_narrow_exactly()
{
    std::vector<std::uint32_t> all;
    {
        std::uint32_t count = 0;
        HitSetChunk* universe = ReadCorpusUniverseSet(count);
        for (const Entry& e : entries_of(universe))
            all.push_back(std::get<0>(e));
        DeleteHitSet(universe);
    }
    EXPECT_GT(all.size(), 200u);
    int narrowedNonEmpty = 0;
    for_each_fragment([&](const Shape&, TreeNode* f) {
        MatcherMask = static_cast<std::uint8_t>(NewQueryOptionWord() & 63);
        std::vector<TreeNode*> nodes;
        collect_nodes(f, nodes);
        for (TreeNode* node : nodes)
            for (const bool word : {true, false}) {
                if (word ? !(node->word && node->word->text) : !(node->spec && node->spec->logic))
                    continue;
                SCOPED_TRACE(word ? "word lookup" : "logic lookup");
                const Answer whole = look_up(node, word);
                std::vector<std::uint32_t> answer;
                for (const Entry& e : whole.entries)
                    answer.push_back(std::get<0>(e));
                for (const WantedCase& c : kWantedCases) {
                    SCOPED_TRACE(c.name);
                    const std::vector<std::uint32_t> wanted = c.pick(all, answer);
                    Answer expected;
                    for (const Entry& e : whole.entries)
                        if (std::binary_search(wanted.begin(), wanted.end(), std::get<0>(e))) {
                            expected.entries.push_back(e);
                            ++expected.count;
                            expected.total += std::get<1>(e);
                        }
                    HitSetChunk* wantedSet = set_of(wanted);
                    Answer got;
                    {
                        PostingFilterScope filter;
                        filter.Narrow(wantedSet);
                        ASSERT_EQ(filter.WantedCount(), wanted.size());
                        got = look_up(node, word);
                    }
                    EXPECT_EQ(got.messages, whole.messages);
                    DeleteHitSet(wantedSet);
                    EXPECT_EQ(got.entries, expected.entries)
                        << "narrowed: " << describe(got) << "\nwhole within: " << describe(expected);
                    EXPECT_EQ(got.count, expected.count);
                    narrowedNonEmpty += !expected.entries.empty();
                }
            }
    });
    return narrowedNonEmpty;
}

TEST_F(IndexStageNarrowingOnSample, EveryLookupNarrowedIsItsWholeAnswerWithinTheWantedSentences)
{
    EXPECT_GT(expect_lookups_narrow_exactly(), 200) << "the cases reach into the answers";
}

// The stage's lookups as made: whether the readers were narrowed then.
std::vector<bool> g_narrowed;
IndexStageServices g_installed{};

HitSetChunk* recording_search(TreeNode* node, int kind, int mask, PostingTotals* totals, int candidateMode,
                              std::uint32_t& count, std::uint32_t& total)
{
    g_narrowed.push_back(PostingFilterActive());
    return g_installed.searchByKind(node, kind, mask, totals, candidateMode, count, total);
}

TEST_F(IndexStageNarrowingOnSample, WordAnchoredFragmentsReadTheirLabelsNarrowed)
{
    // A rare word under common labels: the word is looked up whole, each
    // label within its sentences; the answer is what the plain stage gives.
    for (const char* text : {"CL\n VP\n  V :{'s}\n", "CL\n NP\n  PRON :{he}\n VP\n"}) {
        SCOPED_TRACE(text);
        SetNewQueryOptionWord(1);
        TreePtr f = prepare(text);
        const Answer plain = collect(f.get(), 1, 1, false);
        ASSERT_GT(plain.count, 0u);
        ASSERT_LT(plain.count * 3, corpus_->sentences) << "few enough candidates to narrow";
        IndexStageServices recording{};
        g_installed = SetIndexStageServices(nullptr);
        recording = g_installed;
        recording.searchByKind = recording_search;
        SetIndexStageServices(&recording);
        g_narrowed.clear();
        const Answer narrowed = collect(f.get(), 1, 1, true);
        SetIndexStageServices(&g_installed);
        EXPECT_EQ(narrowed, plain);
        ASSERT_GE(g_narrowed.size(), 3u);
        EXPECT_FALSE(g_narrowed.front()) << "the word is looked up first, whole";
        for (std::size_t i = 1; i < g_narrowed.size(); ++i)
            EXPECT_TRUE(g_narrowed[i]) << "lookup " << i;
    }
}

TEST_F(IndexStageNarrowingOnSample, ScopesDoNotNestAndAnEmptySetLiftsTheFilter)
{
    HitSetChunk* one = set_of({1u << 8});
    {
        PostingFilterScope outer;
        EXPECT_FALSE(PostingFilterActive());
        outer.Narrow(one);
        EXPECT_TRUE(PostingFilterActive());
        {
            PostingFilterScope inner; // stands aside: the outer one still narrows
            inner.Narrow(nullptr);
            EXPECT_EQ(inner.WantedCount(), 0u);
            EXPECT_TRUE(PostingFilterActive());
        }
        EXPECT_TRUE(PostingFilterActive());
        outer.Narrow(nullptr);
        EXPECT_FALSE(PostingFilterActive());
        outer.Narrow(one);
        outer.Widen();
        EXPECT_FALSE(PostingFilterActive());
    }
    EXPECT_FALSE(PostingFilterActive());
    DeleteHitSet(one);
}

// The sample corpus copied, with its posting files changed in place (no
// offset moves) by `damage`, opened instead of the sample.
class DamagedPostings {
public:
    DamagedPostings(const std::function<void(std::string& bytes)>& damage, std::string& why)
    {
        std::filesystem::copy(VORLAN_SAMPLE_CORPUS, folder_.path() / "corpus",
                              std::filesystem::copy_options::recursive);
        for (const auto& file : std::filesystem::recursive_directory_iterator(folder_.path() / "corpus")) {
            const std::string name = file.path().filename().string();
            if (file.path().parent_path().filename() != "nodal" &&
                file.path().parent_path().filename() != "ldb")
                continue;
            if (name.size() < 4 || name.compare(name.size() - 4, 4, ".SSI") != 0)
                continue;
            std::string bytes;
            {
                std::ifstream in(file.path(), std::ios::binary);
                bytes.assign(std::istreambuf_iterator<char>(in), {});
            }
            damage(bytes);
            std::ofstream(file.path(), std::ios::binary | std::ios::trunc) << bytes;
        }
        opened_ = corpus_.Open((folder_.path() / "corpus").string(), 1000, why);
    }
    bool opened() const { return opened_; }

private:
    TempFolder folder_;
    BuiltCorpus corpus_;
    bool opened_ = false;
};

// Every third line of a posting file gets its last one-byte count code
// turned into a byte outside the code, and every seventh its header count
// raised, so that the set runs into its line end; some others get a count of 0.
void damage_some_sets(std::string& bytes)
{
    std::size_t line = 0, start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        if (line % 3 == 1) {
            for (std::size_t i = end; i > start; --i)
                if (static_cast<unsigned char>(bytes[i - 1]) >= 97) {
                    bytes[i - 1] = 'A';
                    break;
                }
        } else if (line % 7 == 5 && bytes[start] >= '1' && bytes[start] <= '8') {
            bytes[start] = '9';
        } else if (line % 5 == 3) {
            // Not damage: a count of 0, which a sum keeps or drops by the
            // way the lists are merged.
            const std::size_t header = bytes.find(']', start);
            const std::size_t one = header < end ? bytes.find('a', header) : std::string::npos;
            if (one < end)
                bytes[one] = '`';
        }
        ++line;
        start = end + 1;
    }
}

TEST_F(IndexStageNarrowingOnSample, DamagedSetsGiveThePlainAnswersAndMessages)
{
    corpus_.reset();
    opened_ = false;
    std::string why;
    {
        DamagedPostings damaged(damage_some_sets, why);
        ASSERT_TRUE(damaged.opened()) << why;
        int shown = 0;
        for_each_fragment([&](const Shape& shape, TreeNode* f) {
            const Answer plain = collect(f, shape.options, 1, false);
            const Answer narrowed = collect(f, shape.options, 1, true);
            EXPECT_EQ(narrowed, plain)
                << "narrowed: " << describe(narrowed) << "\nplain: " << describe(plain);
            shown += !plain.messages.empty();
        });
        EXPECT_GT(shown, 10) << "the damage is met";
        expect_lookups_narrow_exactly();
    }
    Reopen();
}

TEST_F(IndexStageNarrowingOnSample, PostingFilesCutOffGiveThePlainAnswers)
{
    corpus_.reset();
    opened_ = false;
    std::string why;
    for (const double kept : {0.5, 0.97}) {
        SCOPED_TRACE("kept " + std::to_string(kept));
        DamagedPostings cut(
            [kept](std::string& bytes) { bytes.resize(static_cast<std::size_t>(bytes.size() * kept)); }, why);
        ASSERT_TRUE(cut.opened()) << why;
        expect_same_stages();
        expect_lookups_narrow_exactly();
    }
    Reopen();
}

#endif

} // namespace
