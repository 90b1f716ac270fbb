// Tests of pointer lists and text lists: list variables that appear and vanish,
// the searches and their slots, words across block boundaries, bounded copies
// and the word tokeniser's mark-up filter.
#include "core/charlist.h"
#include "core/pool.h"
#include "core/ptrlist.h"
#include "core/scratch.h"
#include "core/word_tokens.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Joins the used part of each block, going by its count, so spare capacity never shows up in the
// text. The count serves as a byte length, which holds only for lists of one-byte elements. A null
// list gives an empty string.
std::string text_of(const DLLIST* head)
{
    std::string text;
    for (; head; head = head->next)
        text.append(reinterpret_cast<const char*>(head->storage), static_cast<std::size_t>(head->count));
    return text;
}

// A text list of small blocks (4 characters) holding the text as it stands.
DLLIST* small_list(const std::string& text)
{
    // Element size 1 and capacity 4, so five characters already need a second block. An empty text
    // still gives a list, not a null pointer.
    DLLIST* head = new DLLIST(1, 4);
    for (char c : text)
        DLLIST::Append(head, &c);
    return head;
}

// Frees the list when the scope ends, also when a failed ASSERT leaves the test early. It reads
// the variable at that moment, so calls that change the head through guard.list are followed.
struct ListGuard {
    DLLIST* list = nullptr;
    ~ListGuard() { DLLIST::DeleteList(list); }
};

} // namespace

// The list variable goes from null to a list and back to null, so the caller's pointer itself is
// under test, not only the elements.
TEST(PointerList, TheVariableIsMadeOnFirstUseAndClearedWhenEmpty)
{
    DLLIST* list = nullptr;
    int a = 0, b = 0;
    AddToPointerList(list, &a);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->elementSize, sizeof(void*));
    EXPECT_EQ(list->capacity, 64);
    AddToPointerList(list, &b);
    AddToPointerList(list, &a); // no duplicate check
    EXPECT_EQ(DLLIST::TotalCount(list), 3);
    // The list holds a, b, a here. Taking out the first a leaves b, a, which is why position 0
    // must now give b.
    EXPECT_EQ(RemoveFromPointerList(list, &a), 1); // the first occurrence
    EXPECT_EQ(PointerAt(list, 0), &b);
    // The address of the list variable was never added, so it stands for a pointer that is absent.
    EXPECT_EQ(RemoveFromPointerList(list, &list), 0);
    EXPECT_EQ(RemoveFromPointerList(list, &b), 1);
    // This removes the last element, which must free the list and null the variable; the next
    // removal then starts from a null list and gives 0.
    EXPECT_EQ(RemoveFromPointerList(list, &a), 1);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(RemoveFromPointerList(list, &a), 0);
}

// Uses 100 elements so that the list spans two blocks of 64 and the cursor slots have to name the
// right block as well as the index.
TEST(PointerList, SearchesLeaveTheirCursorInTheSlots)
{
    ListGuard guard;
    std::vector<int> values(100);
    for (int i = 0; i < 100; ++i) {
        values[static_cast<std::size_t>(i)] = i;
        AddToPointerList(guard.list, &values[static_cast<std::size_t>(i)]);
    }
    int index = -1;
    // The index counts within the found block: element 70 is at 70 - 64 = 6 in the second block.
    EXPECT_EQ(DLLIST::FindPointer(guard.list, &values[70], index), guard.list->next);
    EXPECT_EQ(index, 6);
    EXPECT_EQ(ListFoundBlock, guard.list->next);
    EXPECT_EQ(ListFoundIndex, 6);
    EXPECT_EQ(ListFoundElement, &values[70]);
    EXPECT_EQ(DLLIST::FindPointer(guard.list, nullptr, index), nullptr);

    int key = 42;
    // The stored pointer comes first and the search key second; a nonzero result means a match.
    auto equalTo = [](void* p, const void* k) {
        return int(*static_cast<int*>(p) == *static_cast<const int*>(k));
    };
    EXPECT_EQ(DLLIST::FindWith(guard.list, &key, equalTo), &values[42]);
    EXPECT_EQ(ListSearchKey, &key);
    EXPECT_EQ(ListFoundIndex, 42);
    // The values run from 0 to 99, so 1000 matches nothing.
    key = 1000;
    EXPECT_EQ(DLLIST::FindWith(guard.list, &key, equalTo), nullptr);

    // Static, because a lambda without captures can't reach an ordinary local variable. It is
    // reset by hand since it outlives the test body.
    static int steps;
    steps = 0;
    auto aboveNinety = [](void* p) { return int(*static_cast<int*>(p) > 90); };
    EXPECT_EQ(DLLIST::FindPointerStepping(guard.list, aboveNinety, [] { ++steps; }), &values[91]);
    // The step function runs once for each element passed over, 0 to 90, and not for the match at
    // 91.
    EXPECT_EQ(steps, 91);
}

TEST(PointerList, PointerPositionPairsArePointerSized)
{
    PTRPOSLIST* list = new PTRPOSLIST;
    EXPECT_EQ(list->capacity, 50);
    int x = 0;
    PtrPos pair{&x, 7};
    // One more than the capacity of 50, so the last pair lands alone in a second block.
    for (int i = 0; i < 51; ++i)
        DLLIST::Append(list, &pair);
    PtrPos out{};
    // Position 50 counts through the whole list from 0, so it must reach the first element of the
    // second block.
    DLLIST::CopyOutAt(list, &out, 50);
    EXPECT_EQ(out.pointer, &x);
    EXPECT_EQ(out.position, 7);
    EXPECT_EQ(list->next->count, 1);
    DLLIST::DeleteList(list);
}

TEST(CharList, AppendWordStoresOneBlankAfterTheWord)
{
    // Trailing blanks are cut before the single blank is added, while inner blanks stay. Text that
    // is blank or empty stores nothing, yet the list is still created.
    struct Case {
        const char* text;
        const char* stored;
    } cases[] = {{"abc  ", "abc "}, {"   ", ""}, {"", ""}, {"a b", "a b "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ListGuard guard;
        AppendToCharList(guard.list, c.text);
        ASSERT_NE(guard.list, nullptr);
        EXPECT_EQ(text_of(guard.list), c.stored);
    }
    ListGuard guard;
    AppendToCharList(guard.list, std::string(100, 'x').c_str()); // crosses blocks of 64
    EXPECT_EQ(text_of(guard.list), std::string(100, 'x') + " ");
    CHARLIST::AppendBlank(guard.list);
    // 100 letters, the blank stored after them and the one just appended make 102.
    EXPECT_EQ(DLLIST::TotalCount(guard.list), 102);
    PrependToCharList(guard.list, "first");
    EXPECT_EQ(text_of(guard.list).substr(0, 8), "first xx");
    PrependToCharList(guard.list, "  "); // nothing to put in front
    EXPECT_EQ(text_of(guard.list).substr(0, 6), "first ");
}

TEST(CharList, RemoveFromCharListRemovesEveryOccurrenceWithItsBlank)
{
    // Each hit takes the blank after it along, and the search goes on after a removal. In "ab xab
    // cd " the first removal leaves "xab cd ", the second "xcd ".
    struct Case {
        const char* list;
        const char* word;
        int result;
        const char* left; // nullptr: the list is freed
    } cases[] = {
        {"only ", "only", 1, nullptr},
        {"one two three ", "two", 1, "one three "},
        {"one two three ", "four", 0, "one two three "},
        {"ab xab cd ", "ab", 1, "xcd "}, // found inside a longer word too
        {"ab xab ", "ab", 1, nullptr},   // "x" alone is too short to keep
        {"ab cd ", "cd", 1, "ab "},
        {"ab cd", "cd", 1, "ab "}, // at the very end, no blank after it
        {"ab ab ", "ab", 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " - " + c.word);
        DLLIST* list = small_list(c.list); // small blocks: removals free blocks
        EXPECT_EQ(RemoveFromCharList(list, c.word), c.result);
        if (c.left) {
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(text_of(list), c.left);
        } else {
            EXPECT_EQ(list, nullptr);
        }
        DLLIST::DeleteList(list);
    }
}

TEST(CharList, ReadWordStopsAtBlanksStopCharactersAndTheRoom)
{
    // The blocks are "hell", "o wo", "r<d>" and "ld", so each of the first two reads crosses a
    // block boundary.
    ListGuard guard{small_list("hello wor<d>ld")};
    char buffer[16];
    // The block and index pair is a cursor that ReadWord moves on, so each read below starts where
    // the one before stopped.
    DLLIST* block = guard.list;
    int index = 0;
    EXPECT_EQ(CHARLIST::ReadWord(buffer, sizeof buffer, block, index, 0), 1);
    EXPECT_STREQ(buffer, "hello");
    EXPECT_EQ(*block->Element(index), ' '); // the cursor stays on the blank

    EXPECT_EQ(CHARLIST::ReadWord(buffer, sizeof buffer, block, index, '>'), 1);
    EXPECT_STREQ(buffer, " wor<d>");                              // blanks included, up to the stop character
    // The room includes the terminator: 2 leaves space for one character. The result 0 says that
    // the word was cut, and the next read picks up the rest.
    EXPECT_EQ(CHARLIST::ReadWord(buffer, 2, block, index, 0), 0); // room ran out
    EXPECT_STREQ(buffer, "l");
    EXPECT_EQ(CHARLIST::ReadWord(buffer, 2, block, index, 0), 1); // the end ends it
    EXPECT_STREQ(buffer, "d");
    EXPECT_EQ(block, nullptr);

    block = guard.list;
    index = 0;
    // Five letters and the terminator fill the room of 6, and the word still counts as complete
    // because a blank follows it.
    EXPECT_EQ(CHARLIST::ReadWord(buffer, 6, block, index, 0), 1); // exactly fits
    EXPECT_STREQ(buffer, "hello");
    char untouched = 'q';
    EXPECT_EQ(CHARLIST::ReadWord(&untouched, 0, block, index, 0), 0);
    EXPECT_EQ(untouched, 'q'); // a room of 0 writes nothing
}

TEST(CharList, CopyTextFromCopiesFromTheCursorAndDropsOneFinalBlank)
{
    ListGuard guard{small_list("abcdefghij ")};
    char buffer[32];
    CHARLIST::CopyText(guard.list, buffer, 30);
    EXPECT_STREQ(buffer, "abcdefghij");
    DLLIST* block = guard.list;
    int index = 1; // in the middle of the first block
    // Unlike the room of ReadWord, this limit counts characters without the terminator: 2 gives
    // "bc", so the buffer needs one byte more than the limit.
    CHARLIST::CopyTextFrom(buffer, 2, block, index);
    EXPECT_STREQ(buffer, "bc");
    EXPECT_EQ(block, guard.list);
    // The cursor moved from 1 to 3 and stands on "d", the first character not yet copied.
    EXPECT_EQ(index, 3);
    CHARLIST::CopyTextFrom(buffer, 30, block, index);
    EXPECT_STREQ(buffer, "defghij");
    EXPECT_EQ(block, nullptr);
}

TEST(CharList, FindsTextsAndTagsAcrossBlocks)
{
    // With blocks of 4, "<#X7>" starts at offset 10, the third character of the third block, and
    // runs on into the fourth, so matching has to follow the chain.
    ListGuard guard{small_list("a <x> <#b <#X7> <%p> <#3>")};
    DLLIST* block = guard.list;
    int index = 0;
    EXPECT_EQ(CHARLIST::FindText("<#X", block, index), 1);
    EXPECT_TRUE(CHARLIST::MatchesAt(block, "<#X7>", index));
    EXPECT_FALSE(CHARLIST::MatchesAt(block, "<#X7> <%p> <#3> more", index)); // end of list
    EXPECT_TRUE(CHARLIST::MatchesAt(block, "", index));

    block = nullptr; // starts at the head
    ASSERT_NE(CHARLIST::FindNumberedTag(guard.list, block, index), nullptr);
    EXPECT_TRUE(CHARLIST::MatchesAt(block, "<#X7>", index));
    // A found tag leaves the cursor on its "<". Without this step the next search would begin on
    // the same tag again.
    DLLIST::AdvanceCursor(block, index, 1);
    ASSERT_NE(CHARLIST::FindNumberedTag(guard.list, block, index), nullptr);
    EXPECT_TRUE(CHARLIST::MatchesAt(block, "<#3>", index));
    DLLIST::AdvanceCursor(block, index, 1);
    EXPECT_EQ(CHARLIST::FindNumberedTag(guard.list, block, index), nullptr);

    block = nullptr;
    ASSERT_NE(CHARLIST::FindPercentTag(guard.list, block, index), nullptr);
    EXPECT_TRUE(CHARLIST::MatchesAt(block, "<%p>", index));

    block = guard.list;
    index = 0;
    EXPECT_EQ(CHARLIST::FindChar('z', block, index), 0);
    // A search that fails leaves the block null, so the cursor must be set again before it is
    // reused.
    EXPECT_EQ(block, nullptr);
}

TEST(CharList, ReadWrappedLineFillsUpToSixtyCharactersInScratchText)
{
    ListGuard guard;
    std::string word20(20, 'w');
    // Each word is 19 times "w" and one letter from "a" to "d", 20 characters in all, so the last
    // letter tells which words a line took.
    for (int i = 0; i < 4; ++i)
        AppendToCharList(guard.list, (word20.substr(0, 19) + char('a' + i)).c_str());
    DLLIST* block = guard.list;
    int index = 0;
    // 20 + 1 + 20 = 41 of 60; a third word of 20 does not fit the 19 left.
    EXPECT_EQ(CHARLIST::ReadWrappedLine(block, index), 2);
    EXPECT_EQ(std::string(ScratchText), word20.substr(0, 19) + "a " + word20.substr(0, 19) + "b");
    EXPECT_EQ(CHARLIST::ReadWrappedLine(block, index), 2);
    EXPECT_EQ(std::string(ScratchText).back(), 'd');
    // All four words are used up, and 0 words marks the end of the list.
    EXPECT_EQ(CHARLIST::ReadWrappedLine(block, index), 0);

    // The first word is always taken, however long.
    ListGuard longWord;
    AppendToCharList(longWord.list, std::string(100, 'L').c_str());
    AppendToCharList(longWord.list, "next");
    block = longWord.list;
    index = 0;
    EXPECT_EQ(CHARLIST::ReadWrappedLine(block, index), 1);
    EXPECT_EQ(std::string(ScratchText), std::string(100, 'L'));
    EXPECT_EQ(CHARLIST::ReadWrappedLine(block, index), 1);
    EXPECT_STREQ(ScratchText, "next");
}

namespace {

// Keeps a copy of the text, because the pointer handed to the sink may be freed before the test
// looks at it.
struct Token {
    std::string text;
    int owned;
};
std::vector<Token> tokens;

// The text comes with a length and is read by that length alone. A nonzero owned passes the block
// to the sink, which must free it, and only after the copy is made.
void record_token(const char* text, int length, int owned)
{
    tokens.push_back({std::string(text, static_cast<std::size_t>(length)), owned});
    if (owned)
        FreeBlock(const_cast<char*>(text));
}

} // namespace

TEST(WordTokens, MarkupIsDroppedUnlessCountableOrKept)
{
    // The sink is a global slot, so the test clears it again at the end.
    CharListWordSink = record_token;
    ListGuard guard;
    for (const char* w : {"so", "<tag>", "<LAUGH>", "<,x>", "<unclear-words>", "<>", "ok"})
        AppendToCharList(guard.list, w);
    tokens.clear();
    TokeniseCharListWords(guard.list, 0);
    std::vector<std::string> texts;
    for (const Token& t : tokens)
        texts.push_back(t.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"so", "<LAUGH>", "<,x>", "<unclear-words>", "ok"}));

    // With the second argument 1 the filter is off: "<tag>" and "<>" come through too, making 7
    // words.
    tokens.clear();
    TokeniseCharListWords(guard.list, 1);
    EXPECT_EQ(tokens.size(), 7u);
    CharListWordSink = nullptr;
}

TEST(WordTokens, AWordAcrossBlocksIsHandedOnAsAnOwnedCopy)
{
    CharListWordSink = record_token;
    ListGuard guard{small_list("ab cdefg h")}; // blocks "ab c", "defg", " h"
    tokens.clear();
    TokeniseCharListWords(guard.list, 0);
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0].text, "ab");
    // "ab" lies within one block, so no copy is needed and the sink must not free it.
    EXPECT_EQ(tokens[0].owned, 0);
    EXPECT_EQ(tokens[1].text, "cdefg");
    // "cdefg" starts with the last character of the first block and fills the second, so its parts
    // have to be joined in a new block.
    EXPECT_EQ(tokens[1].owned, 1);
    EXPECT_EQ(tokens[2].text, "h");
    EXPECT_EQ(tokens[2].owned, 0);
    CharListWordSink = nullptr;
    TokeniseCharListWords(guard.list, 0); // no sink: owned copies are freed
}
