#!/usr/bin/env python3
"""Checks the bracketed trees of the sample (sample/source/trees/) against a fixed list
of rules and prints every fault as FILE:LINE: CODE SENTENCE: RULE: message. Exits 1
when it finds a fault (or a faulty exceptions list), 0 otherwise.

    python3 sample/tools/lint_trees.py [--reviewed] [--source FOLDER] [--exceptions FILE]
                                       [CODE...]

With --reviewed only the trees that source/review.txt marks reviewed (or reread) are
checked against the tree rules; the file rules (words, format) hold for every tree.

The rules (see sample/GUIDE.md for the bracketing they protect):

  root          ROOT holds exactly one phrase, the sentence's top node.
  label-home    Every phrase label and word tag has a home in the table "Homes for
                Penn-style labels" of sample/kavdata/README.md, the grammar the trees
                are converted into (ROOT, the wrapper, is the only label outside it).
  vp-verb       A VP holds a verb (VB, VBD, VBG, VBN, VBP, VBZ), a modal (MD), the
                infinitive marker "to" (TO) or VPs of its own.
  pp-head       A PP begins with a preposition (IN, TO), a particle (RP) or one of the
                participles used as prepositions (including, according, ...), after at
                most modifiers (ADVP, RB, an NP of measure, "such"); or it is a
                coordination of PPs.
  pp-complement After its preposition a PP holds phrases, never bare nominal words
                (nouns, pronouns, determiners, numbers, adjectives); a PP that is a lone
                preposition is stranded and must close its phrase.
  np-lone-vp    An NP is not a lone VP (a gerund clause is an S).
  sbar-np       An SBAR does not begin with an NP (a relative word is a WHNP).
  sbar-clause   An SBAR holds a clause (S, SQ, SINV, SBARQ, FRAG) or SBARs.
  clause-vp     A clause has a verb phrase: S holds a VP or clauses of its own; SQ and
                SINV hold a VP, a verb or a modal; SBARQ holds a clause. Verbless units
                are FRAG (or NP, INTJ, ... when they are one phrase).
  final-punct   Sentence-final punctuation (the last mark of the sentence, tagged "."
                or ":", before closing quotes and pauses) hangs from the top node.
  closed-class  Closed-class words carry their tags: the articles DT; the coordinators
                and, or, nor CC and "but" CC or IN; the forms of "be" their verb tags;
                anything, something, everything, nothing and the -one and -body words
                NN; personal pronouns PRP and possessives PRP$; of IN; to TO; not, n't
                RB; would, could, should, might, must, shall MD; hesitations UH; pauses
                PAUSE.
  words         The trees of a text are one per sentence with the sentence's words.
  format        The file is written as the sample tools write it (samplesrc.write_trees),
                so that regenerating a file changes nothing.

A tree that is right although it breaks a rule is listed in the exceptions file
(sample/source/lint-exceptions.txt): "CODE NUMBER RULE  # reason". Every exception
needs a reason and must still be needed; there may be at most 20."""

import argparse
import os
import re
import sys

import samplesrc

RULES = ('root', 'label-home', 'vp-verb', 'pp-head', 'pp-complement', 'np-lone-vp', 'sbar-np',
         'sbar-clause', 'clause-vp', 'final-punct', 'closed-class', 'words', 'format')
MAX_EXCEPTIONS = 20
DEFAULT_README = os.path.normpath(os.path.join(samplesrc.SOURCE, '..', 'kavdata', 'README.md'))
DEFAULT_EXCEPTIONS = os.path.join(samplesrc.SOURCE, 'lint-exceptions.txt')

VERBS = {'VB', 'VBD', 'VBG', 'VBN', 'VBP', 'VBZ'}
NOMINAL_WORDS = {'NN', 'NNS', 'NNP', 'NNPS', 'PRP', 'PRP$', 'DT', 'PDT', 'CD', 'JJ', 'JJR', 'JJS',
                 'POS', 'EX', 'WP', 'WDT'}
PREPOSITION_TAGS = {'IN', 'TO', 'RP'}
PARTICIPLE_PREPOSITIONS = {'including', 'according', 'following', 'concerning', 'regarding',
                           'excluding', 'given', 'compared', 'depending', 'owing', 'due'}
PUNCT_OR_PAUSE = set(samplesrc.PUNCTUATION_TAGS) | {'PAUSE'}
CLAUSES = {'S', 'SQ', 'SINV', 'SBARQ', 'FRAG'}
COORDINATING = {'CC', 'CONJP', ',', ':', 'PAUSE'}

CLOSED_CLASS = {}
for tags, words in [
    (('DT',), 'the a an'),
    (('CC',), 'and or nor'),
    (('CC', 'IN'), 'but'),
    (('VB',), 'be'),
    (('VBZ',), 'is'),
    (('VBP',), "are am 'm 're"),
    (('VBD',), 'was were'),
    (('VBN',), 'been'),
    (('VBG',), 'being'),
    (('NN',), 'anything something everything nothing anyone someone everyone no-one '
              'anybody somebody everybody nobody'),
    (('PRP',), 'i me you he him she we us they them it myself yourself himself herself '
               'itself ourselves yourselves themselves'),
    (('PRP$',), 'my your our their its'),
    (('PRP', 'PRP$'), 'her his'),
    (('IN',), 'of'),
    (('TO',), 'to'),
    (('RB',), "not n't"),
    (('MD',), "would could should might must shall 'll"),
    (('UH',), ' '.join(samplesrc.HESITATIONS)),
    (('PAUSE',), ' '.join(samplesrc.PAUSES)),
]:
    for w in words.split():
        CLOSED_CLASS[w] = tags


class Leaf:
    def __init__(self, tag, word, line):
        self.tag, self.word, self.line = tag, word, line
        self.label = tag

    is_leaf = True


class Node:
    def __init__(self, label, line):
        self.label, self.line, self.children = label, line, []

    is_leaf = False

    def leaves(self):
        for c in self.children:
            if c.is_leaf:
                yield c
            else:
                yield from c.leaves()


def base_label(label):
    """NP-SBJ=2 -> NP; -LRB- and -NONE- stay whole."""
    if label.startswith('-'):
        return label
    return re.split(r'[-=]', label, 1)[0] or label


def parse(data):
    """Trees with line numbers: [Node]. Raises SourceError on broken brackets."""
    trees, stack = [], []
    for m in re.finditer(r'\(|\)|[^\s()]+', data):
        t, line = m.group(), data.count('\n', 0, m.start()) + 1
        if t == '(':
            stack.append(Node(None, line))
        elif t == ')':
            if not stack:
                raise samplesrc.SourceError('line %d: unbalanced ")"' % line)
            node = stack.pop()
            if node.label is None:
                raise samplesrc.SourceError('line %d: node without a label' % line)
            if len(node.children) == 1 and isinstance(node.children[0], str):
                word = samplesrc.BRACKET_WORDS.get(node.children[0], node.children[0])
                node = Leaf(node.label, word, node.line)
            elif not node.children:
                raise samplesrc.SourceError('line %d: empty node %s' % (line, node.label))
            elif any(isinstance(c, str) for c in node.children):
                raise samplesrc.SourceError('line %d: a word without its own tag in %s'
                                            % (line, node.label))
            if stack:
                stack[-1].children.append(node)
            else:
                trees.append(node)
        elif stack and stack[-1].label is None:
            stack[-1].label = t
        elif stack:
            stack[-1].children.append(t)
        else:
            raise samplesrc.SourceError('line %d: word outside a tree: %r' % (line, t))
    if stack:
        raise samplesrc.SourceError('tree not closed')
    return trees


def read_homes(readme):
    """The labels of the first column of the table "Homes for Penn-style labels"."""
    homes, inside = set(), False
    with open(readme, encoding='utf-8') as f:
        for line in f:
            if line.startswith('## '):
                inside = line.strip() == '## Homes for Penn-style labels'
                continue
            if inside and line.startswith('|') and not line.startswith(('| Penn', '|---')):
                cell = line.split('|')[1]
                # Labels are separated by blanks or ", "; the comma itself is a tag.
                homes.update(x if x == ',' else x.rstrip(',') for x in cell.split())
    return homes


def content(children):
    """Children that are neither punctuation nor pauses."""
    return [c for c in children if c.label not in PUNCT_OR_PAUSE]


def is_coordination(children, labels):
    """All children are of the given labels or coordinating material, two of them at least."""
    kids = [c for c in children if c.label not in COORDINATING]
    return len(kids) >= 2 and all(base_label(c.label) in labels for c in kids)


class Linter:
    def __init__(self, homes):
        self.homes = homes
        self.faults = []   # (rule, line, message)

    def fault(self, rule, node, message):
        self.faults.append((rule, node.line, message))

    def check_tree(self, root):
        self.faults = []
        if root.is_leaf or root.label != 'ROOT' or len(root.children) != 1 or \
                root.children[0].is_leaf:
            self.fault('root', root, 'ROOT must hold exactly one phrase')
        tops = [c for c in ([] if root.is_leaf else root.children) if not c.is_leaf]
        self.walk(root, None, root)
        if tops:
            self.check_final(root, tops[0])
        return self.faults

    def walk(self, node, parent, root):
        if node.is_leaf:
            self.check_leaf(node)
            return
        label = base_label(node.label)
        if node is not root:
            for part in [label] + re.findall(r'-([A-Z]+)', node.label[len(label):]):
                name = part if part == label else '-' + part
                if name not in self.homes:
                    self.fault('label-home', node, 'label %s has no home in the grammar' % name)
        check = getattr(self, 'check_' + label, None)
        if check:
            check(node, parent)
        for c in node.children:
            self.walk(c, node, root)

    def check_leaf(self, leaf):
        if leaf.tag not in self.homes:
            self.fault('label-home', leaf, 'tag %s of "%s" has no home in the grammar'
                       % (leaf.tag, leaf.word))
        want = CLOSED_CLASS.get(leaf.word if leaf.word == 'I' else leaf.word.lower())
        if want and leaf.tag not in want:
            self.fault('closed-class', leaf, '"%s" tagged %s, not %s'
                       % (leaf.word, leaf.tag, ' or '.join(want)))

    def check_VP(self, node, parent):
        if not any(c.label in VERBS or c.label in ('MD', 'TO') or base_label(c.label) == 'VP'
                   for c in node.children):
            self.fault('vp-verb', node, 'VP without a verb: %s' % words(node))

    def check_PP(self, node, parent):
        kids = content(node.children)
        if is_coordination(node.children, {'PP'}):
            return
        i = 0
        while i < len(kids) and not is_preposition(kids[i]) and (
                base_label(kids[i].label) in ('ADVP', 'NP') or kids[i].label in ('RB', 'RBR')
                or (kids[i].is_leaf and kids[i].word.lower() == 'such')):
            i += 1
        if i == len(kids) or not is_preposition(kids[i]):
            self.fault('pp-head', node, 'PP without a preposition at its head: %s' % words(node))
            return
        while i < len(kids) and is_preposition(kids[i]):
            i += 1
        rest = kids[i:]
        bare = [c for c in rest if c.is_leaf and c.tag in NOMINAL_WORDS]
        if bare:
            self.fault('pp-complement', node, 'bare %s "%s" in a PP, not in a phrase'
                       % (bare[0].tag, bare[0].word))
        elif not rest and parent is not None and content(parent.children)[-1:] != [node]:
            self.fault('pp-complement', node, 'PP without a complement that does not close '
                       'its phrase: %s' % words(node))

    def check_NP(self, node, parent):
        kids = content(node.children)
        if len(kids) == 1 and base_label(kids[0].label) == 'VP':
            self.fault('np-lone-vp', node, 'NP over a lone VP: %s' % words(node))

    def check_SBAR(self, node, parent):
        kids = content(node.children)
        if kids and base_label(kids[0].label) == 'NP':
            self.fault('sbar-np', node, 'SBAR begins with an NP: %s' % words(node))
        if not any(base_label(c.label) in CLAUSES | {'SBAR'} for c in kids):
            self.fault('sbar-clause', node, 'SBAR without a clause: %s' % words(node))

    def check_S(self, node, parent):
        labels = [base_label(c.label) for c in node.children]
        if 'VP' not in labels and not any(l in CLAUSES | {'SBAR'} and l != 'FRAG'
                                          for l in labels if l != 'SBAR'):
            self.fault('clause-vp', node, 'S without a verb phrase: %s' % words(node))

    def check_SQ(self, node, parent):
        if not any(base_label(c.label) in ('VP', 'SQ') or c.label in VERBS or c.label == 'MD'
                   for c in node.children):
            self.fault('clause-vp', node, '%s without a verb: %s' % (node.label, words(node)))

    check_SINV = check_SQ

    def check_SBARQ(self, node, parent):
        if not any(base_label(c.label) in CLAUSES | {'SBARQ'} for c in node.children):
            self.fault('clause-vp', node, 'SBARQ without a clause: %s' % words(node))

    def check_final(self, root, top):
        leaves = list(root.leaves())
        k = len(leaves) - 1
        while k >= 0 and leaves[k].tag in ("''", 'PAUSE', '-RRB-'):
            k -= 1
        if k < 0 or leaves[k].tag not in ('.', ':'):
            return
        if leaves[k] not in top.children:
            self.fault('final-punct', leaves[k], 'final "%s" hangs below the top node %s'
                       % (leaves[k].word, top.label))


def is_preposition(node):
    return node.is_leaf and (node.tag in PREPOSITION_TAGS or (
        node.tag in ('VBG', 'VBN', 'JJ') and node.word.lower() in PARTICIPLE_PREPOSITIONS))


def words(node):
    text = ' '.join(l.word for l in node.leaves()) if not node.is_leaf else node.word
    return '"%s"' % (text if len(text) <= 60 else text[:57] + '...')


def read_exceptions(path):
    """{(code, number, rule): [line, reason, used]}, and the faults of the list itself."""
    exceptions, faults = {}, []
    if not os.path.exists(path):
        return exceptions, faults
    with open(path, encoding='ascii') as f:
        for n, line in enumerate(f, 1):
            body, _, reason = line.partition('#')
            if not body.strip():
                continue
            parts = body.split()
            if len(parts) != 3 or not parts[1].isdigit() or parts[2] not in RULES:
                faults.append('%s:%d: exceptions: want "CODE NUMBER RULE  # reason"' % (path, n))
            elif not reason.strip():
                faults.append('%s:%d: exceptions: %s has no reason' % (path, n, ' '.join(parts)))
            else:
                exceptions[(parts[0], int(parts[1]), parts[2])] = [n, reason.strip(), False]
    if len(exceptions) > MAX_EXCEPTIONS:
        faults.append('%s: %d exceptions, at most %d' % (path, len(exceptions), MAX_EXCEPTIONS))
    return exceptions, faults


def lint_text(path, linter, exceptions, out, only=None):
    """Adds the faults of one text's trees to out; returns their number. With only (a
    set of sentence numbers) the tree rules check only those trees."""
    text = samplesrc.read_text(path)
    tree_file = os.path.join(os.path.dirname(os.path.dirname(path)), 'trees', text.code + '.ptb')
    rel = os.path.relpath(tree_file)
    try:
        with open(tree_file, encoding='ascii') as f:
            data = f.read()
        trees = parse(data)
    except (OSError, UnicodeDecodeError, samplesrc.SourceError) as e:
        out.append('%s:1: %s: words: cannot read the trees: %s' % (rel, text.code, e))
        return 1
    count = 0

    def report(number, rule, line, message):
        nonlocal count
        key = (text.code, number, rule)
        if key in exceptions:
            exceptions[key][2] = True
            return
        out.append('%s:%d: %s %d: %s: %s' % (rel, line, text.code, number, rule, message))
        count += 1

    sentences = text.sentences
    if len(trees) != len(sentences):
        report(0, 'words', 1, '%d trees for %d sentences' % (len(trees), len(sentences)))
    for number, (tree, sentence) in enumerate(zip(trees, sentences), 1):
        got = [l.word for l in tree.leaves()]
        if got != sentence.tokens:
            at = next((i for i, (a, b) in enumerate(zip(got, sentence.tokens)) if a != b),
                      min(len(got), len(sentence.tokens)))
            report(number, 'words', tree.line, 'the tree\'s words differ from the sentence '
                   'from word %d on' % (at + 1))
        if only is None or number in only:
            for rule, line, message in linter.check_tree(tree):
                report(number, rule, line, message)
    canonical = '\n\n'.join(samplesrc.format_tree(t) for t in samplesrc.parse_trees(data)) + '\n'
    if canonical != data:
        a, b = data.split('\n'), canonical.split('\n')
        line = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b))) + 1
        report(0, 'format', line, 'not written as samplesrc.write_trees writes it')
    return count


def main(argv):
    parser = argparse.ArgumentParser(description='Checks the sample trees against the lint rules.')
    parser.add_argument('--source', default=samplesrc.SOURCE, help='the source folder')
    parser.add_argument('--exceptions', help='the exceptions list '
                        '(default: SOURCE/lint-exceptions.txt)')
    parser.add_argument('--readme', default=DEFAULT_README,
                        help='the grammar README whose table gives the labels their homes')
    parser.add_argument('--reviewed', action='store_true',
                        help='check only the trees marked reviewed in SOURCE/review.txt')
    parser.add_argument('codes', nargs='*', help='text codes (default: every text)')
    args = parser.parse_args(argv[1:])
    exceptions_path = args.exceptions or os.path.join(args.source, 'lint-exceptions.txt')
    exceptions, out = read_exceptions(exceptions_path)
    homes = read_homes(args.readme)
    if not homes:
        out.append('%s: no table "Homes for Penn-style labels"' % args.readme)
    linter = Linter(homes)
    folder = os.path.join(args.source, 'texts')
    paths = [os.path.join(folder, p) for p in sorted(os.listdir(folder)) if p.endswith('.txt')]
    reviewed = None
    if args.reviewed:
        reviewed = {}
        states = samplesrc.read_review(os.path.join(args.source, 'review.txt'))
        for (code, number), (state, _) in states.items():
            if state in ('reviewed', 'reread'):
                reviewed.setdefault(code, set()).add(number)
    faults = len(out)
    seen = set()
    for path in paths:
        code = os.path.basename(path)[:-4]
        if args.codes and code not in args.codes:
            continue
        seen.add(code)
        faults += lint_text(path, linter, exceptions, out,
                            None if reviewed is None else reviewed.get(code, set()))
    for (code, number, rule), (line, reason, used) in sorted(exceptions.items()):
        checked = reviewed is None or number in reviewed.get(code, ())
        if not used and checked and (not args.codes or code in seen):
            out.append('%s:%d: exceptions: %s %d %s is no longer needed'
                       % (exceptions_path, line, code, number, rule))
            faults += 1
    for line in out:
        print(line)
    if faults:
        print('%d faults' % faults, file=sys.stderr)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
