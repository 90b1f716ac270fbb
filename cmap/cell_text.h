// cell_text.h: the text of a table cell, the same for the table on the
// screen, the information pane and the exported table but for how each
// shows infinity.
#pragma once

#include <cstddef>
#include <cstdint>

struct QueryRecord;

enum class CellTextUse {
    Screen,            // infinity as the screen font's glyph (byte 159)
    ScreenWithoutFont, // infinity as "oo" when the screen font is missing
    InfoPane,          // infinity as the character set's escape pair for it
    Export,            // infinity as "infinity"
};

// The text of the cell word of the column into the buffer (cut to its
// size): nothing for an empty cell or one without units; "error", "ns" and
// infinity as the use shows it; a float column's value with its decimals; a
// count with comma thousands separators. Returns the buffer.
char* FormatCellText(std::uint32_t cell, const QueryRecord& column, CellTextUse use, char* buffer,
                     std::size_t size);
