// word_export.cpp: word ids, link attributes and element tags of the mark-up
// export, and the word as the tree writer writes it.
#include "corpus/word_export.h"

#include "core/scratch.h"
#include "corpus/label_text.h"
#include "corpus/markup_attributes.h"
#include "corpus/tree_node.h"
#include "corpus/tree_writer.h"
#include "corpus/word_record.h"
#include "query/node_spec.h"

#include <cstring>

namespace {

// Writes words as mark-up or as tree text. A word whose leaf has a spec is a fragment word, and
// that test decides its element name and attributes. WriteWordMarkup prints the start tag that
// FormatWordTreeTag builds in ScratchText, then the text, then the end tag; the attribute
// functions append to whatever string the buffer already holds.
bool is_fragment_word(const WordRecord* word) { return word->leaf && word->leaf->spec; }

} // namespace

char* AppendWordIdAttribute(const WordRecord* word, char* buffer, std::size_t size)
{
    char id[64];
    // A word without a leaf gets number 0. The id is cut at 63 characters, so a long prefix can
    // cost digits of the number.
    std::snprintf(id, sizeof id, "%sW_%d", ExportIdPrefix ? ExportIdPrefix : "",
                  word->leaf ? word->leaf->number : 0);
    AppendAttribute(buffer, size, "id");
    AppendText(buffer, size, id);
    return AppendText(buffer, size, "'");
}

char* AppendWordLinkAttributes(const WordRecord* word, char* buffer, std::size_t size)
{
    if (!is_fragment_word(word))
        return buffer;
    const std::uint8_t bits = word->leaf->spec->wordByte;
    const int link = bits & WordNextMask;
    // The link value indexes the letters, so 2 writes "P"; the test against 4 keeps it to the
    // first four.
    if (word->next && link != WordNextUnknown && link < 4) {
        const char letter[2] = {"NOPUB"[link], '\0'};
        AppendText(buffer, size, " next=");
        AppendText(buffer, size, letter);
    }
    AppendFlagAttribute(buffer, size, "first", bits, 4);
    AppendFlagAttribute(buffer, size, "last", bits, 6);
    return buffer;
}

char* FormatWordTreeTag(const WordRecord* word)
{
    char* out = ScratchText;
    const bool fragment = is_fragment_word(word);
    std::snprintf(out, ScratchTextSize, "<%s", ElementNames[fragment ? 3 : 1]);
    // Fragment words get link attributes and no id; other words get an id only when a highlight
    // pass has marked them.
    if (fragment)
        AppendWordLinkAttributes(word, out, ScratchTextSize);
    else if (word->flags & WordMarked)
        AppendWordIdAttribute(word, out, ScratchTextSize);
    AppendText(out, ScratchTextSize, ">");
    return out;
}

void WriteWordMarkup(const WordRecord* word, std::FILE* file, bool insideBraces)
{
    const bool fragment = is_fragment_word(word);
    if (WriteMarkupMode && fragment)
        std::fputs(FormatWordTreeTag(word), file);
    if (const char* text = WordOutputText(word)) {
        // Braces belong to tree text alone. The match mark depends on them, so a word inside
        // braces already open gets none.
        const bool braces = !WriteMarkupMode && !insideBraces;
        if (braces)
            std::fputc('{', file);
        std::fputs(text, file);
        if (braces) {
            std::fputc('}', file);
            if (WriteMatchMarks && (word->flags & (WordHighlighted | WordMarked)))
                std::fputs(" **", file);
        }
    } else if (WriteMarkupMode) {
        // Only mark-up names a missing text; tree text writes nothing for it.
        std::fputs("&NULL;", file);
    }
    if (WriteMarkupMode && fragment)
        std::fprintf(file, "</%s>", ElementNames[3]);
}
