// index_lexicon_entries.h: the index entries of a corpus word for the Top
// Tags menu: the word's own entries in the top-tag index (its labels with
// their counts), and the multi-word items it begins or ends, found in the
// ditto index of the top-tag sources by the word and its neighbours.
#pragma once

struct CorpusIndex;
struct IndexEntry;
struct WordRecord;

// The ditto index the top-tag sources read with the top-tag index; none
// when they are not open or there is no ditto file. Its owner frees it.
extern CorpusIndex* TopTagDittoIndex;

// The run of the word's entries in the top-tag index (TopTagIndex); none
// without the index or entries. A text beginning "*", "?" or "~" is looked
// up as the literal word. The word itself is not changed.
IndexEntry* LookUpWordEntries(const WordRecord* word);
// The multi-word entries of the ditto index whose words are the word and up
// to five next words (forward series) or up to five previous words ending
// with it (backward series), longest first; each entry's offsets[1] holds
// its number of words, negative for the backward series. The one-word key
// belongs to both series. None when nothing is found.
IndexEntry* LookUpMultiWordEntries(const WordRecord* word);
// The word's entries (same labels merged, most frequent first), then its
// multi-word entries, at most ten in all.
IndexEntry* CollectLexiconEntries(const WordRecord* word);

// The longest series of words a multi-word key is built from.
inline constexpr int MultiWordKeyWords = 6;
// The most entries CollectLexiconEntries hands back.
inline constexpr int LexiconEntryLimit = 10;
