// word_class_ids.h: the ids of the few grammar terms the program treats
// specially (punctuation, pauses, nouns, coordination...), looked up once
// after the grammar is loaded. Each is the term's id (number + 1), or 0 when
// the grammar lacks the term.
#pragma once

#include <cstdint>

class EL;

struct WordClassIdTable {
    std::uint32_t punctuation;      // category PUNC
    std::uint32_t pause;            // category PAUSE
    std::uint32_t interjection;     // category INTERJEC
    std::uint32_t connective;       // category CONNEC
    std::uint32_t conjunction;      // category CONJUNC
    std::uint32_t noun;             // category N
    std::uint32_t nominalAdjective; // category NADJ
    std::uint32_t untagged;         // category UNTAG
    std::uint32_t proper;           // feature prop
    std::uint32_t adjective;        // category ADJ
    std::uint32_t article;          // category ART
    std::uint32_t adverb;           // category ADV
    std::uint32_t coordination;     // feature coordn
    std::uint32_t coordinator;      // function COOR
    std::uint32_t conjoin;          // function CJ
    std::uint32_t discourseMarker;  // function DISMK
    EL* coordinationTerm;           // the feature term of `coordination`, none when missing
};

extern WordClassIdTable WordClassIds;

// Fills WordClassIds from the loaded grammar (all 0 without one).
void CacheWordClassIds();
