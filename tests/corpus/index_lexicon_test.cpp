// A word's entries for the Top Tags menu: its labels from the top-tag index
// against the sample's leaves, and the multi-word items it begins or ends
// from the ditto index, by the word and its neighbours.
#include "corpus/grammar_files.h"
#include "corpus/grammar_state.h"
#include "corpus/index_entry.h"
#include "corpus/index_lexicon_entries.h"
#include "index_sample_fixture.h"
#include "index_test_support.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

struct WordDeleter {
    void operator()(WordRecord* word) const { DeleteWord(word); }
};
using Word = std::unique_ptr<WordRecord, WordDeleter>;

// The keys of an entry list and what each entry's offsets[1] holds.
std::vector<std::pair<std::string, int>> keys_and_marks(IndexEntry* list)
{
    std::vector<std::pair<std::string, int>> out;
    for (IndexEntry* e = list; e; e = e->next) {
        const std::string key = e->key ? e->key : "";
        out.emplace_back(key.substr(key.find('!') + 1), e->offsets[1]);
    }
    return out;
}

void delete_list(IndexEntry* list)
{
    DeleteIndexEntryList(list);
    DeleteIndexEntry(list);
}

using WordEntryTest = SampleIndexTest;

TEST_F(WordEntryTest, AWordFindsTheLabelsItStandsUnder)
{
    // The ldb index has the form the top-tag index has: label code, "!", word.
    TopTagIndex = LdbIndex;
    std::map<std::string, std::set<std::string>> exact, folded;
    ForEachNode([&](SentencePosition, const TreeNode* node) {
        if (const char* w = WordOf(node)) {
            std::string f = w;
            for (char& c : f)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            exact[w].insert(CodeOf(node));
            folded[f].insert(CodeOf(node));
        }
    });
    std::size_t tried = 0;
    for (const auto& [w, codes] : exact) {
        if (w.find_first_of("*?~{^&|") != std::string::npos || ++tried % 5 != 0)
            continue;
        SCOPED_TRACE(w);
        Word word(NewWordRecord());
        InitWord(word.get(), w.c_str(), nullptr, nullptr);
        IndexEntry* list = LookUpWordEntries(word.get());
        std::set<std::string> found;
        for (IndexEntry* e = list; e; e = e->next) {
            const std::string key = e->key ? e->key : "";
            found.insert(key.substr(0, key.find('!')));
        }
        delete_list(list);
        std::string f = w;
        for (char& c : f)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Every label of the word; no label of another word.
        EXPECT_TRUE(std::includes(found.begin(), found.end(), codes.begin(), codes.end()));
        EXPECT_TRUE(std::includes(folded[f].begin(), folded[f].end(), found.begin(), found.end()));
        // The word record is left as it was.
        EXPECT_STREQ(word->text, w.c_str());
    }
    EXPECT_GT(tried, 100u);
    TopTagIndex = nullptr;
}

TEST_F(WordEntryTest, WithoutTheIndexThereAreNoEntries)
{
    TopTagIndex = nullptr;
    TopTagDittoIndex = nullptr;
    Word word(NewWordRecord());
    InitWord(word.get(), "the", nullptr, nullptr);
    EXPECT_EQ(LookUpWordEntries(word.get()), nullptr);
    EXPECT_EQ(LookUpMultiWordEntries(word.get()), nullptr);
    EXPECT_EQ(CollectLexiconEntries(word.get()), nullptr);
}

class MultiWordEntryTest : public IndexFolderTest {
protected:
    void SetUp() override
    {
        IndexFolderTest::SetUp();
        const std::string grammar = VORLAN_SOURCE_DIR "/sample/kavdata";
        ReadGrammarFiles(grammar.c_str(), grammar.c_str());
        ASSERT_NE(FunctionList, nullptr);
        WriteBytes(std::string(DataFolder) + "/ditto.dat",
                   "*NP\nNew York\nNew York City\nin New York\n*N\nYork\n*ADV\nof course\n");
        TopTagDittoIndex = ReadDittoFile();
        ASSERT_NE(TopTagDittoIndex, nullptr);
    }
    void TearDown() override
    {
        DeleteCorpusIndex(TopTagDittoIndex);
        TopTagDittoIndex = nullptr;
        words_.clear();
        FreeGrammarData();
        IndexFolderTest::TearDown();
    }
    // A sentence of linked words; the word at `at`.
    WordRecord* Sentence(const std::vector<const char*>& texts, std::size_t at)
    {
        WordRecord* previous = nullptr;
        for (const char* t : texts) {
            words_.emplace_back(NewWordRecord());
            InitWordFromText(words_.back().get(), t, nullptr, previous);
            previous = words_.back().get();
        }
        return words_[words_.size() - texts.size() + at].get();
    }
    std::vector<Word> words_;
};

TEST_F(MultiWordEntryTest, LongestItemsComeFirstForwardBeforeBackward)
{
    struct Case {
        std::vector<const char*> sentence;
        std::size_t at;
        std::vector<std::pair<std::string, int>> want;
    };
    const Case cases[] = {
        // "York" ends two items and is one itself, found by both series.
        {{"we", "saw", "in", "New", "York", "today"},
         4,
         {{"in New York", -3}, {"New York", -2}, {"York", 1}, {"York", -1}}},
        // "New" begins two items: the forward series only.
        {{"in", "New", "York", "City", "now"}, 1, {{"New York City", 3}, {"New York", 2}}},
        // A filler word between two words is passed over.
        {{"New", "just", "York"}, 0, {{"New York", 2}}},
        // Nothing begins or ends with "saw".
        {{"we", "saw", "York"}, 1, {}},
    };
    for (const Case& c : cases) {
        WordRecord* word = Sentence(c.sentence, c.at);
        SCOPED_TRACE(word->text);
        IndexEntry* list = LookUpMultiWordEntries(word);
        EXPECT_EQ(keys_and_marks(list), c.want);
        delete_list(list);
    }
}

TEST_F(MultiWordEntryTest, NoMoreThanTenEntriesAreHandedBack)
{
    // "York" under six categories: six entries in each series, twelve in all.
    DeleteCorpusIndex(TopTagDittoIndex);
    WriteBytes(std::string(DataFolder) + "/ditto.dat",
               "*NP\nYork\n*N\nYork\n*ADV\nYork\n*PREP\nYork\n*VP\nYork\n*AJP\nYork\n");
    TopTagDittoIndex = ReadDittoFile();
    ASSERT_NE(TopTagDittoIndex, nullptr);
    WordRecord* word = Sentence({"in", "York"}, 1);
    IndexEntry* all = LookUpMultiWordEntries(word);
    const auto found = keys_and_marks(all);
    delete_list(all);
    ASSERT_EQ(found.size(), 12u);
    IndexEntry* list = CollectLexiconEntries(word);
    const auto kept = keys_and_marks(list);
    delete_list(list);
    // The forward series first, then the backward one, cut after ten.
    const std::vector<std::pair<std::string, int>> first(found.begin(), found.begin() + 10);
    EXPECT_EQ(kept, first);
    EXPECT_EQ(kept.front().second, 1);
    EXPECT_EQ(kept.back().second, -1);
}

} // namespace
