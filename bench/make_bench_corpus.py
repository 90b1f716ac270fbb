#!/usr/bin/env python3
"""Builds the benchmark corpus from the real treebanks of ../shared/data/treebanks:
converts every bracketed file into tree text of the sample's grammar with the
project's converter (tools/penn_convert), one text per file, and builds a corpus
from them with the project's corpus builder (tools/build_corpus). Everything goes
into the given build folder, never into the repository.

    python3 bench/make_bench_corpus.py --treebanks FOLDER --out FOLDER
        [--converter PROGRAM] [--builder PROGRAM] [--grammar FOLDER] [--from-environment] [-q]

The texts are numbered in the order of their file names ("T0001", "T0002", ...),
one subtext each, with two text variables for the map: "source", the name of
the folder below the treebank folder that holds the file, and "length", the
number of its trees as a range; the sentence capacity is the smallest power of two above the
longest text. OUT receives trees/ (the converted text), corpus.txt and corpus/ (the
built corpus, replaced whole). Without the treebank folder the script says so and
ends with code 0, so that builds without the data go on (77, a skipped test, with
--from-environment); with the data, any fault of the conversion or the build ends
it with the tool's code.

With --from-environment the folders are those the tests read when the
environment names them: VORLAN_SHARED_DATA the data folder (its treebanks/ are
converted) and VORLAN_BENCH_CORPUS the corpus folder to build (the work files
go beside it)."""

import argparse
import glob
import os
import shutil
import subprocess
import sys

REPOSITORY = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))


def treebank_files(folder):
    """Every bracketed file below the folder, in name order."""
    found = []
    for pattern in ('**/*.ptb', '**/*.tree', '**/*.mrg'):
        found += glob.glob(os.path.join(folder, pattern), recursive=True)
    return sorted(set(found))


def count_trees(path):
    with open(path, encoding='latin-1', newline='') as f:
        return sum(1 for block in f.read().split('\n\n') if block.strip())


# The ranges of the "length" variable, in trees.
LENGTH_RANGES = ((1, 99), (100, 199), (200, 399), (400, None))


def length_range(trees):
    for low, high in LENGTH_RANGES:
        if high is None or trees <= high:
            return '%d+' % low if high is None else '%d-%d' % (low, high)
    return None


def write_text_descriptions(out, treebanks, files, lengths):
    """One description a text with its two variables, and the variables file;
    their paths. A text without sentence lines takes its whole tree file."""
    texts = os.path.join(out, 'texts')
    shutil.rmtree(texts, ignore_errors=True)
    os.makedirs(texts)
    sources = []
    for path in files:
        relative = os.path.relpath(path, treebanks).split(os.sep)
        sources.append(relative[0] if len(relative) > 1 else 'top')
    for number, (source, trees) in enumerate(zip(sources, lengths), 1):
        code = 'T%04d' % number
        with open(os.path.join(texts, code + '.txt'), 'w', newline='\n') as f:
            f.write('@text %s\n@var source = %s\n@var length = %s\n' % (code, source, length_range(trees)))
    variables = os.path.join(out, 'variables.txt')
    with open(variables, 'w', newline='\n') as f:
        f.write('# The benchmark corpus\'s variables: where a text came from, and its size.\n')
        f.write('@variable source | text\n')
        for source in sorted(set(sources)):
            f.write('  %s\n' % source)
        f.write('@variable length | text\n')
        for low, high in LENGTH_RANGES:
            f.write('  %s\n' % ('%d+' % low if high is None else '%d-%d' % (low, high)))
    return texts, variables


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--treebanks', required=True)
    parser.add_argument('--out', required=True)
    parser.add_argument('--converter', required=True, help='the penn_convert program')
    parser.add_argument('--builder', required=True, help='the build_corpus program')
    parser.add_argument('--grammar', default=os.path.join(REPOSITORY, 'sample', 'kavdata'))
    parser.add_argument('--from-environment', action='store_true')
    parser.add_argument('-q', '--quiet', action='store_true')
    args = parser.parse_args(argv[1:])
    corpus = os.path.join(os.path.abspath(args.out), 'corpus')
    if args.from_environment:
        if os.environ.get('VORLAN_SHARED_DATA'):
            args.treebanks = os.path.join(os.environ['VORLAN_SHARED_DATA'], 'treebanks')
        if os.environ.get('VORLAN_BENCH_CORPUS'):
            corpus = os.path.abspath(os.environ['VORLAN_BENCH_CORPUS'])
            args.out = os.path.dirname(corpus)

    files = treebank_files(args.treebanks) if os.path.isdir(args.treebanks) else []
    if not files:
        print('make_bench_corpus.py: no treebanks in %s: the benchmark corpus is not built'
              % args.treebanks, file=sys.stderr)
        # As a test (with --from-environment), skipped: code 77.
        return 77 if args.from_environment else 0
    out = os.path.abspath(args.out)
    raw = os.path.join(out, 'raw')
    trees = os.path.join(out, 'trees')
    for folder in (raw, trees):
        shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(raw)
    os.makedirs(trees)

    # Files of the same base name in two folders would meet in one output file.
    names = [os.path.splitext(os.path.basename(f))[0] for f in files]
    if len(set(names)) != len(names):
        print('make_bench_corpus.py: two treebank files share a name', file=sys.stderr)
        return 1
    command = [args.converter, '-g', args.grammar, '-o', raw, '-e', '.trees']
    if args.quiet:
        command.append('-q')
    run = subprocess.run(command + files, check=False)
    if run.returncode:
        print('make_bench_corpus.py: penn_convert ended with code %d' % run.returncode, file=sys.stderr)
        return run.returncode

    longest = 0
    lengths = []
    for number, name in enumerate(names, 1):
        target = os.path.join(trees, 'T%04d.trees' % number)
        os.rename(os.path.join(raw, name + '.trees'), target)
        lengths.append(count_trees(target))
        longest = max(longest, lengths[-1])
    shutil.rmtree(raw, ignore_errors=True)
    capacity = 2
    while capacity <= longest:
        capacity *= 2

    texts, variables = write_text_descriptions(out, args.treebanks, files, lengths)

    corpus_file = os.path.join(out, 'corpus.txt')
    with open(corpus_file, 'w', newline='\n') as f:
        f.write('# The benchmark corpus: one text per treebank file, in name order.\n')
        f.write('name Benchmark\nshort bench\n')
        f.write('pattern T%%04d | %d\n' % len(names))
        f.write('sentences %d\n' % capacity)
    command = [args.builder, '--corpus', corpus_file, '--trees', trees, '--grammar', args.grammar,
               '--out', corpus, '--texts', texts, '--variables', variables]
    if args.quiet:
        command.append('-q')
    return subprocess.run(command, check=False).returncode


if __name__ == '__main__':
    sys.exit(main(sys.argv))
