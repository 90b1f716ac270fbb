// label_codes.cpp: encoding and decoding compact label codes, the label hash,
// and the one class test the lower-casing of words needs.
#include "corpus/label_codes.h"

#include "core/errors.h"
#include "corpus/feature_slots.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "corpus/tree_node.h"
#include "corpus/word_class_ids.h"
#include "corpus/word_record.h"

#include <algorithm>
#include <cstring>

namespace {

// Turns the fields of a label into one byte each and back, so that a label can serve as a
// zero-terminated string key. Encoding and decoding share one pair of byte conversions and must be
// given the same withFunction, or the fields shift by one place. Decoding also rebuilds the node's
// word from the text after a word marker. The hash and the class test read the label's fields
// directly and do not use the codes.
constexpr unsigned char kUnsetCode = 33;
constexpr unsigned char kSpecial1Code = 34;
constexpr unsigned char kSpecial2Code = 31;
constexpr unsigned char kCode101 = 254;
constexpr unsigned char kFirstValueCode = 35;

// The slot of the category whose slot class has the class number, -1 when none.
int slot_of_class(const CAT* category, std::uint32_t classNumber)
{
    // The low seven bits of a cell's flag are the slot index; the first cell with the number wins.
    for (const TermCell* slot = category->slots().head; slot; slot = slot->next)
        if (slot->value && slot->value->number == classNumber)
            return slot->flag & 127;
    return -1;
}

int slot_of_feature(const CAT* category, std::uint32_t featureNumber)
{
    for (const TermCell* cell = category->features().head; cell; cell = cell->next)
        if (cell->value && cell->value->number == featureNumber)
            return cell->flag & 127;
    return -1;
}

} // namespace

// Value 1 gives 35 and 219 gives 253; 220 would give 254, the byte that stands for 101, so the
// range ends at 219. Zero is refused because a 0 byte would end the code.
unsigned char LabelCodeByte(std::uint32_t value)
{
    if (value == NoValueId)
        return kUnsetCode;
    if (value == SpecialId1)
        return kSpecial1Code;
    if (value == SpecialId2)
        return kSpecial2Code;
    if (value == 101)
        return kCode101;
    if (value == 0 || value > LargestCodedId)
        return 0;
    return static_cast<unsigned char>(value + 34);
}

std::uint32_t LabelCodeValue(unsigned char byte)
{
    switch (byte) {
        case kUnsetCode: return NoValueId;
        case kSpecial1Code: return SpecialId1;
        case kSpecial2Code: return SpecialId2;
        case kCode101: return 101;
        default: return byte >= 34 ? byte - 34u : 0u;
    }
}

const char* FindCodeMarker(const char* code)
{
    if (!code || !code[0] || !code[1])
        return nullptr;
    // The search starts at the third byte because an unset field is coded as 33 too. In "#!%!dog"
    // the second byte is an unset flag word and the fourth is the marker, so the result points at
    // "dog".
    for (const char* p = code + 2; *p; ++p) {
        if (*p == ' ')
            return nullptr;
        if (*p == '!')
            return p + 1;
    }
    return nullptr;
}

// Ids are term numbers plus 1, so a count is also the largest id. Features and slot classes share
// one range: 150 features and 69 classes reach 219 and pass, one more class fails.
bool CheckLabelCodeRange()
{
    // The term ids; a flag word too large for a code (a label holding more
    // than seven pseudo-features) is refused label by label.
    const long largest = std::max({static_cast<long>(FunctionCount), static_cast<long>(CategoryCount),
                                   static_cast<long>(FeatureCount) + ClassCount});
    if (largest <= static_cast<long>(LargestCodedId))
        return true;
    ShowErrorf("The grammar has term ids up to %ld; index keys hold ids up to 219 only, so labels with "
               "larger ids get no key",
               largest);
    return false;
}

// The buffer must hold a byte for each field and set slot plus the terminator; its size is not
// checked. A function or category the mask leaves out is written as unset, which keeps the later
// fields in place.
char* TreeNode::EncodeLabel(const NodeLabel* label, char* buffer, std::uint32_t mask, bool withFunction)
{
    if (!buffer)
        return buffer;
    buffer[0] = '\0';
    if (!label)
        return buffer;
    char* out = buffer;
    // Every byte is checked before anything is kept: a value that does not fit
    // leaves the buffer empty.
    auto put = [&out](std::uint32_t value) {
        unsigned char byte = LabelCodeByte(value);
        if (byte == 0)
            return false;
        *out++ = static_cast<char>(byte);
        return true;
    };
    bool fits = true;
    if (withFunction)
        fits = put((mask & 32) ? label[LabelFunctionField] : NoValueId);
    fits = fits && put((mask & 64) ? label[LabelCategoryField] : NoValueId);
    fits = fits && put(label[LabelFlagField]);
    // Unset slots leave no byte: a value alone tells DecodeLabel which slot of the category it
    // belongs to.
    if (fits && label[LabelCategoryField] != NoValueId && mask >= 128)
        for (int i = LabelFirstSlot; fits && label[i]; ++i)
            if (label[i] != NoValueId)
                fits = put(label[i]);
    *out = '\0';
    if (!fits)
        buffer[0] = '\0';
    return buffer;
}

int TreeNode::DecodeLabel(TreeNode* node, const char* code, bool withFunction)
{
    if (!node || !code || !*code)
        return 0;
    node->FreeExtraFeatures();
    node->CreateLabel();
    const auto* p = reinterpret_cast<const unsigned char*>(code);
    std::uint32_t function = NoValueId;
    if (withFunction && *p)
        function = LabelCodeValue(*p++);
    std::uint32_t category = *p ? LabelCodeValue(*p++) : NoValueId;
    CAT* categoryTerm = GetCategoryById(category);
    node->SetCategory(categoryTerm, category);
    if (!node->label)
        return 1;
    // The label is rebuilt: slots the code does not name stay unset.
    for (int i = LabelFirstSlot; node->label[i]; ++i)
        node->label[i] = NoValueId;
    node->label[LabelFunctionField] = function;
    if (*p)
        node->label[LabelFlagField] = LabelCodeValue(*p++);
    // Stops at the first byte below 35, so at a marker, a line feed or the terminator. The flag
    // word must be consumed before this, since an unset one is 33 and would pass for the marker.
    for (; *p >= kFirstValueCode; ++p) {
        const std::uint32_t value = LabelCodeValue(*p);
        if (!categoryTerm || value == 0)
            continue;
        int slot = -1;
        // Class numbers run on after the feature numbers: with 50 features, value 50 is feature
        // number 49 and value 51 is class number 50.
        if (value - 1 < static_cast<std::uint32_t>(FeatureCount))
            slot = slot_of_feature(categoryTerm, value - 1);
        else
            slot = slot_of_class(categoryTerm, value - 1);
        if (slot >= 0 && slot < categoryTerm->SlotCount())
            node->label[LabelFirstSlot + slot] = value;
    }
    const char* rest = nullptr;
    if (*p == '!')
        rest = reinterpret_cast<const char*>(p + 1);
    else if (*p == '\n')
        if (const char* mark = std::strchr(reinterpret_cast<const char*>(p), '!'))
            rest = mark + 1;
    if (rest) {
        // The old word is deleted only once a new record exists, so without one the node keeps its
        // word.
        if (WordRecord* word = NewWordRecord()) {
            DeleteWord(node->word);
            InitWordFromText(word, rest, node, nullptr);
            node->word = word;
        }
    }
    return 1;
}

std::uint32_t TreeNode::LabelHash(std::uint32_t multiplier, int firstIndex) const
{
    if (!label)
        return 0;
    std::uint32_t h = 0;
    const int length = NodeLabelLength(label);
    for (int i = std::max(firstIndex, 0); i < length; ++i) {
        if (i == LabelFlagField || label[i] == NoValueId)
            continue;
        // With multiplier 10, the values 3 and 5 give 2, then 2 * 10 - 1 + 5 = 24. Unset fields
        // are skipped without a trace, so the same values in other slots hash alike.
        h = h * multiplier - 1 + label[i];
    }
    return h;
}

bool TreeNode::IsProperOrAdjectiveClass() const
{
    if (!label)
        return false;
    const std::uint32_t category = label[LabelCategoryField];
    const WordClassIdTable& ids = WordClassIds;
    // An id of 0 in the table matches nothing, and the length is checked before the first slot is
    // read.
    if (ids.noun && category == ids.noun && ids.proper && NodeLabelLength(label) > LabelFirstSlot &&
        label[LabelFirstSlot] == ids.proper)
        return true;
    return (ids.nominalAdjective && category == ids.nominalAdjective) ||
           (ids.adjective && category == ids.adjective);
}
