// markup_export.cpp: the query, sentence and link-group elements of the
// mark-up export.
#include "query/markup_export.h"

#include "core/charlist.h"
#include "core/pool.h"
#include "corpus/corpus_description.h"
#include "corpus/label_text.h"
#include "corpus/text_codes.h"
#include "corpus/tree_node.h"
#include "corpus/tree_writer.h"
#include "corpus/word_chain.h"
#include "query/arrangements.h"
#include "query/cquery.h"
#include "query/node_spec.h"

#include <cctype>
#include <cstring>
#include <string>

// Writes queries, sentences and match links as tagged text whose ids refer to one another.
// WriteSentenceSgml takes the sentence's numbered tag and text code, builds a plain label or an id
// prefix from them, and hands the tree to WriteTree. The prefix stays in ExportIdPrefix, from
// which WriteLinkElement forms corpus ids, so a sentence goes through mark-up mode before its link
// groups are written. NumberFragmentLeaves must likewise run before the query elements and link
// groups, which read the fragment numbers from the working copies.
char SentenceLabel[SentenceLabelSize] = "";

namespace {

// Marks the cache as empty; a look-up for this very number would return at once with empty
// strings.
constexpr int kNoText = -1;
// Room for a text code, a section name and an alias; longer ones are cut.
constexpr std::size_t kCodeSize = 64;
constexpr std::size_t kMarkerSize = 128;
constexpr std::size_t kIdSize = 512;
// The longest ditto chain followed for one entry (a guard against a chain
// that does not reach the entry's last part).
constexpr int kMostChainParts = 1 << 16;

// The strings that belong to the text number in `text`. Look-ups compare only that number, so the
// contents hold for one corpus at a time.
struct TextCache {
    int text = kNoText;
    char code[kCodeSize] = "";
    char section[kCodeSize] = "";
    char alias[kCodeSize] = "";
};
TextCache Cache;

// Static because ExportIdPrefix keeps pointing here after WriteSentenceSgml returns; the next
// mark-up sentence overwrites it. The two extra bytes are for the underscore and the closing zero.
char IdPrefix[kCodeSize + kMarkerSize + CorpusShortNameSize + 2] = "";

// Cuts text that is too long, still ends it with a zero, and turns null into an empty string.
void copy_text(char* buffer, std::size_t size, const char* text)
{
    std::snprintf(buffer, size, "%s", text ? text : "");
}

void look_up_text(int textNumber)
{
    if (textNumber == Cache.text)
        return;
    // Clearing everything first leaves section and alias empty when the corpus has no sections,
    // instead of keeping those of the previous text.
    Cache = TextCache{};
    if (!FormatTextCode(Cache.code, sizeof Cache.code, textNumber, false))
        Cache.code[0] = '\0';
    // The section is found by the formatted code, so the code has to be filled in before this
    // step.
    if (CorpusSectionCount > 0) {
        copy_text(Cache.section, sizeof Cache.section, GetSectionName(Cache.code));
        copy_text(Cache.alias, sizeof Cache.alias, TextMappingCode ? TextMappingCode(textNumber) : nullptr);
    }
    Cache.text = textNumber;
}

// The first numbered tag "<#...>" of the root's text before it, up to and
// including its ">"; empty when there is none.
void find_sentence_marker(const TreeNode* root, char* marker, std::size_t size)
{
    marker[0] = '\0';
    DLLIST* block = nullptr;
    int index = 0;
    // The search leaves block and index at the tag it found, and ReadWord starts copying from
    // there.
    if (!root->textBefore || !CHARLIST::FindNumberedTag(root->textBefore, block, index))
        return;
    CHARLIST::ReadWord(marker, static_cast<int>(size), block, index, '>');
}

// Appends text to the label, cut at the buffer's end.
void append_label(const char* text)
{
    // The label always ends within its buffer, so the room left is at least one byte and a full
    // label simply takes no more.
    const std::size_t used = std::strlen(SentenceLabel);
    std::snprintf(SentenceLabel + used, SentenceLabelSize - used, "%s", text);
}

// Needs Cache filled for the sentence's text. If SentenceNumberDigits were 4, the marker
// "<#X12:1>" would end the label with "#X0012:1>": the X is copied first, then two zeros, then the
// rest of the marker with its own ">".
void build_plain_label(const char* marker)
{
    if (!*marker) {
        copy_text(SentenceLabel, SentenceLabelSize, "<undefined>");
        return;
    }
    std::snprintf(SentenceLabel, SentenceLabelSize, "<%s:%s", CorpusShortName, Cache.code);
    if (CorpusSectionCount > 0) {
        append_label("/");
        append_label(Cache.section);
        append_label(":");
        append_label(Cache.alias);
    }
    append_label(" ");
    const char* colon = std::strchr(marker, ':');
    // Without a colon the number's end is unknown, so the tag is copied unpadded after its "<":
    // "<#12>" gives "#12>".
    if (!colon) {
        append_label(marker + 1);
        return;
    }
    // "<#" and an optional "X" stand before the sentence number.
    const char* number = marker + 2;
    append_label("#");
    if (*number == 'X') {
        append_label("X");
        ++number;
    }
    const std::ptrdiff_t digits = colon > number ? colon - number : 0;
    // A number with more digits than SentenceNumberDigits makes pad negative, so it gets no zeros
    // and is not shortened.
    for (std::ptrdiff_t pad = SentenceNumberDigits - digits; pad > 0; --pad)
        append_label("0");
    append_label(number);
}

// From "<#12:1>" the part "#12" is kept, and after the replacement below the prefix ends in "_12".
// Without a colon find gives npos and the whole rest is taken, so "<#12>" ends in "_12_".
void build_id_prefix(const char* marker)
{
    if (!*marker) {
        copy_text(IdPrefix, sizeof IdPrefix, "undef");
        return;
    }
    const std::string from(marker + 1);
    const std::string number = from.substr(0, from.find(':'));
    std::snprintf(IdPrefix, sizeof IdPrefix, "%s_%s%s", CorpusShortName, Cache.code, number.c_str());
    // Runs over the short name and text code too, so the finished id holds only letters, digits
    // and underscores. The cast matters because isalnum is undefined for negative char values.
    for (char* c = IdPrefix; *c; ++c)
        if (!std::isalnum(static_cast<unsigned char>(*c)))
            *c = '_';
}

void number_ditto_chains(TreeNode* node)
{
    node->NumberDittoChains();
    for (TreeNode* child = node->firstChild; child; child = child->nextSibling)
        number_ditto_chains(child);
}

// The depth is the number of blanks before the tag. A node's own fragment tree comes before its
// child elements, both one step deeper.
void write_query_markup(const CQUERY* node, std::FILE* file, int depth)
{
    std::fprintf(file, "%*s<eQuery type='%s'", depth, "", QueryTypeName(node->type));
    if (node->flags & PropNegated)
        std::fputs(" sign=N", file);
    if (node->workingCopy) {
        // Numbering starts at 1, so 0 shows a working copy that has no spec or was not numbered.
        const int number = node->workingCopy->spec ? node->workingCopy->spec->number : 0;
        std::fprintf(file, " id=QTF%d>\n", number);
        WriteTree(node->workingCopy, file, depth + 1, WriteTreeText);
    } else {
        std::fputs(">\n", file);
    }
    for (const ABSTREE* child = node->firstChild; child; child = child->nextSibling)
        write_query_markup(static_cast<const CQUERY*>(child), file, depth + 1);
    std::fprintf(file, "%*s</eQuery>\n", depth, "");
}

// Numbers working copies in pre-order and returns the next free number, which carries the count
// from one subtree to the next. Three leaves under a plain operator get 1, 2 and 3, and the call
// returns 4.
int number_fragment_leaves(CQUERY* node, int next)
{
    if (node->workingCopy) {
        if (node->workingCopy->spec)
            node->workingCopy->spec->number = next;
        node->workingCopy->SetFragmentValue(next);
        ++next;
    }
    for (ABSTREE* child = node->firstChild; child; child = child->nextSibling)
        next = number_fragment_leaves(static_cast<CQUERY*>(child), next);
    return next;
}

// The node must have arrangements, since the first block is read without a test. NodeArray's
// result runs parallel to the entries of one arrangement and is freed here after use.
void write_leaf_link_groups(CQUERY* node, std::FILE* file)
{
    ArrangementBlock* first = node->arrangements;
    const int number = node->workingCopy && node->workingCopy->spec ? node->workingCopy->spec->number : 0;
    void** nodes =
        NodeArray(node->workingCopy, first->entriesPerArrangement, node->firstWord, first->nodeCount);
    WriteArrangementLinkGroups(first, file, nodes, number);
    FreeBlock(nodes);
}

} // namespace

const char* QueryTypeName(int type)
{
    // Exact types are matched before the group tests below, so QueryOrLabelled gives "or" whatever
    // IsOperatorType says of it.
    switch (type) {
        case QueryVariable: return "Var";
        case QueryMapUnit: return "CMap";
        case QueryMarkup: return "Mark";
        case QueryRandom: return "Rand";
        case QueryFragment: return "QTF";
        case QuerySelectionList: return "User";
        case QueryOrLabelled: return "or";
        default: break;
    }
    if (IsOperatorType(type))
        return "and";
    if (IsTrueType(type))
        return "True";
    // Asked after IsTrueType, so a constant that is true has already returned and cannot come out
    // as "False".
    if (IsConstantType(type))
        return "False";
    return "";
}

void CQUERY::NumberFragmentLeaves(CQUERY* query)
{
    if (query)
        number_fragment_leaves(query, 1);
}

void CQUERY::WriteQueryMarkup(const CQUERY* node, std::FILE* file, int depth)
{
    if (node && file)
        write_query_markup(node, file, depth);
}

void CQUERY::WriteLinkGroups(CQUERY* node, std::FILE* file)
{
    if (!node || !file)
        return;
    // Nodes without arrangements write nothing themselves, but their children are still visited.
    if (node->arrangements)
        write_leaf_link_groups(node, file);
    for (ABSTREE* child = node->firstChild; child; child = child->nextSibling)
        WriteLinkGroups(static_cast<CQUERY*>(child), file);
}

void ResetSentenceExportCache() { Cache = TextCache{}; }

void WriteSentenceSgml(TreeNode* root, std::FILE* file, WordRecord* firstWord, int textNumber, int mode)
{
    if (!root || !file)
        return;
    char marker[kMarkerSize];
    find_sentence_marker(root, marker, sizeof marker);
    // Both label builders read Cache, so the look-up must come before either of them.
    look_up_text(textNumber);
    if (!WriteMarkupMode) {
        build_plain_label(marker);
        std::fputs(SentenceLabel, file);
    } else {
        build_id_prefix(marker);
        // Set before WriteTree and left set for the link groups that follow. In plain mode the
        // earlier value stays as it was.
        ExportIdPrefix = IdPrefix;
        std::fprintf(file, "<s id=%s>", IdPrefix);
    }
    std::fputc(WriteConcordance ? '\t' : '\n', file);
    MarkDiscontinuousDittoChains(firstWord);
    number_ditto_chains(root);
    // Word counting begins again at 0 for each sentence.
    WriteWordCounter = 0;
    WriteTree(root, file, 0, mode);
    std::fputs(WriteMarkupMode ? "</s>\n\n" : "\n", file);
}

void WriteArrangementLinkGroups(ArrangementBlock* first, std::FILE* file, void* const* nodes,
                                int fragmentNumber)
{
    if (!first || !file)
        return;
    // The first block's entry count serves for every arrangement in the chain.
    const int entries = first->entriesPerArrangement;
    for (int k = 0;; ++k) {
        const ArrangementEntry* arrangement = ArrangementAt(first, k);
        if (!arrangement)
            break;
        std::fprintf(file, "<linkGrp domains='QTF%d %s' targOrder=Y targType='eQTF eTree'>\n", fragmentNumber,
                     ExportIdPrefix ? ExportIdPrefix : "");
        // Entry j belongs to fragment node nodes[j]. A return of 0 marks the first word entry,
        // where the node links end.
        for (int j = 0; j < entries; ++j) {
            const auto* fragmentNode = nodes ? static_cast<const TreeNode*>(nodes[j]) : nullptr;
            if (!WriteNodeLinks(arrangement + j, file, fragmentNode))
                break;
        }
        std::fputs("</linkGrp>\n\n", file);
    }
}

int WriteNodeLinks(const ArrangementEntry* entry, std::FILE* file, const TreeNode* fragmentNode)
{
    if (!entry || (entry->depth & WordEntryDepth))
        return 0;
    char id[kIdSize];
    const int fragment = fragmentNode && fragmentNode->spec ? fragmentNode->spec->number : 0;
    // Fragment 2, node 5 gives "QTF2_5", matching the id scheme of the query's tree; a missing
    // fragment node gives "QTF0_0".
    std::snprintf(id, sizeof id, "QT%c%d_%d", 'F', fragment, fragmentNode ? fragmentNode->number : 0);
    const TreeNode* last = entry->lastPart;
    if (!last || !last->LinkRecord()) {
        WriteLinkElement(id, file, entry->node);
        return 1;
    }
    int parts = 0;
    // Follows the chain from the entry's node to its last part, both included. With parts A, B, C
    // and D, an entry from B to C writes links for B and C only.
    for (const TreeNode* part = entry->node; part && parts < kMostChainParts; ++parts) {
        WriteLinkElement(id, file, part);
        if (part == last || !part->LinkRecord())
            break;
        part = part->LinkRecord()->next;
    }
    return 1;
}

void WriteLinkElement(const char* fragmentId, std::FILE* file, const TreeNode* corpusNode)
{
    if (!corpusNode)
        return;
    // With no prefix set, the corpus id shrinks to "T_" and the node number.
    std::fprintf(file, " <link targets='%s %sT_%d'>\n", fragmentId, ExportIdPrefix ? ExportIdPrefix : "",
                 corpusNode->number);
}
