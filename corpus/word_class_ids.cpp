// word_class_ids.cpp: looking up the specially treated grammar terms.
#include "corpus/word_class_ids.h"

#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"

// Holds one shared table of term ids, which CacheWordClassIds fills by looking names up in the
// category, feature and function lists.
WordClassIdTable WordClassIds{};

namespace {

// Adding 1 keeps 0 free for "not found": the term with number 0 gets id 1.
std::uint32_t id_of(EL* list, const char* name)
{
    EL* term = FindTermByName(list, name);
    return term ? term->number + 1 : 0;
}

} // namespace

// The ids are a snapshot of the lists at the time of the call, so after loading another grammar it
// must run again.
void CacheWordClassIds()
{
    EL* categories = CategoryList;
    WordClassIdTable& ids = WordClassIds;
    ids.punctuation = id_of(categories, "PUNC");
    ids.pause = id_of(categories, "PAUSE");
    ids.interjection = id_of(categories, "INTERJEC");
    ids.connective = id_of(categories, "CONNEC");
    ids.conjunction = id_of(categories, "CONJUNC");
    ids.noun = id_of(categories, "N");
    ids.nominalAdjective = id_of(categories, "NADJ");
    ids.untagged = id_of(categories, "UNTAG");
    ids.proper = id_of(FeatureList, "prop");
    ids.adjective = id_of(categories, "ADJ");
    ids.article = id_of(categories, "ART");
    ids.adverb = id_of(categories, "ADV");
    ids.coordination = id_of(FeatureList, "coordn");
    ids.coordinator = id_of(FunctionList, "COOR");
    ids.conjoin = id_of(FunctionList, "CJ");
    ids.discourseMarker = id_of(FunctionList, "DISMK");
    // Uses the id found above, so it has to come after the `coordination` lookup.
    ids.coordinationTerm = GetTermById(ids.coordination, TermKindFeature);
}
