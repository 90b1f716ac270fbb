// grammar_files.h: reading the eleven grammar files into the grammar state, in
// the one order that works (classes are numbered after the features and
// pseudo-features after the classes; slots exist before features go into
// them), and freeing it all again.
#pragma once

// The grammar files, in the order they are read. All are required: a missing
// one shows "Could not open file" with its path and ends the program (code 1).
inline constexpr const char* GrammarFileNames[11] = {
    "func.dat",  "cat.dat",      "catfreq.dat",  "link.dat",     "feat.dat",     "class.dat",
    "pfeat.dat", "classnam.dat", "parsfilt.dat", "featlink.dat", "sgmlfil3.dat",
};

// Reads func.dat to featlink.dat from `dataFolder` and sgmlfil3.dat from
// `supportFolder` (either may be none or empty: the current folder), numbers
// the entities and builds their name tree, then the term arrays and name
// indexes. Does nothing when a grammar is loaded already. Names that are not
// found are shown and reading goes on. DataFolderPrefix is none afterwards.
void ReadGrammarFiles(const char* dataFolder, const char* supportFolder);

// Frees every list, array and index of the grammar and the entities, and puts
// the counts and ids back to their values before loading.
void FreeGrammarData();
