#!/usr/bin/env python3
"""Tests of the sample's Python tools (sample/tools/): every rule of the tree lint on a
tree that breaks it, the lint's exceptions list, the short tree form of hand_fix.py,
the sentence markers the tree conversion puts in and the disagreements it refuses,
and the files the tools regenerate (README counts, word-count bands), which must be
the files in the repository. Run through CTest as sample_tools."""

import contextlib
import io
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.normpath(os.path.join(HERE, '..', '..', 'sample', 'tools')))

import convert_trees  # noqa: E402
import counts  # noqa: E402
import hand_fix  # noqa: E402
import lint_trees  # noqa: E402
import samplesrc  # noqa: E402
import word_bands  # noqa: E402

# (sentence, tree, the rule the tree breaks or None)
CASES = [
    ('I ran .', '(ROOT (S (NP (PRP I)) (VP (VBD ran)) (. .)))', None),
    ('Yeah .', '(ROOT (INTJ (UH Yeah) (. .)))', None),
    ('I ran .', '(ROOT (S (NP (PRP I)) (VP (VBD ran))) (. .))', 'root'),
    ('I ran .', '(ROOT (S (NP (PRP I)) (VP (VBD ran)) (ZZ .)))', 'label-home'),
    ('I ran .', '(ROOT (XP (NP (PRP I)) (VP (VBD ran)) (. .)))', 'label-home'),
    ('Long skirts were dangerous .',
     '(ROOT (S (NP (JJ Long)) (VP (NNS skirts) (ADJP (JJ dangerous))) (VBD were) (. .)))',
     'vp-verb'),
    ('I live near the flat .',
     '(ROOT (S (NP (PRP I)) (VP (VBP live) (PP (NP (RB near) (DT the) (NN flat)))) (. .)))',
     'pp-head'),
    ('Thanks from Lisbon .', '(ROOT (FRAG (NP (NNS Thanks)) (PP (IN from) (NNP Lisbon)) (. .)))',
     'pp-complement'),
    ('I looked at it .',
     '(ROOT (S (NP (PRP I)) (VP (VBD looked) (PP (IN at)) (NP (PRP it))) (. .)))',
     'pp-complement'),
    ('the house I grew up in .',
     '(ROOT (FRAG (NP (NP (DT the) (NN house)) (SBAR (S (NP (PRP I)) (VP (VBD grew) '
     '(PRT (RP up)) (PP (IN in)))))) (. .)))', None),
    ('Swimming is fun .',
     '(ROOT (S (NP (VP (VBG Swimming))) (VP (VBZ is) (ADJP (JJ fun))) (. .)))', 'np-lone-vp'),
    ('I know she left .',
     '(ROOT (S (NP (PRP I)) (VP (VBP know) (SBAR (NP (PRP she)) (S (VP (VBD left))))) (. .)))',
     'sbar-np'),
    ('I left because rain .',
     '(ROOT (S (NP (PRP I)) (VP (VBD left) (SBAR (IN because) (NP (NN rain)))) (. .)))',
     'sbar-clause'),
    ('Pupils happy .', '(ROOT (S (NP (NNS Pupils)) (ADJP (JJ happy)) (. .)))', 'clause-vp'),
    ('Is it ?', '(ROOT (SQ (NP (PRP it)) (NP (PRP it)) (. ?)))', 'words'),
    ('Is it ?', '(ROOT (SQ (VBZ Is) (NP (PRP it)) (. ?)))', None),
    ('Thank you .', '(ROOT (S (VP (VBP Thank) (NP (PRP you)) (. .))))', 'final-punct'),
    ('I stopped -- ', '(ROOT (S (NP (PRP I)) (VP (VBD stopped) (: --))))', 'final-punct'),
    ('make anything .', '(ROOT (S (VP (VB make) (NP (VBG anything))) (. .)))', 'closed-class'),
    ('I was .', '(ROOT (S (NP (PRP I)) (VP (NN was)) (. .)))', 'closed-class'),
    ('um <,> yes .', '(ROOT (INTJ (NN um) (PAUSE <,>) (UH yes) (. .)))', 'closed-class'),
    ('I I ran .',
     '(ROOT (S (EDITED (NP (PRP I))) (NP (PRP I)) (VP (VBD ran)) (. .)))', None),
    ('Good and go .', '(ROOT (S (ADJP (JJ Good)) (CC and) (S (VP (VB go))) (. .)))', 'coordination'),
    ('Good and go .', '(ROOT (S (FRAG (ADJP (JJ Good))) (CC and) (S (VP (VB go))) (. .)))', None),
    ('cats and , then , dogs .',
     '(ROOT (NP (NP (NNS cats)) (CC and) (, ,) (ADVP (RB then)) (, ,) (NP (NNS dogs)) (. .)))', None),
    ('about six .', '(ROOT (NP (QP (RB about) (CD six)) (. .)))', 'lone-quantity'),
    ('about six .', '(ROOT (NP (RB about) (CD six) (. .)))', None),
]

# What the conversion decided, checked beside the brackets: (sentence, tree, converted
# tree text, the rule it breaks or None). The first is right.
CONVERTED_CASES = [
    ('I ran .', '(ROOT (S (NP (PRP I)) (VP (VBD ran)) (. .)))',
     'PU,CL(main,intr,act,past)\n SU,NP\n  NPHD,PRON(pers,sing) {I}\n VB,VP(intr,past,act)\n'
     '  MVB,V(intr,past) {ran}\n PUNCT,PUNC(per) {.}\n', None),
    ('He \'s been .', '(ROOT (S (NP (PRP He)) (VP (VBZ \'s) (VP (VBN been))) (. .)))',
     'PU,CL(main,intr,pass,pres)\n SU,NP\n  NPHD,PRON(pers,sing) {He}\n VB,VP(intr,pres,pass,encl)\n'
     '  AVB,AUX(pass,pres,encl) {\'s}\n  VB,VP(intr,edp,pass)\n   MVB,V(intr,edp) {been}\n'
     ' PUNCT,PUNC(per) {.}\n', 'aux-type'),
    ('I got a pen .', '(ROOT (S (NP (PRP I)) (VP (VBD got) (NP (DT a) (NN pen))) (. .)))',
     'PU,CL(main,cop,act,past)\n SU,NP\n  NPHD,PRON(pers,sing) {I}\n VB,VP(cop,past,act)\n'
     '  MVB,V(cop,past) {got}\n  CS,NP\n   DT,ART(indef) {a}\n   NPHD,N(com,sing) {pen}\n'
     ' PUNCT,PUNC(per) {.}\n', 'copula-object'),
    ('I saw today .', '(ROOT (S (NP (PRP I)) (VP (VBD saw) (NP (NN today))) (. .)))',
     'PU,CL(main,montr,act,past)\n SU,NP\n  NPHD,PRON(pers,sing) {I}\n VB,VP(montr,past,act)\n'
     '  MVB,V(montr,past) {saw}\n  OD,NP\n   NPHD,N(com,sing) {today}\n PUNCT,PUNC(per) {.}\n',
     'time-object'),
    ('I left if asked .', '(ROOT (S (NP (PRP I)) (VP (VBD left) (SBAR (IN if) (S (VP (VBN asked))))) (. .)))',
     'PU,CL(main,montr,act,past)\n SU,NP\n  NPHD,PRON(pers,sing) {I}\n VB,VP(montr,past,act)\n'
     '  MVB,V(montr,past) {left}\n  OD,CL(depend,sub,montr,pass,edp)\n   SUBR,CONJUNC(subord) {if}\n'
     '   ELE,CL(depend,montr,pass,edp,-su)\n    VB,VP(montr,edp,pass)\n     MVB,V(montr,edp) {asked}\n'
     ' PUNCT,PUNC(per) {.}\n', 'if-object'),
    ('I know where .', '(ROOT (S (NP (PRP I)) (VP (VBP know) (SBAR (WHADVP (WRB where)) (S (VP (VBD went))))) (. .)))',
     'PU,CL(main,intr,act,pres)\n SU,NP\n  NPHD,PRON(pers,sing) {I}\n VB,VP(intr,pres,act)\n'
     '  MVB,V(intr,pres) {know}\n  A,CL(depend,sub,intr,act,past)\n   A,AVP(wh)\n    AVHD,ADV(wh) {where}\n'
     '   ELE,CL(depend,intr,act,past,-su)\n    VB,VP(intr,past,act)\n     MVB,V(intr,past) {went}\n'
     ' PUNCT,PUNC(per) {.}\n', 'wh-object'),
    ('There is a yard .', '(ROOT (S (NP (EX There)) (VP (VBZ is) (NP (DT a) (NN yard))) (. .)))',
     'PU,CL(main,cop,act,pres,exist)\n PRSU,NP\n  NPHD,EXTHERE {There}\n VB,VP(cop,pres,act)\n'
     '  MVB,V(cop,pres) {is}\n  CS,NP\n   DT,ART(indef) {a}\n   NPHD,N(com,sing) {yard}\n'
     ' PUNCT,PUNC(per) {.}\n', 'existential'),
    ('Who called ?', '(ROOT (SBARQ (WHNP (WP Who)) (SQ (VP (VBD called))) (. ?)))',
     'PU,CL(main,inter,intr,act,past)\n SU,NP(wh)\n  NPHD,PRON(inter) {Who}\n'
     ' ELE,CL(inter,intr,act,past,inv)\n  VB,VP(intr,past,act)\n   MVB,V(intr,past) {called}\n'
     ' PUNCT,PUNC(qm) {?}\n', 'inversion'),
    ('He went and came .', '(ROOT (S (S (NP (PRP He)) (VP (VBD went))) (CC and) (S (VP (VBD came))) (. .)))',
     'PU,CL(main,coordn,-v)\n CJ,CL(main,intr,act,past)\n  SU,NP\n   NPHD,PRON(pers,sing) {He}\n'
     '  VB,VP(intr,past,act)\n   MVB,V(intr,past) {went}\n COOR,CONJUNC(coord) {and}\n'
     ' CJ,CL(main,intr,act,past,-su)\n  VB,VP(intr,past,act)\n   MVB,V(intr,past) {came}\n'
     ' PUNCT,PUNC(per) {.}\n', 'verbless'),
    ('light blue', '(ROOT (ADJP (JJ light) (JJ blue)))',
     'PU,AJP(ge)\n AJHD,ADJ(ge) {light}\n AJHD,ADJ(ge) {blue}\n', 'phrase-head'),
    ('cats and ran', '(ROOT (NP (NP (NNS cats)) (CC and) (VP (VBD ran))))',
     'PU,NP(coordn)\n CJ,NP\n  NPHD,N(com,plu) {cats}\n COOR,CONJUNC(coord) {and}\n'
     ' CJ,VP(intr,past,act)\n  MVB,V(intr,past) {ran}\n', 'conjoins'),
    ('cats', '(ROOT (NP (NNS cats)))', 'PU,NP\n NPHD,N(com,plu,past) {cats}\n', 'feature-slot'),
    ('I ran .', '(ROOT (S (NP (PRP I)) (VP (VBD ran)) (. .)))',
     'PU,CL(main,act,past)\n SU,NP\n  NPHD,PRON(pers,sing) {I}\n VB,VP(past,act)\n'
     '  MVB,V(past) {ran}\n PUNCT,PUNC(per) {.}\n', 'transitivity'),
    ('I ran .', '(ROOT (S (NP (PRP I)) (VP (VBD ran)) (. .)))',
     'PU,CL(main,intr,pass,past)\n SU,NP\n  NPHD,PRON(pers,sing) {I}\n VB,VP(intr,past,pass)\n'
     '  MVB,V(intr,past) {ran}\n PUNCT,PUNC(per) {.}\n', 'voice'),
    ('I ran .', '(ROOT (S (NP (PRP I)) (VP (VBD ran)) (. .)))',
     'PU,CL(main,intr,act)\n SU,NP\n  NPHD,PRON(pers,sing) {I}\n VB,VP(intr,past,act)\n'
     '  MVB,V(intr,past) {ran}\n PUNCT,PUNC(per) {.}\n', 'tense'),
    ('Go .', '(ROOT (S (VP (VB Go)) (. .)))',
     'PU,CL(main,intr,act,infin,-su)\n VB,VP(intr,infin,act)\n  MVB,V(intr,infin) {Go}\n'
     ' PUNCT,PUNC(per) {.}\n', 'imperative'),
    ('It is n\'t .', '(ROOT (S (NP (PRP It)) (VP (VBZ is) (RB n\'t)) (. .)))',
     'PU,CL(main,intr,act,pres)\n SU,NP\n  NPHD,PRON(pers,sing) {It}\n VB,VP(intr,pres,act)\n'
     '  MVB,V(intr,pres) {is}\n  A,ADV(neg) {n\'t}\n PUNCT,PUNC(per) {.}\n', 'negation'),
    ('We ran .', '(ROOT (S (NP (PRP We)) (VP (VBD ran)) (. .)))',
     'PU,CL(main,intr,act,past)\n SU,NP\n  NPHD,PRON(pers,sing) {We}\n VB,VP(intr,past,act)\n'
     '  MVB,V(intr,past) {ran}\n PUNCT,PUNC(per) {.}\n', 'pronoun-number'),
    ('What a day it was !', '(ROOT (S (WHNP (WDT What) (DT a) (NN day)) (NP (PRP it)) (VP (VBD was)) (. !)))',
     'PU,CL(main,cop,act,past,precs)\n CS,NP(wh)\n  DT,PRON(exclam) {What}\n  DT,ART(indef) {a}\n'
     '  NPHD,N(com,sing) {day}\n SU,NP\n  NPHD,PRON(pers,sing) {it}\n VB,VP(cop,past,act)\n'
     '  MVB,V(cop,past) {was}\n PUNCT,PUNC(exm) {!}\n', 'exclamative'),
    ('Walsh to --', '(ROOT (FRAG (NP (NNP Walsh)) (PP (TO to)) (: --)))',
     'PU,NONCL\n ELE,NP\n  NPHD,N(prop,sing) {Walsh}\n ELE,PP\n  PS,PREP(ge) {to}\n'
     ' PUNCT,PUNC(dash) {--}\n', 'incomplete'),
    ('Dan , the baker', '(ROOT (NP (NP (NNP Dan)) (, ,) (NP (DT the) (NN baker))))',
     'PU,NP\n NPHD,NP\n  NPHD,N(prop,sing) {Dan}\n PUNCT,PUNC(comma) {,}\n NPPO,NP\n'
     '  DT,ART(def) {the}\n  NPHD,N(com,sing) {baker}\n', 'appositive'),
]


def write_text(folder, code, sentences, trees, formatted=True):
    os.makedirs(os.path.join(folder, 'texts'), exist_ok=True)
    os.makedirs(os.path.join(folder, 'trees'), exist_ok=True)
    with open(os.path.join(folder, 'texts', code + '.txt'), 'w') as f:
        f.write('@text %s\n@title test\n@subtext 1\n' % code)
        f.write(''.join(s.strip() + '\n' for s in sentences))
    with open(os.path.join(folder, 'trees', code + '.ptb'), 'w') as f:
        if formatted:
            f.write('\n\n'.join(samplesrc.format_tree(t) for t in
                                (samplesrc.parse_trees(x)[0] for x in trees)) + '\n')
        else:
            f.write('\n'.join(trees) + '\n')


def run_lint(folder, exceptions=''):
    path = os.path.join(folder, 'exceptions.txt')
    with open(path, 'w') as f:
        f.write(exceptions)
    out = io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(io.StringIO()):
        status = lint_trees.main(['lint_trees.py', '--source', folder, '--exceptions', path])
    return status, out.getvalue().splitlines()


def rules_of(lines):
    """Rule names of the lint's fault lines."""
    return {line.split(': ')[2] for line in lines if ': ' in line and line.count(': ') >= 3}


class LintRules(unittest.TestCase):
    def test_each_rule_fires_on_a_tree_that_breaks_it_and_not_on_right_trees(self):
        for sentence, tree, rule in CASES:
            with self.subTest(tree=tree), tempfile.TemporaryDirectory() as folder:
                write_text(folder, 'TST-001', [sentence], [tree])
                status, lines = run_lint(folder)
                if rule is None:
                    self.assertEqual((status, lines), (0, []))
                else:
                    self.assertEqual(status, 1)
                    self.assertIn(rule, rules_of(lines), lines)

    def test_a_fault_names_the_file_the_line_and_the_sentence(self):
        with tempfile.TemporaryDirectory() as folder:
            write_text(folder, 'TST-001', ['I ran .', 'Pupils happy .'],
                       [CASES[0][1], '(ROOT (S (NP (NNS Pupils)) (ADJP (JJ happy)) (. .)))'])
            status, lines = run_lint(folder)
            self.assertEqual(status, 1)
            self.assertEqual(len(lines), 1, lines)
            where, code, rule = lines[0].split(': ')[:3]
            self.assertTrue(where.endswith(os.path.join('trees', 'TST-001.ptb') + ':3'), where)
            self.assertEqual((code, rule), ('TST-001 2', 'clause-vp'))

    def test_a_file_not_written_as_the_tools_write_it_is_a_fault(self):
        with tempfile.TemporaryDirectory() as folder:
            write_text(folder, 'TST-001', ['I ran .'], [CASES[0][1].replace(' (VP', '  (VP')],
                       formatted=False)
            self.assertIn('format', rules_of(run_lint(folder)[1]))

    def test_every_sentence_needs_its_tree(self):
        with tempfile.TemporaryDirectory() as folder:
            write_text(folder, 'TST-001', ['I ran .', 'I ran .'], [CASES[0][1]])
            self.assertIn('words', rules_of(run_lint(folder)[1]))


class ConvertedLintRules(unittest.TestCase):
    def test_each_rule_fires_on_a_converted_tree_that_breaks_it_and_not_on_a_right_one(self):
        for sentence, tree, converted, rule in CONVERTED_CASES:
            with self.subTest(sentence=sentence, rule=rule), tempfile.TemporaryDirectory() as folder:
                write_text(folder, 'TST-001', [sentence], [tree])
                with open(os.path.join(folder, 'TST-001.trees'), 'w') as f:
                    f.write('[<#1:1>]\n' + converted + '\n')
                path = os.path.join(folder, 'exceptions.txt')
                open(path, 'w').close()
                out = io.StringIO()
                with contextlib.redirect_stdout(out), contextlib.redirect_stderr(io.StringIO()):
                    status = lint_trees.main(['lint_trees.py', '--source', folder, '--exceptions', path,
                                              '--converted', folder])
                lines = out.getvalue().splitlines()
                if rule is None:
                    self.assertEqual((status, lines), (0, []))
                else:
                    self.assertEqual(status, 1)
                    self.assertIn(rule, rules_of(lines), lines)

    def test_every_converted_rule_has_a_case(self):
        self.assertEqual({c[3] for c in CONVERTED_CASES} - {None}, set(lint_trees.CONVERTED_RULES))


class LintExceptions(unittest.TestCase):
    BAD = ('Pupils happy .', '(ROOT (S (NP (NNS Pupils)) (ADJP (JJ happy)) (. .)))')

    def lint(self, exceptions):
        with tempfile.TemporaryDirectory() as folder:
            write_text(folder, 'TST-001', [self.BAD[0]], [self.BAD[1]])
            return run_lint(folder, exceptions)

    def test_an_exception_with_its_reason_silences_its_fault(self):
        self.assertEqual(self.lint('TST-001 1 clause-vp  # a verbless clause on purpose\n'),
                         (0, []))

    def test_an_exception_needs_a_reason_a_known_rule_and_a_fault_to_excuse(self):
        for line in ('TST-001 1 clause-vp\n', 'TST-001 1 no-such-rule  # why\n',
                     'TST-001 1 clause-vp  # why\nTST-001 1 vp-verb  # no such fault\n'):
            with self.subTest(line=line):
                status, lines = self.lint(line)
                self.assertEqual(status, 1)
                self.assertTrue(any('exceptions' in l for l in lines), lines)

    def test_at_most_twenty_exceptions(self):
        many = ''.join('TST-001 %d clause-vp  # reason\n' % n for n in range(1, 22))
        status, lines = self.lint(many)
        self.assertEqual(status, 1)
        self.assertTrue(any('at most 20' in l for l in lines), lines)


class ShortTreeForm(unittest.TestCase):
    def test_short_and_full_forms_give_the_same_tree(self):
        short = hand_fix.parse_tree('(S (NP I/PRP) (VP ran/VBD (ADVP home/RB)) <,> . )')
        full = samplesrc.parse_trees('(ROOT (S (NP (PRP I)) (VP (VBD ran) (ADVP (RB home))) '
                                     '(PAUSE <,>) (. .)))')[0]
        self.assertEqual(short, full)
        self.assertEqual(hand_fix.parse_tree('(FRAG and/or/CC -LRB- x/SYM -RRB-)'),
                         ['ROOT', ['FRAG', ['CC', 'and/or'], ['-LRB-', '('], ['SYM', 'x'],
                                   ['-RRB-', ')']]])

    def test_a_word_without_a_tag_or_a_broken_tree_is_refused(self):
        for text in ('(S (NP I) (VP ran/VBD))', '(S (NP I/PRP) (VP ran/VBD)', '(S) (S)',
                     '(S (NP I/PRP) (VP ran/XX))'):
            with self.subTest(text=text):
                with self.assertRaises(samplesrc.SourceError):
                    hand_fix.parse_tree(text)


# Two converted trees as penn_convert writes them.
CONVERTED = ('PU,CL(main) \n SU,NP \n  NPHD,PRON(pers) {I}\n VB,VP \n  MVB,V(past) {ran}\n'
             ' PUNCT,PUNC(per) {.}\n\n'
             'PU,NONCL \n DISMK,REACT {Yes}\n PUNCT,PUNC(comma) {,}\n'
             ' ELE,NP \n  NPHD,N(com,sing) {te}st}\n\n')


def text_of(folder, lines):
    path = os.path.join(folder, 'T.txt')
    with open(path, 'w') as f:
        f.write('@text T\n' + ''.join(line + '\n' for line in lines))
    return samplesrc.read_text(path)


class SentenceMarkers(unittest.TestCase):
    def test_each_tree_gets_its_sentence_subtext_and_speaker(self):
        with tempfile.TemporaryDirectory() as folder:
            cases = [
                (['@subtext 1', 'A: I ran .', '@subtext 2', 'B: Yes , te}st'],
                 ['[<#1:1:A>]', '[<#2:2:B>]']),
                (['@subtext 1', 'I ran .', 'Yes , te}st'], ['[<#1:1>]', '[<#2:1>]']),
            ]
            for lines, markers in cases:
                with self.subTest(lines=lines):
                    marked = convert_trees.mark_trees(text_of(folder, lines), CONVERTED)
                    trees = marked.split('\n\n')
                    self.assertEqual(trees[-1], '')
                    self.assertEqual([t.split('\n')[0] for t in trees[:-1]], markers)
                    # The trees themselves are kept byte for byte.
                    self.assertEqual(''.join(t.split('\n', 1)[1] + '\n\n' for t in trees[:-1]),
                                     CONVERTED)

    def test_trees_that_disagree_with_the_sentences_are_refused_with_file_and_line(self):
        with tempfile.TemporaryDirectory() as folder:
            cases = [
                (['@subtext 1', 'I ran .'], 'T.txt: 1 sentences but 2 converted trees'),
                (['@subtext 1', 'I ran .', 'Yes , te}st', 'More .'], 'T.txt: 3 sentences but 2'),
                (['@subtext 1', 'I ran .', 'Yes , test'],
                 "T.txt:4: the converted tree of sentence 2 differs from the sentence at word 3"
                 " ('te}st' in the tree, 'test' in the sentence)"),
                (['@subtext 1', 'I ran . again', 'Yes , te}st'],
                 "T.txt:3: the converted tree of sentence 1 differs from the sentence at word 4"
                 " (None in the tree, 'again' in the sentence)"),
            ]
            for lines, message in cases:
                with self.subTest(lines=lines):
                    with self.assertRaises(samplesrc.SourceError) as raised:
                        convert_trees.mark_trees(text_of(folder, lines), CONVERTED)
                    self.assertIn(message, str(raised.exception))


class RegeneratedFiles(unittest.TestCase):
    def quiet(self, fn, *args):
        with contextlib.redirect_stdout(io.StringIO()), contextlib.redirect_stderr(io.StringIO()):
            return fn(*args)

    def test_the_readme_states_the_counts_the_tools_compute(self):
        self.assertEqual(self.quiet(counts.main, ['counts.py', '--check']), 0)

    def test_every_text_has_its_word_count_band_and_every_band_a_text(self):
        self.assertEqual(self.quiet(word_bands.main, ['word_bands.py']), 0)

    def test_the_review_list_is_written_back_as_it_is_read(self):
        with open(samplesrc.review_path()) as f:
            before = f.read()
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, 'review.txt')
            samplesrc.write_review(samplesrc.read_review(), path)
            with open(path) as f:
                self.assertEqual(f.read(), before)


if __name__ == '__main__':
    unittest.main()
