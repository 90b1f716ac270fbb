// The canonical form of text fragments: a table of cases per rule, bytes and
// caret in and out, and the caret's context.
#include "shell/treled_normalise.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A fragment written readably: '+' joiner, '?' one missing word, '*' some
// missing words, '<' '>' a node tag's brackets, '{' '}' a word set's braces,
// '(' ')' a feature list's brackets, '~' before a character codes it, '\'
// takes the next character as it is, '|' marks the caret.
struct Fragment {
    std::string bytes;
    // Stays -1 until a '|' is met; fragment() then replaces it with the end of the text, so a
    // finished Fragment holds a real offset.
    int caret = -1;
};

// Walks the notation once, appending one byte for each symbol, while '|' appends none and so
// records the offset reached so far. "the+|x" gives five bytes with the caret at 4.
Fragment fragment(const std::string& written)
{
    Fragment f;
    for (std::size_t i = 0; i < written.size(); ++i) {
        const char c = written[i];
        auto put = [&f](int byte) { f.bytes += static_cast<char>(byte); };
        switch (c) {
            case '+': put(treled::Joiner); break;
            case '?': put(treled::OneMissing); break;
            case '*': put(treled::SomeMissing); break;
            case '<': put(treled::TagOpen); break;
            case '>': put(treled::TagClose); break;
            case '{': put(treled::SetOpen); break;
            case '}': put(treled::SetClose); break;
            case '(': put(treled::ZoneOpen); break;
            case ')': put(treled::ZoneClose); break;
            // The pre-increment consumes the coded character here, so the switch never reads it as
            // a symbol, and a '~' needs a character after it. 'N' (0x4E) becomes 0xCE.
            case '~': put(static_cast<unsigned char>(written[++i]) | 0x80); break;
            case '\\': put(static_cast<unsigned char>(written[++i])); break;
            case '|': f.caret = static_cast<int>(f.bytes.size()); break;
            default: put(static_cast<unsigned char>(c)); break;
        }
    }
    // A case written without '|' still has its caret checked: it starts at the end of the input
    // and is expected at the end of the result.
    if (f.caret < 0)
        f.caret = static_cast<int>(f.bytes.size());
    return f;
}

// One row of the table; in and out are both in the notation of fragment(), so a row states the
// bytes and the caret together.
struct Case {
    const char* rule;
    const char* in;
    const char* out;
    bool blanks = true;
    // The length limit handed to the normaliser. 999 leaves the last byte of the 1000-byte buffer
    // for the terminating zero.
    int most = 999;
};

// Runs the normaliser in place on a copy of the input and takes the first n bytes, n being the
// length it returns, with the caret it has moved.
Fragment normalised(const Case& c)
{
    const Fragment in = fragment(c.in);
    // The filler is not zero, so the zero expected after the text can only have been written by
    // the normaliser.
    std::vector<unsigned char> buffer(1000, 0xEE);
    std::copy(in.bytes.begin(), in.bytes.end(), buffer.begin());
    int caret = in.caret;
    const int n =
        NormaliseTrelEdText(buffer.data(), static_cast<int>(in.bytes.size()), c.most, &caret, c.blanks);
    Fragment out;
    out.bytes.assign(buffer.begin(), buffer.begin() + n);
    out.caret = caret;
    EXPECT_EQ(buffer[static_cast<std::size_t>(n)], 0) << "terminated";
    return out;
}

TEST(TrelEdNormalise, EachRuleByItsCases)
{
    // The limit rows turn on one byte: "abc?" already fills its limit of 4, so the blank before
    // the glyph is refused, and "ab<~N>" is 5 bytes, so its joiner would be the sixth.
    const std::vector<Case> cases = {
        // 1. blanks and joiners
        {"1 leading blank", " |the", "|the"},
        {"1 second blank", "the |  cat", "the |cat"},
        {"1 blank after a joiner", "the+ |x", "the+| x"},
        {"1 no blanks allowed", "the c|at", "thec|at", false},
        {"1 leading joiner", "+<~N>", "<~N>"},
        // 2. missing-word glyphs
        {"2 glyph after a word", "the?|", "the ?|"},
        {"2 glyph after a blank", "the ?|", "the ?|"},
        {"2 glyph first", "*| cat", "*| cat"},
        {"2 caret before the glyph", "a|*", "a| *"},
        // 3. joiners
        {"3 joiner at the end kept", "the+|", "the+|"},
        {"3 joiner before a tag", "the+<~N>", "the+<~N>"},
        {"3 characters before the tag go", "the+xy|<~N>", "the+|<~N>"},
        {"3 joiner without a tag goes with its run", "the+xyz| more", "the| more"},
        {"3 joiner with its run at the end", "big the+x|", "big the|"},
        // 4. opening brackets
        {"4 tag after a word gets a joiner", "the<|>", "the+<|>"},
        {"4 tag after a tag gets a blank", "<~A><|~B>", "<~A> <|~B>"},
        {"4 tag after a set gets a joiner", "{ a }<~N>", "{ a }+<~N>"},
        {"4 tag after a blank", "the <~N>", "the <~N>"},
        {"4 unclosed tag goes with its joiner and coded run", "the+<~N~P| x", "the| x"},
        {"4 tag closed only after another opens", "a <~N <~P>", "a <~P>"},
        // 5. closing brackets
        {"5 closing without an opening goes with its coded run", "x ~A~B>| c", "x |c"},
        {"5 closing after a closed tag", "<~A>>", "<~A>"},
        // 6. opening braces
        {"6 brace after a word gets a blank", "cat{| a }", "cat {| a }"},
        {"6 words of a set lose their coding", "{ ~a~b }", "{ ab }"},
        {"6 unclosed brace goes", "cat {|a", "cat |a"},
        // 7. closing braces
        {"7 closing brace without a set goes", "cat }|", "cat |"},
        {"7 closing brace after a word gets a blank", "{ a}|", "{ a }|"},
        // 8. inside a node tag
        {"8 letters coded and capital", "<np|>", "<~N~P|>"},
        {"8 feature list in small letters", "<np(sg)x>", "<~N~P(~s~g)~X>"},
        {"8 typed bracket opens the zone", "<n\\(S\\)>", "<~N(~s)>"},
        // 9. outside a tag
        {"9 word after a tag", "<~A>x|", "<~A> x|"},
        {"9 coded after plain", "ab~c", "ab ~c"},
        // limits
        {"insertion past the limit refused", "abc?", "abc?", true, 4},
        {"joiner past the limit refused", "ab<~N>", "ab<~N>", true, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // The caret must follow the edits before it: in "the+xy|<~N>" it goes from 6 to 4 as "xy"
        // is dropped, while in "a|*" it stays at 1 because the blank goes in after it.
        const Fragment expected = fragment(c.out);
        const Fragment got = normalised(c);
        EXPECT_EQ(got.bytes, expected.bytes);
        EXPECT_EQ(got.caret, expected.caret);
        // The form is canonical: a second pass changes nothing.
        const Fragment twice = [&] {
            // The second pass needs the same limit and blanks setting as the first; with a limit
            // of 999, "abc?" would now gain the blank refused before.
            std::vector<unsigned char> buffer(got.bytes.begin(), got.bytes.end());
            buffer.resize(1000, 0);
            int caret = got.caret;
            const int n = NormaliseTrelEdText(buffer.data(), static_cast<int>(got.bytes.size()), c.most,
                                              &caret, c.blanks);
            return Fragment{std::string(buffer.begin(), buffer.begin() + n), caret};
        }();
        EXPECT_EQ(twice.bytes, got.bytes);
    }
}

TEST(TrelEdNormalise, NoInsertionPassesAThousandBytes)
{
    // 999 words of one letter then glyphs: every glyph wants a blank.
    std::vector<unsigned char> buffer(1000, 0);
    int n = 0;
    // Letters and glyphs alternate, 500 of one and 499 of the other. As 999 is odd, the last round
    // writes only a letter, and the inner test keeps the glyph out of buffer[999].
    while (n < 999) {
        buffer[static_cast<std::size_t>(n++)] = 'a';
        if (n < 999)
            buffer[static_cast<std::size_t>(n++)] = treled::OneMissing;
    }
    int caret = n;
    const int out = NormaliseTrelEdText(buffer.data(), n, 999, &caret, true);
    // The text already fills the limit, so every wanted blank must be refused and the length stay
    // as it was.
    EXPECT_EQ(out, 999);
    EXPECT_EQ(buffer[999], 0);
    EXPECT_LE(caret, out);
}

// The contexts expected are 0 for an empty text, 1 outside brackets, 2 inside a word set and 3
// inside a node tag, its feature list included.
TEST(TrelEdNormalise, TheCaretContext)
{
    struct Context {
        const char* text;
        int context;
    };
    // The caret beside a bracket counts as outside: just before '<' or just after '>' gives 1.
    // Coded letters give 3 even with no brackets round them, as in "~A~B|".
    const Context cases[] = {
        {"|", 0},    {"the|", 1}, {"the+<~N|~P>", 3}, {"the+<~N~P>|", 1}, {"{ a|b }", 2}, {"{ a }|", 1},
        {"a ?|", 1}, {"a *|", 1}, {"<~N(~s|)>", 3},   {"the+|<~N>", 1},   {"|the", 1},    {"~A~B|", 3},
    };
    for (const Context& c : cases) {
        SCOPED_TRACE(c.text);
        const Fragment f = fragment(c.text);
        // The bytes go in as written, without a normalising pass first.
        EXPECT_EQ(TrelEdContext(reinterpret_cast<const unsigned char*>(f.bytes.data()),
                                static_cast<int>(f.bytes.size()), f.caret),
                  c.context);
    }
}

} // namespace
