// stat_captions.cpp: the statistics captions and column title formats.
#include "cmap/stat_captions.h"

#include "core/pool.h"
#include "core/services.h"

// Fills two global tables with pool copies of consecutive string resources, entry i coming from
// the first id plus i, and releases them again.
char* StatCaptions[StatCaptionCount];
char* StatTitleFormats[StatTitleFormatCount];

namespace {

void load_strings(char** texts, int count, unsigned first_id)
{
    char buffer[StatCaptionBufferSize];
    for (int i = 0; i < count; ++i) {
        // The earlier text goes first, so a second load replaces the strings without leaking them;
        // pointers kept from before go stale.
        FreeBlock(texts[i]);
        LoadTableString(first_id + static_cast<unsigned>(i), buffer, sizeof buffer);
        texts[i] = DupString(buffer);
    }
}

void free_strings(char** texts, int count)
{
    for (int i = 0; i < count; ++i) {
        FreeBlock(texts[i]);
        // Cleared so that a later load or free does not release the same block twice.
        texts[i] = nullptr;
    }
}

} // namespace

void LoadStatCaptions()
{
    load_strings(StatTitleFormats, StatTitleFormatCount, StatTitleFormatFirstId);
    load_strings(StatCaptions, StatCaptionCount, StatCaptionFirstId);
}

void FreeStatCaptions()
{
    free_strings(StatTitleFormats, StatTitleFormatCount);
    free_strings(StatCaptions, StatCaptionCount);
}
