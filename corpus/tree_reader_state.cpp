// tree_reader_state.cpp: the shared state of the tree readers.
#include "corpus/tree_reader_state.h"

#include "corpus/word_record.h"

// Globals that carry one tree's progress between ReadTree, its line helpers and
// AttachNodeByIndent; ReadTree clears the per-tree ones first.
WordRecord* ReaderFirstWord = nullptr;
WordRecord* ReaderLastWord = nullptr;
int ReaderIndentShift = 0;
bool ReaderTreeEnded = false;
bool BlankLineMode = false;
int ReaderPaneLine = 0;

void ResetReaderWordChain()
{
    ReaderFirstWord = nullptr;
    ReaderLastWord = nullptr;
}

// Leaves BlankLineMode as set, because BlankLineScope turns it on before ReadTree calls this.
void ResetTreeReader()
{
    ResetReaderWordChain();
    ReaderIndentShift = 0;
    ReaderTreeEnded = false;
}

void AppendReaderWord(WordRecord* word)
{
    if (!word)
        return;
    word->previous = ReaderLastWord;
    word->next = nullptr;
    // With no last word the chain is empty, so the new word also becomes the first.
    if (ReaderLastWord)
        ReaderLastWord->next = word;
    else
        ReaderFirstWord = word;
    ReaderLastWord = word;
}
