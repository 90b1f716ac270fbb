// index_builder.h: what the corpus builder indexes. Trees are handed over in
// the order of their positions, as the program holds them in memory; the
// builder then writes every index the program opens into the folders of the
// settings, under the corpus short name:
//
// - nodal (stem B, kind 1): one record per distinct node label code, list 0
//   the sentences where such nodes are normal material, list 1 where they are
//   ignored, the fourth set both;
// - nodal number (B + "n", kind 10): "*" every nodal record, "%d%c" the
//   records whose label field d - 1 holds the code c ("!" unset);
// - nodal word (B + "2", kind 1, lists in the SSO file): "!!!" with the
//   postings of every node; every generalisation of each label (function and
//   flag word kept or unset, category kept or unset, each set slot kept or
//   left out), its fourth set the nodal records it covers;
// - mark-up (B, kind 2): every token "<...>" of the text lines except the
//   per-sentence markers "<#n...>", its fourth set the occurrences;
// - ldb (B, kind 0): one record per distinct word and leaf label, all records
//   of one word on one line, words equal but for case on adjacent lines;
// - ldb number (B + "n"): "*" every ldb record, "+" the first record of each
//   word, "-" the first of each group of words equal but for case, "%d%c" as
//   in the nodal number index;
// - ldb "t" (B + "t"): per word ("+" records) its length "%d", its symbols by
//   position from the start "%d%c" and from the end "-%d%c", and its letter
//   and letter-pair keys counting occurrences plus one (a pattern that repeats
//   a letter r times asks for counts above r);
// - lexical (B, kind 4), only when asked: words with the letter keys "A*" ..
//   "^@*" and "*A" .. "*^@";
// - "ditto.dat" in the data folder: every multi-word item under its category.
#pragma once

#include "corpus/sentence_position.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TreeNode;

struct IndexBuildOptions {
    bool lexicalIndex = false; // also write the lexical index (opened only without the ldb index)
    bool dittoFile = true;     // write "ditto.dat" into the data folder
};

class CorpusIndexBuilder {
public:
    explicit CorpusIndexBuilder(const IndexBuildOptions& options);
    ~CorpusIndexBuilder();
    CorpusIndexBuilder(const CorpusIndexBuilder&) = delete;
    CorpusIndexBuilder& operator=(const CorpusIndexBuilder&) = delete;

    // Indexes the tree of the sentence; false (nothing indexed) for a position
    // not above the one before.
    bool AddTree(SentencePosition position, const TreeNode* root);
    // Writes every index; false when a file could not be written.
    bool Write();
    // The bytes of every file written.
    std::uint64_t BytesWritten() const { return bytes_; }

private:
    struct State;
    std::unique_ptr<State> state_;
    std::uint64_t bytes_ = 0;
};
