#!/usr/bin/env python3
"""Puts hand-completed trees into the tree files and lists them as hand-corrected.

    python3 sample/tools/hand_fix.py FIXES

FIXES holds blocks of a line "CODE NUMBER note" followed by the tree in brackets
(one or more lines). The tree's words must be the sentence's words."""

import sys

import samplesrc


def main(path):
    blocks, cur = [], None
    with open(path) as f:
        for line in f:
            if not line.strip():
                continue
            if not line.startswith((' ', '(')):
                code, num, *note = line.split(None, 2)
                cur = [code, int(num), (note[0].strip() if note else 'completed by hand'), '']
                blocks.append(cur)
            else:
                cur[3] += line
    # Every block is checked before anything is written, so a faulty block leaves the
    # tree files and the list as they were.
    by_code = {}
    for code, num, note, tree_text in blocks:
        try:
            trees = samplesrc.parse_trees(tree_text)
        except samplesrc.SourceError as e:
            sys.exit('%s %d: %s' % (code, num, e))
        if len(trees) != 1:
            sys.exit('%s %d: %d trees instead of one' % (code, num, len(trees)))
        tree = trees[0]
        text = samplesrc.read_text(samplesrc.SOURCE + '/texts/' + code + '.txt')
        if not 1 <= num <= len(text.sentences):
            sys.exit('%s %d: no such sentence' % (code, num))
        words = [w for _, w in samplesrc.tree_leaves(tree)]
        want = text.sentences[num - 1].tokens
        if words != want:
            sys.exit('%s %d: words differ:\n %s\n %s' % (code, num, words, want))
        if any(tag is None for tag, _ in samplesrc.tree_leaves(tree)):
            sys.exit('%s %d: a word without tag' % (code, num))
        by_code.setdefault(code, []).append((num, note, tree))
    listed = set(samplesrc.read_hand_corrected())
    with open(samplesrc.SOURCE + '/hand-corrected.txt', 'a') as out:
        for code, fixes in by_code.items():
            trees = samplesrc.read_trees(code)
            for num, note, tree in fixes:
                trees[num - 1] = tree
                if (code, num) not in listed:
                    out.write('%s %d  # %s\n' % (code, num, note))
                    listed.add((code, num))
            samplesrc.write_trees(code, trees)


if __name__ == '__main__':
    main(sys.argv[1])
