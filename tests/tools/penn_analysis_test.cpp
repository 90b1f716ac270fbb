// The analysis the converter makes of a tree as a linguist would, one table
// of small trees for each pattern it decides: the auxiliary's type, copulas,
// noun phrases of time, if- and wh-clauses after verbs, existential there,
// inversion, verbless clauses, the heads of phrases, the features of verb
// groups and clauses (transitivity, voice, form, imperative, negation),
// pronoun number, exclamations, broken-off phrases, appositions, and the two
// faults it once had: unlike neighbours of a coordinator made conjoins, and
// a dropped empty element's function tag marking its parent. Each case is a
// Penn-style tree and the tree text it must give.
#include "tools/penn_test_support.h"

namespace {

using PennAnalysis = SampleTableCases;

// The tag of 's does not tell "is" from "has", so the words below it must. "been", or a participle
// with an object, makes the auxiliary perfect; a participle without an object makes it passive; an
// -ing form makes it progressive. The verb phrase over the auxiliary repeats that type, and the
// transitivity found at the main verb is carried up through each verb phrase to the clause.
TEST_F(PennAnalysis, AuxiliariesTakeTheirTypeFromTheVerbAfterThemAndTheirWord)
{
    // A case is a name, a Penn tree and the expected text, whose closing blank line belongs to it.
    // The raw strings end in )t" because the trees are full of brackets. Compare "won it" with
    // "brought down": the first has an object, so 's is perf and the voice act; the second has
    // only a particle, so 's is pass, yet the verb is montr, its object having become the subject.
    // In "has to", the verb stays the main verb with a clause as object, and only its phrase is
    // marked semi.
    const SampleTableCase cases[] = {
        {"'s been is has",
         R"t((ROOT (S (NP (PRP He)) (VP (VBZ 's) (VP (VBN been) (ADJP (JJ generous)))) (. .))))t",
         R"t(PU,CL(main,cop,act,pres)
 SU,NP
  NPHD,PRON(pers,sing) {He}
 VB,VP(cop,pres,perf,act,encl)
  AVB,AUX(perf,pres,encl) {'s}
  VB,VP(cop,edp,act)
   MVB,V(cop,edp) {been}
   CS,AJP(prd,ge)
    AJHD,ADJ(ge) {generous}
 PUNCT,PUNC(per) {.}

)t"},
        {"'s with an object is has",
         R"t((ROOT (S (NP (PRP She)) (VP (VBZ 's) (VP (VBN won) (NP (PRP it)))) (. .))))t",
         R"t(PU,CL(main,montr,act,pres)
 SU,NP
  NPHD,PRON(pers,sing) {She}
 VB,VP(montr,pres,perf,act,encl)
  AVB,AUX(perf,pres,encl) {'s}
  VB,VP(montr,edp,act)
   MVB,V(montr,edp) {won}
   OD,NP
    NPHD,PRON(pers,sing) {it}
 PUNCT,PUNC(per) {.}

)t"},
        {"'s before a bare participle is passive",
         R"t((ROOT (S (NP (PRP he)) (VP (VBZ 's) (VP (VBN brought) (PRT (RP down)))) (. .))))t",
         R"t(PU,CL(main,montr,pass,pres)
 SU,NP
  NPHD,PRON(pers,sing) {he}
 VB,VP(montr,pres,pass,encl)
  AVB,AUX(pass,pres,encl) {'s}
  VB,VP(montr,edp,pass)
   MVB,V(montr,edp) {brought}
   A,AVP(phras)
    AVHD,ADV(phras) {down}
 PUNCT,PUNC(per) {.}

)t"},
        {"be before an -ing form is progressive",
         R"t((ROOT (S (NP (PRP They)) (VP (VBP 're) (VP (VBG losing) (NP (NNS flowers)))) (. .))))t",
         R"t(PU,CL(main,montr,act,pres)
 SU,NP
  NPHD,PRON(pers,plu) {They}
 VB,VP(montr,pres,prog,act,encl)
  AVB,AUX(prog,pres,encl) {'re}
  VB,VP(montr,ingp,act)
   MVB,V(montr,ingp) {losing}
   OD,NP
    NPHD,N(com,plu) {flowers}
 PUNCT,PUNC(per) {.}

)t"},
        {"has to is a semi-auxiliary",
         R"t((ROOT (S (NP (DT The) (NN referee)) (VP (VBZ has) (S (VP (TO to) (VP (VB book) (NP (PRP him)))))) (. .))))t",
         R"t(PU,CL(main,montr,act,pres)
 SU,NP
  DT,ART(def) {The}
  NPHD,N(com,sing) {referee}
 VB,VP(montr,pres,semi,act)
  MVB,V(montr,pres) {has}
  OD,CL(depend,montr,act,infin,-su)
   VB,VP(montr,infin,act)
    INFMK,PRTCL(to) {to}
    VB,VP(montr,infin,act)
     MVB,V(montr,infin) {book}
     OD,NP
      NPHD,PRON(pers,sing) {him}
 PUNCT,PUNC(per) {.}

)t"},
    };
    Check(cases);
}

// Whether a verb is a copula depends on what follows it and not on the verb alone: "feel" with a
// noun phrase is montr with an OD, but with an adjective phrase it is cop with a CS. "became"
// takes a plain noun phrase as its complement, while the one after "looks" carries the tag -PRD in
// the input.
TEST_F(PennAnalysis, CopulasAndObjects)
{
    // In the question, "Have" stands before the subject and so leaves the verb phrase: it becomes
    // INTOP directly under the clause, which gets inter and inv, and the phrase begins with "got".
    // The clause still takes its tense, pres, from "Have". In the last case the adverb "still" is
    // passed over as an A, and the phrase of place after it is the complement. "you" has no number
    // feature, unlike "They" or "It".
    const SampleTableCase cases[] = {
        {"got takes an object",
         R"t((ROOT (SQ (VBP Have) (NP (PRP you)) (VP (VBN got) (NP (DT a) (NN pen))) (. ?))))t",
         R"t(PU,CL(main,inter,montr,act,pres,inv)
 INTOP,AUX(perf,pres) {Have}
 SU,NP
  NPHD,PRON(pers) {you}
 VB,VP(montr,edp,act)
  MVB,V(montr,edp) {got}
  OD,NP
   DT,ART(indef) {a}
   NPHD,N(com,sing) {pen}
 PUNCT,PUNC(qm) {?}

)t"},
        {"feel takes an object",
         R"t((ROOT (S (NP (PRP You)) (VP (MD can) (VP (VB feel) (NP (DT the) (NNS nerves)))) (. .))))t",
         R"t(PU,CL(main,montr,act,pres)
 SU,NP
  NPHD,PRON(pers) {You}
 VB,VP(montr,pres,modal,act)
  AVB,AUX(modal,pres) {can}
  VB,VP(montr,infin,act)
   MVB,V(montr,infin) {feel}
   OD,NP
    DT,ART(def) {the}
    NPHD,N(com,plu) {nerves}
 PUNCT,PUNC(per) {.}

)t"},
        {"an adjective phrase after feel is its complement",
         R"t((ROOT (S (NP (PRP It)) (VP (VBZ feels) (ADJP (JJ cold))) (. .))))t", R"t(PU,CL(main,cop,act,pres)
 SU,NP
  NPHD,PRON(pers,sing) {It}
 VB,VP(cop,pres,act)
  MVB,V(cop,pres) {feels}
  CS,AJP(prd,ge)
   AJHD,ADJ(ge) {cold}
 PUNCT,PUNC(per) {.}

)t"},
        {"a noun phrase after look, marked by hand",
         R"t((ROOT (S (NP (PRP It)) (VP (VBZ looks) (NP-PRD (DT a) (NN mess))) (. .))))t",
         R"t(PU,CL(main,cop,act,pres)
 SU,NP
  NPHD,PRON(pers,sing) {It}
 VB,VP(cop,pres,act)
  MVB,V(cop,pres) {looks}
  CS,NP
   DT,ART(indef) {a}
   NPHD,N(com,sing) {mess}
 PUNCT,PUNC(per) {.}

)t"},
        {"become is a copula", R"t((ROOT (S (NP (PRP They)) (VP (VBD became) (NP (NNS friends))) (. .))))t",
         R"t(PU,CL(main,cop,act,past)
 SU,NP
  NPHD,PRON(pers,plu) {They}
 VB,VP(cop,past,act)
  MVB,V(cop,past) {became}
  CS,NP
   NPHD,N(com,plu) {friends}
 PUNCT,PUNC(per) {.}

)t"},
        {"be before a place is a copula",
         R"t((ROOT (S (NP (PRP He)) (VP (VBZ 's) (ADVP (RB still)) (PP (IN on) (NP (DT the) (NN podium)))) (. .))))t",
         R"t(PU,CL(main,cop,act,pres)
 SU,NP
  NPHD,PRON(pers,sing) {He}
 VB,VP(cop,pres,act,encl)
  MVB,V(cop,pres,encl) {'s}
  A,AVP(ge)
   AVHD,ADV(ge) {still}
  CS,PP
   P,PREP(ge) {on}
   PC,NP
    DT,ART(def) {the}
    NPHD,N(com,sing) {podium}
 PUNCT,PUNC(per) {.}

)t"},
    };
    Check(cases);
}

// The number of objects decides between montr and ditr, so a noun phrase that is no object must be
// taken out before counting. If "this morning" were counted, "tried" would become ditr and "it" an
// OI, just as "us" is in the second case.
TEST_F(PennAnalysis, NounPhrasesOfTimeAreNoObjects)
{
    // The function tag of the input decides here: -TMP gives an A with the feature tmp, -ADV an A
    // without it, and two untagged noun phrases give OI and then OD in their order. "this" and
    // "every" are determiners by place but pronouns by form, so they appear as DT,PRON and not as
    // DT,ART.
    const SampleTableCase cases[] = {
        {"object then time",
         R"t((ROOT (S (NP (PRP I)) (VP (VBD tried) (NP (PRP it)) (NP-TMP (DT this) (NN morning))) (. .))))t",
         R"t(PU,CL(main,montr,act,past)
 SU,NP
  NPHD,PRON(pers,sing) {I}
 VB,VP(montr,past,act)
  MVB,V(montr,past) {tried}
  OD,NP
   NPHD,PRON(pers,sing) {it}
  A,NP(tmp)
   DT,PRON(dem,sing) {this}
   NPHD,N(com,sing) {morning}
 PUNCT,PUNC(per) {.}

)t"},
        {"two objects",
         R"t((ROOT (S (NP (PRP She)) (VP (VBD sent) (NP (PRP us)) (NP (DT a) (NN parcel))) (. .))))t",
         R"t(PU,CL(main,ditr,act,past)
 SU,NP
  NPHD,PRON(pers,sing) {She}
 VB,VP(ditr,past,act)
  MVB,V(ditr,past) {sent}
  OI,NP
   NPHD,PRON(pers,plu) {us}
  OD,NP
   DT,ART(indef) {a}
   NPHD,N(com,sing) {parcel}
 PUNCT,PUNC(per) {.}

)t"},
        {"emphatic reflexive, marked by hand",
         R"t((ROOT (S (NP (PRP he)) (VP (VBD made) (NP (DT every) (NN one)) (NP-ADV (PRP himself))) (. .))))t",
         R"t(PU,CL(main,montr,act,past)
 SU,NP
  NPHD,PRON(pers,sing) {he}
 VB,VP(montr,past,act)
  MVB,V(montr,past) {made}
  OD,NP
   DT,PRON(univ,sing) {every}
   NPHD,N(com,sing) {one}
  A,NP
   NPHD,PRON(refl,sing) {himself}
 PUNCT,PUNC(per) {.}

)t"},
    };
    Check(cases);
}

// The same kind of clause can be an object or an adverbial. After "know" the whether-clause is the
// OD, and after "told nobody" the where-clause is the second object, which makes the verb ditr.
// The if-clause after a comma and the when-clause after "ring you" are adverbials, so their verbs
// stay montr with the one object they have.
TEST_F(PennAnalysis, IfAndWhClausesAfterVerbs)
{
    // "whether" and "if" only join, and become SUBR. "where" and "when" also have a function
    // inside their clause: "where" is the CS that "was" lacks, while "when" is an A because
    // "ready" is already the complement. The rest of the clause goes under ELE, and its verb
    // features are repeated on the clause above, together with sub. In the condition, "wo" has no
    // main verb below it, so the phrase and the main clause get a tense but neither transitivity
    // nor voice.
    const SampleTableCase cases[] = {
        {"whether after know",
         R"t((ROOT (S (NP (PRP We)) (VP (MD 'll) (VP (VB know) (SBAR (IN whether) (S (NP (PRP it)) (VP (VBD was) (ADJP (JJ wise))))))) (. .))))t",
         R"t(PU,CL(main,montr,act,pres)
 SU,NP
  NPHD,PRON(pers,plu) {We}
 VB,VP(montr,pres,modal,act,encl)
  AVB,AUX(modal,pres,encl) {'ll}
  VB,VP(montr,infin,act)
   MVB,V(montr,infin) {know}
   OD,CL(depend,sub,cop,act,past)
    SUBR,CONJUNC(subord) {whether}
    ELE,CL(depend,cop,act,past)
     SU,NP
      NPHD,PRON(pers,sing) {it}
     VB,VP(cop,past,act)
      MVB,V(cop,past) {was}
      CS,AJP(prd,ge)
       AJHD,ADJ(ge) {wise}
 PUNCT,PUNC(per) {.}

)t"},
        {"a condition",
         R"t((ROOT (S (NP (PRP He)) (VP (MD wo) (RB n't) (SBAR (IN if) (S (NP (PRP we)) (VP (VBP ask) (NP (PRP him)))))) (. .))))t",
         R"t(PU,CL(main,pres)
 SU,NP
  NPHD,PRON(pers,sing) {He}
 VB,VP(pres,modal,neg)
  AVB,AUX(modal,pres,neg) {wo}
  A,ADV(neg) {n't}
  A,CL(depend,sub,montr,act,pres)
   SUBR,CONJUNC(subord) {if}
   ELE,CL(depend,montr,act,pres)
    SU,NP
     NPHD,PRON(pers,plu) {we}
    VB,VP(montr,pres,act)
     MVB,V(montr,pres) {ask}
     OD,NP
      NPHD,PRON(pers,sing) {him}
 PUNCT,PUNC(per) {.}

)t"},
        {"if set off by a comma",
         R"t((ROOT (S (NP (PRP I)) (VP (MD could) (VP (VB ask) (NP (PRP$ her) (NN sister)) (, ,) (SBAR (IN if) (S (NP (PRP you)) (VP (VBP like)))))) (. .))))t",
         R"t(PU,CL(main,montr,act,past)
 SU,NP
  NPHD,PRON(pers,sing) {I}
 VB,VP(montr,past,modal,act)
  AVB,AUX(modal,past) {could}
  VB,VP(montr,infin,act)
   MVB,V(montr,infin) {ask}
   OD,NP
    DT,PRON(poss) {her}
    NPHD,N(com,sing) {sister}
   PUNCT,PUNC(comma) {,}
   A,CL(depend,sub,intr,act,pres)
    SUBR,CONJUNC(subord) {if}
    ELE,CL(depend,intr,act,pres)
     SU,NP
      NPHD,PRON(pers) {you}
     VB,VP(intr,pres,act)
      MVB,V(intr,pres) {like}
 PUNCT,PUNC(per) {.}

)t"},
        {"where after tell",
         R"t((ROOT (S (NP (PRP He)) (VP (VBD told) (NP (NN nobody)) (SBAR (WHADVP (WRB where)) (S (NP (PRP he)) (VP (VBD was))))) (. .))))t",
         R"t(PU,CL(main,ditr,act,past)
 SU,NP
  NPHD,PRON(pers,sing) {He}
 VB,VP(ditr,past,act)
  MVB,V(ditr,past) {told}
  OI,NP
   NPHD,N(com,sing) {nobody}
  OD,CL(depend,sub,cop,act,past)
   CS,AVP(wh)
    AVHD,ADV(wh) {where}
   ELE,CL(depend,cop,act,past)
    SU,NP
     NPHD,PRON(pers,sing) {he}
    VB,VP(cop,past,act)
     MVB,V(cop,past) {was}
 PUNCT,PUNC(per) {.}

)t"},
        {"when as a time clause",
         R"t((ROOT (S (NP (PRP We)) (VP (MD 'll) (VP (VB ring) (NP (PRP you)) (SBAR (WHADVP (WRB when)) (S (NP (PRP it)) (VP (VBZ 's) (ADJP (JJ ready))))))) (. .))))t",
         R"t(PU,CL(main,montr,act,pres)
 SU,NP
  NPHD,PRON(pers,plu) {We}
 VB,VP(montr,pres,modal,act,encl)
  AVB,AUX(modal,pres,encl) {'ll}
  VB,VP(montr,infin,act)
   MVB,V(montr,infin) {ring}
   OD,NP
    NPHD,PRON(pers) {you}
   A,CL(depend,sub,cop,act,pres)
    A,AVP(wh)
     AVHD,ADV(wh) {when}
    ELE,CL(depend,cop,act,pres)
     SU,NP
      NPHD,PRON(pers,sing) {it}
     VB,VP(cop,pres,act,encl)
      MVB,V(cop,pres,encl) {'s}
      CS,AJP(prd,ge)
       AJHD,ADJ(ge) {ready}
 PUNCT,PUNC(per) {.}

)t"},
    };
    Check(cases);
}

// "there", tagged EX, holds the place of the subject as PRSU, and the noun phrase after the verb
// is the real one, NOSU. That phrase must not be taken for a complement or an object: the verb is
// intr even when it is a form of "be", and the clause is marked exist. The other cases settle when
// a clause counts as inverted and when it counts as having no verb.
TEST_F(PennAnalysis, ExistentialsInversionAndVerblessClauses)
{
    // In "Is there a garden", the verb is also the main verb, so it becomes INTOP,V and no verb
    // phrase remains. In "Who called", the question word is the subject and nothing has changed
    // places, so inv is absent. The ELE over "it rained and we stayed" has no verb phrase of its
    // own, just as "the door open" has none, but its conjoins have theirs: it gets coordn and the
    // features stay on each CJ. Only the second is marked -v.
    const SampleTableCase cases[] = {
        {"existential statement", R"t((ROOT (S (NP (EX There)) (VP (VBZ 's) (NP (DT a) (NN yard))) (. .))))t",
         R"t(PU,CL(main,intr,act,pres,exist)
 PRSU,NP
  NPHD,EXTHERE {There}
 VB,VP(intr,pres,act,encl)
  MVB,V(intr,pres,encl) {'s}
  NOSU,NP
   DT,ART(indef) {a}
   NPHD,N(com,sing) {yard}
 PUNCT,PUNC(per) {.}

)t"},
        {"existential question", R"t((ROOT (SQ (VBZ Is) (NP (EX there)) (NP (DT a) (NN garden)) (. ?))))t",
         R"t(PU,CL(main,inter,intr,act,pres,exist,inv)
 INTOP,V(intr,pres) {Is}
 PRSU,NP
  NPHD,EXTHERE {there}
 NOSU,NP
  DT,ART(indef) {a}
  NPHD,N(com,sing) {garden}
 PUNCT,PUNC(qm) {?}

)t"},
        {"a notional subject tagged as a topic inside the verb phrase",
         R"t(( (S (NP-SBJ (EX there)) (VP (VBD emerged) (NP-TPC (DT a) (NN population))) (. .)) ))t",
         R"t(PU,CL(main,intr,act,past,exist)
 PRSU,NP
  NPHD,EXTHERE {there}
 VB,VP(intr,past,act)
  MVB,V(intr,past) {emerged}
  NOSU,NP
   DT,ART(indef) {a}
   NPHD,N(com,sing) {population}
 PUNCT,PUNC(per) {.}

)t"},
        {"a subject question is not inverted",
         R"t((ROOT (SBARQ (WHNP (WP Who)) (SQ (VP (VBD called))) (. ?))))t",
         R"t(PU,CL(main,inter,intr,act,past)
 SU,NP(wh)
  NPHD,PRON(inter) {Who}
 ELE,CL(inter,intr,act,past)
  VB,VP(intr,past,act)
   MVB,V(intr,past) {called}
 PUNCT,PUNC(qm) {?}

)t"},
        {"coordinated clauses are not verbless",
         R"t((ROOT (S (NP (PRP I)) (VP (VBD said) (SBAR (S (S (NP (PRP it)) (VP (VBD rained))) (CC and) (S (NP (PRP we)) (VP (VBD stayed)))))) (. .))))t",
         R"t(PU,CL(main,montr,act,past)
 SU,NP
  NPHD,PRON(pers,sing) {I}
 VB,VP(montr,past,act)
  MVB,V(montr,past) {said}
  OD,CL(depend,zsub)
   ELE,CL(depend,coordn)
    CJ,CL(depend,intr,act,past)
     SU,NP
      NPHD,PRON(pers,sing) {it}
     VB,VP(intr,past,act)
      MVB,V(intr,past) {rained}
    COOR,CONJUNC(coord) {and}
    CJ,CL(depend,intr,act,past)
     SU,NP
      NPHD,PRON(pers,plu) {we}
     VB,VP(intr,past,act)
      MVB,V(intr,past) {stayed}
 PUNCT,PUNC(per) {.}

)t"},
        {"a clause without a verb is",
         R"t((ROOT (S (NP (PRP I)) (VP (VBD found) (S (NP (DT the) (NN door)) (ADJP (JJ open)))) (. .))))t",
         R"t(PU,CL(main,montr,act,past)
 SU,NP
  NPHD,PRON(pers,sing) {I}
 VB,VP(montr,past,act)
  MVB,V(montr,past) {found}
  OD,CL(depend,-v)
   SU,NP
    DT,ART(def) {the}
    NPHD,N(com,sing) {door}
   CS,AJP(prd,ge)
    AJHD,ADJ(ge) {open}
 PUNCT,PUNC(per) {.}

)t"},
    };
    Check(cases);
}

// A head is chosen by place and not by the input's tag alone. "all" is tagged as a determiner, but
// with no noun after it, it must be the NPHD, and the same goes for the number in "about six". The
// words before such a head become DTPR. In a coordination of nouns the conjoins take the place of
// the head, so there is no NPHD.
TEST_F(PennAnalysis, EveryPhraseHasItsHead)
{
    // Within "light blue" the last adjective is the head and the one before it its premodifier,
    // AJPR. The last case separates two things that look alike: the numbers are the conjoins, but
    // the noun after them belongs to both and so remains the head, although the whole phrase is
    // marked coordn.
    const SampleTableCase cases[] = {
        {"light blue", R"t((ROOT (NP (DT the) (ADJP (JJ light) (JJ blue)) (NN crew))))t", R"t(PU,NP
 DT,ART(def) {the}
 NPPR,AJP(attru,ge)
  AJPR,ADJ(ge) {light}
  AJHD,ADJ(ge) {blue}
 NPHD,N(com,sing) {crew}

)t"},
        {"not all", R"t((ROOT (NP (RB not) (DT all))))t", R"t(PU,NP
 DTPR,ADV(neg) {not}
 NPHD,PRON(univ) {all}

)t"},
        {"a quantity alone", R"t((ROOT (NP (RB about) (CD six))))t", R"t(PU,NP
 DTPR,ADV(ge) {about}
 NPHD,NUM(card,plu) {six}

)t"},
        {"a coordination has no head", R"t((ROOT (NP (DT the) (NNS buttons) (CC and) (NNS buckles))))t",
         R"t(PU,NP(coordn)
 DT,ART(def) {the}
 CJ,N(com,plu) {buttons}
 COOR,CONJUNC(coord) {and}
 CJ,N(com,plu) {buckles}

)t"},
        {"the head after coordinated premodifiers", R"t((ROOT (NP (CD 5.9) (CC and) (CD 2.6) (NN kb))))t",
         R"t(PU,NP(coordn)
 CJ,NUM(card) {5.9}
 COOR,CONJUNC(coord) {and}
 CJ,NUM(card) {2.6}
 NPHD,N(com,sing) {kb}

)t"},
    };
    Check(cases);
}

// Transitivity has to count objects that are not in their usual place. In "the camera that she
// kept", the relative word before the clause is the OD, and in "the flowers they need" no word
// stands for the object at all; both verbs are montr nevertheless. The passive with an infinitive
// shows the type trans, with the clause as CT, since "asked" has only that clause after it.
TEST_F(PennAnalysis, VerbGroupsAndClausesCarryTheirFeatures)
{
    // Where "it" only announces a later clause, it becomes PRON(antit). With "is possible", "It"
    // is PRSU, the that-clause NOSU and the main clause extsu. With "makes it hard", "it" is PROD,
    // the for-clause NOOD, the verb cxtr and the clause extod. The outer "It" of that sentence
    // refers normally and stays an SU. In the stranded question, "Which street" is the PC, taken
    // from the PP that keeps just its PS, and the clause is marked prepc.
    const SampleTableCase cases[] = {
        {"ditransitive, past",
         R"t((ROOT (S (NP (PRP She)) (VP (VBD gave) (NP (PRP him)) (NP (DT a) (NN book))) (. .))))t",
         R"t(PU,CL(main,ditr,act,past)
 SU,NP
  NPHD,PRON(pers,sing) {She}
 VB,VP(ditr,past,act)
  MVB,V(ditr,past) {gave}
  OI,NP
   NPHD,PRON(pers,sing) {him}
  OD,NP
   DT,ART(indef) {a}
   NPHD,N(com,sing) {book}
 PUNCT,PUNC(per) {.}

)t"},
        {"passive with a modal",
         R"t((ROOT (S (NP (NNS claims)) (VP (MD should) (VP (VB be) (VP (VBN treated) (PP (IN with) (NP (NN caution)))))) (. .))))t",
         R"t(PU,CL(main,montr,pass,past)
 SU,NP
  NPHD,N(com,plu) {claims}
 VB,VP(montr,past,modal,pass)
  AVB,AUX(modal,past) {should}
  VB,VP(montr,infin,pass)
   AVB,AUX(pass,infin) {be}
   VB,VP(montr,edp,pass)
    MVB,V(montr,edp) {treated}
    A,PP
     P,PREP(ge) {with}
     PC,NP
      NPHD,N(com,sing) {caution}
 PUNCT,PUNC(per) {.}

)t"},
        {"passive with an infinitive",
         R"t((ROOT (S (NP (NNS Residents)) (VP (VBP are) (VP (VBN asked) (S (VP (TO to) (VP (VB check) (NP (DT the) (NN advice))))))) (. .))))t",
         R"t(PU,CL(main,trans,pass,pres)
 SU,NP
  NPHD,N(com,plu) {Residents}
 VB,VP(trans,pres,pass)
  AVB,AUX(pass,pres) {are}
  VB,VP(trans,edp,pass)
   MVB,V(trans,edp) {asked}
   CT,CL(depend,montr,act,infin,-su)
    VB,VP(montr,infin,act)
     INFMK,PRTCL(to) {to}
     VB,VP(montr,infin,act)
      MVB,V(montr,infin) {check}
      OD,NP
       DT,ART(def) {the}
       NPHD,N(com,sing) {advice}
 PUNCT,PUNC(per) {.}

)t"},
        {"the object a relative word took",
         R"t((ROOT (NP (NP (DT the) (NN camera)) (SBAR (WHNP (WDT that)) (S (NP (PRP she)) (VP (VBD kept)))))))t",
         R"t(PU,NP
 NPHD,NP
  DT,ART(def) {the}
  NPHD,N(com,sing) {camera}
 NPPO,CL(depend,rel,montr,act,past)
  OD,NP(wh)
   NPHD,PRON(rel) {that}
  ELE,CL(depend,montr,act,past)
   SU,NP
    NPHD,PRON(pers,sing) {she}
   VB,VP(montr,past,act)
    MVB,V(montr,past) {kept}

)t"},
        {"the object a relative clause leaves out",
         R"t((ROOT (NP (NP (DT the) (NNS flowers)) (SBAR (S (NP (PRP they)) (VP (VBP need)))))))t", R"t(PU,NP
 NPHD,NP
  DT,ART(def) {the}
  NPHD,N(com,plu) {flowers}
 NPPO,CL(depend,zrel,montr,act,pres)
  ELE,CL(depend,montr,act,pres)
   SU,NP
    NPHD,PRON(pers,plu) {they}
   VB,VP(montr,pres,act)
    MVB,V(montr,pres) {need}

)t"},
        {"imperative with do-support and negation",
         R"t((ROOT (S (VP (VB Do) (RB n't) (VP (VB touch) (NP (PRP it)))) (. .))))t",
         R"t(PU,CL(main,montr,act,imp,-su)
 VB,VP(montr,imp,do,act,neg)
  AVB,AUX(do,imp,neg) {Do}
  A,ADV(neg) {n't}
  VB,VP(montr,infin,act)
   MVB,V(montr,infin) {touch}
   OD,NP
    NPHD,PRON(pers,sing) {it}
 PUNCT,PUNC(per) {.}

)t"},
        {"let 's", R"t((ROOT (S (VP (VB Let) (S (NP (PRP 's)) (VP (VB go)))) (. .))))t",
         R"t(PU,CL(main,montr,act,imp,-su)
 VB,VP(montr,imp,let,act)
  MVB,V(montr,imp) {Let}
  OD,CL(depend,intr,act,infin)
   SU,NP
    NPHD,PRON(pers,plu,encl) {'s}
   VB,VP(intr,infin,act)
    MVB,V(intr,infin) {go}
 PUNCT,PUNC(per) {.}

)t"},
        {"it and a clause after be",
         R"t((ROOT (S (NP (PRP It)) (VP (VBZ is) (ADJP (JJ possible)) (SBAR (IN that) (S (NP (PRP it)) (VP (VBZ helps))))) (. .))))t",
         R"t(PU,CL(main,cop,act,pres,extsu)
 PRSU,NP
  NPHD,PRON(antit,sing) {It}
 VB,VP(cop,pres,act)
  MVB,V(cop,pres) {is}
  CS,AJP(prd,ge)
   AJHD,ADJ(ge) {possible}
  NOSU,CL(depend,sub,intr,act,pres)
   SUBR,CONJUNC(subord) {that}
   ELE,CL(depend,intr,act,pres)
    SU,NP
     NPHD,PRON(pers,sing) {it}
    VB,VP(intr,pres,act)
     MVB,V(intr,pres) {helps}
 PUNCT,PUNC(per) {.}

)t"},
        {"it and a clause after the object complement",
         R"t((ROOT (S (NP (PRP It)) (VP (VBZ makes) (NP (PRP it)) (ADJP (JJ hard)) (SBAR (IN for) (S (NP (PRP you)) (VP (TO to) (VP (VB leave)))))) (. .))))t",
         R"t(PU,CL(main,cxtr,act,pres,extod)
 SU,NP
  NPHD,PRON(pers,sing) {It}
 VB,VP(cxtr,pres,act)
  MVB,V(cxtr,pres) {makes}
  PROD,NP
   NPHD,PRON(antit,sing) {it}
  CO,AJP(prd,ge)
   AJHD,ADJ(ge) {hard}
  NOOD,CL(depend,sub,intr,act,infin)
   SUBR,PRTCL(for) {for}
   ELE,CL(depend,intr,act,infin)
    SU,NP
     NPHD,PRON(pers) {you}
    VB,VP(intr,infin,act)
     INFMK,PRTCL(to) {to}
     VB,VP(intr,infin,act)
      MVB,V(intr,infin) {leave}
 PUNCT,PUNC(per) {.}

)t"},
        {"a question about a stranded preposition",
         R"t((ROOT (SBARQ (WHNP (WDT Which) (NN street)) (SQ (VBZ is) (NP (PRP it)) (PP (IN on))) (. ?))))t",
         R"t(PU,CL(main,inter,cop,act,pres,prepc)
 PC,NP(wh)
  DT,PRON(inter) {Which}
  NPHD,N(com,sing) {street}
 ELE,CL(inter,cop,act,pres,inv)
  INTOP,V(cop,pres) {is}
  SU,NP
   NPHD,PRON(pers,sing) {it}
  CS,PP
   PS,PREP(ge) {on}
 PUNCT,PUNC(qm) {?}

)t"},
        {"so standing for a clause", R"t((ROOT (S (NP (PRP I)) (VP (VBP think) (RB so)) (. .))))t",
         R"t(PU,CL(main,montr,act,pres)
 SU,NP
  NPHD,PRON(pers,sing) {I}
 VB,VP(montr,pres,act)
  MVB,V(montr,pres) {think}
  OD,PROFM(so) {so}
 PUNCT,PUNC(per) {.}

)t"},
    };
    Check(cases);
}

// These cases depend on more than one word at a time. "What" is PRON(exclam) in the exclamation,
// where "Which" in a question is PRON(inter). "each other" is reciprocal in both words, although
// "other" is tagged as an adjective. A phrase is broken off when its preposition has no
// complement, or its coordinator nothing after it.
TEST_F(PennAnalysis, PronounsExclamationsBrokenOffPhrasesAndAppositions)
{
    // The mark incomp climbs through the phrases that hold the gap: in "Like a book, or" it goes
    // from the NP to the PP and on to the NONCL. It does not cross into a sound neighbour: after
    // "Walsh to" the clause "he lost it" is a PARA of its own without the mark, and so is the main
    // clause over both. In the exclamation, "What a scramble" is the complement moved to the
    // front, so "was" is cop and the clause gets precs.
    const SampleTableCase cases[] = {
        {"pronoun number",
         R"t((ROOT (S (NP (PRP They)) (VP (VBD saw) (NP (PRP me)) (NP-ADV (PRP themselves))) (. .))))t",
         R"t(PU,CL(main,montr,act,past)
 SU,NP
  NPHD,PRON(pers,plu) {They}
 VB,VP(montr,past,act)
  MVB,V(montr,past) {saw}
  OD,NP
   NPHD,PRON(pers,sing) {me}
  A,NP
   NPHD,PRON(refl,plu) {themselves}
 PUNCT,PUNC(per) {.}

)t"},
        {"a reciprocal pronoun of two words",
         R"t(( (S (NP-SBJ (PRP They)) (VP (VBD helped) (NP (DT each) (JJ other))) (. .)) ))t",
         R"t(PU,CL(main,montr,act,past)
 SU,NP
  NPHD,PRON(pers,plu) {They}
 VB,VP(montr,past,act)
  MVB,V(montr,past) {helped}
  OD,NP
   DT,PRON(recip) {each}
   NPHD,PRON(recip) {other}
 PUNCT,PUNC(per) {.}

)t"},
        {"an exclamation",
         R"t((ROOT (S (WHNP (WDT What) (DT a) (NN scramble)) (NP (DT that)) (VP (VBD was)) (. !))))t",
         R"t(PU,CL(main,exclam,cop,act,past,precs)
 CS,NP(wh)
  DT,PRON(exclam) {What}
  DT,ART(indef) {a}
  NPHD,N(com,sing) {scramble}
 SU,NP
  NPHD,PRON(dem,sing) {that}
 VB,VP(cop,past,act)
  MVB,V(cop,past) {was}
 PUNCT,PUNC(exm) {!}

)t"},
        {"a preposition broken off",
         R"t((ROOT (S (FRAG (NP (NNP Walsh)) (PP (TO to))) (: --) (S (NP (PRP he)) (VP (VBD lost) (NP (PRP it)))) (. .))))t",
         R"t(PU,CL(main)
 PARA,NONCL(incomp)
  ELE,NP
   NPHD,N(prop,sing) {Walsh}
  ELE,PP(incomp)
   P,PREP(ge) {to}
 PUNCT,PUNC(dash) {--}
 PARA,CL(main,montr,act,past)
  SU,NP
   NPHD,PRON(pers,sing) {he}
  VB,VP(montr,past,act)
   MVB,V(montr,past) {lost}
   OD,NP
    NPHD,PRON(pers,sing) {it}
 PUNCT,PUNC(per) {.}

)t"},
        {"a coordination broken off",
         R"t((ROOT (FRAG (PP (IN Like) (NP (NP (DT a) (NN book)) (, ,) (CC or))) (: --))))t",
         R"t(PU,NONCL(incomp)
 ELE,PP(incomp)
  P,PREP(ge) {Like}
  PC,NP(incomp)
   NPHD,NP
    DT,ART(indef) {a}
    NPHD,N(com,sing) {book}
   PUNCT,PUNC(comma) {,}
   COOR,CONJUNC(coord) {or}
 PUNCT,PUNC(dash) {--}

)t"},
        {"an apposition", R"t((ROOT (NP (NP (NNP Dan)) (, ,) (NP (DT the) (NN baker)))))t", R"t(PU,NP
 NPHD,NP
  NPHD,N(prop,sing) {Dan}
 PUNCT,PUNC(comma) {,}
 NPPO,NP(appos)
  DT,ART(def) {the}
  NPHD,N(com,sing) {baker}

)t"},
    };
    // A noun phrase after a comma, as in the last case, is an apposition only because no
    // coordinator joins the two; with one, the parts would be conjoins, as in the tests around
    // this one.
    Check(cases);
}

// A coordinator does not by itself make its neighbours conjoins. Between a subject and a verb
// phrase, "not only" joins nothing, so both keep the functions they would have without it and the
// clause gets no coordn. The exception is a phrase that the input itself labels as an unlike
// coordination, UCP: there, parts of different kinds are conjoins.
TEST_F(PennAnalysis, UnlikeNeighboursOfACoordinatorAreNoConjoins)
{
    // "not only" comes as one phrase of two words, so a COOR holds two further COOR leaves. In
    // "cheaper models and, eventually, bicycles", the word next to the coordinator is an
    // adverbial: it becomes PAREN, and the search for the conjoin must go on past it and its
    // commas to the noun phrase. In "rain or not", the single word is a conjoin as it stands, with
    // no phrase built around it.
    const SampleTableCase cases[] = {
        {"a subject and a verb phrase",
         R"t(( (S (NP-SBJ (NNP Mice)) (CONJP (RB not) (RB only)) (VP (VBP rescue) (NP (NNS cells))) (. .)) ))t",
         R"t(PU,CL(main,montr,act,pres)
 SU,NP
  NPHD,N(prop,sing) {Mice}
 COOR,CONJUNC(coord)
  COOR,CONJUNC(coord) {not}
  COOR,CONJUNC(coord) {only}
 VB,VP(montr,pres,act)
  MVB,V(montr,pres) {rescue}
  OD,NP
   NPHD,N(com,plu) {cells}
 PUNCT,PUNC(per) {.}

)t"},
        {"an adverbial between a coordinator and its conjoin",
         R"t((ROOT (NP (NP (JJR cheaper) (NNS models)) (CC and) (, ,) (ADVP (RB eventually)) (, ,) (NP (NNS bicycles)))))t",
         R"t(PU,NP(coordn)
 CJ,NP
  NPPR,ADJ(comp) {cheaper}
  NPHD,N(com,plu) {models}
 COOR,CONJUNC(coord) {and}
 PUNCT,PUNC(comma) {,}
 PAREN,AVP(ge)
  AVHD,ADV(ge) {eventually}
 PUNCT,PUNC(comma) {,}
 CJ,NP
  NPHD,N(com,plu) {bicycles}

)t"},
        {"an unlike coordination", R"t((ROOT (UCP (NP (NN rain)) (CC or) (RB not))))t", R"t(PU,DISP(coordn)
 CJ,NP
  NPHD,N(com,sing) {rain}
 COOR,CONJUNC(coord) {or}
 CJ,ADV(neg) {not}

)t"},
    };
    Check(cases);
}

// Empty elements are dropped from the output, and the phrase that held nothing else goes with
// them. The order matters for the function tag: if the -TPC of the dropped phrase were passed to
// its parent, the subject "Cells" would be treated as a fronted topic and lose its SU or mark the
// clause presu.
TEST_F(PennAnalysis, ADroppedEmptyElementMarksNoParent)
{
    // The two cases are opposites. In the first, the tagged phrase holds only a trace, so nothing
    // of it remains and the clause has no presu. In the second, "In addition" has words, so it
    // stays in front as an A and the clause is marked presu; it is the trace after "won" that
    // vanishes, which leaves the verb without any object and so intr.
    const SampleTableCase cases[] = {
        {"a topic trace in a subject",
         R"t(( (S (NP-SBJ (NP (NNS Cells)) (PP-TPC-1 (-NONE- *T*))) (VP (VBD grew)) (. .)) ))t",
         R"t(PU,CL(main,intr,act,past)
 SU,NP
  NPHD,NP
   NPHD,N(com,plu) {Cells}
 VB,VP(intr,past,act)
  MVB,V(intr,past) {grew}
 PUNCT,PUNC(per) {.}

)t"},
        {"the topic itself",
         R"t(( (S (PP-TPC-1 (IN In) (NP (NN addition))) (, ,) (NP-SBJ (PRP we)) (VP (VBD won) (PP (-NONE- *T*-1))) (. .)) ))t",
         R"t(PU,CL(main,intr,act,past,presu)
 A,PP
  P,PREP(ge) {In}
  PC,NP
   NPHD,N(com,sing) {addition}
 PUNCT,PUNC(comma) {,}
 SU,NP
  NPHD,PRON(pers,plu) {we}
 VB,VP(intr,past,act)
  MVB,V(intr,past) {won}
 PUNCT,PUNC(per) {.}

)t"},
    };
    Check(cases);
}

} // namespace
