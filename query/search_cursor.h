// search_cursor.h: the cursors of the search go round their sets: from the
// first entry at or after a unit to the last, then from the first on.
#pragma once

#include "corpus/hitset.h"

// The cursor on the set's first entry at or after the unit, or on its first
// entry when every entry lies before it; none for an empty set.
inline void SeekWrappingCursor(HitSetChunk* set, SentencePosition unit, HitCursor& cursor)
{
    SeekHitCursor(set, unit, cursor);
    if (cursor.chunk && cursor.index < cursor.chunk->used &&
        HitPositionBelow(cursor.chunk->positions[cursor.index], unit))
        SeekHitCursor(set, 0, cursor);
    if (cursor.chunk && cursor.index >= cursor.chunk->used)
        cursor = HitCursor{};
}

// The unit under the cursor; 0 for none.
inline SentencePosition CursorUnit(const HitCursor& cursor)
{
    return cursor.chunk && cursor.index < cursor.chunk->used ? cursor.chunk->positions[cursor.index] : 0;
}

// The count of the entry under the cursor; 0 for none.
inline std::uint32_t CursorCount(const HitCursor& cursor)
{
    return cursor.chunk && cursor.index < cursor.chunk->used ? cursor.chunk->counts[cursor.index] : 0;
}
