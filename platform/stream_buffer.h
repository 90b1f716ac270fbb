// stream_buffer.h: the bytes a read stream already holds in its buffer, for
// readers that scan them in place instead of taking them one call at a time.
//
// A stream's buffered bytes run from its read pointer to its read end, where
// getc takes them from; taking some of them moves the read pointer on, just
// as that many getc calls would, so ftell, fseek, ungetc and every other
// stdio call see the stream as if getc had read them. A stream whose read
// failed shows nothing ahead, so its readers take their byte-by-byte path,
// which sees the error. Where the C library keeps its streams otherwise,
// nothing is ever ahead and the readers take that path always.
#pragma once

#include <cstdio>

struct StreamAhead {
    const unsigned char* begin;
    const unsigned char* end;
};

inline StreamAhead BufferedAhead(std::FILE* file)
{
#if defined(__GLIBC__)
    if (file->_flags & _IO_ERR_SEEN)
        return {nullptr, nullptr};
    return {reinterpret_cast<const unsigned char*>(file->_IO_read_ptr),
            reinterpret_cast<const unsigned char*>(file->_IO_read_end)};
#else
    (void)file;
    return {nullptr, nullptr};
#endif
}

// Puts back the byte just taken when the buffer still holds it before the
// reading place, as ungetc would (the end-of-file mark cleared too); false,
// with nothing done, when ungetc has to be asked.
inline bool PutBackBuffered(std::FILE* file, int c)
{
#if defined(__GLIBC__)
    if (file->_IO_read_ptr > file->_IO_read_base &&
        static_cast<unsigned char>(file->_IO_read_ptr[-1]) == static_cast<unsigned char>(c)) {
        --file->_IO_read_ptr;
        file->_flags &= ~_IO_EOF_SEEN;
        return true;
    }
    return false;
#else
    (void)file;
    (void)c;
    return false;
#endif
}

// Takes the buffered bytes before `to`, a place within what BufferedAhead gave.
inline void TakeBuffered(std::FILE* file, const unsigned char* to)
{
#if defined(__GLIBC__)
    file->_IO_read_ptr = reinterpret_cast<char*>(const_cast<unsigned char*>(to));
#else
    (void)file;
    (void)to;
#endif
}
