// label_text.cpp: label, feature and bracketed texts of nodes, the item text
// of the map windows, and the start tags and ids of mark-up elements.
#include "corpus/label_text.h"

#include "core/display_coding.h"
#include "core/scratch.h"
#include "corpus/feature_slots.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "corpus/markup_attributes.h"
#include "corpus/term_lists.h"
#include "corpus/tree_node.h"
#include "corpus/word_record.h"
#include "query/node_logic.h"
#include "query/node_spec.h"

#include <cstdio>
#include <cstring>
#include <string>

// Builds the texts of single nodes: label, features, bracketed subtree, map item and mark-up start
// tag. LabelText is the core; the bracketed and item texts call it and then adapt the bytes to the
// screen font, while the start tag takes the feature part directly. Several results live in the
// shared ScratchText, so a caller must use or copy one before the next call overwrites it.
// LabelText also composes in a static buffer, so it must not run on two threads at once.
const char* ExportIdPrefix = "";

namespace {

constexpr std::size_t kLabelBufferSize = 1000;

// The own screen font's glyphs.
constexpr char kOwnJoin = static_cast<char>(171);
// These glyphs are the plain characters with the high bit set: "<" is 60 and becomes 188, "{" is
// 123 and becomes 251.
constexpr char kOwnLess = static_cast<char>(188);
constexpr char kOwnGreater = static_cast<char>(190);
constexpr char kOwnQuestion = static_cast<char>(191);
constexpr char kOwnOpenBrace = static_cast<char>(251);
constexpr char kOwnCloseBrace = static_cast<char>(253);
constexpr char kOwnNotSign = static_cast<char>(128);

// Byte 172 (the not-sign) becomes the own font's 128, outside escape pairs.
void own_not_signs(char* text)
{
    for (char* p = text; *p; ++p) {
        if (*p == 27) {
            // An escape byte at the very end has no partner; stopping here keeps the loop from
            // stepping over the terminator.
            if (!*++p)
                break;
            continue;
        }
        if (static_cast<unsigned char>(*p) == 172)
            *p = kOwnNotSign;
    }
}

// The result is at most size - 1, even for a text without a terminator, so callers can subtract it
// and 1 from a nonzero size without wrapping.
std::size_t bounded_length(const char* text, std::size_t size) { return size ? strnlen(text, size - 1) : 0; }

} // namespace

void AppendLabelName(char* start, char*& end, std::size_t size, std::size_t& space, const char* name)
{
    if (!name)
        return;
    const std::size_t n = std::strlen(name) + 1;
    // `size` counts from `start`; the terminator needs one byte more.
    const std::size_t used = static_cast<std::size_t>(end - start);
    // The count n covers the separator and the name, so "sing" costs 5 and needs 6 bytes with the
    // terminator. A name that does not fit is left out whole, and a shorter one after it may still
    // go in.
    if (n > space || used + n + 1 > size)
        return;
    const char separator = end == start ? '(' : ',';
    *end++ = separator;
    std::memcpy(end, name, n - 1);
    end += n - 1;
    *end = '\0';
    space -= n;
}

// Position 2 of length 3 gives ":2/3"; a null record gives an empty text.
char* FormatDittoPart(const LinkRecord* record)
{
    ScratchText[0] = '\0';
    if (record && record->position != 0)
        std::snprintf(ScratchText, ScratchTextSize, ":%d/%d", record->position, record->length);
    return ScratchText;
}

// Appends to the text already in the buffer and returns the start of the new part, not of the
// buffer. Without a buffer it clears and uses ScratchText, so a caller that is composing there
// must pass a buffer of its own.
char* TreeNode::AppendFeatureText(char* buffer, std::size_t size, std::uint32_t mask, std::size_t space,
                                  std::uint32_t filter)
{
    if (!buffer) {
        buffer = ScratchText;
        size = ScratchTextSize;
        buffer[0] = '\0';
    }
    if (size == 0)
        return buffer;
    const std::size_t used = bounded_length(buffer, size);
    char* start = buffer + used;
    char* end = start;
    *end = '\0';
    // With size 10 and 3 bytes used, room is 6: "(abcd" and its terminator fill it, and ")" then
    // moves the terminator to the last byte, index 9.
    const std::size_t room = size - used - 1; // for ")" at the end
    CAT* category = CategoryTerm();
    if ((mask & LabelShowFeatures) && category && label) {
        int index = 0;
        for (int i = LabelFirstSlot; label[i] && index < category->SlotCount(); ++i, ++index) {
            if (label[i] == NoValueId)
                continue;
            // The filter has one bit per slot index. Slots from 32 on have no bit and show only
            // under AllSlots; testing the index first also avoids a shift by 32 or more.
            if (filter != AllSlots && (index >= 32 || !(filter & (1u << index))))
                continue;
            if (EL* feature = GetTermById(label[i], TermKindFeature))
                AppendLabelName(start, end, room, space, feature->identifier);
        }
    }
    if ((mask & LabelShowFeatures) && extraFeatures) {
        // The whole list goes in as a single name, so it is either written complete or dropped.
        char list[kLabelBufferSize] = "";
        FormatTermList(extraFeatures, list, sizeof list, sizeof list, false, false);
        if (list[0])
            AppendLabelName(start, end, room, space, list);
    }
    const std::uint32_t bits = FlagBits();
    // Mask bits 32, 64 and 128 serve twice: besides asking for function, category and features,
    // they let pseudo-features 5 to 7 through when the node's flag bits hold them.
    for (int i = 0; i < PseudoFeatureCount && i < 32 && PseudoFeatureArray; ++i) {
        const std::uint32_t value = 1u << i;
        if (!(mask & value) || !(bits & value))
            continue;
        std::string name = PseudoFeatureArray[i]->identifier;
        // The name is a copy, so the number can be added without changing the grammar's own term.
        if (value == LabelBitDiscontinuous && link)
            name += std::to_string(link->discontinuity);
        AppendLabelName(start, end, room, space, name.c_str());
    }
    if (end != start) {
        *end++ = ')';
        *end = '\0';
    }
    return start;
}

bool TreeNode::FeaturesToShow() const
{
    if ((FlagBits() & LabelBitIgnored) || link)
        return true;
    // Extra features are written too: left out, they would be lost whenever
    // the tree is saved.
    if (extraFeatures)
        return true;
    CAT* category = CategoryTerm();
    if (!category || !label)
        return false;
    // Bounded both by the 0 that ends the label and by the category's slot count, whichever comes
    // first.
    for (int i = LabelFirstSlot; label[i] && i < LabelFirstSlot + category->SlotCount(); ++i)
        if (label[i] != NoValueId)
            return true;
    return false;
}

char* TreeNode::LabelText(char* buffer, std::size_t size, std::uint32_t mask, std::size_t limit,
                          std::uint32_t filter)
{
    static char text[kLabelBufferSize];
    text[0] = '\0';
    // A node with a spec shows its logic instead of function, category and features.
    if (spec) {
        if (spec->optionByte & OptionInheritCJ)
            std::strcpy(text, "#");
        if (spec->logic) {
            std::size_t n = std::strlen(text);
            FormatNodeLogic(spec->logic, text + n, static_cast<unsigned>(sizeof text - n), 1000,
                            static_cast<int>(mask));
        }
    } else {
        if (mask & LabelShowFunction) {
            if (const char* name = FunctionName((mask & LabelGroupTopFunction) != 0))
                AppendText(text, sizeof text, name);
            // The constant holds several bits and any one of them brings the comma, even when
            // there was no function name to write.
            if (mask & LabelCommaAfterFunction)
                AppendText(text, sizeof text, ",");
        }
        if (mask & LabelShowCategory)
            if (const char* name = CategoryName())
                AppendText(text, sizeof text, name);
        AppendFeatureText(text, sizeof text, mask, sizeof text, filter);
    }
    if (!buffer || size == 0)
        return buffer;
    // Because a text over the limit leaves the buffer alone, callers clear it first; otherwise old
    // content would pass for the label.
    const std::size_t length = std::strlen(text);
    // A text longer than the limit is not copied: the caller's buffer stays as it was.
    if (length <= limit)
        std::snprintf(buffer, size, "%s", text);
    // The word is appended whether or not the label was copied, so the result can be longer than
    // the limit.
    if ((mask & LabelShowWord) && word && word->text) {
        const char* wordText = WordOutputText(word);
        std::string part = wordText;
        const std::size_t already = bounded_length(buffer, size);
        // With limit 20 and a label of 12 characters, "in spite of" makes 23 and is cut to
        // "in...". The space and braces are not counted, and a word without a space is never cut.
        if ((mask & LabelShortenWord) && part.find(' ') != std::string::npos &&
            part.size() + already > (limit > already ? limit : already))
            part = part.substr(0, part.find(' ')) + "...";
        AppendText(buffer, size, " {");
        AppendText(buffer, size, part.c_str());
        AppendText(buffer, size, "}");
    }
    return buffer;
}

char* TreeNode::LabelOrPropositionText(std::uint32_t mask, std::uint32_t filter)
{
    ScratchText[0] = '\0';
    if (spec) {
        if (spec->logic)
            FormatNodeLogic(spec->logic, ScratchText, ScratchTextSize, 2047, static_cast<int>(mask));
        return ScratchText;
    }
    const std::uint32_t parts = LabelShowFunction | LabelShowCategory | LabelShowFeatures;
    // The word and option bits are masked off here. The limit of 2047 never holds a text back, as
    // LabelText composes fewer than 1000 characters.
    if (mask & parts)
        LabelText(ScratchText, ScratchTextSize, mask & parts, 2047, filter);
    return ScratchText;
}

char* TreeNode::BracketedText(char* buffer, std::size_t size, std::size_t limit)
{
    if (!buffer || size == 0)
        return buffer;
    buffer[0] = '\0';
    LabelText(buffer, size, BracketedLabelMask, limit, AllSlots);
    // Done before the children are added; each child has already converted its own label in the
    // recursive call.
    own_not_signs(buffer);
    std::size_t length = bounded_length(buffer, size);
    // A label with its word can exceed the limit; the children are then left out altogether.
    if (!firstChild || length > limit)
        return buffer;
    AppendText(buffer, size, " (");
    bool first = true;
    for (TreeNode* child = firstChild; child; child = child->nextSibling) {
        length = bounded_length(buffer, size);
        if (length >= limit) {
            AppendText(buffer, size, "...");
            break;
        }
        std::string room(size, '\0');
        // The child gets only what remains: with limit 40 and 34 characters used, it may use 6.
        // The test above keeps this subtraction from wrapping.
        child->BracketedText(room.data(), room.size(), limit - length);
        const std::size_t n = std::strlen(room.c_str());
        if (!first)
            AppendText(buffer, size, " ");
        // A child whose label exceeded its limit and that has no word comes back empty. Any text
        // under four characters is taken as a sign that room has run out, and "..." replaces it
        // and the children after it.
        if (n < 4) {
            AppendText(buffer, size, "...");
            break;
        }
        AppendText(buffer, size, room.c_str());
        first = false;
    }
    AppendText(buffer, size, ")");
    return buffer;
}

char* TreeNode::ItemDisplayText(std::uint32_t mask, std::uint32_t filter)
{
    // Both display switches are global and stay at 0 after the call.
    DisplayPlainOutput = 0;
    DisplayLowerCase = 0;
    std::string out;
    if (word && word->text) {
        const char* text = WordOutputText(word);
        // A compound is put in braces so that its spaces do not make it look like several words.
        if (std::strchr(text, ' '))
            out = std::string(1, kOwnOpenBrace) + " " + text + " " + kOwnCloseBrace;
        else
            out = text;
        if (label || spec)
            out += kOwnJoin;
    }
    if (label || spec) {
        const std::size_t beforeLabel = out.size();
        out += kOwnLess;
        const std::uint32_t labelMask = mask & ~LabelShowWord;
        char text[kLabelBufferSize] = "";
        if (labelMask != 0)
            LabelText(text, sizeof text, labelMask, sizeof text - 1, filter);
        // For "dog" the join mark makes 4 bytes, so beforeLabel is 4 and resizing to 3 drops both
        // the join and the opening mark. Without a word, an empty label keeps its two marks.
        if (!text[0] && word && word->text) {
            // An empty label after a word takes the join mark back.
            out.resize(beforeLabel - 1);
        } else {
            // Must come before the high bits are set: a comma is 44 and becomes 172, the very byte
            // this call would turn into a not-sign.
            own_not_signs(text);
            for (char* p = text; *p; ++p)
                if (static_cast<unsigned char>(*p) >= 32 && static_cast<unsigned char>(*p) <= 127)
                    *p = static_cast<char>(*p | 128);
            out += text;
            out += kOwnGreater;
        }
    }
    if (out.empty())
        out = kOwnQuestion;
    std::snprintf(ScratchText, ScratchTextSize, "%s", out.c_str());
    return ScratchText;
}

// Prefix "S3" and number 7 give "S3T_7". With an attribute name the id is written as its value and
// the closing quote is added here; without one only the bare id is appended.
char* TreeNode::AppendNodeId(char* buffer, std::size_t size, const char* attribute) const
{
    char id[64];
    std::snprintf(id, sizeof id, "%sT_%d", ExportIdPrefix ? ExportIdPrefix : "", number);
    if (attribute)
        AppendAttribute(buffer, size, attribute);
    AppendText(buffer, size, id);
    if (attribute)
        AppendText(buffer, size, "'");
    return buffer;
}

// Leaves the start tag in ScratchText and returns the index of its name in ElementNames: 2 for a
// node with a spec, else 0.
int TreeNode::WriteElementHead()
{
    char* out = ScratchText;
    const std::size_t size = ScratchTextSize;
    const int element = spec ? 2 : 0;
    std::snprintf(out, size, "<%s", ElementNames[element]);
    if (const char* name = FunctionName(false)) {
        AppendText(out, size, " fun='");
        AppendText(out, size, name);
        AppendText(out, size, "'");
    }
    if (const char* name = CategoryName()) {
        AppendText(out, size, " cat='");
        AppendText(out, size, name);
        AppendText(out, size, "'");
    }
    bool slotSet = false;
    if (CAT* category = CategoryTerm(); category && label)
        for (int i = LabelFirstSlot; label[i] && i < LabelFirstSlot + category->SlotCount(); ++i)
            slotSet = slotSet || label[i] != NoValueId;
    if ((FlagBits() & LabelBitIgnored) || link || slotSet) {
        // A local buffer is needed because AppendFeatureText without one would clear ScratchText,
        // where the tag is being built.
        char features[kLabelBufferSize] = "";
        AppendFeatureText(features, sizeof features, ~0u, sizeof features, AllSlots);
        AppendText(out, size, " feats='");
        AppendText(out, size, features);
        AppendText(out, size, "'");
    }
    bool hasId = false;
    // The head of a linked group carries the id and the other members point to it through
    // "corresp". The flag hasId then stops a highlighted head from getting its id twice.
    if (link && link->head) {
        if (link->head == this)
            AppendNodeId(out, size, "id");
        else
            link->head->AppendNodeId(out, size, "corresp");
        hasId = link->head == this;
    }
    if (spec) {
        char id[64];
        std::snprintf(id, sizeof id, " id=QTF%d_%d", spec->number, number);
        AppendText(out, size, id);
        char attributes[ScratchWorkSize];
        WriteNodeSpecAttributes(spec, attributes, sizeof attributes, this);
        AppendText(out, size, attributes);
    } else if (highlight && !hasId) {
        AppendNodeId(out, size, "id");
    }
    AppendText(out, size, ">");
    return element;
}
