// cell_text.cpp: the one text of a table cell.
#include "cmap/cell_text.h"

#include "cmap/table_columns.h"
#include "core/format.h"

#include <bit>
#include <cstdio>

// Sorts a cell word by its reserved values first and reads it by the column's flags only after
// that; otherwise an error or infinity mark would be printed as a number. The buffer is emptied
// before the choice, so an early return leaves empty text. A null buffer or a size of 0 comes back
// untouched.
char* FormatCellText(std::uint32_t cell, const QueryRecord& column, CellTextUse use, char* buffer,
                     std::size_t size)
{
    if (!buffer || size == 0)
        return buffer;
    buffer[0] = '\0';
    const char* word = nullptr;
    switch (cell) {
        case CellEmpty:
        case CellNoTest: return buffer;
        case CellInfinity:
            word = use == CellTextUse::Screen              ? "\x9F"
                   : use == CellTextUse::ScreenWithoutFont ? "oo"
                   : use == CellTextUse::InfoPane          ? "\x1B\xA5"
                                                           : "infinity";
            break;
        case CellError: word = "error"; break;
        case CellNotSignificant: word = "ns"; break;
        default: break;
    }
    if (word) {
        std::snprintf(buffer, size, "%s", word);
        return buffer;
    }
    // The word holds the float's own bits, so they are reinterpreted, not converted.
    if (column.flags & ColumnFloat)
        return FormatFloat(std::bit_cast<float>(cell), buffer, size, column.decimals);
    return FormatThousands(cell, buffer, size);
}
