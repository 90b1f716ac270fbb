// analysis.cpp: the features of verbs, verb phrases, clauses and phrases that
// follow from the converted tree as a whole (see convert.h, "Analysis").
//
// The table gives every node its category, its function and the features its
// own label and words decide. What a linguist reads off the whole tree comes
// here, once functions are known: the transitivity of a verb from the
// complements it has, voice and the auxiliaries of a verb group, the form
// (tense) of a clause from its first verb, imperatives, where the subject
// stands, the position and degree of adjective phrases, the kind of adverb
// phrases, appositions, and the phrases of a broken-off unit that lack their
// head or complement. The names are those of the sample's grammar.
#include "tools/penn_convert/convert.h"

#include <algorithm>
#include <initializer_list>

namespace penn {

namespace {

constexpr std::string_view kForms[] = {"pres", "past", "subjun", "imp", "infin", "ingp", "edp", "-v"};
constexpr std::string_view kAspects[] = {"modal", "perf", "prog", "do", "let"};
constexpr std::string_view kSubjectPlaces[] = {"preod", "preoi", "precs", "preco", "prepc",
                                               "extsu", "-su",   "red",   "presu"};
constexpr std::string_view kAdverbTypes[] = {"ge",    "add", "excl", "inten", "partic",
                                             "phras", "rel", "wh",   "nom",   "neg"};
constexpr std::string_view kGrades[] = {"comp", "sup"};
constexpr std::string_view kDegrees[] = {"ge", "comp", "sup"};
constexpr std::string_view kContractions[] = {"encl", "neg"};
constexpr std::string_view kTransitivity[] = {"intr", "montr", "dimontr", "ditr", "cxtr", "trans", "cop"};
constexpr std::string_view kVoices[] = {"act", "pass"};
constexpr std::string_view kMeanings[] = {"tmp", "loc", "dir", "mnr",   "prp",
                                          "ext", "bnf", "dtv", "agent", "clr"};
constexpr std::string_view kAuxTypes[] = {"modal", "perf", "prog", "pass", "do", "let", "semi", "semip"};

bool is_any(std::string_view name, std::initializer_list<std::string_view> names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

// Whether a word is one of these (ASCII case ignored).
bool Converter::WordIs(int node, std::initializer_list<std::string_view> words) const
{
    const std::string_view word = tree_->nodes[static_cast<std::size_t>(node)].word;
    for (std::string_view wanted : words) {
        bool same = wanted.size() == word.size();
        for (std::size_t i = 0; same && i < word.size(); ++i)
            same = wanted[i] == ((word[i] >= 'A' && word[i] <= 'Z') ? word[i] - 'A' + 'a' : word[i]);
        if (same)
            return true;
    }
    return false;
}

std::string_view Converter::FeatureOf(int node, const std::string_view* names, std::size_t count) const
{
    const Info& self = info_[static_cast<std::size_t>(node)];
    for (const std::vector<std::string_view>* list :
         {&self.features, &self.tagFeatures, &self.parentFeatures})
        for (std::string_view f : *list)
            if (std::find(names, names + count, f) != names + count)
                return f;
    return {};
}

bool Converter::HasFeature(int node, std::string_view feature) const
{
    return !FeatureOf(node, &feature, 1).empty();
}

void Converter::AddFeature(int node, std::string_view feature)
{
    if (feature.empty() || HasFeature(node, feature))
        return;
    info_[static_cast<std::size_t>(node)].features.push_back(feature);
}

void Converter::ReplaceFeature(int node, std::string_view from, std::string_view to)
{
    for (std::string_view& f : info_[static_cast<std::size_t>(node)].features)
        if (f == from) {
            f = to;
            return;
        }
    AddFeature(node, to);
}

// The form of a verb word, or "infin" for the infinitive marker.
std::string_view Converter::FormOf(int node) const
{
    const Info& self = info_[static_cast<std::size_t>(node)];
    if (self.category == "PRTCL")
        return HasFeature(node, "to") ? std::string_view("infin") : std::string_view();
    return FeatureOf(node, kForms, std::size(kForms));
}

// The clause a verb phrase belongs to: up through verb phrases and predicate
// groups; -1 when there is none.
int Converter::ClauseOf(int node) const
{
    int up = node;
    for (int depth = 0; up >= 0 && depth < 256; ++depth) {
        const std::string_view category = info_[static_cast<std::size_t>(up)].category;
        if (up != node && category == "CL")
            return up;
        if (up != node && category != "VP" && category != "PREDEL")
            return -1;
        up = up == root_ ? -1 : tree_->nodes[static_cast<std::size_t>(up)].parent;
    }
    return -1;
}

// The wh-phrase that opens the clause holding a clause body (the element of a
// relative clause or a wh-question), and the body's parent; -1 when none.
int Converter::WhPhraseOf(int body, int* outer) const
{
    if (body == root_ || info_[static_cast<std::size_t>(body)].function != "ELE")
        return -1;
    const int parent = tree_->nodes[static_cast<std::size_t>(body)].parent;
    if (parent < 0 || info_[static_cast<std::size_t>(parent)].category != "CL")
        return -1;
    if (outer)
        *outer = parent;
    for (int kid : info_[static_cast<std::size_t>(parent)].kids) {
        if (kid == body)
            break;
        if (HasFeature(kid, "wh") && info_[static_cast<std::size_t>(kid)].category != "ADV")
            return kid;
    }
    return -1;
}

int Converter::SubjectOf(int clause) const
{
    for (int kid : info_[static_cast<std::size_t>(clause)].kids)
        if (is_any(info_[static_cast<std::size_t>(kid)].function, {"SU", "PRSU"}))
            return kid;
    return -1;
}

// The transitivity of the verb whose complements are the children of
// `holder` (its verb phrase, or a clause whose operator is the main verb).
std::string_view Converter::Transitivity(int holder, bool passive) const
{
    bool od = false, oi = false, cs = false, co = false, ct = false, stranded = false;
    // The verb's complements: those of its verb phrase, and those its clause
    // holds before or after it (a quotation put first, a fronted complement).
    std::vector<int> complements = info_[static_cast<std::size_t>(holder)].kids;
    const int clause = info_[static_cast<std::size_t>(holder)].category == "CL" ? holder : ClauseOf(holder);
    if (clause >= 0 && clause != holder)
        for (int kid : info_[static_cast<std::size_t>(clause)].kids)
            if (info_[static_cast<std::size_t>(kid)].category != "VP")
                complements.push_back(kid);
    for (int kid : complements) {
        const std::string_view f = info_[static_cast<std::size_t>(kid)].function;
        od = od || is_any(f, {"OD", "PROD", "NOOD"});
        oi = oi || f == "OI";
        cs = cs || f == "CS";
        co = co || f == "CO";
        ct = ct || f == "CT";
        if (info_[static_cast<std::size_t>(kid)].category == "PP")
            for (int p : info_[static_cast<std::size_t>(kid)].kids)
                stranded = stranded || info_[static_cast<std::size_t>(p)].function == "PS";
    }
    // A complement that a relative or wh-phrase has taken to the front of the
    // clause ("the camera that she kept", "what is it called"), or the gap of
    // a relative clause without a relative word ("the book I read").
    int outer = -1;
    const int wh = clause >= 0 ? WhPhraseOf(clause, &outer) : -1;
    if (wh >= 0) {
        const std::string_view f = info_[static_cast<std::size_t>(wh)].function;
        od = od || f == "OD";
        oi = oi || f == "OI";
        cs = cs || f == "CS";
    } else if (clause >= 0 && !od && !cs && !stranded && SubjectOf(clause) >= 0) {
        const int relative = outer >= 0 ? outer : clause;
        if (HasFeature(relative, "zrel") && !HeadIsAdverbialNoun(relative))
            od = true;
    }
    if (passive)
        return cs ? "cxtr" : ct ? "trans" : (od || oi) ? "ditr" : "montr";
    const std::string_view found = ct           ? "trans"
                                   : co         ? "cxtr"
                                   : (oi && od) ? "ditr"
                                   : oi         ? "dimontr"
                                   : od         ? "montr"
                                   : cs         ? "cop"
                                                : "intr";
    // Be without a complement stands for one left out ("It is , but ..."):
    // the tree does not say what it links, unless it is existential.
    if (found == "intr" && clause >= 0 && !HasFeature(clause, "exist")) {
        const LabelSet* be = table_.NamedSet("be");
        const int verb = MainVerbOf(clause);
        if (be && verb >= 0 && WordIn(verb, *be))
            return {};
    }
    return found;
}

// Whether the noun a relative clause modifies is one of the table's set
// "adverbialnoun" (the day we met, the way she said it): its gap is then an
// adverbial, not an object.
bool Converter::HeadIsAdverbialNoun(int relative) const
{
    const LabelSet* nouns = table_.NamedSet("adverbialnoun");
    if (!nouns || relative == root_)
        return false;
    const int np = tree_->nodes[static_cast<std::size_t>(relative)].parent;
    if (np < 0)
        return false;
    for (int kid : info_[static_cast<std::size_t>(np)].kids) {
        if (kid == relative)
            break;
        int head = kid;
        for (int depth = 0;
             depth < 8 && head >= 0 && !tree_->nodes[static_cast<std::size_t>(head)].preterminal; ++depth)
            head = info_[static_cast<std::size_t>(head)].head;
        if (head >= 0 && WordIn(head, *nouns))
            return true;
    }
    return false;
}

// A clause put after the verb for the subject "it" stands in for
// ("It is possible that both changes help", "It takes two of them to lift
// it", "It is widely accepted that sleep plays a role"): after be and its
// complement, after seem or appear, after take and its object, and after a
// passive verb. The clause is the notional subject, "it" the provisional one.
void Converter::MarkExtraposedSubject(int vp, int verb, bool passive)
{
    const int clause = info_[static_cast<std::size_t>(vp)].category == "CL" ? vp : ClauseOf(vp);
    const int subject = clause >= 0 ? SubjectOf(clause) : -1;
    if (subject < 0 || info_[static_cast<std::size_t>(subject)].kids.size() != 1)
        return;
    const int it = info_[static_cast<std::size_t>(subject)].kids.front();
    const Node& pronoun = tree_->nodes[static_cast<std::size_t>(it)];
    if (!pronoun.preterminal || !WordIs(it, {"it"}))
        return;
    const LabelSet* be = table_.NamedSet("be");
    const bool isBe = be && WordIn(verb, *be);
    const bool seem = WordIs(verb, {"seem", "seems", "seemed", "appear", "appears", "appeared"});
    const bool take = WordIs(verb, {"take", "takes", "took", "taking", "taken"});
    bool complement = false;
    int wh = -1;
    if (clause >= 0 && (wh = WhPhraseOf(clause, nullptr)) >= 0)
        complement = info_[static_cast<std::size_t>(wh)].function == "CS";
    const std::vector<int>& kids = info_[static_cast<std::size_t>(vp)].kids;
    for (std::size_t k = 0; k < kids.size(); ++k) {
        Info& kid = info_[static_cast<std::size_t>(kids[k])];
        if (kid.function == "CS" || (take && kid.function == "OD" && kid.category == "NP"))
            complement = true;
        if (kid.category != "CL" || !is_any(kid.function, {"OD", "A", "CT"}) || kid.functionFromTags ||
            (k > 0 && info_[static_cast<std::size_t>(kids[k - 1])].punct))
            continue;
        const bool infinitive = HasFeature(kids[k], "infin");
        const bool that = is_any(LabelOf(kids[k]), {"SBAR"}) && !HasFeature(kids[k], "rel") &&
                          (HasFeature(kids[k], "zsub") || WordIs(FirstWord(kids[k]), {"that", "whether"}));
        const bool fits = ((isBe && complement) || (take && complement && infinitive) || (seem && that) ||
                           (passive && that)) &&
                          (infinitive || that);
        if (!fits)
            continue;
        kid.function = "NOSU";
        info_[static_cast<std::size_t>(subject)].function = "PRSU";
        ReplaceFeature(it, "pers", "antit");
        if (FeatureOf(clause, kSubjectPlaces, std::size(kSubjectPlaces)).empty())
            AddFeature(clause, "extsu");
        return;
    }
}

// A clause put after the object complement for the object "it" stands in
// for ("may make it hard for you to leave"): the clause is the notional
// object, "it" the provisional one.
void Converter::MarkExtraposedObject(int vp)
{
    int object = -1, complement = -1;
    for (int kid : info_[static_cast<std::size_t>(vp)].kids) {
        Info& k = info_[static_cast<std::size_t>(kid)];
        if (k.function == "OD" && k.category == "NP" && k.kids.size() == 1 &&
            tree_->nodes[static_cast<std::size_t>(k.kids.front())].preterminal &&
            WordIs(k.kids.front(), {"it"}))
            object = kid;
        else if (object >= 0 && k.function == "CO")
            complement = kid;
        else if (object >= 0 && complement >= 0 && k.category == "CL" && !k.functionFromTags &&
                 is_any(k.function, {"A", "OD", "CT"}) &&
                 (HasFeature(kid, "infin") || WordIs(FirstWord(kid), {"for", "that"}))) {
            k.function = "NOOD";
            info_[static_cast<std::size_t>(object)].function = "PROD";
            ReplaceFeature(info_[static_cast<std::size_t>(object)].kids.front(), "pers", "antit");
            const int clause = ClauseOf(vp);
            if (clause >= 0)
                AddFeature(clause, "extod");
            return;
        }
    }
}

// In a passive verb phrase an infinitive clause is the transitive complement
// the active verb had after its object ("residents are asked to check"), a
// noun phrase after a verb of naming the subject's complement ("someone
// called George"), and a by-phrase names the agent.
void Converter::MarkPassiveComplements(int vp, int verb)
{
    const LabelSet* naming = table_.NamedSet("namingverb");
    const bool names = naming && verb >= 0 && WordIn(verb, *naming);
    for (int kid : info_[static_cast<std::size_t>(vp)].kids) {
        Info& k = info_[static_cast<std::size_t>(kid)];
        if (k.function == "OD" && k.category == "CL" && HasFeature(kid, "infin"))
            k.function = "CT";
        else if (k.function == "OD" && k.category == "NP" && names && !k.functionFromTags)
            k.function = "CS";
        else if (k.function == "A" && k.category == "PP" && !k.functionFromTags) {
            const int first = FirstWord(kid);
            if (WordIs(first, {"by"}) && FeatureOf(kid, kMeanings, std::size(kMeanings)).empty())
                AddFeature(kid, "agent");
        }
    }
}

// A verb phrase (or predicate group) and the verb phrases inside it: `above`
// holds the auxiliaries of the verb group above it (the operator of a
// question, the auxiliaries of the verb phrases that hold this one).
void Converter::AnalyseVerbPhrase(int vp, const std::vector<std::string_view>& above)
{
    Group& g = groups_[static_cast<std::size_t>(vp)];
    g = Group{};
    const Info& self = info_[static_cast<std::size_t>(vp)];
    std::vector<std::string_view> auxiliaries = above;
    int first = -1, main = -1;
    for (int kid : self.kids) {
        const Info& k = info_[static_cast<std::size_t>(kid)];
        if (k.category == "V" || k.category == "AUX" || k.category == "PRTCL") {
            if (first < 0)
                first = kid;
            if (k.category == "AUX") {
                const std::string_view type = FeatureOf(kid, kAuxTypes, std::size(kAuxTypes));
                if (!type.empty())
                    auxiliaries.push_back(type);
            }
            if (k.category == "V" && k.function == "MVB" && main < 0)
                main = kid;
        }
    }
    std::vector<int> inner;
    for (int kid : self.kids) {
        const Info& k = info_[static_cast<std::size_t>(kid)];
        if ((k.category == "VP" || k.category == "PREDEL") && k.function != "PUNCT") {
            AnalyseVerbPhrase(kid, auxiliaries);
            inner.push_back(kid);
        }
    }
    const bool passive = std::find(auxiliaries.begin(), auxiliaries.end(), "pass") != auxiliaries.end();
    // Coordinated verbs without a verb phrase each ("stolen or damaged") share
    // the complements.
    std::vector<int> mains;
    if (main >= 0)
        mains.push_back(main);
    else if (inner.empty())
        for (int kid : self.kids)
            if (info_[static_cast<std::size_t>(kid)].category == "V" &&
                info_[static_cast<std::size_t>(kid)].conjoin)
                mains.push_back(kid);
    // A semi-auxiliary: the verb of the table's set "semiaux" before a
    // to-infinitive it takes ("has to book him", "is going to rain"); let
    // before "'s" or "us" ("let 's go") makes a periphrasis.
    const LabelSet* semi = table_.NamedSet("semiaux");
    for (int kid : self.kids) {
        if (main < 0 || info_[static_cast<std::size_t>(kid)].category != "CL" ||
            !is_any(info_[static_cast<std::size_t>(kid)].function, {"OD", "CT"}))
            continue;
        if (semi && WordIn(main, *semi) && HasFeature(kid, "infin"))
            g.aspects.push_back("semi");
        const int subject = SubjectOf(kid);
        if (WordIs(main, {"let"}) && subject >= 0 && WordIs(FirstWord(subject), {"'s", "us"}))
            g.aspects.push_back("let");
    }
    if (!mains.empty()) {
        MarkExtraposedSubject(vp, mains.front(), passive);
        MarkExtraposedObject(vp);
        if (passive)
            MarkPassiveComplements(vp, mains.front());
        g.transitivity = Transitivity(vp, passive);
        g.voice = passive ? "pass" : "act";
        for (int verb : mains)
            AddFeature(verb, g.transitivity);
    } else if (!inner.empty()) {
        // One inner phrase, or conjoins that agree.
        g.transitivity = groups_[static_cast<std::size_t>(inner[0])].transitivity;
        g.voice = groups_[static_cast<std::size_t>(inner[0])].voice;
        for (int k : inner) {
            if (groups_[static_cast<std::size_t>(k)].transitivity != g.transitivity)
                g.transitivity = {};
            if (groups_[static_cast<std::size_t>(k)].voice != g.voice)
                g.voice = {};
        }
    }
    g.first = first >= 0 ? first : inner.empty() ? -1 : groups_[static_cast<std::size_t>(inner[0])].first;
    g.form = g.first >= 0 ? FormOf(g.first) : std::string_view();
    if (inner.size() == 1)
        for (std::string_view aspect : groups_[static_cast<std::size_t>(inner[0])].aspects)
            if (std::find(g.aspects.begin(), g.aspects.end(), aspect) == g.aspects.end())
                g.aspects.push_back(aspect);
    for (int kid : self.kids)
        if (info_[static_cast<std::size_t>(kid)].category == "AUX") {
            const std::string_view type = FeatureOf(kid, kAuxTypes, std::size(kAuxTypes));
            if (std::find(std::begin(kAspects), std::end(kAspects), type) != std::end(kAspects) &&
                std::find(g.aspects.begin(), g.aspects.end(), type) == g.aspects.end())
                g.aspects.push_back(type);
        }
    if (self.category != "VP")
        return;
    AddFeature(vp, g.transitivity);
    AddFeature(vp, g.form);
    for (std::string_view aspect : g.aspects)
        AddFeature(vp, aspect);
    AddFeature(vp, g.voice);
    if (first >= 0)
        AddFeature(vp, FeatureOf(first, kContractions, std::size(kContractions)));
}

void Converter::AnalyseClause(int clause)
{
    const Info& self = info_[static_cast<std::size_t>(clause)];
    const std::string_view label = LabelOf(clause);
    std::vector<int> operators;
    int vp = -1, body = -1, wh = -1;
    for (int kid : self.kids) {
        const Info& k = info_[static_cast<std::size_t>(kid)];
        if (k.category == "V" || k.category == "AUX")
            operators.push_back(kid);
        else if ((k.category == "VP" || k.category == "PREDEL") && vp < 0 &&
                 is_any(k.function, {"VB", "PREDGP"}))
            vp = kid;
        else if (k.category == "CL" && k.function == "ELE" && body < 0)
            body = kid;
        else if (HasFeature(kid, "wh") && wh < 0 && k.category != "ADV")
            wh = kid;
    }
    const bool hasForm = !FeatureOf(clause, kForms, std::size(kForms)).empty();
    const bool hasPlace = !FeatureOf(clause, kSubjectPlaces, std::size(kSubjectPlaces)).empty();

    // A reduced relative ("the changes described here") is a verb phrase of
    // its own: an -ed participle there is passive.
    if (label == "VP") {
        if (operators.empty())
            return;
        const int verb = operators.front();
        const bool passive = FormOf(verb) == "edp";
        if (passive)
            MarkPassiveComplements(clause, verb);
        const std::string_view transitivity = Transitivity(clause, passive);
        AddFeature(verb, transitivity);
        AddFeature(clause, transitivity);
        AddFeature(clause, passive ? "pass" : "act");
        if (!hasForm)
            AddFeature(clause, FormOf(verb));
        if (!hasPlace && SubjectOf(clause) < 0)
            AddFeature(clause, "-su");
        return;
    }

    // A subordinator before a unit without a verb ("If so , ...") makes a
    // verbless clause.
    if (body < 0 && label == "SBAR" && FeatureOf(clause, kForms, std::size(kForms)).empty()) {
        bool verbless = false;
        for (int kid : self.kids)
            verbless = verbless || (info_[static_cast<std::size_t>(kid)].category == "NONCL" &&
                                    info_[static_cast<std::size_t>(kid)].function == "ELE");
        if (verbless)
            AddFeature(clause, "-v");
    }
    // The wh-word of a dependent question is interrogative, not relative
    // ("told nobody where he was", "know who Jim was"); after a verb that
    // asks, "what" too ("asked her what she wanted").
    if (label == "SBAR" && wh >= 0 && !HasFeature(clause, "rel") && !HasFeature(clause, "indrel")) {
        const LabelSet* asking = table_.NamedSet("askverb");
        int verb = -1;
        if (self.function == "OD" && clause != root_) {
            const int up = tree_->nodes[static_cast<std::size_t>(clause)].parent;
            for (int kid : info_[static_cast<std::size_t>(up)].kids)
                if (info_[static_cast<std::size_t>(kid)].category == "V" && verb < 0)
                    verb = kid;
        }
        const bool question = verb >= 0 && asking && WordIn(verb, *asking);
        for (int word = wh; word >= 0 && !tree_->nodes[static_cast<std::size_t>(word)].preterminal;) {
            int next = -1;
            for (int kid : info_[static_cast<std::size_t>(word)].kids) {
                const Info& k = info_[static_cast<std::size_t>(kid)];
                if (k.category == "ADV" && HasFeature(kid, "rel"))
                    ReplaceFeature(kid, "rel", "wh");
                else if (k.category == "PRON" && HasFeature(kid, "rel"))
                    ReplaceFeature(kid, "rel", "inter");
                else if (k.category == "PRON" && question && HasFeature(kid, "nom"))
                    ReplaceFeature(kid, "nom", "inter");
                if (!tree_->nodes[static_cast<std::size_t>(kid)].preterminal && next < 0)
                    next = kid;
            }
            word = next;
        }
    }
    // A clause around a clause (a subordinate clause, a wh-question) reads its
    // verb features off the clause inside it.
    if (body >= 0) {
        for (const auto& [names, count] :
             {std::pair{kForms, std::size(kForms)}, std::pair{kTransitivity, std::size(kTransitivity)}})
            if (FeatureOf(clause, names, count).empty())
                AddFeature(clause, FeatureOf(body, names, count));
        AddFeature(clause, FeatureOf(body, kVoices, std::size(kVoices)));
        // Where a wh-question's subject stands: after its fronted wh-phrase.
        if (wh >= 0 && !hasPlace && label == "SBARQ" && SubjectOf(body) >= 0) {
            const std::string_view f = info_[static_cast<std::size_t>(wh)].function;
            AddFeature(clause, f == "OD"   ? "preod"
                               : f == "OI" ? "preoi"
                               : f == "CS" ? "precs"
                               : f == "PC" ? "prepc"
                                           : "presu");
        }
        return;
    }

    std::vector<std::string_view> auxiliaries;
    for (int op : operators) {
        const std::string_view type = FeatureOf(op, kAuxTypes, std::size(kAuxTypes));
        if (!type.empty())
            auxiliaries.push_back(type);
    }
    std::string_view transitivity, voice, form;
    int firstVerb = -1;
    if (vp >= 0) {
        // The verb phrase was analysed with the clause's operator above it.
        const Group& g = groups_[static_cast<std::size_t>(vp)];
        transitivity = g.transitivity;
        voice = g.voice;
        firstVerb = g.first;
    }
    // The operator of a question or an inversion that is its own main verb
    // ("Is it good ?"): the clause holds its complements.
    int mainOperator = -1;
    for (int op : operators)
        if (info_[static_cast<std::size_t>(op)].category == "V")
            mainOperator = op;
    // The operator of a tag question stands for the verb group it repeats:
    // it has no complements of its own to decide its transitivity.
    if (vp < 0 && mainOperator >= 0 && !HasFeature(clause, "red")) {
        MarkExtraposedSubject(clause, mainOperator, false);
        transitivity = Transitivity(clause, false);
        voice = "act";
        AddFeature(mainOperator, transitivity);
    }
    if (!operators.empty())
        firstVerb = operators.front();
    if (firstVerb >= 0)
        form = FormOf(firstVerb);

    const int subject = SubjectOf(clause);
    // An imperative: a clause of its own without a subject whose verb group
    // opens with a base form ("Always wipe the plate", "Do n't touch it").
    // (A clause that a verb takes is a bare infinitive: "help carry it".)
    const int parent = clause == root_ ? -1 : tree_->nodes[static_cast<std::size_t>(clause)].parent;
    const bool independent = parent < 0 || info_[static_cast<std::size_t>(parent)].category != "VP";
    if (label == "S" && independent && subject < 0 && vp >= 0 && operators.empty() && form == "infin" &&
        tree_->nodes[static_cast<std::size_t>(firstVerb)].label.category == "VB") {
        form = "imp";
        MarkImperative(vp);
    }
    if (!hasForm && !form.empty())
        AddFeature(clause, form);
    AddFeature(clause, transitivity);
    AddFeature(clause, voice);

    if (hasPlace || (vp < 0 && mainOperator < 0 && operators.empty()))
        return;
    if (subject >= 0) {
        // The first clause element before the subject.
        for (int kid : self.kids) {
            if (kid == subject)
                break;
            const std::string_view f = info_[static_cast<std::size_t>(kid)].function;
            const std::string_view place = f == "OD"   ? "preod"
                                           : f == "OI" ? "preoi"
                                           : f == "CS" ? "precs"
                                           : f == "CO" ? "preco"
                                           : f == "PC" ? "prepc"
                                           : f == "A"  ? "presu"
                                                       : "";
            if (!place.empty()) {
                AddFeature(clause, place);
                break;
            }
        }
        return;
    }
    // No subject of its own: unless the relative or wh-word before it is
    // the subject ("a shop that sold hats", "Who called ?").
    const int opener = WhPhraseOf(clause, nullptr);
    if (opener < 0 || info_[static_cast<std::size_t>(opener)].function != "SU")
        AddFeature(clause, "-su");
}

// The verb group of an imperative clause: its first verb phrase(s) and their
// first verbs take the imperative for the base form.
void Converter::MarkImperative(int vp)
{
    const Info& self = info_[static_cast<std::size_t>(vp)];
    if (self.category == "PREDEL") {
        for (int kid : self.kids)
            if (info_[static_cast<std::size_t>(kid)].category == "VP")
                MarkImperative(kid);
        return;
    }
    const int first = groups_[static_cast<std::size_t>(vp)].first;
    if (first < 0 || FormOf(first) != "infin" || info_[static_cast<std::size_t>(first)].category == "PRTCL")
        return;
    ReplaceFeature(first, "infin", "imp");
    ReplaceFeature(vp, "infin", "imp");
}

void Converter::AnalysePhrase(int node)
{
    const Info& self = info_[static_cast<std::size_t>(node)];
    int head = -1;
    for (int kid : self.kids)
        if (is_any(info_[static_cast<std::size_t>(kid)].function, {"AJHD", "AVHD"}) && head < 0)
            head = kid;
    if (self.category == "AJP") {
        const std::string_view f = self.function;
        AddFeature(node, f == "NPPR"                     ? "attru"
                         : f == "NPPO"                   ? "attrd"
                         : is_any(f, {"CS", "CO", "CT"}) ? "prd"
                         : f == "DEFUNC"                 ? "attribute"
                                                         : "");
        if (head >= 0 && FeatureOf(node, kDegrees, std::size(kDegrees)).empty())
            AddFeature(node, FeatureOf(head, kDegrees, std::size(kDegrees)));
    } else if (self.category == "AVP" && head >= 0) {
        if (FeatureOf(node, kAdverbTypes, std::size(kAdverbTypes)).empty())
            AddFeature(node, FeatureOf(head, kAdverbTypes, std::size(kAdverbTypes)));
        if (FeatureOf(node, kGrades, std::size(kGrades)).empty())
            AddFeature(node, FeatureOf(head, kGrades, std::size(kGrades)));
    } else if (self.category == "NP" && self.function == "NPPO" && node != root_) {
        // An apposition: a noun phrase after its anchor, set off by a mark.
        const std::vector<int>& siblings =
            info_[static_cast<std::size_t>(tree_->nodes[static_cast<std::size_t>(node)].parent)].kids;
        bool mark = false;
        for (int sibling : siblings)
            if (info_[static_cast<std::size_t>(sibling)].conjoin ||
                info_[static_cast<std::size_t>(sibling)].coordinator ||
                info_[static_cast<std::size_t>(sibling)].function == "CJ")
                return; // a list, not an apposition
        for (auto at = std::find(siblings.begin(), siblings.end(), node); at != siblings.begin();) {
            const Info& before = info_[static_cast<std::size_t>(*--at)];
            if (before.punct) {
                mark = true;
                continue;
            }
            if (mark && before.function == "NPHD" && before.category == "NP")
                AddFeature(node, "appos");
            break;
        }
    }
}

// Whether the word after a node, pauses passed over, is a dash: the unit
// broke off there.
bool Converter::BrokenOffAfter(int node) const
{
    int last = node;
    while (!tree_->nodes[static_cast<std::size_t>(last)].preterminal &&
           !info_[static_cast<std::size_t>(last)].kids.empty())
        last = info_[static_cast<std::size_t>(last)].kids.back();
    for (std::size_t i = static_cast<std::size_t>(last) + 1; i < tree_->nodes.size(); ++i) {
        const Node& n = tree_->nodes[i];
        if (!n.preterminal || info_[i].empty || n.label.category == "PAUSE")
            continue;
        return n.word == "--";
    }
    return false;
}

// The phrases of a broken-off unit that lack their complement: a preposition
// or "to" before a dash ("Walsh to --"), a coordination that stops at its
// coordinator ("a book , or a plant , or"); and every phrase that ends in
// such a phrase.
void Converter::MarkIncomplete(int node)
{
    const Info& self = info_[static_cast<std::size_t>(node)];
    std::vector<int> content;
    for (int kid : self.kids)
        if (!info_[static_cast<std::size_t>(kid)].punct)
            content.push_back(kid);
    if (content.empty() || self.category == "CONJUNC")
        return;
    bool incomplete = false;
    if (self.category == "PP") {
        bool complement = false;
        for (int kid : content)
            complement = complement || !tree_->nodes[static_cast<std::size_t>(kid)].preterminal;
        if (!complement && BrokenOffAfter(node)) {
            incomplete = true;
            for (int kid : content)
                if (info_[static_cast<std::size_t>(kid)].function == "PS")
                    info_[static_cast<std::size_t>(kid)].function = "P";
        }
    } else if (self.category == "VP") {
        incomplete = content.size() == 1 && info_[static_cast<std::size_t>(content[0])].category == "PRTCL" &&
                     BrokenOffAfter(node);
    }
    const Info& last = info_[static_cast<std::size_t>(content.back())];
    incomplete = incomplete || (content.size() > 1 && (last.coordinator || last.function == "COOR"));
    // Up through the phrases this one ends.
    for (int at = node; incomplete && at >= 0;) {
        if (is_any(info_[static_cast<std::size_t>(at)].category,
                   {"CL", "NONCL", "PREDEL", "VP", "NP", "AJP", "AVP", "PP", "DTP"}))
            AddFeature(at, "incomp");
        if (at == root_)
            break;
        const int parent = tree_->nodes[static_cast<std::size_t>(at)].parent;
        int lastContent = -1;
        for (int kid : info_[static_cast<std::size_t>(parent)].kids)
            if (!info_[static_cast<std::size_t>(kid)].punct)
                lastContent = kid;
        if (lastContent != at)
            break;
        at = parent;
    }
}

// The main verb of a clause body: the operator that is its own main verb
// ("Which street is it on ?"), else the main verb of its verb phrase.
int Converter::MainVerbOf(int clause) const
{
    int vp = -1;
    for (int kid : info_[static_cast<std::size_t>(clause)].kids) {
        const Info& k = info_[static_cast<std::size_t>(kid)];
        if (k.category == "V" && k.function != "CJ" && vp < 0)
            return kid;
        if (k.category == "VP" && k.function == "VB" && vp < 0)
            vp = kid;
    }
    for (int depth = 0; vp >= 0 && depth < 64; ++depth) {
        int inner = -1;
        for (int kid : info_[static_cast<std::size_t>(vp)].kids) {
            const Info& k = info_[static_cast<std::size_t>(kid)];
            if (k.category == "V" && k.function == "MVB")
                return kid;
            if (k.category == "VP" && k.function == "VB" && inner < 0)
                inner = kid;
        }
        vp = inner;
    }
    return -1;
}

// Whether a clause's verb group leaves a preposition stranded ("what she was
// looking at"): the fronted wh-phrase is then its complement.
bool Converter::HasStrandedPreposition(int clause) const
{
    std::vector<int> holders{clause};
    for (std::size_t h = 0; h < holders.size() && h < 64; ++h)
        for (int kid : info_[static_cast<std::size_t>(holders[h])].kids) {
            const Info& k = info_[static_cast<std::size_t>(kid)];
            if (k.category == "VP" && is_any(k.function, {"VB", "CJ"}))
                holders.push_back(kid);
            if (k.category == "PP")
                for (int p : k.kids)
                    if (info_[static_cast<std::size_t>(p)].function == "PS")
                        return true;
        }
    return false;
}

// The function of a fronted wh-phrase the positions took for an object: the
// complement of a stranded preposition ("Which street is it on ?"), the
// subject complement of be ("Who was the best rower ?").
void Converter::SettleWhPhrase(int clause)
{
    int body = -1, wh = -1;
    for (int kid : info_[static_cast<std::size_t>(clause)].kids) {
        const Info& k = info_[static_cast<std::size_t>(kid)];
        if (k.category == "CL" && k.function == "ELE" && body < 0)
            body = kid;
        else if (HasFeature(kid, "wh") && k.category != "ADV" && wh < 0 && body < 0)
            wh = kid;
    }
    if (body < 0 || wh < 0 || info_[static_cast<std::size_t>(wh)].functionFromTags)
        return;
    Info& w = info_[static_cast<std::size_t>(wh)];
    const LabelSet* be = table_.NamedSet("be");
    const int verb = MainVerbOf(body);
    const bool isBe = be && verb >= 0 && WordIn(verb, *be);
    if (w.category == "NP" && w.function == "OD") {
        if (HasStrandedPreposition(body))
            w.function = "PC";
        else if (isBe)
            w.function = "CS";
        return;
    }
    // A wh-adverbial of a question whose be has no complement is that
    // complement ("Where are you ?", "told nobody where he was").
    const bool question =
        LabelOf(clause) == "SBARQ" || (LabelOf(clause) == "SBAR" && !HasFeature(clause, "rel"));
    if (!question || w.function != "A" || !isBe || HasFeature(body, "exist"))
        return;
    std::vector<int> holders{body};
    for (std::size_t h = 0; h < holders.size() && h < 64; ++h)
        for (int kid : info_[static_cast<std::size_t>(holders[h])].kids) {
            const Info& k = info_[static_cast<std::size_t>(kid)];
            if (k.category == "VP" && k.function == "VB")
                holders.push_back(kid);
            if (is_any(k.function, {"CS", "OD", "NOSU", "CO"}) || (k.category == "PP" && k.function == "A") ||
                (k.category == "AVP" && k.function == "A"))
                return;
        }
    w.function = "CS";
}

void Converter::Analyse()
{
    const std::size_t count = tree_->nodes.size();
    if (groups_.size() < count)
        groups_.resize(count);
    for (std::size_t i = static_cast<std::size_t>(root_); i < count; ++i)
        if (!info_[i].empty && info_[i].category == "CL")
            SettleWhPhrase(static_cast<int>(i));
    // Verb groups first, from the verb phrases of each clause or phrase down.
    for (std::size_t i = static_cast<std::size_t>(root_); i < count; ++i) {
        const Info& self = info_[i];
        if (self.empty || (self.category != "VP" && self.category != "PREDEL"))
            continue;
        const int parent = static_cast<int>(i) == root_ ? -1 : tree_->nodes[i].parent;
        const std::string_view up = parent >= 0 ? info_[static_cast<std::size_t>(parent)].category : "";
        if (up == "VP" || up == "PREDEL")
            continue;
        std::vector<std::string_view> above;
        if (up == "CL")
            for (int kid : info_[static_cast<std::size_t>(parent)].kids)
                if (info_[static_cast<std::size_t>(kid)].category == "AUX")
                    above.push_back(FeatureOf(kid, kAuxTypes, std::size(kAuxTypes)));
        // The conjoins of a reduced relative ("each one covered in brown paper
        // and numbered on the spine"): an -ed participle there is passive.
        const int first = FirstVerb(static_cast<int>(i));
        if (up == "CL" && LabelOf(parent) == "VP" && first >= 0 && FormOf(first) == "edp")
            above.push_back("pass");
        AnalyseVerbPhrase(static_cast<int>(i), above);
    }
    // Clauses from the inside out, so that a clause around a clause finds its
    // features; then the phrases.
    for (std::size_t i = count; i-- > static_cast<std::size_t>(root_);)
        if (!info_[i].empty && info_[i].category == "CL")
            AnalyseClause(static_cast<int>(i));
    for (std::size_t i = static_cast<std::size_t>(root_); i < count; ++i)
        if (!info_[i].empty && !tree_->nodes[i].preterminal)
            AnalysePhrase(static_cast<int>(i));
    // Incomplete phrases, outside ignored material (an abandoned false start
    // is incomplete by nature).
    for (std::size_t i = count; i-- > static_cast<std::size_t>(root_);) {
        if (info_[i].empty || tree_->nodes[i].preterminal)
            continue;
        bool ignored = false;
        for (int up = static_cast<int>(i); up >= 0 && !ignored;
             up = up == root_ ? -1 : tree_->nodes[static_cast<std::size_t>(up)].parent)
            for (const auto& [labels, feature] : table_.ignoreLabels)
                ignored = ignored || labels.HasId(info_[static_cast<std::size_t>(up)].labelId);
        if (!ignored)
            MarkIncomplete(static_cast<int>(i));
    }
}

} // namespace penn
