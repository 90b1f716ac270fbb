// tidy_tree.cpp: Tidy Tree, which sets and clears the features of every node
// of an edited corpus tree by fixed rules of the corpus grammar: features that
// follow from a node's function, category, children and word order
// (coordination, clause type, transitivity, subject position, pause length
// and more). The rules name terms by their names in the grammar files; a name
// the loaded grammar lacks never matches.
#include "treewin/tidy_tree.h"

#include "core/pool.h"
#include "core/text_util.h"
#include "corpus/feature_slots.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "corpus/term_lists.h"
#include "corpus/tree_node.h"
#include "corpus/tree_writer.h"
#include "corpus/word_record.h"
#include "treewin/editable_node.h"
#include "treewin/tree_edits.h"
#include "treewin/tree_window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <unordered_map>

namespace {

// The grammar's terms by name, looked up at the start of every tidy.
struct TidyTerms {
    // A name that was not found is kept as a null entry, so it is searched for only once per tidy.
    std::unordered_map<std::string, EL*> functions, features;
    std::unordered_map<std::string, CAT*> categories;
    // Slot numbers of the "comp" class in ADJ and AJP; -1 means the grammar has no such category
    // or slot.
    int adjComp = -1, ajpComp = -1;
};
TidyTerms Terms;

// Looks in the cache first and falls back on the grammar's list. The answer, null included, stands
// until CacheGrammarTermIds empties the cache.
EL* F(const char* name)
{
    auto it = Terms.functions.find(name);
    if (it != Terms.functions.end())
        return it->second;
    EL* term = FunctionList ? FindTermByName(FunctionList, name) : nullptr;
    Terms.functions[name] = term;
    return term;
}

CAT* C(const char* name)
{
    auto it = Terms.categories.find(name);
    if (it != Terms.categories.end())
        return it->second;
    CAT* term = CategoryList ? static_cast<CAT*>(FindTermByName(CategoryList, name)) : nullptr;
    Terms.categories[name] = term;
    return term;
}

EL* Feature(const char* name)
{
    auto it = Terms.features.find(name);
    if (it != Terms.features.end())
        return it->second;
    EL* term = FeatureList ? FindTermByName(FeatureList, name) : nullptr;
    // A feature found by another list's name (an alias) must be a feature.
    Terms.features[name] = term;
    return term;
}

// The order number of the first slot of the category whose class is "comp".
int category_comp_slot(const CAT* category)
{
    // C returns null for a category the grammar lacks, and that ends here as "no slot".
    if (!category)
        return -1;
    // The low seven bits of a cell's flag are the order number and the top bit is masked off: a
    // flag of 0x83 gives slot 3.
    for (const TermCell* cell = category->slots().head; cell; cell = cell->next)
        if (cell->value && strcasecmp(cell->value->identifier, "comp") == 0)
            return cell->flag & 127;
    return -1;
}

bool has_fn(const TreeNode* n, const char* name)
{
    // A name missing from the grammar must match no node; without the test on term, a node with no
    // function would equal the null result.
    EL* term = F(name);
    return term && n && n->FunctionTerm() == term;
}

bool has_cat(const TreeNode* n, const char* name)
{
    CAT* term = C(name);
    return term && n && n->CategoryTerm() == term;
}

// The feature stored in slot k, or none.
EL* slot_feature(const TreeNode* n, int k)
{
    if (!n || !n->label || k < 0)
        return nullptr;
    // The category decides how many slots the label has, so k is checked against it before the
    // label is read.
    const CAT* category = n->CategoryTerm();
    if (!category || k >= category->SlotCount())
        return nullptr;
    const std::uint32_t id = n->label[LabelFirstSlot + k];
    // Both 0 and NoValueId mean that the slot is empty.
    if (id == 0 || id == NoValueId)
        return nullptr;
    return GetTermById(id, TermKindFeature);
}

// Compares the identifier without regard to case and does not go through the cached terms.
bool slot_is(const TreeNode* n, int k, const char* name)
{
    EL* f = slot_feature(n, k);
    return f && strcasecmp(f->identifier, name) == 0;
}

// Also true when the node has no label or category, or k lies beyond its slots, so the "only if
// unset" rules apply there too.
bool slot_unset(const TreeNode* n, int k) { return slot_feature(n, k) == nullptr; }

// The label is made before the feature goes in. A name unknown to the grammar leaves the node
// untouched, without even a new label.
void set_feature(TreeNode* n, const char* name)
{
    if (EL* f = Feature(name)) {
        n->CreateLabel();
        n->SetFeature(f, 0);
    }
}

void clear_feature(TreeNode* n, const char* name)
{
    if (EL* f = Feature(name))
        n->ClearFeature(f, 0);
}

// Looks in the slots first, then among the extra features, where a negated entry does not count as
// having the feature.
bool has_feature(TreeNode* n, const char* name)
{
    EL* f = Feature(name);
    if (!f || !n->label)
        return false;
    if (n->FeatureSlotIsSet(f))
        return true;
    for (const TermCell* cell = n->extraFeatures; cell; cell = cell->next)
        if (cell->value == f && !(cell->flag & TermCellNegated))
            return true;
    return false;
}

// Empties a slot by writing NoValueId; a k of -1, as from a missing "comp" slot, does nothing.
void unset_slot(TreeNode* n, int k)
{
    const CAT* category = n->CategoryTerm();
    if (n->label && category && k >= 0 && k < category->SlotCount())
        n->label[LabelFirstSlot + k] = NoValueId;
}

// When S has a feature in slot j it is set on the node; else slot k is unset.
void copy_slot(TreeNode* n, const TreeNode* s, int j, int k)
{
    // The feature goes where the node's own category puts it; k is used only to empty a slot when
    // the source has nothing. The caller must therefore give the k that matches j in the node's
    // category.
    if (EL* f = slot_feature(s, j))
        n->SetFeature(f, 0);
    else
        unset_slot(n, k);
}

bool ignored_of(const TreeNode* n) { return n->ignored >= 1; }

// The first node in pre-order among the children (and, with depth, their
// descendants to that many levels) that matches, has the tidied node's
// ignored-ness and is not coordinated.
template <class Match>
TreeNode* find_child(TreeNode* node, Match match, int depth, bool ignored)
{
    // A coordinated child is skipped with everything below it. A child that differs in ignored
    // state cannot match, but its descendants are still searched. Depth 0 looks at children only,
    // depth 1 at grandchildren too, each child's own before the next child.
    for (TreeNode* c = node->firstChild; c; c = c->nextSibling) {
        if (has_feature(c, "coordn"))
            continue;
        if (ignored_of(c) == ignored && match(c))
            return c;
        if (depth > 0)
            if (TreeNode* found = find_child(c, match, depth - 1, ignored))
                return found;
    }
    return nullptr;
}

TreeNode* child_fn(TreeNode* n, const char* name, bool ignored)
{
    // An unknown name could match nothing, so the walk is spared.
    if (!F(name))
        return nullptr;
    return find_child(
        n, [name](TreeNode* c) { return has_fn(c, name); }, 0, ignored);
}

TreeNode* child_cat(TreeNode* n, const char* name, bool ignored, int depth = 0)
{
    if (!C(name))
        return nullptr;
    return find_child(
        n, [name](TreeNode* c) { return has_cat(c, name); }, depth, ignored);
}

int count_conjoins(TreeNode* n)
{
    int count = 0;
    // Only conjoins with the same ignored state as the node count.
    for (TreeNode* c = n->firstChild; c; c = c->nextSibling)
        if (has_fn(c, "CJ") && ignored_of(c) == ignored_of(n))
            ++count;
    return count;
}

bool fn_in(const TreeNode* n, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (has_fn(n, name))
            return true;
    return false;
}

// A precedes B (same parent, A first).
bool precedes(const TreeNode* a, const TreeNode* b) { return a && b && a != b && a->PrecedesSibling(b); }

// Works out the verb's transitivity from what stands beside the VP, gives it to both V and VP,
// then takes over features from the verb and the auxiliary. p is the clause around the VP, past
// any coordination, and may be null.
void tidy_vp(TreeNode* node, TreeNode* p, bool ig)
{
    TreeNode* aux = child_cat(node, "AUX", ig);
    TreeNode* pAux = p ? child_cat(p, "AUX", ig) : nullptr;
    // The passive auxiliary may stand inside the VP or beside it in the clause; either will do.
    const bool passive = (pAux && slot_is(pAux, 0, "pass")) || (aux && slot_is(aux, 0, "pass"));
    TreeNode* v = child_cat(node, "V", ig);
    TreeNode* oi = p ? child_fn(p, "OI", ig) : nullptr;
    TreeNode* od = p ? child_fn(p, "OD", ig) : nullptr;
    const char* t = nullptr;
    // The first match wins, so a clause with both CO and OD is "cxtr" and never reaches the object
    // tests. In the active, OD with OI gives "ditr", OD alone "montr" and OI alone "dimontr". In
    // the passive, an OD that is still there makes it "ditr" and its absence "montr".
    if (p && child_fn(p, "PARA", ig))
        t = "intr";
    else if (p && child_fn(p, "CT", ig))
        t = "trans";
    else if (p && child_fn(p, "CO", ig))
        t = "cxtr";
    else if (passive)
        t = od ? "ditr" : "montr";
    else if (od)
        t = oi ? "ditr" : "montr";
    else if (oi)
        t = "dimontr";
    bool verbStep = false;
    if (t) {
        set_feature(node, t);
        if (v) {
            set_feature(v, t);
            verbStep = true;
        } else {
            unset_slot(node, 10);
        }
    } else if (v) {
        // With nothing in the clause to decide it, a verb stays "cop" or "intr" and any other
        // value becomes "intr"; the VP then takes the verb's slot 0.
        if (!slot_is(v, 0, "cop") && !slot_is(v, 0, "intr"))
            set_feature(v, "intr");
        copy_slot(node, v, 0, 0);
        verbStep = true;
    } else {
        unset_slot(node, 10);
    }
    if (verbStep) {
        // After a modal that precedes the verb, the verb's slot 1 is not passed up to the VP; only
        // its slot 2 is.
        if (aux && precedes(aux, v) && slot_is(aux, 0, "modal")) {
            copy_slot(node, v, 2, 10);
        } else {
            copy_slot(node, v, 1, 1);
            copy_slot(node, v, 2, 10);
        }
    }
    // The auxiliary step.
    TreeNode* found = aux;
    // The VP's own auxiliary passes on slots 0 and 2. One found outside, among the parent's
    // children or grandchildren, passes on slot 2 only.
    if (found) {
        if (EL* f = slot_feature(found, 0))
            node->SetFeature(f, 0);
    } else if (p) {
        found = child_cat(p, "AUX", ig, 1);
    }
    if (found)
        if (EL* f = slot_feature(found, 2))
            node->SetFeature(f, 0);
    if (v) {
        // An auxiliary with nothing after it marks the VP incomplete even when there is a verb;
        // without a verb the VP is always incomplete.
        if (found && !found->nextSibling)
            set_feature(node, "incomp");
    } else {
        set_feature(node, "incomp");
    }
}

// Clause rules of step 6; false when nothing follows.
void tidy_cl(TreeNode* node, TreeNode* parent, bool detached, bool ig)
{
    // With a parent, slot 0 is decided afresh on each tidy: "main" for DEFUNC and TAGQ, "depend"
    // otherwise. A clause without a parent keeps the value it has and gets "main" only when the
    // slot is empty.
    if (parent)
        set_feature(node, has_fn(node, "DEFUNC") || has_fn(node, "TAGQ") ? "main" : "depend");
    else if (slot_unset(node, 0))
        set_feature(node, "main");
    TreeNode* aux = child_cat(node, "AUX", ig);
    TreeNode* vp = child_cat(node, "VP", ig);
    TreeNode* first = node->firstChild;
    // A SUBP anywhere among the children decides first; only without one does the first child's
    // category count.
    if (child_cat(node, "SUBP", ig)) {
        set_feature(node, "sub");
    } else if (first) {
        if (has_cat(first, "PRTCL"))
            set_feature(node, "zsub");
        else if (parent && has_cat(first, "AVP") && slot_is(first, 0, "wh"))
            set_feature(node, "indrel");
    }
    if (vp) {
        // The VP's slot 1 is the clause's slot 5. Every number pair in this function names the
        // VP's slot first and the clause's second.
        copy_slot(node, vp, 1, 5);
        if (slot_is(vp, 1, "infin")) {
            // An infinitive VP that opens the clause, with nothing before it, is read as an
            // imperative.
            if (first == vp)
                set_feature(node, "imp");
            if (aux && precedes(aux, vp) && fn_in(aux, {"INTOP", "IMPOP", "INVOP"})) {
                EL* f = slot_feature(aux, 1);
                if (f && (strcasecmp(f->identifier, "pres") == 0 || strcasecmp(f->identifier, "past") == 0))
                    aux->SetFeature(f, 0);
            }
        }
    }
    // An IMPOP child wins over a subjunctive VP, so the clause gets one of the two at most.
    if (child_fn(node, "IMPOP", ig))
        set_feature(node, "imp");
    else if (vp && slot_is(vp, 1, "subjun"))
        set_feature(node, "subjun");
    // Depth 1 also reaches a pronoun inside a child phrase. Its slot 0 holds one feature, so at
    // most one of the three names is copied.
    if (TreeNode* pron = child_cat(node, "PRON", ig, 1))
        for (const char* name : {"rel", "inter", "exclam"})
            if (slot_is(pron, 0, name))
                set_feature(node, name);
    if (vp) {
        copy_slot(node, vp, 0, 3);
        copy_slot(node, vp, 7, 4);
    } else if (!has_fn(node, "TAGQ") && !child_fn(node, "PREDGP", ig)) {
        // A clause without a VP is marked as verbless, unless it is a tag question or has a PREDGP
        // child.
        set_feature(node, "-v");
    }
    EL* seven = slot_feature(node, 7);
    if (seven && strcasecmp(seven->identifier, "red") != 0 && strcasecmp(seven->identifier, "presu") != 0) {
        unset_slot(node, 7);
        unset_slot(node, 9);
        if (TreeNode* su = child_fn(node, "SU", ig)) {
            // precedes is false when either node is null, so an element the clause lacks simply
            // falls through to the next test. Only the first element found before the subject
            // counts; a CS there also sets "inv".
            if (precedes(child_fn(node, "OD", ig), su)) {
                set_feature(node, "preod");
            } else if (precedes(child_fn(node, "OI", ig), su)) {
                set_feature(node, "preoi");
            } else if (precedes(child_fn(node, "CS", ig), su)) {
                set_feature(node, "precs");
                set_feature(node, "inv");
            } else if (precedes(child_fn(node, "CO", ig), su)) {
                set_feature(node, "preco");
            } else if (precedes(child_fn(node, "PC", ig), su)) {
                set_feature(node, "prepc");
            }
        } else if (TreeNode* prsu = child_fn(node, "PRSU", ig)) {
            TreeNode* nosu = child_fn(node, "NOSU", ig);
            if (nosu && (prsu == nosu || prsu->PrecedesSibling(nosu)))
                set_feature(node, "extsu");
        } else {
            // Reached only with neither SU nor PRSU among the children.
            set_feature(node, "-su");
        }
    }
    if (TreeNode* prod = child_fn(node, "PROD", ig)) {
        TreeNode* nood = child_fn(node, "NOOD", ig);
        if (nood && prod->PrecedesSibling(nood))
            set_feature(node, "extod");
        else if (child_fn(node, "EXOP", ig))
            set_feature(node, "exist");
        else if (child_fn(node, "CLOP", ig))
            set_feature(node, "cleft");
    }
    if (child_fn(node, "INVOP", ig))
        set_feature(node, "inv");
    if (has_fn(node, "TAGQ"))
        set_feature(node, "red");
    // Slot 8 is filled only when empty, so a value that is already there is kept.
    if (detached && slot_unset(node, 8))
        set_feature(node, "comment");
}

// Runs after tidy_cl and relies on the slot 0 value it left. fnNode is the coordination when the
// clause is a conjoin, because the function stands there.
void tidy_clause_continued(TreeNode* node, const TreeNode* fnNode, bool ig)
{
    EL* zero = slot_feature(node, 0);
    if (zero && strcasecmp(zero->identifier, "main") != 0) {
        if (child_cat(node, "SUBP", ig)) {
            set_feature(node, "sub");
        } else {
            // Goes down to the clause's first leaf, since the opening word tells which kind of
            // subordinate clause it is.
            TreeNode* w = node;
            while (w->firstChild)
                w = w->firstChild;
            // A preposition that opens the clause gives way to the pronoun after it: in "in which
            // she lives" the word tested is "which".
            if (has_cat(w, "PREP") && w->word && w->word->next && w->word->next->leaf &&
                has_cat(w->word->next->leaf, "PRON"))
                w = w->word->next->leaf;
            const bool relWord = (slot_is(w, 0, "rel") || slot_is(w, 0, "wh") || slot_is(w, 0, "nom")) &&
                                 (has_cat(w, "PRON") || has_cat(w, "ADV"));
            // With a relative or wh-word in front, the clause's function decides: "indrel" as OD
            // or SU, for example, and "rel" as a postmodifier such as NPPO. Other functions leave
            // the feature alone.
            if (relWord) {
                if (fn_in(fnNode, {"OD", "PC", "SU", "CS", "ELE", "CO", "NOSU"}))
                    set_feature(node, "indrel");
                else if (fn_in(fnNode, {"NPPO", "FNPPO", "CF"}))
                    set_feature(node, "rel");
            } else if (!has_cat(w, "CONJUNC")) {
                // With no such word and no conjunction in front, the postmodifier functions give
                // "zrel" and the longer list "zsub".
                if (fn_in(fnNode, {"FNPPO", "NPPO", "CF"}))
                    set_feature(node, "zrel");
                else if (fn_in(fnNode, {"DEFUNC", "ELE", "PU", "AJPO", "AVPO", "A", "CJ", "OD", "NOOD",
                                        "NOSU", "CO", "PC", "SU", "CS", "CT"}))
                    set_feature(node, "zsub");
            }
        }
    } else if (zero) {
        // Slot 1 has no place on a main clause, so a value from an earlier analysis is removed.
        unset_slot(node, 1);
    }
    if (has_fn(fnNode, "TAGQ")) {
        set_feature(node, "red");
        clear_feature(node, "-su");
    } else {
        clear_feature(node, "red");
        unset_slot(node, 9);
        // "-su" needs all three subject functions to be absent, so a provisional or notional
        // subject is enough to prevent it.
        if (!child_fn(node, "SU", ig) && !child_fn(node, "PRSU", ig) && !child_fn(node, "NOSU", ig))
            set_feature(node, "-su");
    }
    // Comes after the tests on slot 0, which have therefore already treated the clause by its
    // earlier value.
    if (has_fn(fnNode, "PARA"))
        set_feature(node, "main");
    // A PREDGP child overrules a "-v" mark that the clause still carries.
    if (slot_is(node, 5, "-v") && child_fn(node, "PREDGP", ig))
        clear_feature(node, "-v");
}

} // namespace

// Must run whenever another grammar may have been loaded, because the cached pointers belong to
// the old lists. The maps are emptied first, as the two lookups below already fill the new ones.
void CacheGrammarTermIds()
{
    Terms = TidyTerms{};
    Terms.adjComp = category_comp_slot(C("ADJ"));
    Terms.ajpComp = category_comp_slot(C("AJP"));
}

// Besides answering, this refreshes the term cache, so TidyTreeNodes calls it before any rule
// runs. Both "comp" slots must exist in the grammar.
bool TidyRulesAvailable()
{
    CacheGrammarTermIds();
    return Terms.adjComp >= 0 && Terms.ajpComp >= 0;
}

// Expects a filled term cache and children that are already tidied, because the phrase and clause
// rules copy features up from them.
void TidyNodeFeatures(TreeNode* node)
{
    // A conjoin is tidied as part of its coordination: the coordination's
    // function and grandparent, the conjoin's own children and label.
    const bool conjoin = node->parent && has_fn(node, "CJ");
    const TreeNode* fnNode = conjoin ? node->parent : node;
    TreeNode* p = conjoin ? node->parent->parent : node->parent;
    const TreeNode* self = conjoin ? node->parent : node;
    const bool ig = ignored_of(node);

    // 1. Coordination.
    if (!conjoin && child_fn(node, "CJ", ig)) {
        // A coordination loses its other label parts and skips the remaining rules; its conjoins
        // take those instead. A conjoin that has conjoins of its own does not stop here.
        node->ClearLabelParts(false);
        set_feature(node, "coordn");
        return;
    }
    // 2. Pauses.
    if (node->word && has_cat(node, "PAUSE") && node->word->text && std::strlen(node->word->text) >= 2 &&
        node->word->text[1] == ',') {
        // The third character tells the two pauses apart: "<,,>" has a comma there and is long,
        // "<,>" has ">" and is short. Index 2 can be read even in a text of two characters, where
        // it is the terminator.
        if (slot_unset(node, 0))
            set_feature(node, node->word->text[2] == ',' ? "long" : "short");
        // From here the feature leads and the text follows: a pause marked "long" but written
        // "<,>" is rewritten as "<,,>".
        const char* text = slot_is(node, 0, "long") ? "<,,>" : slot_is(node, 0, "short") ? "<,>" : nullptr;
        if (text && std::strcmp(node->word->text, text) != 0)
            SetWordText(node->word, DupString(text), false);
    }
    // 3. Conjunctions.
    if (has_cat(node, "CONJUNC")) {
        if (has_fn(fnNode, "SBHD"))
            set_feature(node, "subord");
        else if (has_fn(fnNode, "COOR"))
            set_feature(node, "coord");
    }
    // 4. Enclitic 'd.
    if (node->word && node->word->text && strcasecmp(node->word->text, "'d") == 0 && has_cat(node, "AUX") &&
        slot_is(node, 0, "modal") && node->parent) {
        // Before a past or -ed form, 'd stands for "had": in "he'd gone" it turns from modal into
        // a past perfect auxiliary, while in "he'd go" it stays modal.
        if (TreeNode* v = child_cat(node->parent, "V", ig)) {
            if (slot_is(v, 1, "edp") || slot_is(v, 1, "past")) {
                set_feature(v, "edp");
                set_feature(node, "perf");
                set_feature(node, "past");
                set_feature(node, "encl");
                // The VP may still hold "modal" from the earlier reading of its auxiliary.
                if (has_cat(node->parent, "VP"))
                    clear_feature(node->parent, "modal");
            }
        }
    }
    // 5. Detached.
    const bool detached = has_fn(fnNode, "DEFUNC") || has_fn(fnNode, "ELE");
    // 6. By category.
    if (has_cat(node, "AJP")) {
        // The position is filled in from the function only when the slot is empty; an existing
        // value is kept.
        if (slot_unset(node, 0)) {
            if (fn_in(fnNode, {"NPPO", "FNPPO", "AVPO"}))
                set_feature(node, "attrd");
            else if (has_fn(fnNode, "NPPR"))
                set_feature(node, "attru");
            else if (fn_in(fnNode, {"PC", "CS", "CO"}))
                set_feature(node, "prd");
        }
        if (TreeNode* adj = child_cat(node, "ADJ", ig))
            copy_slot(node, adj, Terms.adjComp, Terms.ajpComp);
        else
            set_feature(node, "incomp");
        if (detached && slot_unset(node, 2))
            set_feature(node, "attribute");
    } else if (has_cat(node, "AVP")) {
        if (TreeNode* adv = child_cat(node, "ADV", ig)) {
            // An empty slot in the adverb empties the same slot in the phrase, so the AVP mirrors
            // its ADV.
            copy_slot(node, adv, 0, 0);
            copy_slot(node, adv, 1, 1);
        }
    } else if (has_cat(node, "NP")) {
        if (child_cat(node, "GENM", ig))
            set_feature(node, "genv");
        if (!child_fn(node, "NPHD", ig))
            set_feature(node, "incomp");
        if (detached && slot_unset(node, 0)) {
            TreeNode* coap = p ? child_fn(p, "COAP", ig) : nullptr;
            // self and not node is compared, because for a conjoin it is the coordination that
            // stands beside the COAP.
            if (coap && precedes(coap, self)) {
                set_feature(node, "appos");
            } else if (node->childCount == 1 && has_cat(node->firstChild, "N") &&
                       slot_is(node->firstChild, 0, "prop")) {
                // A detached NP that is nothing but a proper noun is taken as an address, unless a
                // COAP came before it. The return leaves out the later steps.
                set_feature(node, "voc");
                return;
            } else {
                set_feature(node, "appos");
            }
        }
    } else if (has_cat(node, "PP")) {
        if (TreeNode* prep = child_cat(node, "PREP", ig)) {
            prep->CreateLabel();
            if (child_fn(node, "PC", ig)) {
                // Here the tidy changes a child's function as well as features: the preposition is
                // P with a complement and PS without one.
                prep->SetFunctionId(F("P"));
            } else {
                prep->SetFunctionId(F("PS"));
                set_feature(node, "incomp");
            }
        }
    } else if (has_cat(node, "VP")) {
        tidy_vp(node, p, ig);
    } else if (has_cat(node, "CL")) {
        tidy_cl(node, p, detached, ig);
    }
    // 7. Adverbs and adjectives.
    if ((has_cat(node, "ADV") || has_cat(node, "ADJ")) && slot_unset(node, 0) && slot_unset(node, 1))
        set_feature(node, "ge");
    // 8. Clauses, continued.
    if (has_cat(node, "CL") && slot_feature(node, 0))
        tidy_clause_continued(node, fnNode, ig);
    // 9. Coordination, last.
    if (has_feature(node, "coordn") && count_conjoins(node) == 0)
        clear_feature(node, "coordn");
}

namespace {
void tidy_callback(TreeNode* node) { TidyNodeFeatures(node); }
} // namespace

// Tidies everything below the root first and the root last, then reports whether the written text
// of the tree differs from before.
bool TidyTreeNodes(TreeNode* root)
{
    if (!root || !TidyRulesAvailable())
        return false;
    const std::string before = TreeTextOf(root);
    // ForEachPostOrder takes its callback from a global slot, so the earlier one is kept and put
    // back after the walk.
    TreeNodeCallback saved = TreeNodeCallbackSlot;
    for (TreeNode* child = root->firstChild; child; child = child->nextSibling) {
        TreeNodeCallbackSlot = tidy_callback;
        child->ForEachPostOrder();
    }
    TreeNodeCallbackSlot = saved;
    // The walks above start at the root's children, so the root is still to be done, now that
    // their features are final.
    TidyNodeFeatures(root);
    return TreeTextOf(root) != before;
}

std::string TreeTextOf(TreeNode* root)
{
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* memory = open_memstream(&buffer, &size);
    if (!memory)
        return {};
    WriteTree(root, memory, 0, WriteTreeText);
    // The stream must be closed before buffer and size are read, since closing is what brings them
    // up to date. The buffer comes from the C library and is released with free, not with the
    // pool.
    std::fclose(memory);
    std::string text(buffer ? buffer : "", size);
    std::free(buffer);
    return text;
}

// Returns 1 only when the tree's text changed. A fragment, a locked tree or a tidy without effect
// gives 0 and leaves the changed mark and the window as they were.
int TidyTree(TreeWindow* tree)
{
    if (tree->IsFragment() || !TreeUnlocked(tree))
        return 0;
    if (!TidyTreeNodes(tree->root))
        return 0;
    // Closing would drop the tidy unasked without the changed mark.
    tree->changed = 1;
    if (tree->treePane)
        InvalidateRect(tree->treePane, &tree->treeArea, FALSE);
    RefreshTextPaneHighlight(tree, true);
    UpdateTreeWindowTitle(tree);
    return 1;
}
