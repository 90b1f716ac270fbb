// The mapping table's reader and the conversion's own rules, on small tables:
// faulty lines named by their line, the first fitting line winning, each kind
// of condition, "also" lines, coordination, ignored labels, traces, the outer
// bracket, fallbacks counted.
#include "tools/penn_test_support.h"

namespace {

// Converts with a table and answers each node as "FUNC,CAT(features) {word}"
// indented by depth, without the corpus library (the names need no grammar).
std::string convert_plain(const penn::MapTable& table, const std::string& penn,
                          penn::ConvertStats* stats = nullptr, std::vector<std::string>* notes = nullptr)
{
    // One encoder and one converter serve all the trees in the text, so the counts in
    // converter.stats add up over the whole call.
    penn::WordEncoder encoder(table);
    penn::Converter converter(table, encoder);
    penn::Reader reader(penn);
    penn::Tree tree;
    penn::OutTree out;
    std::string text;
    while (reader.Next(tree)) {
        // A fresh list for each tree keeps notes from being copied twice. They are copied before
        // the result is looked at, so a tree that comes to nothing still hands on its notes.
        std::vector<penn::ConvertNote> found;
        const bool kept = converter.Convert(tree, out, found);
        for (const penn::ConvertNote& note : found)
            if (notes)
                notes->push_back(std::to_string(note.line) + ": " + note.message);
        // Convert answers false when nothing of the tree is left. There is then no root to walk
        // from, so a fixed line stands for the tree and lets a test see it.
        if (!kept) {
            text += "(nothing)\n";
            continue;
        }
        // Walks the tree depth first without recursion. Each entry is an index into out.nodes and
        // its depth; node 0 is the root.
        std::vector<std::pair<int, int>> stack{{0, 0}};
        while (!stack.empty()) {
            // The structured binding copies the pair, so both values outlive the pop on the next
            // line.
            auto [node, depth] = stack.back();
            stack.pop_back();
            std::string line;
            penn::NodeLineText(out.nodes[static_cast<std::size_t>(node)], line);
            text += std::string(static_cast<std::size_t>(depth), ' ') + line + "\n";
            const std::vector<int>& children = out.nodes[static_cast<std::size_t>(node)].children;
            // Children are pushed last to first because the stack gives back the latest entry.
            // With children 1 and 2, 2 goes in first, then 1, so 1 and everything below it is
            // printed before 2.
            for (auto child = children.rbegin(); child != children.rend(); ++child)
                stack.push_back({*child, depth + 1});
        }
    }
    // Taken after the last tree, when the counts are complete.
    if (stats)
        *stats = converter.stats;
    return text;
}

// A tree converted with a table, and the plain text it must give.
struct PlainRow {
    const char* name;
    const char* penn;
    const char* expected;
};

// Taking the array by reference lets the compiler find N, so a row can be added without changing a
// count.
template <std::size_t N>
void check_rows(const penn::MapTable& table, const PlainRow (&rows)[N])
{
    for (const PlainRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(convert_plain(table, row.penn), row.expected);
    }
}

TEST(PennMapTable, FaultyLinesAreNamedByTheirLineAndLeftOut)
{
    // Each literal ends in one line break, so a literal's place in the list is its line number in
    // the table. A line put in or taken out shifts the numbers expected below.
    const penn::MapTable table = TableOf("# a comment\n"
                                         "tag NN -> N\n"
                                         "tag NN\n"                    // 3: no arrow
                                         "frob X -> Y\n"               // 4: unknown line
                                         "func NP -> SU\n"             // 5: no child
                                         "tag DT glorp=x -> ART\n"     // 6: unknown condition
                                         "tag DT in=@nowhere -> ART\n" // 7: no such set
                                         "tag DT first=NP -> ART\n"    // 8: a condition without a set
                                         "tag DT in -> ART\n"          // 9: a set missing
                                         "phrase NP -> NP(a,\n"        // 10: no closing bracket
                                         "also NP -> NP(a)\n"          // 11: also with a name
                                         "replace V+00 x\n"            // 12: no character
                                         "head NP middle NN\n"         // 13: neither first nor last
                                         "tag DT -> ART\r\n");         // a CR LF line is fine
    std::vector<int> lines;
    for (const penn::MapFault& fault : table.Faults())
        lines.push_back(fault.line);
    EXPECT_EQ(lines, (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    // Only the lines for NN and the last DT give rules; a faulty line leaves no half-read rule
    // behind. The check has to be an ASSERT, since the next line reads the second rule.
    ASSERT_EQ(table.rules.size(), 2u);
    // The name comes from the line ending in CR LF, so it equals "ART" only if the carriage return
    // was cut off.
    EXPECT_EQ(table.rules[1].result.name, "ART");
}

TEST(PennMapTable, TheFirstFittingLineWinsAndConditionsSelect)
{
    // Order matters within tag, phrase and func lines: the narrow line stands before the general
    // one, which would otherwise take every case. An "also" line chooses nothing and only adds
    // features to what the chosen line gave.
    const penn::MapTable table = TableOf("fallback UNTAG INDET\n"
                                         "set verbish VB|VBD\n"
                                         "tag DT word=the -> ART(def)\n"
                                         "tag DT -> PRON\n"
                                         "tag @verbish before=VP -> AUX\n"
                                         "tag @verbish -> V\n"
                                         "also VBD -> (past)\n"
                                         "also VB|VBD !in=VP -> (odd)\n"
                                         "phrase NP in=VP -> NP(obj)\n"
                                         "phrase NP has=VP>VBD -> NP(odd)\n"
                                         "phrase * -> X\n"
                                         "func * * root -> PU\n"
                                         "func VP NP prev=VP -> FIRST\n"
                                         "func VP NP last -> LAST\n"
                                         "func * DT next=NN -> BEFORENOUN\n"
                                         "func * * -> ELE\n");
    ASSERT_TRUE(table.Faults().empty());
    // "had" has a VP after it among its siblings and becomes AUX, then gets past from its "also"
    // line; "eat" has none and becomes V. "The" fits word=the despite its capital. The first NP
    // follows a VP and is FIRST, the second ends its parent and is LAST. No tag line names NN, so
    // "x" takes the fallback category UNTAG, but its function still comes from the last func line
    // and not from the fallback INDET.
    EXPECT_EQ(convert_plain(table, "(S (VP (VBD had) (VP (VB eat)) (NP (DT The) (NN x)) (NP (DT a))))"),
              "PU,X\n"
              " ELE,X\n"
              "  ELE,AUX(past) {had}\n"
              "  ELE,X\n"
              "   ELE,V {eat}\n"
              "  FIRST,NP(obj)\n"
              "   BEFORENOUN,ART(def) {The}\n"
              "   ELE,UNTAG {x}\n"
              "  LAST,NP(obj)\n"
              "   ELE,PRON {a}\n");
}

TEST(PennMapTable, SetElementsNameFunctionTagsAndChildrenOfChildren)
{
    // A bare NP in a pattern also fits NP-TMP, while NP- asks for an NP without a function tag.
    // The sign > steps down one level, so NP>NP>EX wants an EX in an NP in an NP child.
    const penn::MapTable table = TableOf("fallback X ELE\n"
                                         "tag * -> W\n"
                                         "phrase NP has=NN-X -> BAD\n"
                                         "phrase S has=NP>NP>EX -> EXIST\n"
                                         "phrase S has=NP-TMP -> TIMED\n"
                                         "phrase * -> P\n"
                                         "ftag TMP -> A(tmp)\n"
                                         "func * * root -> PU\n"
                                         "func VP NP next=NP- -> OI\n"
                                         "func VP NP before=VP>NP- -> WITHOBJECT\n"
                                         "func * * -> ELE\n");
    // The message is built only when the check fails, and then there is at least one fault for
    // front() to answer.
    ASSERT_TRUE(table.Faults().empty()) << table.Faults().front().message;
    // In the first row the NP of the first "it" stands before NP-TMP, which NP- does not fit, so
    // it stays ELE; the NP of "him" stands before a plain NP and becomes OI. NP-TMP has a plain NP
    // after it too, yet it becomes A, because a function tag's line goes before the func lines.
    const PlainRow rows[] = {
        {"a tag is part of the label's element: NP- is an NP without one",
         "(VP (VB give) (NP (NN it)) (NP-TMP (NN now)) (NP (NN him)) (NP (NN it)))",
         "PU,P\n ELE,W {give}\n ELE,P\n  ELE,W {it}\n A,P(tmp)\n  ELE,W {now}\n OI,P\n  ELE,W {him}\n ELE,P\n"
         "  ELE,W {it}\n"},
        {"a child's child", "(S (NP (NP (EX there))) (VP (VB is)))",
         "PU,EXIST\n ELE,P\n  ELE,P\n   ELE,W {there}\n ELE,P\n  ELE,W {is}\n"},
        {"a child with a tag", "(S (NP-TMP (NN now)) (VP (VB go)))",
         "PU,TIMED\n A,P(tmp)\n  ELE,W {now}\n ELE,P\n  ELE,W {go}\n"},
        {"a later sibling's child without a tag", "(VP (NP (NN a)) (VP (VB b) (NP (NN c))))",
         "PU,P\n WITHOBJECT,P\n  ELE,W {a}\n ELE,P\n  ELE,W {b}\n  ELE,P\n   ELE,W {c}\n"},
    };
    check_rows(table, rows);
}

TEST(PennMapTable, ConditionsOnTheClauseTheNextVerbAndTheWordsAround)
{
    // The conditions look beyond siblings: nextverb finds "been" inside the following VP, and
    // clause is tested on the S above however many verb phrases lie between. The line with
    // cat=PERF reads the category already given to the node, so categories must be settled before
    // functions.
    const penn::MapTable table = TableOf("fallback X ELE\n"
                                         "tag VBZ word='s nextverb=been -> PERF\n"
                                         "tag RB nextword=not -> BEFORENOT\n"
                                         "tag * -> W\n"
                                         "phrase * -> P\n"
                                         "func * * root -> PU\n"
                                         "func VP NP clause=S>NP>EX -> NOSU\n"
                                         "func VP PP prevlead=out -> AFTEROUT\n"
                                         "func VP NP right=: -> BEFORECOLON\n"
                                         "func VP NP left=: -> AFTERCOLON\n"
                                         "func * * cat=PERF -> OP\n"
                                         "func * * -> ELE\n");
    ASSERT_TRUE(table.Faults().empty()) << table.Faults().front().message;
    // The first two rows differ in the subject alone. With "There" under EX the NP of "rain", two
    // verb phrases down, becomes NOSU; with "It" under NN it stays ELE. In the third row the PP is
    // AFTEROUT because the phrase before it is led by "out".
    const PlainRow rows[] = {
        {"the clause above the verb phrases, and the next verb",
         "(S (NP (EX There)) (VP (VBZ 's) (VP (VBN been) (NP (NN rain)))))",
         "PU,P\n ELE,P\n  ELE,W {There}\n ELE,P\n  OP,PERF {'s}\n  ELE,P\n   ELE,W {been}\n   NOSU,P\n    "
         "ELE,W {rain}\n"},
        {"no existential above", "(S (NP (NN It)) (VP (VBZ 's) (VP (VBN been) (NP (NN rain)))))",
         "PU,P\n ELE,P\n  ELE,W {It}\n ELE,P\n  OP,PERF {'s}\n  ELE,P\n   ELE,W {been}\n   ELE,P\n    ELE,W "
         "{rain}\n"},
        {"words next and before, marks left and right",
         "(VP (RB just) (RB not) (NP (NN a)) (: :) (NP (NN b)) (ADVP (RB out)) (PP (IN x)))",
         "PU,P\n ELE,BEFORENOT {just}\n ELE,W {not}\n BEFORECOLON,P\n  ELE,W {a}\n ELE,W {:}\n AFTERCOLON,P\n"
         "  ELE,W {b}\n ELE,P\n  ELE,W {out}\n AFTEROUT,P\n  ELE,W {x}\n"},
    };
    check_rows(table, rows);
}

TEST(PennMapTable, OfSeveralFunctionTagsTheLineStandingFirstGivesTheFunction)
{
    // PRD stands before LOC here, though the label tested below has them the other way round, so
    // the result shows which order counts. The TPC line names no function: ^ sends its feature to
    // the parent, and the function comes from the func lines.
    const penn::MapTable table = TableOf("fallback X ELE\n"
                                         "empty -NONE-\n"
                                         "tag * -> W\n"
                                         "phrase * -> P\n"
                                         "ftag PRD -> CS\n"
                                         "ftag LOC -> A(loc)\n"
                                         "ftag TPC -> ^(presu)\n"
                                         "func * * root -> PU\n"
                                         "func * * -> ELE\n");
    // PP-LOC-PRD gets CS from the PRD line and still keeps loc, so a tag that loses the function
    // does not lose its features. PP-LOC alone gets both from its own line.
    EXPECT_EQ(convert_plain(table, "(VP (PP-LOC-PRD (IN in)) (PP-LOC (IN at)))"),
              "PU,P\n CS,P(loc)\n  ELE,W {in}\n A,P(loc)\n  ELE,W {at}\n");
    // A dropped empty element's tag marks no parent; the phrase's own does.
    EXPECT_EQ(convert_plain(table, "(S (NP (NP (NN x)) (PP-TPC-1 (-NONE- *T*))) (PP-TPC (IN y)))"),
              "PU,P(presu)\n ELE,P\n  ELE,P\n   ELE,W {x}\n ELE,P\n  ELE,W {y}\n");
}

TEST(PennMapTable, UnknownLabelsTakeTheFallbackAndAreCounted)
{
    // DT has a line that fits only "the", ZZ has no line at all, and the one func line is for the
    // root. The three gaps are counted apart.
    const penn::MapTable table = TableOf("fallback UNTAG INDET\n"
                                         "tag DT word=the -> ART\n"
                                         "phrase NP -> NP\n"
                                         "func * * root -> PU\n");
    penn::ConvertStats stats;
    std::vector<std::string> notes;
    EXPECT_EQ(convert_plain(table, "(NP\n (DT a)\n (ZZ b))", &stats, &notes), "PU,NP\n"
                                                                              " INDET,UNTAG {a}\n"
                                                                              " INDET,UNTAG {b}\n");
    EXPECT_EQ(stats.unknownLabels, (std::map<std::string, std::uint64_t>{{"ZZ", 1}}));
    // DT is known to the table, but its word is "a", so it counts as unmatched and not as unknown.
    EXPECT_EQ(stats.unmatchedLabels, (std::map<std::string, std::uint64_t>{{"DT", 1}}));
    // The key joins the parent's label and the child's. A missing function is only counted: the
    // list of notes below holds nothing about it.
    EXPECT_EQ(stats.noFunction, (std::map<std::string, std::uint64_t>{{"NP > DT", 1}, {"NP > ZZ", 1}}));
    EXPECT_EQ(notes, (std::vector<std::string>{
                         "2: no line of the table fits the word class \"DT\" here (taken as UNTAG)",
                         "3: unknown word class \"ZZ\" (taken as UNTAG)"}));
}

TEST(PennMapTable, CoordinationFindsConjoinsOfOneKind)
{
    // The tag and phrase lines give every word W and every phrase P, so the rows differ only in
    // function and in the feature coordn on the parent. Children that get no function from
    // coordination or the interposed line fall back to ELE.
    const penn::MapTable table = TableOf("fallback X ELE\n"
                                         "coordinator CC|CONJP\n"
                                         "punctuation ,\n"
                                         "transparent INTJ\n"
                                         "alike NN|NNS\n"
                                         "unlike UCP\n"
                                         "interposed ADVP\n"
                                         "asyndetic VP\n"
                                         "coordination CJ COOR coordn\n"
                                         "tag * -> W\n"
                                         "phrase * -> P\n"
                                         "func * * root -> PU\n"
                                         "func * * interposed -> SETOFF\n");
    // In the first row NN and NNS count as one kind, so cat, dogs and owl are conjoins and the
    // determiner is not. A coordinator at the start joins nothing by itself, but "either" becomes
    // COOR because "or" follows between two NPs. An NP and a VP around a CONJP are no conjoins
    // under S, while under UCP conjoins may differ in kind. Commas become COOR only in the VP
    // list, since asyndetic names VP alone; beside a real coordinator they stay ELE.
    const PlainRow rows[] = {
        {"words of one kind share the determiner",
         "(NP (DT the) (NN cat) (, ,) (NNS dogs) (CC and) (NN owl))",
         "PU,P(coordn)\n ELE,W {the}\n CJ,W {cat}\n ELE,W {,}\n CJ,W {dogs}\n COOR,W {and}\n CJ,W {owl}\n"},
        {"a coordinator first joins nothing", "(S (CC And) (NP (NN x)) (VP (VB go)))",
         "PU,P\n ELE,W {And}\n ELE,P\n  ELE,W {x}\n ELE,P\n  ELE,W {go}\n"},
        {"either ... or", "(NP (CC either) (NP (NN x)) (CC or) (NP (NN y)))",
         "PU,P(coordn)\n COOR,W {either}\n CJ,P\n  ELE,W {x}\n COOR,W {or}\n CJ,P\n  ELE,W {y}\n"},
        {"unlike conjoins and a shared object", "(VP (VP (VB a)) (CC and) (VP (VB b)) (NP (NN c)))",
         "PU,P(coordn)\n CJ,P\n  ELE,W {a}\n COOR,W {and}\n CJ,P\n  ELE,W {b}\n ELE,P\n  ELE,W {c}\n"},
        {"an interjection is passed over", "(S (S (VB a)) (CC but) (INTJ (UH um)) (S (VB b)))",
         "PU,P(coordn)\n CJ,P\n  ELE,W {a}\n COOR,W {but}\n ELE,P\n  ELE,W {um}\n CJ,P\n  ELE,W {b}\n"},
        {"unlike neighbours are no conjoins", "(S (NP (NN x)) (CONJP (RB not) (RB only)) (VP (VB go)))",
         "PU,P\n ELE,P\n  ELE,W {x}\n ELE,P\n  ELE,W {not}\n  ELE,W {only}\n ELE,P\n  ELE,W {go}\n"},
        {"an unlike coordination's children all are",
         "(UCP (NP (NN x)) (, ,) (ADJP (JJ y)) (CC or) (PP (IN z)))",
         "PU,P(coordn)\n CJ,P\n  ELE,W {x}\n ELE,W {,}\n CJ,P\n  ELE,W {y}\n COOR,W {or}\n CJ,P\n  ELE,W "
         "{z}\n"},
        {"an adverbial put between", "(NP (NP (NN x)) (CC and) (, ,) (ADVP (RB then)) (, ,) (NP (NN y)))",
         "PU,P(coordn)\n CJ,P\n  ELE,W {x}\n COOR,W {and}\n ELE,W {,}\n SETOFF,P\n  ELE,W {then}\n ELE,W "
         "{,}\n"
         " CJ,P\n  ELE,W {y}\n"},
        {"verb phrases listed with commas", "(VP (VP (VB a)) (, ,) (VP (VB b)) (, ,) (VP (VB c)))",
         "PU,P(coordn)\n CJ,P\n  ELE,W {a}\n COOR,W {,}\n CJ,P\n  ELE,W {b}\n COOR,W {,}\n CJ,P\n  ELE,W "
         "{c}\n"},
        {"noun phrases with commas are no list", "(NP (NP (NN a)) (, ,) (NP (NN b)))",
         "PU,P\n ELE,P\n  ELE,W {a}\n ELE,W {,}\n ELE,P\n  ELE,W {b}\n"},
    };
    check_rows(table, rows);
}

TEST(PennMapTable, OuterBracketsEmptyElementsIgnoredLabelsAndTraces)
{
    // The order of the two phrase lines matters: ROOT has to stand before the general line, so
    // that R in a result shows that the outer bracket was kept. The TMP line names no function and
    // gives only features, one for the node and one for its parent.
    const penn::MapTable table = TableOf("fallback X ELE\n"
                                         "root ROOT\n"
                                         "empty -NONE-\n"
                                         "trace *T* WHNP\n"
                                         "ignore EDITED -> ignore\n"
                                         "tag * -> W\n"
                                         "phrase ROOT -> R\n"
                                         "phrase * -> P\n"
                                         "ftag SBJ -> SU\n"
                                         "ftag TMP -> (tmp) ^(hastmp)\n"
                                         "func * * root -> PU\n"
                                         "func S NP -> OBJ\n"
                                         "func VP NP -> OD\n");
    // In the two wh-rows the trace is dropped from the output but still decides the function:
    // WHNP-1 finds NP-SBJ-1 and takes SU from SBJ, and WHNP-2 finds *T*-2 in an NP under VP and
    // takes OD. Without this both would be ELE, as no func line fits WHNP. The subtree of EDITED
    // is kept, with the feature ignore on each node, while its sibling "me" has none. NP-TMP is
    // OBJ by the func line, with tmp on itself and hastmp on S.
    const PlainRow rows[] = {
        {"a root bracket over one phrase is that phrase", "(ROOT (S (NN a)))", "PU,P\n ELE,W {a}\n"},
        {"an unlabelled one too", "( (S (NN a)) )", "PU,P\n ELE,W {a}\n"},
        {"over a word it stays", "(ROOT (VB a))", "PU,R\n ELE,W {a}\n"},
        {"over two phrases it stays", "(ROOT (S (NN a)) (S (NN b)))",
         "PU,R\n ELE,P\n  ELE,W {a}\n ELE,P\n  ELE,W {b}\n"},
        {"empty elements and what they leave empty go",
         "(S (NP-SBJ (-NONE- *PRO*)) (VP (VB go) (NP (-NONE- *))))", "PU,P\n ELE,P\n  ELE,W {go}\n"},
        {"only empty elements: nothing", "(S (NP (-NONE- *)))", "(nothing)\n"},
        {"a wh-phrase takes its trace's function (index on the bracket)",
         "(S (WHNP-1 (W who)) (S (NP-SBJ-1 (-NONE- *T*)) (VP (V came))))",
         "PU,P\n SU,P\n  ELE,W {who}\n ELE,P\n  ELE,P\n   ELE,W {came}\n"},
        {"a wh-phrase takes its trace's function (index on the word)",
         "(S (WHNP-2 (W what)) (S (NP (NN I)) (VP (V saw) (NP (-NONE- *T*-2)))))",
         "PU,P\n OD,P\n  ELE,W {what}\n ELE,P\n  OBJ,P\n   ELE,W {I}\n  ELE,P\n   ELE,W {saw}\n"},
        {"an ignored label marks its subtree", "(S (EDITED (NP (NN I))) (NN me))",
         "PU,P\n ELE,P(ignore)\n  ELE,P(ignore)\n   ELE,W(ignore) {I}\n ELE,W {me}\n"},
        {"function tags give features to the node and its parent", "(S (NP-TMP (NN now)))",
         "PU,P(hastmp)\n OBJ,P(tmp)\n  ELE,W {now}\n"},
    };
    check_rows(table, rows);
}

} // namespace
