#!/usr/bin/env python3
"""Splits the sentence lines of sample texts into the corpus's words, in place:
punctuation and the clitics 's n't 're 've 'll 'd 'm become words of their own,
pauses stay whole. Lines already split stay as they are, so it can run again.

    python3 sample/tools/tokenize_texts.py [texts...]"""

import re
import sys

import samplesrc

ABBREVIATIONS = {'mr.', 'mrs.', 'ms.', 'dr.', 'st.', 'e.g.', 'i.e.', 'etc.', 'vs.',
                 'a.m.', 'p.m.', 'no.', 'prof.', 'approx.', 'fig.', 'u.k.', 'u.s.', 'p.s.'}
CLITICS = ("n't", "'s", "'re", "'ve", "'ll", "'d", "'m")
LEADING = '"([{'
TRAILING = '.,;:?!)]}"'


def split_chunk(chunk):
    if chunk in samplesrc.PAUSES or chunk in ('--', '...'):
        return [chunk]
    lead, tail = [], []
    while chunk and chunk[0] in LEADING:
        lead.append(chunk[0])
        chunk = chunk[1:]
    while chunk:
        if chunk.endswith('...') and len(chunk) > 3:
            tail.insert(0, '...')
            chunk = chunk[:-3]
        elif chunk[-1] in TRAILING and chunk.lower() not in ABBREVIATIONS:
            tail.insert(0, chunk[-1])
            chunk = chunk[:-1]
        else:
            break
    middle = []
    if chunk:
        low = chunk.lower()
        for c in CLITICS:
            if low.endswith(c) and len(chunk) > len(c):
                if c == "n't":
                    middle = [chunk[:-3], chunk[-3:]]
                else:
                    middle = [chunk[:-len(c)], chunk[-len(c):]]
                break
        if not middle:
            middle = [chunk]
    return lead + middle + tail


def tokenize_line(line):
    prefix = ''
    m = samplesrc.SPEAKER_LINE.match(line)
    if m:
        prefix, line = m.group(1) + ': ', m.group(2)
    tokens = []
    for chunk in line.split():
        tokens.extend(split_chunk(chunk))
    return prefix + ' '.join(tokens)


def tokenize_file(path):
    with open(path, encoding='ascii') as f:
        lines = f.read().split('\n')
    out = []
    for line in lines:
        if line.strip() and not line.startswith('#') and not line.startswith('@'):
            line = tokenize_line(line)
        out.append(line)
    with open(path, 'w', encoding='ascii') as f:
        f.write('\n'.join(out))


def main(argv):
    for path in argv[1:] or samplesrc.text_paths():
        tokenize_file(path)


if __name__ == '__main__':
    main(sys.argv)
