// text_lists.cpp: copying, reading and joining node text lists.
#include "corpus/text_lists.h"

#include "core/charlist.h"

DLLIST* CopyTextList(const DLLIST* list)
{
    if (!list)
        return nullptr;
    DLLIST* copy = new CHARLIST;
    if (copy)
        copy->CopyConstruct(list);
    return copy;
}

std::string TextListString(const DLLIST* list)
{
    std::string text;
    for (const DLLIST* block = list; block; block = block->next)
        text.append(reinterpret_cast<const char*>(block->storage), static_cast<std::size_t>(block->count));
    return text;
}

bool TextListContains(const DLLIST* list, std::string_view text)
{
    if (!list)
        return false;
    if (!list->next) // one block: searched in place
        return std::string_view(reinterpret_cast<const char*>(list->storage),
                                static_cast<std::size_t>(list->count))
                   .find(text) != std::string_view::npos;
    // The lists are short; one buffer serves every search.
    static std::string joined;
    joined.clear();
    for (const DLLIST* block = list; block; block = block->next)
        joined.append(reinterpret_cast<const char*>(block->storage), static_cast<std::size_t>(block->count));
    return joined.find(text) != std::string::npos;
}

void SetTextListString(DLLIST*& list, const std::string& text)
{
    DLLIST::DeleteList(list);
    list = nullptr;
    if (text.find_first_not_of(' ') == std::string::npos)
        return;
    list = new CHARLIST;
    if (!list)
        return;
    // The text keeps its own blanks: words are appended one by one so that
    // each stays followed by exactly the blanks it had.
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t blank = text.find(' ', start);
        std::size_t end = blank == std::string::npos ? text.size() : blank;
        if (end > start)
            CHARLIST::AppendWord(list, text.substr(start, end - start).c_str());
        else
            CHARLIST::AppendBlank(list);
        start = end + 1;
    }
}

void PrependTextList(DLLIST*& to, DLLIST*& from)
{
    if (!from)
        return;
    if (to) {
        DLLIST* last = from;
        while (last->next)
            last = last->next;
        last->next = to;
        to->prev = last;
    }
    to = from;
    from = nullptr;
}

std::vector<std::string> TextListWords(const DLLIST* list)
{
    std::vector<std::string> words;
    const std::string text = TextListString(list);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t blank = text.find(' ', start);
        std::size_t end = blank == std::string::npos ? text.size() : blank;
        if (end > start)
            words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

std::vector<std::string> WrappedTextLines(const DLLIST* list)
{
    constexpr std::size_t kRoom = 60;
    std::vector<std::string> lines;
    std::string line;
    std::size_t room = kRoom;
    for (const std::string& word : TextListWords(list)) {
        // The reader skips the control bytes after a line's "[": a word that
        // begins with one (a tab, a lone CR) never begins a line after the
        // first, or the text would lose it at each save.
        const bool control = static_cast<unsigned char>(word[0]) < ' ';
        if (!line.empty() && word.size() > room && !control) {
            lines.push_back(line);
            line.clear();
            room = kRoom;
        }
        if (!line.empty())
            line += ' ';
        line += word;
        room = word.size() + 1 > room ? 0 : room - word.size() - 1;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}
