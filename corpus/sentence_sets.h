// sentence_sets.h: the three sentence sets kept beside the corpus for the work
// of correcting trees: 0 "changed" (edited trees), 1 "red" (problems) and 2
// "green" (corrected). Each is a hit-set file "<EditFolder>\<name>.ssi",
// every count 1; an empty file is an empty set.
//
// Several copies of the program may change a set at once. The set file's
// read-only attribute is its lock; a copy that finds it locked leaves its
// change as an empty marker file "<EditFolder>\<name>\<text code>\f%04d.<a|b>"
// ("a" adds the sentence, any other letter removes it), which the next copy
// that changes the set takes in and deletes.
//
// A set is written to "<name>.tmp", flushed to the disk, read back and
// compared, and only then renamed over the set file: a crash at any point
// leaves the old set file whole, and a file that does not read back as
// written never replaces it.
#pragma once

#include "corpus/hitset.h"

#include <cstdint>

inline constexpr int SentenceSetCount = 3;
inline constexpr int ChangedSentenceSet = 0;
inline constexpr int RedSentenceSet = 1;
inline constexpr int GreenSentenceSet = 2;

// The names of the sets by number.
extern const char* const SentenceSetNames[SentenceSetCount];
// The leaf labels of queries for the sets ("" for "changed", which has none).
extern const char* const SentenceSetLabels[SentenceSetCount];
// Each set in memory (none when empty or not read) and its kept count.
extern HitSetChunk* SentenceSets[SentenceSetCount];
extern std::uint32_t SentenceSetCounts[SentenceSetCount];

// Reads the set file and applies the marker files (deleting them with the
// flag); the set, or none when the file does not open (the set in memory,
// its count and the markers are then left alone).
HitSetChunk* ReadSentenceSet(int n, int& changed, bool delete_markers);
// Writes the set (see the file comment); the old file stays when anything
// fails, and a set that does not read back as written is reported ("written
// text not validated") and not installed.
void WriteSentenceSet(int n);
// Adds (member) or removes one sentence in memory; `changed` says whether it did.
void UpdateSentenceSet(int n, SentencePosition position, bool member, int& changed);
// Reads the set again (markers applied and deleted), applies the change and
// writes the set when anything changed; answers the changed flag.
int ToggleSentenceInSet(int n, SentencePosition position, bool member);
// With the flag: 0 when the set file is read-only (another copy holds it),
// else makes it read-only and answers 1. Without: makes it writable, 1. A
// missing set file answers 1 either way.
int LockSentenceSet(bool lock, int n);
// Applies every marker file of the set to the set in memory, deleting each
// (and the emptied folders) with the flag.
void ApplySetMarkerFiles(int n, int& changed, bool delete_markers);
// Leaves a marker file for one change.
void WriteSetMarkerFile(int n, SentencePosition position, bool member);
// Frees the three sets (at shut-down).
void FreeSentenceSets();

// What a tree window's request to the frame does: takes the lock and
// changes the set, or leaves a marker when another copy holds the lock.
void ChangeSentenceSet(int n, SentencePosition position, bool member);
