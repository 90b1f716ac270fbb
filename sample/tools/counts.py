#!/usr/bin/env python3
"""Prints the counts of the sample sources that sample/README.md states:
texts, subtexts, speakers, sentences, words (neither punctuation nor pauses), pauses.
With --readme it also writes them into the table of sample/README.md.

    python3 sample/tools/counts.py [--readme]"""

import os
import re
import sys

import samplesrc


def main():
    counts = dict.fromkeys(['texts', 'spoken texts', 'written texts', 'subtexts', 'speakers',
                            'sentences', 'words', 'pauses', 'hand-corrected trees'], 0)
    for path in samplesrc.text_paths():
        text = samplesrc.read_text(path)
        counts['texts'] += 1
        counts['spoken texts' if text.values.get('mode') == 'spoken' else 'written texts'] += 1
        counts['subtexts'] += len(text.subtexts)
        counts['speakers'] += len(text.speakers)
        counts['sentences'] += len(text.sentences)
        counts['pauses'] += sum(t in samplesrc.PAUSES for s in text.sentences for t in s.tokens)
        for tree in samplesrc.read_trees(text.code):
            counts['words'] += sum(samplesrc.is_word(tag, w) for tag, w in samplesrc.tree_leaves(tree))
    counts['hand-corrected trees'] = len(samplesrc.read_hand_corrected())
    table = '| count | value |\n|---|---|\n' + ''.join(
        '| %s | %d |\n' % (name, value) for name, value in counts.items())
    print(table, end='')
    if '--readme' in sys.argv:
        path = os.path.join(samplesrc.SOURCE, '..', 'README.md')
        with open(path) as f:
            readme = f.read()
        readme = re.sub(r'\| count \| value \|\n(\|.*\|\n)+', lambda m: table, readme, count=1)
        with open(path, 'w') as f:
            f.write(readme)


if __name__ == '__main__':
    main()
