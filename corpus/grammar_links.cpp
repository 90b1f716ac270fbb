// grammar_links.cpp: readers of the grammar files that link terms.
#include "corpus/grammar_links.h"

#include "core/data_file.h"
#include "core/errors.h"
#include "core/text_util.h"
#include "core/token_reader.h"
#include "corpus/grammar_messages.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "corpus/text_cursor_scope.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kLinkLineMost = 299;
constexpr std::size_t kLineMost = 999;
// Equals the number of characters FindTermByName compares, so cutting a longer name here does not
// change what it matches.
constexpr std::size_t kFeatLinkNameMost = 15;

void trim_trailing_blanks(char* text)
{
    std::size_t n = std::strlen(text);
    while (n > 0 && IsBlankChar(static_cast<unsigned char>(text[n - 1])))
        text[--n] = '\0';
}

// Hands each separator-delimited item of a held line (at most kLineMost
// bytes of it) to `each`, trailing blanks dropped; empty items are handed on
// too. True when the line was read to its end, false when `each` answered
// false to stop.
template <typename Each>
bool for_each_line_item(const char* text, Each each)
{
    char copy[kLineMost + 1];
    // strncpy writes no terminator when the text fills the limit, hence the explicit zero on the
    // next line.
    std::strncpy(copy, text, kLineMost);
    copy[kLineMost] = '\0';
    TextCursorScope scope;
    const char* cursor = copy;
    for (;;) {
        int delimiter = 0;
        char item[TokenBufferSize];
        std::strcpy(item, ReadTokenUntil(&cursor, DelimitSeparator, &delimiter));
        trim_trailing_blanks(item);
        if (!each(item))
            return false;
        // A delimiter of 0 means the text itself ended, so the item just handed on was the last
        // one. For "a, b" the first item comes with the comma and the second with 0.
        if (delimiter == 0)
            return true;
    }
}

// The name before ":" of an entry, blanks and line ends before it skipped,
// trailing blanks dropped. False at the end of the file.
bool read_entry_name(char* buffer, std::size_t size, std::size_t most)
{
    if (SkipBlanks() == -1)
        return false;
    ReadDelimited(buffer, size, ':', most);
    trim_trailing_blanks(buffer);
    return true;
}

void read_rest_of_line(char* buffer, std::size_t size, std::size_t most)
{
    ReadDelimited(buffer, size, '\n', most);
}

// Reads the "category: line" entries of the token stream, names cut to
// `name_most` bytes, and hands each known category with its line to `each`.
// An unknown category is reported with the message `unknown`; its whole line is
// still taken, so that the next entry starts on the next line.
template <typename Each>
void for_each_category_entry(std::size_t name_most, unsigned unknown, Each each)
{
    char name[kLineMost + 1];
    while (read_entry_name(name, sizeof name, name_most)) {
        char line[kLineMost + 1];
        read_rest_of_line(line, sizeof line, kLineMost);
        // The cast holds because the category list is made of CAT objects alone: its head is a new
        // CAT and CAT::CreateNew makes the rest.
        auto* category = static_cast<CAT*>(FindTermByName(CategoryList, name));
        if (!category) {
            ShowStringError(unknown, name);
            continue;
        }
        each(category, line);
    }
}

FCLASS* find_class_by_long_name(const char* name)
{
    for (EL* term = ClassList; term; term = term->next)
        if (term->longName && SameTextIgnoringCase(term->longName, name))
            return static_cast<FCLASS*>(term);
    return nullptr;
}

// Inserts the term into the list in the order of term numbers; false when it
// is there already (or no cell could be had).
bool insert_by_number(TermCellList& list, EL* term)
{
    TermCell* before = nullptr;
    TermCell* at = list.head;
    // Stops at the first cell whose number is not below the term's. Putting 5 into 3, 7, 9 leaves
    // `before` at 3 and `at` at 7.
    while (at && at->value->number < term->number) {
        before = at;
        at = at->next;
    }
    // Features have distinct numbers, so a term already in the list can only be the cell where the
    // search stopped.
    if (at && at->value == term)
        return false;
    auto* cell = new TermCell;
    if (!cell)
        return false;
    cell->value = term;
    cell->next = at;
    if (before)
        before->next = cell;
    else
        list.head = cell;
    // Without a following cell the new one is last, and in an empty list it is head and tail at
    // once.
    if (!at)
        list.tail = cell;
    ++list.count;
    return true;
}

// True for a part without members as well, so LinkNestedFeatureClasses leaves empty classes out
// before asking.
bool holds_all_members(const FCLASS* whole, const FCLASS* part)
{
    for (const TermCell* cell = part->members.head; cell; cell = cell->next)
        if (!whole->FindCell(cell->value, 0))
            return false;
    return true;
}

} // namespace

void ReadLinkFile(std::FILE* file)
{
    SetTokenStream(file);
    for (;;) {
        char name[TokenBufferSize];
        // The name is copied out of the reader because more of the stream is read while it is
        // still needed.
        std::strcpy(name, ReadStreamToken());
        if (name[0] == '\0')
            return;
        std::size_t n = std::strlen(name);
        if (name[n - 1] == ':')
            name[n - 1] = '\0';
        EL* function = FindTermByName(FunctionList, name);
        if (!function) {
            ShowStringError(StringLabelUnknown, name);
            continue;
        }
        char line[kLinkLineMost + 1];
        read_rest_of_line(line, sizeof line, kLinkLineMost);
        ParseLinkLine(function, line);
    }
}

void ParseLinkLine(EL* term, const char* text)
{
    if (!term || !text)
        return;
    char copy[kLineMost + 1];
    std::strncpy(copy, text, kLineMost);
    copy[kLineMost] = '\0';
    TextCursorScope scope;
    TokenPending = false;
    const char* cursor = copy;
    for (;;) {
        char name[TokenBufferSize];
        std::strcpy(name, ReadDataToken(&cursor));
        if (name[0] == '\0')
            return;
        // The comma is taken off before the mark is looked for, since the mark stands in front of
        // it: "CAT*," becomes "CAT*", then "CAT" with LinkFlagStar.
        std::size_t n = std::strlen(name);
        if (n > 0 && name[n - 1] == ',')
            name[--n] = '\0';
        std::uint8_t flag = 0;
        if (n > 0 && name[n - 1] == '*') {
            name[--n] = '\0';
            flag = LinkFlagStar;
        } else if (n > 0 && name[n - 1] == '!') {
            name[--n] = '\0';
            flag = LinkFlagAll;
        }
        // A token that was nothing but a comma or a mark names no term.
        if (n == 0)
            continue;
        // For a function these are the categories; for a category, the functions. Aliases match as
        // well as identifiers.
        EL* target = FindTermByName(term->LinkTargets(), name);
        if (!target) {
            ShowStringErrorWithSuffix(StringReferenceUnknownIn, name, term->identifier);
            continue;
        }
        if (TermCell* cell = term->AddLinkCell(target))
            cell->linkFlag = flag;
        // GetTermLinkStatus searches whichever side has fewer links, so LinkFlagAll has to stand
        // on both cells to give the same answer. The star makes no difference there and stays on
        // the term's own cell.
        if (TermCell* cell = target->AddLinkCell(term))
            cell->linkFlag = flag == LinkFlagAll ? LinkFlagAll : 0;
    }
}

void ReadCatFreqFile(std::FILE* file)
{
    SetTokenStream(file);
    char name[kLineMost + 1];
    while (read_entry_name(name, sizeof name, kLineMost)) {
        const char* count = ReadStreamToken();
        // The number has been taken from the stream before the lookup, so an unknown category is
        // passed over without a message and the next entry starts in the right place. Text that is
        // not a number gives frequency 0.
        if (EL* category = FindTermByName(CategoryList, name))
            static_cast<CAT*>(category)->frequency =
                static_cast<std::uint32_t>(std::strtoul(count, nullptr, 10));
    }
}

void ReadClassNameFile(std::FILE* file, int mode)
{
    SetTokenStream(file);
    for_each_category_entry(kLineMost, StringClassCategoryUnknown, [mode](CAT* category, const char* line) {
        if (mode == 0)
            ParseClassNameLine(category, line);
        else
            SetSlotCellFlags(category, line, SlotParseFilter);
    });
}

void ParseClassNameLine(CAT* category, const char* text)
{
    if (!category || !text)
        return;
    for_each_line_item(text, [category](const char* name) {
        if (name[0] == '\0')
            return true;
        FCLASS* feature_class = find_class_by_long_name(name);
        if (!feature_class) {
            // An unknown class makes no slot, so the classes after it move up by one slot index.
            ShowStringError(StringClassNameUnknown, name);
        } else if (category->SlotCount() >= MaxCategorySlots) {
            // With the limit of 127 the last slot index is 126, which stays below the
            // FeatureGroupStart bit of 128 that ParseFeatLinkLine puts in the same byte.
            ShowErrorf("Too many feature slots for category \"%s\".", category->identifier);
        } else {
            // Taken before the append, when the count is still the index of the slot about to be
            // made.
            int slot = category->SlotCount();
            if (TermCell* cell = category->slots().Append(feature_class))
                cell->flag = static_cast<std::uint8_t>(slot);
            if (category->SlotCount() > MaxSlotCount)
                MaxSlotCount = category->SlotCount();
            feature_class->AddLinkCell(category);
        }
        return true;
    });
}

void SetSlotCellFlags(CAT* category, const char* text, std::uint8_t flags)
{
    if (!category || !text)
        return;
    for_each_line_item(text, [category, flags](const char* name) {
        if (name[0] == '\0')
            return true;
        TermCell* found = nullptr;
        // The comparison is exact, case included, whereas the class names of classnam.dat are
        // matched ignoring case. Only slots of this category are searched, so a class that exists
        // but has no slot here is reported too.
        for (TermCell* cell = category->slots().head; cell && !found; cell = cell->next)
            if (cell->value->longName && std::strcmp(cell->value->longName, name) == 0)
                found = cell;
        // The bits are added to those already set, so repeating a name changes nothing.
        if (found)
            found->linkFlag |= flags;
        else
            ShowStringError(StringClassNameUnknown, name);
        return true;
    });
}

void ReadFeatLinkFile(std::FILE* file)
{
    SetTokenStream(file);
    for_each_category_entry(kFeatLinkNameMost, StringCategoryUnknown, ParseFeatLinkLine);
}

void ParseFeatLinkLine(CAT* category, const char* text)
{
    if (!category || !text)
        return;
    TermCell* slot = category->slots().head;
    if (!slot) {
        // Features need a slot to go in; classnam.dat gave this category none.
        ShowErrorf("Category \"%s\" has no feature slots.", category->identifier);
        return;
    }
    int slot_index = 0;
    bool new_group = false;
    // For "a, b, /, c, --, d" the flags come out as 0 for a and b, 128 for c (slot 0, new group)
    // and 1 for d (slot 1). The lambda changes `slot`, `slot_index` and `new_group` by reference,
    // and both `slot` and `whole_line` are used again after the loop.
    const bool whole_line = for_each_line_item(text, [&](const char* item) {
        if (std::strcmp(item, "--") == 0) {
            // A group mark does not carry over into the next slot.
            new_group = false;
            slot = slot->next;
            ++slot_index;
            return slot != nullptr; // past the last slot: the line ends here
        }
        if (std::strcmp(item, "/") == 0) {
            new_group = true;
        } else if (item[0] != '\0') {
            EL* feature = FindTermByName(FeatureList, item);
            if (!feature) {
                ShowStringErrorWithSuffix(StringFeatureUnknownIn, item, category->identifier);
            } else {
                auto* slot_class = static_cast<FCLASS*>(slot->value);
                if (TermCell* cell = category->features().Append(feature)) {
                    // The low seven bits hold the slot index and the top bit the group start: slot
                    // 2 with a new group gives 2 | 128 = 130.
                    cell->flag = static_cast<std::uint8_t>(slot_index | (new_group ? FeatureGroupStart : 0));
                    // Keeps only the low byte of the class number: class 300 is stored as 44, so
                    // the value alone does not identify a class once numbers pass 255.
                    cell->order = static_cast<std::uint8_t>(slot_class->number & 0xFF);
                }
                feature->AddLinkCell(category);
                // A class can fill slots of several categories, so its members gather from all of
                // their lines; a feature that is there already is not added twice.
                insert_by_number(slot_class->members, feature);
            }
            // "/" counts for the next name only, and is used up even if that name was unknown.
            new_group = false;
        }
        return true;
    });
    // The test of `whole_line` must come first: when the line was stopped at a "--" past the last
    // slot, `slot` is null. Otherwise a further slot means the line ended early, as when a
    // category of three slots has a single "--".
    if (whole_line && slot->next)
        ShowStringError(StringInsufficientFeatures, category->identifier);
}

void LinkNestedFeatureClasses()
{
    for (EL* x = ClassList; x; x = x->next) {
        auto* outer = static_cast<FCLASS*>(x);
        // An empty class would count as contained in every other class, so it is skipped here as
        // outer and below as inner.
        if (!outer->members.head)
            continue;
        for (EL* y = ClassList; y; y = y->next) {
            auto* inner = static_cast<FCLASS*>(y);
            if (inner == outer || !inner->members.head || !holds_all_members(outer, inner))
                continue;
            // With members {1,2,3} in X and {2,3} in Y, Y gets X with flag 0 and X gets Y with
            // flag 1. Two classes with equal members pass in both directions, so each then holds
            // the other twice, once with each flag.
            if (TermCell* cell = inner->related.Append(outer))
                cell->flag = 0;
            if (TermCell* cell = outer->related.Append(inner))
                cell->flag = 1;
        }
    }
}
