#!/usr/bin/env python3
"""Puts trees made or corrected by hand into the tree files and records their review
state in source/review.txt.

    python3 sample/tools/hand_fix.py [--state STATE] [--check] FIXES

STATE is "hand" (the default: completed or corrected by hand) or "reviewed" (read and
corrected in the review, following sample/GUIDE.md); reviewed trees must pass the lint
(tools/lint_trees.py) unless listed in its exceptions. FIXES holds trees in one of two
forms, which may be mixed:

    S1A-001 6  note                    @text S1A-001
    (ROOT (FRAG ...))                  6 (FRAG (PP By/IN (WHNP how/WRB much/JJ)) ?)
                                       7 (FRAG (NP (NP Forty/CD pounds/NNS)
                                            (NP-ADV a/DT month/NN)) .)

A block is a line "CODE NUMBER note" followed by the tree on lines that begin with a
blank or "("; after "@text CODE" a line "NUMBER tree" gives the tree of that sentence
(continued on lines that begin with a blank). A tree without ROOT is put under one.
Words are written as in the tree files, "(TAG word)", or shortly "word/TAG"; pauses and
the punctuation marks . ? ! , ; : -- ... -LRB- -RRB- may stand bare. The tree's words
must be the sentence's words. Every tree is checked before anything is written, so a
faulty one leaves the files as they were; with --check nothing is written at all."""

import argparse
import re
import sys

import samplesrc

BARE = {'.': '.', '?': '.', '!': '.', ',': ',', ';': ':', ':': ':', '--': ':', '...': ':',
        '-LRB-': '-LRB-', '-RRB-': '-RRB-', '<,>': 'PAUSE', '<,,>': 'PAUSE'}


def parse_tree(text):
    """One tree in full or short form -> [label, children...] with [tag, word] leaves."""
    tokens = re.findall(r'\(|\)|[^\s()]+', text)
    stack, trees = [], []
    for i, t in enumerate(tokens):
        if t == '(':
            stack.append([None])
        elif t == ')':
            if not stack:
                raise samplesrc.SourceError('unbalanced ")"')
            node = stack.pop()
            if node[0] is None or len(node) == 1:
                raise samplesrc.SourceError('empty node or node without a label')
            if len(node) == 2 and isinstance(node[1], str) and node[0] in samplesrc.WORD_TAGS:
                node = [node[0], samplesrc.BRACKET_WORDS.get(node[1], node[1])]
            else:
                node = [node[0]] + [leaf(c) if isinstance(c, str) else c for c in node[1:]]
            (stack[-1] if stack else trees).append(node)
        elif not stack:
            raise samplesrc.SourceError('word outside the tree: %r' % t)
        elif stack[-1][0] is None:
            stack[-1][0] = t
        else:
            stack[-1].append(t)
    if stack or len(trees) != 1:
        raise samplesrc.SourceError('want exactly one complete tree')
    tree = trees[0]
    return tree if tree[0] == 'ROOT' else ['ROOT', tree]


def leaf(token):
    word, slash, tag = token.rpartition('/')
    if slash and word and tag in samplesrc.WORD_TAGS:
        return [tag, samplesrc.BRACKET_WORDS.get(word, word)]
    if token in BARE:
        return [BARE[token], samplesrc.BRACKET_WORDS.get(token, token)]
    raise samplesrc.SourceError('word without a tag: %r' % token)


def read_fixes(path):
    """[(code, number, note, tree text)] in file order."""
    blocks, code = [], None
    with open(path) as f:
        for n, line in enumerate(f, 1):
            if not line.strip() or line.startswith('#'):
                continue
            if line.startswith('@text '):
                code = line.split()[1]
            elif line.startswith((' ', '\t', '(')):
                if not blocks:
                    sys.exit('%s:%d: a tree line before its sentence' % (path, n))
                blocks[-1][3] += line
            elif line.split()[0].isdigit():
                if code is None:
                    sys.exit('%s:%d: a sentence number before @text' % (path, n))
                number, _, tree = line.partition(' ')
                blocks.append([code, int(number), '', tree])
            else:
                parts = line.split(None, 2)
                if len(parts) < 2 or not parts[1].isdigit():
                    sys.exit('%s:%d: want "CODE NUMBER note"' % (path, n))
                blocks.append([parts[0], int(parts[1]), parts[2].strip() if len(parts) > 2
                               else '', ''])
    return blocks


def main(argv):
    parser = argparse.ArgumentParser(description='Puts hand-made trees into the sample.')
    parser.add_argument('--state', default='hand', choices=('hand', 'reviewed', 'reread'))
    parser.add_argument('--check', action='store_true', help='check the trees, write nothing')
    parser.add_argument('fixes')
    args = parser.parse_args(argv[1:])
    import lint_trees
    linter = lint_trees.Linter(lint_trees.read_homes(lint_trees.DEFAULT_README))
    exceptions, _ = lint_trees.read_exceptions(lint_trees.DEFAULT_EXCEPTIONS)
    by_code, texts, faults = {}, {}, []
    for code, num, note, tree_text in read_fixes(args.fixes):
        where = '%s %d' % (code, num)
        try:
            tree = parse_tree(tree_text)
        except samplesrc.SourceError as e:
            faults.append('%s: %s' % (where, e))
            continue
        if code not in texts:
            try:
                texts[code] = samplesrc.read_text(samplesrc.SOURCE + '/texts/' + code + '.txt')
            except OSError:
                faults.append('%s: no such text' % where)
                continue
        sentences = texts[code].sentences
        if not 1 <= num <= len(sentences):
            faults.append('%s: no such sentence' % where)
            continue
        words = [w for _, w in samplesrc.tree_leaves(tree)]
        want = sentences[num - 1].tokens
        if words != want:
            at = next((i for i, (a, b) in enumerate(zip(words, want)) if a != b),
                      min(len(words), len(want)))
            faults.append('%s: words differ from word %d on:\n  tree: %s\n  text: %s'
                          % (where, at + 1, ' '.join(words[at:at + 8]), ' '.join(want[at:at + 8])))
            continue
        if args.state != 'hand':
            checked = lint_trees.parse(samplesrc.flat_tree(tree))[0]
            for rule, _, message in linter.check_tree(checked):
                if (code, num, rule) not in exceptions:
                    faults.append('%s: %s: %s' % (where, rule, message))
        by_code.setdefault(code, {})[num] = (note, tree)
    if faults:
        sys.exit('\n'.join(faults) + '\nnothing written')
    if args.check:
        print('%d trees checked' % sum(len(f) for f in by_code.values()))
        return
    states = samplesrc.read_review()
    for code, fixes in by_code.items():
        trees = samplesrc.read_trees(code)
        for num, (note, tree) in sorted(fixes.items()):
            trees[num - 1] = tree
            old_state, old_note = states.get((code, num), ['draft', ''])
            states[(code, num)] = [args.state, note or old_note]
        samplesrc.write_trees(code, trees)
        print('%s: %d trees put in (%s)' % (code, len(fixes), args.state))
    samplesrc.write_review(states)


if __name__ == '__main__':
    main(sys.argv)
