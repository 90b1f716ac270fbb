// variable_services.cpp: the corpus store's variable services, answered by
// the variable tree, the per-text value tables and the statistics captions.
#include "cmap/variable_services.h"

#include "cmap/stat_captions.h"
#include "cmap/text_value_tables.h"
#include "cmap/var.h"
#include "cmap/var_v.h"
#include "corpus/services.h"
#include "corpus/text_info.h"
#include "query/cquery.h"
#include "query/cquery_services.h"
#include "query/query_registry_services.h"
#include "shell/draw_resources.h"

#include <cstdio>
#include <string>

namespace {

// Connects the variable tree to the corpus store, the query engine and the diagrams by filling
// their service tables with small adapters. The adapters cast the generic ABSTREE nodes to VAR or
// VAR_V and ask them for sentence sets, selections or icons. Installing amends the tables that
// other code may also fill, and removing clears just the entries set here. The folder functions
// load and free the variables, text information and value tables through the shared globals
// VariablesTree and TextInfo.
ABSTREE* read_variable_tree(std::FILE* file) { return ReadVariablesFile(file); }

void free_variable_tree(ABSTREE* root) { FreeVariableTree(static_cast<VAR*>(root)); }

// The sentences of the value a reference names, from the sentence-set file.
HitSetChunk* reference_hits(const char* reference, std::uint32_t& count)
{
    // Set first, so that a reference that matches no value returns a null set with count 0.
    count = 0;
    VAR* variable = nullptr;
    VAR* value = FindVariableValue(CurrentVariables(), variable, reference);
    return value ? value->LoadValueSet(count, VarSetFileSsi) : nullptr;
}

// A variable leaf's selected values, as sentences.
HitSetChunk* selection_set(ABSTREE* variable, std::uint32_t& count)
{
    return static_cast<VAR*>(variable)->BuildSelectionSet(VarSelected, count, VarSetFileSsi);
}

// A map leaf's row (a copy of a Corpus Map row), as sentences.
HitSetChunk* map_node_set(ABSTREE* row, std::uint32_t& count, std::uint32_t& total)
{
    // GetPositionSet also yields a second count that this service has no place for, so it is
    // dropped.
    std::uint32_t second = 0;
    return static_cast<VAR_V*>(row)->GetPositionSet(count, total, second);
}

bool same_selection(const ABSTREE* a, const ABSTREE* b)
{
    return static_cast<const VAR*>(a)->HasSameSelection(static_cast<const VAR*>(b)) != 0;
}

// A map leaf shows the icon of its row in the map: by the row's name and kind.
int map_unit_icon(const CQUERY* leaf, int& row, int& style)
{
    const auto* unit = static_cast<const VAR_V*>(leaf->variable);
    // A leaf without a row gets column 0 and leaves `row` and `style` as the caller set them.
    if (!unit)
        return 0;
    int group = 0, variant = 0;
    const int column = GetNodeIconIndex(unit->label, unit->nodeKind, 0, group, variant);
    // Only the lowest bit of the variant picks the row: variants 0 and 2 give row 0, variant 3
    // gives row 1. A negative column becomes 0 below, so the caller gets a usable strip column.
    row = variant & 1;
    style = group;
    return column < 0 ? 0 : column;
}

} // namespace

void InstallVariableServices()
{
    VariableServices services;
    services.readVariableTree = read_variable_tree;
    services.freeVariableTree = free_variable_tree;
    services.allocTextValueArrays = AllocTextValueArrays;
    services.loadVariableValueTables = LoadVariableValueTables;
    services.freeTextValueArrays = FreeTextValueArrays;
    services.loadStatCaptions = LoadStatCaptions;
    SetVariableServices(services);
    SetVariableReferenceService(reference_hits);

    // Setting an empty table hands back a table that is amended and set again, so entries filled
    // elsewhere are kept. The same exchange is used for the query and diagram tables.
    QueryRegistryServices registry = SetQueryRegistryServices({});
    registry.variableSelectionSet = selection_set;
    registry.mapNodePositionSet = map_node_set;
    SetQueryRegistryServices(registry);
    CQueryServices query = SetCQueryServices({});
    query.sameSelection = same_selection;
    // The pen is read at each call, not at installation, so it may be created or replaced later.
    query.crossOutPen = [] { return RedPen; };
    SetCQueryServices(query);
    DiagramServices diagram = SetDiagramServices({});
    diagram.mapUnitIcon = map_unit_icon;
    SetDiagramServices(diagram);
    InstallVariableListServices();
}

void RemoveVariableServices()
{
    SetVariableServices({});
    SetVariableReferenceService(nullptr);
    // Only the entries installed above are cleared; the rest of each table goes back unchanged.
    QueryRegistryServices registry = SetQueryRegistryServices({});
    registry.variableSelectionSet = nullptr;
    registry.mapNodePositionSet = nullptr;
    SetQueryRegistryServices(registry);
    CQueryServices query = SetCQueryServices({});
    query.sameSelection = nullptr;
    query.crossOutPen = nullptr;
    SetCQueryServices(query);
    DiagramServices diagram = SetDiagramServices({});
    diagram.mapUnitIcon = nullptr;
    SetDiagramServices(diagram);
    RemoveVariableListServices();
}

bool LoadVariablesFolder(const char* folder)
{
    const std::string vars = folder ? folder : "";
    auto open = [&vars](const char* name) { return std::fopen((vars + "/" + name).c_str(), "rb"); };
    std::FILE* header = open("HEADER.VAR");
    if (!header)
        return false;
    // Stored in the global at once, so that FreeVariablesFolder can release it when a later step
    // fails. A null tree is tested only after the text information has been read.
    VariablesTree = ReadVariablesFile(header);
    std::fclose(header);
    std::FILE* tio = open("TEXTINFO.TIO");
    if (!tio)
        return false;
    TextInfo = new TextInfoTable{};
    ClearTextInfoTable(TextInfo);
    ReadTextInfoFile(TextInfo, tio);
    std::fclose(tio);
    if (!VariablesTree)
        return false;
    // Sized by the number of the root's children, so the tree must be read first; the arrays must
    // exist before the tables are loaded into them.
    AllocTextValueArrays(VariablesTree->childCount);
    std::FILE* sso = open("HEADER.SSO");
    if (!sso)
        return false;
    LoadVariableValueTables(sso);
    std::fclose(sso);
    return true;
}

void FreeVariablesFolder()
{
    FreeTextValueArrays();
    // TextInfo is still null if loading stopped at the header. FreeTextInfoTable releases the
    // contents, delete the table itself.
    if (TextInfo) {
        FreeTextInfoTable(TextInfo);
        delete TextInfo;
        TextInfo = nullptr;
    }
    FreeVariableTree(static_cast<VAR*>(VariablesTree));
    VariablesTree = nullptr;
}
