// word_tokens.cpp: splitting a CHARLIST into the words of a text line.
#include "core/word_tokens.h"

#include "core/pool.h"

#include <cstring>
#include <strings.h>

WordTokenSink CharListWordSink = nullptr;

namespace {

// The mark-up tokens that stand for something said and so are kept.
constexpr char kCountableTokens[9][20] = {
    "<,>",
    "<,,>",
    "<laugh>",
    "<laughter>",
    "<vocalising>",
    "<unclear-syllable>",
    "<unclear-syllables>",
    "<unclear-word>",
    "<unclear-words>",
};

bool is_dropped_markup(const char* text, int length)
{
    if (length < 2 || text[0] != '<' || text[length - 1] != '>' || text[1] == ',')
        return false;
    for (const char* token : kCountableTokens)
        if (static_cast<int>(std::strlen(token)) == length &&
            strncasecmp(token, text, static_cast<std::size_t>(length)) == 0)
            return false;
    return true;
}

void emit(const char* text, int length, int owned, int keepAll)
{
    if ((!keepAll && is_dropped_markup(text, length)) || !CharListWordSink) {
        if (owned)
            FreeBlock(const_cast<char*>(text));
        return;
    }
    CharListWordSink(text, length, owned);
}

} // namespace

void TokeniseCharListWords(DLLIST* head, int keepAll)
{
    DLLIST* block = head;
    int index = 0;
    DLLIST::AdvanceCursor(block, index, 0);
    while (block) {
        if (*block->Element(index) == ' ') {
            DLLIST::AdvanceCursor(block, index, 1);
            continue;
        }
        // Measure the word; one that stays inside its block is handed on in place.
        DLLIST* end = block;
        int endIndex = index;
        int length = 0;
        bool crosses = false;
        while (end && *end->Element(endIndex) != ' ') {
            crosses = crosses || end != block;
            ++length;
            DLLIST::AdvanceCursor(end, endIndex, 1);
        }
        if (!crosses) {
            emit(reinterpret_cast<const char*>(block->Element(index)), length, 0, keepAll);
        } else {
            // A word across a block boundary is gathered into a pool copy (with
            // the 14 bytes of room DupString gives) that the layout then owns.
            auto* copy = static_cast<char*>(PoolAlloc(static_cast<std::size_t>(length) + 14));
            if (copy) {
                DLLIST* b = block;
                int i = index;
                for (int k = 0; k < length; ++k) {
                    copy[k] = static_cast<char>(*b->Element(i));
                    DLLIST::AdvanceCursor(b, i, 1);
                }
                copy[length] = '\0';
                emit(copy, length, 1, keepAll);
            }
        }
        block = end;
        index = endIndex;
    }
}
