// index_builder.cpp: collecting the keys of every index from the trees and
// writing the indexes (see index_builder.h for what each holds).
#include "corpus/index_builder.h"

#include "core/charset_entities.h"
#include "core/code_strings.h"
#include "core/errors.h"
#include "core/pool.h"
#include "corpus/corpus_description.h"
#include "corpus/corpus_index.h"
#include "corpus/feature_slots.h"
#include "corpus/grammar_links.h"
#include "corpus/grammar_state.h"
#include "corpus/hitset.h"
#include "corpus/index_hash.h"
#include "corpus/index_writer.h"
#include "corpus/label_codes.h"
#include "corpus/label_text.h"
#include "corpus/settings_paths.h"
#include "corpus/text_lists.h"
#include "corpus/tree_node.h"
#include "corpus/word_record.h"
#include "platform/file_replace.h"
#include "query/symbol_modes.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace {

using Postings = IndexPostings;

// AddTree picks the element from the node's ignored value; Write passes both to the index writer
// as a record's first two lists and their union as its fourth set.
struct Lists {
    Postings list[2]; // normal and ignored material
};

// Only the last entry is compared, so callers must add positions in ascending order: 7, 7, 9 gives
// (7, 2), (9, 1), while going back to 7 after 9 would append a second entry for 7.
void add(Postings& postings, SentencePosition position, std::uint32_t n)
{
    if (!postings.empty() && postings.back().first == position)
        postings.back().second += n;
    else
        postings.emplace_back(position, n);
}

using Label = std::vector<std::uint32_t>; // the ids of a label, without its terminating 0

// A node without a label gives an empty list, the same as a label whose first id is 0.
Label label_of(const TreeNode* node)
{
    Label ids;
    for (int i = 0; node->label && node->label[i]; ++i)
        ids.push_back(node->label[i]);
    return ids;
}

// The terminating 0 dropped by label_of is put back on a copy before encoding. The result can be
// empty; AddTree then skips the keyed indexes, and generalisations erases the empty key.
std::string encode(const Label& ids)
{
    std::vector<std::uint32_t> label(ids);
    label.push_back(0);
    char code[LabelFirstSlot + MaxCategorySlots + 2];
    TreeNode::EncodeLabel(label.data(), code, 511, true);
    return code;
}

// Words equal but for case fold to the same text (ASCII and the Latin-1
// capitals).
std::string fold_case(const std::string& word)
{
    std::string out = word;
    for (char& c : out) {
        // Plain char may be signed, which would make the Latin-1 letters negative and fail the
        // range tests below.
        const auto b = static_cast<unsigned char>(c);
        // Capitals lie 32 below their small letters in both ranges: 65 becomes 97 and 192 becomes
        // 224. 215 is the multiplication sign, which has no small form.
        if ((b >= 'A' && b <= 'Z') || (b >= 192 && b <= 222 && b != 215))
            c = static_cast<char>(b + 32);
    }
    return out;
}

// The codes of a word as the matcher sees it (entities decoded).
std::vector<CharCode> word_codes(const std::string& word)
{
    char* decoded = nullptr;
    DecodeEntities(word.c_str(), &decoded, 0);
    // A null result from the decoder falls back to the raw word. Both blocks are freed here once
    // the codes are copied into the vector, so the caller owns nothing but the vector.
    CharCode* codes = NewCodeString(decoded ? decoded : word.c_str());
    FreeBlock(decoded);
    std::vector<CharCode> out;
    for (const CharCode* c = codes; c && *c; ++c)
        out.push_back(*c);
    FreeBlock(codes);
    return out;
}

char letter_symbol(CharCode code) { return static_cast<char>(MapLexicalSymbol(LetterIndexOf(code))); }

std::string letter_class_text(CharCode code)
{
    const std::uint32_t letter = LetterIndexOf(code);
    // Letter index 1 gives "A" (64 + 1) and 26 gives "Z"; index 0 is written as the two characters
    // "^@".
    return letter == 0 ? std::string("^@") : std::string(1, static_cast<char>(64 + letter));
}

// The per-sentence markers "<#n...>" are left out; "<#>" stays.
bool is_markup_token(const std::string& token)
{
    if (token.size() < 2 || token.front() != '<' || token.back() != '>')
        return false;
    // The length separates the two forms: "<#>" has three characters and stays, "<#12>" has five
    // and is left out.
    return !(token.size() > 3 && token[1] == '#');
}

// The order puts words equal but for case next to each other, and all codes of one exact word
// together. Write depends on this, since it numbers words and groups by comparing a key with the
// one before it.
struct LdbKey {
    std::string folded, word, code;
    bool operator<(const LdbKey& other) const
    {
        return std::tie(folded, word, code) < std::tie(other.folded, other.word, other.code);
    }
};

} // namespace

// AddTree fills these containers and Write reads them. The maps hand their keys to the index
// writers in sorted order, and their nodes do not move, so Write can keep pointers to the keys.
struct CorpusIndexBuilder::State {
    IndexBuildOptions options;
    // Tells the first tree from later ones, because the starting value of last could also be a
    // real position.
    bool any = false;
    SentencePosition last = 0;
    std::vector<SentencePosition> sentences; // every tree indexed, in order
    std::map<std::string, Lists> nodal;
    std::map<std::string, Label> nodalLabels;
    Lists allNodes;
    std::map<std::string, Postings> markup;
    std::map<LdbKey, Lists> ldb;
    std::map<std::string, Label> ldbLabels; // by code
    std::map<std::string, Lists> lexical;
    std::map<std::string, std::set<std::string>> ditto; // category label text -> items
};

CorpusIndexBuilder::CorpusIndexBuilder(const IndexBuildOptions& options) : state_(std::make_unique<State>())
{
    state_->options = options;
}

// Defaulted here, where State is complete, since unique_ptr needs the full type to delete it.
CorpusIndexBuilder::~CorpusIndexBuilder() = default;

bool CorpusIndexBuilder::AddTree(SentencePosition position, const TreeNode* root)
{
    State& s = *state_;
    // Tested before anything is changed, so a refused tree leaves no trace. Strictly rising
    // positions are also what lets add look at the last entry alone.
    if (!root || (s.any && !HitPositionBelow(s.last, position)))
        return false;
    s.any = true;
    s.last = position;
    s.sentences.push_back(position);
    // A stack of its own replaces recursion, so a deep tree does not use up the call stack.
    // Siblings come off last first, which does no harm because every posting of this tree has the
    // same position.
    std::vector<const TreeNode*> stack{root};
    while (!stack.empty()) {
        const TreeNode* node = stack.back();
        stack.pop_back();
        // Children are pushed before the label is tested, so the nodes below an unlabelled one are
        // still indexed.
        for (const TreeNode* child = node->firstChild; child; child = child->nextSibling)
            stack.push_back(child);
        for (const DLLIST* list : {node->textBefore, node->textAfter})
            if (list)
                for (const std::string& token : TextListWords(list))
                    if (is_markup_token(token))
                        add(s.markup[token], position, 1);
        if (!node->label)
            continue;
        const int material = node->ignored >= 1 ? 1 : 0;
        const Label label = label_of(node);
        const std::string code = encode(label);
        // Counted before the code is tested: a labelled node whose code comes out empty still
        // belongs to the postings of all nodes.
        add(s.allNodes.list[material], position, 1);
        if (!code.empty()) {
            add(s.nodal[code].list[material], position, 1);
            // The first label seen for a code is kept; emplace leaves it alone when the code comes
            // again.
            s.nodalLabels.emplace(code, label);
        }
        // Only a leaf supplies a word. Its source text is preferred to its plain text, and a leaf
        // with neither adds nothing to the word indexes.
        const WordRecord* word = node->firstChild ? nullptr : node->word;
        const char* text = word ? (word->sourceText ? word->sourceText : word->text) : nullptr;
        if (!text || !*text)
            continue;
        const std::string w = text;
        if (!code.empty()) {
            add(s.ldb[LdbKey{fold_case(w), w, code}].list[material], position, 1);
            s.ldbLabels.emplace(code, label);
        }
        if (s.options.lexicalIndex) {
            add(s.lexical[w].list[material], position, 1);
            const std::vector<CharCode> codes = word_codes(w);
            if (!codes.empty()) {
                // A first code with letter index 3 files the word under "C*" as well; the last
                // code does the same for the key that starts with "*".
                add(s.lexical[letter_class_text(codes.front()) + "*"].list[material], position, 1);
                add(s.lexical["*" + letter_class_text(codes.back())].list[material], position, 1);
            }
        }
        // The first part of a multi-word item names the item.
        if (s.options.dittoFile && node->link && node->link->position == 1 && node->link->length > 1) {
            std::string item;
            for (const TreeNode* part = node; part; part = part->link ? part->link->next : nullptr) {
                const WordRecord* pw = part->word;
                if (!pw)
                    break;
                // The space goes in only once there is text before it, so "of" and "course" give
                // "of course" with no blank in front.
                if (!item.empty())
                    item += ' ';
                item += pw->sourceText ? pw->sourceText : (pw->text ? pw->text : "");
                // A part linked to itself ends the chain; without this test the loop would append
                // the same word forever.
                if (part->link && part->link->next == part)
                    break;
            }
            char labelText[300];
            const_cast<TreeNode*>(node)->LabelText(labelText, sizeof labelText,
                                                   LabelShowCategory | LabelShowFeatures,
                                                   sizeof labelText - 1, AllSlots);
            std::string category = labelText;
            // A leading comma is cut off, so that ",N" is filed under "N".
            if (!category.empty() && category[0] == ',')
                category.erase(0, 1);
            if (!category.empty() && item.find_first_not_of(' ') != std::string::npos)
                s.ditto[category].insert(item);
        }
    }
    return true;
}

namespace {

// The level keys of one record: field i of its label as "%d%c" (i + 1 and
// the field's code, "!" when unset).
void add_level_keys(std::map<std::string, Postings>& keys, const Label& label, std::int32_t record)
{
    for (std::size_t i = 0; i < label.size(); ++i) {
        // Field 0 holding the code N gives the key "1N". The record numbers must arrive in
        // ascending order, because add merges only with the last entry.
        const unsigned char byte = LabelCodeByte(label[i]);
        if (byte == 0)
            continue;
        add(keys[std::to_string(i + 1) + static_cast<char>(byte)], static_cast<SentencePosition>(record), 1);
    }
}

// Every generalisation of a label that a query can name: function and flag
// word kept or unset, category kept or unset, each set slot kept or left out.
std::set<std::string> generalisations(const Label& label)
{
    // Labels of fewer than three ids yield no keys at all, so their records are not covered by the
    // nodal word index.
    std::set<std::string> keys;
    if (label.size() < 3)
        return keys;
    std::vector<std::size_t> setSlots;
    for (std::size_t i = LabelFirstSlot; i < label.size(); ++i)
        if (label[i] != NoValueId)
            setSlots.push_back(i);
    // Beyond a dozen set slots only the whole label and the slot-free forms are kept.
    const std::size_t subsets = setSlots.size() <= 12 ? std::size_t{1} << setSlots.size() : 0;
    for (int f = 0; f < 2; ++f)
        for (int c = 0; c < 2; ++c)
            for (int w = 0; w < 2; ++w) {
                Label row(label);
                if (f)
                    row[LabelFunctionField] = NoValueId;
                if (w)
                    row[LabelFlagField] = NoValueId;
                // With the category unset, one key is entered for the row and its slots are not
                // varied. A label that had no category comes here for both values of c, and the
                // set absorbs the repeat.
                if (c || label[LabelCategoryField] == NoValueId) {
                    row[LabelCategoryField] = NoValueId;
                    keys.insert(encode(row));
                    continue;
                }
                // Each bit of the mask keeps one set slot: with two slots, mask 1 keeps the first
                // and mask 3 both. When subsets is 0 the body still runs once and unsets nothing,
                // which enters the row with all its slots.
                for (std::size_t mask = 0; mask < std::max<std::size_t>(subsets, 1); ++mask) {
                    Label part(row);
                    for (std::size_t k = 0; k < setSlots.size(); ++k)
                        if (subsets && !(mask & (std::size_t{1} << k)))
                            part[setSlots[k]] = NoValueId;
                    keys.insert(encode(part));
                }
                // This adds the slot-free form that mask 0 supplies when the subsets are
                // enumerated.
                if (!subsets) {
                    Label bare(row);
                    for (std::size_t k : setSlots)
                        bare[k] = NoValueId;
                    keys.insert(encode(bare));
                }
            }
    keys.erase("");
    return keys;
}

// The three lists stay empty; the postings, which are record offsets and not sentences, go into
// the fourth set.
bool write_number_index(const std::map<std::string, Postings>& keys, const char* folder,
                        const std::string& stem, std::uint64_t& bytes)
{
    IndexWriter writer(KeyKindNumber, false);
    for (const auto& [key, postings] : keys)
        writer.Add(key, {{}, {}, {}}, postings);
    const bool ok = writer.Write(folder, stem.c_str());
    bytes += writer.BytesWritten();
    return ok;
}

} // namespace

bool CorpusIndexBuilder::Write()
{
    State& s = *state_;
    const std::string base = CorpusShortName;
    if (base.empty()) {
        ShowError("The corpus has no short name: its indexes cannot be named.");
        return false;
    }
    bool ok = true;
    // Starts again from zero, so a second call does not add to the sizes of the first.
    bytes_ = 0;
    // ---- nodal, nodal number, nodal word ----
    if (!PathIsEmpty(NodalFolder)) {
        IndexWriter nodal(KeyKindCode, false);
        // Holds only the keys the writer accepted, so that element i belongs to element i of
        // RecordOffsets.
        std::vector<const std::string*> added;
        for (const auto& [code, lists] : s.nodal)
            if (nodal.Add(code, {lists.list[0], lists.list[1], {}},
                          UnitePostings(lists.list[0], lists.list[1])))
                added.push_back(&code);
        // The write stands to the left of && so that it runs even after an earlier failure; one
        // index that fails does not hold back the others.
        ok = nodal.Write(NodalFolder, base.c_str()) && ok;
        bytes_ += nodal.BytesWritten();
        // Records by their offsets, as the sets of the other two indexes name them.
        std::vector<std::pair<std::int32_t, const std::string*>> records;
        for (std::size_t i = 0; i < added.size(); ++i)
            records.emplace_back(nodal.RecordOffsets()[i], added[i]);
        // Offsets need not follow the order in which the keys were added, and the sets built below
        // must ascend.
        std::sort(records.begin(), records.end());
        std::map<std::string, Postings> numbers;
        std::map<std::string, Postings> covered;
        for (const auto& [offset, code] : records) {
            add(numbers["*"], static_cast<SentencePosition>(offset), 1);
            const Label& label = s.nodalLabels[*code];
            add_level_keys(numbers, label, offset);
            for (const std::string& key : generalisations(label))
                add(covered[key], static_cast<SentencePosition>(offset), 1);
        }
        ok = write_number_index(numbers, NodalFolder, base + "n", bytes_) && ok;
        IndexWriter words(KeyKindCode, true);
        // This key alone carries the postings of the sentences. It is passed over in the loop
        // below, so a generalisation that encodes to the same text is not added a second time.
        const std::string all = "!!!";
        words.Add(all, {s.allNodes.list[0], s.allNodes.list[1], {}}, {});
        for (const auto& [key, offsets] : covered)
            if (key != all)
                words.Add(key, {{}, {}, {}}, offsets);
        ok = words.Write(NodalFolder, (base + "2").c_str()) && ok;
        bytes_ += words.BytesWritten();
        ok = WriteSortOrderFile(NodalFolder, s.sentences, bytes_) && ok;
    }
    // ---- mark-up ----
    if (!PathIsEmpty(MarkupFolder)) {
        IndexWriter markup(KeyKindText, false);
        for (const auto& [token, postings] : s.markup)
            markup.Add(token, {{}, {}, {}}, postings);
        ok = markup.Write(MarkupFolder, base.c_str()) && ok;
        bytes_ += markup.BytesWritten();
    }
    // ---- ldb, ldb number, ldb "t" ----
    if (!PathIsEmpty(LdbFolder)) {
        IndexWriter ldb(KeyKindNodeWord, false);
        struct Added {
            const LdbKey* key;
            int word;  // exact word number
            int group; // words equal but for case
        };
        std::vector<Added> added;
        // Both start at -1 so that the first accepted record gets number 0.
        int word = -1, group = -1;
        const LdbKey* previous = nullptr;
        for (const auto& [key, lists] : s.ldb) {
            const std::vector<CharCode> codes = word_codes(key.word);
            std::uint32_t bucket = 0;
            // The hash takes the first three decoded codes, with 0 for each one a shorter word
            // lacks.
            const std::uint32_t slot =
                HashWordCodes(codes.size() > 0 ? codes[0] : 0, codes.size() > 1 ? codes[1] : 0,
                              codes.size() > 2 ? codes[2] : 0, bucket);
            // The comparison is with the last accepted key, so a refused one does not move the
            // numbers. "The" under two codes and then "the" get the word numbers 0, 0, 1 and the
            // group number 0 throughout.
            const bool newWord = !previous || previous->word != key.word;
            const bool newGroup = !previous || previous->folded != key.folded;
            if (!ldb.Add(key.code + "!" + key.word, bucket, slot, {lists.list[0], lists.list[1], {}},
                         UnitePostings(lists.list[0], lists.list[1]), newWord ? word + 1 : word))
                continue;
            word += newWord;
            group += newGroup;
            previous = &key;
            added.push_back(Added{&key, word, group});
        }
        ok = ldb.Write(LdbFolder, base.c_str()) && ok;
        bytes_ += ldb.BytesWritten();
        // Indices are sorted instead of the records, because added[i] and RecordOffsets()[i] must
        // keep matching.
        std::vector<std::size_t> order(added.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return ldb.RecordOffsets()[a] < ldb.RecordOffsets()[b];
        });
        std::map<std::string, Postings> numbers, forms;
        // With the records visited by rising offset, the first insertion of a number marks the
        // first record of that word or group in the file.
        std::set<int> wordsSeen, groupsSeen;
        for (std::size_t i : order) {
            const std::int32_t offset = ldb.RecordOffsets()[i];
            const auto position = static_cast<SentencePosition>(offset);
            add(numbers["*"], position, 1);
            if (groupsSeen.insert(added[i].group).second)
                add(numbers["-"], position, 1);
            add_level_keys(numbers, s.ldbLabels[added[i].key->code], offset);
            if (!wordsSeen.insert(added[i].word).second)
                continue;
            add(numbers["+"], position, 1);
            // The forms of the word, keyed to its first record.
            const std::vector<CharCode> codes = word_codes(added[i].key->word);
            const auto n = static_cast<int>(codes.size());
            add(forms[std::to_string(n)], position, 1);
            // A word with the symbols x, y, x gets the length key "3", the keys "1x", "2y", "3x"
            // from the start and "-3x", "-2y", "-1x" from the end. Here x counts 2 and y, xy and
            // yx count 1 each, stored as 3, 2, 2 and 2.
            std::map<std::string, std::uint32_t> letters;
            for (int p = 0; p < n; ++p) {
                const char symbol = letter_symbol(codes[static_cast<std::size_t>(p)]);
                add(forms[std::to_string(p + 1) + symbol], position, 1);
                add(forms["-" + std::to_string(n - p) + symbol], position, 1);
                ++letters[std::string(1, symbol)];
                if (p + 1 < n)
                    ++letters[std::string(1, symbol) + letter_symbol(codes[static_cast<std::size_t>(p + 1)])];
            }
            for (const auto& [key, occurrences] : letters)
                add(forms[key], position, occurrences + 1);
        }
        ok = write_number_index(numbers, LdbFolder, base + "n", bytes_) && ok;
        ok = write_number_index(forms, LdbFolder, base + "t", bytes_) && ok;
    }
    // ---- lexical ----
    if (s.options.lexicalIndex && !PathIsEmpty(LexicalFolder)) {
        IndexWriter lexical(KeyKindWord, false);
        for (const auto& [key, lists] : s.lexical)
            lexical.Add(key, {lists.list[0], lists.list[1], {}}, UnitePostings(lists.list[0], lists.list[1]));
        ok = lexical.Write(LexicalFolder, base.c_str()) && ok;
        bytes_ += lexical.BytesWritten();
    }
    // ---- ditto.dat ----
    if (s.options.dittoFile && !PathIsEmpty(DataFolder)) {
        // Each category is a line starting with "*", followed by its items one to a line. Both
        // come out sorted, and an item met many times is written once.
        std::string text;
        for (const auto& [category, items] : s.ditto) {
            text += "*" + category + "\n";
            for (const std::string& item : items)
                text += item + "\n";
        }
        const std::string path = std::string(DataFolder) + "\\ditto.dat";
        FileReplacement file(path.c_str());
        // The tests run in order, so Commit is reached only after the whole text has been written.
        // An empty text skips the write but is still committed.
        if (!file.file() ||
            (!text.empty() && std::fwrite(text.data(), 1, text.size(), file.file()) != text.size()) ||
            file.Commit() != FileStatus::Ok) {
            ShowErrorf("Could not write file \"%s\".", path.c_str());
            ok = false;
        }
        bytes_ += text.size();
    }
    return ok;
}
