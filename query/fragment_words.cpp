// fragment_words.cpp: fragment words against corpus words, their candidate
// lists, the builder's word links and the letter queries.
#include "query/fragment_words.h"

#include "core/abstree.h"
#include "core/charset.h"
#include "core/charset_compare.h"
#include "core/charset_marks.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "corpus/services.h"
#include "corpus/term_lists.h"
#include "corpus/tree_node.h"
#include "corpus/word_record.h"
#include "query/matcher_state.h"
#include "query/node_spec.h"
#include "query/set_form.h"
#include "query/symbol_modes.h"
#include "query/tree_stage.h"
#include "query/wild_prop.h"
#include "query/word_pattern.h"

#include <cctype>
#include <vector>

namespace {

// Decides which words of a corpus sentence each fragment word may stand for, and keeps the answer
// as a list of cells on the fragment word. CollectWordCandidates fills that list, and the three
// pruning functions shorten it in place through filter_word_cells. The links tested between
// neighbouring words are read from the leaf's NodeSpec, where the SetWordLinkKinds functions write
// them, so links must be set before that pruning. Text is compared by match_plain_word where it
// can decide and by MatchWordText otherwise. Separately, MakeLetterQuery builds a fragment node
// with one alternative per term beginning with a letter.
std::uint8_t next_word_link(const WordRecord* word)
{
    const NodeSpec* spec = word && word->leaf ? word->leaf->spec : nullptr;
    return spec ? spec->wordByte & WordNextMask : WordNextUnknown;
}

// Compares record addresses, not text, so two occurrences of one spelling in a sentence stay
// distinct.
bool in_list(const MatchCandidate* list, const WordRecord* word)
{
    for (; list; list = list->next)
        if (list->word == word)
            return true;
    return false;
}

// Drops the cells the test rejects and repairs the tail; the remaining list.
template <typename Keep>
MatchCandidate* filter_word_cells(WordRecord* fragmentWord, Keep keep)
{
    // link is the address of the pointer leading to the current cell: first the list head, then
    // the next field of the last kept cell. Removing the first cell therefore needs no special
    // case. The tail follows link and ends where AddWordCandidate must append, at the head when no
    // cell is left.
    MatchCandidate** link = &fragmentWord->candidates;
    fragmentWord->candidatesTail = link;
    while (MatchCandidate* cell = *link) {
        if (keep(cell)) {
            link = &cell->next;
            fragmentWord->candidatesTail = link;
            continue;
        }
        // link stays where it is after a removal, so the cell that moves up behind it is tested
        // next. The list must bypass the cell before the delete.
        ++PrunedCellCount;
        *link = cell->next;
        cell->next = nullptr;
        delete cell;
    }
    return fragmentWord->candidates;
}

// Goes by searched material, not by kept words; a word without a leaf never counts.
bool some_earlier_word_searched(const WordRecord* word)
{
    for (const WordRecord* w = word->previous; w; w = w->previous)
        if (w->leaf && NodeMaterialSearched(w->leaf))
            return true;
    return false;
}

bool some_later_word_searched(const WordRecord* word)
{
    for (const WordRecord* w = word->next; w; w = w->next)
        if (w->leaf && NodeMaterialSearched(w->leaf))
            return true;
    return false;
}

// Whether the cell's word stands where the link c asks against the other
// fragment word's candidates; `before` tells whether that word comes first.
bool word_link_allows(std::uint8_t c, const MatchCandidate* other, const WordRecord* x, bool otherBefore)
{
    // The walks start at a neighbour, so x is never taken for its own partner. With link 1 and the
    // other word first, a sixth word x passes when one of the first five words is in the other
    // list. Links 2 and 3 look both ways and so ignore otherBefore.
    const WordRecord* back = x->previous;
    const WordRecord* ahead = x->next;
    switch (c) {
        case 0:
            return otherBefore ? PrevKeptWordInCellList(other, back) : NextKeptWordInCellList(other, ahead);
        case 1:
            return otherBefore ? PrecedingWordInCellList(other, back) : FollowingWordInCellList(other, ahead);
        case 2: return PrevKeptWordInCellList(other, back) || NextKeptWordInCellList(other, ahead);
        case 3: return PrecedingWordInCellList(other, back) || FollowingWordInCellList(other, ahead);
        default: return true;
    }
}

// Most corpus words are short runs of bytes below 128 without an escape
// byte: their codes are their bytes, no accent folds and case folds only
// A to Z, and they have no break points to split at. Such a word is
// matched here in one pass, on the stack, exactly as MatchWordText matches
// it; false (nothing decided) for any other text.
constexpr std::size_t kPlainWordCodes = 64;

// The literal of a pattern that is one whole word and nothing else: a run of
// single alternatives, none negated, down to a leaf whose pattern is one
// segment with neither wildcard part nor set. MatchPattern accepts exactly
// the subject equal to it. None for any other pattern.
const PatternSegment* whole_word_literal(const WILD_PROP* pattern)
{
    const ABSTREE* node = pattern;
    // A chain of more than 64 levels answers none, which only costs the shortcut: the caller goes
    // on to evaluate the whole pattern.
    for (int depth = 0; node && depth < 64; ++depth) {
        const WILD_PROP* w = static_cast<const WILD_PROP*>(node);
        if (w->nextSibling || (w->flags & PropNegated))
            return nullptr;
        if (!w->firstChild) {
            const PatternSegment* s = w->pattern;
            // A null literal is accepted only with length 0, a pattern that equals just the empty
            // word.
            return s && s->count == 0 && !s->next && !s->set && (s->literal || s->literalLength == 0)
                       ? s
                       : nullptr;
        }
        node = w->firstChild;
    }
    return nullptr;
}

// What MatchWordText leaves: lexical mode (already so when its flag says so).
void enter_lexical_mode()
{
    if (!SymbolModeLexical)
        SetSymbolMode(true, 0);
}

// The return value says whether the word was decided here, and matched is written only when it is
// true. On false the caller must still run the full match; the symbol mode has not been touched by
// then.
bool match_plain_word(const WILD_PROP* pattern, const char* text, bool& matched)
{
    if (!text)
        return false;
    const bool foldCase = !(ComparisonOptions & CaseMatters);
    const auto fold = [foldCase](unsigned char c) -> CharCode {
        // Codes are folded to lower case, so 'Q' (81) becomes 'q' (113). The pattern's literal is
        // compared as it stands and is not folded here.
        return foldCase && c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    };
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    if (const PatternSegment* word = whole_word_literal(pattern)) {
        // Equal to the literal, code by code; past the first difference the
        // rest is only read to see that it is plain. No codes are kept, so
        // a word of any length is taken.
        const auto length = static_cast<std::size_t>(word->literalLength);
        const unsigned char* p = bytes;
        std::size_t n = 0;
        // The length test comes first so that literal[n] is never read past its end. With the
        // literal "cat" and the text "cats", the loop stops at n = 3 on the 's'; text is left
        // over, so the word is decided as unequal.
        for (; *p && *p < 128 && *p != EscapeByte; ++p, ++n)
            if (n >= length || fold(*p) != word->literal[n])
                break;
        const bool equal = !*p && n == length;
        // A byte of 128 or more, or an escape byte, anywhere in the rest still hands the word back
        // undecided, even though a difference was already found: such a text may fold or split
        // into something that matches.
        for (; *p; ++p)
            if (*p >= 128 || *p == EscapeByte)
                return false;
        enter_lexical_mode();
        matched = equal;
        return true;
    }
    CharCode codes[kPlainWordCodes];
    std::size_t n = 0;
    for (const unsigned char* p = bytes; *p; ++p) {
        const unsigned char c = *p;
        // One place is held back for the closing 0, so at most 63 codes fit and a 64th byte leaves
        // the word undecided.
        if (c >= 128 || c == EscapeByte || n + 1 >= kPlainWordCodes)
            return false;
        codes[n++] = fold(c);
    }
    codes[n] = 0;
    enter_lexical_mode();
    matched = EvaluateWildTree(pattern, codes, static_cast<int>(n));
    return true;
}

// The two names are held to different rules: for 'N' a long name "Noun" or an identifier "noun"
// qualifies, while for 'n' the long name "Noun" does not.
bool begins_with_letter(const EL* term, char letter)
{
    if (term->longName && term->longName[0] == letter)
        return true;
    // The cast matters because tolower is undefined for negative values other than EOF, which a
    // signed char above 127 would give.
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    return term->identifier[0] != '\0' && term->identifier[0] == lower;
}

} // namespace

bool WordTextMatches(const WordRecord* fragmentWord, const WordRecord* corpusWord)
{
    // A fragment word without a pattern puts no condition on the text, so the corpus text is not
    // even looked at.
    if (!fragmentWord->pattern)
        return true;
    bool matched = false;
    if (match_plain_word(fragmentWord->pattern, corpusWord->text, matched))
        return matched;
    int count = 0;
    char** spellings = SplitAtBreaks(corpusWord->text, &count);
    // Without a list of spellings the text is matched whole.
    if (!spellings)
        return MatchWordText(fragmentWord->pattern, corpusWord->text);
    // One accepted spelling is enough. The loop ends through its condition rather than a return,
    // so the spellings are freed on both outcomes.
    for (int i = 0; i < count && !matched; ++i)
        matched = MatchWordText(fragmentWord->pattern, spellings[i]);
    FreeBreakSpellings(spellings, count);
    return matched;
}

// The cheap exits come in order: text first, then the position bits, which need a leaf with a
// spec. Each set bit is a further condition, so a word must satisfy all of them together.
bool WordFitsFragmentWord(const WordRecord* fragmentWord, const WordRecord* corpusWord)
{
    if (fragmentWord->text && !WordTextMatches(fragmentWord, corpusWord))
        return false;
    const NodeSpec* spec = fragmentWord->leaf ? fragmentWord->leaf->spec : nullptr;
    if (!spec)
        return true;
    const std::uint8_t bits = spec->wordByte;
    // Earlier words that are not kept do not spoil being first: if only the opening word of a
    // sentence is not kept, the second word still passes WordFirst.
    if ((bits & WordFirst) && corpusWord->previous)
        for (const WordRecord* w = corpusWord->previous; w; w = w->previous)
            if (IsKeptWord(w))
                return false;
    if ((bits & WordNotFirst) && !some_earlier_word_searched(corpusWord))
        return false;
    if ((bits & WordLast) && corpusWord->next)
        for (const WordRecord* w = corpusWord->next; w; w = w->next)
            if (IsKeptWord(w))
                return false;
    if ((bits & WordNotLast) && !some_later_word_searched(corpusWord))
        return false;
    return true;
}

// The stop word is returned even when it is not kept, so a caller that passes one must compare the
// result with it. A null stop matches nothing, and a null word gives null.
WordRecord* PrevKeptWord(const WordRecord* word, const WordRecord* stop)
{
    for (WordRecord* w = word ? word->previous : nullptr; w; w = w->previous)
        if (w == stop || IsKeptWord(w))
            return w;
    return nullptr;
}

WordRecord* NextKeptWord(const WordRecord* word, const WordRecord* stop)
{
    for (WordRecord* w = word ? word->next : nullptr; w; w = w->next)
        if (w == stop || IsKeptWord(w))
            return w;
    return nullptr;
}

bool AddWordCandidate(WordRecord* fragmentWord, WordRecord* corpusWord)
{
    auto* cell = new MatchCandidate;
    if (!cell)
        return false;
    cell->word = corpusWord;
    // candidatesTail holds the address of the link to fill, not a cell. It may still be null on a
    // record that has had no list, and then starts at the head.
    if (!fragmentWord->candidatesTail)
        fragmentWord->candidatesTail = &fragmentWord->candidates;
    // Moves past cells linked in behind the recorded tail; writing at a stale tail would cut them
    // off.
    while (*fragmentWord->candidatesTail)
        fragmentWord->candidatesTail = &(*fragmentWord->candidatesTail)->next;
    *fragmentWord->candidatesTail = cell;
    fragmentWord->candidatesTail = &cell->next;
    return true;
}

void ClearWordCandidates(WordRecord* fragmentWord)
{
    FreeMatchCandidates(fragmentWord->candidates);
    fragmentWord->candidates = nullptr;
    // The old tail pointed into a cell that has just been freed, so it must go back to the head
    // before the next append.
    fragmentWord->candidatesTail = &fragmentWord->candidates;
}

// Appends to whatever the list already holds, so a fresh collection needs ClearWordCandidates
// first.
MatchCandidate* CollectWordCandidates(WordRecord* firstCorpusWord, WordRecord* fragmentWord)
{
    const NodeSpec* spec = fragmentWord->leaf ? fragmentWord->leaf->spec : nullptr;
    // The node candidates already name the leaves, so their words are taken directly, in the order
    // of that list, and this path runs no word test of its own. Node candidates without a word are
    // skipped.
    if (spec && (spec->structureByte & StructLeaf) && spec->candidates) {
        for (const MatchCandidate* cell = spec->candidates; cell; cell = cell->next)
            if (cell->node && cell->node->word)
                AddWordCandidate(fragmentWord, cell->node->word);
        return fragmentWord->candidates;
    }
    for (WordRecord* word = firstCorpusWord; word; word = word->next)
        if (WordFitsFragmentWord(fragmentWord, word))
            AddWordCandidate(fragmentWord, word);
    return fragmentWord->candidates;
}

// Marking the nodes first makes each cell's test a look at a bit instead of a search of the node
// list. PruneMarkBit must be clear throughout the corpus tree on entry and is cleared again before
// returning; a mark left behind would let wrong words through the next pruning. With no node
// candidates nothing is marked and every cell goes.
MatchCandidate* PruneWordCandidates(WordRecord* fragmentWord)
{
    const NodeSpec* spec = fragmentWord->leaf ? fragmentWord->leaf->spec : nullptr;
    if (!spec)
        return fragmentWord->candidates;
    const bool leafRequired = spec->structureByte & StructLeaf;
    const MatchCandidate* nodes = spec->candidates;
    // The node candidates carry the pruning mark while the words are tested:
    // a leaf (or an ancestor) is one of them when it carries the mark.
    for (const MatchCandidate* n = nodes; n; n = n->next)
        if (n->node)
            n->node->matchMask |= PruneMarkBit;
    MatchCandidate* kept = filter_word_cells(fragmentWord, [&](const MatchCandidate* cell) {
        const TreeNode* leaf = cell->word ? cell->word->leaf : nullptr;
        if (!leaf)
            return false;
        if (leafRequired)
            return (leaf->matchMask & PruneMarkBit) != 0;
        // Begins at the leaf itself, then climbs to the root. If a phrase over words 3 to 5 is a
        // candidate, the leaf of word 4 reaches its mark and the cell stays.
        for (const TreeNode* node = leaf; node; node = node->parent)
            if (node->matchMask & PruneMarkBit)
                return true;
        return false;
    });
    for (const MatchCandidate* n = nodes; n; n = n->next)
        if (n->node)
            n->node->matchMask &= ~PruneMarkBit;
    return kept;
}

// The link is stored on the earlier word, so it is read from the previous fragment word here. The
// result reflects that word's list as it is now: if it shrinks later, this must run again. An
// empty previous list drops every cell under links 0 to 3.
MatchCandidate* PruneCandidatesByPreviousWord(WordRecord* fragmentWord)
{
    const WordRecord* previous = fragmentWord->previous;
    if (!previous || !previous->leaf || !previous->leaf->spec)
        return fragmentWord->candidates;
    const std::uint8_t c = next_word_link(previous);
    if (c >= WordNextUnknown)
        return fragmentWord->candidates;
    const MatchCandidate* other = previous->candidates;
    return filter_word_cells(fragmentWord, [&](const MatchCandidate* cell) {
        return cell->word && word_link_allows(c, other, cell->word, true);
    });
}

// The mirror case: the link is the word's own, and the list it is tested against is the next
// word's.
MatchCandidate* PruneCandidatesByNextWord(WordRecord* fragmentWord)
{
    const WordRecord* next = fragmentWord->next;
    if (!next || !fragmentWord->leaf || !fragmentWord->leaf->spec)
        return fragmentWord->candidates;
    const std::uint8_t c = next_word_link(fragmentWord);
    if (c >= WordNextUnknown)
        return fragmentWord->candidates;
    const MatchCandidate* other = next->candidates;
    return filter_word_cells(fragmentWord, [&](const MatchCandidate* cell) {
        return cell->word && word_link_allows(c, other, cell->word, false);
    });
}

// The word passed in is itself tested, so callers looking for a strictly later word pass its
// successor.
bool FollowingWordInCellList(const MatchCandidate* list, const WordRecord* word)
{
    for (; word; word = word->next)
        if (in_list(list, word))
            return true;
    return false;
}

bool PrecedingWordInCellList(const MatchCandidate* list, const WordRecord* word)
{
    for (; word; word = word->previous)
        if (in_list(list, word))
            return true;
    return false;
}

// Membership is tested before keptness: a listed word counts even if it is not kept, while a kept
// word outside the list blocks everything beyond it.
bool NextKeptWordInCellList(const MatchCandidate* list, const WordRecord* word)
{
    for (; word; word = word->next) {
        if (in_list(list, word))
            return true;
        if (IsKeptWord(word))
            return false;
    }
    return false;
}

bool PrevKeptWordInCellList(const MatchCandidate* list, const WordRecord* word)
{
    for (; word; word = word->previous) {
        if (in_list(list, word))
            return true;
        if (IsKeptWord(word))
            return false;
    }
    return false;
}

void SetWordLinkKinds(WordRecord* firstWord, std::uint8_t link)
{
    for (WordRecord* word = firstWord; word; word = word->next) {
        NodeSpec* spec = word->leaf ? word->leaf->spec : nullptr;
        if (!spec)
            continue;
        // The link is masked so that it cannot spill into the first-word and last-word bits of the
        // same byte.
        spec->wordByte = static_cast<std::uint8_t>((spec->wordByte & ~WordNextMask) | (link & WordNextMask));
        spec->structureByte = static_cast<std::uint8_t>((spec->structureByte | StructLeaf) & ~StructNotLeaf);
    }
}

// The last word keeps its old link, since nothing follows it. Unlike SetWordLinkKinds, this leaves
// the structure bits alone.
void SetWordLinkKindsFromOptions(WordRecord* firstWord, std::uint32_t options)
{
    const bool inOrder = options & WordLinksInOrderOption;
    for (WordRecord* word = firstWord; word && word->next; word = word->next) {
        NodeSpec* spec = word->leaf ? word->leaf->spec : nullptr;
        if (!spec)
            continue;
        std::uint8_t link = inOrder ? 1 : WordNextUnknown;
        const NodeSpec* nextSpec = word->next->leaf ? word->next->leaf->spec : nullptr;
        // The mark must be on both neighbours; with only one of them marked, the pair stays at
        // link 1, in order but not necessarily adjacent.
        if (inOrder && nextSpec && (spec->linkByte & LinkSecondFocus) &&
            (nextSpec->linkByte & LinkSecondFocus))
            link = 0;
        spec->wordByte = static_cast<std::uint8_t>((spec->wordByte & ~WordNextMask) | link);
    }
}

int AddTermsByInitial(TreeNode* node, char letter, int kind, EL* const* terms, int count)
{
    if (!node || !node->spec || !node->spec->logic || !terms)
        return 0;
    WILD_PROP* logic = node->spec->logic;
    int added = 0;
    for (int i = 0; i < count; ++i) {
        // Null entries in the array are skipped, not taken as its end.
        EL* term = terms[i];
        if (!term || !begins_with_letter(term, letter))
            continue;
        auto* element = new WILD_PROP;
        if (!element)
            break;
        element->Reset();
        TermCell* cell = NewTermCell(term);
        if (!cell) {
            // The element is not attached to the logic yet, so it has to be deleted here;
            // alternatives added earlier remain and are counted.
            ABSTREE::DeleteTree(element);
            break;
        }
        switch (kind) {
            case LetterKindFunctions: element->functions = cell; break;
            case LetterKindCategories: element->categories = cell; break;
            default: element->features = cell; break;
        }
        ABSTREE::AppendChild(logic, element);
        ++added;
    }
    if (added)
        UpdateCompoundFlag(logic);
    return added;
}

// With Shift held only features are collected, whatever kinds holds. The node is handed to the
// caller, who must delete it.
TreeNode* MakeLetterQuery(char letter, int kinds)
{
    TreeNode* node = TreeNode::NewCleared();
    if (!node)
        return nullptr;
    node->ParseFragmentLine("", true);
    if (ShiftKeyDown()) {
        AddTermsByInitial(node, letter, LetterKindFeatures, FeatureArray, FeatureCount);
    } else {
        if (kinds & LetterKindFunctions)
            AddTermsByInitial(node, letter, LetterKindFunctions, FunctionArray, FunctionCount);
        if (kinds & LetterKindCategories) {
            // The copy yields the EL* elements that AddTermsByInitial takes. A null CategoryArray
            // counts as empty whatever CategoryCount says.
            std::vector<EL*> categories(CategoryArray, CategoryArray + (CategoryArray ? CategoryCount : 0));
            AddTermsByInitial(node, letter, LetterKindCategories, categories.data(),
                              static_cast<int>(categories.size()));
        }
    }
    // A node without alternatives would be a query that names no term, so it is deleted and null
    // is returned.
    if (!node->spec || !node->spec->logic || !node->spec->logic->firstChild) {
        TreeNode::DeleteTree(node);
        return nullptr;
    }
    return node;
}
