// tree_loader.h: the tree of any sentence by its position: from the tree cache
// when it holds the sentence, else from the per-text files, which the
// caller's file state keeps open while consecutive sentences come from one
// text.
#pragma once

#include "corpus/sentence_position.h"
#include "platform/file_mapping.h"
#include "platform/file_system.h"

#include <cstdint>
#include <cstdio>
#include <string>

class TreeNode;
struct WordRecord;
struct HitSetChunk;
class CompactTreeFile;

// The open offset and tree files of one caller (a query window, the search).
struct CorpusFileState {
    std::FILE* cixFile = nullptr;
    std::FILE* corFile = nullptr;
    MappedBytes cixBytes;                   // the open offset file in memory, when it maps
    CompactTreeFile* compactFile = nullptr; // the tree file's compact form (compact_tree_file.h), if sound
    int cixText = -1;                       // the text whose offset file is open, -1 for none
    int corText = -1;                       // the text whose tree file is open
    int compactText = -1;                   // the text whose compact tree file was looked for
    std::string cixPath;
    std::string corPath;
    FILETIME latestEdit{}; // the newest time of the edited-tree files read
};

// Closes every file; the state can be used again.
void CloseCorpusFiles(CorpusFileState& state);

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
