// scratch.cpp: storage of the shared scratch buffers.
#include "core/scratch.h"

alignas(16) char ScratchText[ScratchTextSize];
alignas(16) char ScratchWork[ScratchWorkSize];
alignas(16) char ScratchSmall[ScratchSmallSize];
