#!/usr/bin/env python3
"""Converts the sample's bracketed trees (source/trees/CODE.ptb) into the tree text of
the program's grammar, one file CODE.trees per text, with the converter of
tools/penn_convert and the mapping table of kavdata/pennmap.dat. This is the first
half of building the sample corpus; the build runs it into the build folder, never
into the repository.

Each converted tree gets its sentence marker as the text line before its root:
"[<#N:S:L>]" for sentence N of the text in subtext S said by speaker L, "[<#N:S>]" in
written texts. The views read the sentence, subtext and speaker from it.

The conversion must be complete: the converter must report no fault (no malformed
tree, no unknown label), every text must get one tree per sentence, and the words of
every tree must be the sentence's words in order. Anything else is reported with the
text's file and line, nothing is written, and the exit code is 1.

    python3 sample/tools/convert_trees.py --out FOLDER [--converter PROGRAM]

PROGRAM is the penn_convert program; without it the script looks for it in the
build folders of the repository (build*/tools/penn_convert/penn_convert)."""

import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile

import samplesrc

REPOSITORY = os.path.normpath(os.path.join(samplesrc.SOURCE, '..', '..'))
GRAMMAR = os.path.normpath(os.path.join(samplesrc.SOURCE, '..', 'kavdata'))
TREE_FOLDER = os.path.join(samplesrc.SOURCE, 'trees')


def find_converter():
    """The newest penn_convert of the repository's build folders, or None."""
    found = glob.glob(os.path.join(REPOSITORY, 'build*', 'tools', 'penn_convert', 'penn_convert'))
    found = [p for p in found if os.access(p, os.X_OK)]
    return max(found, key=os.path.getmtime) if found else None


def split_trees(tree_text):
    """The trees of a tree text, each without the empty line that ends it."""
    trees = tree_text.split('\n\n')
    if trees and trees[-1].strip() == '':
        trees.pop()
    return [t + '\n' for t in trees]


def tree_words(tree):
    """The words of the leaves of a tree in tree text, in order: each runs from the
    first " {" of its line to the line's last "}"."""
    words = []
    for line in tree.splitlines():
        if line.startswith('['):
            continue
        start, end = line.find(' {'), line.rfind('}')
        if start >= 0 and end > start:
            words.append(line[start + 2:end])
    return words


def sentence_marker(sentence, subtext):
    if sentence.speaker:
        return '[<#%d:%d:%s>]' % (sentence.number, subtext, sentence.speaker)
    return '[<#%d:%d>]' % (sentence.number, subtext)


def mark_trees(text, tree_text):
    """The tree text of one text with the sentence markers put in; raises SourceError
    naming the text's file and line when the trees and sentences disagree."""
    trees = split_trees(tree_text)
    sentences = [(number, s) for number, _, ss in text.subtexts for s in ss]
    if len(trees) != len(sentences):
        raise samplesrc.SourceError('%s: %d sentences but %d converted trees'
                                    % (text.path, len(sentences), len(trees)))
    out = []
    for tree, (subtext, sentence) in zip(trees, sentences):
        words = tree_words(tree)
        if words != sentence.tokens:
            at = next((i for i, (a, b) in enumerate(zip(words, sentence.tokens)) if a != b),
                      min(len(words), len(sentence.tokens)))
            raise samplesrc.SourceError(
                '%s:%d: the converted tree of sentence %d differs from the sentence at word %d'
                ' (%r in the tree, %r in the sentence)'
                % (text.path, sentence.line, sentence.number, at + 1,
                   words[at] if at < len(words) else None,
                   sentence.tokens[at] if at < len(sentence.tokens) else None))
        out.append(sentence_marker(sentence, subtext) + '\n' + tree + '\n')
    return ''.join(out)


def convert(converter, out_folder, quiet=False):
    """Converts every tree of the sample into out_folder, which is replaced as a
    whole only when everything converted; returns a list of faults (empty: done)."""
    texts = [samplesrc.read_text(p) for p in samplesrc.text_paths()]
    parent = os.path.dirname(os.path.abspath(out_folder))
    os.makedirs(parent, exist_ok=True)
    work = tempfile.mkdtemp(prefix='.trees-', dir=parent)
    try:
        raw = os.path.join(work, 'raw')
        done = os.path.join(work, 'marked')
        os.mkdir(done)
        command = [converter, '-g', GRAMMAR, '-o', raw, '-e', '.trees', '-l', '50']
        if quiet:
            command.append('-q')
        run = subprocess.run(command + [TREE_FOLDER], stderr=subprocess.PIPE,
                             universal_newlines=True, check=False)
        report = run.stderr
        if not quiet or run.returncode:
            sys.stderr.write(report)
        if run.returncode:
            return ['penn_convert ended with code %d: the sample must convert without a fault'
                    % run.returncode]
        faults = []
        for text in texts:
            path = os.path.join(raw, text.code + '.trees')
            try:
                with open(path, encoding='latin-1', newline='') as f:
                    marked = mark_trees(text, f.read())
            except (OSError, samplesrc.SourceError) as e:
                faults.append(str(e))
                continue
            with open(os.path.join(done, text.code + '.trees'), 'w', encoding='latin-1',
                      newline='') as f:
                f.write(marked)
        extra = sorted(set(os.listdir(raw)) - {t.code + '.trees' for t in texts})
        faults += ['%s: a tree file without its text' % os.path.join(TREE_FOLDER, name)
                   for name in extra]
        if faults:
            return faults
        # The old folder goes only once the new one is whole.
        old = os.path.join(work, 'old')
        if os.path.exists(out_folder):
            os.rename(out_folder, old)
        os.rename(done, out_folder)
        return []
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--out', required=True, help='the folder of the tree text files')
    parser.add_argument('--converter', help='the penn_convert program')
    parser.add_argument('-q', '--quiet', action='store_true', help='no progress lines')
    args = parser.parse_args(argv[1:])
    converter = args.converter or find_converter()
    if not converter:
        print('convert_trees.py: no penn_convert found; build it or give --converter',
              file=sys.stderr)
        return 2
    faults = convert(converter, args.out, args.quiet)
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print('convert_trees.py: %d faults; %s left as it was' % (len(faults), args.out),
              file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
