// index_hash.h: the hash functions of the corpus index key kinds, and the
// letter keys of the word indexes.
//
// Each hash answers the slot and writes the bucket. The builder that writes
// an index and the reader that looks keys up call these same functions, so a
// key always lands in the slot where it was written. h is an unsigned 16-bit
// accumulator throughout; code bytes are taken unsigned.
#pragma once

#include <cstdint>

class TreeNode;

// The key kinds the program opens, and the in-memory ditto kind.
inline constexpr int KeyKindNodeWord = 0; // label code, "!" and a word; key is a fragment node
inline constexpr int KeyKindCode = 1;     // label code bytes, optionally "!" and a word
inline constexpr int KeyKindText = 2;     // mark-up text
inline constexpr int KeyKindWord = 4;     // a word
inline constexpr int KeyKindNumber = 10;  // a decimal number and up to two code bytes
inline constexpr int KeyKindDitto = 19;   // the in-memory ditto index

// Buckets and slots per bucket of each kind.
inline constexpr std::uint32_t LetterKeyBuckets = 27, LetterKeySlots = 729; // kinds 0 and 4
inline constexpr std::uint32_t CodeKeyBuckets = 17, CodeKeySlots = 289;     // kinds 1 and 2
inline constexpr std::uint32_t NumberKeyBuckets = 5, NumberKeySlots = 25;   // kind 10 and ditto

// A hash: the key (a zero-terminated text, or for kind 0 a fragment node)
// and the bucket written; answers the slot.
using IndexHashFunction = std::uint32_t (*)(const void* key, std::uint32_t& bucket);

// The letter index L: 1..26 for the letters of either case and the Latin-1
// letters by their base letter, 5 for the ligature mark 508, 0 otherwise.
std::uint32_t IndexLetterValue(std::uint32_t code);

std::uint32_t HashLetterKey(const void* key, std::uint32_t& bucket);
// The word with its accent and ligature entities resolved, then HashLetterKey.
std::uint32_t HashWordKey(const void* key, std::uint32_t& bucket);
// A fragment node (const TreeNode*): the first three codes of the pattern of
// its word's sole leaf; 0, 0 when the node has no such pattern.
std::uint32_t HashNodeWordKey(const void* key, std::uint32_t& bucket);
// The same from the first three codes of a word (what the builder hashes).
std::uint32_t HashWordCodes(std::uint32_t c0, std::uint32_t c1, std::uint32_t c2, std::uint32_t& bucket);
std::uint32_t HashCodeKey(const void* key, std::uint32_t& bucket);
std::uint32_t HashTextKey(const void* key, std::uint32_t& bucket);
std::uint32_t HashNumberKey(const void* key, std::uint32_t& bucket);
// The ditto index: the letters of the word after the "!" marker.
std::uint32_t HashDittoKey(const void* key, std::uint32_t& bucket);

// Set while letter keys stand for the last letter of words ("*A") rather
// than the first ("A*").
extern bool LetterKeyAtEnd;

// The letter key of a character code, in ScratchText: "A*".."Z*" or "^@*"
// ("*A".."*Z" or "*^@" with LetterKeyAtEnd).
char* MakeLetterKeyText(std::uint32_t code);
// False when the key holds no wildcard; otherwise true, with `isLetterKey`
// telling whether the key is exactly a letter key that can be looked up as
// it stands ("^@*", or a letter followed by "*").
bool IsWildcardKey(const char* key, bool& isLetterKey);
