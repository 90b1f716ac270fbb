"""Reader of the sample corpus sources (sample/source/): the corpus description,
the variables, the text files and the bracketed trees. See sample/source/FORMAT.md."""

import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, '..', 'source'))

PAUSES = ('<,>', '<,,>')
HESITATIONS = ('uh', 'um', 'er', 'erm', 'mm', 'hmm', 'mhm')
PUNCTUATION_TAGS = ('.', ',', ':', '``', "''", '-LRB-', '-RRB-', 'HYPH')
# The word tags a tree may use (Penn-style word tags and PAUSE).
WORD_TAGS = frozenset('CC CD DT EX FW IN JJ JJR JJS LS MD NN NNS NNP NNPS PDT POS PRP PRP$ RB '
                      'RBR RBS RP SYM TO UH VB VBD VBG VBN VBP VBZ WDT WP WP$ WRB $ # '
                      'PAUSE'.split()) | frozenset(PUNCTUATION_TAGS)


class SourceError(Exception):
    pass


class Sentence:
    def __init__(self, number, speaker, tokens, line):
        self.number = number      # from 1 within the text
        self.speaker = speaker    # letter or None
        self.tokens = tokens
        self.line = line


class Text:
    def __init__(self, path):
        self.path = path
        self.code = None
        self.title = ''
        self.values = {}          # text variable -> value
        self.speakers = {}        # letter -> {variable: value}
        self.speaker_order = []
        self.subtexts = []        # [(number, title, [Sentence])]

    @property
    def sentences(self):
        return [s for _, _, ss in self.subtexts for s in ss]


def read_corpus(path=None):
    path = path or os.path.join(SOURCE, 'corpus.txt')
    corpus = {'sections': [], 'patterns': []}
    with open(path, encoding='ascii') as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if not line.strip() or line.startswith('#'):
                continue
            key, _, rest = line.partition(' ')
            fields = [x.strip() for x in rest.split('|')]
            if key == 'name':
                corpus['name'] = rest.strip()
            elif key == 'short':
                corpus['short'] = rest.strip()
            elif key == 'sentences':
                corpus['sentences'] = int(rest)
            elif key == 'section':
                corpus['sections'].append((fields[0], fields[1]))
            elif key == 'pattern':
                corpus['patterns'].append((fields[0], int(fields[1])))
            else:
                raise SourceError('%s:%d: unknown key %r' % (path, n, key))
    return corpus


def read_variables(path=None):
    """Returns [(name, level, [(depth, value)])] in file order."""
    path = path or os.path.join(SOURCE, 'variables.txt')
    variables = []
    with open(path, encoding='ascii') as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if not line.strip() or line.startswith('#'):
                continue
            if line.startswith('@variable '):
                name, _, level = line[len('@variable '):].partition('|')
                variables.append((name.strip(), level.strip(), []))
            else:
                indent = len(line) - len(line.lstrip(' '))
                if not variables or indent % 2 or indent == 0:
                    raise SourceError('%s:%d: bad value line' % (path, n))
                variables[-1][2].append((indent // 2, line.strip()))
    return variables


def leaf_values(values):
    """The values of a variable that have no values below them."""
    leaves = []
    for i, (depth, name) in enumerate(values):
        if i + 1 >= len(values) or values[i + 1][0] <= depth:
            leaves.append(name)
    return leaves


SPEAKER_LINE = re.compile(r'^([A-Z]): (.*)$')


def read_text(path):
    text = Text(path)
    number = 0
    with open(path, encoding='ascii') as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if not line.strip() or line.startswith('#'):
                continue
            if line.startswith('@'):
                key, _, rest = line[1:].partition(' ')
                rest = rest.strip()
                if key == 'text':
                    text.code = rest
                elif key == 'title':
                    text.title = rest
                elif key == 'var':
                    name, _, value = rest.partition('=')
                    text.values[name.strip()] = value.strip()
                elif key == 'speaker':
                    parts = [p.strip() for p in rest.split('|')]
                    letter = parts[0]
                    text.speakers[letter] = dict(
                        (a.strip(), b.strip()) for a, _, b in (p.partition('=') for p in parts[1:]))
                    text.speaker_order.append(letter)
                elif key == 'subtext':
                    num, _, title = rest.partition('|')
                    text.subtexts.append((int(num), title.strip(), []))
                else:
                    raise SourceError('%s:%d: unknown key @%s' % (path, n, key))
                continue
            if not text.subtexts:
                raise SourceError('%s:%d: sentence before @subtext' % (path, n))
            speaker = None
            m = SPEAKER_LINE.match(line)
            if m:
                speaker, line = m.group(1), m.group(2)
            number += 1
            text.subtexts[-1][2].append(Sentence(number, speaker, line.split(), n))
    return text


def text_paths():
    folder = os.path.join(SOURCE, 'texts')
    return [os.path.join(folder, p) for p in sorted(os.listdir(folder)) if p.endswith('.txt')]


def tree_path(code):
    return os.path.join(SOURCE, 'trees', code + '.ptb')


# Bracketed trees: a node is [label, children...], a leaf is a str. The words "(" and
# ")" are written -LRB- and -RRB- in the trees, as in the Penn-style.
BRACKET_WORDS = {'-LRB-': '(', '-RRB-': ')'}

def parse_trees(data):
    tokens = re.findall(r'\(|\)|[^\s()]+', data)
    trees, stack = [], []
    i = 0
    while i < len(tokens):
        t = tokens[i]
        if t == '(':
            node = [tokens[i + 1]] if i + 1 < len(tokens) and tokens[i + 1] not in '()' else ['']
            if node[0]:
                i += 1
            if stack:
                stack[-1].append(node)
            stack.append(node)
        elif t == ')':
            if not stack:
                raise SourceError('unbalanced ")"')
            node = stack.pop()
            if not stack:
                trees.append(node)
        else:
            if not stack:
                raise SourceError('word outside a tree: %r' % t)
            stack[-1].append(BRACKET_WORDS.get(t, t))
        i += 1
    if stack:
        raise SourceError('unclosed tree')
    return trees


def tree_leaves(node):
    """[(tag, word)] in order."""
    out = []
    def walk(n):
        if len(n) == 2 and isinstance(n[1], str):
            out.append((n[0], n[1]))
            return
        for c in n[1:]:
            if isinstance(c, str):
                out.append((None, c))
            else:
                walk(c)
    walk(node)
    return out


def format_tree(node, indent=0):
    """Penn style: preterminals and short phrases on one line, others broken."""
    flat = flat_tree(node)
    if len(flat) + indent <= 78 or is_preterminal(node):
        return flat
    pad = ' ' * (indent + 2)
    parts = ['(' + node[0]]
    for c in node[1:]:
        parts.append('\n' + pad + format_tree(c, indent + 2))
    return ''.join(parts) + ')'


def flat_tree(node):
    if isinstance(node, str):
        return {'(': '-LRB-', ')': '-RRB-'}.get(node, node)
    return '(' + node[0] + ''.join(' ' + flat_tree(c) for c in node[1:]) + ')'


def is_preterminal(node):
    return not isinstance(node, str) and len(node) == 2 and isinstance(node[1], str)


def read_trees(code):
    with open(tree_path(code), encoding='ascii') as f:
        return parse_trees(f.read())


def write_trees(code, trees):
    with open(tree_path(code), 'w', encoding='ascii') as f:
        f.write('\n\n'.join(format_tree(t) for t in trees) + '\n')


def is_word(tag, word):
    """Words as the counts give them: no punctuation, no pauses."""
    return tag not in PUNCTUATION_TAGS and tag != 'PAUSE'


# The review state of every tree (source/review.txt): "CODE NUMBER STATE  # note".
REVIEW_STATES = ('draft', 'hand', 'reviewed', 'reread')
REVIEW_HEADER = """\
# The review state of every tree of the sample: text code, sentence number, state, and
# optionally a note after "#". The states:
#   draft     the parser's draft, not yet read by anyone
#   hand      completed or corrected by hand, not yet reviewed
#   reviewed  read and corrected by a reviewer following sample/GUIDE.md
#   reread    reviewed, then read again by a second reader and found right
# parse_drafts.py regenerates only the trees in state draft. Format: see FORMAT.md.
"""


def review_path():
    return os.path.join(SOURCE, 'review.txt')


def read_review(path=None):
    """{(code, number): [state, note]} in file order."""
    path = path or review_path()
    states = {}
    with open(path, encoding='ascii') as f:
        for n, line in enumerate(f, 1):
            body, _, note = line.partition('#')
            if not body.strip():
                continue
            parts = body.split()
            if len(parts) != 3 or not parts[1].isdigit() or parts[2] not in REVIEW_STATES:
                raise SourceError('%s:%d: want "CODE NUMBER STATE  # note"' % (path, n))
            key = (parts[0], int(parts[1]))
            if key in states:
                raise SourceError('%s:%d: %s %d listed twice' % (path, n, key[0], key[1]))
            states[key] = [parts[2], note.strip()]
    return states


def write_review(states, path=None):
    path = path or review_path()
    with open(path, 'w', encoding='ascii') as f:
        f.write(REVIEW_HEADER)
        for (code, number), (state, note) in sorted(states.items()):
            f.write('%s %d %s%s\n' % (code, number, state, '  # ' + note if note else ''))
