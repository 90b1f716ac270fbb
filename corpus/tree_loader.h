// tree_loader.h: the tree of any sentence by its position: from the tree cache
// when it holds the sentence, else from the per-text files, kept open across
// texts and searches (text_file_cache.h).
#pragma once

#include "corpus/sentence_position.h"
#include "corpus/text_file_cache.h"
#include "platform/file_system.h"

#include <cstdint>
#include <cstdio>
#include <string>

class TreeNode;
struct WordRecord;
struct HitSetChunk;
class CompactTreeFile;

// The files of the text one caller (a query window, the search) is on:
// the entry of the shared cache of per-text files (text_file_cache.h), held
// until the caller moves to another text or closes its files. A caller's pass
// runs from its first load to CloseCorpusFiles; in each pass a text's files
// are checked once against the disk, at the first load from that text.
struct CorpusFileState {
    TextFiles* files = nullptr; // the entry of the text the caller is on
    std::uint64_t pass = 0;     // the caller's pass, 0 between passes
    FILETIME latestEdit{};      // the newest time of the edited-tree files read
};

// Lets go of the text's files and ends the caller's pass; the files stay
// open in the cache. The state can be used again.
void CloseCorpusFiles(CorpusFileState& state);

// The text whose files the state holds, -1 for none; and its compact tree
// file when that was looked for and is sound.
int HeldText(const CorpusFileState& state);
CompactTreeFile* HeldCompactFile(const CorpusFileState& state);

// The syntax tree of the sentence at `position` (the caller owns it), its
// first word in `first_word`; none when it cannot be had.
//
// `chunk` and `index` name the position's entry in a hit set, or chunk is none.
// When the chunk keeps record offsets, the entry's offset is used and the
// offset found through the offset file is stored back, so that the next load
// of the hit seeks the tree file directly. A tree with a real offset comes
// from the text's compact tree file when that holds a sound record of it, else
// from the tree file; both give the same tree. A missing offset or tree file is
// reported ("Corpus index file %s not found.", "Corpus file %s not found.").
TreeNode* LoadTreeAtPosition(WordRecord*& first_word, SentencePosition position, HitSetChunk* chunk,
                             std::uint32_t index, CorpusFileState& state);

// The tree LoadTreeAtPosition(first_word, position, nullptr, 0, state) reads
// from the text's files when the tree cache does not give it, without looking
// in the cache and without reporting a missing file (none then).
TreeNode* LoadTreeFromCorpusFiles(WordRecord*& first_word, SentencePosition position, CorpusFileState& state);

// Where LoadTreeAtPosition(first_word, position, nullptr, 0, state) would build
// the tree from a record of the text's compact tree file: that file and the
// record's offset in the tree file. False whenever that load would have the
// tree from anywhere else (the tree cache, an edited tree, the tree file) or
// not at all; the caller then loads the tree. Opens the text's files as the
// load would, but reports nothing (the load that follows reports).
bool FindCompactTreeRecord(SentencePosition position, CorpusFileState& state, CompactTreeFile*& file,
                           long& offset);
