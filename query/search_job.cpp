// search_job.cpp: the running search's idle step, counters and estimates.
#include "query/search_job.h"

#include "platform/window.h"
#include "query/query_registry_services.h"
#include "query/search_manager.h"

namespace {

SearchJobView view{};
int step_depth = 0; // SearchStep is running

// Runs once workPoints has reached SearchRefreshPoints. With one query evaluated per unit a step
// costs 6 points, so the 17th step (102 points) refreshes; the excess is dropped and not carried
// over.
void refresh(SearchJob* job)
{
    job->workPoints = 0;
    // The counters are copied before the figures are worked out, because ComputeSearchFigures
    // takes found and rejected from the job. With no manager the last copies stay.
    job->found = job->manager ? job->manager->found : job->found;
    job->rejected = job->manager ? job->manager->rejected : job->rejected;
    const SearchFigures figures = ComputeSearchFigures(job, GetTickCount64());
    // The estimate is worked out again every fifth refresh, or once the
    // elapsed time has overtaken it.
    if (job->refreshCount % 5 == 0 || figures.elapsed > job->estimate)
        job->estimate = figures.estimate;
    job->refreshCount++;
    if (figures.percent >= 0)
        job->lastPercent = figures.percent;
    if (view.refreshed)
        view.refreshed(job, figures);
}

// Units already waiting for another query add nothing, since the merged set holds each unit once:
// after 40 steps with 160 units left, a query bringing 50 new ones gives 40 + 210 = 250.
void show_total(SearchJob* job)
{
    if (job->manager)
        job->candidateTotal = job->unitsDoneShown + job->manager->mergedCount;
    if (view.totalChanged)
        view.totalChanged(job);
}

} // namespace

SearchJob* SearchJobPointer = nullptr;

SearchJobView SetSearchJobView(const SearchJobView* installed)
{
    const SearchJobView old = view;
    view = installed ? *installed : SearchJobView{};
    return old;
}

// Overwrites the manager pointer without freeing it, so the job must not own a manager here.
void ClearSearchJob(SearchJob* job) { *job = SearchJob{}; }

SearchFigures ComputeSearchFigures(const SearchJob* job, std::uint64_t now)
{
    SearchFigures f{};
    // A clock reading at or before the start gives 0; the unsigned subtraction would otherwise
    // wrap.
    f.elapsed = now > job->startTime ? (now - job->startTime) / 1000 : 0;
    // 64-bit: a million units over an hour passes 32 bits.
    f.estimate = job->unitsDone > 0
                     ? static_cast<std::uint64_t>(job->candidateTotal) * f.elapsed / job->unitsDone
                     : job->estimate;
    // Signed, because the result can fall below zero: with no unit done and no estimate yet, 3
    // elapsed seconds give -3.
    f.timeLeft = static_cast<std::int64_t>(f.estimate) - static_cast<std::int64_t>(f.elapsed);
    f.percent = job->candidateTotal > 0
                    ? static_cast<std::int32_t>(static_cast<std::uint64_t>(job->unitsDone) * 100 /
                                                job->candidateTotal)
                    : -1;
    // Counts evaluations, so a unit that two queries wait for adds two. Both shares round down: 1
    // found and 2 rejected show 33 and 66.
    const std::uint64_t evaluated = static_cast<std::uint64_t>(job->found) + job->rejected;
    f.foundPercent = evaluated ? static_cast<std::int32_t>(job->found * 100ull / evaluated) : -1;
    f.rejectedPercent = evaluated ? static_cast<std::int32_t>(job->rejected * 100ull / evaluated) : -1;
    f.rate = f.elapsed > 0 ? static_cast<std::int64_t>(job->unitsDone / f.elapsed) : -1;
    f.hits = job->manager ? job->manager->hits : 0;
    return f;
}

// Takes over the job, which must come from new because DeleteSearchJob deletes it.
void StartSearch(SearchJob* job, QueryResult* record)
{
    ClearSearchJob(job);
    // Set before the query is added, so that handlers of the reports sent while it joins already
    // find a running search.
    SearchJobPointer = job;
    job->startTime = GetTickCount64();
    job->lastPercent = -1;
    job->manager = new SearchManager();
    InitSearchManager(job->manager);
    AddQueryToManager(job->manager, record);
    job->candidateTotal = job->manager->mergedCount;
    if (view.opened)
        view.opened(job);
}

void AddQueryToSearch(QueryResult* record)
{
    SearchJob* job = SearchJobPointer;
    if (!job || !job->manager)
        return;
    AddQueryToManager(job->manager, record);
    show_total(job);
}

void RemoveQueryFromSearch(QueryResult* record)
{
    SearchJob* job = SearchJobPointer;
    if (!job || !job->manager)
        return;
    // A record without a cell in the search leaves the total and the view alone.
    if (RemoveQueryFromManager(job->manager, record))
        show_total(job);
}

int SearchStep()
{
    SearchJob* job = SearchJobPointer;
    if (!job)
        return 1;
    // The step after the pass ended only ends the job: the busy figure does
    // not turn over the face the finished search left on the command bar.
    if (!job->manager)
        return 1;
    if (view.stepped)
        view.stepped(job);
    // Raised while the manager walks its cells, so that DeleteSearchJob called from a handler only
    // marks the job.
    ++step_depth;
    int work = 0;
    const int finished = StepSearchManager(job->manager, work);
    --step_depth;
    job->unitsDone++;
    job->unitsDoneShown++;
    // Checked after the depth has dropped, so this call really frees the job; nothing may touch it
    // afterwards.
    if (job->deletePending) {
        DeleteSearchJob(job);
        return 1;
    }
    if (finished) {
        DeleteSearchManager(job->manager);
        job->manager = nullptr;
        return 0; // the next step finds the pass over
    }
    job->workPoints += static_cast<std::uint32_t>(work) + SearchStepPoints;
    if (job->workPoints >= SearchRefreshPoints)
        refresh(job);
    return 0;
}

void EndSearch(SearchJob* job)
{
    if (!job)
        return;
    if (job->manager)
        DeleteSearchManager(job->manager);
    job->manager = nullptr;
    if (view.closed)
        view.closed(job);
    // Cleared after the closed hook, which can still read the handle.
    job->dialog = nullptr;
}

void DeleteSearchJob(SearchJob* job)
{
    if (!job)
        return;
    if (step_depth > 0 && job == SearchJobPointer) {
        // The step's walk is still on the cells: stop after its unit.
        job->deletePending = true;
        if (job->manager)
            job->manager->stopAfterUnit = true;
        return;
    }
    EndSearch(job);
    // The pointer is compared first, so deleting some other job leaves the running search in
    // place.
    if (SearchJobPointer == job)
        SearchJobPointer = nullptr;
    delete job;
}

void InstallSearchDriver()
{
    QuerySearchDriver driver;
    driver.searchRunning = [] { return SearchJobPointer != nullptr; };
    // The new job's fields are unset until StartSearch clears them.
    driver.startSearch = [](QueryResult* record) { StartSearch(new SearchJob, record); };
    driver.addQueryToSearch = AddQueryToSearch;
    driver.removeQueryFromSearch = RemoveQueryFromSearch;
    SetQuerySearchDriver(driver);
}
