// search_job.h: the one running search: its manager, the counters and time
// estimates it shows, and the idle step the message loop calls whenever no
// message waits. The job's window (the progress dialog or the query
// toolbar's slots) belongs to the shell, which installs a SearchJobView;
// without one the search runs headless.
#pragma once

#include "platform/win_handles.h"

#include <cstdint>

struct QueryResult;
struct SearchManager;

// Work points between two refreshes of the shown figures: each step costs 5
// plus one per query evaluated on its unit.
inline constexpr std::uint32_t SearchRefreshPoints = 100;
inline constexpr std::uint32_t SearchStepPoints = 5;

// What a refresh works out for the view.
struct SearchFigures {
    std::uint64_t elapsed;     // whole seconds since the search began
    std::uint64_t estimate;    // estimated whole time in seconds
    std::int64_t timeLeft;     // estimate - elapsed
    std::int32_t percent;      // units done of all, -1 while there are none to do
    std::int32_t foundPercent; // of the units evaluated; -1 while none was
    std::int32_t rejectedPercent;
    std::int64_t rate;  // units per second; -1 before a second has passed
    std::uint32_t hits; // matches over all queries
};

struct SearchJob {
    HWND dialog;                  // the progress dialog, none while headless
    SearchManager* manager;       // none once the pass is over
    std::uint32_t candidateTotal; // units done + units still merged
    std::uint32_t unitsDone;
    std::uint32_t unitsDoneShown;
    std::uint32_t found; // the manager's counters at the last refresh
    std::uint32_t rejected;
    std::uint64_t startTime;  // tick count in milliseconds
    std::uint64_t estimate;   // seconds
    std::uint32_t workPoints; // since the last refresh
    std::uint32_t refreshCount;
    std::int32_t lastPercent;
    bool deletePending; // deleted while its step ran
};

// The running search; none when no search runs.
extern SearchJob* SearchJobPointer;

// The job's window, installed by the shell (none: headless). Each hook may be none.
struct SearchJobView {
    void (*opened)(SearchJob* job);       // the search began: make the dialog or take the toolbar
    void (*totalChanged)(SearchJob* job); // candidateTotal changed
    void (*stepped)(SearchJob* job);      // one idle step: the busy animation
    void (*refreshed)(SearchJob* job, const SearchFigures& figures);
    void (*closed)(SearchJob* job); // the search ended: the dialog goes
};
// Installs the view (none: headless); the old one.
SearchJobView SetSearchJobView(const SearchJobView* view);

void ClearSearchJob(SearchJob* job);
// Makes the job the running search with its first query.
void StartSearch(SearchJob* job, QueryResult* record);
// A query joins or leaves the running search (nothing without one).
void AddQueryToSearch(QueryResult* record);
void RemoveQueryFromSearch(QueryResult* record);
// The idle step: 1 when the whole search is over, else 0.
int SearchStep();
// Frees the manager (finishing every query still searched) and closes the view.
void EndSearch(SearchJob* job);
// EndSearch and frees the job (the stop command, or the loop once SearchStep
// has answered 1); the running search is then none. Asked for while the job's
// own step runs (by a handler of its reports), the job ends when the step does.
void DeleteSearchJob(SearchJob* job);
// Connects the result registry to this driver: a fragment record that needs
// its trees searched starts the search (a new job) or joins the running one,
// and leaves it when its last leaf goes.
void InstallSearchDriver();
// The figures a refresh would show now.
SearchFigures ComputeSearchFigures(const SearchJob* job, std::uint64_t now);
