#!/usr/bin/env python3
"""Prints the counts of the sample sources that sample/README.md states: texts,
subtexts, speakers, sentences, words (neither punctuation nor pauses), pauses, and the
trees in each review state of source/review.txt. With --readme it also writes them into
the table of sample/README.md; with --check it exits 1 when that table differs.

    python3 sample/tools/counts.py [--readme | --check]"""

import os
import re
import sys

import samplesrc

# The README's row for each review state.
STATE_ROWS = {'draft': 'trees still parser drafts', 'hand': 'trees corrected by hand, unreviewed',
              'reviewed': 'trees reviewed', 'reread': 'trees reviewed and read a second time'}


def count():
    counts = dict.fromkeys(['texts', 'spoken texts', 'written texts', 'subtexts', 'speakers',
                            'sentences', 'words', 'pauses'] + list(STATE_ROWS.values()), 0)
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
    for state, _ in samplesrc.read_review().values():
        counts[STATE_ROWS[state]] += 1
    # A reread tree was reviewed first.
    counts[STATE_ROWS['reviewed']] += counts[STATE_ROWS['reread']]
    return counts


def main(argv):
    counts = count()
    table = '| count | value |\n|---|---|\n' + ''.join(
        '| %s | %d |\n' % (name, value) for name, value in counts.items())
    print(table, end='')
    path = os.path.join(samplesrc.SOURCE, '..', 'README.md')
    with open(path) as f:
        readme = f.read()
    new = re.sub(r'\| count \| value \|\n(\|.*\|\n)+', lambda m: table, readme, count=1)
    if '--check' in argv and new != readme:
        print('sample/README.md does not state these counts (run counts.py --readme)',
              file=sys.stderr)
        return 1
    if '--readme' in argv and new != readme:
        with open(path, 'w') as f:
            f.write(new)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
