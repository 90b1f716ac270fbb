// treled_normalise.cpp: the one pass that keeps a typed text fragment in its
// canonical form, and the caret's context.
#include "shell/treled_normalise.h"

#include <algorithm>
#include <cctype>
#include <cstring>

using namespace treled;

namespace {

constexpr unsigned char kCodedBit = 0x80;
// Coded blanks and the characters above them are display-coded printable characters.
constexpr unsigned char kFirstCodedPrintable = 160;

bool is_syntax(unsigned char c)
{
    return c == Joiner || c == OneMissing || c == SomeMissing || c == TagOpen || c == TagClose ||
           c == SetOpen || c == SetClose;
}

// A display-coded character of a tag's content (the syntax glyphs are coded
// too, but they end a tag's run).
bool is_coded_content(unsigned char c) { return c >= kCodedBit && !is_syntax(c); }

// The text being normalised, with the caret carried along.
class Pass {
public:
    Pass(unsigned char* text, int length, int most, int* caret)
        : t_(text), length_(length), most_(most), caret_(caret)
    {
    }
    int length() const { return length_; }
    unsigned char at(int i) const { return t_[i]; }
    void set(int i, unsigned char c) { t_[i] = c; }
    unsigned char before(int i) const { return i > 0 ? t_[i - 1] : 0; }

    // Inserts before position i; refused (false) when the text is full.
    bool insert(int i, unsigned char c)
    {
        if (length_ >= most_)
            return false;
        std::memmove(t_ + i + 1, t_ + i, static_cast<std::size_t>(length_ - i));
        t_[i] = c;
        ++length_;
        if (*caret_ > i)
            ++*caret_;
        return true;
    }
    void erase(int i, int count)
    {
        if (count <= 0)
            return;
        std::memmove(t_ + i, t_ + i + count, static_cast<std::size_t>(length_ - i - count));
        length_ -= count;
        if (*caret_ > i)
            *caret_ = std::max(i, *caret_ - count);
    }
    // The first position from `from` on holding one of the two bytes, or the length.
    int find(int from, unsigned char a, unsigned char b) const
    {
        int k = from;
        while (k < length_ && t_[k] != a && t_[k] != b)
            ++k;
        return k;
    }

private:
    unsigned char* t_;
    int length_;
    int most_;
    int* caret_;
};

} // namespace

int NormaliseTrelEdText(unsigned char* text, int length, int most, int* caret, bool blanks)
{
    int caret_at = caret ? *caret : 0;
    Pass p(text, std::min(length, most), most, &caret_at);
    bool in_set = false, in_tag = false, lower = false;
    int i = 0;
    while (i < p.length()) {
        const unsigned char c = p.at(i);
        const unsigned char prev = p.before(i);

        // Blanks and joiners: never first, never doubled, none when blanks are not allowed.
        if (c == Blank || c == Joiner) {
            if (!blanks || i == 0 || prev == Blank || prev == Joiner) {
                p.erase(i, 1);
                continue;
            }
            if (c == Joiner && i + 1 < p.length() && p.at(i + 1) != TagOpen && p.at(i + 1) != Blank) {
                // A joiner joins a word to the tag that follows it: whatever
                // stands between goes; with no tag before the next blank the
                // joiner goes with the run after it.
                const int k = p.find(i + 1, TagOpen, Blank);
                if (k < p.length() && p.at(k) == TagOpen) {
                    p.erase(i + 1, k - i - 1);
                } else {
                    p.erase(i, k - i);
                    continue;
                }
            }
            ++i;
            continue;
        }

        if ((c == OneMissing || c == SomeMissing) && !in_tag) {
            if (i > 0 && prev != Blank && p.insert(i, Blank))
                ++i;
            ++i;
            continue;
        }

        if (c == TagOpen) {
            if (prev == TagClose && p.insert(i, Blank))
                ++i;
            const int k = p.find(i + 1, TagClose, TagOpen);
            if (k < p.length() && p.at(k) == TagClose) {
                const unsigned char before = p.before(i);
                if (i > 0 && before != Blank &&
                    ((before > Blank && before < kCodedBit) || before == SetClose) && p.insert(i, Joiner))
                    ++i;
                in_tag = true;
                lower = false;
                ++i;
                continue;
            }
            // Never closed: the bracket goes with the joiner before it and its coded run.
            int start = i;
            if (p.before(i) == Joiner)
                --start;
            int end = i + 1;
            while (end < p.length() && is_coded_content(p.at(end)))
                ++end;
            p.erase(start, end - start);
            i = start;
            continue;
        }

        if (c == TagClose) {
            int k = i - 1;
            while (k >= 0 && p.at(k) != TagOpen && p.at(k) != TagClose)
                --k;
            if (k >= 0 && p.at(k) == TagOpen) {
                in_tag = false;
                lower = false;
                ++i;
                continue;
            }
            // Never opened: the bracket goes with the coded run before it.
            int start = i;
            while (start > 0 && is_coded_content(p.at(start - 1)))
                --start;
            p.erase(start, i + 1 - start);
            i = start;
            continue;
        }

        if (in_tag) {
            unsigned char coded = c;
            if (coded > Blank && coded < kCodedBit)
                coded |= kCodedBit;
            if (coded == ZoneOpen) {
                lower = true;
            } else if (coded == ZoneClose) {
                lower = false;
            } else if (coded >= kCodedBit && std::isalpha(coded & 0x7F)) {
                const int letter = coded & 0x7F;
                coded = static_cast<unsigned char>((lower ? std::tolower(letter) : std::toupper(letter)) |
                                                   kCodedBit);
            }
            p.set(i, coded);
            ++i;
            continue;
        }

        if (c == SetOpen) {
            if (i > 0 && prev != Blank && p.insert(i, Blank))
                ++i;
            const int k = p.find(i + 1, SetClose, SetClose);
            if (k >= p.length()) {
                p.erase(i, 1);
                continue;
            }
            // The words of a set are plain text, their wild cards included.
            for (int m = i + 1; m < k; ++m)
                if (p.at(m) >= kFirstCodedPrintable)
                    p.set(m, static_cast<unsigned char>(p.at(m) & 0x7F));
            in_set = true;
            ++i;
            continue;
        }

        if (c == SetClose) {
            if (!in_set) {
                p.erase(i, 1);
                continue;
            }
            if (i > 0 && prev != Blank && p.insert(i, Blank))
                ++i;
            in_set = false;
            ++i;
            continue;
        }

        // Plain and coded characters meeting outside a tag are kept apart by a blank.
        if (i > 0 && prev != Blank && c != Blank && (c >= kCodedBit) != (prev >= kCodedBit) &&
            p.insert(i, Blank))
            ++i;
        ++i;
    }
    const int n = p.length();
    text[n] = 0;
    if (caret)
        *caret = std::clamp(caret_at, 0, n);
    return n;
}

void DisplayCodeTrelEdText(unsigned char* text, int length)
{
    for (int i = 0; i < length; ++i)
        if (text[i] > 31 && text[i] < kCodedBit)
            text[i] |= kCodedBit;
}

int TrelEdContext(const unsigned char* text, int length, int caret)
{
    if (length <= 0)
        return TrelEdEmpty;
    for (int i = std::min(caret, length) - 1; i >= 0; --i) {
        const unsigned char c = text[i];
        if (c == SomeMissing || c == TagClose || c == SetClose)
            return TrelEdTopLevel;
        if (c == TagOpen)
            return TrelEdInTag;
        if (c == SetOpen)
            return TrelEdInSet;
        if (c == Joiner || c == OneMissing || c < kCodedBit)
            continue;
        return TrelEdInTag;
    }
    return TrelEdTopLevel;
}
