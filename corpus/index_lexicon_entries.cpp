// index_lexicon_entries.cpp: a word's entries in the top-tag and ditto
// indexes (see index_lexicon_entries.h).
#include "corpus/index_lexicon_entries.h"

#include "core/pool.h"
#include "corpus/corpus_index.h"
#include "corpus/index_entry.h"
#include "corpus/tree_node.h"
#include "corpus/word_record.h"

#include <cstring>
#include <string>
#include <vector>

CorpusIndex* TopTagDittoIndex = nullptr;

namespace {

// Key-match mode of a word's run: stop after the run of entries of the word.
constexpr int WordRunMode = 8;

const char* text_of(const WordRecord* word) { return word ? WordOutputText(word) : nullptr; }

// The entries of a ditto key, in slot order.
IndexEntry* ditto_entries(const std::string& words)
{
    // Two blanks stand where the label code of the stored keys is.
    std::string key("  !");
    key.append(words);
    return CollectMatchingEntries(TopTagDittoIndex, key.c_str(), 0);
}

void append(IndexEntry*& head, IndexEntry**& tail, IndexEntry* list)
{
    *tail = list;
    while (*tail)
        tail = &(*tail)->next;
    (void)head;
}

// The count kept in the first number of a top-tag entry, largest first.
int compare_count_descending(const void* a, const void* b)
{
    const IndexEntry* x = *static_cast<IndexEntry* const*>(a);
    const IndexEntry* y = *static_cast<IndexEntry* const*>(b);
    if (x->offsets[0] != y->offsets[0])
        return x->offsets[0] > y->offsets[0] ? -1 : 1;
    return 0;
}

int length_of(const IndexEntry* list)
{
    int n = 0;
    for (; list; list = list->next)
        ++n;
    return n;
}

} // namespace

IndexEntry* LookUpWordEntries(const WordRecord* word)
{
    const char* text = text_of(word);
    if (!TopTagIndex || !text || !*text)
        return nullptr;
    // A copy of the word on a leaf of its own: the lookup compiles the literal
    // word into the copy, never into the corpus tree's word.
    TreeNode* leaf = TreeNode::NewCleared();
    WordRecord* copy = leaf ? NewWordRecord() : nullptr;
    if (!copy) {
        TreeNode::DeleteTree(leaf);
        return nullptr;
    }
    const bool wild = std::strchr("*?~", word->text && *word->text ? *word->text : ' ') != nullptr;
    std::string literal = word->text ? word->text : text;
    if (wild)
        literal.insert(0, "^");
    InitWord(copy, literal.c_str(), word->sourceText ? word->sourceText : (wild ? word->text : nullptr),
             leaf);
    leaf->word = copy;
    CompileWordPattern(copy);
    IndexEntry* entries = CollectMatchingEntries(TopTagIndex, leaf, WordRunMode);
    TreeNode::DeleteTree(leaf);
    return entries;
}

IndexEntry* LookUpMultiWordEntries(const WordRecord* word)
{
    const char* text = text_of(word);
    if (!TopTagDittoIndex || !text || !*text)
        return nullptr;
    std::vector<IndexEntry*> series[2]; // forward, backward; slot k - 1 for k words
    for (int s = 0; s < 2; ++s) {
        const bool backwards = s == 1;
        std::string words = text;
        const WordRecord* at = word;
        for (int k = 1; k <= MultiWordKeyWords; ++k) {
            if (k > 1) {
                at = NextLexicalWord(const_cast<WordRecord*>(at), backwards);
                const char* more = text_of(at);
                if (!more)
                    break;
                if (backwards) {
                    words.insert(0, 1, ' ');
                    words.insert(0, more);
                } else {
                    words.append(1, ' ');
                    words.append(more);
                }
            }
            series[s].push_back(ditto_entries(words));
        }
    }
    int highest = -1;
    for (const auto& slots : series)
        for (int k = 0; k < static_cast<int>(slots.size()); ++k)
            if (slots[static_cast<std::size_t>(k)] && k > highest)
                highest = k;
    IndexEntry* head = nullptr;
    IndexEntry** tail = &head;
    for (int k = highest; k >= 0; --k)
        for (int s = 0; s < 2; ++s) {
            if (k >= static_cast<int>(series[s].size()))
                continue;
            IndexEntry* found = series[s][static_cast<std::size_t>(k)];
            for (IndexEntry* e = found; e; e = e->next)
                e->offsets[1] = s == 0 ? k + 1 : -(k + 1);
            append(head, tail, found);
        }
    // Slots above the highest found nothing; none is left unappended.
    return head;
}

IndexEntry* CollectLexiconEntries(const WordRecord* word)
{
    IndexEntry* head = LookUpWordEntries(word);
    MergeSameLabelEntries(head);
    const int n = length_of(head);
    if (n > 1)
        head = SortIndexEntryList(head, compare_count_descending, n);
    IndexEntry** tail = &head;
    while (*tail)
        tail = &(*tail)->next;
    append(head, tail, LookUpMultiWordEntries(word));
    // Entries past the limit are cut off.
    IndexEntry* last = head;
    for (int i = 1; last && i < LexiconEntryLimit; ++i)
        last = last->next;
    if (last)
        DeleteIndexEntryList(last);
    return head;
}
