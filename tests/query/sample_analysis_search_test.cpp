// Searches by function and by feature on the built sample corpus: each
// function the conversion gives and each feature its analysis fills finds
// sentences, and the driver finds exactly what the brute-force matcher finds
// in every tree. A linguist searches by these first.
#include "query/search_manager_test_support.h"

namespace {

#ifdef VORLAN_SAMPLE_CORPUS

// Fragments of one node: a function, or a category with a feature.
const char* const kFragments[] = {
    // clause functions
    "SU\n", "VB\n", "OD\n", "OI\n", "CS\n", "CO\n", "CT\n", "A\n", "PREDGP\n", "PRSU\n", "NOSU\n", "PROD\n",
    "NOOD\n", "INTOP\n", "INVOP\n", "SUBR\n", "TAGQ\n", "PARA\n", "PAREN\n", "DEFUNC\n", "DISMK\n", "CJ\n",
    "COOR\n",
    // phrase functions
    "NPHD\n", "NPPR\n", "NPPO\n", "FNPPO\n", "DT\n", "DTPE\n", "DTCE\n", "DTPO\n", "DTPR\n", "GENF\n",
    "AJHD\n", "AJPR\n", "AJPO\n", "AVHD\n", "AVPR\n", "AVPO\n", "P\n", "PC\n", "PMOD\n", "PS\n", "AVB\n",
    "MVB\n", "INFMK\n", "SBHD\n", "SUBMOD\n",
    // transitivity, voice, form of verbs, verb phrases and clauses
    "V(intr)\n", "V(montr)\n", "V(ditr)\n", "V(cxtr)\n", "V(trans)\n", "V(cop)\n", "VP(montr)\n",
    "VP(pass)\n", "VP(act)\n", "VP(past)\n", "VP(imp)\n", "VP(perf)\n", "VP(prog)\n", "VP(modal)\n",
    "VP(do)\n", "VP(let)\n", "VP(semi)\n", "VP(neg)\n", "VP(encl)\n", "CL(ditr)\n", "CL(cop)\n", "CL(pass)\n",
    "CL(act)\n", "CL(pres)\n", "CL(past)\n", "CL(imp)\n", "CL(infin)\n", "CL(ingp)\n", "CL(edp)\n",
    "CL(-v)\n", "CL(exist)\n", "CL(extsu)\n", "CL(extod)\n", "CL(comment)\n", "CL(exclam)\n", "CL(inter)\n",
    "CL(inv)\n", "CL(-su)\n", "CL(presu)\n", "CL(preod)\n", "NONCL(incomp)\n", "AUX(pass)\n", "AUX(perf)\n",
    "AUX(prog)\n", "AUX(neg)\n", "V(neg)\n", "V(encl)\n",
    // pronouns and phrases
    "PRON(sing)\n", "PRON(plu)\n", "PRON(antit)\n", "PRON(recip)\n", "PRON(exclam)\n", "PROFM(so)\n",
    "NP(appos)\n", "NP(genv)\n", "NP(incomp)\n", "PP(incomp)\n", "AJP(attru)\n", "AJP(attrd)\n", "AJP(prd)\n",
    "AJP(attribute)\n", "AJP(comp)\n", "AVP(inten)\n", "NUM(ord)\n", "NUM(plu)\n", "ADV(excl)\n",
    "PP(agent)\n"};

class SampleAnalysisSearch : public SearchOnSampleCorpus {};

TEST_F(SampleAnalysisSearch, EveryFunctionAndFilledFeatureFindsSentencesAsTheTreesHaveThem)
{
    for (const char* fragment : kFragments) {
        SCOPED_TRACE(fragment);
        QueryResult* record = Record(fragment);
        SearchManager manager;
        InitSearchManager(&manager);
        AddQueryToManager(&manager, record);
        RunPass(manager);
        FreeSearchManager(&manager);
        const std::map<SentencePosition, std::uint32_t> found = SetEntries(record->set);
        EXPECT_FALSE(found.empty()) << "no sentence holds it";
        EXPECT_EQ(found, BruteForceAnswer(record));
    }
    EXPECT_TRUE(errors_->boxes().empty());
}

#endif

} // namespace
