// map_lexicon.cpp: the map window as Lexicon or Structary: its masks, item
// item settings and index state, its outline built from the item settings,
// rows opened lazily, the options dialog and the settings it hands
// back, and the masks a pasting field asks for.
#include "cmap/column_spec.h"
#include "cmap/lex_spec_box.h"
#include "cmap/lexicon_rows.h"
#include "cmap/map_window.h"
#include "cmap/table_columns.h"

#include "core/pool.h"
#include "corpus/corpus_description.h"
#include "corpus/tree_node.h"
#include "platform/cursors.h"
#include "platform/gdi_window.h"
#include "platform/resources.h"
#include "query/cquery.h"

#include <cstring>
#include <string>

namespace {

// Bytes 172 (the own font's "not") shown as 128 in heading texts; the byte
// after an escape byte stays.
void replace_not_signs(std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == 27) {
            ++i;
            continue;
        }
        if (static_cast<unsigned char>(text[i]) == 172)
            text[i] = static_cast<char>(128);
    }
}

std::string query_label(const ColumnSpec* spec, std::uint32_t mask, std::size_t limit)
{
    if (!spec || !spec->itemQuery)
        return "";
    char buffer[1024] = "";
    spec->itemQuery->LabelText(buffer, sizeof buffer, mask, limit, ~0u);
    std::string text = buffer;
    replace_not_signs(text);
    return text;
}

} // namespace

void MapWindow::CreateLexicon()
{
    const bool structary = kind == StructaryMapKind;
    labelOptions = structary ? StructaryLabelMask : LexiconLabelMask;
    firstMask = structary ? StructaryFirstMask : LexiconFirstMask;
    secondMask = ~0u;
    spec = NewColumnSpec(!structary, firstMask, secondMask);
    lexicon = NewLexiconState(structary, spec, measure);
}

void MapWindow::DestroyLexicon()
{
    FreeLexiconState(lexicon);
    lexicon = nullptr;
    FreeColumnSpec(spec);
    spec = nullptr;
}

void MapWindow::MakeLexiconDescription()
{
    if (description)
        PoolFree(description);
    std::string text = ColumnQueryIsEmpty(spec) ? "" : query_label(spec, labelOptions, 50);
    if (text.empty())
        text = kind == StructaryMapKind ? "Structary" : "Lexicon";
    description = DupString(text.c_str());
}

void MapWindow::BuildLexiconOutline()
{
    if (!lexicon)
        return;
    CurrentLexicon = lexicon;
    lexicon->font = measure;
    // The root is named by its item query, or by the corpus when it has none.
    std::string name;
    if (!ColumnQueryIsEmpty(spec)) {
        if (kind == LexiconMapKind) {
            const char* shown = spec->itemQuery->ItemDisplayText(labelOptions, ~0u);
            name = shown ? shown : "";
        } else {
            name = query_label(spec, labelOptions, 1000);
        }
    }
    if (name.empty())
        name = CorpusName;
    root = MakeLexiconOutline(lexicon, name.c_str());
}

bool MapWindow::ExpandNode(VAR_V* node)
{
    if (!lexicon || !node || (!node->unsplit && node->firstChild))
        return false;
    if (!node->unsplit && LinesOf(lexicon, node) == nullptr)
        return false;
    CurrentLexicon = lexicon;
    HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    ExpandLexiconRow(lexicon, node);
    SetCursor(old);
    return true;
}

void MapWindow::ShowOptions()
{
    if (kind == CorpusMapKindIndex || !spec)
        return;
    RunLexSpecBox(window, this, labelOptions);
}

void MapWindow::ApplyColumnSpec(ColumnSpec* next)
{
    if (!next)
        return;
    DeleteOutline();
    FreeLexiconState(lexicon);
    FreeColumnSpec(spec);
    spec = next;
    firstMask = ColumnSpecMasks(spec, secondMask);
    lexicon = NewLexiconState(kind == StructaryMapKind, spec, measure);
    MakeLexiconDescription();
    BuildOutline();
    UpdateVerticalScrollBar();
    InvalidateRect(window, nullptr, TRUE);
    if (view)
        InvalidateRect(view, nullptr, TRUE);
}

CQUERY* MapWindow::BuildItemQuery(VAR_V* node)
{
    if (!lexicon || !node)
        return nullptr;
    CurrentLexicon = lexicon;
    TreeNode* fragment = MakeItemQuery(lexicon, node);
    if (!fragment)
        return nullptr;
    // The label: the row's item as the Lexicon shows it, or the node's label text.
    std::string label;
    if (kind == LexiconMapKind) {
        const char* shown = fragment->ItemDisplayText(labelOptions, ~0u);
        label = shown ? shown : "";
    } else {
        char buffer[1024] = "";
        fragment->LabelText(buffer, sizeof buffer, labelOptions | 1024, 1000, ~0u);
        label = buffer;
        replace_not_signs(label);
    }
    CQUERY* leaf = CQUERY::ConstructLeaf(QueryFragment, label.empty() ? nullptr : label.c_str(), fragment,
                                         FragmentOneNode);
    if (!leaf) {
        TreeNode::DeleteTree(fragment);
        return nullptr;
    }
    leaf->RefreshStatus();
    return leaf;
}

LRESULT MapWindow::SplitMasks() const
{
    if (kind == CorpusMapKindIndex)
        return 0;
    return static_cast<LRESULT>(((secondMask & 0xFFFF) << 16) | (firstMask & 0xFFFF));
}
