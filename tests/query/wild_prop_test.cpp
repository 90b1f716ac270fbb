// Wildcard propositions over words: building from word texts, evaluation
// without precedence, copies, equality, the order of alternatives, and the
// simplifier over word alternatives.
#include "core/charset_compare.h"
#include "core/pool.h"
#include "core/random.h"
#include "corpus/grammar_state.h"
#include "query/label_pattern.h"
#include "query/letter_sets.h"
#include "query/pattern_test_support.h"
#include "query/wild_prop.h"
#include "query/word_pattern.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

struct TreeDeleter {
    void operator()(ABSTREE* node) const { ABSTREE::DeleteTree(node); }
};
using Tree = std::unique_ptr<WILD_PROP, TreeDeleter>;

Tree from_text(const char* text)
{
    auto* node = new WILD_PROP;
    node->Reset();
    node->FromText(text);
    return Tree(node);
}

WILD_PROP* child_at(const WILD_PROP* node, int i)
{
    ABSTREE* c = node->firstChild;
    while (c && i-- > 0)
        c = c->nextSibling;
    return static_cast<WILD_PROP*>(c);
}

// Letter classes built, comparison options 0.
class WildPropTest : public pattern_test::PatternTest {};

TEST_F(WildPropTest, WordTextsGiveTheirAlternatives)
{
    struct Case {
        const char* text;
        std::vector<std::uint32_t> flags; // flag word of each child in turn
    };
    const Case cases[] = {
        {"cat dog", {0, 0}},
        {"cat & dog", {0, PropAnd}},
        {"cat ~dog", {0, PropNegated | PropAnd}},
        {"~cat", {PropNegated | PropAnd}},
        {"cat &", {0, 0}},
        {"a  b", {0, 0, 0}},  // two blanks: an empty word between
        {"& & b", {PropAnd}}, // each "&" before a word only sets the and
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Tree tree = from_text(c.text);
        EXPECT_EQ(tree->type, PropOperator);
        EXPECT_EQ(tree->flags, 0u);
        EXPECT_EQ(tree->pattern, nullptr);
        ASSERT_EQ(tree->childCount, static_cast<int>(c.flags.size()));
        for (int i = 0; i < tree->childCount; ++i) {
            EXPECT_EQ(child_at(tree.get(), i)->flags, c.flags[i]) << "child " << i;
            EXPECT_NE(child_at(tree.get(), i)->pattern, nullptr);
            EXPECT_EQ(child_at(tree.get(), i)->formFlags, 0);
        }
    }
}

TEST_F(WildPropTest, WordsMatchTheirFormula)
{
    struct Case {
        const char* formula;
        const char* word;
        bool matches;
    };
    const Case cases[] = {
        {"cat dog", "dog", true},
        {"cat dog", "cow", false},
        {"c* & *t", "cat", true},
        {"c* & *t", "cow", false},
        {"c* & *t", "bat", false},
        {"cat & dog", "cat", false},
        {"~cat", "dog", true},
        {"~cat", "cat", false},
        {"~cat", "", true},
        {"cat &", "&", true},
        {"cat &", "cat", true},
        {"cat &", "dog", false},
        {"a  b", "", true}, // the empty word's own pattern
        {"a  b", "c", false},
        {"CAT", "cat", true}, // case does not matter by default
        {"cat", "Cat", true},
        // No precedence: a or b and c reads as (a or b) and c.
        {"a b & c", "a", false},
        {"a* b* & *a", "ba", true},
        {"a* b* & *a", "ab", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.formula << " on \"" << c.word << "\"");
        Tree tree = from_text(c.formula);
        EXPECT_EQ(MatchWordText(child_at(tree.get(), 0), c.word), c.matches);
    }
}

// Words are matched on their codes whatever their length: on either side of
// the length that still fits the matcher's buffer on the stack, a word
// matches its own text, its other case, a star pattern ending in its last
// letter, and not the word one letter shorter.
TEST_F(WildPropTest, LongWordsMatchLikeShortOnes)
{
    for (std::size_t length : {1u, 62u, 63u, 64u, 65u, 300u}) {
        SCOPED_TRACE(length);
        std::string word(length - 1, 'a');
        word += 'z';
        std::string upper = word;
        for (char& c : upper)
            c = static_cast<char>(c - 'a' + 'A');
        Tree own = from_text(word.c_str());
        EXPECT_TRUE(MatchWordText(child_at(own.get(), 0), word.c_str()));
        EXPECT_TRUE(MatchWordText(child_at(own.get(), 0), upper.c_str()));
        EXPECT_FALSE(MatchWordText(child_at(own.get(), 0), word.substr(1).c_str()));
        Tree star = from_text("a*z");
        EXPECT_EQ(MatchWordText(child_at(star.get(), 0), word.c_str()), length > 1);
    }
}

TEST_F(WildPropTest, NoWordMatchesOnlyALoneStar)
{
    struct Case {
        const char* formula;
        bool matches;
    };
    const Case cases[] = {
        {"*", true},   {"?", false}, {"*a", false}, {"a*", false},    {"", false},
        {"~*", false}, {"~a", true}, {"a *", true}, {"* & a", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        Tree tree = from_text(c.formula);
        EXPECT_EQ(MatchWordText(child_at(tree.get(), 0), nullptr), c.matches);
    }
}

TEST_F(WildPropTest, RootValueIsItsChildrenRunWithItsOwnNegation)
{
    Tree tree = from_text("cat dog");
    EXPECT_TRUE(MatchWordText(tree.get(), "dog"));
    tree->flags |= PropNegated;
    EXPECT_FALSE(MatchWordText(tree.get(), "dog"));
    EXPECT_TRUE(MatchWordText(tree.get(), "cow"));
}

TEST_F(WildPropTest, ConstantsAndEmptyLeavesEvaluate)
{
    auto* root = new WILD_PROP;
    root->Reset();
    Tree tree(root);
    auto* t = static_cast<WILD_PROP*>(root->Create());
    PROPOSITION::SetType(t, PropTrue);
    ABSTREE::AppendChild(root, t);
    EXPECT_TRUE(MatchWordText(root, "anything"));
    PROPOSITION::SetType(t, PropFalse);
    EXPECT_FALSE(MatchWordText(root, "anything"));
    PROPOSITION::SetType(t, PropOperator); // a leaf without pattern that is no constant
    EXPECT_FALSE(MatchWordText(root, "anything"));
}

TEST_F(WildPropTest, CopyIsDeep)
{
    Tree tree = from_text("cat ~dog");
    tree->label = DupString("label");
    Tree copy(static_cast<WILD_PROP*>(ABSTREE::CloneTree(tree.get())));
    ASSERT_TRUE(copy);
    EXPECT_TRUE(PROPOSITION::Equals(tree.get(), copy.get()));
    EXPECT_NE(copy->label, tree->label);
    WILD_PROP* copied = child_at(copy.get(), 0);
    ASSERT_NE(copied->pattern, child_at(tree.get(), 0)->pattern);
    ASSERT_NE(copied->pattern->literal, child_at(tree.get(), 0)->pattern->literal);
    // Changing the copy's pattern leaves the original matching what it did.
    copied->pattern->literal[0] = 'b';
    copy->label[0] = 'X';
    EXPECT_TRUE(MatchWordText(child_at(tree.get(), 0), "cat"));
    EXPECT_FALSE(MatchWordText(child_at(tree.get(), 0), "bat"));
    EXPECT_TRUE(MatchWordText(child_at(copy.get(), 0), "bat"));
    EXPECT_STREQ(tree->label, "label");
    EXPECT_FALSE(PROPOSITION::Equals(tree.get(), copy.get()));
}

TEST_F(WildPropTest, ContentEqualityComparesPatternsAndConstants)
{
    Tree a = from_text("cat dog cat");
    EXPECT_TRUE(child_at(a.get(), 0)->SameContent(child_at(a.get(), 2)));
    EXPECT_FALSE(child_at(a.get(), 0)->SameContent(child_at(a.get(), 1)));
    // Two constants have neither pattern nor lists: their type tells them apart.
    auto* t = static_cast<WILD_PROP*>(a->Create());
    auto* f = static_cast<WILD_PROP*>(a->Create());
    PROPOSITION::SetType(t, PropTrue);
    PROPOSITION::SetType(f, PropFalse);
    EXPECT_FALSE(t->SameContent(f));
    EXPECT_TRUE(t->SameContent(t));
    // A leaf without pattern is not a leaf with one.
    EXPECT_FALSE(child_at(a.get(), 0)->SameContent(t));
    ABSTREE::DeleteTree(t);
    ABSTREE::DeleteTree(f);
}

TEST_F(WildPropTest, WordPatternsNeitherImplyExcludeNorMerge)
{
    Tree tree = from_text("cat cat* ~cat");
    WILD_PROP* a = child_at(tree.get(), 0);
    WILD_PROP* b = child_at(tree.get(), 1);
    WILD_PROP* c = child_at(tree.get(), 2);
    int removeSelf = 1;
    EXPECT_FALSE(a->Implies(b));
    EXPECT_FALSE(a->Excludes(c));
    EXPECT_FALSE(a->CombineWith(b, PropAnd, &removeSelf));
    EXPECT_EQ(removeSelf, 0);
    EXPECT_EQ(a->MayAbsorb(b), 1);
    EXPECT_EQ(a->AllowsRegrouping(), 1);
    EXPECT_EQ(a->MaySortChildren(), 1);
}

// A one-segment label-like pattern whose head holds one position and the
// literal code (the category code as GroupKey and the sort read it).
WILD_PROP* category_leaf(std::uint32_t code, bool negatedLeaf)
{
    PatternSegment* head = NewPatternHead();
    head->count = 1;
    auto* codes = static_cast<CharCode*>(PoolAlloc(2 * sizeof(CharCode)));
    codes[0] = code;
    codes[1] = 0;
    SetSegmentLiteral(head, codes);
    WILD_PROP* leaf = WILD_PROP::FromPattern(head);
    if (negatedLeaf)
        leaf->flags |= PropNegated;
    return leaf;
}

TEST_F(WildPropTest, AlternativesSortNegatedLastAndUncategorisedFirst)
{
    std::vector<ABSTREE*> nodes = {
        category_leaf(7, true),  category_leaf(3, false),         category_leaf(NoValueId, true),
        category_leaf(5, false), category_leaf(NoValueId, false),
    };
    auto* bare = new WILD_PROP;
    bare->Reset();
    nodes.push_back(bare);
    std::qsort(nodes.data(), nodes.size(), sizeof(ABSTREE*), CompareAlternativesByCategory);
    std::vector<std::pair<bool, std::intptr_t>> order;
    for (ABSTREE* n : nodes)
        order.push_back(
            {(static_cast<WILD_PROP*>(n)->flags & PropNegated) != 0, static_cast<WILD_PROP*>(n)->GroupKey()});
    const std::vector<std::pair<bool, std::intptr_t>> expected = {
        {false, NoValueId}, {false, 3}, {false, 5}, {false, 0}, {true, NoValueId}, {true, 7},
    };
    EXPECT_EQ(order, expected);
    for (ABSTREE* n : nodes)
        ABSTREE::DeleteTree(n);
}

TEST_F(WildPropTest, TreeQueries)
{
    BuildLetterSets();
    Tree simple = from_text("a* * b*");
    EXPECT_TRUE(WildTreeHasSimplePatterns(simple.get()));
    EXPECT_EQ(FindNonTrivialPattern(simple.get()), child_at(simple.get(), 0)); // a literal, then a star
    Tree plain = from_text("abc b");
    EXPECT_EQ(FindNonTrivialPattern(plain.get()), nullptr);
    Tree wild = from_text("abc ?x");
    EXPECT_FALSE(WildTreeHasSimplePatterns(wild.get()));
    EXPECT_EQ(FindNonTrivialPattern(wild.get()), child_at(wild.get(), 1));
    FreeLetterSets();

    Tree one = from_text("cat");
    EXPECT_FALSE(WildPropIsCompound(one.get()));
    Tree two = from_text("cat dog");
    EXPECT_TRUE(WildPropIsCompound(two.get()));
    Tree negatedFirst = from_text("~cat");
    EXPECT_TRUE(WildPropIsCompound(negatedFirst.get()));
}

// ---- the simplifier over word alternatives ----

const char* const kWords[] = {"", "a", "b", "ab", "ba", "abc", "cab", "bca", "c", "cc", "aa", "bb"};

std::vector<bool> values_of(const WILD_PROP* tree)
{
    std::vector<bool> values;
    for (const char* word : kWords)
        values.push_back(MatchWordText(tree, word));
    return values;
}

// A random formula of word alternatives: leaves from a small set of patterns,
// groups of two or three joined by one connective, negations here and there.
WILD_PROP* random_formula(RandomGenerator& random, int& leaves, int depth)
{
    static const char* const patterns[] = {"a*", "*b", "?", "ab", "*c*", "b*", "{ab}*", "c"};
    auto* node = new WILD_PROP;
    node->Reset();
    if (depth == 0 || leaves <= 1 || random.next() % 10 < 3) {
        --leaves;
        std::vector<CharCode> codes;
        for (const char* p = patterns[random.next() % 8]; *p; ++p)
            codes.push_back(static_cast<unsigned char>(*p));
        codes.push_back(0);
        node->SetLeafFromCodes(codes.data());
    } else {
        const std::uint32_t bit = random.next() % 2 ? PropAnd : 0;
        const int children = 2 + random.next() % 2;
        for (int i = 0; i < children && leaves > 0; ++i) {
            WILD_PROP* child = random_formula(random, leaves, depth - 1);
            child->flags |= bit;
            ABSTREE::AppendChild(node, child);
        }
    }
    if (random.next() % 4 == 0)
        node->flags |= PropNegated;
    return node;
}

TEST_F(WildPropTest, SimplifyingWordFormulasKeepsWhatTheyMatchAndSettles)
{
    RandomGenerator random(2024);
    for (int i = 0; i < 1500; ++i) {
        int leaves = 2 + random.next() % 7;
        auto* formula = new WILD_PROP;
        formula->Reset();
        ABSTREE::AppendChild(formula, random_formula(random, leaves, 4));
        const std::vector<bool> before = values_of(formula);
        PROPOSITION* result = PROPOSITION::Simplify(formula);
        Tree tree(static_cast<WILD_PROP*>(result));
        ASSERT_EQ(values_of(tree.get()), before) << "formula " << i;
        EXPECT_TRUE(PROPOSITION::IsNormalForm(result)) << "formula " << i;
    }
}

// Parses "a & ~(b | c)": letters a to d are word alternatives (a* *b *c* ?),
// "~" negates, "&" and "|" join, brackets group.
class FormulaParser {
public:
    explicit FormulaParser(const char* text) : p_(text) {}

    WILD_PROP* List()
    {
        auto* group = new WILD_PROP;
        group->Reset();
        std::uint32_t bit = 0;
        for (;;) {
            WILD_PROP* term = Term();
            term->flags |= bit;
            ABSTREE::AppendChild(group, term);
            Skip();
            if (*p_ != '&' && *p_ != '|')
                break;
            bit = *p_++ == '&' ? PropAnd : 0;
        }
        return group;
    }

private:
    void Skip()
    {
        while (*p_ == ' ')
            ++p_;
    }
    WILD_PROP* Term()
    {
        Skip();
        if (*p_ == '~') {
            ++p_;
            WILD_PROP* term = Term();
            term->flags ^= PropNegated;
            return term;
        }
        if (*p_ == '(') {
            ++p_;
            WILD_PROP* group = List();
            Skip();
            if (*p_ == ')')
                ++p_;
            return group;
        }
        static const char* const patterns[] = {"a*", "*b", "*c*", "?"};
        auto* leaf = new WILD_PROP;
        leaf->Reset();
        std::vector<CharCode> codes;
        for (const char* q = patterns[*p_++ - 'a']; *q; ++q)
            codes.push_back(static_cast<unsigned char>(*q));
        codes.push_back(0);
        leaf->SetLeafFromCodes(codes.data());
        return leaf;
    }
    const char* p_;
};

TEST_F(WildPropTest, FormulasThatRanForMinutesSettle)
{
    // With regrouping these flipped between an or of and-groups and an and of
    // or-groups from cycle to cycle, growing every time.
    const char* const formulas[] = {
        "(a & d & ~c) | (b & c)",
        "~(((~b & d) | (b & ~a)) | (c & a))",
        "(((a | b | ~d) & c) | ~(d | ~(b | ~a | b)))",
        "(a & b) | (c & d) | (a & ~c) | (b & ~d)",
    };
    for (const char* formula : formulas) {
        SCOPED_TRACE(formula);
        WILD_PROP* root = FormulaParser(formula).List();
        const std::vector<bool> before = values_of(root);
        Tree result(static_cast<WILD_PROP*>(PROPOSITION::Simplify(root)));
        EXPECT_EQ(values_of(result.get()), before);
        EXPECT_TRUE(PROPOSITION::IsNormalForm(result.get()));
    }
}

} // namespace
