// node_spec_codes.cpp: the short node codes of the flag bytes, the logic
// text of a fragment node and its mark-up attributes.
//
// A code is a letter or sign with an optional qualifier ("N+", "fw-"); codes
// are separated by commas. Written codes read back to the same flag bytes,
// except the second focus mark (link bit 32), which is never written.
#include "query/node_spec.h"

#include "core/scratch.h"
#include "corpus/markup_attributes.h"
#include "corpus/tree_node.h"
#include "query/node_logic.h"

#include <cstring>

namespace {

// Converts the flag bytes of a NodeSpec to short codes and back, and writes its logic and flags as
// text. ParseNodeSpecCodes resets the flags and then merges in one code at a time, with small
// helpers turning a qualifier into bits; FormatNodeSpecCodes goes the other way in a fixed order,
// whatever order the codes were read in. The text writers share ScratchText
// (WriteNodeSpecAttributes only when it gets no buffer), so a returned text holds only until the
// next use of that buffer and must be copied to be kept.
std::uint8_t next_link_of(char qualifier)
{
    switch (qualifier) {
        case '+': return LinkNextAfter;
        case '-': return LinkNextEither;
        case '?': return LinkNextUnknown;
        case 'N': return LinkNextBranches;
        default: return LinkNextAdjacent;
    }
}

// The results are values of the WordNextMask field, not single bits, which is why the caller
// replaces the field instead of adding to it. A bare "W" gives 0.
std::uint8_t next_word_of(char qualifier)
{
    switch (qualifier) {
        case '+': return 1;
        case '-': return 3;
        case '?': return 4;
        case 'P': return 2;
        default: return 0;
    }
}

// A yes/no pair: "+" gives the yes bit, anything else the no bit.
std::uint8_t pair_bit(char qualifier, std::uint8_t yes) { return qualifier == '+' ? yes : yes << 1; }

// The letter of a yes/no pair's value for an attribute: Y, N, or nothing for both.
const char* pair_letter(std::uint32_t pair) { return pair == 1 ? "Y" : pair == 2 ? "N" : ""; }

} // namespace

// The set must list the same letters as the switch in ParseNodeSpecCodes. The terminator is ruled
// out first because strchr would find it at the end of the set.
bool IsNodeCode(char c) { return c != '\0' && std::strchr("*PNRLflW=I#Dd", c) != nullptr; }

// Returns 1 when every code was known, otherwise 0. The flags are reset even for null text, and a
// failure keeps the bits of the codes before it: "R+,x" returns 0 with the root bit set. Empty
// text and a trailing comma also give 0, since the terminator is no code.
int ParseNodeSpecCodes(NodeSpec* spec, const char* text)
{
    ResetNodeSpecFlags(spec);
    if (!text)
        return 0;
    for (const char* p = text;;) {
        const char code = p[0];
        // At the terminator there is no next character to read.
        const char qualifier = code ? p[1] : '\0';
        switch (code) {
            case '*': spec->linkByte |= qualifier == '+' ? LinkSecondFocus : LinkOrigin; break;
            case 'P': spec->linkByte |= LinkParentAncestor; break;
            case 'N': spec->linkByte |= next_link_of(qualifier); break;
            case 'R': spec->structureByte |= pair_bit(qualifier, StructRoot); break;
            case 'L': spec->structureByte |= pair_bit(qualifier, StructLeaf); break;
            case 'f':
                // "fw" is a word code, so its sign stands one place further on: "fw-" sets the no
                // bit of WordFirst, while "f-" sets that of StructFirst.
                if (qualifier == 'w')
                    spec->wordByte |= pair_bit(p[2], WordFirst);
                else
                    spec->structureByte |= pair_bit(qualifier, StructFirst);
                break;
            case 'l':
                if (qualifier == 'w')
                    spec->wordByte |= pair_bit(p[2], WordLast);
                else
                    spec->structureByte |= pair_bit(qualifier, StructLast);
                break;
            case 'W':
                // The old value is cleared first, so the last "W" code wins: "W+,W-" leaves 3.
                spec->wordByte =
                    static_cast<std::uint8_t>((spec->wordByte & ~WordNextMask) | next_word_of(qualifier));
                break;
            case '=': spec->wordByte |= WordExact; break;
            case 'I': spec->optionByte |= pair_bit(qualifier, OptionIgnored); break;
            case '#': spec->optionByte |= OptionInheritCJ; break;
            case 'D': spec->optionByte |= pair_bit(qualifier, OptionDitto); break;
            case 'd': spec->optionByte |= pair_bit(qualifier, OptionDiscontinuous); break;
            default: return 0;
        }
        // Whatever stands between the qualifier and the next comma is skipped unread.
        const char* comma = std::strchr(p, ',');
        if (!comma)
            return 1;
        p = comma + 1;
    }
}

char* FormatNodeSpecCodes(const NodeSpec* spec)
{
    char* out = ScratchText;
    out[0] = '\0';
    auto add = [out](const char* code) {
        // strncat adds its own terminator beyond the count, hence the 1 taken off; a code that
        // does not fit is cut short.
        std::strncat(out, code, ScratchTextSize - 1 - std::strlen(out));
        std::strncat(out, ",", ScratchTextSize - 1 - std::strlen(out));
    };
    const std::uint8_t link = spec->linkByte;
    const std::uint8_t structure = spec->structureByte;
    const std::uint8_t word = spec->wordByte;
    const std::uint8_t option = spec->optionByte;
    if (link & LinkOrigin)
        add("*");
    if ((link & LinkParentMask) == LinkParentAncestor)
        add("P");
    // A bare "N" and "NP" both read as adjacent; only the longer form is written.
    switch (link & LinkNextMask) {
        case LinkNextAfter: add("N+"); break;
        case LinkNextEither: add("N-"); break;
        case LinkNextBranches: add("NN"); break;
        case LinkNextAdjacent: add("NP"); break;
        case LinkNextUnknown: add("N?"); break;
        default: break;
    }
    auto add_pair = [&add](std::uint8_t byte, std::uint8_t yes, const char* plus, const char* minus) {
        if (byte & yes)
            add(plus);
        else if (byte & (yes << 1))
            add(minus);
    };
    add_pair(structure, StructRoot, "R+", "R-");
    add_pair(structure, StructLeaf, "L+", "L-");
    add_pair(structure, StructFirst, "f+", "f-");
    add_pair(structure, StructLast, "l+", "l-");
    // The value 4, read from "W?", has no case here and writes nothing, while 0 does write a "W".
    switch (word & WordNextMask) {
        case 1: add("W+"); break;
        case 3: add("W-"); break;
        case 2: add("WP"); break;
        case 0: add("W"); break;
        default: break;
    }
    add_pair(word, WordFirst, "fw+", "fw-");
    add_pair(word, WordLast, "lw+", "lw-");
    add_pair(option, OptionIgnored, "I+", "I-");
    if (word & WordExact)
        add("=");
    if (option & OptionInheritCJ)
        add("#");
    add_pair(option, OptionDitto, "D+", "D-");
    add_pair(option, OptionDiscontinuous, "d+", "d-");
    std::size_t n = std::strlen(out);
    // Reached only when the word-next field holds a value without a code, because 0 already gives
    // "W". Callers must expect null here.
    if (n == 0)
        return nullptr;
    out[n - 1] = '\0'; // the last comma
    return out;
}

char* NodeSpecLogicText(const NodeSpec* spec, int mode)
{
    char* out = ScratchText;
    out[0] = '\0';
    // Unlike FormatNodeSpecCodes, this gives an empty text, not null, when there is nothing to
    // show.
    if (!spec || !spec->logic)
        return out;
    // Only the inherit-if-CJ bit is written as "#": the line reader takes a
    // leading "#" for that bit, so any other option must not produce one.
    if (spec->optionByte & OptionInheritCJ)
        std::strcpy(out, "#");
    std::size_t start = std::strlen(out);
    // The logic goes after the optional "#", with the room reduced to match. Only the low nine
    // bits of the caller's mode pass through, and 1024 is always added.
    FormatNodeLogic(spec->logic, out + start, static_cast<unsigned>(ScratchTextSize - start), 2047,
                    (mode & 511) | 1024);
    for (char* p = out; *p; ++p) {
        // Byte 27 and the byte after it form one character, so the second byte is passed over even
        // if it is 172. The inner test stops the loop from stepping past the terminator when 27
        // comes last.
        if (*p == 27) {
            if (!*++p)
                break;
            continue;
        }
        if (static_cast<unsigned char>(*p) == 172)
            *p = '~';
    }
    return out;
}

char* WriteNodeSpecAttributes(const NodeSpec* spec, char* buffer, std::size_t size, const TreeNode* node)
{
    // Without a buffer the caller's size is ignored too.
    if (!buffer) {
        buffer = ScratchText;
        size = ScratchTextSize;
    }
    // Not even a terminator fits, so the buffer is left untouched.
    if (size == 0)
        return buffer;
    buffer[0] = '\0';
    if (!spec)
        return buffer;
    const std::uint8_t link = spec->linkByte;
    if (link & LinkOrigin)
        AppendText(buffer, size, " origin=Y");
    // Link attributes describe a relation to another node, so they are written only if the tree
    // has that node; without a node both parent and next are left out.
    if (node && node->parent) {
        AppendText(buffer, size, " parent=");
        AppendText(buffer, size, (link & LinkParentMask) == LinkParentAncestor ? "A" : "P");
    }
    const int next = (link & LinkNextMask) >> 2;
    // The limit of 5 keeps the index inside the five letters: a field value of 2 gives "P", and
    // larger values write nothing.
    if (node && node->nextSibling && (link & LinkNextMask) != LinkNextUnknown && next < 5) {
        const char letter[2] = {"NOPUB"[next], '\0'};
        AppendText(buffer, size, " next=");
        AppendText(buffer, size, letter);
    }
    if (spec->structureByte & (StructRoot | StructNotRoot)) {
        AppendText(buffer, size, " root=");
        // The root pair is the two lowest bits, so it needs no shift: 1 gives Y, 2 gives N.
        AppendText(buffer, size, pair_letter(spec->structureByte & 3));
    }
    AppendFlagAttribute(buffer, size, "leaf", spec->structureByte, 2);
    AppendFlagAttribute(buffer, size, "first", spec->structureByte, 4);
    AppendFlagAttribute(buffer, size, "last", spec->structureByte, 6);
    if (spec->optionByte & (OptionIgnored | OptionNotIgnored)) {
        AppendText(buffer, size, " ignored=");
        AppendText(buffer, size, pair_letter(spec->optionByte & 3));
    }
    if (spec->wordByte & WordExact)
        AppendText(buffer, size, " exact=Y");
    if (spec->optionByte & OptionInheritCJ)
        AppendText(buffer, size, " matchCJ=Y");
    AppendFlagAttribute(buffer, size, "ditto", spec->optionByte, 4);
    AppendFlagAttribute(buffer, size, "disc", spec->optionByte, 6);
    return buffer;
}
