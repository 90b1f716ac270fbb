// tree_text_layout.cpp: a tree's sentence laid out as tokens of the text
// view: words drawn with the styles, marks and links their open tags give,
// brackets with labels around constituents, and the sentence marks.
#include "corpus/text_layout.h"

#include "core/pool.h"
#include "core/word_tokens.h"
#include "corpus/services.h"
#include "corpus/text_lists.h"
#include "corpus/tree_markup.h"
#include "corpus/tree_node.h"
#include "corpus/word_record.h"

#include <cstring>
#include <string>

namespace {

// Glyphs of the symbol faces: the sentence start and a stretch's opening in
// Wingdings, the stop mark's dots in Symbol.
constexpr char kSentenceStartGlyph = static_cast<char>(196);
constexpr char kStretchGlyph = static_cast<char>(240);
constexpr char kStopGlyph = static_cast<char>(215);

// The open-tag set of the word laid out before.
std::uint32_t g_previous_tags = 0;

bool has(std::uint32_t tags, int tag) { return (tags & (1u << tag)) != 0; }

enum Tag {
    TagW = 0,
    TagUl = 1,
    TagBold = 2,
    TagIt = 3,
    TagSmallcaps = 4,
    TagSb = 5,
    TagSp = 6,
    TagH = 7,
    TagForeign = 8,
    TagIndig = 9,
    TagDel = 10,
    TagMinus = 11,
    TagPlus = 12,
    TagEquals = 13,
    TagStop = 14,
    TagBracket = 16,
    TagQuestion = 17,
    TagUnclear = 18,
    TagQuote = 19,
    TagMention = 20,
    TagFnr = 21,
    TagFootnote = 22,
    TagAt = 24,
};

void add_token(const char* text, int length, bool owned, const void* item, int textColour, int fontStyle,
               int placement = 0, int mark = 0, int background = 0)
{
    AddLayoutToken(
        LayoutToken{text, length, owned, item, textColour, fontStyle, placement, mark, background});
}

// A label text handed to the layout as a pool copy it owns; labels are blue,
// or teal for an ignored node (the node kind 2 or 3).
void add_label(TreeNode* node, std::uint32_t mask, int kind)
{
    char text[128] = "";
    node->LabelText(text, sizeof text, mask, 100, ~0u);
    if (!text[0])
        return;
    char* copy = DupString(text);
    if (copy)
        add_token(copy, static_cast<int>(std::strlen(copy)), true, node, kind, token_font::NotWord);
}

} // namespace

WordDrawing DrawingFromOpenTags(std::uint32_t tags, bool chained, bool ignored)
{
    WordDrawing d;
    if (has(tags, TagUl) || has(tags, TagFnr))
        d.style |= 8;
    if (has(tags, TagW)) {
        d.style |= 4;
        if (!(tags & MarkupWordStart))
            d.link |= 8;
    }
    if (has(tags, TagDel))
        d.style |= 128;
    if (has(tags, TagMinus))
        d.style |= 64;
    if (has(tags, TagEquals))
        d.style |= 1;
    if (has(tags, TagPlus) && !has(tags, TagEquals)) {
        d.style |= 2;
        d.plusStretch = true;
    }
    if (has(tags, TagQuestion) || has(tags, TagUnclear))
        d.style |= 32;
    if (has(tags, TagH))
        d.mark |= 9;
    if (has(tags, TagBold) || has(tags, TagQuote) || has(tags, TagMention))
        d.mark |= 1;
    if (has(tags, TagIt) || has(tags, TagForeign) || has(tags, TagIndig) || has(tags, TagQuote))
        d.mark |= 2;
    if (has(tags, TagSmallcaps) || has(tags, TagSb) || has(tags, TagSp) || has(tags, TagFnr)) {
        d.mark |= 4;
        d.link |= has(tags, TagSb) ? 2 : has(tags, TagSmallcaps) ? 3 : 1;
    }
    if (chained)
        d.link |= 4;
    if (ignored)
        d.kind = 6;
    else if (has(tags, TagForeign) || has(tags, TagQuestion) || has(tags, TagMention) ||
             has(tags, TagFootnote))
        d.kind = 4;
    else if (has(tags, TagIndig) || has(tags, TagAt))
        d.kind = 5;
    return d;
}

LayoutToken WordTokenOf(const WordDrawing& d)
{
    return LayoutToken{nullptr, 0, false, nullptr, d.kind, d.mark, d.link, d.style, d.digit};
}

void DrawWord(WordRecord* word, int textColour, int fontStyle, int placement, int mark, int background)
{
    if (!word)
        return;
    if (!word->text) {
        if (TextViewOptions.showEmptyWords || word->flags != 0)
            add_token(&EmptyWordGlyph, 1, false, word, token_colour::Blue, 0, placement, mark);
        return;
    }
    const bool fragment = word->leaf && word->leaf->spec;
    if (fragment && std::strchr(word->text, ' ')) {
        add_token("{", 1, false, word, token_colour::Grey, 0, placement, mark);
        for (const char* part = word->text; *part;) {
            const char* end = std::strchr(part, ' ');
            const int length = static_cast<int>(end ? end - part : static_cast<long>(std::strlen(part)));
            if (length > 0)
                add_token(part, length, false, word, textColour, fontStyle, placement, mark, background);
            part = end ? end + 1 : part + length;
        }
        add_token("}", 1, false, word, token_colour::Grey, 0, placement, mark);
        return;
    }
    add_token(word->text, -1, false, word, textColour, fontStyle, placement, mark, background);
}

void BeginTreeTextLayout() { g_previous_tags = 0; }

namespace {

// A node's own tokens: its word (with the sentence-start glyph before it,
// a stretch's opening glyph, the stop glyphs after it and, with labels along
// the text, its label), when the node is shown and has a word.
void layout_word(TreeNode* node, const TextViewOptionSet& view, bool shown, int nodeKind)
{
    WordRecord* word = node->word;
    if (!shown || !word)
        return;
    if (node->FirstLeafTextContains("<#>"))
        add_token(&kSentenceStartGlyph, 1, false, nullptr, token_colour::Blue, token_font::Wingdings);
    // A fragment word keeps letter constraints where a corpus word keeps
    // its open tags: it has none.
    const std::uint32_t tags = word->hasLetters ? 0 : word->openTags;
    const bool chained = node->link && node->link->head;
    WordDrawing d = DrawingFromOpenTags(tags, chained, node->ignored > 0);
    if (view.showDigits && has(tags, TagBracket))
        d.digit = (word->tagDigit & 0x0F) % 7 + 1;
    const bool hidden = d.plusStretch && !view.showPlus;
    if (!hidden) {
        const std::uint32_t stretch = (1u << TagPlus) | (1u << TagEquals);
        if ((tags & stretch) && !(g_previous_tags & stretch))
            add_token(&kStretchGlyph, 1, false, nullptr, token_colour::Red, token_font::Wingdings, 0, 0,
                      d.digit);
        const LayoutToken t = WordTokenOf(d);
        DrawWord(word, t.textColour, t.fontStyle, t.placement, t.mark, t.background);
        if (has(tags, TagStop)) {
            static const char stops[3] = {kStopGlyph, kStopGlyph, kStopGlyph};
            add_token(stops, 3, false, nullptr, token_colour::Red, token_font::Symbol, 0, 0, d.digit);
        }
        if (view.structureMode == 4 && view.labelOptions && WordWithinHighlightDistance(node)) {
            TreeNode* next = node->link ? node->link->next : nullptr;
            if (next && WordWithinHighlightDistance(next)) {
                if (view.labelOptions & 1)
                    add_label(node, 0x4020, nodeKind);
            } else {
                add_label(node, static_cast<std::uint32_t>(view.labelOptions | 0x200) * 32, nodeKind);
            }
        }
    }
    g_previous_tags = tags;
}

bool shown_node(const TreeNode* node, const TextViewOptionSet& view)
{
    return view.showIgnored || node->ignored <= 0 || (node->word && node->word->flags == WordHighlighted);
}

int kind_of(const TreeNode* node) { return node->ignored > 0 ? token_colour::Teal : token_colour::Blue; }

} // namespace

void TreeNode::LayoutTreeText()
{
    const TextViewOptionSet& view = TextViewOptions;
    // Without text lists and brackets only the words make tokens, and the
    // words of a sentence are its leaves' words in order along their chain:
    // a whole sentence is laid out along the chain, past the inner nodes.
    if (!parent && view.textListLevels == 0 && view.structureMode >= 4) {
        for (WordRecord* w = FirstLeaf()->word; w; w = w->next) {
            // The next word and its leaf are on their way while this one is laid out.
            if (const WordRecord* next = w->next) {
                __builtin_prefetch(next->leaf);
                __builtin_prefetch(next->next);
            }
            if (TreeNode* leaf = w->leaf)
                layout_word(leaf, view, shown_node(leaf, view), kind_of(leaf));
        }
        return;
    }
    if (view.textListLevels > 0)
        TokeniseCharListWords(textBefore, view.textListLevels - 1);
    const bool shown = shown_node(this, view);
    const int nodeKind = kind_of(this);
    bool bracket = false;
    if (shown && view.structureMode < 4 && number != 0 &&
        (view.displayDistance == 15 || view.displayDistance >= -number)) {
        add_token("[", 1, false, this, nodeKind, token_font::NotWord);
        bracket = true;
        if (view.labelOptions)
            add_label(this, static_cast<std::uint32_t>(view.labelOptions | 0x200) * 32, nodeKind);
    }
    layout_word(this, view, shown, nodeKind);
    for (TreeNode* child = firstChild; child; child = child->nextSibling)
        child->LayoutTreeText();
    if (bracket)
        add_token("]", 1, false, this, nodeKind, token_font::NotWord);
    if (view.textListLevels > 0)
        TokeniseCharListWords(textAfter, view.textListLevels - 1);
}
