// grammar_terms.cpp: grammar terms, reading term lists, aliases, lookups and links.
#include "corpus/grammar_terms.h"

#include "core/data_file.h"
#include "core/errors.h"
#include "core/pool.h"
#include "core/token_reader.h"
#include "corpus/grammar_messages.h"
#include "corpus/grammar_state.h"
#include "corpus/text_cursor_scope.h"

#include <cstring>

namespace {

constexpr std::size_t kIdentifierMost = TermNameSize - 2; // 14 characters

// Only A to Z change; other bytes pass through, whatever the locale.
int ascii_lower(int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// Equal in the first 15 characters, ignoring the case of ASCII letters.
bool same_name(const char* a, const char* b)
{
    // Names that agree in all 15 compared characters are equal even if they differ later; a
    // shorter name must end at the same place in both.
    for (std::size_t i = 0; i < TermNameSize - 1; ++i) {
        int ca = ascii_lower(static_cast<unsigned char>(a[i]));
        int cb = ascii_lower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return false;
        if (ca == 0)
            return true;
    }
    return true;
}

void copy_name(char (&target)[TermNameSize], const char* text)
{
    std::size_t n = std::strlen(text);
    // Cuts to 15 bytes, which leaves room for the terminator.
    if (n > TermNameSize - 1)
        n = TermNameSize - 1;
    std::memcpy(target, text, n);
    target[n] = '\0';
}

void trim_trailing_blanks(char* text)
{
    std::size_t n = std::strlen(text);
    while (n > 0 && IsBlankChar(static_cast<unsigned char>(text[n - 1])))
        text[--n] = '\0';
}

// Skips blanks that are not a line end: the rest of the line starts there.
void skip_blanks_on_line()
{
    if (!TokenStream)
        return;
    int c;
    while ((c = ReadTextByte(TokenStream)) != EOF && c != '\n' && IsBlankChar(c)) {}
    // The byte that ended the loop goes back, a line end included. An identifier with a comma but
    // nothing after it then gives an empty alias line instead of taking in the next term's line.
    if (c != EOF)
        std::ungetc(c, TokenStream);
}

} // namespace

// Being noexcept, a null from the pool makes the whole new expression null without running a
// constructor, so callers test the result.
void* EL::operator new(std::size_t size) noexcept { return PoolAlloc(size); }

void EL::operator delete(void* block) noexcept { FreeBlock(block); }

// The next term is not freed here; FreeRest walks the list, so a long one causes no deep
// recursion.
EL::~EL()
{
    FreeBlock(longName);
    FreeBlock(aliases);
    links.Free();
}

// Overwrites the owned pointers without freeing them, so it is only for a term that owns nothing
// yet.
void EL::Init()
{
    std::memset(identifier, 0, sizeof identifier);
    aliasCount = 0;
    marks = 0;
    longName = nullptr;
    aliases = nullptr;
    number = 0;
    next = nullptr;
    links = TermCellList{};
}

EL* EL::CreateNew() { return new EL; }

EL* EL::LinkTargets() { return CategoryList; }

// Fills this term first and hangs further ones made by CreateNew behind it. The counter belongs to
// the caller and ends one past the last number given: three terms from 0 get 0, 1 and 2 and leave
// it at 3.
void EL::ReadList(std::FILE* file, int& counter, int separator)
{
    SetTokenStream(file);
    EL* term = this;
    EL* previous = nullptr;
    for (;;) {
        term->number = static_cast<std::uint32_t>(counter);
        ++counter;

        char name[TermLongNameMost + 1];
        ReadUntilChar(name, sizeof name, separator);
        if (name[0] == '\0') {
            // An empty long name ends the list; a term made for it is dropped.
            --counter;
            // Without a previous term this is the caller's own head, which must not be deleted; it
            // stays as an empty term while the counter is back at its start.
            if (previous) {
                previous->next = nullptr;
                delete term;
            }
            return;
        }
        term->longName = DupString(name);

        char* token = ReadStreamToken();
        std::size_t n = std::strlen(token);
        bool aliases_follow = false;
        // The comma comes off before the mark is tested, so "N*," gives identifier "N", a star and
        // aliases to follow.
        if (n > 0 && token[n - 1] == ',') {
            token[--n] = '\0';
            aliases_follow = true;
        }
        if (n > 0 && token[n - 1] == '*') {
            token[--n] = '\0';
            term->marks = TermMarkStar;
        } else if (n > 0 && token[n - 1] == '?') {
            token[--n] = '\0';
            term->marks = TermMarkQuestion;
        }
        // A 14-character identifier is stored, one of 15 is only reported. The term stays in the
        // list and keeps its number, so the terms after it are numbered as usual.
        if (n > kIdentifierMost) {
            char shown[TokenBufferSize];
            std::memcpy(shown, token, n + 1);
            ShowStringError(StringIdTooLong, shown);
        } else {
            copy_name(term->identifier, token);
        }

        if (aliases_follow) {
            // The aliases stand on the identifier's own line.
            skip_blanks_on_line();
            char line[TermLongNameMost + 1];
            ReadDelimited(line, sizeof line, '\n', TermLongNameMost);
            term->ParseAliases(line);
        }

        if (SkipBlanks() == -1)
            return;
        EL* fresh = term->CreateNew();
        // When no cell can be had the list ends with the term just read; it is a valid list, only
        // shorter than the file.
        if (!fresh)
            return;
        term->next = fresh;
        previous = term;
        term = fresh;
    }
}

void EL::ParseAliases(const char* text)
{
    // Any earlier aliases are dropped, so the text replaces the set instead of adding to it.
    FreeBlock(aliases);
    aliases = nullptr;
    aliasCount = 0;
    // Every separator may end an alias, so room is made for one more than
    // there are separators (commas alone would undercount "a.b").
    std::size_t room = 1;
    for (const char* p = text; *p; ++p)
        if (IsDelimiterChar(static_cast<unsigned char>(*p), DelimitSeparator))
            ++room;
    // Holds to the same limit of 255 as AddAlias; aliases past it are left out.
    if (room > 255)
        room = 255;
    aliases = static_cast<char(*)[TermNameSize]>(PoolAlloc(room * TermNameSize));
    if (!aliases)
        return;

    char copy[TermLongNameMost + 1];
    std::strncpy(copy, text, sizeof copy - 1);
    copy[sizeof copy - 1] = '\0';
    TextCursorScope scope;
    const char* cursor = copy;
    for (;;) {
        int delimiter = 0;
        char* token = ReadTokenUntil(&cursor, DelimitSeparator, &delimiter);
        trim_trailing_blanks(token);
        std::size_t n = std::strlen(token);
        if (n > kIdentifierMost) {
            char shown[TokenBufferSize];
            std::memcpy(shown, token, n + 1);
            // An alias that is too long is reported and left out; the ones after it are still
            // read.
            ShowStringError(StringAliasTooLong, shown);
        } else if (n > 0 && aliasCount < room) {
            copy_name(aliases[aliasCount], token);
            ++aliasCount;
        }
        if (delimiter == 0)
            break;
    }
}

void EL::AddAlias(const char* text)
{
    if (aliasCount == 255)
        return;
    // The old block is kept until the new one is filled, so a failed allocation leaves the aliases
    // unchanged.
    auto* grown = static_cast<char(*)[TermNameSize]>(PoolAlloc((aliasCount + 1u) * TermNameSize));
    if (!grown)
        return;
    copy_name(grown[0], text ? text : "");
    // The new alias goes to the front and the others move up one place, so an index obtained from
    // FindAlias earlier no longer fits.
    if (aliasCount > 0)
        std::memcpy(grown + 1, aliases, aliasCount * TermNameSize);
    FreeBlock(aliases);
    aliases = grown;
    ++aliasCount;
}

int EL::FindAlias(const char* text) const
{
    // Exact comparison, case included, unlike the lookup in FindTermByName.
    for (int i = 0; i < aliasCount; ++i)
        if (std::strcmp(aliases[i], text) == 0)
            return i;
    return -1;
}

TermCell* EL::AddLinkCell(EL* other) { return links.Append(other); }

void EL::FreeRest()
{
    for (EL* term = next; term;) {
        // The following term has to be read before this one is deleted.
        EL* following = term->next;
        delete term;
        term = following;
    }
    next = nullptr;
}

FCLASS::FCLASS(std::FILE* file, int& counter)
{
    FCLASS::Init();
    ReadList(file, counter, ',');
}

FCLASS::~FCLASS()
{
    members.Free();
    related.Free();
}

void FCLASS::Init()
{
    EL::Init();
    members = TermCellList{};
    related = TermCellList{};
}

// ReadList makes its further terms through CreateNew, so a class list holds FCLASS objects
// throughout.
EL* FCLASS::CreateNew() { return new FCLASS; }

TermCell* FCLASS::FindCell(const EL* value, int which) const
{
    // Zero searches the members; any other value searches the related classes.
    for (TermCell* cell = which == 0 ? members.head : related.head; cell; cell = cell->next)
        if (cell->value == value)
            return cell;
    return nullptr;
}

CAT::CAT(std::FILE* file, int& counter) { ReadList(file, counter, ','); }

EL* CAT::CreateNew() { return new CAT; }

EL* CAT::LinkTargets() { return FunctionList; }

EL* FindTermByName(EL* first, const char* name)
{
    if (!name)
        return nullptr;
    // A term's aliases are tried before the next term is looked at, so an alias of an earlier term
    // wins over the same identifier on a later one.
    for (EL* term = first; term; term = term->next) {
        if (same_name(term->identifier, name))
            return term;
        for (int i = 0; i < term->aliasCount; ++i)
            if (same_name(term->aliases[i], name))
                return term;
    }
    return nullptr;
}

void LinkTermToAll(EL* first, EL* term)
{
    if (!term)
        return;
    for (EL* other = first; other; other = other->next) {
        bool linked = false;
        for (TermCell* cell = other->links.head; cell && !linked; cell = cell->next)
            linked = cell->value == term;
        // A pair linked before keeps the flag it has, and running this twice adds no second cells.
        if (linked)
            continue;
        if (TermCell* cell = other->AddLinkCell(term))
            cell->linkFlag = LinkFlagAll;
        if (TermCell* cell = term->AddLinkCell(other))
            cell->linkFlag = LinkFlagAll;
    }
}

// Answers 2 for a link with LinkFlagAll, 0 for any other link, and 1 when there is no link or a
// term is null.
int GetTermLinkStatus(const EL* function, const EL* category)
{
    if (!function || !category)
        return 1;
    // ParseLinkLine and LinkTermToAll put a cell on both terms, so searching the shorter list is
    // enough.
    const EL* searched = function->links.count <= category->links.count ? function : category;
    const EL* other = searched == function ? category : function;
    for (const TermCell* cell = searched->links.head; cell; cell = cell->next)
        if (cell->value == other)
            return cell->linkFlag == LinkFlagAll ? 2 : 0;
    return 1;
}

int CountTerms(const EL* first)
{
    int count = 0;
    for (const EL* term = first; term; term = term->next)
        ++count;
    return count;
}

void* AllocTermArray(int count)
{
    // An empty list gets no array, which GetTermById treats like an id out of range.
    if (count <= 0)
        return nullptr;
    return PoolAlloc(static_cast<std::size_t>(count) * sizeof(void*));
}

void FreeTermList(EL* first)
{
    if (!first)
        return;
    // The rest goes first, because it is reached through the head.
    first->FreeRest();
    delete first;
}

// The terms are deleted as EL, so the destructor must stay virtual for the members and related
// lists to be freed with them.
void FreeClassList(FCLASS* first) { FreeTermList(first); }

void FreeCategoryList(CAT* first) { FreeTermList(first); }
