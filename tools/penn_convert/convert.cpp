// convert.cpp: Penn-style trees into trees of our grammar (see convert.h).
//
// The nodes of an input tree are stored in the order their brackets open, so
// a parent always comes before its children: a pass from the last node to the
// first visits children before parents, a pass from the first one the other
// way round. No pass recurses, so no input is too deep to convert.
#include "tools/penn_convert/convert.h"

#include <algorithm>

namespace penn {

namespace {

// Appends with a linear search, so the order of first appearance is kept and duplicates are
// dropped: {a, b} plus {b, c} gives {a, b, c}. The vector holds views, so the text behind a
// feature must outlive the vector.
template <class Names>
void add_features(std::vector<std::string_view>& to, const Names& from)
{
    for (std::string_view feature : from)
        if (std::find(to.begin(), to.end(), feature) == to.end())
            to.push_back(feature);
}

// The index a trace word carries at its end ("*T*-2": 2), else 0.
int word_index(std::string_view word)
{
    const std::size_t dash = word.rfind('-');
    // A word without a dash, or with nothing after its last dash, has no index.
    if (dash == std::string::npos || dash + 1 >= word.size())
        return 0;
    int value = 0;
    for (std::size_t i = dash + 1; i < word.size(); ++i) {
        // The bound is tested before the multiplication: a value of at most 100000000 grows to at
        // most 1000000009, which still fits an int. Any character that is not a digit voids the
        // whole index, so "*T*-2a" gives 0, not 2.
        if (word[i] < '0' || word[i] > '9' || value > 100000000)
            return 0;
        value = value * 10 + (word[i] - '0');
    }
    return value;
}

} // namespace

// The category of a node as the rules see it. An outer bracket without a label reads as
// rootLabel_, which Convert sets before the passes that call this; any other node without a label
// gives an empty view.
std::string_view Converter::LabelOf(int node) const
{
    const Node& n = tree_->nodes[static_cast<std::size_t>(node)];
    if (node == 0 && n.label.category.empty() && !n.preterminal)
        return rootLabel_;
    return n.label.category;
}

bool Converter::StepFits(int node, const LabelStep& step) const
{
    // A negative id must fit nothing: without the second test a step whose id is -1 would fit
    // every node whose label has no id either.
    if (info_[static_cast<std::size_t>(node)].labelId != step.id || step.id < 0)
        return false;
    const std::vector<std::string_view>& tags = tree_->nodes[static_cast<std::size_t>(node)].label.ftags;
    switch (step.tags) {
        case LabelStep::Tags::Any: return true;
        case LabelStep::Tags::None: return tags.empty();
        case LabelStep::Tags::Has: return std::find(tags.begin(), tags.end(), step.tag) != tags.end();
    }
    return false;
}

// Whether the node fits the pattern from step `at` on: it fits that step and,
// unless it is the last, one of its children fits the rest.
bool Converter::PatternFits(int node, const std::vector<LabelStep>& pattern, std::size_t at) const
{
    if (!StepFits(node, pattern[at]))
        return false;
    if (at + 1 == pattern.size())
        return true;
    // The recursion goes one step of the pattern deeper with each call, so its depth is bounded by
    // the length of the pattern and not by the tree. A child that fits its own step but not the
    // rest does not end the search; the next one is tried. Since kids leaves out empty elements, a
    // pattern never runs through them.
    for (int kid : info_[static_cast<std::size_t>(node)].kids)
        if (PatternFits(kid, pattern, at + 1))
            return true;
    return false;
}

// A node matches a set by its bare label or by one of the set's patterns. The cheap id test comes
// first. Empty patterns are skipped because PatternFits reads the step at its index without
// checking the length.
bool Converter::Matches(int node, const LabelSet& set) const
{
    const Info& self = info_[static_cast<std::size_t>(node)];
    if (set.HasId(self.labelId))
        return true;
    for (const std::vector<LabelStep>& pattern : set.patterns)
        if (!pattern.empty() && PatternFits(node, pattern, 0))
            return true;
    return false;
}

// Compares a word with the table's words, ignoring case for the letters A to Z only; other bytes
// must be equal as they stand. A phrase never fits, so callers may pass any node.
bool Converter::WordIn(int node, const LabelSet& words) const
{
    if (!tree_->nodes[static_cast<std::size_t>(node)].preterminal)
        return false;
    // The table's words are in lower case.
    const std::string_view word = tree_->nodes[static_cast<std::size_t>(node)].word;
    for (const std::string& wanted : words.names) {
        // Equal lengths are required first, which keeps wanted[i] within bounds in the loop below.
        if (wanted.size() != word.size())
            continue;
        std::size_t i = 0;
        while (i < word.size() &&
               wanted[i] == ((word[i] >= 'A' && word[i] <= 'Z') ? word[i] - 'A' + 'a' : word[i]))
            ++i;
        if (i == word.size())
            return true;
    }
    return false;
}

// The first word below a node (or its own).
int Converter::FirstWord(int node) const
{
    // Follows the first kid downwards, and since kids holds no empty elements, a trace at the
    // front is passed over. A phrase without kids is returned itself; WordIn then refuses it, so
    // callers need no test of their own.
    int at = node;
    while (!tree_->nodes[static_cast<std::size_t>(at)].preterminal &&
           !info_[static_cast<std::size_t>(at)].kids.empty())
        at = info_[static_cast<std::size_t>(at)].kids.front();
    return at;
}

// The first verb of a verb phrase: its first child tagged as a verb or modal,
// else the first verb of its first verb phrase (a coordination of them).
int Converter::FirstVerb(int node) const
{
    // Each round goes down one verb phrase, at most 64 of them. When a phrase holds neither a verb
    // nor an inner verb phrase, inner stays -1 and ends the loop. For (VP (VP (VBD cut)) (CC and)
    // (VP ...)) the first round picks the first inner VP and the second returns its VBD.
    for (int depth = 0; node >= 0 && depth < 64; ++depth) {
        int inner = -1;
        for (int kid : info_[static_cast<std::size_t>(node)].kids) {
            const Node& k = tree_->nodes[static_cast<std::size_t>(kid)];
            if (k.preterminal && (k.label.category == "MD" ||
                                  (k.label.category.size() >= 2 && k.label.category.substr(0, 2) == "VB")))
                return kid;
            // The inner phrase is only remembered, not entered at once, since a verb further right
            // among the same kids wins over it. The test of verbPhraseId_ keeps kids without an id
            // from passing as verb phrases when the table has no VP.
            if (inner < 0 && verbPhraseId_ >= 0 &&
                info_[static_cast<std::size_t>(kid)].labelId == verbPhraseId_)
                inner = kid;
        }
        node = inner;
    }
    return -1;
}

// Tests one condition of a rule against a node. A condition that asks for a parent, sibling or
// neighbour the node lacks is false, and hence true when negated. Several kinds read marks left by
// FindCoordination, FindHead and Categorise, so rules may be tested only after those passes have
// filled them in.
bool Converter::Holds(const Condition& condition, int node) const
{
    const Node& n = tree_->nodes[static_cast<std::size_t>(node)];
    const Info& self = info_[static_cast<std::size_t>(node)];
    // The root of the output has no parent, unless it was taken out of an outer bracket: then node
    // 0 still counts as its parent, so that rules can ask for the root label above it.
    const int parent = node == root_ ? (root_ == 0 ? -1 : 0) : n.parent;
    const Info* up = parent >= 0 ? &info_[static_cast<std::size_t>(parent)] : nullptr;
    // These are all the children in the input, with empty elements and punctuation among them,
    // unlike kids. Each kind below decides for itself what it skips.
    const std::vector<int>* siblings =
        parent >= 0 ? &tree_->nodes[static_cast<std::size_t>(parent)].children : nullptr;

    // The siblings that are neither empty nor punctuation (and the node itself).
    auto plain = [&](int s) {
        // The node itself always counts, even if it is punctuation or empty, because the loops
        // below find their place by meeting it.
        const Info& i = info_[static_cast<std::size_t>(s)];
        return s == node || (!i.empty && !i.punct);
    };

    bool result = false;
    switch (condition.kind) {
        case ConditionKind::Word: result = WordIn(node, condition.set); break;
        case ConditionKind::Label: result = Matches(node, condition.set); break;
        case ConditionKind::In: result = parent >= 0 && Matches(parent, condition.set); break;
        case ConditionKind::Grand: {
            // Node 0 has no parent, so a child of node 0 has no grandparent and the condition is
            // false.
            const int grand = parent > 0 ? tree_->nodes[static_cast<std::size_t>(parent)].parent : -1;
            result = grand >= 0 && Matches(grand, condition.set);
            break;
        }
        case ConditionKind::Has:
            for (int kid : self.kids)
                if (Matches(kid, condition.set))
                    result = true;
            break;
        case ConditionKind::Before:
        case ConditionKind::After:
            // Before asks for a match anywhere to the right of the node, After for one anywhere to
            // its left. With siblings A B C and the node B, Before looks at C and After at A.
            // Empty elements are passed over, but punctuation can match.
            if (siblings) {
                bool passed = false;
                for (int s : *siblings) {
                    if (s == node) {
                        passed = true;
                        continue;
                    }
                    if (info_[static_cast<std::size_t>(s)].empty)
                        continue;
                    const bool wanted = condition.kind == ConditionKind::Before ? passed : !passed;
                    if (wanted && Matches(s, condition.set))
                        result = true;
                }
            }
            break;
        case ConditionKind::Next:
        case ConditionKind::Prev:
        case ConditionKind::NextWord:
        case ConditionKind::PrevLead:
            if (siblings) {
                // Finds the nearest siblings on both sides, skipping empty elements and
                // punctuation. previous is overwritten until the node is met, so it ends as the
                // closest one on the left; the first plain sibling after the node is next and ends
                // the loop.
                int previous = -1, next = -1;
                bool passed = false;
                for (int s : *siblings) {
                    if (!plain(s))
                        continue;
                    if (s == node) {
                        passed = true;
                        continue;
                    }
                    if (!passed) {
                        previous = s;
                    } else {
                        next = s;
                        break;
                    }
                }
                const bool forward =
                    condition.kind == ConditionKind::Next || condition.kind == ConditionKind::NextWord;
                const int other = forward ? next : previous;
                if (other < 0)
                    result = false;
                else if (condition.kind == ConditionKind::NextWord)
                    result = WordIn(other, condition.set);
                else if (condition.kind == ConditionKind::PrevLead)
                    result = WordIn(FirstWord(other), condition.set);
                else
                    result = Matches(other, condition.set);
            }
            break;
        case ConditionKind::Ftag:
            for (std::string_view tag : n.label.ftags)
                if (condition.set.Has(tag))
                    result = true;
            break;
        case ConditionKind::Lead: result = WordIn(FirstWord(node), condition.set); break;
        case ConditionKind::AfterWord:
            if (siblings)
                for (int s : *siblings) {
                    // Only what stands to the left counts, so the search ends at the node itself.
                    if (s == node)
                        break;
                    if (!info_[static_cast<std::size_t>(s)].empty && WordIn(s, condition.set))
                        result = true;
                }
            break;
        case ConditionKind::Clause: {
            // Up through the verb phrases to the clause they belong to.
            int up = parent;
            // Each verb phrase passed leads to its parent; in (S (VP (VP x))) the climb from x
            // ends at S. If the output root is itself a verb phrase, the climb ends with -1 and
            // the condition is false. The id is tested for being known, or a parent without an id
            // would be climbed over when the table has no VP.
            while (up >= 0 && info_[static_cast<std::size_t>(up)].labelId == verbPhraseId_ &&
                   verbPhraseId_ >= 0)
                up = up == root_ ? -1 : tree_->nodes[static_cast<std::size_t>(up)].parent;
            result = up >= 0 && Matches(up, condition.set);
            break;
        }
        case ConditionKind::NextVerb:
            if (siblings && verbPhraseId_ >= 0) {
                // The first verb of the first verb phrase after it.
                auto at = std::find(siblings->begin(), siblings->end(), node);
                // The search starts behind the node, and the test for the end avoids stepping past
                // it. Empty verb phrases are not skipped: one that stands first has no kids, so
                // FirstVerb gives -1 and the condition is false.
                at = std::find_if(at == siblings->end() ? at : at + 1, siblings->end(), [&](int s) {
                    return info_[static_cast<std::size_t>(s)].labelId == verbPhraseId_;
                });
                const int verb = at != siblings->end() ? FirstVerb(*at) : -1;
                result = verb >= 0 && WordIn(verb, condition.set);
            }
            break;
        // The category is set by Categorise, so it is still empty while the node's own category is
        // being chosen. It can be asked for by the rules that run later, in AddMoreFeatures and
        // AssignFunction.
        case ConditionKind::Category: result = condition.set.Has(self.category); break;
        case ConditionKind::Right:
        case ConditionKind::Left:
            if (siblings) {
                // The sibling beside it that is not an empty element.
                const int step = condition.kind == ConditionKind::Right ? 1 : -1;
                const auto at = std::find(siblings->begin(), siblings->end(), node) - siblings->begin();
                int beside = static_cast<int>(at) + step;
                while (beside >= 0 && beside < static_cast<int>(siblings->size()) &&
                       info_[static_cast<std::size_t>((*siblings)[static_cast<std::size_t>(beside)])].empty)
                    beside += step;
                result = beside >= 0 && beside < static_cast<int>(siblings->size()) &&
                         Matches((*siblings)[static_cast<std::size_t>(beside)], condition.set);
            }
            break;
        case ConditionKind::First:
        case ConditionKind::Last:
        case ConditionKind::Sole:
            if (siblings) {
                // Positions are counted without empty elements and punctuation: in (S (NP ...) (VP
                // ...) (. .)) the VP is last. The node itself is in the count, so a count of 1
                // means that it stands alone.
                int first = -1, last = -1, count = 0;
                for (int s : *siblings) {
                    if (!plain(s))
                        continue;
                    if (first < 0)
                        first = s;
                    last = s;
                    ++count;
                }
                result = condition.kind == ConditionKind::First  ? first == node
                         : condition.kind == ConditionKind::Last ? last == node
                                                                 : count == 1;
            }
            break;
        case ConditionKind::Head: result = up && up->head == node; break;
        case ConditionKind::Conjoin: result = self.conjoin; break;
        case ConditionKind::Coordinated: result = self.coordinated; break;
        case ConditionKind::Interposed: result = self.interposed; break;
        case ConditionKind::Root: result = node == root_; break;
    }
    // Inverts the result for a negated condition and leaves it as it is otherwise.
    return result != condition.negated;
}

// An empty list holds for every node, so a rule without conditions always fits.
bool Converter::AllHold(const std::vector<Condition>& conditions, int node) const
{
    for (const Condition& condition : conditions)
        if (!Holds(condition, node))
            return false;
    return true;
}

// Marks the node as coordinated and its kids as conjoin, coordinator or interposed. It needs kids,
// labelId and punct of the children, and it must run before FindHead, which passes over conjoins
// and coordinators.
void Converter::FindCoordination(int node)
{
    Info& self = info_[static_cast<std::size_t>(node)];
    const std::vector<int>& kids = self.kids;
    // A kid that can take part as a conjoin. Punctuation, coordinators and the labels the table
    // calls transparent are looked through when a conjoin is sought.
    auto plain = [&](std::size_t k) {
        const Info& i = info_[static_cast<std::size_t>(kids[k])];
        return !i.punct && !table_.coordinators.HasId(i.labelId) && !table_.transparent.HasId(i.labelId);
    };
    auto sameKind = [&](int a, int b) {
        const int la = info_[static_cast<std::size_t>(a)].labelId;
        const int lb = info_[static_cast<std::size_t>(b)].labelId;
        // Two labels without an id both have a negative one, so their text decides whether they
        // are the same. Labels with different ids are of one kind if some group of the table's
        // alike list holds both.
        if (la == lb)
            return la >= 0 || LabelOf(a) == LabelOf(b);
        for (const LabelSet& group : table_.alike)
            if (group.HasId(la) && group.HasId(lb))
                return true;
        return false;
    };
    // A list without a coordinator ("cut back the roses , lift the dahlias ,
    // collect the seed"): phrases of the parent's own label, nothing else, the
    // marks between them standing for coordinators.
    if (table_.asyndetic.HasId(self.labelId)) {
        std::size_t conjoins = 0;
        bool only = true, coordinator = false;
        for (std::size_t k = 0; k < kids.size(); ++k) {
            const Info& i = info_[static_cast<std::size_t>(kids[k])];
            coordinator = coordinator || table_.coordinators.HasId(i.labelId);
            if (i.punct)
                continue;
            if (i.labelId == self.labelId)
                ++conjoins;
            else
                only = false;
        }
        // At least two phrases are needed, and a single kid of another label rules the list out.
        // For "VP , VP , VP ." inside a VP, there are three conjoins and both commas become
        // coordinators; the full stop does not, nor would a comma at either end.
        if (!coordinator && only && conjoins >= 2) {
            self.coordinated = true;
            for (std::size_t k = 0; k < kids.size(); ++k) {
                Info& i = info_[static_cast<std::size_t>(kids[k])];
                if (!i.punct)
                    i.conjoin = true;
                else if (k > 0 && k + 1 < kids.size() && LabelOf(kids[k]) == ",")
                    i.coordinator = true;
            }
            return;
        }
    }
    // Each coordinator is taken by itself, so a phrase with several is marked step by step. Marks
    // are only added to, which lets the runs of two coordinators overlap.
    for (std::size_t c = 0; c < kids.size(); ++c) {
        if (!table_.coordinators.HasId(info_[static_cast<std::size_t>(kids[c])].labelId))
            continue;
        std::size_t left = c, right = c;
        bool haveLeft = false, haveRight = false;
        // The nearest plain kid on each side is the candidate conjoin. The loop tests j before
        // lowering it, so it covers index 0 without wrapping round.
        for (std::size_t j = c; j-- > 0;)
            if (plain(j)) {
                left = j;
                haveLeft = true;
                break;
            }
        for (std::size_t j = c + 1; j < kids.size(); ++j)
            if (plain(j)) {
                right = j;
                haveRight = true;
                break;
            }
        // A coordinator at the beginning or end of its phrase, such as a "But" that opens a
        // sentence, has nothing to join on one side and is left unmarked.
        if (!haveLeft || !haveRight)
            continue;
        // Conjoins are of one kind, unless the phrase is an unlike coordination,
        // whose children all are conjoins: a coordinator between phrases of two
        // kinds ("(NP-SBJ ...) (CONJP not only) (VP ...)") joins nothing here,
        // unless a phrase of the other side's kind stands beyond an adverbial
        // put between ("cheaper models and , eventually , bicycles").
        const bool unlike = table_.unlike.HasId(self.labelId);
        if (!unlike && !sameKind(kids[left], kids[right])) {
            // Looks outwards from a candidate for a kid of the other side's kind, going on only
            // over labels the table allows as interposed. It returns c for no find, which cannot
            // be confused with a find because the coordinator at c is never plain. Going
            // backwards, the index wraps to the largest value after 0, which the loop takes as its
            // end.
            auto beyond = [&](std::size_t from, bool forward, int like) -> std::size_t {
                for (std::size_t j = from; forward ? j < kids.size() : j != static_cast<std::size_t>(-1);
                     forward ? ++j : --j) {
                    if (!plain(j))
                        continue;
                    if (sameKind(kids[j], like))
                        return j;
                    if (!table_.interposed.HasId(info_[static_cast<std::size_t>(kids[j])].labelId))
                        break;
                }
                return c;
            };
            // The right side is tried first, the left only if that fails. With kids NP CC , ADVP ,
            // NP and ADVP allowed as interposed, left is 0, c is 1 and right is 3; the search from
            // 3 passes the ADVP and the comma and finds the NP at 5, so further is 5.
            const std::size_t further = beyond(right, true, kids[left]);
            const std::size_t earlier = further != c ? c : beyond(left, false, kids[right]);
            if (further == c && earlier == c)
                continue;
            // What stands between is set off from the coordination.
            const std::size_t from = further != c ? right : earlier + 1,
                              to = further != c ? further : left + 1;
            // The range is half open and leaves out the conjoin that was found. In the example it
            // runs from 3 to 4: the ADVP is marked, the comma is not, and right then moves to 5.
            for (std::size_t j = from; j < to; ++j)
                info_[static_cast<std::size_t>(kids[j])].interposed = plain(j);
            if (further != c)
                right = further;
            else
                left = earlier;
        }
        const int a = kids[left], b = kids[right];
        // Outer kids may resemble either conjoin, since the alike groups can make two conjoins of
        // one kind though their labels differ. In an unlike coordination any plain kid fits.
        auto fits = [&](std::size_t j) { return unlike || sameKind(kids[j], a) || sameKind(kids[j], b); };
        self.coordinated = true;
        info_[static_cast<std::size_t>(kids[c])].coordinator = true;
        // Outwards from both conjoins, over punctuation and coordinators, while
        // the children are of the conjoins' kind.
        for (std::size_t j = left + 1; j-- > 0;) {
            if (!plain(j)) {
                if (table_.coordinators.HasId(info_[static_cast<std::size_t>(kids[j])].labelId))
                    info_[static_cast<std::size_t>(kids[j])].coordinator = true;
                continue;
            }
            if (j != left && !fits(j))
                break;
            info_[static_cast<std::size_t>(kids[j])].conjoin = true;
        }
        for (std::size_t j = right; j < kids.size(); ++j) {
            if (!plain(j)) {
                if (table_.coordinators.HasId(info_[static_cast<std::size_t>(kids[j])].labelId))
                    info_[static_cast<std::size_t>(kids[j])].coordinator = true;
                continue;
            }
            if (j != right && !fits(j))
                break;
            info_[static_cast<std::size_t>(kids[j])].conjoin = true;
        }
    }
}

// Tries the table's head rules in order. A rule whose parents match but whose labels fit no kid
// does not end the search; the next rule is tried. If none finds a kid, head stays -1.
void Converter::FindHead(int node)
{
    Info& self = info_[static_cast<std::size_t>(node)];
    for (const HeadRule& rule : table_.heads) {
        if (!Matches(node, rule.parents))
            continue;
        const std::size_t count = self.kids.size();
        // In a coordination the head, if any, is shared by the conjoins and
        // follows them ("5.9 and 2.6 kb"); a word before them is none
        // ("the buttons and buckles").
        std::size_t from = 0;
        // Ends one past the last conjoin, or at 0 without any. In "5.9 and 2.6 kb" the conjoins
        // are kids 0 and 2, so from is 3 and only "kb" can be the head.
        for (std::size_t k = 0; k < count; ++k)
            if (info_[static_cast<std::size_t>(self.kids[k])].conjoin)
                from = k + 1;
        for (std::size_t k = 0; k < count; ++k) {
            // Maps the count onto a position from the right if the rule says so: with four kids, k
            // = 0 looks at kid 3 first.
            const std::size_t at = rule.fromLast ? count - 1 - k : k;
            const int kid = self.kids[at];
            const Info& i = info_[static_cast<std::size_t>(kid)];
            if (at >= from && !i.conjoin && !i.coordinator && Matches(kid, rule.labels)) {
                self.head = kid;
                return;
            }
        }
    }
}

// The first rule for the label whose conditions all hold gives the category and features. If none
// does, the fallback category is taken and a note is added, so an odd label never stops the
// conversion.
void Converter::Categorise(int node, std::vector<ConvertNote>& notes)
{
    const Node& n = tree_->nodes[static_cast<std::size_t>(node)];
    Info& self = info_[static_cast<std::size_t>(node)];
    const RuleKind kind = n.preterminal ? RuleKind::Tag : RuleKind::Phrase;
    const std::string_view label = LabelOf(node);
    bool named = false;
    for (const Rule* r : table_.RulesFor(kind, self.labelId)) {
        const Rule& rule = *r;
        // Records whether the table has a rule that names this label, not just one open to any
        // label. That decides below between a label the table knows but has no fitting line for
        // and one it does not know.
        named = named || !rule.key.any;
        if (!AllHold(rule.conditions, node))
            continue;
        ++rule.uses;
        self.category = rule.result.name;
        add_features(self.features, rule.result.features);
        // Features for the parent are gathered in the parent's record and read only when the
        // output is written, when all children have had their turn. Node 0 has no parent, so its
        // share goes to its own record.
        add_features(info_[static_cast<std::size_t>(std::max(n.parent, 0))].parentFeatures,
                     rule.result.parentFeatures);
        // Comes after the category is set, because the conditions of the further rules may ask for
        // it. A node that ends on the fallback gets none of these features.
        AddMoreFeatures(node);
        return;
    }
    self.category = table_.fallbackCategory;
    const std::string shown = label.empty() ? std::string("(no label)") : std::string(label);
    const std::string what = n.preterminal ? "word class" : "phrase label";
    // Word classes and phrase labels share one map of counts; the prefix keeps a phrase label
    // apart from a word class of the same name.
    const std::string key = (n.preterminal ? "" : "phrase ") + shown;
    if (named) {
        ++stats.unmatchedLabels[key];
        notes.push_back({n.line, "no line of the table fits the " + what + " \"" + shown +
                                     "\" here (taken as " + std::string(self.category) + ")"});
    } else {
        ++stats.unknownLabels[key];
        notes.push_back(
            {n.line, "unknown " + what + " \"" + shown + "\" (taken as " + std::string(self.category) + ")"});
    }
}

// Unlike Categorise, this does not stop at the first fit: every further rule that holds adds its
// features.
void Converter::AddMoreFeatures(int node)
{
    const RuleKind kind = RuleKind::Also;
    Info& self = info_[static_cast<std::size_t>(node)];
    for (const Rule* r : table_.RulesFor(kind, self.labelId)) {
        const Rule& rule = *r;
        if (!AllHold(rule.conditions, node))
            continue;
        ++rule.uses;
        add_features(self.features, rule.result.features);
    }
}

// Settles the function in a fixed order: conjoin or coordinator, then function tags, then the
// rules for child and parent, then the fallback. It runs for empty nodes as well, because a moved
// phrase later takes the function of its trace.
void Converter::AssignFunction(int node)
{
    const Node& n = tree_->nodes[static_cast<std::size_t>(node)];
    Info& self = info_[static_cast<std::size_t>(node)];
    if (node != root_) {
        if (self.conjoin)
            self.function = table_.conjoinFunction;
        else if (self.coordinator)
            self.function = table_.coordinatorFunction;
    }
    // Function tags: the first fitting line of each tag gives its features;
    // the function comes from the one of these lines that stands first in the
    // table, so that the table says which tag wins ("PP-LOC-PRD" is a
    // complement first), unless the node is the root or a conjoin.
    const Rule* named = nullptr;
    for (std::string_view tag : n.label.ftags) {
        for (const Rule* r : table_.RulesFor(RuleKind::Ftag, table_.FtagId(tag))) {
            const Rule& rule = *r;
            if (!AllHold(rule.conditions, node))
                continue;
            ++rule.uses;
            add_features(self.tagFeatures, rule.result.features);
            // An empty element's tags say nothing of its parent: it is dropped
            // ("(NP-SBJ (NP ...) (PP-TPC-1 (-NONE- *T*)))" keeps no subject
            // placement), though its function is kept for the phrase it traces.
            if (n.parent >= 0 && node != root_ && !self.empty)
                add_features(info_[static_cast<std::size_t>(n.parent)].parentFeatures,
                             rule.result.parentFeatures);
            if (!rule.result.name.empty() && (!named || rule.line < named->line))
                named = &rule;
            break;
        }
    }
    if (named && self.function.empty() && node != root_) {
        self.function = named->result.name;
        // Remembered so that the pass over traces in Convert leaves a function given by the
        // phrase's own tags alone.
        self.functionFromTags = true;
    }
    if (!self.function.empty())
        return;
    const int parent = node == root_ ? (root_ == 0 ? -1 : 0) : n.parent;
    for (const Rule* r : table_.RulesFor(RuleKind::Func, self.labelId)) {
        const Rule& rule = *r;
        // Here the rules are looked up by the child's label and their key is the parent's. A root
        // without a parent can fit only a rule whose key is open to any.
        if (!rule.key.any && (parent < 0 || !Matches(parent, rule.key)))
            continue;
        if (!AllHold(rule.conditions, node))
            continue;
        ++rule.uses;
        self.function = rule.result.name;
        add_features(self.features, rule.result.features);
        return;
    }
    self.function = table_.fallbackFunction;
    // Empty nodes do not reach the output, so their lack of a fitting rule is not counted.
    if (!self.empty) {
        const std::string parentLabel = parent >= 0 ? std::string(LabelOf(parent)) : std::string("(root)");
        const std::string childLabel =
            LabelOf(node).empty() ? std::string("(no label)") : std::string(LabelOf(node));
        ++stats.noFunction[parentLabel + " > " + childLabel];
    }
}

// Fills the records in passes that build on one another and then writes the kept nodes. It returns
// false for a tree without nodes or without words that count; out then has its line and ordinal
// but no nodes.
bool Converter::Convert(const Tree& in, OutTree& out, std::vector<ConvertNote>& notes)
{
    out.nodes.clear();
    out.line = in.line;
    out.ordinal = in.ordinal;
    if (in.Empty())
        return false;
    tree_ = &in;
    const std::size_t count = in.nodes.size();
    // The records are kept from tree to tree, so their vectors keep their room.
    if (info_.size() < count)
        info_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        Info& r = info_[i];
        r.labelId = -1;
        r.empty = r.punct = r.conjoin = r.coordinator = r.coordinated = r.interposed = r.functionFromTags =
            false;
        r.head = -1;
        r.kids.clear();
        r.category = r.function = {};
        r.features.clear();
        r.tagFeatures.clear();
        r.parentFeatures.clear();
    }
    verbPhraseId_ = table_.LabelId("VP");
    rootLabel_ = table_.rootLabels.names.empty() ? std::string_view("ROOT")
                                                 : std::string_view(table_.rootLabels.names.front());

    // Empty elements and what holds only them, children before parents.
    std::uint64_t emptyElements = 0, leftEmpty = 0;
    // The backward order is needed because a phrase can be judged empty only once its children
    // are. A phrase whose children are all empty gets no kids and is empty too, so emptiness
    // climbs as far as it holds.
    for (std::size_t i = count; i-- > 0;) {
        const Node& n = in.nodes[i];
        Info& self = info_[i];
        if (n.preterminal) {
            self.empty = n.label.category == table_.emptyTag;
            emptyElements += self.empty;
        } else {
            for (int kid : n.children)
                if (!info_[static_cast<std::size_t>(kid)].empty)
                    self.kids.push_back(kid);
            self.empty = self.kids.empty();
            leftEmpty += self.empty && i != 0;
        }
        self.labelId = table_.LabelId(n.label.category);
        self.punct = n.preterminal && table_.punctuation.HasId(self.labelId);
    }
    if (info_[0].empty) {
        ++stats.treesEmpty;
        return false;
    }

    // Our root: an outer bracket that holds one constituent stands for it.
    const Node& top = in.nodes[0];
    root_ = 0;
    // Taken before the label id of node 0 is replaced below. A word, or a bracket with an ordinary
    // phrase label, is never a wrapper.
    const bool wrapper =
        !top.preterminal && (top.label.category.empty() || table_.rootLabels.HasId(info_[0].labelId));
    if (wrapper && top.label.category.empty())
        info_[0].labelId = table_.LabelId(rootLabel_);
    // In "( (S ...) )" the S becomes the root. Empty children do not count, as kids leaves them
    // out, but with two kids, or a single word, node 0 stays the root. Nodes between 0 and root_
    // can only be empty ones, so later passes may begin at root_.
    if (wrapper && info_[0].kids.size() == 1 &&
        !in.nodes[static_cast<std::size_t>(info_[0].kids[0])].preterminal)
        root_ = info_[0].kids[0];

    // The order of these passes matters: heads are sought around the conjoins, categories may
    // depend on both, and functions may depend on the category.
    for (std::size_t i = 0; i < count; ++i)
        if (!in.nodes[i].preterminal && !info_[i].empty)
            FindCoordination(static_cast<int>(i));
    for (std::size_t i = 0; i < count; ++i)
        if (!in.nodes[i].preterminal && !info_[i].empty)
            FindHead(static_cast<int>(i));
    for (std::size_t i = static_cast<std::size_t>(root_); i < count; ++i)
        if (!info_[i].empty)
            Categorise(static_cast<int>(i), notes);
    for (std::size_t i = static_cast<std::size_t>(root_); i < count; ++i)
        AssignFunction(static_cast<int>(i));

    // Moved phrases take the function (and its features) of their trace: the
    // highest empty node above an empty element whose word is a trace.
    if (!table_.traceWord.empty()) {
        std::map<int, int> traces; // index -> empty node
        for (std::size_t i = static_cast<std::size_t>(root_); i < count; ++i) {
            const Node& n = in.nodes[i];
            if (!n.preterminal || n.label.category != table_.emptyTag ||
                n.word.substr(0, table_.traceWord.size()) != table_.traceWord)
                continue;
            // The index may stand on the trace word or on a phrase above it; the climb below takes
            // the nearest one if the word has none. For (NP-SBJ (-NONE- *T*-1)) the index is 1 and
            // the node kept is the NP, whose tags give the function.
            int index = word_index(n.word);
            int top = static_cast<int>(i);
            for (int up = n.parent; up > root_ && info_[static_cast<std::size_t>(up)].empty;
                 up = in.nodes[static_cast<std::size_t>(up)].parent) {
                top = up;
                if (index == 0)
                    index = in.nodes[static_cast<std::size_t>(up)].label.index;
            }
            // A trace with no empty phrase above it carries no function worth passing on and is
            // left out. If an index occurs twice, emplace keeps the first trace.
            if (index > 0 && top != static_cast<int>(i))
                traces.emplace(index, top);
        }
        for (std::size_t i = static_cast<std::size_t>(root_); i < count; ++i) {
            const Node& n = in.nodes[i];
            Info& self = info_[i];
            // A phrase keeps the function it has if its own tags or its place in a coordination
            // gave it. What is replaced is a function from the parent rules or the fallback.
            if (self.empty || n.label.index == 0 || self.functionFromTags || self.conjoin ||
                self.coordinator || static_cast<int>(i) == root_ || !table_.traceLabels.HasId(self.labelId))
                continue;
            auto found = traces.find(n.label.index);
            if (found == traces.end())
                continue;
            const Info& trace = info_[static_cast<std::size_t>(found->second)];
            self.function = trace.function;
            add_features(self.tagFeatures, trace.tagFeatures);
        }
    }

    Analyse();

    // The kept nodes in input order, each after its parent.
    std::vector<int>& outIndex = outIndex_;
    // Maps input nodes to output nodes, with -1 for those not written. Both vectors are refilled
    // for each tree.
    outIndex.assign(count, -1);
    std::vector<std::string_view>& ignoredBy = ignoredBy_; // the feature an ignored label above gives
    ignoredBy.assign(count, {});
    for (std::size_t i = static_cast<std::size_t>(root_); i < count; ++i) {
        const Node& n = in.nodes[i];
        const Info& self = info_[i];
        const bool isRoot = static_cast<int>(i) == root_;
        if (self.empty || (!isRoot && (n.parent < 0 || outIndex[static_cast<std::size_t>(n.parent)] < 0)))
            continue;
        // A phrase passes its ignored mark down to everything below it. A matching label of the
        // node's own replaces the inherited one, and if several lines match, the last wins.
        if (!isRoot)
            ignoredBy[i] = ignoredBy[static_cast<std::size_t>(n.parent)];
        for (const auto& [labels, feature] : table_.ignoreLabels)
            if (labels.HasId(self.labelId))
                ignoredBy[i] = feature;

        // Must be read before the node is added, so that it is the new node's own index.
        outIndex[i] = static_cast<int>(out.nodes.size());
        OutNode& node = out.nodes.emplace_back();
        node.function = self.function;
        node.category = self.category;
        node.line = n.line;
        // The three lists are joined without duplicates: the node's own rules first, then its tags
        // or its trace, then what its children gave it.
        add_features(node.features, self.features);
        add_features(node.features, self.tagFeatures);
        add_features(node.features, self.parentFeatures);
        if (self.coordinated && !table_.coordinationFeature.empty())
            add_features(node.features, std::initializer_list<std::string_view>{table_.coordinationFeature});
        if (!ignoredBy[i].empty())
            add_features(node.features, std::initializer_list<std::string_view>{ignoredBy[i]});
        if (n.preterminal) {
            node.word = encoder_.Encode(n.word);
            node.hasWord = true;
            ++stats.words;
        }
        // The parent is reached by index, not by a kept reference, as adding nodes may move them
        // all. Children are appended in input order because the nodes are visited in that order.
        if (!isRoot)
            out.nodes[static_cast<std::size_t>(outIndex[static_cast<std::size_t>(n.parent)])]
                .children.push_back(outIndex[i]);
    }
    // Reached only by converted trees, so the elements of a tree found wholly empty are not in
    // these sums.
    ++stats.trees;
    stats.nodes += out.nodes.size();
    stats.emptyElements += emptyElements;
    stats.leftEmpty += leftEmpty;
    return true;
}

} // namespace penn
