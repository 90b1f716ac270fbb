// file_mapping.cpp: read-only mappings of whole files.
#include "platform/file_mapping.h"

#include "platform/file_streams.h"
#include "platform/file_syscalls.h"

#include <sys/mman.h>

MappedBytes MapStreamBytes(std::FILE* file)
{
    MappedBytes bytes;
    const int fd = file ? StreamDescriptor(file) : -1;
    struct stat info;
    if (fd < 0 || FileSystemCalls().stat_open_file(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size <= 0)
        return bytes;
    const std::size_t size = static_cast<std::size_t>(info.st_size);
    void* memory = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED)
        return bytes;
    // The files mapped are read soon and mostly whole: their pages are asked
    // for at once rather than one fault at a time.
    madvise(memory, size, MADV_WILLNEED);
    bytes.data = static_cast<const unsigned char*>(memory);
    bytes.size = size;
    return bytes;
}

void UnmapBytes(MappedBytes& bytes)
{
    if (bytes.data)
        munmap(const_cast<unsigned char*>(bytes.data), bytes.size);
    bytes = MappedBytes{};
}
