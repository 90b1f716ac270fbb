// pattern_test_support.h: compiling pattern texts and matching words in
// tests, under chosen comparison options, with the letter classes built.
#pragma once

#include "core/charset_compare.h"
#include "core/code_strings.h"
#include "core/letter_classes.h"
#include "core/pool.h"
#include "query/pattern_match.h"
#include "query/word_pattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pattern_test {

// Codes of a byte text (a byte is its code; escape pairs are not decoded).
inline std::vector<CharCode> codes_of(const std::string& text)
{
    std::vector<CharCode> codes;
    for (unsigned char c : text)
        codes.push_back(c);
    codes.push_back(0);
    return codes;
}

// A compiled pattern that frees its chain, literal and set when it goes.
class Compiled {
public:
    explicit Compiled(const std::string& text, bool normalise = false)
    {
        std::vector<CharCode> codes = codes_of(text);
        CompilePattern(&head_, codes.data());
        if (normalise)
            NormalisePattern(&head_);
    }
    explicit Compiled(const std::vector<CharCode>& codes) { CompilePattern(&head_, codes.data()); }
    ~Compiled()
    {
        FreePatternTail(&head_);
        FreeBlock(head_.literal);
        FreeCodeSet(head_.set);
    }
    Compiled(const Compiled&) = delete;
    Compiled& operator=(const Compiled&) = delete;

    PatternSegment* head() { return &head_; }
    int segments() const
    {
        int n = 0;
        for (const PatternSegment* s = &head_; s; s = s->next)
            ++n;
        return n;
    }
    const PatternSegment* segment(int i) const
    {
        const PatternSegment* s = &head_;
        while (s && i-- > 0)
            s = s->next;
        return s;
    }
    // Matches a word folded as subjects are folded.
    bool matches(const std::string& word) const
    {
        std::vector<CharCode> codes = codes_of(word);
        FoldCodeString(codes.data());
        return MatchPattern(&head_, codes.data(), CodeStringLength(codes.data()));
    }

private:
    PatternSegment head_{};
};

inline std::string literal_text(const PatternSegment* s)
{
    std::string text;
    for (int i = 0; i < s->literalLength; ++i)
        text += static_cast<char>(s->literal[i]);
    return text;
}

// Letter classes built and ComparisonOptions at 0 for each test; put back after.
class PatternTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_options_ = ComparisonOptions;
        ComparisonOptions = 0;
        BuildLetterClasses();
    }
    void TearDown() override
    {
        FreeLetterClasses();
        ComparisonOptions = saved_options_;
    }

private:
    std::uint8_t saved_options_ = 0;
};

} // namespace pattern_test
