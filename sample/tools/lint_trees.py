#!/usr/bin/env python3
"""Checks the bracketed trees of the sample (sample/source/trees/) against a fixed list
of rules and prints every fault as FILE:LINE: CODE SENTENCE: RULE: message. Exits 1
when it finds a fault (or a faulty exceptions list), 0 otherwise.

    python3 sample/tools/lint_trees.py [--reviewed] [--source FOLDER] [--exceptions FILE]
                                       [--converted FOLDER [--grammar FOLDER]] [CODE...]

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

  coordination  A coordinator stands between conjoins of one kind (NP and NP, S and
                FRAG, ...); unlike conjoins are a UCP, and a verbless unit beside a
                clause a FRAG.
  lone-quantity A noun phrase of a quantity alone is flat ("(NP (RB about) (CD six))"),
                not a QP in an NP, so that the number is its head.

With --converted FOLDER the lint reads the sample's trees as the converter wrote them
(FOLDER/CODE.trees, see convert_trees.py) beside their brackets and checks what the
conversion decided, one rule for each analysis a linguist searches by:

  aux-type      An auxiliary's type fits its word and the verb after it: passive only
                with a form of be before an -ed participle ("'s" before "been", "had",
                "got" or a participle with an object is "has", perfect); perfect with
                have; progressive with be before an -ing participle; do-support with do.
  copula-object A noun phrase after a verb is a subject complement only after be,
                become, seem, remain, appear, stay, a passive verb of naming ("called
                George") or when its brackets say so (-PRD); after be it is no object.
  time-object   A noun phrase of time ("this morning", "every day", "today") is no
                object; an indirect object is followed by its direct object.
  if-object     An if- or whether-clause is an object only after a verb that asks
                (know, ask, wonder, see, check, ...) and not set off by a comma.
  wh-object     A when- or where-clause right after a verb that asks is its object (a
                dependent question), not an adverbial.
  existential   After existential there the noun phrase is the notional subject (never
                a subject complement or an object) and the clause is marked exist.
  inversion     A clause marked inverted has an operator before its subject; a question
                whose operator stands before its subject is marked inverted.
  verbless      A clause marked verbless holds no verb phrase and no clause.
  phrase-head   A noun, adjective or adverb phrase that coordinates nothing has exactly
                one head; a prepositional phrase at least one preposition.
  conjoins      The conjoins of a coordination are of one kind (or the coordination is
                an unlike one, DISP).
  feature-slot  Every feature is one of the features the grammar (kavdata/) gives the
                node's category, at most one in each slot.
  transitivity  Every main verb, its verb phrases and its clause carry a transitivity
                that fits the complements present (be without any complement, whose
                complement was left out, carries none).
  voice         Every verb phrase with a main verb, and its clause, is active or
                passive, passive exactly when a passive auxiliary stands in its group.
  tense         Every verb phrase and every clause with a verb phrase carries the form
                of its first verb (present, past, infinitive, participle, imperative).
  imperative    A clause without a subject whose verb group opens with a base form, and
                that no verb takes as its complement, is imperative; an imperative has
                no subject.
  negation      A verb before "n't" is negative, and only such a verb.
  pronoun-number  Personal, reflexive and demonstrative pronouns carry their number.
  exclamative   A clause opened by "what a" or "how" before a clause of its own is an
                exclamation.
  incomplete    A phrase of a broken-off unit that lacks its complement (a preposition
                before "--", a lone "to", a coordinator at its end) is incomplete.
  appositive    A noun phrase set off by a mark after the noun phrase it follows inside
                a noun phrase is an apposition, and only such a noun phrase.

A tree that is right although it breaks a rule is listed in the exceptions file
(sample/source/lint-exceptions.txt): "CODE NUMBER RULE  # reason". Every exception
needs a reason and must still be needed; there may be at most 20."""

import argparse
import os
import re
import sys

import samplesrc

RULES = ('root', 'label-home', 'vp-verb', 'pp-head', 'pp-complement', 'np-lone-vp', 'sbar-np',
         'sbar-clause', 'clause-vp', 'final-punct', 'closed-class', 'coordination', 'lone-quantity',
         'words', 'format')
CONVERTED_RULES = ('aux-type', 'copula-object', 'time-object', 'if-object', 'wh-object',
                   'existential', 'inversion', 'verbless', 'phrase-head', 'conjoins',
                   'feature-slot', 'transitivity', 'voice', 'tense', 'imperative', 'negation',
                   'pronoun-number', 'exclamative', 'incomplete', 'appositive')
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
# Conjoins of one kind (the converter's table, kavdata/pennmap.dat, "alike"), what a
# coordinator passes over, and what may stand between it and a conjoin.
ALIKE = [{'S', 'SINV', 'SQ', 'SBARQ', 'SBAR', 'FRAG', 'RRC'}, {'NP', 'NML', 'NX', 'NAC'},
         {'NN', 'NNS', 'NNP', 'NNPS'}, VERBS | {'MD'}, {'JJ', 'JJR', 'JJS', 'VBN', 'VBG', 'ADJP'},
         {'RB', 'RBR', 'RBS', 'ADVP'}, {'PP', 'WHPP'}, {'CD', 'QP'}]
PASSED_OVER = {'CC', 'CONJP', 'INTJ', 'EDITED', 'PRN', 'LST', 'LS'}
INTERPOSED = {'ADVP', 'PP', 'RB', 'SBAR'}


def alike(a, b):
    la, lb = base_label(a.label), base_label(b.label)
    return la == lb or any(la in group and lb in group for group in ALIKE)


def beyond(kids, plain, start, step, like):
    """Whether a conjoin like `like` stands past `start`, over interposed phrases only."""
    j = start
    while 0 <= j < len(kids):
        if plain[j]:
            if alike(kids[j], like):
                return True
            if base_label(kids[j].label) not in INTERPOSED:
                return False
        j += step
    return False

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
        self.check_coordination(node)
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
        if len(kids) == 1 and base_label(kids[0].label) == 'QP':
            self.fault('lone-quantity', node, 'NP of a lone QP: %s' % words(node))

    def check_coordination(self, node):
        """Each coordinator between like conjoins (see the converter's table)."""
        if base_label(node.label) == 'UCP':
            return
        kids = node.children
        plain = [not (c.label in PUNCT_OR_PAUSE or base_label(c.label) in PASSED_OVER)
                 for c in kids]
        for i, c in enumerate(kids):
            if c.label not in ('CC', 'CONJP') and base_label(c.label) != 'CONJP':
                continue
            left = next((j for j in range(i - 1, -1, -1) if plain[j]), None)
            right = next((j for j in range(i + 1, len(kids)) if plain[j]), None)
            if left is None or right is None or alike(kids[left], kids[right]):
                continue
            if beyond(kids, plain, right, 1, kids[left]) or beyond(kids, plain, left, -1,
                                                                   kids[right]):
                continue
            self.fault('coordination', c, '"%s" between unlike %s and %s: %s'
                       % (words(c), base_label(kids[left].label), base_label(kids[right].label),
                          words(node)))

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


# ---------------------------------------------------------------------------------
# The converted trees (--converted): what the conversion decided, read beside the
# brackets it was made from.

BE = {'be', 'is', 'are', 'am', 'was', 'were', 'been', 'being', "'s", "'re", "'m"}
HAVE = {'have', 'has', 'had', 'having', "'ve", "'d"}
DO = {'do', 'does', 'did', 'doing'}
# Participles after which "'s" is "has": they take no passive, or take "has" only.
HAS_PARTICIPLES = {'been', 'had', 'got', 'gotten', 'gone', 'come', 'become', 'arrived',
                   'happened', 'fallen', 'died', 'risen'}
COPULAS = BE | {'become', 'becomes', 'became', 'becoming', 'remain', 'remains', 'remained',
                'seem', 'seems', 'seemed', 'appear', 'appears', 'appeared', 'stay', 'stays',
                'stayed'}
# Verbs of naming, whose passive takes a subject complement ("someone called George").
NAMING = {'called', 'named', 'elected', 'appointed', 'crowned', 'dubbed', 'termed', 'labelled',
          'labeled', 'titled', 'christened', 'marked', 'declared', 'voted', 'made'}
ASKING = {'know', 'knows', 'knew', 'known', 'ask', 'asks', 'asked', 'wonder', 'wondered',
          'wondering', 'see', 'saw', 'seen', 'check', 'checked', 'checking', 'decide', 'decided',
          'tell', 'tells', 'told', 'remember', 'forget', 'doubt', 'show', 'showed', 'shown',
          'explain', 'guess', 'understand', 'learn', 'say', 'said', 'discover', 'notice',
          'find', 'found', 'test', 'consider', 'investigate', 'predict', 'determine', 'count'}
TIME_WORDS = {'today', 'tonight', 'yesterday', 'tomorrow'}
TIME_NOUNS = {'morning', 'afternoon', 'evening', 'night', 'day', 'week', 'weekend', 'month',
              'year', 'summer', 'winter', 'spring', 'autumn', 'monday', 'tuesday', 'wednesday',
              'thursday', 'friday', 'saturday', 'sunday', 'time', 'season'}
TIME_DETERMINERS = {'last', 'next', 'every', 'each', 'all'}
SINGULAR = {'i', 'me', 'myself', 'he', 'him', 'himself', 'she', 'her', 'herself', 'it',
            'itself', 'this', 'that', 'yourself'}
PLURAL = {'we', 'us', 'ourselves', 'they', 'them', 'themselves', 'these', 'those', 'yourselves'}
TRANSITIVITY = ('intr', 'montr', 'dimontr', 'ditr', 'cxtr', 'trans', 'cop')
FORMS = ('pres', 'past', 'subjun', 'imp', 'infin', 'ingp', 'edp', '-v')
DEFAULT_GRAMMAR = os.path.normpath(os.path.join(samplesrc.SOURCE, '..', 'kavdata'))


class Converted:
    """A node of a converted tree, with the bracket it was made from (src)."""

    def __init__(self, func, cat, feats, word, depth):
        self.func, self.cat, self.feats, self.word, self.depth = func, cat, feats, word, depth
        self.kids, self.parent, self.src = [], None, None

    def walk(self):
        yield self
        for k in self.kids:
            yield from k.walk()

    def words(self):
        return [self.word] if self.word is not None else [w for k in self.kids for w in k.words()]

    def low(self):
        return (self.word or '').lower()

    def has(self, *feats):
        return any(f in self.feats for f in feats)

    def siblings(self):
        return self.parent.kids if self.parent else [self]

    def after(self):
        """The siblings after it that are no punctuation or pause."""
        sib = self.siblings()
        return [k for k in sib[sib.index(self) + 1:] if k.cat not in ('PUNC', 'PAUSE')]

    def before(self):
        sib = self.siblings()
        return [k for k in sib[:sib.index(self)] if k.cat not in ('PUNC', 'PAUSE')]


NODE_LINE = re.compile(r'^( *)([^,]*),([^ (]*)(?:\(([^)]*)\))? ?(?:\{(.*)\})?\s*$')


def read_converted(path):
    """The trees of a tree text file: [(marker, root)]."""
    trees, stack = [], []
    with open(path, encoding='latin-1') as f:
        for line in f:
            line = line.rstrip('\r\n')
            if not line.strip():
                continue
            if line.startswith('['):
                trees.append([line, None])
                stack = []
                continue
            m = NODE_LINE.match(line)
            if not m or not trees:
                raise samplesrc.SourceError('%s: cannot read %r' % (path, line))
            node = Converted(m.group(2), m.group(3),
                             [x for x in (m.group(4) or '').split(',') if x], m.group(5),
                             len(m.group(1)))
            while stack and stack[-1].depth >= node.depth:
                stack.pop()
            if stack:
                node.parent = stack[-1]
                stack[-1].kids.append(node)
            elif trees[-1][1] is None:
                trees[-1][1] = node
            stack.append(node)
    return trees


def source_nodes(root):
    """The brackets of a source tree in the order the converter keeps them."""
    top = root.children[0] if (root.label == 'ROOT' and len(root.children) == 1 and
                                not root.children[0].is_leaf) else root
    out = []

    def walk(n):
        out.append(n)
        if not n.is_leaf:
            for c in n.children:
                walk(c)
    walk(top)
    return out


def read_grammar_slots(folder):
    """{category: [set of features of each slot]} and the pseudo-features."""
    def lines(name):
        with open(os.path.join(folder, name), encoding='cp1252') as f:
            return [l.strip() for l in f if l.strip()]
    slots = {}
    for line in lines('featlink.dat'):
        cat, _, rest = line.partition(':')
        groups, current = [], set()
        for item in (x.strip() for x in rest.split(',')):
            if item == '--':
                groups.append(current)
                current = set()
            elif item and item != '/':
                current.add(item)
        groups.append(current)
        slots[cat.strip()] = groups
    pseudo = {l.split(',')[-1].strip() for l in lines('pfeat.dat')}
    return slots, pseudo


def tags_of(node):
    """The function tags of the bracket a converted node was made from."""
    if node.src is None or node.src.is_leaf:
        return set()
    label = node.src.label
    return set(re.findall(r'-([A-Z]+)', label[len(base_label(label)):]))


def first_verb(node):
    """The first verb, auxiliary or "to" of a verb phrase (down its inner phrases)."""
    for k in node.kids:
        if k.cat in ('V', 'AUX', 'PRTCL'):
            return k
    for k in node.kids:
        if k.cat in ('VP', 'PREDEL'):
            return first_verb(k)
    return None


def next_verb(aux):
    """The verb after an auxiliary: the first verb of the next verb phrase beside it."""
    for k in aux.siblings()[aux.siblings().index(aux) + 1:]:
        if k.cat in ('VP', 'PREDEL'):
            return first_verb(k)
    return None


def main_verb_of(vp):
    """The verb a complement in this phrase belongs to: its main verb, else the clause's
    operator standing in for it."""
    for k in vp.kids:
        if k.cat == 'V' and k.func in ('MVB', 'INTOP', 'INVOP', 'OP'):
            return k
    return None


def clause_of(node):
    up = node.parent
    while up is not None and up.cat in ('VP', 'PREDEL'):
        up = up.parent
    return up if up is not None and up.cat == 'CL' else None


def has_comma_between(a, b):
    sib = a.siblings()
    i, j = sorted((sib.index(a), sib.index(b)))
    return any(k.cat == 'PUNC' and k.word in (',', ';', '--') for k in sib[i + 1:j])


class ConvertedLinter:
    def __init__(self, slots, pseudo):
        self.slots, self.pseudo = slots, pseudo
        self.faults = []

    def fault(self, rule, node, message):
        line = node.src.line if node.src is not None else 0
        self.faults.append((rule, line, message + ': ' + shown(node)))

    def check_tree(self, root):
        self.faults = []
        for n in root.walk():
            if 'ignore' in n.feats:
                continue
            for rule in CONVERTED_CHECKS:
                rule(self, n)
        return self.faults

    # aux-type
    def check_aux(self, n):
        if n.cat != 'AUX':
            return
        verb, w = next_verb(n), n.low()
        if 'pass' in n.feats:
            if w not in BE or verb is None or 'edp' not in verb.feats:
                self.fault('aux-type', n, 'passive "%s" without be and a participle' % n.word)
            elif w == "'s" and (verb.low() in HAS_PARTICIPLES or any(
                    k.func in ('OD', 'OI') and k.cat == 'NP' for k in verb.parent.kids)):
                self.fault('aux-type', n, '"\'s %s" is "has", perfect' % verb.word)
        if 'perf' in n.feats and (w not in HAVE | {"'s"} or verb is None or 'edp' not in verb.feats):
            self.fault('aux-type', n, 'perfect "%s" without have and a participle' % n.word)
        if 'prog' in n.feats and (w not in BE or verb is None or 'ingp' not in verb.feats):
            self.fault('aux-type', n, 'progressive "%s" without be and an -ing form' % n.word)
        if 'do' in n.feats and w not in DO:
            self.fault('aux-type', n, 'do-support on "%s"' % n.word)

    # copula-object
    def check_copula(self, n):
        if n.cat != 'NP' or n.parent is None or n.func not in ('CS', 'OD'):
            return
        verb = main_verb_of(n.parent)
        if verb is None or n.parent.cat == 'CL' and n.parent.kids.index(verb) > n.parent.kids.index(n):
            return
        named = verb.low() in NAMING and 'edp' in verb.feats
        if n.func == 'CS' and verb.low() not in COPULAS and not named and 'PRD' not in tags_of(n):
            self.fault('copula-object', n, 'a noun phrase after "%s" as a subject complement'
                       % verb.word)
        if n.func == 'OD' and verb.low() in BE and n.parent.cat == 'VP':
            self.fault('copula-object', n, 'an object of "%s"' % verb.word)

    # time-object
    def check_time(self, n):
        if n.cat != 'NP' or n.func not in ('OD', 'OI'):
            return
        head = [k for k in n.kids if k.func == 'NPHD' and k.word is not None]
        dets = {k.low() for k in n.kids if k.func in ('DT', 'DTPE', 'NPPR') and k.word}
        if head and (head[0].low() in TIME_WORDS or
                     head[0].low() in TIME_NOUNS and dets & TIME_DETERMINERS):
            self.fault('time-object', n, 'a noun phrase of time as an object')
        if n.func == 'OI' and not any(k.func in ('OD', 'CT') for k in n.after()) and \
                not tags_of(n) & {'DTV', 'BNF'} and 'OD' not in wh_functions(n):
            self.fault('time-object', n, 'an indirect object without a direct object after it')

    # if-object, wh-object
    def check_clause_object(self, n):
        if n.cat != 'CL' or n.parent is None or n.parent.cat != 'VP':
            return
        first = n.kids[0] if n.kids else None
        lead = first.low() if first is not None and first.word else ''
        if first is not None and first.cat == 'AVP' and first.kids:
            lead = first.kids[0].low()
        verb = main_verb_of(n.parent)
        if verb is None:
            return
        asking = verb.low() in ASKING and not has_comma_between(verb, n)
        if n.func == 'OD' and lead in ('if', 'whether') and not asking:
            self.fault('if-object', n, '"%s"-clause as the object of "%s"' % (lead, verb.word))
        if n.func == 'A' and lead in ('when', 'where') and asking and 'rel' not in n.feats:
            self.fault('wh-object', n, 'dependent "%s"-question after "%s" as an adverbial'
                       % (lead, verb.word))

    # existential
    def check_existential(self, n):
        if n.cat != 'CL' or not any(k.func == 'PRSU' and any(x.cat == 'EXTHERE' for x in k.kids)
                                    for k in n.kids):
            return
        if 'exist' not in n.feats:
            self.fault('existential', n, 'an existential clause not marked exist')
        holders, vp = [n], next((k for k in n.kids if k.cat == 'VP'), None)
        while vp is not None:
            holders.append(vp)
            vp = next((k for k in vp.kids if k.cat == 'VP'), None)
        for h in holders:
            for k in h.kids:
                if k.cat == 'NP' and k.func in ('CS', 'OD', 'SU') and 'PRD' not in tags_of(k):
                    self.fault('existential', k, 'the notional subject as %s' % k.func)

    # inversion
    def check_inversion(self, n):
        if n.cat != 'CL':
            return
        subject = next((k for k in n.kids if k.func in ('SU', 'PRSU')), None)
        operator = next((k for k in n.kids if k.cat in ('V', 'AUX') or k.func == 'VB'), None)
        inverted = subject is not None and operator is not None and \
            n.kids.index(operator) < n.kids.index(subject)
        if 'inv' in n.feats and not inverted:
            self.fault('inversion', n, 'marked inverted without an operator before its subject')
        if 'inv' not in n.feats and inverted and operator.func in ('INTOP', 'INVOP'):
            self.fault('inversion', n, 'an operator before the subject, not marked inverted')

    # verbless
    def check_verbless(self, n):
        if n.cat == 'CL' and '-v' in n.feats and any(k.cat in ('VP', 'PREDEL', 'CL', 'V', 'AUX')
                                                      for k in n.kids):
            self.fault('verbless', n, 'marked verbless but holds a verb or a clause')

    # phrase-head
    def check_head(self, n):
        heads = {'NP': ('NPHD',), 'AJP': ('AJHD',), 'AVP': ('AVHD',), 'PP': ('P', 'PS')}.get(n.cat)
        if heads is None or 'coordn' in n.feats:
            return
        count = sum(k.func in heads for k in n.kids)
        if count == 0 or (count > 1 and n.cat != 'PP'):
            self.fault('phrase-head', n, '%s with %d heads' % (n.cat, count))

    # conjoins
    def check_conjoins(self, n):
        if 'coordn' not in n.feats or n.cat == 'DISP':
            return
        kinds = {KIND.get(k.cat, k.cat) for k in n.kids if k.func == 'CJ'}
        if len(kinds) > 1:
            self.fault('conjoins', n, 'conjoins of unlike kinds %s' % ', '.join(sorted(kinds)))

    # feature-slot
    def check_slots(self, n):
        groups = self.slots.get(n.cat, [])
        used = {}
        for f in n.feats:
            if f in self.pseudo:
                continue
            slot = next((i for i, g in enumerate(groups) if f in g), None)
            if slot is None:
                self.fault('feature-slot', n, 'feature %s has no slot in %s' % (f, n.cat))
            elif slot in used:
                self.fault('feature-slot', n, 'features %s and %s in one slot' % (used[slot], f))
            else:
                used[slot] = f

    # transitivity, voice, tense
    def check_verb_group(self, n):
        reduced = n.parent is not None and 'red' in n.parent.feats
        if n.cat == 'V' and n.func in ('MVB', 'CJ') or (n.cat == 'V' and n.func in ('INTOP', 'INVOP', 'OP')
                                                       and not reduced
                                                       and not any(k.cat == 'VP' for k in n.siblings())):
            if not n.has(*TRANSITIVITY) and not elliptical_be(n):
                self.fault('transitivity', n, 'a main verb without transitivity')
        main = next((k for k in n.kids if k.cat == 'V' and k.func == 'MVB'), None)
        if n.cat == 'VP' and main is not None:
            t = [f for f in n.feats if f in TRANSITIVITY]
            if not t:
                if not elliptical_be(main):
                    self.fault('transitivity', n, 'a verb phrase without transitivity')
            elif not fits_complements(n, t[0]):
                self.fault('transitivity', n, '%s does not fit the complements' % t[0])
            passive = any('pass' in a.feats for a in chain_auxiliaries(n)) or reduced_passive(n)
            if not n.has('act', 'pass') or n.has('pass') != passive:
                self.fault('voice', n, 'voice %s, passive auxiliary %s'
                           % ('/'.join(f for f in n.feats if f in ('act', 'pass')) or 'none',
                              'present' if passive else 'absent'))
        if n.cat == 'VP':
            first = first_verb(n)
            want = form_of(first)
            if want and want not in n.feats and not (want == 'infin' and 'imp' in n.feats):
                self.fault('tense', n, 'verb phrase without the form %s of its first verb' % want)
        if n.cat == 'CL':
            vp = next((k for k in n.kids if k.func == 'VB' and k.cat == 'VP'), None)
            if vp is not None:
                for name, values in (('transitivity', TRANSITIVITY), ('voice', ('act', 'pass'))):
                    mine = [f for f in n.feats if f in values]
                    theirs = [f for f in vp.feats if f in values]
                    if mine != theirs and theirs:
                        self.fault(name, n, 'clause %s, its verb phrase %s'
                                   % ('/'.join(mine) or 'none', '/'.join(theirs)))
                ops = [k for k in n.kids if k.cat in ('V', 'AUX')]
                first = ops[0] if ops and n.kids.index(ops[0]) < n.kids.index(vp) else first_verb(vp)
                want = form_of(first)
                if not n.has(*FORMS) or (want in ('pres', 'past') and want not in n.feats):
                    self.fault('tense', n, 'clause without the form %s of its first verb' % want)

    # imperative
    def check_imperative(self, n):
        if n.cat != 'CL':
            return
        subject = any(k.func in ('SU', 'PRSU') for k in n.kids)
        vp = next((k for k in n.kids if k.func in ('VB', 'PREDGP')), None)
        if 'imp' in n.feats and subject:
            self.fault('imperative', n, 'an imperative with a subject')
        first = first_verb(vp) if vp is not None else None
        independent = n.parent is None or n.parent.cat != 'VP'
        if independent and not subject and vp is not None and first is not None and \
                first.cat in ('V', 'AUX') and first.has('infin') and n.src is not None and \
                base_label(n.src.label) == 'S' and not any(k.cat in ('V', 'AUX') for k in n.kids):
            self.fault('imperative', n, 'a clause without subject opening with a base form '
                       'not marked imperative')

    # negation
    def check_negation(self, n):
        if n.cat not in ('V', 'AUX'):
            return
        after = n.after()
        negated = bool(after) and after[0].low() == "n't" or n.low() == 'cannot'
        if negated and 'neg' not in n.feats:
            self.fault('negation', n, '"%s n\'t" not marked negative' % n.word)
        if 'neg' in n.feats and not negated:
            self.fault('negation', n, '"%s" marked negative' % n.word)

    # pronoun-number
    def check_number(self, n):
        if n.cat != 'PRON' or n.has('rel', 'inter', 'nom', 'poss'):
            return
        want = 'sing' if n.low() in SINGULAR else 'plu' if n.low() in PLURAL else None
        if n.low() == "'s":
            want = 'plu'
        if want and want not in n.feats:
            self.fault('pronoun-number', n, '"%s" not marked %s' % (n.word, want))

    # exclamative
    def check_exclamative(self, n):
        if n.cat != 'CL' or not n.kids or n.src is None or base_label(n.src.label) != 'S':
            return
        opener = next((k for k in n.kids if k.cat not in ('PUNC', 'PAUSE') and
                       k.func not in ('COOR', 'DISMK')), None)
        exclamation = opener is not None and 'wh' in opener.feats and \
            any(k.cat in ('VP', 'V') or k.func == 'SU' for k in n.kids)
        if exclamation != ('exclam' in n.feats):
            self.fault('exclamative', n, 'exclamation %s' % ('not marked' if exclamation
                                                              else 'marked without a wh-phrase'))

    # incomplete
    def check_incomplete(self, n):
        if n.cat == 'PP' and any(k.func == 'PS' for k in n.kids):
            following = words_after(n)
            if following[:1] == ['--']:
                self.fault('incomplete', n, 'a preposition broken off, taken as stranded')
        if n.cat == 'PP' and not any(k.func == 'PC' for k in n.kids) and \
                words_after(n)[:1] == ['--'] and 'incomp' not in n.feats:
            self.fault('incomplete', n, 'a preposition broken off, not marked incomplete')
        if n.cat == 'VP' and [k.cat for k in n.kids if k.cat not in ('PUNC', 'PAUSE')] == ['PRTCL'] \
                and words_after(n)[:1] == ['--'] and 'incomp' not in n.feats:
            self.fault('incomplete', n, 'a lone "to" broken off, not marked incomplete')
        content = [k for k in n.kids if k.cat not in ('PUNC', 'PAUSE')]
        if content and content[-1].func == 'COOR' and len(content) > 1 and n.cat != 'CONJUNC' \
                and 'incomp' not in n.feats:
            self.fault('incomplete', n, 'a coordinator at the end, not marked incomplete')

    # appositive
    def check_appositive(self, n):
        if n.cat != 'NP' or n.parent is None or n.parent.cat != 'NP':
            return
        sib = n.siblings()
        i = sib.index(n)
        j = i - 1
        while j >= 0 and sib[j].cat in ('PUNC', 'PAUSE'):
            j -= 1
        apposed = n.func == 'NPPO' and j >= 0 and j < i - 1 and sib[j].func == 'NPHD' and \
            sib[j].cat == 'NP'
        if apposed != ('appos' in n.feats):
            self.fault('appositive', n, 'apposition %s' % ('not marked' if apposed
                                                            else 'marked where none is'))


KIND = {'NONCL': 'CL', 'PREDEL': 'VP', 'ADJ': 'AJP', 'ADV': 'AVP', 'NADJ': 'N', 'PRON': 'N',
        'DTP': 'NUM'}


def wh_functions(node):
    """The functions of the wh-phrase that opens the clause of a node's verb phrase."""
    clause = clause_of(node)
    if clause is None or clause.func != 'ELE' or clause.parent is None:
        return set()
    before = clause.parent.kids[:clause.parent.kids.index(clause)]
    return {k.func for k in before if 'wh' in k.feats and k.cat != 'ADV'}


def chain_auxiliaries(vp):
    """The auxiliaries of a verb phrase's group: its own and those above it."""
    out = []
    node = vp
    while node is not None and node.cat in ('VP', 'PREDEL', 'CL'):
        out += [k for k in node.kids if k.cat == 'AUX']
        if node.cat == 'CL':
            break
        node = node.parent
    return out


def elliptical_be(verb):
    """Whether a main verb is be with its complement left out ("It is , but ..."), whose
    transitivity the tree does not decide."""
    if verb.low() not in BE or verb.parent is None:
        return False
    funcs = {k.func for k in verb.parent.kids} | wh_functions(verb.parent)
    clause = clause_of(verb.parent) if verb.parent.cat != 'CL' else verb.parent
    if clause is not None:
        funcs |= {k.func for k in clause.kids if k.cat != 'VP'}
    return not funcs & {'OD', 'OI', 'CS', 'CO', 'CT', 'NOSU'}


def reduced_passive(vp):
    """Whether a verb phrase is a conjoin of a reduced relative with an -ed participle
    ("each one covered in paper and numbered"), passive without an auxiliary."""
    top = vp
    while top.parent is not None and top.parent.cat in ('VP', 'PREDEL'):
        top = top.parent
    up = top.parent
    return (up is not None and up.cat == 'CL' and up.src is not None and not up.src.is_leaf and
            base_label(up.src.label) == 'VP' and form_of(first_verb(top)) == 'edp')


def fits_complements(vp, transitivity):
    """Whether a verb phrase's transitivity fits the complements the tree shows: an
    intransitive verb has none, a copula a subject complement, a ditransitive both
    objects (when active)."""
    funcs = {k.func for k in vp.kids}
    clause = clause_of(vp)
    if clause is not None:
        funcs |= {k.func for k in clause.kids if k.cat != 'VP'}
    funcs |= wh_functions(vp)
    if transitivity == 'intr':
        return not funcs & {'OD', 'OI', 'CS', 'CO', 'CT'}
    if transitivity == 'cop':
        return 'CS' in funcs
    if transitivity == 'cxtr' and 'pass' not in vp.feats:
        return 'CO' in funcs
    if transitivity == 'trans':
        return 'CT' in funcs
    return True


def form_of(verb):
    if verb is None:
        return None
    if verb.cat == 'PRTCL':
        return 'infin'
    return next((f for f in verb.feats if f in FORMS), None)


def words_after(node):
    """The words after a node in its tree, in order."""
    root = node
    while root.parent is not None:
        root = root.parent
    leaves = [n for n in root.walk() if n.word is not None]
    mine = [n for n in node.walk() if n.word is not None]
    if not mine:
        return []
    at = leaves.index(mine[-1])
    return [n.word for n in leaves[at + 1:] if n.cat != 'PAUSE']


def shown(node):
    text = ' '.join(node.words())
    return '"%s"' % (text if len(text) <= 60 else text[:57] + '...')


CONVERTED_CHECKS = [ConvertedLinter.check_aux, ConvertedLinter.check_copula,
                    ConvertedLinter.check_time, ConvertedLinter.check_clause_object,
                    ConvertedLinter.check_existential, ConvertedLinter.check_inversion,
                    ConvertedLinter.check_verbless, ConvertedLinter.check_head,
                    ConvertedLinter.check_conjoins, ConvertedLinter.check_slots,
                    ConvertedLinter.check_verb_group, ConvertedLinter.check_imperative,
                    ConvertedLinter.check_negation, ConvertedLinter.check_number,
                    ConvertedLinter.check_exclamative, ConvertedLinter.check_incomplete,
                    ConvertedLinter.check_appositive]


def lint_converted(path, folder, linter, exceptions, out):
    """Adds the faults of one text's converted trees to out; returns their number."""
    text = samplesrc.read_text(path)
    tree_file = os.path.join(os.path.dirname(os.path.dirname(path)), 'trees', text.code + '.ptb')
    report = Reporter(text.code, os.path.relpath(tree_file), exceptions, out)
    try:
        with open(tree_file, encoding='ascii') as f:
            sources = parse(f.read())
        converted = read_converted(os.path.join(folder, text.code + '.trees'))
    except (OSError, UnicodeDecodeError, samplesrc.SourceError) as e:
        report(0, 'words', 1, 'cannot read the trees: %s' % e)
        return report.count
    if len(sources) != len(converted):
        report(0, 'words', 1, '%d converted trees for %d bracketed ones'
               % (len(converted), len(sources)))
    for number, (source, (_, root)) in enumerate(zip(sources, converted), 1):
        brackets = source_nodes(source)
        nodes = list(root.walk()) if root is not None else []
        if len(brackets) != len(nodes):
            report(number, 'words', source.line, 'the converted tree has %d nodes for %d brackets'
                   % (len(nodes), len(brackets)))
            continue
        for node, bracket in zip(nodes, brackets):
            node.src = bracket
        for rule, line, message in linter.check_tree(root):
            report(number, rule, line, message)
    return report.count


class Reporter:
    """Adds a text's faults to the output, those the exceptions list excuses
    marked used instead; counts what it adds."""

    def __init__(self, code, rel, exceptions, out):
        self.code, self.rel, self.exceptions, self.out = code, rel, exceptions, out
        self.count = 0

    def __call__(self, number, rule, line, message):
        key = (self.code, number, rule)
        if key in self.exceptions:
            self.exceptions[key][2] = True
            return
        self.out.append('%s:%d: %s %d: %s: %s' % (self.rel, line, self.code, number, rule, message))
        self.count += 1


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
            if len(parts) != 3 or not parts[1].isdigit() or parts[2] not in RULES + CONVERTED_RULES:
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
    report = Reporter(text.code, rel, exceptions, out)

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
    return report.count


def main(argv):
    parser = argparse.ArgumentParser(description='Checks the sample trees against the lint rules.')
    parser.add_argument('--source', default=samplesrc.SOURCE, help='the source folder')
    parser.add_argument('--exceptions', help='the exceptions list '
                        '(default: SOURCE/lint-exceptions.txt)')
    parser.add_argument('--readme', default=DEFAULT_README,
                        help='the grammar README whose table gives the labels their homes')
    parser.add_argument('--reviewed', action='store_true',
                        help='check only the trees marked reviewed in SOURCE/review.txt')
    parser.add_argument('--converted', metavar='FOLDER',
                        help='check the converted trees of FOLDER (CODE.trees) instead')
    parser.add_argument('--grammar', default=DEFAULT_GRAMMAR,
                        help='the grammar folder whose slots the converted features fill')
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
    converted = None
    if args.converted:
        slots, pseudo = read_grammar_slots(args.grammar)
        converted = ConvertedLinter(slots, pseudo)
    for path in paths:
        code = os.path.basename(path)[:-4]
        if args.codes and code not in args.codes:
            continue
        seen.add(code)
        if converted:
            faults += lint_converted(path, args.converted, converted, exceptions, out)
        else:
            faults += lint_text(path, linter, exceptions, out,
                                None if reviewed is None else reviewed.get(code, set()))
    for (code, number, rule), (line, reason, used) in sorted(exceptions.items()):
        # Each run checks only its own rules' exceptions.
        if (rule in CONVERTED_RULES) != bool(converted):
            continue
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
