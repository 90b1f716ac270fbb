// text_cursor_scope.h: reading a text in memory with the data-file reader
// while a data file is open.
//
// The data-file reader reads the open data file whenever there is one; the
// grammar-line parsers read a line they already hold. The scope takes the open
// file out of the reader's way and puts it back when it ends, whatever the
// reader's slots held before.
#pragma once

#include "core/data_file.h"

class TextCursorScope {
public:
    TextCursorScope() : current_(CurrentDataFile) { CurrentDataFile = nullptr; }
    ~TextCursorScope() { CurrentDataFile = current_; }
    TextCursorScope(const TextCursorScope&) = delete;
    TextCursorScope& operator=(const TextCursorScope&) = delete;

private:
    std::FILE* current_;
};
