// line_layout.cpp: the blocks of a line layout, appending tokens to them (and
// the hooks through which the store's sentence display code does so), whole
// sentences, and the layout settings with the store's view options they set.
#include "querywin/line_layout.h"

#include "core/charset_marks.h"
#include "core/dllist.h"
#include "core/pool.h"
#include "core/word_tokens.h"
#include "corpus/services.h"
#include "corpus/text_layout.h"
#include "corpus/text_lists.h"
#include "corpus/tree_node.h"

#include <cstring>

LineLayoutSettings LayoutSettings{};

namespace {

// The nine arrays of a block share one pool block, pointer arrays first.
constexpr std::size_t kArrayBytes = LayoutBlockTokens * (2 * sizeof(void*) + 3 * sizeof(std::int32_t) + 5);

constexpr char kParagraphGlyph[] = "\xC4";   // Wingdings: the arrow of a new paragraph
constexpr char kSentenceEndGlyph[] = "\xC5"; // Wingdings: the arrow of a sentence's end
constexpr int kShowTagsAlongText = 4;

// A pool copy of the token's bytes whose apostrophes (outside escape pairs)
// are typographic; none when the bytes hold none.
char* mapped_apostrophes(const char* text, int length)
{
    if (length <= 0 || !std::memchr(text, '\'', static_cast<std::size_t>(length)))
        return nullptr;
    auto* copy = static_cast<char*>(PoolAlloc(static_cast<std::size_t>(length) + 1));
    if (!copy)
        return nullptr;
    std::memcpy(copy, text, static_cast<std::size_t>(length));
    copy[length] = '\0';
    char* mapped = copy;
    const bool changed = MapApostrophes(mapped);
    FreeBlock(copy);
    return changed ? mapped : nullptr;
}

void drop_text(const char* text, bool owned)
{
    if (owned)
        FreeBlock(const_cast<char*>(text));
}

void store_token(const LayoutToken& t)
{
    AddLayoutToken(t.text, t.length, t.owned, t.item, t.textColour, t.fontStyle, t.placement, t.mark,
                   t.background);
}

void text_list_word(const char* text, int length, int owned)
{
    AddLayoutToken(text, length, owned != 0, nullptr, token_colour::Grey, 0, 0, 0, 0);
}

bool block_in_layout(const LineLayout* block, const LineLayout* layout)
{
    for (; layout; layout = layout->next)
        if (layout == block)
            return true;
    return false;
}

} // namespace

void SetLayoutTextOptions(int textFlags, int show, int focus, int syntax)
{
    LayoutSettings.textFlags = textFlags;
    LayoutSettings.show = show;
    LayoutSettings.focus = focus;
    LayoutSettings.syntax = syntax;
    TextViewOptionSet& view = TextViewOptions;
    view.showIgnored = (textFlags & TextFlagIgnored) != 0;
    view.showPlus = (textFlags & TextFlagAdditions) != 0;
    view.showDigits = (textFlags & TextFlagOverlap) != 0;
    view.showEmptyWords = (textFlags & TextFlagFragment) != 0;
    view.textListLevels = (textFlags & TextFlagExtraCorpus) >> TextFlagExtraCorpusShift;
    view.structureMode = show;
    view.displayDistance = focus;
    view.labelOptions = syntax & 7;
}

void SetLayoutOwner(HWND owner, bool showHighlight)
{
    LayoutSettings.owner = owner;
    LayoutSettings.speakerBackgrounds = owner && showHighlight;
}

void ForgetLayoutOwner(HWND owner)
{
    if (LayoutSettings.owner == owner)
        SetLayoutOwner(nullptr, false);
}

void ClearLineLayout(LineLayout* block)
{
    if (block)
        std::memset(static_cast<void*>(block), 0, sizeof *block);
}

namespace {

// Where a block made by NewLineLayout keeps its arrays: right behind it, in
// the same pool block.
constexpr std::size_t kInlineOffset = (sizeof(LineLayout) + 15) & ~std::size_t{15};

unsigned char* inline_arrays(LineLayout* block)
{
    return reinterpret_cast<unsigned char*>(block) + kInlineOffset;
}

void place_arrays(LineLayout* block, unsigned char* bytes)
{
    unsigned char* at = bytes;
    auto take = [&at](std::size_t size) {
        unsigned char* here = at;
        at += LayoutBlockTokens * size;
        return here;
    };
    block->texts = reinterpret_cast<char**>(take(sizeof(char*)));
    block->items = reinterpret_cast<const void**>(take(sizeof(void*)));
    block->lengths = reinterpret_cast<std::int32_t*>(take(sizeof(std::int32_t)));
    block->xs = reinterpret_cast<std::int32_t*>(take(sizeof(std::int32_t)));
    block->widths = reinterpret_cast<std::int32_t*>(take(sizeof(std::int32_t)));
    block->fontStyles = take(1);
    block->marks = take(1);
    block->placements = take(1);
    block->flags = take(1);
}

void clear_arrays(LineLayout* block)
{
    block->texts = nullptr;
    block->items = nullptr;
    block->lengths = block->xs = block->widths = nullptr;
    block->fontStyles = block->marks = block->placements = block->flags = nullptr;
}

} // namespace

void InitLineLayout(LineLayout* block)
{
    if (!block)
        return;
    block->count = 0;
    block->next = nullptr;
    block->rowStarts = nullptr;
    auto* bytes = static_cast<unsigned char*>(PoolAlloc(kArrayBytes));
    if (bytes)
        place_arrays(block, bytes);
    else
        clear_arrays(block);
}

LineLayout* NewLineLayout()
{
    // One pool block for the block and its arrays.
    auto* block = static_cast<LineLayout*>(PoolAlloc(kInlineOffset + kArrayBytes));
    if (!block)
        return nullptr;
    ClearLineLayout(block);
    place_arrays(block, inline_arrays(block));
    return block;
}

void FreeLayoutTokens(LineLayout* block)
{
    if (!block)
        return;
    if (block->texts)
        for (int i = 0; i < block->count; ++i)
            if (block->flags[i] & TokenOwnsText)
                FreeBlock(block->texts[i]);
    // The arrays are one block that starts with the texts, apart from the
    // block itself or inside it.
    if (reinterpret_cast<unsigned char*>(block->texts) != inline_arrays(block))
        FreeBlock(block->texts);
    clear_arrays(block);
    block->count = 0;
    if (block->rowStarts)
        DLLIST::DeleteList(block->rowStarts);
    block->rowStarts = nullptr;
}

void FreeLayoutBlocks(LineLayout* layout)
{
    if (!layout)
        return;
    LineLayout* block = layout->next;
    layout->next = nullptr;
    while (block) {
        LineLayout* next = block->next;
        if (LayoutSettings.current == block)
            LayoutSettings.current = nullptr;
        FreeLayoutTokens(block);
        FreeBlock(block);
        block = next;
    }
}

void DeleteLineLayout(LineLayout* layout)
{
    if (!layout)
        return;
    if (block_in_layout(LayoutSettings.current, layout))
        LayoutSettings.current = nullptr;
    FreeLayoutBlocks(layout);
    FreeLayoutTokens(layout);
    FreeBlock(layout);
}

int LayoutTokenCount(const LineLayout* layout)
{
    int n = 0;
    for (; layout; layout = layout->next)
        n += layout->count;
    return n;
}

void AddLayoutToken(const char* text, int length, bool owned, const void* item, int textColour, int fontStyle,
                    int placement, int mark, int background)
{
    LineLayout* block = LayoutSettings.current;
    if (length < 0)
        length = text ? static_cast<int>(std::strlen(text)) : 0;
    while (block && block->count >= LayoutBlockTokens) {
        if (!block->next)
            block->next = NewLineLayout();
        block = block->next;
        LayoutSettings.current = block;
    }
    if (!block || !block->texts) {
        drop_text(text, owned);
        return;
    }
    if (item && !owned && text) {
        if (char* mapped = mapped_apostrophes(text, length)) {
            text = mapped;
            owned = true;
        }
    }
    const int i = block->count++;
    block->texts[i] = const_cast<char*>(text);
    block->items[i] = item;
    block->lengths[i] = text ? length : 0;
    block->xs[i] = 0;
    block->widths[i] = 0;
    block->fontStyles[i] = static_cast<std::uint8_t>(fontStyle);
    block->marks[i] = static_cast<std::uint8_t>(mark);
    block->placements[i] = static_cast<std::uint8_t>(LayoutSettings.placementBits | placement);
    block->flags[i] =
        static_cast<std::uint8_t>((owned ? TokenOwnsText : 0) | ((background & 7) << 3) | (textColour & 7));
}

void InstallLayoutTokenHook()
{
    SetLayoutTokenService(store_token);
    CharListWordSink = text_list_word;
}

void AddSentenceTokens(TreeNode* tree)
{
    if (!tree)
        return;
    InstallLayoutTokenHook();
    // The sentence's own text lines stand before the root, or before its
    // first word once they were pushed down to the leaves.
    if (TextListContains(tree->textBefore, "<p>") || tree->FirstLeafTextContains("<p>")) {
        AddLayoutToken("", 0, false, nullptr, 0, 0, 0, 0, 0);
        AddLayoutToken("", 0, false, nullptr, 0, 0, 0, 0, 0);
        AddLayoutToken(kParagraphGlyph, 1, false, nullptr, token_colour::Blue, token_font::Wingdings, 0, 0,
                       0);
    }
    BeginTreeTextLayout();
    tree->LayoutTreeText();
    if (tree->HasSentenceEndMark())
        AddLayoutToken(kSentenceEndGlyph, 1, false, nullptr, token_colour::Blue, token_font::Wingdings, 0, 0,
                       0);
}

LineLayout* LayoutSentenceText(LineLayout* layout, TreeNode* tree, int textFlags, HDC dc, int* width)
{
    if (!layout)
        return nullptr;
    // Plain text: no labels (syntax 0) and, with the tags' Show, no
    // brackets either, whatever scratch numbers the tree's nodes hold.
    SetLayoutTextOptions(textFlags, kShowTagsAlongText, 0, 0);
    if (!layout->texts || layout->count != 0 || layout->next) {
        FreeLayoutBlocks(layout);
        FreeLayoutTokens(layout);
        InitLineLayout(layout);
    }
    LayoutSettings.current = layout;
    AddSentenceTokens(tree);
    LayoutSettings.current = nullptr;
    const int measured = MeasureLineTokens(layout, dc);
    if (width)
        *width = measured;
    return layout;
}
