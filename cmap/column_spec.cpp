// column_spec.cpp: the item settings of the Lexicon and the Structary:
// made from a window's masks, copied, freed, its masks read back, its codes
// decoded and its item query with the two prepared forms.
#include "cmap/column_spec.h"

#include "core/pool.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "corpus/tree_node.h"
#include "corpus/word_record.h"
#include "query/fragment_prep.h"
#include "query/node_spec.h"
#include "query/wild_prop.h"
#include "query/word_pattern.h"

#include <algorithm>
#include <cstring>

// Keeps a window's choices as three zero-ended code lists and one item query. NewColumnSpec and
// CopyColumnSpec set the capacity first, then fill the lists and pass the query to SetColumnQuery,
// which owns it from then on and makes the two prepared forms. Class and letter codes are worked
// out from the grammar's current counts at each call, so a list keeps its meaning only while those
// counts stay the same. FreeColumnSpec releases what the settings own.
void* ColumnSpec::operator new(std::size_t size) noexcept { return PoolAlloc(size); }
void ColumnSpec::operator delete(void* block) noexcept { FreeBlock(block); }

int SpecClassCount() { return std::max(ClassCount, 0); }

int SpecSlotCount()
{
    int most = 0;
    // Null categories are skipped, and a grammar without categories gives 0, so no code then
    // decodes as a slot.
    for (int i = 0; CategoryArray && i < CategoryCount; ++i)
        if (CategoryArray[i])
            most = std::max(most, CategoryArray[i]->SlotCount());
    return most;
}

int SpecLetterLimit()
{
    // The letter codes must stay above 0 and below the feature classes.
    const int room = (128 - SpecClassCount() - 1) / 2;
    // With 5 classes the room is (128 - 5 - 1) / 2 = 61. A word length limit of 20 stays 20 and
    // puts the base at 103, so letter codes run from 83 to 122 and classes start at 123. A limit
    // of 100 is cut to 61, and the lowest letter code is then 1.
    return std::clamp(WordLengthLimit, 1, std::max(room, 1));
}

int LetterCodeBase() { return 128 - SpecClassCount() - SpecLetterLimit(); }

std::int32_t LetterPositionCode(int position) { return LetterCodeBase() + position; }

SpecCodeMeaning DecodeSpecCode(std::int32_t code)
{
    const int n = SpecClassCount();
    const int limit = SpecLetterLimit();
    const int base = LetterCodeBase();
    // The slot range ends with the largest category's slot count; a code above it matches none of
    // the later tests and comes out as None.
    if (code >= SpecCodeFirstSlot && code < SpecCodeFirstSlot + SpecSlotCount())
        return {SpecCodeKind::Slot, code - SpecCodeFirstSlot};
    switch (code) {
        case SpecCodeFunction: return {SpecCodeKind::Function, 0};
        case SpecCodeCategory: return {SpecCodeKind::Category, 0};
        case SpecCodeFeatures: return {SpecCodeKind::Features, 0};
        default: break;
    }
    if (code >= 128 - n && code < 128)
        return {SpecCodeKind::FeatureClass, code - (128 - n)};
    if (code >= base - limit && code < base + limit)
        return {SpecCodeKind::Letter, code - base};
    return {};
}

std::int32_t* GetColumnSpecArray(ColumnSpec* spec, int i)
{
    if (!spec || i < 0 || i > 2)
        return nullptr;
    if (!spec->arrays[i]) {
        // One slot beyond the capacity keeps the terminator of a full array.
        const std::size_t bytes = static_cast<std::size_t>(spec->capacity + 1) * sizeof(std::int32_t);
        spec->arrays[i] = static_cast<std::int32_t*>(PoolAlloc(bytes));
        if (spec->arrays[i])
            std::memset(spec->arrays[i], 0, bytes);
    }
    return spec->arrays[i];
}

int ColumnSpecArrayLength(const ColumnSpec* spec, int i)
{
    if (!spec || i < 0 || i > 2 || !spec->arrays[i])
        return 0;
    int n = 0;
    while (n < spec->capacity && spec->arrays[i][n])
        ++n;
    return n;
}

bool AppendColumnSpecCode(ColumnSpec* spec, int i, std::int32_t code)
{
    std::int32_t* codes = GetColumnSpecArray(spec, i);
    // A 0 would end the list, so it is refused. A code already in the list counts as success and
    // keeps its place.
    if (!codes || code == 0)
        return false;
    const int n = ColumnSpecArrayLength(spec, i);
    if (std::find(codes, codes + n, code) != codes + n)
        return true;
    if (n >= spec->capacity)
        return false;
    codes[n] = code;
    // n is below the capacity here, so n + 1 is at most the extra slot.
    codes[n + 1] = 0;
    return true;
}

namespace {

int capacity_for(bool lexicon)
{
    // Room for slots, classes, the three codes function, category and features, and in the Lexicon
    // the letter positions. With 4 slots, 5 classes and a letter limit of 20 this gives 12 for the
    // Structary and 53 for the Lexicon.
    return SpecSlotCount() + SpecClassCount() + 3 + (lexicon ? 2 * SpecLetterLimit() + 1 : 0);
}

void free_query(TreeNode*& node)
{
    if (node)
        TreeNode::DeleteTree(node);
    node = nullptr;
}

} // namespace

ColumnSpec* NewColumnSpec(bool lexicon, std::uint32_t firstMask, std::uint32_t secondMask)
{
    auto* spec = new ColumnSpec;
    // The class's operator new is noexcept, so a failed allocation gives null here and the
    // constructor does not run.
    if (!spec)
        return nullptr;
    spec->lexicon = lexicon ? 1 : 0;
    // GetColumnSpecArray sizes an array by the capacity, so this must be set before the first
    // array is made.
    spec->capacity = capacity_for(lexicon);
    TreeNode* query = TreeNode::NewCleared();
    if (query)
        query->ParseFragmentLine("", true);
    SetColumnQuery(spec, query);
    GetColumnSpecArray(spec, SpecReveal);
    // Bits 0-4 reveal the first five feature classes; 5-7 function, category
    // and slots, however many classes the grammar has.
    const int n = SpecClassCount();
    // With 5 classes a first mask of 452 (bits 2, 6, 7 and 8) adds 125 here and 129 below. Bit 7
    // adds nothing, as the slots come from the second mask.
    for (int bit = 0; bit < 5 && bit < n; ++bit)
        if (firstMask & (1u << bit))
            AppendColumnSpecCode(spec, SpecReveal, 128 - n + bit);
    if (firstMask & (1u << FirstMaskFunctionBit))
        AppendColumnSpecCode(spec, SpecReveal, SpecCodeFunction);
    if (firstMask & (1u << FirstMaskCategoryBit))
        AppendColumnSpecCode(spec, SpecReveal, SpecCodeCategory);
    const int m = SpecSlotCount();
    for (int k = 0; k < m && k < 32; ++k)
        if (secondMask & (1u << k))
            AppendColumnSpecCode(spec, SpecReveal, SpecCodeFirstSlot + k);
    return spec;
}

ColumnSpec* CopyColumnSpec(const ColumnSpec* source)
{
    if (!source)
        return nullptr;
    auto* spec = new ColumnSpec;
    if (!spec)
        return nullptr;
    spec->lexicon = source->lexicon;
    // The capacity follows the grammar as it is now; the loop below drops codes that no longer
    // fit. The search texts and the two flags are not copied.
    spec->capacity = capacity_for(source->lexicon != 0);
    for (int i = 0; i < 3; ++i) {
        if (!source->arrays[i])
            continue;
        std::int32_t* codes = GetColumnSpecArray(spec, i);
        for (int k = 0; codes && k < source->capacity && k < spec->capacity && source->arrays[i][k]; ++k)
            codes[k] = source->arrays[i][k];
    }
    TreeNode* query = nullptr;
    if (source->itemQuery) {
        query = TreeNode::NewCleared();
        if (query)
            query->CopySubtree(source->itemQuery, nullptr);
    }
    // The prepared forms are not copied: SetColumnQuery makes them from the new query.
    SetColumnQuery(spec, query);
    return spec;
}

void FreeColumnSpec(ColumnSpec* spec)
{
    if (!spec)
        return;
    for (std::int32_t*& codes : spec->arrays) {
        FreeBlock(codes);
        codes = nullptr;
    }
    free_query(spec->itemQuery);
    free_query(spec->indexForm);
    free_query(spec->matchingForm);
    delete spec;
}

std::uint32_t ColumnSpecMasks(const ColumnSpec* spec, std::uint32_t& secondMask)
{
    secondMask = 0;
    std::uint32_t first = 0;
    const int m = SpecSlotCount();
    int slots = 0;
    for (int k = 0; spec && k < ColumnSpecArrayLength(spec, SpecReveal); ++k) {
        const SpecCodeMeaning meaning = DecodeSpecCode(spec->arrays[SpecReveal][k]);
        switch (meaning.kind) {
            case SpecCodeKind::FeatureClass:
                // Only the first five classes have a mask bit; a later class is known from the
                // list alone.
                if (meaning.value < 5)
                    first |= 1u << meaning.value;
                break;
            case SpecCodeKind::Function: first |= 1u << FirstMaskFunctionBit; break;
            case SpecCodeKind::Category: first |= 1u << FirstMaskCategoryBit; break;
            case SpecCodeKind::Slot:
                first |= 1u << FirstMaskSlotsBit;
                if (meaning.value < 32 && !(secondMask & (1u << meaning.value))) {
                    secondMask |= 1u << meaning.value;
                    ++slots;
                }
                break;
            default: break;
        }
    }
    // With 3 slots all revealed, the mask 7 becomes 0xFFFFFFFF. A slot counts once and only below
    // index 32, so a grammar with more than 32 slots keeps its separate bits.
    if (m > 0 && slots >= m)
        secondMask = ~0u;
    return first;
}

namespace {

// Node logic that says something: an operator with operands, or a leaf with
// a pattern or a set (an empty fragment line leaves a bare, empty leaf).
bool has_node_logic(const TreeNode* query)
{
    const WILD_PROP* logic = query && query->spec ? query->spec->logic : nullptr;
    return logic && (logic->firstChild || logic->pattern || logic->functions || logic->categories ||
                     logic->features || logic->combinationSet);
}

} // namespace

bool ColumnQueryHasLogic(const ColumnSpec* spec) { return spec && has_node_logic(spec->itemQuery); }

bool ColumnQueryIsEmpty(const ColumnSpec* spec)
{
    // A word with empty text counts as no word, while "*" counts as one.
    return !spec || !spec->itemQuery ||
           (!has_node_logic(spec->itemQuery) &&
            !(spec->itemQuery->word && spec->itemQuery->word->text && spec->itemQuery->word->text[0]));
}

void SetColumnQuery(ColumnSpec* spec, TreeNode* query)
{
    if (!spec)
        return;
    // The old trees are freed first, so `query` must not be the tree the settings already hold. A
    // null query leaves all three empty.
    free_query(spec->itemQuery);
    free_query(spec->indexForm);
    free_query(spec->matchingForm);
    if (!query)
        return;
    // A Lexicon item with node logic always names a word: "*" when none.
    if (spec->lexicon && has_node_logic(query)) {
        if (!query->word) {
            query->word = NewWordRecord();
            if (query->word) {
                InitWordFromText(query->word, "*", query, nullptr);
                NormaliseWord(query->word);
                CompileWordPattern(query->word);
            }
        }
    }
    // The word has to be in place by now, since both forms stem from this tree: the index form is
    // made from the query and the matching form from the index form.
    spec->itemQuery = query;
    spec->indexForm = CopyFragmentForSearch(query);
    spec->matchingForm = spec->indexForm ? CopyFragmentForSearch(spec->indexForm) : nullptr;
}

std::uint32_t ItemLabelMask(std::uint32_t firstMask)
{
    // Bits 5-7 are the label options 32, 64 and 128 (function, category, slots).
    return firstMask & 0xFF;
}
