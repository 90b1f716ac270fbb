#!/usr/bin/env python3
"""Prints the listed incomplete drafts that are still drafts in source/review.txt, with
their draft trees, as a starting point for hand_fix.py.

    python3 sample/tools/show_incomplete.py"""

import os

import samplesrc


def main():
    states = samplesrc.read_review()
    cache = {}
    with open(os.path.join(samplesrc.SOURCE, 'incomplete-drafts.txt')) as f:
        for line in f:
            if not line.strip() or line.startswith('#'):
                continue
            code, num = line.split()[:2]
            num = int(num)
            if states.get((code, num), ['draft'])[0] != 'draft':
                continue
            if code not in cache:
                cache[code] = samplesrc.read_trees(code)
            print('%s %d' % (code, num))
            print(samplesrc.flat_tree(cache[code][num - 1]))


if __name__ == '__main__':
    main()
