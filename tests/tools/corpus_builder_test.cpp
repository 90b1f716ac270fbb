// Tests of the corpus builder on small hand-made inputs: what it writes for a
// text with subtexts and speakers, faults reported with their file and line
// while the other texts are built, and a build that fails leaving the old
// corpus as it was.
#include "cmap/var.h"
#include "corpus/cix_file.h"
#include "corpus/hitset.h"
#include "corpus/settings_paths.h"
#include "support/temp_folder.h"
#include "tools/build_corpus/corpus_builder.h"
#include "tools/build_corpus/variables_step.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kTree = "PU,CL \n SU,NP \n  NPHD,PRON(pers,sing) {I}\n VB,VP \n  MVB,V {sleep}\n";

// Each test gets a small corpus of three texts in a temporary folder, alters the inputs it cares
// about, builds, and reads the result back from the out folder. The faults arrive through a
// callback and are kept as text in the order reported.
class CorpusBuilder : public ::testing::Test {
protected:
    // Also called by hand from the fault test to put the inputs back between cases, so it must
    // write every file that a case there may change. The three texts have 3, 2 and 1 trees, which
    // gives the 6 that the first test expects.
    void SetUp() override
    {
        folder_.write("corpus.txt",
                      "name Tiny\nshort tiny\nsection A | First\npattern A-%02d | 3\nsentences 16\n");
        options_.corpusFile = (folder_.path() / "corpus.txt").string();
        options_.textsFolder = (folder_.path() / "texts").string();
        options_.treesFolder = (folder_.path() / "trees").string();
        // The macro must expand to a string literal, since it is joined to the path by the
        // compiler. The grammar comes from the source tree, not from the temporary folder.
        options_.grammarFolder = VORLAN_SOURCE_DIR "/sample/kavdata";
        options_.outFolder = (folder_.path() / "out").string();
        folder_.write("texts/A-01.txt",
                      "@text A-01\n@speaker A | role = x\n@speaker B | role = y\n@subtext 1\n"
                      "A: I sleep\nB: I sleep\n@subtext 2\nA: I sleep\n");
        // The marker before the first tree and the extra blank line before the third are there on
        // purpose: the builder must replace the one, and the output offsets show that it does not
        // carry over the other.
        folder_.write("trees/A-01.trees", "[<#7:7:Z>]\n" + kTree + "\n" + kTree + "\n\n" + kTree);
        folder_.write("texts/A-02.txt", "@text A-02\nI sleep\nI sleep\n");
        folder_.write("trees/A-02.trees", kTree + "\n" + kTree);
        // This text lists no sentences although it has a tree, and that is no fault. Its tree has
        // four leaves, two of them words, which TEXTINFO.TIO shows as 4:2.
        folder_.write("texts/A-03.txt", "@text A-03\n");
        // A pause and a punctuation mark: elements, not words.
        folder_.write("trees/A-03.trees",
                      "PU,CL \n SU,NP \n  NPHD,PRON(pers,sing) {I}\n HESIT,PAUSE(short) {<,>}\n"
                      " VB,VP \n  MVB,V {sleep}\n PUNCT,PUNC(qm) {?}\n");
    }

    build::BuildResult Build()
    {
        // A test may build several times, so the faults of the previous build must go before the
        // new ones are judged.
        faults_.clear();
        return build::BuildCorpus(
            options_, {}, [this](const build::Fault& f) { faults_.push_back(f.Text()); }, report_);
    }

    std::string Out(const std::string& relative) const { return folder_.read("out/" + relative); }

    TempFolder folder_;
    build::BuildOptions options_;
    build::BuildReport report_;
    std::vector<std::string> faults_;
};

TEST_F(CorpusBuilder, WritesEveryFileOfTheCorpusWithMarkersSubtextsAndSpeakers)
{
    ASSERT_EQ(Build(), build::BuildResult::Built) << (faults_.empty() ? "" : faults_.front());
    EXPECT_EQ(report_.texts, 3);
    EXPECT_EQ(report_.trees, 6);
    EXPECT_EQ(Out("corpus.def"), "name Tiny ( tiny )\nA First\nsections\nA-%02d 3\nend\nsentences 16\n");
    const std::string cor = Out("trees/A-01.COR");
    // A marker holds the sentence number, the subtext and the speaker. The third sentence is
    // therefore 3:2:A: the sentence number runs on through the text while the subtext changes.
    EXPECT_EQ(cor.rfind("[<#1:1:A>]\nPU,CL \n", 0), 0u) << cor;
    EXPECT_NE(cor.find("\n\n[<#2:1:B>]\nPU,CL"), std::string::npos);
    EXPECT_NE(cor.find("\n\n[<#3:2:A>]\nPU,CL"), std::string::npos);
    EXPECT_EQ(cor.find("<#7:7:Z>"), std::string::npos) << "a marker the tree had is replaced";
    // The length from the first marker to the second serves for all three trees, because their
    // markers are equally long and their bodies are the same. The trees thus start at 0, n and 2n.
    // Trees or markers of unequal length here would make the expected index wrong.
    const std::string per_tree = cor.substr(0, cor.find("[<#2"));
    std::string cix;
    ASSERT_TRUE(
        MakeCixText({0, static_cast<long>(per_tree.size()), static_cast<long>(2 * per_tree.size())}, cix));
    EXPECT_EQ(Out("offsets/A-01.CIX"), cix);
    // No speaker is given in this text, so the marker ends after the subtext. Its two trees are
    // equally long, which puts the second marker exactly at half the file.
    EXPECT_EQ(Out("trees/A-02.COR").find("[<#2:1>]"), Out("trees/A-02.COR").size() / 2);
    // With 16 places to a text, the six sentences stand at 1, 2, 3, 17, 18 and 33. The last three
    // numbers are the steps between them: 3 to 17 is 14, 17 to 18 is 1, and 18 to 33 is 15.
    EXPECT_EQ(Out("vars/corpus.SSI"), "6[6]*3*14a1a15a\r\n");
    // Each part's elements and words: the leaves of its trees, and those
    // neither punctuation nor pause.
    EXPECT_EQ(Out("vars/TEXTINFO.TIO"), "0[2,6:6]\n 1,1,2,4:4 2,0,-\nA 2:2 1,9,-\nB 2:2 1,17,-\n"
                                        " 2,3,1,2:2 1,25,-\nA 2:2 1,33,-\n\n"
                                        "1[1,4:4]\n 1,1,0,4:4 2,41,-\n\n"
                                        "2[1,4:2]\n 1,1,0,4:2 1,50,-\n\n");
    // Nine characters are just the first line with its line end; what follows it is not compared.
    EXPECT_EQ(Out("vars/textinfo.SSI").substr(0, 9), "2[2]*2*\r\n");
    EXPECT_EQ(Out("ldb/maxl.dat"), "5\n");
    for (const char* set : {"changed", "red", "green"})
        EXPECT_EQ(Out(std::string("edits/") + set + ".ssi"), "") << set;
    EXPECT_NE(Out("vorlan3.ini").find("corpus trees\nindex offsets\n"), std::string::npos);
    EXPECT_TRUE(fs::exists(folder_.path() / "out/kavdata/func.dat"));
    EXPECT_FALSE(fs::exists(folder_.path() / "out.partial"));
}

TEST_F(CorpusBuilder, FaultsNameTheirFileAndLineAndLeaveOnlyTheirTextEmpty)
{
    const std::string texts = (folder_.path() / "texts").string();
    const std::string trees = (folder_.path() / "trees").string();
    const struct {
        const char* name;
        std::string file, bytes;
        std::string fault; // the start of the one fault expected
    } cases[] = {
        {"a tree file that is missing", "texts/A-02.txt", "@text A-02\n@trees nowhere.trees\nI sleep\n",
         texts + "/A-02.txt:2: the tree file "},
        {"a tree that does not read", "trees/A-02.trees", kTree + "\nNOSUCH,NP {x}\n",
         trees + "/A-02.trees:7: "},
        {"more sentences than trees", "texts/A-02.txt", "@text A-02\nI sleep\nI sleep\nI sleep\n",
         texts + "/A-02.txt: 3 sentences, but "},
        {"an undeclared speaker", "texts/A-02.txt", "@text A-02\n@speaker A\nC: I sleep\nA: I sleep\n",
         texts + "/A-02.txt:3: speaker C is not declared"},
        {"a description of another text", "texts/A-02.txt", "@text A-03\nI sleep\nI sleep\n",
         texts + "/A-02.txt: describes text A-03, not A-02"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the previous case, so that only one file is wrong at a time.
        SetUp();
        folder_.write(c.file, c.bytes);
        ASSERT_EQ(Build(), build::BuildResult::BuiltWithFaults);
        ASSERT_FALSE(faults_.empty());
        EXPECT_EQ(faults_.front().rfind(c.fault, 0), 0u) << faults_.front();
        EXPECT_EQ(report_.texts, 2);
        EXPECT_EQ(report_.emptyTexts, 1);
        // The faulty text still gets its files, with an index of zero trees, and keeps its place
        // in the corpus. The set shows this: the sentence of A-03 stays at 33, now a step of 30
        // from sentence 3 of A-01.
        EXPECT_EQ(Out("offsets/A-02.CIX"), "   0\r\n");
        EXPECT_EQ(Out("trees/A-02.COR"), "");
        EXPECT_EQ(Out("vars/corpus.SSI"), "4[4]*3*30a\r\n") << "the other texts are whole";
    }
}

TEST_F(CorpusBuilder, AFailedBuildLeavesTheOldCorpusAsItWas)
{
    ASSERT_EQ(Build(), build::BuildResult::Built);
    const std::string before = Out("trees/A-01.COR");
    // The descriptions fail for different reasons: no sentence capacity, no pattern, a name
    // without a value, and a keyword that is not known. None of them gets as far as replacing the
    // tree file or the settings file, and no partial folder is left behind.
    for (const char* corpus : {"name Tiny\npattern A-%02d | 3\n", "name Tiny\nsentences 16\n",
                               "name\npattern A-%02d | 3\nsentences 16\n", "colour red\n"}) {
        SCOPED_TRACE(corpus);
        folder_.write("corpus.txt", corpus);
        EXPECT_EQ(Build(), build::BuildResult::Failed);
        EXPECT_FALSE(faults_.empty());
        EXPECT_EQ(Out("trees/A-01.COR"), before);
        EXPECT_TRUE(fs::exists(folder_.path() / "out/vorlan3.ini"));
        EXPECT_FALSE(fs::exists(folder_.path() / "out.partial"));
    }
    // The description is a valid one again, so the missing grammar folder is the only reason left
    // for this failure.
    options_.grammarFolder = (folder_.path() / "no-grammar").string();
    folder_.write("corpus.txt", "name Tiny\npattern A-%02d | 3\nsentences 16\n");
    EXPECT_EQ(Build(), build::BuildResult::Failed);
    EXPECT_EQ(Out("trees/A-01.COR"), before);
}

// The permission is the presence of edits/MARK.TXT, an empty file. Building first without the
// option shows that it is absent by default.
TEST_F(CorpusBuilder, AnEditableCorpusHasTheEditPermission)
{
    ASSERT_EQ(Build(), build::BuildResult::Built);
    EXPECT_FALSE(fs::exists(folder_.path() / "out/edits/MARK.TXT"));
    options_.editable = true;
    ASSERT_EQ(Build(), build::BuildResult::Built);
    EXPECT_EQ(Out("edits/MARK.TXT"), "");
    EXPECT_TRUE(report_.keptEdited.empty()) << "the permission alone is no edit";
}

// A corpus the user has edited is moved aside, whole, before the new one
// takes its place; one holding only what the builder wrote is replaced.
TEST_F(CorpusBuilder, ACorpusHoldingTheUsersEditsIsKeptBesideTheNewOne)
{
    options_.editable = true;
    struct Case {
        const char* name;
        const char* file;
        const char* bytes;
    };
    // The two kinds of edit differ in how they are told apart from the builder's own output: the
    // tree file is one the builder did not write, while red.ssi exists in every new corpus and
    // counts as an edit once it holds something.
    const Case cases[] = {
        {"an edited tree", "edits/A-01/f0001.int", "PU,CL\n"},
        {"a sentence set with a sentence", "edits/red.ssi", "1[1]*3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Frees the name out.edited for this case; otherwise the second case would be kept under
        // the next name, as the end of the test shows.
        fs::remove_all(folder_.path() / "out.edited");
        ASSERT_EQ(Build(), build::BuildResult::Built);
        folder_.write(std::string("out/") + c.file, c.bytes);
        ASSERT_EQ(Build(), build::BuildResult::Built);
        EXPECT_EQ(report_.keptEdited, (folder_.path() / "out.edited").string());
        EXPECT_EQ(folder_.read(std::string("out.edited/") + c.file), c.bytes);
        EXPECT_TRUE(fs::exists(folder_.path() / "out.edited/trees/A-01.COR"));
        // The new corpus holds none of it.
        const fs::path now = folder_.path() / "out" / c.file;
        // Either outcome is right: the edited tree is absent from the new corpus, and red.ssi is
        // there but empty.
        EXPECT_TRUE(!fs::exists(now) || fs::file_size(now) == 0);
    }
    // A second kept corpus does not replace the first.
    folder_.write("out/edits/A-02/f0002.int", "PU,CL\n");
    // out.edited still holds the corpus of the second case, with its red.ssi, so this one must
    // take the name out.edited2.
    ASSERT_EQ(Build(), build::BuildResult::Built);
    EXPECT_EQ(report_.keptEdited, (folder_.path() / "out.edited2").string());
    EXPECT_TRUE(fs::exists(folder_.path() / "out.edited/edits/red.ssi"));
}

TEST_F(CorpusBuilder, TextsThatDoNotFitTheirFilesAreRefused)
{
    // A sentence capacity of 4 holds sentences 1 to 3.
    folder_.write("corpus.txt", "name Tiny\npattern A-%02d | 3\nsentences 4\n");
    folder_.write("texts/A-03.txt", "@text A-03\n");
    folder_.write("trees/A-03.trees", kTree + "\n" + kTree + "\n" + kTree + "\n" + kTree);
    EXPECT_EQ(Build(), build::BuildResult::BuiltWithFaults);
    // Exactly one fault also checks the other side of the limit: A-01 has three trees, just as
    // many as fit, and must pass.
    ASSERT_EQ(faults_.size(), 1u);
    EXPECT_NE(faults_.front().find("4 trees: a text holds at most 3"), std::string::npos) << faults_.front();
}

} // namespace

namespace {

// The variables step: the header with both sets of every node, and the
// faults of values that the variables do not have.
class CorpusBuilderVariables : public CorpusBuilder {
protected:
    // Like Build(), but with the variables step added after the basic build, reading the given
    // text from variables.txt. The speakers' values still come from the text files that SetUp
    // wrote.
    build::BuildResult BuildWithVariables(const std::string& variables)
    {
        folder_.write("variables.txt", variables);
        faults_.clear();
        return build::BuildCorpus(
            options_, {build::MakeVariablesStep((folder_.path() / "variables.txt").string())},
            [this](const build::Fault& f) { faults_.push_back(f.Text()); }, report_);
    }
};

TEST_F(CorpusBuilderVariables, WritesTheHeaderAndTheValueSetsOfEveryNode)
{
    // Two blanks of indent make one level, so x is a value inside the group people, and y stands
    // beside that group. Speaker A has the role x and speaker B the role y.
    ASSERT_EQ(BuildWithVariables("@variable role | speaker\n  people\n    x\n  y\n"),
              build::BuildResult::Built)
        << (faults_.empty() ? "" : faults_.front());
    // Read back as the program reads them.
    std::FILE* file = std::fopen((folder_.path() / "out/vars/HEADER.VAR").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    VAR* root = ReadVariablesFile(file);
    std::fclose(file);
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->label, "Tiny");
    VAR* role = root->FindChildByName("role", true);
    ASSERT_NE(role, nullptr);
    EXPECT_EQ(role->level, 3u);
    VAR* people = role->FindChildByName("people", true);
    ASSERT_NE(people, nullptr);
    VAR* x = people->FindChildByName("x", true);
    VAR* y = role->FindChildByName("y", true);
    ASSERT_TRUE(x && y);

    // LoadValueSet finds its files through the program's global settings, so these must point at
    // the new corpus before the first set is loaded. They are freed at the end of the test.
    SetDefaultPaths();
    ReplaceText(&VariablesFolder, (folder_.path() / "out" / "vars").string().c_str());
    // A set is a chain of chunks, of which only the first `used` entries are filled. The units of
    // an SSO set are read from the counts, the sentences of an SSI set from the positions. The set
    // is deleted here, as only the copied values are needed.
    auto counts = [](const VAR* node, int kind) {
        std::uint32_t count = 0;
        HitSetChunk* set = node->LoadValueSet(count, kind);
        std::vector<std::uint32_t> values;
        for (HitSetChunk* chunk = set; chunk; chunk = chunk->next)
            for (std::uint32_t i = 0; i < chunk->used; ++i)
                values.push_back(kind == VarSetFileSso ? chunk->counts[i] : chunk->positions[i]);
        DeleteHitSet(set);
        return values;
    };
    // Speaker A says sentences 1 (subtext 1) and 3 (subtext 2) of text 0,
    // speaker B sentence 2: pairs of subtext and speaker code per text.
    EXPECT_EQ(counts(x, VarSetFileSso), (std::vector<std::uint32_t>{1, 'A', 2, 'A'}));
    EXPECT_EQ(counts(y, VarSetFileSso), (std::vector<std::uint32_t>{1, 'B'}));
    EXPECT_EQ(counts(people, VarSetFileSso), counts(x, VarSetFileSso)) << "a group has its values' units";
    EXPECT_EQ(counts(role, VarSetFileSso), (std::vector<std::uint32_t>{1, 'A', 1, 'B', 2, 'A'}));
    EXPECT_EQ(counts(x, VarSetFileSsi), (std::vector<std::uint32_t>{1, 3}));
    // The root covers the sentences of A and B only. The texts without speakers, at 17, 18 and 33,
    // are in no set of a speaker variable.
    EXPECT_EQ(counts(root, VarSetFileSsi), (std::vector<std::uint32_t>{1, 2, 3}));
    FreeSettings();
    FreeVariableTree(root);
}

TEST_F(CorpusBuilderVariables, ValuesTheVariablesDoNotHaveAreFaults)
{
    struct Case {
        const char* variables;
        const char* fault;
    };
    // The first list lacks the y that speaker B gives. In the third, y is indented by three
    // blanks, which is neither the level of x nor the one below it. In the fourth, "everyone" is
    // not a kind of variable.
    const Case cases[] = {
        {"@variable role | speaker\n  x\n", "speaker B gives \"y\", which is no value of \"role\""},
        {"@variable role | speaker\n  group\n    x\n  y\n  group2\n", ""},
        {"@variable role | speaker\n  x\n   y\n", "two blanks deeper"},
        {"@variable role | everyone\n  x\n", "a variable is"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variables);
        const build::BuildResult result = BuildWithVariables(c.variables);
        // A case without fault text is one that must build: group2 is a name that no speaker
        // gives, and that alone is no fault.
        if (*c.fault == 0) {
            EXPECT_EQ(result, build::BuildResult::Built) << (faults_.empty() ? "" : faults_.front());
            continue;
        }
        // Accepts a failed build as well as one with faults, since the cases differ in how far the
        // builder can go on.
        EXPECT_NE(result, build::BuildResult::Built);
        ASSERT_FALSE(faults_.empty());
        EXPECT_NE(faults_.front().find(c.fault), std::string::npos) << faults_.front();
    }
}

} // namespace
