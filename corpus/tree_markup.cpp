// tree_markup.cpp: the problem comment, the sentence marker and marks, the tag
// table and the open tags at each word, and tag stretches over words.
#include "corpus/tree_markup.h"

#include "core/charlist.h"
#include "core/pool.h"
#include "corpus/services.h"
#include "corpus/text_lists.h"
#include "corpus/tree_node.h"
#include "corpus/unit_marker.h"
#include "corpus/word_record.h"

#include <cstring>
#include <string>
#include <vector>

// Reads and edits mark-up tokens held as text in the nodes' text lists, before words and after the
// last one. The problem comment is found by its position in a list read out as one string, the
// tags as blank-separated tokens. ScanMarkupTags resets the three scan variables, passes each
// word's text through ScanWordMarkupTags and stores the running state in the word records. The
// stretch functions turn tags into one on/off state per word, so that a range can be tested, or
// rewritten with tags just where the state changes.
const char* const MarkupTagNames[MarkupTagCount] = {
    "w",       "ul",    "bold",    "it",    "smallcaps",   "sb",        "sp",       "h",
    "foreign", "indig", "del",     "-",     "+",           "=",         ".",        "&",
    "[",       "?",     "unclear", "quote", "mention",     "fnr",       "footnote", "marginalia",
    "@",       "X",     "I",       "sent",  "EXTM(begin)", "EXTM(end)", "}",        "p",
};

// The three scan variables carry over from one ScanWordMarkupTags call to the next, so a caller
// that scans word by word must zero them before the first word, as ScanMarkupTags does.
std::uint32_t OpenMarkupTags = 0;
int MarkupTagRepeated = 0;
int MarkupTagDigit = 0;

namespace {

constexpr const char* kCommentOpen = "<O!>";
constexpr const char* kCommentClose = "</O!>";

TreeNode* root_of(TreeNode* node)
{
    while (node && node->parent)
        node = node->parent;
    return node;
}

// The blank-separated tokens of a text that begin with "<", each running to
// the next blank (at most 2047 characters).
template <typename Visit>
void for_each_tag_token(const std::string& text, Visit visit)
{
    // The search goes on from the character after each "<", not from the token's end. Two tags
    // written without a blank between them give two visits, the first with both and the second
    // with the later one alone. LookUpMarkupTag reads up to the first ">", so each still counts
    // once.
    for (std::size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
        std::size_t end = text.find(' ', at);
        std::string token = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (token.size() > 2047)
            token.resize(2047);
        visit(token);
    }
}

// Does the list hold the token as one of its words?
bool holds_word(const DLLIST* list, const std::string& token)
{
    for (const std::string& word : TextListWords(list))
        if (word == token)
            return true;
    return false;
}

// Removes every word equal to the token; the list goes when nothing is left.
void remove_word(DLLIST*& list, const std::string& token)
{
    if (!list || !holds_word(list, token))
        return;
    std::string kept;
    for (const std::string& word : TextListWords(list))
        if (word != token)
            kept += word + " ";
    SetTextListString(list, kept);
}

} // namespace

// ---------------------------------------------------------------------------
// The problem comment

DLLIST* FindProblemComment(TreeNode* node, DLLIST*& cursorBlock, int& cursorIndex, int& start)
{
    // The out parameters are written only when a comment is found; otherwise the caller's cursor
    // and start keep their old values.
    if (!node || !node->textBefore)
        return nullptr;
    const std::string text = TextListString(node->textBefore);
    const std::size_t at = text.find(kCommentOpen);
    if (at == std::string::npos)
        return nullptr;
    int index = static_cast<int>(at);
    DLLIST* block = DLLIST::BlockOfIndex(node->textBefore, index);
    start = index;
    const std::size_t next = text.find('<', at + 1);
    cursorIndex = next == std::string::npos ? 0 : static_cast<int>(next);
    cursorBlock = next == std::string::npos ? nullptr : DLLIST::BlockOfIndex(node->textBefore, cursorIndex);
    return block;
}

char* GetProblemCommentText(TreeNode* root)
{
    if (!root || !root->textBefore)
        return nullptr;
    const std::string text = TextListString(root->textBefore);
    const std::size_t at = text.find(kCommentOpen);
    if (at == std::string::npos)
        return nullptr;
    // The text starts past "<O!>" and its blank; a list that ends sooner holds no text.
    const std::size_t from = std::min(at + 5, text.size());
    std::size_t to = text.find('<', from);
    if (to == std::string::npos)
        to = text.size();
    std::string comment = text.substr(from, to - from);
    while (!comment.empty() && comment.back() == ' ')
        comment.pop_back();
    return DupString(comment.c_str());
}

void RemoveProblemComment(TreeNode* root)
{
    if (!root || !root->textBefore)
        return;
    std::string text = TextListString(root->textBefore);
    const std::size_t at = text.find(kCommentOpen);
    if (at == std::string::npos)
        return;
    // One blank goes with the comment, the one in front. With a letter and a blank before the
    // opening tag, at is 2 and the erase starts at 1; the blank behind the closing tag then keeps
    // the neighbours apart.
    const std::size_t from = at > 0 ? at - 1 : 0;
    const std::size_t next = text.find('<', at + 1);
    std::size_t to = text.size();
    // The closing tag is taken along when it is the very next "<" after the opening one; otherwise
    // the erase runs to the end of the list.
    if (next != std::string::npos && text.compare(next, 5, kCommentClose) == 0)
        to = next + 5;
    text.erase(from, to - from);
    if (text.size() <= 1) {
        DLLIST::DeleteList(root->textBefore);
        root->textBefore = nullptr;
        return;
    }
    SetTextListString(root->textBefore, text);
}

void SetProblemComment(TreeNode* root, const char* text)
{
    if (!root)
        return;
    // The old comment goes first, so that a new text replaces it. A null text stops there, while
    // an empty one still leaves the two tags, which GetProblemCommentState reports as 2.
    RemoveProblemComment(root);
    if (!text)
        return;
    AppendToCharList(root->textBefore, kCommentOpen);
    if (*text)
        AppendToCharList(root->textBefore, text);
    AppendToCharList(root->textBefore, kCommentClose);
}

int GetProblemCommentState(TreeNode* root)
{
    if (!root || !root->textBefore)
        return 0;
    const std::string text = TextListString(root->textBefore);
    const std::size_t at = text.find(kCommentOpen);
    if (at == std::string::npos)
        return 0;
    const std::size_t from = at + 5;
    const std::size_t next = text.find('<', at + 1);
    if (next == std::string::npos)
        return from < text.size() && text.find_first_not_of(' ', from) != std::string::npos ? 1 : 2;
    // The opening tag takes four characters and a blank may follow. With the tag at 0, from is 5:
    // a next "<" at 4 or 5 leaves no room for text and gives 2, one at 8 gives 1.
    return next <= from ? 2 : 1;
}

int ParseSentenceMarker(TreeNode* node, int& unitNumber, int& secondNumber, int& isX)
{
    unitNumber = secondNumber = isX = 0;
    if (!node || !node->textBefore)
        return 0;
    const std::string text = TextListString(node->textBefore);
    const char* marker = FindUnitMarker(text.c_str());
    if (!marker)
        return 0;
    std::string own = marker;
    const std::size_t close = own.find('>');
    // The parser gets the marker alone: the copy ends just after the first ">", so later tokens of
    // the list cannot reach the fields.
    own = own.substr(0, std::min(close == std::string::npos ? own.size() : close + 1, std::size_t{2047}));
    UnitMarker fields;
    ParseUnitMarker(own.c_str(), fields);
    unitNumber = fields.unitNumber;
    secondNumber = fields.secondNumber;
    isX = fields.isX;
    return SpeakerCode(fields.letter);
}

// ---------------------------------------------------------------------------
// Sentence marks

bool TreeNode::FirstLeafTextContains(const char* text)
{
    TreeNode* leaf = FirstLeaf();
    return text && TextListContains(leaf->textBefore, text);
}

namespace {

// The list that follows the node's last leaf: the text before of the next
// word's leaf, the root's text after for the last word, the node's own text
// after when the leaf has no word.
DLLIST** list_after(TreeNode* node)
{
    // The address of the list's head is returned, not the list, so that SetSentenceEndMark can
    // store a new head in the field it came from.
    if (!node->parent)
        return &node->textAfter;
    TreeNode* leaf = node->LastLeaf();
    if (!leaf->word)
        return &node->textAfter;
    if (leaf->word->next && leaf->word->next->leaf)
        return &leaf->word->next->leaf->textBefore;
    TreeNode* root = root_of(node);
    return &root->textAfter;
}

} // namespace

bool TreeNode::HasSentenceEndMark()
{
    DLLIST** list = list_after(this);
    return TextListContains(*list, "</#>");
}

void TreeNode::SetSentenceStartMark(bool on)
{
    TreeNode* leaf = FirstLeaf();
    if (on)
        PrependToCharList(leaf->textBefore, "<#>");
    else
        RemoveFromCharList(leaf->textBefore, "<#>");
}

void TreeNode::SetSentenceEndMark(bool on)
{
    DLLIST** list = list_after(this);
    if (on)
        PrependToCharList(*list, "</#>");
    else
        RemoveFromCharList(*list, "</#>");
}

// ---------------------------------------------------------------------------
// Tags and the open tags at each word

int LookUpMarkupTag(const char* token, bool& closing, int& digit)
{
    closing = false;
    digit = 0;
    if (!token || token[0] != '<')
        return -1;
    const char* end = std::strchr(token + 1, '>');
    if (!end)
        return -1;
    if (token[1] == '#')
        return MarkupTagMarker;
    if (token[1] == '$')
        return MarkupTagDollar;
    const char* name = token + 1;
    if (*name == '/') {
        closing = true;
        ++name;
    }
    // The bracket is matched before the table because a digit may follow it, and "[3" would not
    // equal the table's "[". A digit of 0 reads the same as none.
    if (*name == '[') {
        if (name[1] >= '0' && name[1] <= '9')
            digit = name[1] - '0';
        return MarkupTagBracket;
    }
    const std::string text(name, end);
    // The index is also the tag's bit number in OpenMarkupTags, and the header fixes those of "w"
    // and "[", so the order of the table must be kept.
    for (int i = 0; i < MarkupTagCount; ++i)
        if (text == MarkupTagNames[i])
            return i;
    return -1;
}

void ScanWordMarkupTags(WordRecord* word, const DLLIST* list)
{
    if (!list)
        return;
    for_each_tag_token(TextListString(list), [word](const std::string& token) {
        bool closing = false;
        int digit = 0;
        const int t = LookUpMarkupTag(token.c_str(), closing, digit);
        if (t < 0 || t >= TrackedMarkupTags)
            return;
        const std::uint32_t bit = 1u << t;
        if (t == MarkupTagBracket)
            MarkupTagDigit = closing ? 0 : digit;
        // An opening tag needs its bit clear, a closing one needs it set. With bold (index 2)
        // already open, a second opening bold has open true and closing false: the word gets
        // tagNumber 3 and the open set stays as it was.
        const bool open = (OpenMarkupTags & bit) != 0;
        if (open != closing) {
            // Opened while open, or closed while not open: an overlap.
            if (word)
                word->tagNumber = t + 1;
            MarkupTagRepeated = 1;
            return;
        }
        if (closing) {
            OpenMarkupTags &= ~bit;
        } else {
            OpenMarkupTags |= bit;
            // The extra top bit tells a word that a w tag opened just before it. ScanMarkupTags
            // clears it after that word, while bit 0 stays set until the closing tag.
            if (t == MarkupTagWord)
                OpenMarkupTags |= MarkupWordStart;
        }
    });
}

int ScanMarkupTags(TreeNode* root, WordRecord* first)
{
    OpenMarkupTags = 0;
    MarkupTagRepeated = 0;
    MarkupTagDigit = 0;
    if (!root)
        return 0;
    if (first && root->textBefore)
        ScanWordMarkupTags(first, root->textBefore);
    WordRecord* last = nullptr;
    for (WordRecord* word = first; word; word = word->next) {
        if (word->leaf)
            ScanWordMarkupTags(word, word->leaf->textBefore);
        word->tagDigit = static_cast<std::uint8_t>((word->tagDigit & 0xF0) | (MarkupTagDigit & 0x0F));
        // Stored after the word's own text before has been scanned, so a tag opened right in front
        // of a word already covers it.
        word->openTags = OpenMarkupTags;
        OpenMarkupTags &= ~MarkupWordStart;
        last = word;
    }
    // Closing tags behind the last word lie here; without this scan they would still count as open
    // at the end.
    if (last && root->textAfter)
        ScanWordMarkupTags(last, root->textAfter);
    return ((OpenMarkupTags & ~MarkupWordStart) != 0 || MarkupTagRepeated) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Tag stretches over a range of words

namespace {

// The words of the sentence of the node, with the index of the range's first
// and last word among them (-1 when not found).
struct SentenceWords {
    std::vector<WordRecord*> words;
    int first = -1;
    int last = -1;
};

// Walks from the first word of the whole sentence, so that tags opened ahead of the range are
// seen. A null lastNode makes the range the node's own words.
SentenceWords sentence_words(TreeNode* node, TreeNode* lastNode)
{
    SentenceWords s;
    TreeNode* root = root_of(node);
    const WordRecord* firstWord = node->FirstLeaf()->word;
    const WordRecord* lastWord = (lastNode ? lastNode : node)->LastLeaf()->word;
    for (WordRecord* word = root->FirstLeaf()->word; word; word = word->next) {
        if (word == firstWord)
            s.first = static_cast<int>(s.words.size());
        if (word == lastWord)
            s.last = static_cast<int>(s.words.size());
        s.words.push_back(word);
    }
    return s;
}

// The on/off state of every word: on from an opening tag, off from a closing
// one (a list holding both is off), else the state of the word before.
std::vector<bool> stretch_states(const SentenceWords& s, const std::string& open, const std::string& close)
{
    std::vector<bool> states;
    bool state = false;
    for (WordRecord* word : s.words) {
        const DLLIST* list = word->leaf ? word->leaf->textBefore : nullptr;
        if (holds_word(list, open))
            state = true;
        if (holds_word(list, close))
            state = false;
        states.push_back(state);
    }
    return states;
}

} // namespace

bool TreeNode::WordRangeHasMarker(TreeNode* last, const char* tag)
{
    if (!tag)
        return false;
    const SentenceWords s = sentence_words(this, last);
    if (s.first < 0)
        return false;
    const std::vector<bool> states =
        stretch_states(s, "<" + std::string(tag) + ">", "</" + std::string(tag) + ">");
    if (s.last < s.first)
        return false; // the words end before the range does
    for (int i = s.first; i <= s.last; ++i)
        if (!states[static_cast<std::size_t>(i)])
            return false;
    return true;
}

void TreeNode::SetWordRangeMarker(TreeNode* last, const char* tag, bool on)
{
    if (!tag)
        return;
    const std::string open = "<" + std::string(tag) + ">";
    const std::string close = "</" + std::string(tag) + ">";
    const SentenceWords s = sentence_words(this, last);
    if (s.first < 0 || s.last < s.first)
        return;
    // The states are kept aside (not in the leaves' numbers, which others use).
    std::vector<bool> states = stretch_states(s, open, close);
    // All tags of this name are taken out and written anew from the states, so stretches that now
    // touch become one. The states must be read before this loop removes their source.
    for (WordRecord* word : s.words)
        if (word->leaf) {
            remove_word(word->leaf->textBefore, open);
            remove_word(word->leaf->textBefore, close);
        }
    TreeNode* root = root_of(this);
    remove_word(root->textAfter, open);
    remove_word(root->textAfter, close);
    for (int i = s.first; i <= s.last; ++i)
        states[static_cast<std::size_t>(i)] = on;
    // A tag is written where the state changes, starting from off. With four unmarked words,
    // setting the second and third gives off, on, on, off: an opening tag before the second and a
    // closing one before the fourth. Clearing the second of four marked words gives on, off, on,
    // on, with tags before the first three words and a closing one after the last.
    bool before = false;
    for (std::size_t i = 0; i < s.words.size(); ++i) {
        if (states[i] != before && s.words[i]->leaf)
            PrependToCharList(s.words[i]->leaf->textBefore, states[i] ? open.c_str() : close.c_str());
        before = states[i];
    }
    // A stretch that reaches the last word has no next word to carry its closing tag.
    if (before)
        PrependToCharList(root->textAfter, close.c_str());
}

bool WordWithinHighlightDistance(const TreeNode* node)
{
    if (TextViewOptions.displayDistance == 15)
        return true;
    // A node without a word counts as distance 63. The comparison is strict: a display distance of
    // 3 takes in the distances 0 to 2.
    const int distance = node && node->word ? static_cast<int>(node->word->flags & WordDistanceMask) : 63;
    return TextViewOptions.displayDistance > distance;
}

void TreeNode::FreeTextLists(TreeNode* node)
{
    // Both fields are set to null, so that a later Destroy does not free the lists again.
    DLLIST::DeleteList(node->textBefore);
    node->textBefore = nullptr;
    DLLIST::DeleteList(node->textAfter);
    node->textAfter = nullptr;
}
