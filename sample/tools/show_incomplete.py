#!/usr/bin/env python3
"""Prints the listed incomplete drafts that are not yet hand-corrected, with their
draft trees, as a starting point for hand_fix.py.

    python3 sample/tools/show_incomplete.py"""

import os

import samplesrc


def main():
    hand = set(samplesrc.read_hand_corrected())
    cache = {}
    with open(os.path.join(samplesrc.SOURCE, 'incomplete-drafts.txt')) as f:
        for line in f:
            if not line.strip() or line.startswith('#'):
                continue
            code, num = line.split()[:2]
            num = int(num)
            if (code, num) in hand:
                continue
            if code not in cache:
                cache[code] = samplesrc.read_trees(code)
            print('%s %d' % (code, num))
            print(samplesrc.flat_tree(cache[code][num - 1]))


if __name__ == '__main__':
    main()
