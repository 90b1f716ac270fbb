// grammar_services.cpp: the grammar store's answers installed in the core.
#include "corpus/grammar_services.h"

#include "core/services.h"
#include "corpus/entities.h"
#include "corpus/feature_set_terms.h"
#include "corpus/grammar_state.h"

namespace {

bool g_installed = false;
EntityLookups g_saved_entities{};
KeyOrderGrammarHook g_saved_key_order = nullptr;

// K as the feature sets use it (a grammar of more pseudo-features than the
// summaries hold is used with the first ones).
KeyOrderGrammar key_order_figures()
{
    return {InstalledFeatureSetGrammar().pseudoFeatureCount, MaxSlotCount};
}

} // namespace

void InstallGrammarServices()
{
    if (g_installed)
        return;
    const EntityLookups entities{FindEntityValue, FindEntityAlias, FindEntityAliasCount};
    g_saved_entities = SetEntityLookups(&entities);
    g_saved_key_order = SetKeyOrderGrammarHook(key_order_figures);
    InstallGrammarFeatureSets();
    g_installed = true;
}

void ReleaseGrammarServices()
{
    ReleaseGrammarFeatureSets();
    if (!g_installed)
        return;
    SetKeyOrderGrammarHook(g_saved_key_order);
    SetEntityLookups(&g_saved_entities);
    g_installed = false;
}
