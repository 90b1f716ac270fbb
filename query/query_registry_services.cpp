// query_registry_services.cpp: the hooks of the result registry and their defaults.
#include "query/query_registry_services.h"

namespace {
// Both structs start with null hooks, and each call below tests the hook it needs first, so the
// registry can run before anything is installed.
QuerySearchDriver driver;
QueryRegistryServices installed;
} // namespace

QuerySearchDriver SetQuerySearchDriver(const QuerySearchDriver& replacement)
{
    // The whole struct is exchanged: a hook left null in the replacement is switched off, not kept
    // from before. Passing the returned value back restores the earlier hooks.
    QuerySearchDriver previous = driver;
    driver = replacement;
    return previous;
}

bool QuerySearchRunning() { return driver.searchRunning && driver.searchRunning(); }

void StartOrJoinQuerySearch(QueryResult* record)
{
    // A running search without a hook for joining it gets nothing; a second search is not started
    // beside it.
    if (QuerySearchRunning()) {
        if (driver.addQueryToSearch)
            driver.addQueryToSearch(record);
    } else if (driver.startSearch) {
        driver.startSearch(record);
    }
}

void RemoveQueryFromSearchJob(QueryResult* record)
{
    if (driver.removeQueryFromSearch)
        driver.removeQueryFromSearch(record);
}

QueryRegistryServices SetQueryRegistryServices(const QueryRegistryServices& services)
{
    QueryRegistryServices previous = installed;
    installed = services;
    return previous;
}

HitSetChunk* VariableSelectionSet(ABSTREE* variable, std::uint32_t& count)
{
    // Cleared before the tests, so a null return without a hook comes with a count of 0.
    count = 0;
    if (!variable || !installed.variableSelectionSet)
        return nullptr;
    return installed.variableSelectionSet(variable, count);
}

HitSetChunk* MapNodePositionSet(ABSTREE* mapNode, std::uint32_t& count, std::uint32_t& total)
{
    count = total = 0;
    if (!mapNode || !installed.mapNodePositionSet)
        return nullptr;
    return installed.mapNodePositionSet(mapNode, count, total);
}

bool AskQueryFilePath(const CQUERY* prototype, int kind, char* path, std::size_t size)
{
    if (!installed.saveQueryFileDialog || !path || size == 0)
        return false;
    // Emptied first: a hook that returns true but writes no path then counts as declined.
    path[0] = 0;
    return installed.saveQueryFileDialog(prototype, kind, path, size) && path[0];
}

void AnnounceResultFile(QueryResult* record)
{
    if (installed.announceResultFile)
        installed.announceResultFile(record);
}

std::int32_t MeasureQueryText(const char* text, std::int32_t length)
{
    if (!text || length <= 0 || !installed.measureQueryText)
        return 0;
    return installed.measureQueryText(text, length);
}
