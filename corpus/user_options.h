// user_options.h: the per-user file "vorlan3.cfg" and the option words it
// keeps between runs: view, tree drawing, search and wizard options.
//
// The file is written with CR LF line ends, exactly these lines:
//   [view] / options: N / (empty) / just: N / orient: N / arcs: N / box: N /
//   (empty) / [search] / ignore: N / lexical: N / show: N / (empty) /
//   [wizard] / flags: N
// and read back key by key (keys count by their first letters).
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/file_streams.h"

// The option words, with their defaults. They belong to the windows and the
// query engine that use them; they live here, below those, so that the
// settings can load and save them.
extern int DisplayOptions;        // [view] "options": display bits 0-6: 0x73
extern int TreeJustification;     // tree drawing: 0
extern int TreeOrientation;       // tree drawing: 0
extern int TreeArcs;              // tree drawing: 1
extern int TreeBoxes;             // tree drawing: 0
extern int IgnoreOptions;         // [search] "ignore": material 1-3, skip bits 8/16/32: 1
extern int LexicalOptions;        // [search] "lexical": match case 1, match accents 2: 0
extern int ShowInQueryEditor;     // [search] "show": new queries shown in the editor: 0
extern std::uint32_t WizardFlags; // fragment wizard settings: 260

// The option word a new query takes (and the search options the index and
// the matcher read): the lexical bits at 64 and 128 over the material and
// skip bits. Stray bits of an edited settings file stay out.
inline int NewQueryOptionWord() { return (LexicalOptions & 3) << 6 | (IgnoreOptions & 63); }
// Splits such a word back into IgnoreOptions and LexicalOptions (tests and
// benchmarks that state the options as one word).
inline void SetNewQueryOptionWord(int word)
{
    IgnoreOptions = word & 63;
    LexicalOptions = (word >> 6) & 3;
}

// Where the per-user file is kept, or none before OpenUserConfig.
extern char* PerUserFilePath;

inline constexpr const char* UserConfigFileName = "vorlan3.cfg";

// Every option word back to its default (start of a run; tests).
void SetDefaultUserOptions();

// Decides PerUserFilePath: the current folder's file when it can be opened for
// appending (which makes it when missing); else the one in the "KAV" folder of
// the per-user application-data folder, which the program never makes. On
// that second way the current folder becomes the "KAV" folder and an empty
// OutputFolder becomes its "output" folder, which is made. False when neither
// opens (PerUserFilePath is then the bare file name).
bool OpenUserConfig();
// OpenUserConfig, then reads PerUserFilePath when it opens; the search option
// word is normalised either way (bit 4 stands for the skip bits 8, 16, 32).
void ReadUserConfig();
// Writes the option words in the file's format to an open file; WriteFailed
// when a write failed.
FileStatus WriteUserConfig(std::FILE* file);
// Writes PerUserFilePath at exit: into a temporary file beside it, flushed,
// then renamed over the old one, so a failed write never leaves half a file.
// A read-only file is left as it is (ReadOnly), and nothing is written before
// the place is decided (CannotOpen); both quietly. Any other failure shows
// "Could not save the settings in \"<path>\"." and leaves the old file.
FileStatus SaveUserConfig();
