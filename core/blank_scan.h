// blank_scan.h: the end of a run of blanks (bytes 1 to 32) in a buffer.
//
// The runs the readers step over are short (a line end and an indentation),
// so the scan goes a byte at a time: the processor's guess of where the loop
// ends lets it start on the next token before the bytes are in, which a scan
// of 16 bytes a step, whose answer waits for the load, does not (measured:
// the token reader benchmark ran 10 to 45 % slower with it).
#pragma once

// The first byte in [p, end) that is no blank (a NUL is none); end when
// there is none.
inline const unsigned char* SkipBlankRun(const unsigned char* p, const unsigned char* end)
{
    while (p < end && *p >= 1 && *p <= 32)
        ++p;
    return p;
}
