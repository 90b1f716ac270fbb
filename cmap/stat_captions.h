// stat_captions.h: the captions of the statistics and the title formats of
// derived table columns, loaded from the string table at start-up.
#pragma once

inline constexpr int StatCaptionCount = 15;     // strings 400 to 414
inline constexpr int StatTitleFormatCount = 24; // strings 420 to 443, column kinds 10 to 33
inline constexpr unsigned StatCaptionFirstId = 400;
inline constexpr unsigned StatTitleFormatFirstId = 420;
// Each string is read into a buffer of this size (longer ones are cut).
inline constexpr int StatCaptionBufferSize = 32;

// Pool texts, none before LoadStatCaptions and after FreeStatCaptions.
extern char* StatCaptions[StatCaptionCount];
extern char* StatTitleFormats[StatTitleFormatCount];

void LoadStatCaptions();
void FreeStatCaptions();
