// word_text.cpp: UTF-8 words into Windows-1252 and entities (see word_text.h).
#include "tools/penn_convert/word_text.h"

#include "tools/penn_convert/windows_1252.h"

namespace penn {

namespace {

// Turns a word into output bytes and keeps a tally of what could not be written plainly. Encode
// first looks for the whole word in the table, then goes character by character: a rule of the
// table comes first, then the character's own byte, then the text for unknown characters. The
// tallies in uses_ and foreignBytes_ grow over all words given to one encoder.
bool is_name_character(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '#';
}

} // namespace

std::uint64_t WordEncoder::WithoutEntity() const
{
    std::uint64_t total = 0;
    // Bytes that were not UTF-8 are not in this sum; they never enter uses_.
    for (const auto& [code, use] : uses_)
        if (use.way != Way::Entity)
            total += use.count;
    return total;
}

void WordEncoder::Count(char32_t c, Way way, const std::string& text)
{
    Use& use = uses_[c];
    use.way = way;
    use.text = text;
    ++use.count;
}

std::string WordEncoder::Encode(std::string_view token)
{
    // A word found whole is returned as the table has it, without counting or escaping.
    if (auto found = table_.words.find(token); found != table_.words.end())
        return found->second;

    std::string out;
    out.reserve(token.size());
    std::size_t i = 0;
    while (i < token.size()) {
        const std::size_t start = i;
        const long decoded = DecodeUtf8(token, i);
        if (decoded < 0) {
            // Not UTF-8: the byte as a Windows-1252 byte, when it has a character there.
            const unsigned char b = static_cast<unsigned char>(token[start]);
            ++foreignBytes_;
            if (b >= 0xA0 || (b >= 0x80 && Windows1252Character(b) != 0))
                out.push_back(static_cast<char>(b));
            else
                out += table_.unknownChar;
            continue;
        }
        const auto c = static_cast<char32_t>(decoded);
        // Asked before the byte is looked up, so that a rule also holds for characters that have a
        // byte of their own.
        auto rule = table_.chars.find(c);
        if (rule != table_.chars.end()) {
            if (rule->second.entity) {
                out += '&';
                out += rule->second.text;
                out += ';';
                Count(c, Way::Entity, rule->second.text);
            } else {
                out += rule->second.text;
                Count(c, Way::Replaced, rule->second.text);
            }
            continue;
        }
        const int byte = Windows1252Byte(c);
        if (byte < 0) {
            out += table_.unknownChar;
            Count(c, Way::Unknown, table_.unknownChar);
            continue;
        }
        if (byte == '&') {
            // "&" before a name and ";" would be read as an entity reference.
            std::size_t k = i;
            while (k < token.size() && is_name_character(token[k]))
                ++k;
            // i already stands behind the "&". "&lt;" becomes "&amp;lt;", while "AT&T" has no ";"
            // after the name and "&;" has no name, so both stay as they are.
            if (k > i && k < token.size() && token[k] == ';') {
                out += "&amp;";
                continue;
            }
        }
        out.push_back(static_cast<char>(byte));
    }
    // Reached with nothing written when the token is empty or when each of its characters was
    // replaced by an empty text.
    if (out.empty())
        out = table_.unknownChar.empty() ? "?" : table_.unknownChar;
    return out;
}

} // namespace penn
