// The sample's mapping table on small hand-made trees, one case per rule: how
// function tags, word classes and positions become functions, categories and
// features, and how roots, empty elements and traces are treated. Each tree is
// written by the corpus library's writer; the expected texts are the choices
// the grammar's README gives (blanks at line ends left out).
#include "tools/penn_test_support.h"

namespace {

using PennMapping = SampleTableCases;

// A function tag can act in three ways, and the rows hold an example of each. It may choose the
// function, as SBJ gives SU and VOC gives DEFUNC. It may leave the function at A and add a
// feature, as LOC, DIR, CLR and DTV do on their phrases. Or it may show on another node than its
// own: LGS stands on the noun phrase inside "by mice", yet agent appears on the PP above it, and
// the noun phrase comes out as a plain PC,NP.
TEST_F(PennMapping, FunctionTagsGiveFunctionsAndFeatures)
{
    // A row is a name, the bracketed tree and the whole expected text. In that text one leading
    // blank stands for one level of depth, the function comes before the comma, the category after
    // it, features in parentheses and the word in braces. So "year" in the first row, three levels
    // below PU, is NPHD,N(com,sing) after three blanks. The blank line that closes the text is
    // part of it. The delimiter t lets a tree or text hold brackets and quotes without escapes.
    const SampleTableCase cases[] = {
        {"sbj-tmp", R"t((ROOT (S (NP-SBJ (PRP We)) (VP (VBD met) (NP-TMP (JJ last) (NN year))) (. .))))t",
         R"t(PU,CL(main,intr,act,past)
 SU,NP
  NPHD,PRON(pers,plu) {We}
 VB,VP(intr,past,act)
  MVB,V(intr,past) {met}
  A,NP(tmp)
   NPPR,ADJ(ge) {last}
   NPHD,N(com,sing) {year}
 PUNCT,PUNC(per) {.}

)t"},
        {"sbj-on-a-verb-phrase",
         R"t((ROOT (S (NP-SBJ (PRP It)) (VP (VBZ is) (ADJP-PRD (JJ good)) (S (VP (TO to) (VP-SBJ (VB walk))))) (. .))))t",
         R"t(PU,CL(main,cop,act,pres,extsu)
 PRSU,NP
  NPHD,PRON(antit,sing) {It}
 VB,VP(cop,pres,act)
  MVB,V(cop,pres) {is}
  CS,AJP(prd,ge)
   AJHD,ADJ(ge) {good}
  NOSU,CL(depend,intr,act,infin,-su)
   VB,VP(intr,infin,act)
    INFMK,PRTCL(to) {to}
    VB,VP(intr,infin,act)
     MVB,V(intr,infin) {walk}
 PUNCT,PUNC(per) {.}

)t"},
        {"loc-clr-dir",
         R"t((ROOT (S (NP-SBJ (PRP It)) (VP (VBD ran) (ADVP-DIR (RB away)) (PP-LOC (IN in) (NP (NNP Paris))) (PP-CLR (IN into) (NP (NNS walls)))) (. .))))t",
         R"t(PU,CL(main,intr,act,past)
 SU,NP
  NPHD,PRON(pers,sing) {It}
 VB,VP(intr,past,act)
  MVB,V(intr,past) {ran}
  A,AVP(ge,dir)
   AVHD,ADV(ge) {away}
  A,PP(loc)
   P,PREP(ge) {in}
   PC,NP
    NPHD,N(prop,sing) {Paris}
  A,PP(clr)
   P,PREP(ge) {into}
   PC,NP
    NPHD,N(com,plu) {walls}
 PUNCT,PUNC(per) {.}

)t"},
        {"prd", R"t((ROOT (S (NP-SBJ (NNS Mice)) (VP (VBP are) (ADJP-PRD (JJ small))) (. .))))t",
         R"t(PU,CL(main,cop,act,pres)
 SU,NP
  NPHD,N(com,plu) {Mice}
 VB,VP(cop,pres,act)
  MVB,V(cop,pres) {are}
  CS,AJP(prd,ge)
   AJHD,ADJ(ge) {small}
 PUNCT,PUNC(per) {.}

)t"},
        {"prd-after-object",
         R"t((ROOT (S (NP-SBJ (PRP They)) (VP (VBD called) (NP (PRP him)) (NP-PRD (NNP Dan))) (. .))))t",
         R"t(PU,CL(main,cxtr,act,past)
 SU,NP
  NPHD,PRON(pers,plu) {They}
 VB,VP(cxtr,past,act)
  MVB,V(cxtr,past) {called}
  OD,NP
   NPHD,PRON(pers,sing) {him}
  CO,NP
   NPHD,N(prop,sing) {Dan}
 PUNCT,PUNC(per) {.}

)t"},
        {"dtv",
         R"t((ROOT (S (NP-SBJ (PRP She)) (VP (VBD gave) (NP (PRP it)) (PP-DTV (TO to) (NP (PRP me)))) (. .))))t",
         R"t(PU,CL(main,montr,act,past)
 SU,NP
  NPHD,PRON(pers,sing) {She}
 VB,VP(montr,past,act)
  MVB,V(montr,past) {gave}
  OD,NP
   NPHD,PRON(pers,sing) {it}
  A,PP(dtv)
   P,PREP(ge) {to}
   PC,NP
    NPHD,PRON(pers,sing) {me}
 PUNCT,PUNC(per) {.}

)t"},
        {"lgs",
         R"t((ROOT (S (NP-SBJ (PRP It)) (VP (VBD was) (VP (VBN made) (PP (IN by) (NP-LGS (NNS mice))))) (. .))))t",
         R"t(PU,CL(main,montr,pass,past)
 SU,NP
  NPHD,PRON(pers,sing) {It}
 VB,VP(montr,past,pass)
  AVB,AUX(pass,past) {was}
  VB,VP(montr,edp,pass)
   MVB,V(montr,edp) {made}
   A,PP(agent)
    P,PREP(ge) {by}
    PC,NP
     NPHD,N(com,plu) {mice}
 PUNCT,PUNC(per) {.}

)t"},
        {"voc", R"t((ROOT (S (NP-VOC (NNP Gran)) (, ,) (NP-SBJ (PRP we)) (VP (VBP know)) (. .))))t",
         R"t(PU,CL(main,intr,act,pres)
 DEFUNC,NP(voc)
  NPHD,N(prop,sing) {Gran}
 PUNCT,PUNC(comma) {,}
 SU,NP
  NPHD,PRON(pers,plu) {we}
 VB,VP(intr,pres,act)
  MVB,V(intr,pres) {know}
 PUNCT,PUNC(per) {.}

)t"},
        {"nom-imp",
         R"t((ROOT (S-IMP (VP (VB Take) (SBAR-NOM (WHNP (WP what)) (S (NP-SBJ (PRP you)) (VP (VBP need))))) (. .))))t",
         R"t(PU,CL(main,montr,act,imp,-su)
 VB,VP(montr,imp,act)
  MVB,V(montr,imp) {Take}
  OD,CL(depend,sub,montr,act,pres,indrel)
   OD,NP(wh)
    NPHD,PRON(nom) {what}
   ELE,CL(depend,montr,act,pres)
    SU,NP
     NPHD,PRON(pers) {you}
    VB,VP(montr,pres,act)
     MVB,V(montr,pres) {need}
 PUNCT,PUNC(per) {.}

)t"},
        {"tpc",
         R"t((ROOT (S (PP-TPC (IN In) (NP (NN addition))) (, ,) (NP-SBJ (PRP we)) (VP (VBD won)) (. .))))t",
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
        {"etc", R"t((ROOT (NP (NP (NNS mice)) (, ,) (NP (NNS rats)) (, ,) (ADVP-ETC (FW etc.)))))t",
         R"t(PU,NP
 NPHD,NP
  NPHD,N(com,plu) {mice}
 PUNCT,PUNC(comma) {,}
 NPPO,NP
  NPHD,N(com,plu) {rats}
 PUNCT,PUNC(comma) {,}
 CJ,AVP
  ELE,FOREIGN {etc.}

)t"},
        {"ttl-frm",
         R"t((ROOT (S (NP-SBJ (NN x)) (VP (VBZ equals) (NP (CD 2))) (S-FRM (NP-SBJ (NN y)) (VP (VBZ is) (NP-PRD (CD 3)))))))t",
         R"t(PU,CL(main,montr,act,pres)
 SU,NP
  NPHD,N(com,sing) {x}
 VB,VP(montr,pres,act)
  MVB,V(montr,pres) {equals}
  OD,NP
   NPHD,NUM(card) {2}
 A,CL(depend,cop,act,pres,formula)
  SU,NP
   NPHD,N(com,sing) {y}
  VB,VP(cop,pres,act)
   MVB,V(cop,pres) {is}
   CS,NP
    NPHD,NUM(card) {3}

)t"},
    };
    // The rows fix whole trees, so one wrong choice shows on several lines. The verb class stands
    // on the clause, the verb phrase and the main verb alike: "We met last year" has intr on all
    // three, because TMP makes the noun phrase an adjunct, and read as an object it would turn
    // them into montr. In the row with VP-SBJ the tag reaches further still: "It" becomes PRSU and
    // antit, the infinitive clause above the tagged phrase becomes NOSU, and the main clause gains
    // extsu.
    Check(cases);
}

// The word class alone does not settle the category; the word itself or its place often decides.
// PRP is plu for "We", sing for "It" and refl for "herself". TO is the infinitive marker before a
// verb phrase but a preposition before "school", and IN is a subordinator when a clause follows,
// as after "because". UH gives REACT for "Yeah" and INTERJEC for "um". An adjective that ends its
// noun phrase, as in "the poor", becomes the head as NADJ.
TEST_F(PennMapping, WordClassesGiveCategoriesAndFeatures)
{
    // In a verb chain an auxiliary is named by the verb form after it, and a verb phrase lists
    // what lies at or below it. For "might have been going" the outermost phrase has past, modal,
    // perf, prog; the one at "have" has infin, perf, prog; the one at "been" has edp, prog; and
    // the innermost has just ingp. Hence "have" is perf because "been" follows, and "been" is prog
    // because "going" follows. The clause takes its tense from the first verb, here past from
    // "might".
    const SampleTableCase cases[] = {
        {"nouns", R"t((ROOT (NP (NP (NNP Kim) (POS 's)) (NNPS Smiths) (NN cat) (NNS dogs))))t",
         R"t(PU,NP
 DTCE,NP(genv)
  NPHD,N(prop,sing) {Kim}
  GENF,GENM {'s}
 NPPR,N(prop,plu) {Smiths}
 NPPR,N(com,sing) {cat}
 NPHD,N(com,plu) {dogs}

)t"},
        {"verbs",
         R"t((ROOT (S (NP-SBJ (PRP He)) (VP (MD might) (VP (VB have) (VP (VBN been) (VP (VBG going))))) (. .))))t",
         R"t(PU,CL(main,intr,act,past)
 SU,NP
  NPHD,PRON(pers,sing) {He}
 VB,VP(intr,past,modal,perf,prog,act)
  AVB,AUX(modal,past) {might}
  VB,VP(intr,infin,perf,prog,act)
   AVB,AUX(perf,infin) {have}
   VB,VP(intr,edp,prog,act)
    AVB,AUX(prog,edp) {been}
    VB,VP(intr,ingp,act)
     MVB,V(intr,ingp) {going}
 PUNCT,PUNC(per) {.}

)t"},
        {"passive", R"t((ROOT (S (NP-SBJ (PRP it)) (VP (VBD was) (VP (VBN made))) (. .))))t",
         R"t(PU,CL(main,montr,pass,past)
 SU,NP
  NPHD,PRON(pers,sing) {it}
 VB,VP(montr,past,pass)
  AVB,AUX(pass,past) {was}
  VB,VP(montr,edp,pass)
   MVB,V(montr,edp) {made}
 PUNCT,PUNC(per) {.}

)t"},
        {"do-neg", R"t((ROOT (S (NP-SBJ (PRP I)) (VP (VBP do) (RB n't) (VP (VB know))) (. .))))t",
         R"t(PU,CL(main,intr,act,pres)
 SU,NP
  NPHD,PRON(pers,sing) {I}
 VB,VP(intr,pres,do,act,neg)
  AVB,AUX(do,pres,neg) {do}
  A,ADV(neg) {n't}
  VB,VP(intr,infin,act)
   MVB,V(intr,infin) {know}
 PUNCT,PUNC(per) {.}

)t"},
        {"determiners", R"t((ROOT (NP (PDT all) (DT the) (JJR older) (NNS books))))t",
         R"t(PU,NP
 DTPE,PRON(univ) {all}
 DT,ART(def) {the}
 NPPR,ADJ(comp) {older}
 NPHD,N(com,plu) {books}

)t"},
        {"pronouns",
         R"t((ROOT (S (NP-SBJ (PRP She)) (VP (VBD saw) (NP (PRP herself)) (PP (IN in) (NP (PRP$ her) (NN mirror)))) (. .))))t",
         R"t(PU,CL(main,montr,act,past)
 SU,NP
  NPHD,PRON(pers,sing) {She}
 VB,VP(montr,past,act)
  MVB,V(montr,past) {saw}
  OD,NP
   NPHD,PRON(refl,sing) {herself}
  A,PP
   P,PREP(ge) {in}
   PC,NP
    DT,PRON(poss) {her}
    NPHD,N(com,sing) {mirror}
 PUNCT,PUNC(per) {.}

)t"},
        {"to",
         R"t((ROOT (S (NP-SBJ (PRP I)) (VP (VBP want) (S (VP (TO to) (VP (VB go) (PP (TO to) (NP (NN school))))))) (. .))))t",
         R"t(PU,CL(main,montr,act,pres)
 SU,NP
  NPHD,PRON(pers,sing) {I}
 VB,VP(montr,pres,act)
  MVB,V(montr,pres) {want}
  OD,CL(depend,intr,act,infin,-su)
   VB,VP(intr,infin,act)
    INFMK,PRTCL(to) {to}
    VB,VP(intr,infin,act)
     MVB,V(intr,infin) {go}
     A,PP
      P,PREP(ge) {to}
      PC,NP
       NPHD,N(com,sing) {school}
 PUNCT,PUNC(per) {.}

)t"},
        {"subordinator",
         R"t((ROOT (S (NP-SBJ (PRP I)) (VP (VBD left) (SBAR (IN because) (S (NP-SBJ (PRP it)) (VP (VBD rained))))) (. .))))t",
         R"t(PU,CL(main,intr,act,past)
 SU,NP
  NPHD,PRON(pers,sing) {I}
 VB,VP(intr,past,act)
  MVB,V(intr,past) {left}
  A,CL(depend,sub,intr,act,past)
   SUBR,CONJUNC(subord) {because}
   ELE,CL(depend,intr,act,past)
    SU,NP
     NPHD,PRON(pers,sing) {it}
    VB,VP(intr,past,act)
     MVB,V(intr,past) {rained}
 PUNCT,PUNC(per) {.}

)t"},
        {"punctuation",
         R"t((ROOT (FRAG (`` ``) (NP (NN Stop)) (. !) ('' '') (: ;) (: --) (: ...) (-LRB- -LRB-) (NP (CD 3)) (-RRB- -RRB-) (. ?))))t",
         R"t(PU,NONCL
 PUNCT,PUNC(oquo) {``}
 ELE,NP
  NPHD,N(com,sing) {Stop}
 PUNCT,PUNC(exm) {!}
 PUNCT,PUNC(cquo) {''}
 PUNCT,PUNC(scol) {;}
 PUNCT,PUNC(dash) {--}
 PUNCT,PUNC(ellip) {...}
 PUNCT,PUNC(obrack) {(}
 ELE,NP
  NPHD,NUM(card) {3}
 PUNCT,PUNC(cbrack) {)}
 PUNCT,PUNC(qm) {?}

)t"},
        {"speech", R"t((ROOT (INTJ (UH Yeah) (PAUSE <,>) (UH um) (PAUSE <,,>) (. .))))t",
         R"t(PU,NONCL
 DISMK,REACT {Yeah}
 HESIT,PAUSE(short) {<,>}
 DISMK,INTERJEC {um}
 HESIT,PAUSE(long) {<,,>}
 PUNCT,PUNC(per) {.}

)t"},
        {"other", R"t((ROOT (FRAG (EX There) (FW per) (SYM %) (LS a) (NP (JJ the) (JJ poor)) (. .))))t",
         R"t(PU,NONCL
 NPHD,EXTHERE {There}
 ELE,FOREIGN {per}
 ELE,SYM {%}
 ELE,LISTMK {a}
 ELE,NP
  NPPR,ADJ(ge) {the}
  NPHD,NADJ(ge) {poor}
 PUNCT,PUNC(per) {.}

)t"},
    };
    // Some rows turn on details that are easy to lose. The class written as a colon covers three
    // marks, told apart by the word: scol, dash and ellip. The bracket words -LRB- and -RRB- come
    // out as real brackets, not as their codes. In "do n't know" the negation stays a node of its
    // own, A,ADV(neg), and also marks the auxiliary and the verb phrase around it. In the noun row
    // the last noun, "dogs", is the head, and the nouns before it are NPPR.
    Check(cases);
}

// No label in these trees carries a function tag, so functions must come from the order of the
// parts, the verb and the words. A noun phrase before the verb phrase is SU and one after the verb
// is OD, but after "is" it is CS. This is the ground that trees without tags stand on: a rule
// added for tagged trees must not take these cases over, and the same sentence parts should come
// out alike in both styles.
TEST_F(PennMapping, PositionsGiveFunctions)
{
    // What follows the verb fixes both the functions and the verb class. One object gives montr;
    // two noun phrases give OI, then OD, and ditr; an object with an adjective phrase gives OD, CO
    // and cxtr; an object with an infinitive clause gives OD, CT and trans. In a relative clause
    // the wh-phrase fills the gap: in "that sold hats" no subject stands before the verb, so
    // "that" is SU, while in "that she kept" the subject is there and "that" is OD, which keeps
    // "kept" montr.
    const SampleTableCase cases[] = {
        {"subject-object",
         R"t((ROOT (S (NP (DT The) (NN dog)) (VP (VBD bit) (NP (DT the) (NN man))) (. .))))t",
         R"t(PU,CL(main,montr,act,past)
 SU,NP
  DT,ART(def) {The}
  NPHD,N(com,sing) {dog}
 VB,VP(montr,past,act)
  MVB,V(montr,past) {bit}
  OD,NP
   DT,ART(def) {the}
   NPHD,N(com,sing) {man}
 PUNCT,PUNC(per) {.}

)t"},
        {"two-objects",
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
        {"copula", R"t((ROOT (S (NP (PRP It)) (VP (VBZ is) (NP (DT a) (NN foul))) (. .))))t",
         R"t(PU,CL(main,cop,act,pres)
 SU,NP
  NPHD,PRON(pers,sing) {It}
 VB,VP(cop,pres,act)
  MVB,V(cop,pres) {is}
  CS,NP
   DT,ART(indef) {a}
   NPHD,N(com,sing) {foul}
 PUNCT,PUNC(per) {.}

)t"},
        {"object-complement",
         R"t((ROOT (S (NP (PRP It)) (VP (VBZ makes) (NP (PRP it)) (ADJP (JJ easy))) (. .))))t",
         R"t(PU,CL(main,cxtr,act,pres)
 SU,NP
  NPHD,PRON(pers,sing) {It}
 VB,VP(cxtr,pres,act)
  MVB,V(cxtr,pres) {makes}
  OD,NP
   NPHD,PRON(pers,sing) {it}
  CO,AJP(prd,ge)
   AJHD,ADJ(ge) {easy}
 PUNCT,PUNC(per) {.}

)t"},
        {"transitive-complement",
         R"t((ROOT (S (NP (PRP We)) (VP (VBD asked) (NP (NNP Dad)) (S (VP (TO to) (VP (VB look))))) (. .))))t",
         R"t(PU,CL(main,trans,act,past)
 SU,NP
  NPHD,PRON(pers,plu) {We}
 VB,VP(trans,past,act)
  MVB,V(trans,past) {asked}
  OD,NP
   NPHD,N(prop,sing) {Dad}
  CT,CL(depend,intr,act,infin,-su)
   VB,VP(intr,infin,act)
    INFMK,PRTCL(to) {to}
    VB,VP(intr,infin,act)
     MVB,V(intr,infin) {look}
 PUNCT,PUNC(per) {.}

)t"},
        {"object-clause",
         R"t((ROOT (S (NP (PRP I)) (VP (VBP think) (SBAR (IN that) (S (NP (PRP it)) (VP (VBZ works))))) (. .))))t",
         R"t(PU,CL(main,montr,act,pres)
 SU,NP
  NPHD,PRON(pers,sing) {I}
 VB,VP(montr,pres,act)
  MVB,V(montr,pres) {think}
  OD,CL(depend,sub,intr,act,pres)
   SUBR,CONJUNC(subord) {that}
   ELE,CL(depend,intr,act,pres)
    SU,NP
     NPHD,PRON(pers,sing) {it}
    VB,VP(intr,pres,act)
     MVB,V(intr,pres) {works}
 PUNCT,PUNC(per) {.}

)t"},
        {"relative",
         R"t((ROOT (NP (NP (DT a) (NN shop)) (SBAR (WHNP (WDT that)) (S (VP (VBD sold) (NP (NNS hats))))))))t",
         R"t(PU,NP
 NPHD,NP
  DT,ART(indef) {a}
  NPHD,N(com,sing) {shop}
 NPPO,CL(depend,rel,montr,act,past)
  SU,NP(wh)
   NPHD,PRON(rel) {that}
  ELE,CL(depend,montr,act,past)
   VB,VP(montr,past,act)
    MVB,V(montr,past) {sold}
    OD,NP
     NPHD,N(com,plu) {hats}

)t"},
        {"relative-object",
         R"t((ROOT (NP (NP (DT a) (NN camera)) (SBAR (WHNP (WDT that)) (S (NP (PRP she)) (VP (VBD kept)))))))t",
         R"t(PU,NP
 NPHD,NP
  DT,ART(indef) {a}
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
        {"wh-question",
         R"t((ROOT (SBARQ (WHADVP (WRB When)) (SQ (VBP do) (NP (PRP we)) (VP (VB leave))) (. ?))))t",
         R"t(PU,CL(main,inter,intr,act,pres,presu)
 A,AVP(wh)
  AVHD,ADV(wh) {When}
 ELE,CL(inter,intr,act,pres,inv)
  INTOP,AUX(do,pres) {do}
  SU,NP
   NPHD,PRON(pers,plu) {we}
  VB,VP(intr,infin,act)
   MVB,V(intr,infin) {leave}
 PUNCT,PUNC(qm) {?}

)t"},
        {"yes-no", R"t((ROOT (SQ (VBZ Is) (NP (EX there)) (NP (DT a) (NN garden)) (. ?))))t",
         R"t(PU,CL(main,inter,intr,act,pres,exist,inv)
 INTOP,V(intr,pres) {Is}
 PRSU,NP
  NPHD,EXTHERE {there}
 NOSU,NP
  DT,ART(indef) {a}
  NPHD,N(com,sing) {garden}
 PUNCT,PUNC(qm) {?}

)t"},
        {"inversion", R"t((ROOT (SINV (ADVP (RB So)) (VBP do) (NP (PRP I)) (. .))))t",
         R"t(PU,CL(main,intr,act,pres,presu,inv)
 A,AVP(ge)
  AVHD,ADV(ge) {So}
 INVOP,V(intr,pres) {do}
 SU,NP
  NPHD,PRON(pers,sing) {I}
 PUNCT,PUNC(per) {.}

)t"},
        {"tag-question",
         R"t((ROOT (S (NP (PRP It)) (VP (VBD was) (ADJP (JJ good))) (, ,) (SQ (VBD was) (RB n't) (NP (PRP it))) (. ?))))t",
         R"t(PU,CL(main,cop,act,past)
 SU,NP
  NPHD,PRON(pers,sing) {It}
 VB,VP(cop,past,act)
  MVB,V(cop,past) {was}
  CS,AJP(prd,ge)
   AJHD,ADJ(ge) {good}
 PUNCT,PUNC(comma) {,}
 TAGQ,CL(inter,past,red,inv)
  INTOP,V(past,neg) {was}
  A,ADV(neg) {n't}
  SU,NP
   NPHD,PRON(pers,sing) {it}
 PUNCT,PUNC(qm) {?}

)t"},
        {"coordination",
         R"t((ROOT (S (S (NP (PRP I)) (VP (VBD came))) (, ,) (CC but) (S (NP (PRP she)) (VP (VBD left))) (. .))))t",
         R"t(PU,CL(main,coordn)
 CJ,CL(main,intr,act,past)
  SU,NP
   NPHD,PRON(pers,sing) {I}
  VB,VP(intr,past,act)
   MVB,V(intr,past) {came}
 PUNCT,PUNC(comma) {,}
 COOR,CONJUNC(coord) {but}
 CJ,CL(main,intr,act,past)
  SU,NP
   NPHD,PRON(pers,sing) {she}
  VB,VP(intr,past,act)
   MVB,V(intr,past) {left}
 PUNCT,PUNC(per) {.}

)t"},
        {"predicate-group",
         R"t((ROOT (S (NP (PRP He)) (VP (VP (VBD came)) (CC and) (VP (VBD saw))) (. .))))t",
         R"t(PU,CL(main,intr,act,past)
 SU,NP
  NPHD,PRON(pers,sing) {He}
 PREDGP,PREDEL(coordn)
  CJ,VP(intr,past,act)
   MVB,V(intr,past) {came}
  COOR,CONJUNC(coord) {and}
  CJ,VP(intr,past,act)
   MVB,V(intr,past) {saw}
 PUNCT,PUNC(per) {.}

)t"},
        {"word-conjoins", R"t((ROOT (NP (DT the) (NNS buttons) (CC and) (NNS buckles))))t",
         R"t(PU,NP(coordn)
 DT,ART(def) {the}
 CJ,N(com,plu) {buttons}
 COOR,CONJUNC(coord) {and}
 CJ,N(com,plu) {buckles}

)t"},
        {"unlike-coordination", R"t((ROOT (UCP (ADJP (JJ bare)) (CC and) (PP (IN in) (NP (NNS pots))))))t",
         R"t(PU,DISP(coordn)
 CJ,AJP(ge)
  AJHD,ADJ(ge) {bare}
 COOR,CONJUNC(coord) {and}
 CJ,PP
  P,PREP(ge) {in}
  PC,NP
   NPHD,N(com,plu) {pots}

)t"},
        {"parenthesis",
         R"t((ROOT (S (NP (PRP It)) (PRN (, ,) (S (NP (PRP I)) (VP (VBP think))) (, ,)) (VP (VBZ works)) (. .))))t",
         R"t(PU,CL(main,intr,act,pres)
 SU,NP
  NPHD,PRON(pers,sing) {It}
 PAREN,NONCL
  PUNCT,PUNC(comma) {,}
  ELE,CL(depend,intr,act,pres,comment)
   SU,NP
    NPHD,PRON(pers,sing) {I}
   VB,VP(intr,pres,act)
    MVB,V(intr,pres) {think}
  PUNCT,PUNC(comma) {,}
 VB,VP(intr,pres,act)
  MVB,V(intr,pres) {works}
 PUNCT,PUNC(per) {.}

)t"},
        {"false-start", R"t((ROOT (S (EDITED (NP (PRP I)) (VBD was)) (NP (PRP I)) (VP (VBD was)) (. .))))t",
         R"t(PU,CL(main,act,past)
 INDET,NONCL(ignore)
  ELE,NP(ignore)
   NPHD,PRON(pers,sing,ignore) {I}
  MVB,V(past,ignore) {was}
 SU,NP
  NPHD,PRON(pers,sing) {I}
 VB,VP(past,act)
  MVB,V(past) {was}
 PUNCT,PUNC(per) {.}

)t"},
        {"noun-phrase",
         R"t((ROOT (NP (NP (DT the) (JJ small) (NN flat)) (PP (IN on) (NP (NNP Mill) (NNP Street))))))t",
         R"t(PU,NP
 NPHD,NP
  DT,ART(def) {the}
  NPPR,ADJ(ge) {small}
  NPHD,N(com,sing) {flat}
 NPPO,PP
  P,PREP(ge) {on}
  PC,NP
   NPPR,N(prop,sing) {Mill}
   NPHD,N(prop,sing) {Street}

)t"},
        {"stranded", R"t((ROOT (S (NP (PRP We)) (VP (VBP move) (PP (IN in))) (. .))))t",
         R"t(PU,CL(main,intr,act,pres)
 SU,NP
  NPHD,PRON(pers,plu) {We}
 VB,VP(intr,pres,act)
  MVB,V(intr,pres) {move}
  A,PP
   PS,PREP(ge) {in}
 PUNCT,PUNC(per) {.}

)t"},
        {"adjective-adverb",
         R"t((ROOT (S (NP (PRP It)) (VP (VBZ is) (ADJP (RB very) (JJ big)) (ADVP (RB quite) (RB often))) (. .))))t",
         R"t(PU,CL(main,cop,act,pres)
 SU,NP
  NPHD,PRON(pers,sing) {It}
 VB,VP(cop,pres,act)
  MVB,V(cop,pres) {is}
  CS,AJP(prd,ge)
   AJPR,ADV(inten) {very}
   AJHD,ADJ(ge) {big}
  A,AVP(ge)
   AVPR,ADV(inten) {quite}
   AVHD,ADV(ge) {often}
 PUNCT,PUNC(per) {.}

)t"},
        {"postmodifiers-of-adjective-and-adverb",
         R"t((ROOT (S (NP (PRP It)) (VP (VBZ is) (ADJP (JJ worth) (NP (DT a) (NN visit))) (ADVP (RB once) (NP (DT a) (NN week)))) (. .))))t",
         R"t(PU,CL(main,cop,act,pres)
 SU,NP
  NPHD,PRON(pers,sing) {It}
 VB,VP(cop,pres,act)
  MVB,V(cop,pres) {is}
  CS,AJP(prd,ge)
   AJHD,ADJ(ge) {worth}
   AJPO,NP
    DT,ART(indef) {a}
    NPHD,N(com,sing) {visit}
  A,AVP(ge)
   AVHD,ADV(ge) {once}
   AVPO,NP
    DT,ART(indef) {a}
    NPHD,N(com,sing) {week}
 PUNCT,PUNC(per) {.}

)t"},
        {"number-before-adjective",
         R"t((ROOT (NP (NP (DT a) (ADJP (CD two) (HYPH -) (JJ dimensional)) (NN map)) (ADJP (JJ easy) (RB enough)))))t",
         R"t(PU,NP
 NPHD,NP
  DT,ART(indef) {a}
  NPPR,AJP(attru,ge)
   AJPR,NUM(card,plu) {two}
   PUNCT,PUNC(hyph) {-}
   AJHD,ADJ(ge) {dimensional}
  NPHD,N(com,sing) {map}
 NPPO,AJP(attrd,ge)
  AJHD,ADJ(ge) {easy}
  AJPO,ADV(inten) {enough}

)t"},
    };
    // Coordination is treated by what is joined. Joined clauses leave the outer clause with main
    // and coordn, and tense and verb class stand on the conjoins; joined verb phrases form
    // PREDGP,PREDEL, and the clause still shows intr, act, past; joined nouns are CJ directly,
    // with the article left outside and no NPHD. In the question "When do we leave?" the tense is
    // pres from "do", although "leave" is infin. Under a false start, ignore is on the group and
    // on all nodes below it.
    Check(cases);
}

// PU belongs to the top phrase of the sentence, whether the bracket around it is labelled ROOT or
// has no label, so the root adds no level of its own. The exception is a root that holds a bare
// word: "See" has no phrase to carry PU, so the root itself becomes PU,NONCL with the verb below
// it. An empty element leaves no line, and a phrase that holds nothing else goes with it, so the
// output has no node without a word beneath it.
TEST_F(PennMapping, RootsEmptyElementsAndTraces)
{
    // The index that ties a wh-phrase to its trace is written in two places here: on the phrase
    // around the trace (NP-SBJ-1) and on the trace word (*T*-2). Either way the wh-phrase comes
    // out with the function of the gap, SU for "that modulate volume" and OD for "that we found",
    // and no index reaches the output. In the second, "found" remains montr although its object
    // now stands outside its own clause.
    const SampleTableCase cases[] = {
        {"unlabelled-root", R"t(( (S (NP-SBJ (PRP It)) (VP (VBZ works)) (. .)) ))t",
         R"t(PU,CL(main,intr,act,pres)
 SU,NP
  NPHD,PRON(pers,sing) {It}
 VB,VP(intr,pres,act)
  MVB,V(intr,pres) {works}
 PUNCT,PUNC(per) {.}

)t"},
        {"one-word", R"t((ROOT (VB See)))t",
         R"t(PU,NONCL
 MVB,V(infin) {See}

)t"},
        {"trace",
         R"t(( (S (NP-SBJ (NP (NNS genes)) (SBAR (WHNP-1 (WDT that)) (S (NP-SBJ-1 (-NONE- *T*)) (VP (VBP modulate) (NP (NN volume)))))) (VP (VBP vary)) (. .)) ))t",
         R"t(PU,CL(main,intr,act,pres)
 SU,NP
  NPHD,NP
   NPHD,N(com,plu) {genes}
  NPPO,CL(depend,rel,montr,act,pres)
   SU,NP(wh)
    NPHD,PRON(rel) {that}
   ELE,CL(depend,montr,act,pres)
    VB,VP(montr,pres,act)
     MVB,V(montr,pres) {modulate}
     OD,NP
      NPHD,N(com,sing) {volume}
 VB,VP(intr,pres,act)
  MVB,V(intr,pres) {vary}
 PUNCT,PUNC(per) {.}

)t"},
        {"object-trace",
         R"t(( (NP (NP (DT the) (NN gene)) (SBAR (WHNP-2 (WDT that)) (S (NP-SBJ (PRP we)) (VP (VBD found) (NP (-NONE- *T*-2)))))) ))t",
         R"t(PU,NP
 NPHD,NP
  DT,ART(def) {the}
  NPHD,N(com,sing) {gene}
 NPPO,CL(depend,rel,montr,act,past)
  OD,NP(wh)
   NPHD,PRON(rel) {that}
  ELE,CL(depend,montr,act,past)
   SU,NP
    NPHD,PRON(pers,plu) {we}
   VB,VP(montr,past,act)
    MVB,V(montr,past) {found}

)t"},
        {"empty-subject",
         R"t(( (S (S-ADV (NP-SBJ (-NONE- *PRO*)) (VP (VBG using) (NP (NNS mice)))) (, ,) (NP-SBJ (PRP we)) (VP (VBD won)) (. .)) ))t",
         R"t(PU,CL(main,intr,act,past,presu)
 A,CL(depend,montr,act,ingp,-su)
  VB,VP(montr,ingp,act)
   MVB,V(montr,ingp) {using}
   OD,NP
    NPHD,N(com,plu) {mice}
 PUNCT,PUNC(comma) {,}
 SU,NP
  NPHD,PRON(pers,plu) {we}
 VB,VP(intr,past,act)
  MVB,V(intr,past) {won}
 PUNCT,PUNC(per) {.}

)t"},
    };
    // A missing subject is marked in one case and not in the other. With *PRO* nothing in the
    // sentence part supplies the subject, so "using mice" gets -su; with a subject trace the
    // wh-phrase is SU, so the clause below it has no -su. The participle clause is an adjunct
    // before the subject, which gives the main clause presu, but the main clause still takes past
    // and intr from "won", not ingp and montr from "using".
    Check(cases);
}

} // namespace
