#!/usr/bin/env python3
"""Regenerates the draft parse trees of the sample texts with Debian's link-grammar.

    python3 sample/tools/parse_drafts.py [--all] [CODE...]

For each text, sentences are parsed with link-parser's constituent output; pauses,
hesitations, dashes and repeated false starts are taken out before parsing and put
back afterwards as leaves (PAUSE, INTJ, EDITED). Word classes come from the
subscripts link-grammar puts on words and from a table of closed-class words.
Only trees in state "draft" in sample/source/review.txt are regenerated; a tree made,
corrected or reviewed by hand is kept as it is (unless its sentence's words changed,
when it becomes a draft again). Sentences the parser left incomplete (null links, no
parse) are written to sample/source/incomplete-drafts.txt to be completed by hand.
The corpus build never runs this script."""

import os
import re
import shutil
import subprocess
import sys

import samplesrc
from samplesrc import PAUSES

HESITATION = set(samplesrc.HESITATIONS)
INTERJECTIONS = HESITATION | {'yeah', 'yes', 'no', 'okay', 'ok', 'oh', 'ah', 'wow', 'right',
                              'well', 'sure', 'hello', 'hi', 'bye', 'thanks', 'yep', 'ooh',
                              'aha', 'alright', 'cheers', 'please', 'goodbye', 'sorry'}
# Repeats of these are usually meant ("very very", "that that"), not false starts.
MEANT_REPEATS = {'very', 'that', 'had', 'really', 'no', 'yeah', 'so', 'bye', 'far', 'more',
                 'on', 'over', 'again', 'round', 'by', 'ha', 'dear', 'little'}

CLOSED = {}
for tag, words in {
    'DT': 'the a an this these those every each some any no another all both either neither',
    'PRP': 'i you he she it we they me him us them myself yourself himself herself itself '
           'ourselves yourselves themselves',
    'PRP$': 'my your his its our their',
    'WP': 'who whom what whoever whatever',
    'WP$': 'whose',
    'WDT': 'which whichever',
    'WRB': 'where when why how whenever wherever',
    'CC': 'and or but nor plus',
    'IN': 'of in on at by for with from into onto about above below under over between among '
          'through during before after since until till without within against toward towards '
          'across along around behind beside besides near off via despite because although '
          'though if unless whether while whereas than as like upon per throughout beyond '
          'inside outside underneath except',
    'TO': 'to',
    'MD': "can could will would shall should may might must 'll ca wo",
    'RB': "not n't never also just very too quite rather really already still even only always "
          "often sometimes usually perhaps maybe now then soon again ever almost probably "
          "actually certainly here there instead indeed however therefore thus otherwise once "
          "twice later yesterday today tomorrow tonight else away ago",
    'UH': ' '.join(sorted(HESITATION)) + ' yeah yep okay ok oh ah wow hello hi bye ooh aha',
    'VBZ': "is has does 's",
    'VBP': "are am 're 'm 've",
    'VBD': 'was were did',
    'VBN': 'been done gone seen taken given written known shown',
    'VBG': 'being',
    'EX': '',
}.items():
    for w in words.split():
        CLOSED.setdefault(w, tag)

NUMBERS = set('one two three four five six seven eight nine ten eleven twelve thirteen fourteen '
              'fifteen sixteen seventeen eighteen nineteen twenty thirty forty fifty sixty '
              'seventy eighty ninety hundred thousand million billion half'.split())
BE_HAVE = set("be is are am was were been being 's 're 'm have has had 've 'd get gets got "
              "getting having".split())
BASE_BEFORE = set("to can could will would shall should may might must 'll ca wo do does did "
                  "n't not let make help".split())
PUNCT = {'.': '.', '?': '.', '!': '.', ',': ',', ';': ':', ':': ':', '--': ':', '...': ':',
         '(': '-LRB-', ')': '-RRB-', '-': 'HYPH'}

SUBSCRIPT = re.compile(r"^(.+?)\.([a-z#][a-z0-9#*-]*)$")


def strip_lg(word):
    """Link-grammar leaf -> (text, subscript, null-linked)."""
    null = False
    if word == '{':
        return '(', '', False
    if word == '}':
        return ')', '', False
    if len(word) > 2 and word.startswith('{') and word.endswith('}'):
        word, null = word[1:-1], True
    word = re.sub(r'(?<=.)[\[{][!?~&]*[\]}]$', '', word)
    m = SUBSCRIPT.match(word)
    if m and not re.search(r'\d\.\d', word):
        return m.group(1), m.group(2), null
    return word, '', null


def parse_sexpr(text):
    tokens = re.findall(r'\(|\)|[^\s()]+', text)
    stack, root = [], None
    for i, t in enumerate(tokens):
        if t == '(':
            node = [None]
            if stack:
                stack[-1].append(node)
            stack.append(node)
        elif t == ')':
            root = stack.pop()
        elif stack and stack[-1][0] is None and tokens[i - 1] == '(':
            stack[-1][0] = t
        else:
            stack[-1].append(t)
    return root


def run_link_parser(lines):
    """Returns [(tree text or None, null count)] per input line."""
    if not shutil.which('link-parser'):
        print('installing link-grammar (Debian package) ...', file=sys.stderr)
        cmd = ['apt-get', 'install', '-y', 'link-grammar']
        if os.geteuid() != 0:
            cmd.insert(0, 'sudo')
        subprocess.run(cmd, check=True)
    script = '!constituents=1\n!graphics=0\n!verbosity=1\n!echo=1\n!timeout=20\n'
    script += ''.join(l + '\n' for l in lines)
    out = subprocess.run(['link-parser'], input=script, capture_output=True, text=True,
                         env=dict(os.environ, LANG='C.UTF-8', LC_ALL='C.UTF-8')).stdout
    out_lines = out.split('\n')
    results, pos = [], 0
    for line in lines:
        while pos < len(out_lines) and out_lines[pos].strip() != line.strip():
            pos += 1
        pos += 1
        nulls, tree = 0, None
        while pos < len(out_lines) and not out_lines[pos].startswith('('):
            m = re.search(r'UNUSED=(\d+)', out_lines[pos])
            if m:
                nulls = int(m.group(1))
            if out_lines[pos].strip() in lines:
                break
            pos += 1
        if pos < len(out_lines) and out_lines[pos].startswith('('):
            buf, depth = [], 0
            while pos < len(out_lines):
                buf.append(out_lines[pos])
                depth += out_lines[pos].count('(') - out_lines[pos].count(')')
                pos += 1
                if depth <= 0:
                    break
            tree = '\n'.join(buf)
        results.append((tree, nulls))
    return results


def lg_input(tokens):
    s = ''
    for t in tokens:
        if s and (t.startswith("'") or t.lower() == "n't"):
            s += t
        else:
            s += (' ' if s else '') + t
    return s


class Leaf(list):
    """[tag, word] with the token index and link-grammar subscript beside it."""
    def __init__(self, word, index, sub=''):
        super().__init__([None, word])
        self.index = index
        self.sub = sub


def align(lg_tree, tokens, kept):
    """Replaces link-grammar leaves by Leaf nodes over our tokens; None when the
    words do not line up."""
    chars, starts = '', []
    for k in kept:
        starts.append(len(chars))
        chars += tokens[k].lower()
    lg_leaves = []

    def collect(node):
        for i in range(1, len(node)):
            c = node[i]
            if isinstance(c, str):
                lg_leaves.append((node, i, c))
            else:
                collect(c)
    collect(lg_tree)
    pos, spans = 0, []
    for node, i, raw in lg_leaves:
        text, sub, _ = strip_lg(raw)
        for cand in (text, raw, text.replace('{', '(').replace('}', ')')):
            if cand and chars.startswith(cand.lower(), pos):
                spans.append((pos, pos + len(cand), sub))
                pos += len(cand)
                break
        else:
            return None
    if pos != len(chars):
        return None
    token_at = {}
    for j, s in enumerate(starts):
        token_at[s] = j
    for (node, i, raw), (a, b, sub) in reversed(list(zip(lg_leaves, spans))):
        mine = [j for s, j in token_at.items() if a <= s < b]
        node[i:i + 1] = [Leaf(tokens[kept[j]], kept[j], sub) for j in sorted(mine)]
    prune(lg_tree)
    return lg_tree


def prune(node):
    node[1:] = [c for c in node[1:] if isinstance(c, Leaf) or (prune(c) or len(c) > 1)]
    return False


def leaves_of(node, out=None):
    out = [] if out is None else out
    for c in node[1:]:
        if isinstance(c, Leaf):
            out.append((c, node))
        else:
            leaves_of(c, out)
    return out


NOT_PLURAL = set('news series species means physics mathematics maths politics economics '
                 'always perhaps was has does this bus gas its yes less across'.split())
DO_FORMS = {'do', 'does', 'did'}


def last_verb(prev_words, prev_tags):
    """The nearest verb-like word before this one in the same clause piece."""
    for word, tag in zip(reversed(prev_words), reversed(prev_tags)):
        if tag in (',', ':', '.', '``', "''", 'CC', 'WDT', 'WP', 'IN'):
            return None
        if tag in ('MD', 'TO') or (tag and tag.startswith('VB')):
            return word
    return None


def verb_tag(w, low, sub, prev_words, first, prev_tags=()):
    if low.endswith('ing') and sub.startswith(('v', 'g')):
        return 'VBG'
    lv = last_verb(prev_words, prev_tags)
    if '-d' not in sub and lv is not None and (lv in BASE_BEFORE or lv in DO_FORMS):
        return 'VB'
    recent = [p for p in prev_words[-3:]]
    if '-d' in sub:
        for p in reversed(recent):
            if p in BE_HAVE:
                return 'VBN'
            if p not in ("n't", 'not', 'never', 'just', 'already', 'also', 'been', 'all', 'ever'):
                break
        if low.endswith('en') and low not in ('happen', 'listen', 'open', 'open'):
            return 'VBN'
        return 'VBD'
    if first:
        return 'VB'
    for p in reversed(recent):
        if p in BASE_BEFORE:
            return 'VB'
        if p not in ('not', "n't", 'never', 'just', 'also', 'really', 'always', 'only', 'even'):
            break
    if low.endswith('s') and not low.endswith('ss'):
        return 'VBZ'
    return 'VBP'


def tag_leaves(tree, tokens):
    leaves = leaves_of(tree)
    prev_words, prev_tags = [], []
    quote_open = False
    content_seen = False
    for n, (leaf, parent) in enumerate(leaves):
        w, low, sub = leaf[1], leaf[1].lower(), leaf.sub
        nxt = leaves[n + 1][0][1].lower() if n + 1 < len(leaves) else ''
        first = not content_seen
        tag = None
        if w == '"':
            # A quotation may open in one sentence and close in the next: a mark
            # with no word after it closes.
            words_after = any(l[1][:1].isalnum() for l, _ in leaves[n + 1:])
            tag = '``' if not quote_open and words_after else "''"
            quote_open = tag == '``'
        elif w == "'" and prev_words and prev_words[-1][-1:] == 's' and nxt[:1].isalnum():
            tag = 'POS'     # the possessive of a plural: "months ' wages"
        elif w == "'":
            tag = '``' if nxt[:1].isalnum() else "''"   # a quotation inside a quotation
        elif w in PUNCT:
            tag = PUNCT[w]
        elif re.fullmatch(r"[0-9][0-9,.:]*(s|th|st|nd|rd)?", low):
            tag = 'CD' if not re.search(r'(th|st|nd|rd)$', low) else 'JJ'
        elif low in NUMBERS:
            tag = 'CD'
        elif low == "'s":
            tag = 'POS' if sub.startswith('p') or parent[0] == 'NP' else 'VBZ'
        elif low == "'d":
            tag = 'MD' if not nxt.endswith(('ed', 'en', 'wn')) else 'VBD'
        elif low == 'there' and nxt in ("is", "are", "was", "were", "'s", "'re", 'will', 'have',
                                        'has', 'had', 'seems', 'must', 'may', 'might', 'could'):
            tag = 'EX'
        elif low == 'that':
            if parent[0] in ('SBAR',):
                tag = 'IN'
            elif parent[0] == 'WHNP' or sub in ('j-r',):
                tag = 'WDT'
            elif sub == 'j-c':
                tag = 'IN'
            elif sub == 'e':
                tag = 'RB'
            else:
                tag = 'DT'
        elif low == 'her':
            tag = 'PRP$' if nxt and nxt[0].isalpha() and nxt not in CLOSED else 'PRP'
        elif low == 'to':
            tag = 'TO'
        elif low in ('so',):
            tag = 'IN' if parent[0] == 'SBAR' else 'RB'
        elif low in ('up', 'down', 'out', 'off', 'back', 'over', 'in', 'on', 'away') and parent[0] == 'PRT':
            tag = 'RP'
        elif low in INTERJECTIONS and (parent[0] == 'INTJ' or (first and nxt in (',', '<,>', '<,,>', '.', '!', '?', ''))):
            tag = 'UH'
        elif low in ('have', 'do', 'be'):
            tag = verb_tag(w, low, 'v', prev_words, first, prev_tags)
            if low == 'be':
                tag = 'VB'
        elif low == 'had':
            tag = 'VBD'
        elif low in CLOSED:
            tag = CLOSED[low]
        elif sub.startswith(('v', 'q', 'w')) and not sub.startswith('w-'):
            tag = verb_tag(w, low, sub, prev_words, first, prev_tags)
        elif sub.startswith('g'):
            tag = 'VBG'
        elif sub.startswith('a'):
            tag = 'JJR' if sub.startswith('a-c') else 'JJS' if sub.startswith('a-s') else 'JJ'
        elif sub.startswith('e'):
            tag = 'RBR' if sub.startswith('e-c') else 'RB'
        elif sub.startswith('r'):
            tag = 'IN'
        elif sub.startswith('j'):
            tag = 'CC'
        elif sub.startswith(('h', 'ij')):
            tag = 'UH'
        elif sub.startswith(('b', 'l', 'o', 'f', 'm', 't')) and w[0].isupper():
            tag = 'NNP'
        elif sub.startswith(('n', 's', 'p', 'c', 'u', 'ti', 'i', '#', 'x', 'y', 'z')) or not sub:
            plural = sub.startswith('p') or (low not in NOT_PLURAL and low.endswith('s') and not low.endswith(('ss', 'us', 'is', 'ics', "'s")) and len(low) > 3)
            if w[0].isupper() and (not first or not sub):
                tag = 'NNPS' if plural and sub.startswith('p') else 'NNP'
            elif not sub and low.endswith('ly'):
                tag = 'RB'
            elif not sub and low.endswith('ing'):
                tag = 'VBG'
            else:
                tag = 'NNS' if plural else 'NN'
        else:
            tag = 'NN'
        leaf[0] = tag
        if w not in PUNCT and w != '"':
            content_seen = True
        prev_words.append(low)
        prev_tags.append(tag)
    make_interjections(tree)


def make_interjections(node):
    """A phrase over interjections alone is an INTJ, whatever the parser called it."""
    for i in range(1, len(node)):
        c = node[i]
        if isinstance(c, Leaf):
            continue
        leaves = leaves_of(c)
        if leaves and all(l[0] == 'UH' for l, _ in leaves):
            node[i] = ['INTJ'] + [l for l, _ in leaves]
        else:
            make_interjections(c)


def lca_path(tree, leaf):
    """Nodes from the root down to the leaf's parent."""
    path = []
    def walk(node):
        path.append(node)
        for c in node[1:]:
            if c is leaf:
                return True
            if not isinstance(c, Leaf) and walk(c):
                return True
        path.pop()
        return False
    walk(tree)
    return path


def insert_between(tree, before, after, node):
    """Puts node into the lowest constituent holding both neighbour leaves."""
    if before is None and after is None:
        tree.append(node)
        return
    if before is None or after is None:
        one = before or after
        top = tree if len(tree) != 2 or isinstance(tree[1], Leaf) else tree[1]
        path = lca_path(tree, one)
        holder = top if top in path else tree
    else:
        pa, pb = lca_path(tree, before), lca_path(tree, after)
        holder = tree
        for a, b in zip(pa, pb):
            if a is b:
                holder = a
    kids = holder[1:]
    def contains(c, leaf):
        return c is leaf or (not isinstance(c, Leaf) and any(contains(x, leaf) for x in c[1:]))
    if before is not None:
        for i, c in enumerate(kids):
            if contains(c, before):
                holder.insert(i + 2, node)
                return
    for i, c in enumerate(kids):
        if contains(c, after):
            holder.insert(i + 1, node)
            return
    holder.append(node)


def classify(tokens):
    """Which tokens are taken out before parsing: {index: kind}."""
    out = {}
    for i, t in enumerate(tokens):
        if t in PAUSES:
            out[i] = 'pause'
        elif t.lower() in HESITATION:
            out[i] = 'hesitation'
        elif t == '--':
            out[i] = 'dash'
    rest = [i for i in range(len(tokens)) if i not in out]
    words = [tokens[i].lower() for i in rest]
    i = 0
    while i < len(rest):
        for n in (3, 2, 1):
            a, b = words[i:i + n], words[i + n:i + 2 * n]
            if len(b) == n and a == b and all(x[0].isalnum() for x in a) and \
                    not (n == 1 and a[0] in MEANT_REPEATS):
                for j in range(n):
                    out[rest[i + j]] = ('edited', rest[i + n])
                i += n - 1
                break
        i += 1
    return out


def flat_tree(tokens, label):
    leaves = [Leaf(t, i) for i, t in enumerate(tokens)]
    tree = ['ROOT', [label] + leaves]
    tag_leaves(tree, tokens)
    return tree


def draft_tree(tokens, lg_result):
    """Returns (tree, complete)."""
    removed = classify(tokens)
    kept = [i for i in range(len(tokens)) if i not in removed]
    content = [tokens[i].lower() for i in kept if tokens[i][0].isalnum()]
    if not content or all(c in INTERJECTIONS for c in content):
        tree = flat_tree(tokens, 'INTJ')
        for leaf, _ in leaves_of(tree):
            if tokens[leaf.index] in PAUSES:
                leaf[0] = 'PAUSE'
        return finish(tree), True
    text, nulls = lg_result
    tree = parse_sexpr(text) if text else None
    tree = align(tree, tokens, kept) if tree else None
    if tree is None:
        tree = ['ROOT', ['FRAG'] + [Leaf(tokens[i], i) for i in kept]]
        complete = False
    else:
        tree = ['ROOT', tree]
        complete = nulls == 0
    tag_leaves(tree, tokens)
    placed = {leaf.index: leaf for leaf, _ in leaves_of(tree)}
    edited_groups = {}
    for i in sorted(removed):
        kind = removed[i]
        if isinstance(kind, tuple):
            edited_groups.setdefault(kind[1], []).append(i)
            continue
        if kind == 'pause':
            leaf = Leaf(tokens[i], i)
            leaf[0] = 'PAUSE'
            node, mark = leaf, leaf
        elif kind == 'dash':
            leaf = Leaf(tokens[i], i)
            leaf[0] = ':'
            node, mark = leaf, leaf
        else:
            leaf = Leaf(tokens[i], i)
            leaf[0] = 'UH'
            node, mark = ['INTJ', leaf], leaf
        insert_node(tree, placed, i, node)
        placed[i] = mark
    for second, group in sorted(edited_groups.items()):
        copies = []
        for j, i in enumerate(group):
            leaf = Leaf(tokens[i], i)
            twin = placed.get(second + j) or placed.get(second)
            leaf[0] = twin[0] if twin is not None and twin[1].lower() == tokens[i].lower() else 'NN'
            copies.append(leaf)
        node = ['EDITED'] + copies
        insert_node(tree, placed, group[0], node)
        for leaf in copies:
            placed[leaf.index] = leaf
    return finish(tree), complete


def insert_node(tree, placed, i, node):
    before = max((k for k in placed if k < i), default=None)
    after = min((k for k in placed if k > i), default=None)
    insert_between(tree, placed.get(before), placed.get(after), node)


def finish(tree):
    """Plain lists with [tag, word] preterminals."""
    if isinstance(tree, Leaf):
        return [tree[0], tree[1]]
    return [tree[0]] + [finish(c) for c in tree[1:]]


def words_of(tree):
    return [w for _, w in samplesrc.tree_leaves(tree)]


def main(argv):
    codes = [a for a in argv[1:] if not a.startswith('--')]
    states = samplesrc.read_review()
    incomplete_path = os.path.join(samplesrc.SOURCE, 'incomplete-drafts.txt')
    incomplete = {}
    if os.path.exists(incomplete_path):
        with open(incomplete_path) as f:
            for line in f:
                if line.strip() and not line.startswith('#'):
                    c, n = line.split()[:2]
                    incomplete.setdefault(c, set()).add(int(n))
    for path in samplesrc.text_paths():
        text = samplesrc.read_text(path)
        if codes and text.code not in codes:
            continue
        old = []
        if os.path.exists(samplesrc.tree_path(text.code)):
            old = samplesrc.read_trees(text.code)
        sentences = text.sentences
        inputs = []
        for s in sentences:
            removed = classify(s.tokens)
            inputs.append(lg_input([t for i, t in enumerate(s.tokens) if i not in removed]))
        results = run_link_parser(inputs)
        trees, missing = [], set()
        for s, res, inp in zip(sentences, results, inputs):
            state = states.get((text.code, s.number), ['draft', ''])
            keep = state[0] != 'draft' and s.number <= len(old) and \
                words_of(old[s.number - 1]) == s.tokens
            tree, complete = draft_tree(s.tokens, res)
            if not complete:
                missing.add(s.number)
            trees.append(old[s.number - 1] if keep else tree)
            if not keep:
                states[(text.code, s.number)] = ['draft', '']
        incomplete[text.code] = missing
        for key in [k for k in states if k[0] == text.code and k[1] > len(sentences)]:
            del states[key]
        samplesrc.write_trees(text.code, trees)
        print('%s: %d sentences, %d incomplete drafts' % (text.code, len(sentences), len(missing)))
    with open(incomplete_path, 'w') as f:
        f.write('# Sentences whose link-grammar parse was incomplete (null links or no parse);\n'
                '# written by parse_drafts.py. Each is completed by hand (hand_fix.py), so\n'
                '# that review.txt no longer lists it as a draft.\n')
        for code in sorted(incomplete):
            for n in sorted(incomplete[code]):
                f.write('%s %d\n' % (code, n))
    samplesrc.write_review(states)


if __name__ == '__main__':
    main(sys.argv)
