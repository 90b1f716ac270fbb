// query_file_read.cpp: reading query files: the tail of a fragment file into
// a registry record, and whole files of the three kinds into a leaf. Every
// read is bounded; a file that cannot be what it claims is refused with a
// message naming it.
#include "query/query_file.h"

#include "core/errors.h"
#include "core/pool.h"
#include "core/scratch.h"
#include "corpus/corpus_description.h"
#include "corpus/hitset.h"
#include "corpus/hitset_encoding.h"
#include "corpus/sentence_position.h"
#include "corpus/tree_node.h"
#include "corpus/tree_reader.h"
#include "corpus/tree_reader_state.h"
#include "corpus/word_record.h"
#include "query/cquery.h"
#include "query/query_registry.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Longest label of a text fragment kept from its "L" line, and of a random
// sample's line.
constexpr std::size_t kTextLabelLimit = 900;
constexpr std::size_t kSampleLineLimit = 100;
// Longest label made from a fragment's bracketed text.
constexpr std::size_t kBracketedLabelLimit = 500;
// Most sentences a selection list may name while no corpus is open (there is
// no corpus to say how many it holds).
constexpr std::uint64_t kSelectionBoundWithoutCorpus = std::uint64_t{1} << 20;

// The rest of the line, at most `limit` bytes kept (the remainder read and
// dropped); the line end is not kept.
std::string read_line(std::FILE* file, std::size_t limit)
{
    std::string line;
    for (int c = std::fgetc(file); c != EOF && c != '\n'; c = std::fgetc(file))
        if (line.size() < limit)
            line += static_cast<char>(c);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

TreeNode* copy_with_closed_words(const TreeNode* fragment)
{
    TreeNode* copy = TreeNode::NewCleared();
    if (!copy)
        return nullptr;
    copy->CopySubtree(fragment, nullptr);
    WordRecord* last = nullptr;
    if (WordRecord* first = copy->LinkLeafWords(last))
        first->previous = nullptr;
    if (last)
        last->next = nullptr;
    return copy;
}

void refuse(const char* path, const char* fault)
{
    std::string text = "Damaged query file \"";
    text += path ? path : "";
    text += "\": ";
    text += fault;
    text += ".";
    ShowError(text.c_str());
}

// "<digits>%<seed>": the label with its per-cent sign and the seed.
bool parse_sample_line(const std::string& line, std::string& label, std::int32_t& seed)
{
    const std::size_t sign = line.find('%');
    if (sign == 0 || sign == std::string::npos || sign > 3)
        return false;
    for (std::size_t i = 0; i < sign; ++i)
        if (line[i] < '0' || line[i] > '9')
            return false;
    const int percentage = std::atoi(line.substr(0, sign).c_str());
    if (percentage < 1 || percentage > 100)
        return false;
    label = line.substr(0, sign + 1);
    const std::string rest = line.substr(sign + 1);
    if (rest.empty() || rest.size() > 11)
        return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(rest.c_str(), &end, 10);
    // Digits with an optional minus sign, nothing else.
    const std::size_t digits = rest[0] == '-' ? 1 : 0;
    if (digits >= rest.size() || rest[digits] < '0' || rest[digits] > '9')
        return false;
    if (errno || *end || value < INT_MIN || value > INT_MAX)
        return false;
    seed = static_cast<std::int32_t>(value);
    return true;
}

bool read_random_sample(std::FILE* file, const char* path, QueryFile& contents)
{
    const std::string line = read_line(file, kSampleLineLimit + 1);
    std::string label;
    std::int32_t seed = 0;
    if (line.size() > kSampleLineLimit || !parse_sample_line(line, label, seed)) {
        refuse(path, "not a percentage and a seed");
        return false;
    }
    contents.leaf = CQUERY::ConstructLeaf(QueryRandom, label.c_str(), nullptr, seed);
    contents.kind = QueryRandom;
    return contents.leaf != nullptr;
}

// The most sentences a selection list can name: every sentence number of
// every text of the open corpus (never more than its positions), or a
// conservative bound while no corpus is open.
std::uint64_t selection_list_bound()
{
    if (TotalTexts <= 0 || SentenceShift <= 0 || SentenceShift >= 32)
        return kSelectionBoundWithoutCorpus;
    const std::uint64_t sentences = static_cast<std::uint64_t>(TotalTexts) * SentenceMask;
    return std::min(sentences, static_cast<std::uint64_t>(CorpusPositionLimit()));
}

// The entry count that begins the set's text, read ahead and the stream put
// back where it was; counts above `most` read as `most` + 1. False when the
// text begins with no count, or the stream cannot go back (the opener's files
// and memory streams can).
bool peek_entry_count(std::FILE* file, std::uint64_t most, std::uint64_t& count)
{
    const long start = std::ftell(file);
    if (start < 0)
        return false;
    int c = std::fgetc(file);
    const bool digits = c >= '0' && c <= '9';
    count = 0;
    for (; c >= '0' && c <= '9'; c = std::fgetc(file))
        count = std::min(count * 10 + static_cast<unsigned>(c - '0'), most + 1);
    return std::fseek(file, start, SEEK_SET) == 0 && digits;
}

bool read_selection_list(std::FILE* file, const char* path, const char* label, QueryFile& contents)
{
    // The set's text begins with its entry count. A list names each sentence
    // once, so it cannot claim more entries than the corpus has sentences; the
    // set is never built beyond that.
    const std::uint64_t bound = selection_list_bound();
    std::uint64_t claimed = 0;
    if (!peek_entry_count(file, bound, claimed)) {
        refuse(path, "no list of sentences");
        return false;
    }
    if (claimed > bound) {
        refuse(path, "more sentences than the corpus holds");
        return false;
    }
    std::uint32_t count = 0, total = 0;
    HitSetChunk* set = ReadHitSet(nullptr, file, count, total);
    if (!set) {
        refuse(path, "no list of sentences");
        return false;
    }
    if (count == 0) {
        DeleteHitSet(set);
        set = nullptr;
        total = 0;
    }
    contents.leaf =
        CQUERY::ConstructLeaf(QuerySelectionList, label ? label : "Selection", nullptr, SelectionListField);
    if (!contents.leaf) {
        DeleteHitSet(set);
        return false;
    }
    contents.kind = QuerySelectionList;
    contents.set = set;
    contents.count = count;
    contents.total = total;
    return true;
}

bool read_fragment(std::FILE* file, const char* path, QueryFile& contents)
{
    TreeNode* tree = TreeNode::NewCleared();
    if (!tree)
        return false;
    const bool blankLines = BlankLineMode;
    BlankLineMode = true;
    ReadTree(tree, file, TreeModeFragment);
    BlankLineMode = blankLines;
    if (IsEmptyTree(tree)) {
        TreeNode::DeleteTree(tree);
        refuse(path, "no tree fragment");
        return false;
    }
    auto* record = static_cast<QueryResult*>(PoolAlloc(sizeof(QueryResult)));
    if (!record) {
        TreeNode::DeleteTree(tree);
        return false;
    }
    ReadQueryResultFromFile(record, path, file, tree);
    TreeNode::DeleteTree(tree);
    contents.leaf = record->prototype ? CQUERY::CopyConstruct(record->prototype) : nullptr;
    if (!contents.leaf) {
        DestroyQueryResult(record);
        FreeBlock(record);
        return false;
    }
    contents.kind = QueryFragment;
    contents.record = record;
    return true;
}

} // namespace

QueryResult* ReadQueryResultFromFile(QueryResult* record, const char* path, std::FILE* file,
                                     const TreeNode* fragment)
{
    std::memset(static_cast<void*>(record), 0, sizeof *record);
    record->colourSlot = NoColourSlot;
    record->progress = 100;
    TreeNode* copy = fragment ? copy_with_closed_words(fragment) : nullptr;
    SetResultFileLabel(record, path);

    // The tree ends at an empty line; the tail follows it.
    int c = std::fgetc(file);
    while (c == '\r' || c == '\n')
        c = std::fgetc(file);
    std::string label;
    std::int32_t field = FragmentTree;
    if (c == 'L') {
        label = read_line(file, kTextLabelLimit);
        field = FragmentText;
    } else {
        if (c == 'N')
            field = FragmentOneNode;
        else if (c != EOF)
            std::ungetc(c, file);
        if (copy) {
            char* text = copy->BracketedText(ScratchText, ScratchTextSize, kBracketedLabelLimit);
            label = text ? text : "";
        }
    }
    record->prototype =
        CQUERY::ConstructLeaf(QueryFragment, label.empty() ? nullptr : label.c_str(), copy, field);
    if (!record->prototype)
        TreeNode::DeleteTree(copy);
    if (record->colourSlot == NoColourSlot)
        record->colourSlot = TakeColourSlot();
    record->next = nullptr;
    return record;
}

bool ReadQueryFile(std::FILE* file, const char* path, const char* selectionLabel, QueryFile& contents)
{
    contents = QueryFile{};
    if (!file)
        return false;
    const int first = std::fgetc(file);
    if (first == '%')
        return read_random_sample(file, path, contents);
    if (first == '*')
        return read_selection_list(file, path, selectionLabel, contents);
    // A fragment file begins with its root's line.
    int c = first;
    while (c == '\r' || c == '\n' || c == ' ' || c == '\t')
        c = std::fgetc(file);
    if (c == EOF) {
        refuse(path, "no tree fragment");
        return false;
    }
    std::ungetc(c, file);
    return read_fragment(file, path, contents);
}

void FreeQueryFile(QueryFile& contents)
{
    CQUERY::Delete(contents.leaf);
    if (contents.record) {
        DestroyQueryResult(contents.record);
        FreeBlock(contents.record);
    }
    DeleteHitSet(contents.set);
    contents = QueryFile{};
}
