// file_faults.h: makes the file layer's Nth call of one kind fail, so that a
// test can walk every failure point of a reader or writer in turn (fail the
// 1st, 2nd, 3rd... call until the operation succeeds).
#pragma once

class FileFault {
public:
    enum class Call { Read, Write, Flush, Close, Rename };

    // The `nth` call of the kind from now on (1: the next one) fails with
    // EIO; every other call goes through. A failed close still releases its
    // descriptor, as close(2) does.
    FileFault(Call call, int nth);
    ~FileFault();
    FileFault(const FileFault&) = delete;
    FileFault& operator=(const FileFault&) = delete;

    // True once the failing call has been made.
    bool fired() const;
    // Calls of the kind made so far.
    int calls() const;
};

// The name of a call kind, for test traces.
const char* FileFaultName(FileFault::Call call);
