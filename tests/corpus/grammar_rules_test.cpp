// One reading rule per fixture (tests/data/grammar/rules): identifiers and
// aliases of list files, the messages of the linking readers, the ids of a
// grammar's size, and missing files.
#include "core/data_file.h"
#include "corpus/grammar_links.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "grammar_test_support.h"
#include "platform/file_system.h"
#include "support/fatal_guard.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Feeds small rule files to the grammar readers and checks the terms, changes and messages that
// come out. List files are read into a head of their own, linking files are read on top of a
// loaded small grammar, and the tests of ids and missing files read whole folders put together in
// a temporary place. The error double has to exist before the reading starts, and the message
// strings have to be served first where a test compares texts. The grammar lists are global, so
// each test frees what it loaded before another load can take effect.
const std::string kRules = VORLAN_TEST_DATA "/grammar/rules/";

// A list file read into a fresh head; freed with the object.
class ReadListFile {
public:
    // start is the number the first term gets. ReadList moves counter on, so afterwards it holds
    // the next free number.
    explicit ReadListFile(const std::string& path, int start = 0, int separator = ',') : counter(start)
    {
        std::FILE* file = FileOpen(path.c_str(), "rt");
        // An EXPECT, because gtest's ASSERT macros cannot be used in a constructor. If the file
        // does not open, the test fails but the head below is still made, so the other methods
        // have a list to walk.
        EXPECT_NE(file, nullptr) << path;
        head = new EL;
        if (file) {
            head->ReadList(file, counter, separator);
            std::fclose(file);
        }
    }
    ~ReadListFile() { FreeTermList(head); }
    // The object owns the list, and a copy would free the same terms a second time.
    ReadListFile(const ReadListFile&) = delete;
    ReadListFile& operator=(const ReadListFile&) = delete;

    std::vector<std::string> identifiers() const
    {
        std::vector<std::string> ids;
        // The head is itself a term, so an empty file gives one empty identifier here, not an
        // empty vector.
        for (EL* term = head; term; term = term->next)
            ids.push_back(term->identifier);
        return ids;
    }
    EL* at(int i) const
    {
        EL* term = head;
        // at(0) is the head and at(2) follows next twice. An index past the end gives null.
        while (term && i-- > 0)
            term = term->next;
        return term;
    }

    EL* head = nullptr;
    int counter;
};

std::vector<std::string> aliases_of(const EL* term)
{
    std::vector<std::string> aliases;
    for (int i = 0; i < term->aliasCount; ++i)
        aliases.push_back(term->aliases[i]);
    return aliases;
}

// Runs a reader of the linking files on a rules fixture while the small
// grammar is loaded, and answers the messages shown.
template <class Reader>
std::vector<std::string> messages_of(const std::string& fixture, Reader reader)
{
    // The grammar is loaded afresh on each call, so what one fixture adds cannot change the
    // messages of the next.
    ErrorServiceDouble errors;
    ServeGrammarStrings(errors);
    LoadedGrammar grammar(kSmallGrammar);
    // Loading must stay silent, or its messages would be mixed with those of the reader under
    // test.
    EXPECT_TRUE(errors.texts().empty());
    std::FILE* file = OpenDataFile((kRules + fixture).c_str(), false);
    EXPECT_NE(file, nullptr) << fixture;
    if (file)
        reader(file);
    // A file from OpenDataFile is closed through its partner, not with fclose.
    CloseDataFile();
    return errors.texts();
}

} // namespace

TEST(GrammarListReading, AnIdentifierOf15CharactersIsReportedAndLeftEmpty)
{
    ErrorServiceDouble errors;
    ServeGrammarStrings(errors);
    ReadListFile list(kRules + "identifier_15_characters.dat");
    // Fourteen characters are the most an identifier may have. The one with 15 leaves an empty
    // string in its place, and the one with 14 is kept both plain and with a mark and an alias.
    EXPECT_EQ(list.identifiers(),
              (std::vector<std::string>{"A", "", "ABCDEFGHIJKLMN", "ABCDEFGHIJKLMN", "Z"}));
    EXPECT_EQ(errors.texts(), (std::vector<std::string>{"Suspected ID \"ABCDEFGHIJKLMNO\" too long."}));
    // The term stays in the list with its long name and number.
    EXPECT_STREQ(list.at(1)->longName, "too long");
    EXPECT_EQ(list.at(1)->number, 1u);
    // The mark and the alias comma are taken off before the length counts.
    EXPECT_EQ(list.at(3)->marks, TermMarkStar);
    EXPECT_EQ(aliases_of(list.at(3)), (std::vector<std::string>{"x"}));
    // The term with the rejected identifier uses up a number as well, so five lines take the
    // counter from 0 to 5.
    EXPECT_EQ(list.counter, 5);
}

TEST(GrammarListReading, MarksAndAliasListsFollowTheIdentifier)
{
    ErrorServiceDouble errors;
    ServeGrammarStrings(errors);
    ReadListFile list(kRules + "marks_and_aliases.dat");
    // Has to be an ASSERT: the loop below follows at(0) to at(4) without a null check, so all five
    // terms must be there.
    ASSERT_EQ(list.identifiers(), (std::vector<std::string>{"ST", "QU", "EF", "LA", "SP"}));
    struct Case {
        int term;
        int marks;
        std::vector<std::string> aliases;
    } cases[] = {
        {0, TermMarkStar, {"one", "two", "three"}}, // "*," : mark 1 and an alias list
        {1, TermMarkQuestion, {}},
        {2, 0, {"a", "b"}},           // empty fields are left out
        {3, 0, {"ok"}},               // a 15-character alias is left out
        {4, 0, {"a", "b", "c", "d"}}, // any separator ends an alias
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        EXPECT_EQ(list.at(c.term)->marks, c.marks);
        EXPECT_EQ(aliases_of(list.at(c.term)), c.aliases);
    }
    // An alias has the same limit of 14 characters. One that is too long costs only itself: the
    // identifier "LA" and its other alias "ok" stay.
    EXPECT_EQ(errors.texts(), (std::vector<std::string>{"Suspected ID alias \"ABCDEFGHIJKLMNO\" too long."}));
    // FindTermByName tries identifiers and aliases without regard to case, starting from whatever
    // head it is given, so it works on a list outside the loaded grammar.
    EXPECT_EQ(FindTermByName(list.head, "THREE"), list.at(0));
    EXPECT_EQ(FindTermByName(list.head, "st"), list.at(0));
    EXPECT_EQ(FindTermByName(list.head, "c"), list.at(4));
    EXPECT_EQ(FindTermByName(list.head, "zz"), nullptr);
}

TEST(GrammarListReading, BlankLinesAndCarriageReturnsAreNotPartOfNames)
{
    // No strings are served, as the test only asks whether there was any message at all.
    ErrorServiceDouble errors;
    ReadListFile list(kRules + "blank_lines_crlf_no_final_line_end.dat", 10);
    EXPECT_EQ(list.identifiers(), (std::vector<std::string>{"F1", "F2", "F3"}));
    EXPECT_STREQ(list.at(0)->longName, "first");
    EXPECT_EQ(aliases_of(list.at(1)), (std::vector<std::string>{"al"}));
    EXPECT_EQ(list.at(0)->number, 10u);
    EXPECT_EQ(list.at(2)->number, 12u);
    EXPECT_EQ(list.counter, 13); // the start plus the number of terms
    EXPECT_TRUE(errors.texts().empty());
}

TEST(GrammarListReading, AnEmptyFileGivesAnEmptyHeadAndNoCount)
{
    ReadListFile list(kRules + "empty.dat", 7);
    EXPECT_EQ(list.counter, 7);
    // There is no separate empty state: the head stays as an unnamed term with a null longName,
    // and only the unmoved counter tells that nothing was read.
    EXPECT_EQ(list.head->next, nullptr);
    EXPECT_STREQ(list.head->identifier, "");
    EXPECT_EQ(list.head->longName, nullptr);
}

TEST(GrammarListReading, ATabCanSeparateTheLongName)
{
    TempFolder folder;
    std::string path = folder.write("tabs.txt", "Letter 1\tscv1, first, one\nLetter, 2\tscv2\n").string();
    // The separator only divides the long name from the identifier. After it, commas still part
    // the aliases, so "scv1, first, one" gives one identifier and two aliases.
    ReadListFile list(path, 0, '\t');
    EXPECT_EQ(list.identifiers(), (std::vector<std::string>{"scv1", "scv2"}));
    EXPECT_STREQ(list.at(0)->longName, "Letter 1");
    EXPECT_STREQ(list.at(1)->longName, "Letter, 2"); // a comma is text here
    EXPECT_EQ(aliases_of(list.at(0)), (std::vector<std::string>{"first", "one"}));
}

TEST(GrammarLinkReading, UnknownNamesAreReportedAndReadingGoesOn)
{
    struct Case {
        const char* fixture;
        // A plain function pointer. The lambdas in the table capture nothing, so they convert to
        // it, and they fix the second argument of ReadClassNameFile: 0 for the classnam fixture, 1
        // for the parsfilt one.
        void (*reader)(std::FILE*);
        // Compared as a whole, so order and number count too, and an empty list means that the
        // reader must stay silent. "NP" is reported as a label although it is a category, because
        // labels are looked up among the functions.
        std::vector<std::string> messages;
    } cases[] = {
        {"link_unknown_names.dat",
         ReadLinkFile,
         {"Suspected ID label \"XX\" not recognised.", "Suspected ID label \"NP\" not recognised.",
          "Reference \"NOPE\" not recognised in SU"}},
        {"featlink_unknown_names.dat",
         ReadFeatLinkFile,
         {"Suspected feature reference \"nope\" not recognised in category N",
          "Suspected category \"NOCAT\" not recognised.", "Category \"CL\" has no feature slots."}},
        {"featlink_two_slots_without_dashes.dat",
         ReadFeatLinkFile,
         {"Insufficient features for category \"N\"."}},
        {"featlink_past_the_last_slot.dat", ReadFeatLinkFile, {}},
        {"classnam_unknown_names.dat",
         [](std::FILE* f) { ReadClassNameFile(f, 0); },
         {"Suspected category \"NOCAT\" not recognised while reading classes.",
          "Suspected class name \"nope\" not recognised."}},
        {"parsfilt_unknown_names.dat",
         [](std::FILE* f) { ReadClassNameFile(f, 1); },
         {"Suspected class name \"nope\" not recognised.", "Suspected class name \"tense\" not recognised."}},
        {"catfreq_unknown_name.dat", ReadCatFreqFile, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        EXPECT_EQ(messages_of(c.fixture, c.reader), c.messages);
    }
}

TEST(GrammarLinkReading, TheLinesOfFixturesChangeTheGrammarAsWritten)
{
    ErrorServiceDouble errors;
    LoadedGrammar grammar(kSmallGrammar);
    auto* noun = static_cast<CAT*>(FindTermByName(CategoryList, "N"));
    auto read = [](const std::string& fixture, void (*reader)(std::FILE*)) {
        // The reads share one grammar and their changes add up, so the checks below compare with
        // counts taken just before each read.
        reader(OpenDataFile((kRules + fixture).c_str(), true));
        CloseDataFile();
    };

    // After the link line, SU links NP a second time and nothing else changed.
    EL* su = FindTermByName(FunctionList, "SU");
    std::uint32_t su_links = su->links.count;
    read("link_unknown_names.dat", ReadLinkFile);
    EXPECT_EQ(su->links.count, su_links + 1);
    // New links go to the end of the list. The first cell of SU already points to NP, and the
    // reader does not look for it before adding another.
    EXPECT_EQ(su->links.tail->value, FindTermByName(CategoryList, "NP"));
    EXPECT_EQ(errors.texts().size(), 3u);
    // The three messages were expected. They are dropped so that the last check sees only those of
    // the later reads.
    errors.clear();

    // A "--" past the last slot ends the line: "prop" is not added.
    std::uint32_t features = noun->features().count;
    read("featlink_past_the_last_slot.dat", ReadFeatLinkFile);
    // N starts with four features and ends with six; had "prop" been added as well, it would be
    // seven.
    EXPECT_EQ(noun->features().count, features + 2);
    EXPECT_STREQ(noun->features().tail->value->identifier, "com");
    // Flag 1 is slot 1 without a group start.
    EXPECT_EQ(noun->features().tail->flag, 1);
    // Members are not counted twice.
    EXPECT_EQ(static_cast<FCLASS*>(FindTermByName(ClassList, "number"))->members.count, 2u);

    // catfreq: the known name gets its number, the unknown one is skipped.
    read("catfreq_unknown_name.dat", ReadCatFreqFile);
    // The value replaces the 120 from the small grammar and is not added to it.
    EXPECT_EQ(static_cast<CAT*>(FindTermByName(CategoryList, "NP"))->frequency, 7u);
    EXPECT_TRUE(errors.texts().empty());
}

TEST(GrammarIds, TheLargestListFixesTheUnsetAndSpecialIds)
{
    struct Case {
        int functions, categories, features;
        // One more than the largest of the three counts: 90 gives 91, 73 gives 74, 50 gives 51.
        // The largest count sits in a different list in each of the first three cases, so every
        // list has to be taken into account.
        std::uint32_t no_value;
    } cases[] = {
        {40, 60, 90, 91},
        {73, 44, 10, 74},
        {8, 50, 49, 51},
        {7, 7, 7, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.functions) + "/" + std::to_string(c.categories) + "/" +
                     std::to_string(c.features));
        TempFolder folder;
        // The copies come first because copy_file fails on a file that already exists, while grow
        // then writes over three of them.
        for (const auto& entry : std::filesystem::directory_iterator(kSmallGrammar))
            std::filesystem::copy_file(entry.path(), folder.path() / entry.path().filename());
        // The small grammar's own terms first, so its other files still fit,
        // then made-up ones up to the count, the "0" terms last.
        auto grow = [&](const char* name, std::string text, int have, int want, const char* prefix,
                        bool zero) {
            // Cuts the text at its last "no ", which starts the line of the "0" term. That term
            // has to come last, so it is written again after the made-up ones.
            if (zero)
                text = text.substr(0, text.rfind("no ", std::string::npos));
            // With 3 own functions and 40 wanted, i runs from 3 to 38. That makes 36 new terms,
            // and with the 3 and the "0" term the count is 40.
            for (int i = have; i < want - (zero ? 1 : 0); ++i)
                text += std::string("made up ") + std::to_string(i) + "," + prefix + std::to_string(i) + "\n";
            if (zero)
                text += "none,0\n";
            folder.write(name, text);
        };
        // The 3 leaves out the "0" term, which grow handles by itself.
        grow("func.dat", "subject,SU\npredicate,PRED*, pr, pred\nconjoin,CJ?\nno function,0\n", 3,
             c.functions, "F", true);
        grow("cat.dat", "noun phrase,NP\nnoun,N\nverb,V\npronoun,PRON\nclause,CL\nno category,0\n", 5,
             c.categories, "C", true);
        // The feature list has no "0" term, so nothing is cut off and the loop runs up to the full
        // count.
        grow("feat.dat",
             "singular,sing\nplural,plu\ncommon,com\nproper,prop\npresent,pres\npast,past\nconjoin,coordn\n",
             7, c.features, "f", false);
        ErrorServiceDouble errors;
        LoadedGrammar grammar(folder.path().string());
        EXPECT_TRUE(errors.texts().empty());
        EXPECT_EQ(FunctionCount, c.functions);
        EXPECT_EQ(CategoryCount, c.categories);
        EXPECT_EQ(FeatureCount, c.features);
        EXPECT_EQ(NoValueId, c.no_value);
        EXPECT_EQ(SpecialId1, c.no_value + 1);
        EXPECT_EQ(SpecialId2, c.no_value + 2);
        // For 91 the special ids are 92 and 93, so a set covers 0 to 93, which is 94 values.
        EXPECT_EQ(IdSetSize, c.no_value + 3);
        EXPECT_STREQ(LastFunction->identifier, "0");
        EXPECT_STREQ(LastCategory->identifier, "0");
    }
}

TEST(GrammarFiles, AMissingFileEndsTheProgramNamingIt)
{
    for (const char* missing : GrammarFileNames) {
        SCOPED_TRACE(missing);
        TempFolder folder;
        for (const auto& entry : std::filesystem::directory_iterator(kSmallGrammar))
            if (entry.path().filename() != missing)
                std::filesystem::copy_file(entry.path(), folder.path() / entry.path().filename());
        ErrorServiceDouble errors;
        // While the guard lives, the end of the program arrives as a FatalExitError, so the test
        // can go on to the next file name.
        FatalExitGuard guard;
        // Stays 0 if the reading returns normally, so a missing file that goes unnoticed fails the
        // check for 1 below.
        int code = 0;
        try {
            ReadGrammarFiles(folder.path().c_str(), folder.path().c_str());
        } catch (const FatalExitError& error) {
            code = error.code();
        }
        EXPECT_EQ(code, 1);
        // An ASSERT, since the next check takes the first message without looking whether there is
        // one.
        ASSERT_EQ(errors.texts().size(), 1u);
        EXPECT_EQ(errors.texts()[0],
                  "Could not open file \"" + folder.path().string() + "\\" + missing + "\"");
        // The reading stopped partway and no LoadedGrammar object owns the result, so it is freed
        // by hand. The next round must start with nothing loaded, because a read on top of a
        // loaded grammar changes nothing.
        FreeGrammarData();
        EXPECT_EQ(DataFolderPrefix, nullptr);
    }
}
