// charlist.cpp: words in byte lists: appending, reading with bounded copies,
// finding texts and tags across blocks, and removing words.
#include "core/charlist.h"

#include "core/scratch.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Puts the cursor on a real character (or at the end): a cursor at a block's
// count stands at the next block's start.
void Settle(DLLIST*& block, int& index) { DLLIST::AdvanceCursor(block, index, 0); }

// The character k places after the cursor, or -1 past the end.
int peek_at(DLLIST* block, int index, int k)
{
    // The cursor is passed by value here, so looking ahead does not move the caller's cursor.
    DLLIST::AdvanceCursor(block, index, k);
    return block ? static_cast<unsigned char>(*block->Element(index)) : -1;
}

// Fills the free end of the last block, then chains new blocks until all n bytes are placed. If a
// block cannot be made, the bytes already copied stay in the list and the rest are dropped without
// a report. The head must not be null.
void append_bytes(DLLIST* head, const char* bytes, std::size_t n)
{
    DLLIST* last = head;
    while (last->next)
        last = last->next;
    while (n > 0) {
        if (last->count >= last->capacity) {
            DLLIST* added = last->NewBlock();
            if (!added || !added->storage) {
                DLLIST::DestroyAndFree(added);
                return;
            }
            DLLIST::Relinked();
            last->next = added;
            added->prev = last;
            last = added;
        }
        // With 4 bytes free in the last block and n = 10, this round copies 4 and the next one
        // chains a block for the other 6.
        std::size_t take = std::min(n, static_cast<std::size_t>(last->capacity - last->count));
        std::memcpy(last->Element(last->count), bytes, take);
        last->count += static_cast<int>(take);
        bytes += take;
        n -= take;
    }
}

// The caller has already put the cursor on the "<"; only the characters after it are tested here.
bool tag_follows(DLLIST* block, int index, bool numbered)
{
    if (!numbered)
        return peek_at(block, index, 1) == '%';
    if (peek_at(block, index, 1) != '#')
        return false;
    // The digit stands 2 places on in "<#7" and 3 places on in "<#X7". A small x is not skipped,
    // so "<#x7" is no tag.
    int k = peek_at(block, index, 2) == 'X' ? 3 : 2;
    int c = peek_at(block, index, k);
    return c >= '0' && c <= '9';
}

DLLIST* find_tag(DLLIST* head, DLLIST*& block, int& index, bool numbered)
{
    if (!block) {
        block = head;
        index = 0;
    }
    while (CHARLIST::FindChar('<', block, index)) {
        // The cursor stays on the "<", so a caller that wants the next tag must first step past
        // this one or it gets the same tag again.
        if (tag_follows(block, index, numbered))
            return block;
        DLLIST::AdvanceCursor(block, index, 1);
    }
    // The block is null now, so another call with this cursor starts over at the head.
    return nullptr;
}

} // namespace

void CHARLIST::AppendWord(DLLIST* head, const char* text)
{
    if (!head || !text)
        return;
    std::size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == ' ')
        --n;
    if (n == 0)
        return;
    // Blanks inside the text are kept, so "a b" is later read by ReadWord as two words.
    append_bytes(head, text, n);
    append_bytes(head, " ", 1);
}

void CHARLIST::AppendBlank(DLLIST* head)
{
    if (head)
        append_bytes(head, " ", 1);
}

int CHARLIST::ReadWord(char* buffer, int room, DLLIST*& block, int& index, char stop)
{
    if (room <= 0)
        return 0;
    Settle(block, index);
    int copied = 0;
    int ended = 0;
    for (;;) {
        if (!block) {
            ended = 1;
            break;
        }
        char c = static_cast<char>(*block->Element(index));
        // The end of the list and the blank are tested before the room, so a word that just fits
        // counts as complete: "cat" with room 4 answers 1, with room 3 it gives "ca" and answers
        // 0.
        if (stop == 0 && c == ' ') {
            ended = 1;
            break;
        }
        if (copied == room - 1)
            break;
        buffer[copied++] = c;
        DLLIST::AdvanceCursor(block, index, 1);
        if (stop != 0 && c == stop) {
            ended = 1;
            break;
        }
    }
    buffer[copied] = '\0';
    return ended;
}

int CHARLIST::ReadWrappedLine(DLLIST*& block, int& index)
{
    constexpr int kBudget = 60;
    char* line = ScratchText;
    int used = 0;
    int budget = kBudget;
    int words = 0;
    for (;;) {
        Settle(block, index);
        while (block && *block->Element(index) == ' ')
            DLLIST::AdvanceCursor(block, index, 1);
        if (!block)
            break;
        // Remembers where the word starts, so that a word too long for this line can be handed
        // back to the next call.
        DLLIST* wordBlock = block;
        int wordIndex = index;
        int room = static_cast<int>(ScratchTextSize) - used;
        int complete = ReadWord(line + used, room, block, index, 0);
        int length = static_cast<int>(std::strlen(line + used));
        // With a room of 1 only the terminator fits; the cursor has not moved, and the word is
        // left for the next call.
        if (length == 0)
            break;
        // Each word taken costs its length plus one blank. After a word of 30 the budget is 29, so
        // a word of 29 still fits (30 + 1 + 29 = 60) and one of 30 is put back.
        if (length > budget && words > 0) {
            block = wordBlock;
            index = wordIndex;
            break;
        }
        ++words;
        used += length;
        budget -= length + 1;
        // A word cut off here leaves the cursor inside it, so the next call goes on with its
        // remainder.
        if (!complete || used >= static_cast<int>(ScratchTextSize) - 1)
            break; // the buffer is full
        line[used++] = ' ';
        if (block && *block->Element(index) == ' ')
            DLLIST::AdvanceCursor(block, index, 1);
    }
    if (used > 0 && line[used - 1] == ' ')
        --used;
    // Also cuts off a word that was put back, since its text was already copied behind the line.
    line[used] = '\0';
    return words;
}

void CHARLIST::CopyText(DLLIST* head, char* buffer, int n)
{
    DLLIST* block = head;
    int index = 0;
    CopyTextFrom(buffer, n, block, index);
}

void CHARLIST::CopyTextFrom(char* buffer, int n, DLLIST*& block, int& index)
{
    int copied = 0;
    Settle(block, index);
    while (block && copied < n) {
        int take = std::min(n - copied, block->count - index);
        std::memcpy(buffer + copied, block->Element(index), static_cast<std::size_t>(take));
        copied += take;
        DLLIST::AdvanceCursor(block, index, take);
    }
    // The cursor has already passed this blank; only the copy loses it.
    if (copied > 0 && buffer[copied - 1] == ' ')
        --copied;
    // A negative n leaves the buffer untouched, while 0 still writes the terminator.
    if (n >= 0)
        buffer[copied] = '\0';
}

int CHARLIST::FindChar(char character, DLLIST*& block, int& index)
{
    Settle(block, index);
    while (block) {
        auto* start = block->Element(index);
        auto* found = static_cast<const unsigned char*>(std::memchr(
            start, static_cast<unsigned char>(character), static_cast<std::size_t>(block->count - index)));
        if (found) {
            index += static_cast<int>(found - start);
            return 1;
        }
        block = block->next;
        index = 0;
        Settle(block, index);
    }
    index = 0;
    return 0;
}

int CHARLIST::MatchesAt(DLLIST* block, const char* text, int offset)
{
    if (!text)
        return 0;
    int index = offset;
    Settle(block, index);
    for (; *text; ++text) {
        if (!block || static_cast<char>(*block->Element(index)) != *text)
            return 0;
        DLLIST::AdvanceCursor(block, index, 1);
    }
    return 1;
}

int CHARLIST::FindText(const char* text, DLLIST*& block, int& index)
{
    if (!text || !*text) {
        Settle(block, index);
        return block != nullptr;
    }
    while (FindChar(text[0], block, index)) {
        if (MatchesAt(block, text, index))
            return 1;
        // Going on just one character after a mismatch keeps overlapping starts: "aab" in "aaab"
        // fails at 0 and is found at 1.
        DLLIST::AdvanceCursor(block, index, 1);
    }
    return 0;
}

DLLIST* CHARLIST::FindNumberedTag(DLLIST* head, DLLIST*& block, int& index)
{
    return find_tag(head, block, index, true);
}

DLLIST* CHARLIST::FindPercentTag(DLLIST* head, DLLIST*& block, int& index)
{
    return find_tag(head, block, index, false);
}

void AppendToCharList(DLLIST*& list, const char* text)
{
    if (!list) {
        list = new CHARLIST;
        if (!list)
            return;
    }
    // A null or all-blank text adds nothing, but a list made above stays, empty.
    CHARLIST::AppendWord(list, text);
}

void PrependToCharList(DLLIST*& list, const char* text)
{
    DLLIST* head = new CHARLIST;
    if (!head)
        return;
    CHARLIST::AppendWord(head, text);
    if (head->count == 0 && list) {
        // Nothing to put in front: keep the list as it is rather than chain an
        // empty block before it.
        DLLIST::DestroyAndFree(head);
        return;
    }
    // A long text may fill several blocks, so the old list goes behind the last of them.
    DLLIST* last = head;
    while (last->next)
        last = last->next;
    DLLIST::Relinked();
    last->next = list;
    if (list)
        list->prev = last;
    list = head;
}

int RemoveFromCharList(DLLIST*& list, const char* text)
{
    if (!list || !text || !*text)
        return 0;
    const int length = static_cast<int>(std::strlen(text));
    // Handles the list that holds the text and at most one more character, such as "cat " for
    // "cat" (4 <= 3 + 1).
    if (CHARLIST::MatchesAt(list, text, 0) && DLLIST::TotalCount(list) <= length + 1) {
        DLLIST::DeleteList(list);
        list = nullptr;
        return 1;
    }
    int removed = 0;
    // Positions are kept as list indexes: a removal may free the block the
    // match started in.
    for (int position = 0;;) {
        int index = position;
        DLLIST* block = DLLIST::BlockOfIndex(list, index);
        if (!block || !CHARLIST::FindChar(text[0], block, index))
            break;
        // Turns the index within the found block back into one counted from the head of the list.
        for (DLLIST* b = list; b != block; b = b->next)
            index += b->count;
        position = index;
        int local = position;
        DLLIST* start = DLLIST::BlockOfIndex(list, local);
        if (CHARLIST::MatchesAt(start, text, local)) {
            DLLIST* end = start;
            int endIndex = local;
            DLLIST::AdvanceCursor(end, endIndex, length + 1);
            // The position stays put after a removal because the following text moves up to it:
            // taking "a" out of "a a b " finds the second "a" at 0 again.
            DLLIST::RemoveRange(start, list, local, end, end ? endIndex : 0);
            removed = 1;
            if (!list)
                break;
        } else {
            // Without this step the search would find the same first character forever.
            ++position;
        }
    }
    if (list && DLLIST::TotalCount(list) < 2) {
        DLLIST::DeleteList(list);
        list = nullptr;
    }
    return removed;
}
