// variable_services.cpp: the corpus store's variable services, answered by
// the variable tree, the per-text value tables and the statistics captions.
#include "cmap/variable_services.h"

#include "cmap/stat_captions.h"
#include "cmap/text_value_tables.h"
#include "cmap/var.h"
#include "corpus/services.h"

namespace {

ABSTREE* read_variable_tree(std::FILE* file) { return ReadVariablesFile(file); }

void free_variable_tree(ABSTREE* root) { FreeVariableTree(static_cast<VAR*>(root)); }

// The sentences of the value a reference names, from the sentence-set file.
HitSetChunk* reference_hits(const char* reference, std::uint32_t& count)
{
    count = 0;
    VAR* variable = nullptr;
    VAR* value = FindVariableValue(CurrentVariables(), variable, reference);
    return value ? value->LoadValueSet(count, VarSetFileSsi) : nullptr;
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
}

void RemoveVariableServices()
{
    SetVariableServices({});
    SetVariableReferenceService(nullptr);
}
