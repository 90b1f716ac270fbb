// token_test_support.h: helpers for the tests of the token readers: a fresh
// reader state per test and a real file opened on given bytes.
#pragma once

#include "core/data_file.h"
#include "core/token_reader.h"

#include <cstdio>
#include <stdexcept>
#include <string>

// Resets the shared reader state (pushback, stream, data files, comments,
// prefix) when made and again when it goes, closing any file left open.
class TokenReaderState {
public:
    TokenReaderState() { reset(); }
    ~TokenReaderState() { reset(); }
    TokenReaderState(const TokenReaderState&) = delete;
    TokenReaderState& operator=(const TokenReaderState&) = delete;

private:
    static void reset()
    {
        TokenPending = false;
        TokenBuffer[0] = '\0';
        TokenStream = nullptr;
        if (CurrentDataFile)
            std::fclose(CurrentDataFile);
        if (SavedDataFile)
            std::fclose(SavedDataFile);
        CurrentDataFile = nullptr;
        SavedDataFile = nullptr;
        DataFolderPrefix = nullptr;
        CommentsOff = false;
    }
};

// A temporary file holding the bytes, open for reading from the start; closed
// when the object goes unless released.
class ByteStream {
public:
    explicit ByteStream(const std::string& bytes)
    {
        file_ = std::tmpfile();
        if (!file_)
            throw std::runtime_error("cannot make a temporary file");
        if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
            throw std::runtime_error("cannot write a temporary file");
        std::rewind(file_);
    }
    ~ByteStream()
    {
        if (file_)
            std::fclose(file_);
    }
    ByteStream(const ByteStream&) = delete;
    ByteStream& operator=(const ByteStream&) = delete;

    std::FILE* file() const { return file_; }
    // Hands the file to a new owner, which closes it.
    std::FILE* release()
    {
        std::FILE* file = file_;
        file_ = nullptr;
        return file;
    }

private:
    std::FILE* file_ = nullptr;
};
