// file_mapping.h: the bytes of an open file seen in memory (read-only, shared
// with the system's file cache), for readers that look at a large file here
// and there without reading it whole.
#pragma once

#include <cstddef>
#include <cstdio>

struct MappedBytes {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
};

// The whole file under the stream, mapped; nothing (no data, size 0) when the
// file is empty or cannot be mapped. The mapping outlives the stream until
// UnmapBytes. The system is asked to bring the whole file in.
MappedBytes MapStreamBytes(std::FILE* file);
// Ends the mapping; the bytes become nothing. Nothing does nothing.
void UnmapBytes(MappedBytes& bytes);
