#!/usr/bin/env python3
"""Prints the word count of every sample text beside its "word count" band and, with
--fix, rewrites the band of each text whose count has left it (after texts grew).
Words are counted in the trees as counts.py counts them: no punctuation, no pauses.
Exits 1 when a band is wrong (without --fix) or when a band holds no text: the bands
of variables.txt are chosen so that the texts fill every one of them.

    python3 sample/tools/word_bands.py [--fix] [CODE...]"""

import re
import sys

import samplesrc


def band_holds(band, number):
    if band.endswith('+'):
        return number >= int(band[:-1])
    low, _, high = band.partition('-')
    return int(low) <= number <= int(high or low)


def main(argv):
    fix = '--fix' in argv
    codes = [a for a in argv[1:] if not a.startswith('--')]
    bands = next(samplesrc.leaf_values(values) for name, _, values in samplesrc.read_variables()
                 if name == 'word count')
    status = 0
    filled = set()
    for path in samplesrc.text_paths():
        text = samplesrc.read_text(path)
        if codes and text.code not in codes:
            continue
        words = sum(samplesrc.is_word(tag, w) for tree in samplesrc.read_trees(text.code)
                    for tag, w in samplesrc.tree_leaves(tree))
        band = text.values.get('word count', '')
        right = next((b for b in bands if band_holds(b, words)), None)
        filled.add(right)
        mark = '' if band == right else '  (should be %s)' % right
        print('%s %5d words  %s%s' % (text.code, words, band, mark))
        if band != right:
            if fix and right:
                with open(path, encoding='ascii') as f:
                    data = f.read()
                data = re.sub(r'(?m)^@var word count = .*$', '@var word count = ' + right, data)
                with open(path, 'w', encoding='ascii') as f:
                    f.write(data)
            else:
                status = 1
    for band in bands:
        if band not in filled and not codes:
            print('band %s holds no text' % band)
            status = 1
    return status


if __name__ == '__main__':
    sys.exit(main(sys.argv))
