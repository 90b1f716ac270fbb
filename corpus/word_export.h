// word_export.h: the mark-up of words written by the tree writer's mark-up
// mode and the export: ids, link attributes, element tags.
#pragma once

#include <cstddef>
#include <cstdio>

struct WordRecord;

// " id='<prefix>W_<leaf number>'".
char* AppendWordIdAttribute(const WordRecord* word, char* buffer, std::size_t size);
// For a fragment word: " next=" with the next-word link letter (when a next
// word exists and the link is known), then the first and last word pairs.
char* AppendWordLinkAttributes(const WordRecord* word, char* buffer, std::size_t size);
// The start tag of a word's element ("eQTU" or "eLeaf") in ScratchText.
char* FormatWordTreeTag(const WordRecord* word);
// The word as the tree writer writes it (in braces in tree text unless
// `insideBraces`; as an element in mark-up mode; "&NULL;" for no text there).
void WriteWordMarkup(const WordRecord* word, std::FILE* file, bool insideBraces);
