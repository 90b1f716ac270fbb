// convert.h: one Penn-style tree into a tree of our grammar, by the mapping
// table (penn_map.h).
//
// The conversion keeps the constituent structure: every constituent becomes
// one node and every preterminal one leaf holding its word. Empty elements
// (the table's "empty" tag) and the constituents that hold nothing else are
// dropped. The input's root is one node of ours: an outer bracket that is
// unlabelled or has a "root" label and holds one constituent is that
// constituent's node; one that holds a single word or several children stays
// a node of its own (the sentence views need words below the root).
//
// Each node gets
//   - its category and features from the first "tag" (preterminals) or
//     "phrase" line that fits, else the fallback category (the label is
//     counted as unknown, with the line it stands on);
//   - its function: the table's conjoin or coordinator function inside a
//     coordination; else the function of its function tags ("ftag" lines);
//     else, for a wh-phrase with an index, the function of its trace (see
//     "trace" below); else the first positional default ("func" lines) that
//     fits; else the fallback function (the pair of labels is counted);
//   - the features of all the lines that gave it something, the coordination
//     feature when it holds a coordination, the features its children's
//     function tags give their parent, and the "ignore" feature below an
//     ignored label.
// A coordination is a phrase with a coordinator that has a conjoin on either
// side: the nearest children on both sides that are neither coordinators nor
// punctuation, and the children beside them of the same kind (same label, or
// labels of one "alike" line) up to the first of another kind.
#pragma once

#include "tools/penn_convert/penn_map.h"
#include "tools/penn_convert/penn_tree.h"
#include "tools/penn_convert/word_text.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace penn {

// A node of a converted tree; the root is node 0. The names are views into
// the mapping table's strings: a tree is valid while its table is.
struct OutNode {
    std::string_view function;
    std::string_view category;
    std::vector<std::string_view> features; // in the order given, each once
    std::string word;                       // Windows-1252 with entity references
    bool hasWord = false;
    int line = 0; // the line of the input bracket
    std::vector<int> children;
};

struct OutTree {
    std::vector<OutNode> nodes;
    int line = 0;
    std::size_t ordinal = 0;
};

// Figures of a conversion, summed over the trees.
struct ConvertStats {
    std::uint64_t trees = 0;         // trees converted
    std::uint64_t treesEmpty = 0;    // trees holding only empty elements (left out)
    std::uint64_t nodes = 0;         // nodes written
    std::uint64_t words = 0;         // leaves with a word
    std::uint64_t emptyElements = 0; // empty elements dropped
    std::uint64_t leftEmpty = 0;     // constituents dropped because only empty elements were below
    std::map<std::string, std::uint64_t> unknownLabels;   // labels no line names, "TAG" / "phrase LABEL"
    std::map<std::string, std::uint64_t> unmatchedLabels; // labels whose lines all had conditions that failed
    std::map<std::string, std::uint64_t> noFunction;      // "PARENT > CHILD" without a positional default
};

// A note on one tree: an unknown label, with its line.
struct ConvertNote {
    int line = 0;
    std::string message;
};

class Converter {
public:
    Converter(const MapTable& table, WordEncoder& encoder) : table_(table), encoder_(encoder) {}

    // Converts `in` into `out`; false (and `out` empty) when nothing is left
    // after dropping the empty elements. Notes go to `notes`.
    bool Convert(const Tree& in, OutTree& out, std::vector<ConvertNote>& notes);

    ConvertStats stats;

private:
    struct Info {
        int labelId = -1;   // the label's number in the table (-1: not named there)
        bool empty = false; // an empty element, or only empty elements below
        bool punct = false; // a punctuation label (never a conjoin, never first or last)
        bool conjoin = false;
        bool coordinator = false;  // a coordinator inside a coordination
        bool coordinated = false;  // holds a coordination
        bool interposed = false;   // stands between a coordinator and a conjoin
        int head = -1;             // the head child
        std::vector<int> kids;     // the children that are not empty
        std::string_view category; // views into the table's strings
        std::string_view function;
        bool functionFromTags = false;
        std::vector<std::string_view> features;
        std::vector<std::string_view> tagFeatures;    // given by the node's function tags
        std::vector<std::string_view> parentFeatures; // given to it by its children's function tags
    };
    bool Holds(const Condition& condition, int node) const;
    bool AllHold(const std::vector<Condition>& conditions, int node) const;
    bool Matches(int node, const LabelSet& set) const;
    bool StepFits(int node, const LabelStep& step) const;
    bool PatternFits(int node, const std::vector<LabelStep>& pattern, std::size_t at) const;
    int FirstVerb(int node) const;
    int FirstWord(int node) const;
    bool WordIn(int node, const LabelSet& words) const;
    std::string_view LabelOf(int node) const;
    int Kind(int node) const;
    void MarkEmpty(int node);
    void FindCoordination(int node);
    void FindHead(int node);
    void Categorise(int node, std::vector<ConvertNote>& notes);
    void AddMoreFeatures(int node);
    void AssignFunction(int node);
    void Emit(int node, OutTree& out, int outParent, bool ignored);

    // The analysis of verb groups, clauses and phrases (analysis.cpp).
    struct Group {
        std::string_view transitivity, voice, form;
        std::vector<std::string_view> aspects; // modal, perf, prog, do, let, semi
        int first = -1;                        // the first verb (or "to")
    };
    void Analyse();
    void AnalyseVerbPhrase(int vp, const std::vector<std::string_view>& above);
    void AnalyseClause(int clause);
    void AnalysePhrase(int node);
    void MarkImperative(int vp);
    void MarkPassiveComplements(int vp, int verb);
    void MarkIncomplete(int node);
    void SettleWhPhrase(int clause);
    int MainVerbOf(int clause) const;
    bool HasStrandedPreposition(int clause) const;
    void MarkExtraposedSubject(int vp, int verb, bool passive);
    void MarkExtraposedObject(int vp);
    bool BrokenOffAfter(int node) const;
    std::string_view Transitivity(int holder, bool passive) const;
    bool HeadIsAdverbialNoun(int relative) const;
    std::string_view FeatureOf(int node, const std::string_view* names, std::size_t count) const;
    bool HasFeature(int node, std::string_view feature) const;
    bool WordIs(int node, std::initializer_list<std::string_view> words) const;
    void AddFeature(int node, std::string_view feature);
    void ReplaceFeature(int node, std::string_view from, std::string_view to);
    std::string_view FormOf(int node) const;
    int ClauseOf(int node) const;
    int WhPhraseOf(int body, int* outer) const;
    int SubjectOf(int clause) const;
    std::vector<Group> groups_;

    const MapTable& table_;
    WordEncoder& encoder_;
    const Tree* tree_ = nullptr;
    std::vector<Info> info_;
    int root_ = 0;
    int verbPhraseId_ = -1; // the table's number of "VP"
    std::string_view rootLabel_;
    std::vector<int> outIndex_;
    std::vector<std::string_view> ignoredBy_;
};

} // namespace penn
