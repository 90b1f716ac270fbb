// text_lists.h: helpers on the text lists of tree nodes (CHARLIST: words each
// followed by one blank) that the tree code shares.
#pragma once

#include "core/dllist.h"

#include <string>
#include <string_view>
#include <vector>

// A new list with the same text, or nullptr for nullptr (or when memory ran out).
DLLIST* CopyTextList(const DLLIST* list);
// The whole text of a list, blanks included ("" for nullptr).
std::string TextListString(const DLLIST* list);
// Whether the text of the list holds the text (across its blocks); without
// making a string of the list each time.
bool TextListContains(const DLLIST* list, std::string_view text);
// Replaces the list by one holding the text (nullptr when the text is empty
// or all blanks); the old list is deleted.
void SetTextListString(DLLIST*& list, const std::string& text);
// Moves the whole of `from` in front of `to` (`from` becomes none).
void PrependTextList(DLLIST*& to, DLLIST*& from);
// The words of a list gathered into lines: a line starts with 60 characters
// of room, each word is taken while its length is at most the room left (the
// first word of a line always) and takes its length plus one; words are
// joined by one blank. A word that begins with a control byte stays on the
// line before it, whatever the room: the tree reader skips such bytes at the
// start of a text line.
std::vector<std::string> WrappedTextLines(const DLLIST* list);
// The words of a list, in order.
std::vector<std::string> TextListWords(const DLLIST* list);
