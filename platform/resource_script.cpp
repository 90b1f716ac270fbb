// resource_script.cpp: tokenizer and parser of the resource script. Errors
// name the script and the line; after an error the parser skips to the next
// top-level statement, so one run reports every fault it can.
#include "platform/resource_script.h"

#include "platform/resource_names.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

namespace platform {
namespace {

// Turns script text into encoded resources in two passes. The lexer first reads the whole text
// into tokens and gathers the #define values; the parser then walks the tokens by recursive
// descent, fills the template structures and passes them to the Encode functions, whose bytes go
// into the result. Since the defines are complete before parsing starts, a statement may use a
// name above its #define. Both passes add to one list of errors, which is sorted by line at the
// end.
struct Token {
    enum class Kind { Name, Number, String, Punct, End } kind = Kind::End;
    std::string text; // names, strings (unescaped), punctuation
    long long number = 0;
    int line = 0;
};

// Line and message stay apart until the end, so that the errors of both passes can be sorted
// together before the source name is put in front.
struct SyntaxError {
    int line;
    std::string message;
};

// Holds a view of the script, not a copy, so the text must outlive the lexer. Its position only
// moves forward, which makes one lexer good for one call of tokens().
class Lexer {
public:
    explicit Lexer(std::string_view text) : text_(text) {}

    // Bad input is recorded and stepped over instead of ending the scan, so the parser still gets
    // a token list. A #define leaves no token behind; its value goes into defines, where a later
    // one of the same name replaces the earlier for the whole script.
    std::vector<Token> tokens(std::vector<SyntaxError>& errors, std::map<std::string, long long>& defines)
    {
        std::vector<Token> out;
        while (true) {
            // Comments go first, which is why bytes outside ASCII are accepted inside them but
            // reported elsewhere.
            skip_space_and_comments();
            if (pos_ >= text_.size())
                break;
            const char c = text_[pos_];
            if (c == '#') {
                directive(errors, defines);
                continue;
            }
            if (static_cast<unsigned char>(c) >= 0x80) {
                errors.push_back(
                    {line_, "only ASCII may be written in the script; use \\x escapes in strings"});
                // Advances by one byte, so a character of several bytes gives one error for each
                // of them.
                ++pos_;
                continue;
            }
            if (c == '"') {
                out.push_back(string_token(errors));
            } else if (std::isdigit(static_cast<unsigned char>(c))) {
                out.push_back(number_token(errors));
            } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
                Token t{Token::Kind::Name, name(), 0, line_};
                out.push_back(t);
            } else if (std::string_view(",|{}()-").find(c) != std::string_view::npos) {
                out.push_back({Token::Kind::Punct, std::string(1, c), 0, line_});
                ++pos_;
            } else {
                errors.push_back({line_, std::string("unexpected character '") + c + "'"});
                ++pos_;
            }
        }
        // The list always ends with this token, even for an empty script. The parser's peek() and
        // next() depend on it, as they clamp to the last token instead of checking for the end.
        out.push_back({Token::Kind::End, "", 0, line_});
        return out;
    }

private:
    void skip_space_and_comments()
    {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++pos_;
            } else if (text_.substr(pos_, 2) == "//") {
                while (pos_ < text_.size() && text_[pos_] != '\n')
                    ++pos_;
            } else if (text_.substr(pos_, 2) == "/*") {
                pos_ += 2;
                // Newlines inside a block comment are counted, or every later error would name too
                // small a line.
                while (pos_ < text_.size() && text_.substr(pos_, 2) != "*/") {
                    if (text_[pos_] == '\n')
                        ++line_;
                    ++pos_;
                }
                // Steps over the closing mark. The clamp covers a comment that is never closed,
                // where the position is already at the end of the text.
                pos_ = std::min(pos_ + 2, text_.size());
            } else {
                break;
            }
        }
    }

    std::string name()
    {
        const size_t start = pos_;
        while (pos_ < text_.size() &&
               (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
            ++pos_;
        return std::string(text_.substr(start, pos_ - start));
    }

    // Reads a decimal or 0x number with an optional L suffix. A faulty number is reported but
    // still returns a token, so the parser does not add a second error for a missing number.
    Token number_token(std::vector<SyntaxError>& errors)
    {
        Token t{Token::Kind::Number, "", 0, line_};
        const size_t start = pos_;
        int base = 10;
        if (text_.substr(pos_, 2) == "0x" || text_.substr(pos_, 2) == "0X") {
            base = 16;
            pos_ += 2;
        }
        long long value = 0;
        bool digits = false;
        while (pos_ < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[pos_]))) {
            const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text_[pos_])));
            const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : c - 'a' + 10;
            // In a decimal number a letter such as the a in 12ab passes the hex test with digit
            // value 10 but ends the digits here; the check after the suffix then reports it.
            if (digit >= base)
                break;
            value = value * base + digit;
            // The limit is 32 bits. Testing after every digit also keeps the 64-bit value from
            // overflowing, however long the digit string is.
            if (value > 0xFFFFFFFFll) {
                errors.push_back({line_, "number too large"});
                value = 0;
            }
            digits = true;
            ++pos_;
        }
        if (pos_ < text_.size() && (text_[pos_] == 'L' || text_[pos_] == 'l'))
            ++pos_;
        // Catches a bare 0x, which has no digits, and letters or digits stuck to the end of the
        // number. The rest of the word is skipped, so it does not turn into a name token.
        if (!digits || (pos_ < text_.size() && std::isalnum(static_cast<unsigned char>(text_[pos_])))) {
            errors.push_back(
                {line_, "malformed number \"" + std::string(text_.substr(start, pos_ - start + 1)) + "\""});
            while (pos_ < text_.size() && std::isalnum(static_cast<unsigned char>(text_[pos_])))
                ++pos_;
        }
        t.number = value;
        return t;
    }

    // Returns the text with its escapes resolved. A string must close on the line it opens on;
    // otherwise the error is recorded and the text read so far is returned.
    Token string_token(std::vector<SyntaxError>& errors)
    {
        Token t{Token::Kind::String, "", 0, line_};
        ++pos_;
        while (true) {
            // The newline is not consumed here, so skip_space_and_comments still counts it.
            if (pos_ >= text_.size() || text_[pos_] == '\n') {
                errors.push_back({t.line, "string not closed on its line"});
                return t;
            }
            char c = text_[pos_++];
            if (c == '"') {
                // A doubled quote stands for one quote inside the string: "a""b" gives a"b.
                if (pos_ < text_.size() && text_[pos_] == '"') {
                    t.text += '"';
                    ++pos_;
                    continue;
                }
                return t;
            }
            if (static_cast<unsigned char>(c) >= 0x80) {
                errors.push_back(
                    {line_, "only ASCII may be written in the script; use \\x escapes in strings"});
                continue;
            }
            if (c != '\\') {
                t.text += c;
                continue;
            }
            // A backslash as the very last character goes back to the loop's first test, which
            // reports the string as not closed.
            if (pos_ >= text_.size())
                continue;
            c = text_[pos_++];
            switch (c) {
                case 'n': t.text += '\n'; break;
                case 't': t.text += '\t'; break;
                case 'r': t.text += '\r'; break;
                case 'a': t.text += '\a'; break;
                case '\\': t.text += '\\'; break;
                case '"': t.text += '"'; break;
                case '\'': t.text += '\''; break;
                case 'x': {
                    int value = 0, count = 0;
                    // Takes two hex digits at most, so \x41BC gives the character 0x41 followed by
                    // the letters BC.
                    while (count < 2 && pos_ < text_.size() &&
                           std::isxdigit(static_cast<unsigned char>(text_[pos_]))) {
                        const char h =
                            static_cast<char>(std::tolower(static_cast<unsigned char>(text_[pos_++])));
                        value = value * 16 +
                                (std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : h - 'a' + 10);
                        ++count;
                    }
                    if (!count)
                        errors.push_back({line_, "\\x without hex digits"});
                    t.text += static_cast<char>(value);
                    break;
                }
                default:
                    if (c >= '0' && c <= '7') {
                        // Up to three octal digits: \101 is 1*64 + 0*8 + 1 = 65. The mask brings
                        // values above 255 back into a byte, so \777 (511) becomes 255.
                        int value = c - '0', count = 1;
                        while (count < 3 && pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '7') {
                            value = value * 8 + (text_[pos_++] - '0');
                            ++count;
                        }
                        t.text += static_cast<char>(value & 0xFF);
                    } else {
                        errors.push_back({line_, std::string("unknown escape \\") + c});
                    }
            }
        }
    }

    // "#define NAME number"; other directives are refused.
    void directive(std::vector<SyntaxError>& errors, std::map<std::string, long long>& defines)
    {
        size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos)
            end = text_.size();
        const std::string line(text_.substr(pos_, end - pos_));
        // Stops at the newline without consuming it, so the line count stays right.
        pos_ = end;
        char name[128];
        char value[64];
        // The widths 127 and 63 leave room for the terminator in each buffer. Only the first two
        // words after #define count, so a comment set off by a space may follow the value.
        if (std::sscanf(line.c_str(), "#define %127s %63s", name, value) == 2) {
            char* rest = nullptr;
            // Base 0 lets the prefix choose the base, so 0x10 is 16. A sign is accepted too, which
            // number_token does not take.
            const long long number = std::strtoll(value, &rest, 0);
            if (rest && (*rest == '\0' || ((*rest == 'L' || *rest == 'l') && rest[1] == '\0'))) {
                defines[name] = number;
                return;
            }
            // The value may be another name, but only one defined further up, because defines
            // holds just what has been read so far.
            if (auto known = defines.find(value); known != defines.end()) {
                defines[name] = known->second;
                return;
            }
        }
        errors.push_back({line_, "only \"#define NAME number\" is understood: " + line});
    }

    std::string_view text_;
    size_t pos_ = 0;
    int line_ = 1;
};

// Parser errors unwind to the top-level loop, which skips to the next statement.
struct ParseFailure {
    int line;
    std::string message;
};

// Each grammar method expects the current token to be the first of its construct and leaves the
// position just after it. References to tokens stay valid throughout, since tokens_ is not changed
// after construction. The file reader is held by reference and must outlive the parser.
class Parser {
public:
    Parser(std::vector<Token> tokens, std::map<std::string, long long> defines,
           const ResourceFileReader& read_file)
        : tokens_(std::move(tokens)), defines_(std::move(defines)), read_file_(read_file)
    {
    }

    // One statement per round. Remembering where it began lets skip_statement work out how deeply
    // nested the failure was. Resources added before an error stay in the result.
    void run(ResourceScriptResult& result, std::vector<SyntaxError>& errors)
    {
        while (peek().kind != Token::Kind::End) {
            const size_t start = pos_;
            try {
                statement(result);
            } catch (const ParseFailure& failure) {
                errors.push_back({failure.line, failure.message});
                skip_statement(start);
            }
        }
    }

private:
    // Looking past the end yields the End token again, so callers can look ahead without a bounds
    // check.
    const Token& peek(size_t ahead = 0) const { return tokens_[std::min(pos_ + ahead, tokens_.size() - 1)]; }
    const Token& next()
    {
        const Token& t = peek();
        // The End token is never passed, so a loop that calls next() must test for End or fail on
        // it itself.
        if (pos_ < tokens_.size() - 1)
            ++pos_;
        return t;
    }
    // Blames the token not yet consumed. Methods that have already taken the bad token throw
    // ParseFailure themselves with that token's line.
    [[noreturn]] void fail(const std::string& message) const { throw ParseFailure{peek().line, message}; }
    bool is_name(const Token& t, std::string_view name) const
    {
        return t.kind == Token::Kind::Name && t.text == name;
    }
    bool is_punct(const Token& t, char c) const { return t.kind == Token::Kind::Punct && t.text[0] == c; }
    bool accept_punct(char c)
    {
        if (!is_punct(peek(), c))
            return false;
        next();
        return true;
    }
    void comma()
    {
        if (!accept_punct(','))
            fail("\",\" expected");
    }
    // A brace and its keyword are equal everywhere, so a block opened with BEGIN may even be
    // closed with a brace.
    bool is_begin(const Token& t) const { return is_name(t, "BEGIN") || is_punct(t, '{'); }
    bool is_end(const Token& t) const { return is_name(t, "END") || is_punct(t, '}'); }
    void begin()
    {
        if (!is_begin(peek()))
            fail("BEGIN expected");
        next();
    }

    // After an error: on to the END of the block it was in (if it had
    // reached one), then to the next line that starts a statement.
    void skip_statement(size_t start)
    {
        // Guarantees progress: with nothing consumed, run() would meet the same failure at the
        // same token forever.
        if (pos_ == start)
            next();
        int depth = 0;
        // Recounts the tokens the failed statement had consumed to find the open blocks. A bad
        // control in a dialog leaves one BEGIN unmatched, so depth is 1 and nothing is taken for a
        // new statement until the matching END.
        for (size_t i = start; i < pos_; ++i)
            depth += is_begin(tokens_[i]) ? 1 : is_end(tokens_[i]) ? -1 : 0;
        while (peek().kind != Token::Kind::End) {
            // The test is <= because a stray END takes depth below zero, and parsing must still be
            // able to resume.
            if (depth <= 0 && statement_starts_here())
                return;
            const Token& t = next();
            if (is_begin(t))
                ++depth;
            else if (is_end(t))
                --depth;
        }
    }

    // Recognises STRINGTABLE, LANGUAGE, or an id followed by a known type. Only tokens are
    // examined, not line starts, so the caller must first be outside any block. A new resource
    // type has to be added here as well as in statement().
    bool statement_starts_here() const
    {
        if (is_name(peek(), "STRINGTABLE") || is_name(peek(), "LANGUAGE"))
            return true;
        static const std::set<std::string> types = {"MENU",   "ACCELERATORS", "DIALOG", "DIALOGEX",
                                                    "BITMAP", "ICON",         "CURSOR"};
        return (peek().kind == Token::Kind::Number || peek().kind == Token::Kind::Name) &&
               peek(1).kind == Token::Kind::Name && types.count(peek(1).text);
    }

    // Accepts a literal, a name from the script's defines or a built-in constant, each with an
    // optional minus. The defines are asked first, so a script can override a built-in name.
    long long number()
    {
        bool negative = accept_punct('-');
        const Token& t = next();
        long long value = 0;
        if (t.kind == Token::Kind::Number)
            value = t.number;
        else if (t.kind == Token::Kind::Name && defines_.count(t.text))
            value = defines_[t.text];
        else if (t.kind == Token::Kind::Name && LookUpResourceName(t.text))
            value = *LookUpResourceName(t.text);
        else
            throw ParseFailure{t.line, "number expected, found \"" + t.text + "\""};
        return negative ? -value : value;
    }

    int id()
    {
        // The line is saved first, because after number() the current token may already be on the
        // next line.
        const int line = peek().line;
        const long long value = number();
        if (value < 0 || value > 0xFFFF)
            throw ParseFailure{line, "id " + std::to_string(value) + " is not between 0 and 65535"};
        return static_cast<int>(value);
    }

    // Limits the value to what a signed 16-bit field holds, so the cast below loses nothing.
    SHORT coordinate()
    {
        const int line = peek().line;
        const long long value = number();
        if (value < -32768 || value > 32767)
            throw ParseFailure{line, "coordinate out of range"};
        return static_cast<SHORT>(value);
    }

    std::string string()
    {
        if (peek().kind != Token::Kind::String)
            fail("string expected");
        return next().text;
    }

    // A style: terms joined by "|"; NOT removes its term from the defaults
    // and from what came before.
    DWORD style(DWORD defaults)
    {
        DWORD value = defaults;
        do {
            if (is_name(peek(), "NOT")) {
                next();
                // Terms apply from left to right: NOT clears bits that are set so far, and a later
                // term can set them again.
                value &= ~static_cast<DWORD>(number());
            } else {
                value |= static_cast<DWORD>(number());
            }
        } while (accept_punct('|'));
        return value;
    }

    // Consumes a comma if there is one and tells the caller to read the optional field after it.
    bool comma_then_more()
    {
        if (!is_punct(peek(), ','))
            return false;
        next();
        return true;
    }

    void add(ResourceScriptResult& result, ResourceType type, int resource_id, std::vector<BYTE> data,
             int line)
    {
        // Ids must be unique within a type only; a menu 1 and a dialog 1 can stand side by side.
        for (const CompiledResource& r : result.resources)
            if (r.type == type && r.id == resource_id)
                throw ParseFailure{line, "resource " + std::to_string(resource_id) + " is defined twice"};
        result.resources.push_back({type, resource_id, std::move(data)});
    }

    void skip_load_options()
    {
        static const std::set<std::string> options = {"DISCARDABLE", "MOVEABLE", "FIXED",     "PURE",
                                                      "IMPURE",      "PRELOAD",  "LOADONCALL"};
        while (peek().kind == Token::Kind::Name && options.count(peek().text))
            next();
    }

    void statement(ResourceScriptResult& result)
    {
        if (is_name(peek(), "LANGUAGE")) {
            next();
            // Both numbers are checked for syntax and then dropped; the language has no effect on
            // the result.
            number();
            comma();
            number();
            return;
        }
        if (is_name(peek(), "STRINGTABLE")) {
            next();
            string_table(result);
            return;
        }
        const int line = peek().line;
        // The id precedes the type, as in "1 MENU", so it is read before the kind of statement is
        // known.
        const int resource_id = id();
        const Token& type = next();
        if (type.kind != Token::Kind::Name)
            throw ParseFailure{type.line, "resource type expected after the id"};
        // The options may stand between the type and the body; they are accepted and have no
        // effect.
        skip_load_options();
        if (type.text == "MENU")
            add(result, ResourceType::Menu, resource_id, EncodeMenu(menu()), line);
        else if (type.text == "ACCELERATORS")
            add(result, ResourceType::Accelerator, resource_id, EncodeAccelerators(accelerators()), line);
        else if (type.text == "DIALOG" || type.text == "DIALOGEX")
            add(result, ResourceType::Dialog, resource_id, EncodeDialog(dialog()), line);
        else if (type.text == "BITMAP" || type.text == "ICON" || type.text == "CURSOR")
            image(result, type.text, resource_id, line);
        else
            throw ParseFailure{type.line, "unknown resource type \"" + type.text + "\""};
    }

    // Each string becomes a resource of its own. If an entry fails, the strings before it are kept
    // and the rest of the table is skipped.
    void string_table(ResourceScriptResult& result)
    {
        skip_load_options();
        begin();
        while (!is_end(peek())) {
            // Without this test a missing END would be reported as a missing number by id().
            if (peek().kind == Token::Kind::End)
                fail("END of STRINGTABLE missing");
            const int line = peek().line;
            const int string_id = id();
            // The comma between id and text is optional.
            accept_punct(',');
            const std::string text = string();
            // Stores the bare bytes, with no length and no terminator, since the resource's size
            // already gives the length.
            add(result, ResourceType::String, string_id, std::vector<BYTE>(text.begin(), text.end()), line);
        }
        next();
    }

    UINT menu_flags(UINT flags)
    {
        static const std::map<std::string, UINT> names = {
            {"GRAYED", MF_GRAYED}, {"INACTIVE", MF_DISABLED},   {"CHECKED", MF_CHECKED},
            {"HELP", MF_HELP},     {"MENUBREAK", MF_MENUBREAK}, {"MENUBARBREAK", MF_MENUBARBREAK}};
        // After a comma an option must follow, and anything else is an error. Without a comma,
        // only a known option name is taken, so the MENUITEM, POPUP or BEGIN that comes next is
        // left for the caller.
        while (accept_punct(',') || (peek().kind == Token::Kind::Name && names.count(peek().text))) {
            const Token& t = next();
            auto it = names.find(t.text);
            if (t.kind != Token::Kind::Name || it == names.end())
                throw ParseFailure{t.line, "unknown menu item option \"" + t.text + "\""};
            flags |= it->second;
        }
        return flags;
    }

    // Parses one block of items and calls itself for each popup. A missing END needs no test of
    // its own, because the End token is neither MENUITEM nor POPUP and so raises an error.
    std::vector<MenuItemTemplate> menu_items(int depth)
    {
        // Stays below the depth limit of 16 in DecodeMenu, so a menu accepted here is not refused
        // for its nesting when it is decoded.
        if (depth > 8)
            fail("menus nested too deep");
        begin();
        std::vector<MenuItemTemplate> items;
        while (!is_end(peek())) {
            const Token& t = next();
            MenuItemTemplate item;
            if (is_name(t, "MENUITEM")) {
                if (is_name(peek(), "SEPARATOR")) {
                    next();
                    item.flags = MF_SEPARATOR;
                } else {
                    item.text = string();
                    comma();
                    item.id = static_cast<UINT>(id());
                    item.flags = menu_flags(MF_STRING);
                }
            } else if (is_name(t, "POPUP")) {
                item.text = string();
                item.flags = menu_flags(MF_POPUP);
                item.items = menu_items(depth + 1);
            } else {
                throw ParseFailure{t.line, "MENUITEM or POPUP expected"};
            }
            items.push_back(std::move(item));
        }
        next();
        return items;
    }

    MenuTemplate menu()
    {
        MenuTemplate m;
        m.items = menu_items(0);
        return m;
    }

    // Each entry is a key, a command id and options in any order. The checks on combinations wait
    // until all options are read.
    std::vector<AcceleratorEntry> accelerators()
    {
        begin();
        std::vector<AcceleratorEntry> table;
        while (!is_end(peek())) {
            AcceleratorEntry entry;
            const int line = peek().line;
            // Records how the key was written, because only a quoted letter may be raised to its
            // capital. The number 0x70 is the virtual key F1 but also the code of p, and folding
            // it would give 0x50, the key P.
            bool from_string = false;
            if (peek().kind == Token::Kind::String) {
                const std::string event = next().text;
                from_string = true;
                // A caret and a letter mean a control character, numbered from 1: "^C" gives 'C' -
                // 'A' + 1 = 3.
                if (event.size() == 2 && event[0] == '^' &&
                    std::isalpha(static_cast<unsigned char>(event[1])))
                    entry.key =
                        static_cast<WORD>(std::toupper(static_cast<unsigned char>(event[1])) - 'A' + 1);
                else if (event.size() == 1)
                    entry.key = static_cast<BYTE>(event[0]);
                else
                    throw ParseFailure{line, "accelerator key \"" + event + "\" is not one character"};
            } else {
                entry.key = static_cast<WORD>(number());
            }
            comma();
            entry.command = static_cast<WORD>(id());
            // ASCII is the default and has no flag in the entry; this only serves to refuse it
            // together with VIRTKEY.
            bool ascii = false;
            while (accept_punct(',')) {
                const Token& t = next();
                if (is_name(t, "VIRTKEY"))
                    entry.flags |= FVIRTKEY;
                else if (is_name(t, "ASCII"))
                    ascii = true;
                else if (is_name(t, "NOINVERT"))
                    entry.flags |= FNOINVERT;
                else if (is_name(t, "SHIFT"))
                    entry.flags |= FSHIFT;
                else if (is_name(t, "CONTROL"))
                    entry.flags |= FCONTROL;
                else if (is_name(t, "ALT"))
                    entry.flags |= FALT;
                else
                    throw ParseFailure{t.line, "unknown accelerator option \"" + t.text + "\""};
            }
            if (ascii && (entry.flags & FVIRTKEY))
                throw ParseFailure{line, "an accelerator is ASCII or VIRTKEY, not both"};
            if ((entry.flags & (FSHIFT | FCONTROL)) && !(entry.flags & FVIRTKEY))
                throw ParseFailure{line, "SHIFT and CONTROL need VIRTKEY"};
            // A virtual key written as a letter means the key, which is its capital.
            if (from_string && (entry.flags & FVIRTKEY))
                entry.key = static_cast<WORD>(std::toupper(entry.key));
            table.push_back(entry);
        }
        next();
        return table;
    }

    // The class and default style of each control statement.
    struct ControlKind {
        const char* class_name;
        DWORD style;
        bool has_text;
    };

    // Gives null for an unknown keyword. The pointer leads into a static table, so it stays valid
    // for the whole run.
    static const ControlKind* control_kind(const std::string& keyword)
    {
        static const std::map<std::string, ControlKind> kinds = {
            {"LTEXT", {"STATIC", SS_LEFT | WS_GROUP, true}},
            {"CTEXT", {"STATIC", SS_CENTER | WS_GROUP, true}},
            {"RTEXT", {"STATIC", SS_RIGHT | WS_GROUP, true}},
            {"PUSHBUTTON", {"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, true}},
            {"DEFPUSHBUTTON", {"BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP, true}},
            {"CHECKBOX", {"BUTTON", BS_CHECKBOX | WS_TABSTOP, true}},
            {"AUTOCHECKBOX", {"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, true}},
            {"RADIOBUTTON", {"BUTTON", BS_RADIOBUTTON, true}},
            {"AUTORADIOBUTTON", {"BUTTON", BS_AUTORADIOBUTTON, true}},
            {"GROUPBOX", {"BUTTON", BS_GROUPBOX, true}},
            {"EDITTEXT", {"EDIT", ES_LEFT | WS_BORDER | WS_TABSTOP, false}},
            {"LISTBOX", {"LISTBOX", LBS_NOTIFY | WS_BORDER, false}},
            {"COMBOBOX", {"COMBOBOX", CBS_SIMPLE | WS_TABSTOP, false}},
            {"SCROLLBAR", {"SCROLLBAR", SBS_HORZ, false}},
            {"ICON", {"STATIC", SS_ICON, true}},
        };
        auto it = kinds.find(keyword);
        return it == kinds.end() ? nullptr : &it->second;
    }

    // A quoted text goes into text; a number or constant name is taken as the id of a resource
    // instead and goes into text_id.
    void control_text(DialogItemTemplate& item)
    {
        if (peek().kind == Token::Kind::String)
            item.text = next().text;
        else
            item.text_id = static_cast<WORD>(id());
    }

    // Handles two forms. CONTROL spells out class and style before the position, while the short
    // keywords take both from control_kind and allow a style only after the size.
    DialogItemTemplate control()
    {
        const Token& keyword = next();
        if (keyword.kind != Token::Kind::Name)
            throw ParseFailure{keyword.line, "control statement expected"};
        DialogItemTemplate item;
        constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
        if (keyword.text == "CONTROL") {
            control_text(item);
            comma();
            // Uses number() and not id(), because control ids are 32 bits wide and may be
            // negative, such as the -1 often given to static texts.
            item.id = static_cast<int>(number());
            comma();
            // The class may be quoted or a bare word; either way its spelling is kept unchanged.
            if (peek().kind == Token::Kind::String)
                item.class_name = next().text;
            else if (peek().kind == Token::Kind::Name)
                item.class_name = next().text;
            else
                fail("control class expected");
            comma();
            // Starting from the child and visible bits means the script need not name them, and
            // NOT WS_VISIBLE can still remove one.
            item.style = style(kChild);
            comma();
            item.x = coordinate();
            comma();
            item.y = coordinate();
            comma();
            item.cx = coordinate();
            comma();
            item.cy = coordinate();
            if (comma_then_more())
                item.ex_style = style(0);
            return item;
        }
        const ControlKind* kind = control_kind(keyword.text);
        if (!kind)
            throw ParseFailure{keyword.line, "unknown control statement \"" + keyword.text + "\""};
        item.class_name = kind->class_name;
        if (kind->has_text) {
            control_text(item);
            comma();
        }
        item.id = static_cast<int>(number());
        comma();
        item.x = coordinate();
        comma();
        item.y = coordinate();
        item.style = kChild | kind->style;
        const bool icon = keyword.text == "ICON";
        // An ICON may stop after x and y, which leaves its size at 0 by 0. For other controls
        // comma() raises the error when the size is missing.
        if (!icon || is_punct(peek(), ',')) {
            comma();
            item.cx = coordinate();
            comma();
            item.cy = coordinate();
            if (comma_then_more()) {
                // The defaults set above are passed in, so the written style adds to them and NOT
                // WS_TABSTOP, for example, can take one away.
                item.style = style(item.style);
                if (comma_then_more())
                    item.ex_style = style(0);
            }
        }
        return item;
    }

    // Reads the position, then options in any order up to BEGIN, then the controls. The class,
    // style and extended style options replace whatever was set before them.
    DialogTemplate dialog()
    {
        DialogTemplate d;
        d.x = coordinate();
        comma();
        d.y = coordinate();
        comma();
        d.cx = coordinate();
        comma();
        d.cy = coordinate();
        if (comma_then_more())
            number(); // the help id of DIALOGEX
        // Applies only if no STYLE option follows, since STYLE starts again from 0.
        d.style = WS_POPUP | WS_BORDER | WS_SYSMENU;
        bool has_caption = false;
        while (!is_begin(peek())) {
            const Token& t = next();
            if (is_name(t, "STYLE")) {
                d.style = style(0);
            } else if (is_name(t, "EXSTYLE")) {
                d.ex_style = style(0);
            } else if (is_name(t, "CAPTION")) {
                d.caption = string();
                has_caption = true;
            } else if (is_name(t, "FONT")) {
                d.font_size = static_cast<WORD>(number());
                comma();
                d.font_face = string();
                while (accept_punct(','))
                    number(); // weight, italic, character set: the face and size decide
            } else if (is_name(t, "CLASS")) {
                d.class_name = string();
            } else if (is_name(t, "MENU")) {
                d.menu = static_cast<WORD>(id());
            } else if (is_name(t, "LANGUAGE")) {
                number();
                comma();
                number();
            } else {
                throw ParseFailure{t.line, "dialog option or BEGIN expected, found \"" + t.text + "\""};
            }
        }
        // Added after the loop, because a STYLE written below CAPTION would otherwise wipe the bit
        // out. The font bit below waits for the same reason.
        if (has_caption)
            d.style |= WS_CAPTION;
        if (!d.font_face.empty())
            d.style |= DS_SETFONT;
        begin();
        while (!is_end(peek())) {
            if (peek().kind == Token::Kind::End)
                fail("END of DIALOG missing");
            d.items.push_back(control());
        }
        next();
        return d;
    }

    // The image file is read while compiling, and its bytes are stored unchanged behind the
    // hotspot.
    void image(ResourceScriptResult& result, const std::string& kind, int resource_id, int line)
    {
        const std::string file = string();
        POINT hotspot{0, 0};
        // Only a cursor may give a hotspot; for the other kinds, and for a cursor without one, it
        // stays at 0, 0.
        if (kind == "CURSOR" && comma_then_more()) {
            hotspot.x = coordinate();
            comma();
            hotspot.y = coordinate();
        }
        // An empty reader function counts as a failed read, so such a script gets an ordinary
        // error for each image.
        auto bytes = read_file_ ? read_file_(file) : std::nullopt;
        if (!bytes)
            throw ParseFailure{line, "cannot read \"" + file + "\""};
        const ResourceType type = kind == "BITMAP" ? ResourceType::Bitmap
                                  : kind == "ICON" ? ResourceType::Icon
                                                   : ResourceType::Cursor;
        add(result, type, resource_id, EncodeImage(hotspot, *bytes), line);
    }

    std::vector<Token> tokens_;
    size_t pos_ = 0;
    std::map<std::string, long long> defines_;
    const ResourceFileReader& read_file_;
};

} // namespace

// Compiles a whole script and returns resources and errors together. Resources may be present
// although there are errors, so a caller must look at the errors before using them.
ResourceScriptResult CompileResourceScript(std::string_view text, const std::string& source_name,
                                           const ResourceFileReader& read_file)
{
    ResourceScriptResult result;
    std::vector<SyntaxError> errors;
    std::map<std::string, long long> defines;
    Lexer lexer(text);
    // Must finish before the parser is built, since it fills the defines that are moved into it.
    std::vector<Token> tokens = lexer.tokens(errors, defines);
    Parser parser(std::move(tokens), std::move(defines), read_file);
    parser.run(result, errors);
    // Lexer errors all precede parser errors in the list, so sorting restores the order of the
    // script. The stable sort keeps errors on the same line in the order they were found.
    std::stable_sort(errors.begin(), errors.end(),
                     [](const SyntaxError& a, const SyntaxError& b) { return a.line < b.line; });
    for (const SyntaxError& e : errors)
        result.errors.push_back(source_name + ":" + std::to_string(e.line) + ": " + e.message);
    return result;
}

} // namespace platform
