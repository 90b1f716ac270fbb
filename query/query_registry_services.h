// query_registry_services.h: what the result registry needs from parts built
// elsewhere: the search driver that searches fragment records tree by tree,
// the variables and the corpus map that answer their leaves, and the windows
// that choose result files and measure their names.
//
// Each is a hook with a safe default that the owning part installs (a test
// installs its double); Set... returns the hooks it replaced. Defaults: no
// search runs and none can start (a record stays search-pending until it is
// unregistered), variables and map nodes answer nothing, no path is chosen,
// nothing is announced and names measure 0 pixels.
#pragma once

#include <cstddef>
#include <cstdint>

class ABSTREE;
class CQUERY;
struct HitSetChunk;
struct QueryResult;

struct QuerySearchDriver {
    // A search job is running.
    bool (*searchRunning)() = nullptr;
    // Starts a new search job with the record's candidates (StartSearch).
    void (*startSearch)(QueryResult* record) = nullptr;
    // Adds the record's candidates to the running search (AddQueryToSearch).
    void (*addQueryToSearch)(QueryResult* record) = nullptr;
    // Takes the record out of the running search (RemoveQueryFromSearch).
    void (*removeQueryFromSearch)(QueryResult* record) = nullptr;
};
QuerySearchDriver SetQuerySearchDriver(const QuerySearchDriver& driver);

// The calls, each falling back to its default.
bool QuerySearchRunning();
// StartSearch or AddQueryToSearch, by whether a search runs; nothing without a driver.
void StartOrJoinQuerySearch(QueryResult* record);
void RemoveQueryFromSearchJob(QueryResult* record);

struct QueryRegistryServices {
    // A variable leaf's selection (its values in the selected state 128): a
    // new set with its entry count.
    HitSetChunk* (*variableSelectionSet)(ABSTREE* variable, std::uint32_t& count) = nullptr;
    // A corpus-map node's sentences: a new set with its entry count and total.
    HitSetChunk* (*mapNodePositionSet)(ABSTREE* mapNode, std::uint32_t& count,
                                       std::uint32_t& total) = nullptr;
    // Asks for a path to save the leaf's result file of the kind (16, 13, 17);
    // false when the user declined. The path goes into the buffer.
    bool (*saveQueryFileDialog)(const CQUERY* prototype, int kind, char* path, std::size_t size) = nullptr;
    // Tells the windows that the record has a new result file (WM_USER+64 to the frame).
    void (*announceResultFile)(QueryResult* record) = nullptr;
    // The pixel width of a text in the query font.
    std::int32_t (*measureQueryText)(const char* text, std::int32_t length) = nullptr;
};
QueryRegistryServices SetQueryRegistryServices(const QueryRegistryServices& services);

HitSetChunk* VariableSelectionSet(ABSTREE* variable, std::uint32_t& count);
HitSetChunk* MapNodePositionSet(ABSTREE* mapNode, std::uint32_t& count, std::uint32_t& total);
bool AskQueryFilePath(const CQUERY* prototype, int kind, char* path, std::size_t size);
void AnnounceResultFile(QueryResult* record);
std::int32_t MeasureQueryText(const char* text, std::int32_t length);
