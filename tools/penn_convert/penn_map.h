// penn_map.h: the mapping table that turns Penn-style labels into functions,
// categories and features of our grammar, read from a data file beside the
// grammar ("pennmap.dat") so that users can adapt it. The file's own comments
// describe its lines; in short:
//
//   tag    TAGS   [conditions] -> CAT(features)       a word class
//   phrase LABELS [conditions] -> CAT(features)       a constituent
//   also   LABELS [conditions] -> (features)          more features (every line that fits)
//   ftag   FTAG   [conditions] -> FUNC(features) ^(features)   a function tag
//   func   PARENTS CHILDREN [conditions] -> FUNC(features)     positional default
//   head   PARENTS first|last LABELS                  where a phrase's head is
//   alike  LABELS                                     conjoins of one kind
//   unlike LABELS                                     phrases whose conjoins may differ
//   interposed LABELS                                 may stand between a coordinator and a conjoin
//   asyndetic LABELS                                  coordinate their own kind with commas alone
//   set    NAME LABELS                                a named label set (@NAME)
//   coordinator LABELS / punctuation LABELS / transparent LABELS / root LABELS
//   empty TAG
//   coordination CONJOIN-FUNC COORDINATOR-FUNC FEATURE
//   ignore LABELS -> FEATURE                          marks a subtree
//   trace  WORD LABELS                                moved phrases take their trace's function
//   fallback CAT FUNC                                 for unknown labels
//   word TEXT REPLACEMENT                             a token written otherwise
//   entity U+XXXX NAME / replace U+XXXX [TEXT] / unknown TEXT   characters
//
// The file is UTF-8 text (the words it names are compared with the words of
// the trees); the texts it gives for words and characters are turned into
// Windows-1252 as it is read.
//
// Label sets are written "A|B|C", "@name" or "*"; an element may name
// function tags ("NP-TMP", "NP-" for none) and children ("S>NP>EX"). A
// condition is a word such as "first" or "name=SET", and "!" before it
// negates it. The first rule of a
// kind whose key and conditions hold gives the answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace penn {

// One step of a label pattern: a label, and what it says of the node's
// function tags ("NP": any, "NP-TMP": the tag TMP among them, "NP-": none).
struct LabelStep {
    enum class Tags { Any, None, Has };
    int id = -1; // the label's number in the table
    Tags tags = Tags::Any;
    std::string tag;
};

// A set of labels (or of words, for the word conditions, or of function
// tags). Labels are also numbered when the table has been read: HasId then
// answers in one step. Elements that say more than a label are patterns:
// "NP-TMP" and "NP-" (function tags), "VP>NP" (a node with such a child),
// "S>NP>EX" (a child with such a child), in any mixture.
struct LabelSet {
    bool any = false;
    std::vector<std::string> names;
    std::vector<bool> ids;                        // by label number: the plain labels
    std::vector<std::vector<LabelStep>> patterns; // the other elements, step by step
    bool Has(std::string_view name) const;
    bool HasId(int id) const
    {
        return any ||
               (id >= 0 && static_cast<std::size_t>(id) < ids.size() && ids[static_cast<std::size_t>(id)]);
    }
};

enum class ConditionKind {
    Word,        // word=SET: the preterminal's word (ASCII case ignored)
    Label,       // label=SET: the node's own category label
    In,          // in=SET: the parent's label
    Grand,       // grand=SET: the grandparent's label
    Has,         // has=SET: a child with such a label
    Before,      // before=SET: a later sibling with such a label
    After,       // after=SET: an earlier sibling with such a label
    Next,        // next=SET: the next sibling that is no punctuation
    Prev,        // prev=SET: the sibling before that is no punctuation
    Ftag,        // ftag=SET: a function tag of the node
    Lead,        // lead=WORDS: the node's first word
    AfterWord,   // afterword=WORDS: an earlier sibling is a word of these
    Clause,      // clause=SET: the nearest ancestor that is no verb phrase
    NextVerb,    // nextverb=WORDS: the first verb of the next verb phrase among the siblings
    Category,    // cat=NAMES: the category the node was given
    NextWord,    // nextword=WORDS: the next sibling that is no punctuation is such a word
    PrevLead,    // prevlead=WORDS: the first word of the sibling before that is no punctuation
    Right,       // right=SET: the sibling right after it, punctuation counted
    Left,        // left=SET: the sibling right before it, punctuation counted
    First,       // the first child that is no punctuation
    Last,        // the last child that is no punctuation
    Sole,        // the only child that is no punctuation
    Head,        // the head of its parent (head lines)
    Conjoin,     // a conjoin of a coordination
    Coordinated, // holds a coordination
    Interposed,  // stands between a coordinator and a conjoin of its coordination
    Root,        // the root of the converted tree
};

struct Condition {
    ConditionKind kind = ConditionKind::Root;
    bool negated = false;
    LabelSet set;
};

// The right-hand side of a rule: any part may be empty.
struct RuleResult {
    std::string name;                        // the category, or the function
    std::vector<std::string> features;       // of the node
    std::vector<std::string> parentFeatures; // "^(...)": of the parent
};

enum class RuleKind { Tag, Phrase, Also, Ftag, Func };

struct Rule {
    RuleKind kind = RuleKind::Tag;
    LabelSet key;   // the tag, the label, the function tag, or the parent
    LabelSet child; // func lines: the child
    std::vector<Condition> conditions;
    RuleResult result;
    int line = 0;
    mutable std::uint64_t uses = 0; // how often the rule gave an answer
};

struct HeadRule {
    LabelSet parents;
    bool fromLast = true;
    LabelSet labels;
    int line = 0;
};

// A character outside Windows-1252: an entity name, or a replacement.
struct CharRule {
    bool entity = false;
    std::string text; // the entity name, or the replacement (Windows-1252)
    int line = 0;
};

// A fault of the table file: its line and what is wrong.
struct MapFault {
    int line = 0;
    std::string message;
};

class MapTable {
public:
    // Reads the table from the text of its file. Faulty lines are reported in
    // Faults() and left out; the rest of the table is kept.
    void Read(std::string_view text);

    // The number of a label the table names; -1 for any other.
    int LabelId(std::string_view label) const;
    // The rules of a kind that may fit a label (tag, phrase, also: the node's
    // label; ftag: the function tag's number among FtagId; func: the child's
    // label), in file order; rules keyed "*" are among them.
    const std::vector<const Rule*>& RulesFor(RuleKind kind, int id) const;
    int FtagId(std::string_view ftag) const;
    const std::vector<MapFault>& Faults() const { return faults_; }
    // A set named by a "set" line; nullptr when the table has none of the name.
    const LabelSet* NamedSet(std::string_view name) const
    {
        auto found = sets_.find(name);
        return found == sets_.end() ? nullptr : &found->second;
    }

    std::vector<Rule> rules;
    std::vector<HeadRule> heads;
    std::vector<LabelSet> alike;
    LabelSet coordinators;
    LabelSet unlike;     // phrases whose conjoins may be of different kinds
    LabelSet interposed; // phrases that may stand between a coordinator and a conjoin
    LabelSet asyndetic;  // phrases that coordinate their own kind with commas alone
    LabelSet punctuation;
    LabelSet transparent; // never conjoins: passed over when conjoins are sought
    LabelSet rootLabels;
    std::string emptyTag = "-NONE-";
    std::string conjoinFunction, coordinatorFunction, coordinationFeature;
    std::vector<std::pair<LabelSet, std::string>> ignoreLabels; // labels, pseudo-feature
    std::string fallbackCategory, fallbackFunction;
    std::string traceWord;                                 // the start of the word of a trace ("*T*")
    LabelSet traceLabels;                                  // the labels that take the function of their trace
    std::map<std::string, std::string, std::less<>> words; // token -> text
    std::map<char32_t, CharRule> chars;
    std::string unknownChar = "?";

    // The names the table uses, with the line of their first use, for the
    // check against a grammar.
    struct NameUse {
        std::string name;
        int line;
    };
    std::vector<NameUse> functionNames, categoryNames, featureNames, entityNames;

private:
    void Number();
    void NumberSet(LabelSet& set);
    void CollectLabels(const LabelSet& set);
    std::map<std::string, int, std::less<>> labelIds_;
    std::map<std::string, int, std::less<>> ftagIds_;
    // rulesFor_[kind][id + 1]: entry 0 is for labels the table does not name.
    std::vector<std::vector<const Rule*>> rulesFor_[5];
    void Fault(int line, std::string message) { faults_.push_back({line, std::move(message)}); }
    bool ParseSet(std::string_view text, LabelSet& set, int line);
    bool ToText(std::string_view text, std::string& out, int line);
    bool ParseResult(std::string_view text, RuleKind kind, RuleResult& result, int line);
    bool ParseCondition(std::string_view text, Condition& condition, int line);
    std::map<std::string, LabelSet, std::less<>> sets_;
    std::vector<MapFault> faults_;
};

// "U+03B1" -> 0x3B1; -1 when not such a text.
long ParseCodePoint(std::string_view text);

} // namespace penn
