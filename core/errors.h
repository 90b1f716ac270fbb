// errors.h: the one way any part of the program shows an error to the user.
#pragma once

// Shows the text (cut to 199 characters) in the error box and returns when
// the user has closed it.
void ShowError(const char* text);
// "\"%c\" expected" with the character.
void ShowCharExpected(char character);
// A string-table text; with an argument the text is a format with one "%s".
void ShowStringError(unsigned id, const char* argument = nullptr);
// A printf-style format with one argument.
void ShowErrorf(const char* format, const char* argument);
void ShowErrorf(const char* format, long argument);
// Asked by readers that meet a fault they can mend: always 1 (mend it), and
// nothing is shown.
int AskAutoCorrect(const char* format, const char* argument);
