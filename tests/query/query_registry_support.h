// query_registry_support.h: the fixture of the result registry's tests: the
// registry installed and emptied, a recording search driver in place of the
// real one, and the variables and edit folders in a fresh folder, where a
// test writes the set of all sentences and the "changed" set.
#pragma once

#include "cquery_test_support.h"

#include "core/pool.h"
#include "corpus/hitset.h"
#include "corpus/hitset_encoding.h"
#include "corpus/sentence_sets.h"
#include "corpus/settings_paths.h"
#include "query/query_registry.h"
#include "query/query_registry_services.h"
#include "support/temp_folder.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// What the registry asked of the search driver, in order.
struct SearchDriverLog {
    bool running = false;
    std::vector<QueryResult*> started, joined, removed;
};

class QueryRegistryTest : public CQueryTest {
protected:
    void SetUp() override
    {
        CQueryTest::SetUp();
        InstallQueryRegistry();
        ResultRegistry = nullptr;
        ColourCounter = 0;
        ResultFilePending = false;
        log() = SearchDriverLog{};
        QuerySearchDriver driver;
        driver.searchRunning = [] { return log().running; };
        driver.startSearch = [](QueryResult* r) {
            log().started.push_back(r);
            log().running = true;
        };
        driver.addQueryToSearch = [](QueryResult* r) { log().joined.push_back(r); };
        driver.removeQueryFromSearch = [](QueryResult* r) { log().removed.push_back(r); };
        savedDriver_ = SetQuerySearchDriver(driver);
        for (auto [slot, name, saved] : {std::tuple{&VariablesFolder, "vars", &savedVariables_},
                                         std::tuple{&EditFolder, "edit", &savedEdit_}}) {
            *saved = *slot ? *slot : "";
            std::filesystem::create_directories(folder_.path() / name);
            ReplaceText(slot, (folder_.path() / name).string().c_str());
        }
    }
    void TearDown() override
    {
        // Every test unregisters what it registered; what is left is freed here.
        while (ResultRegistry) {
            QueryResult* next = ResultRegistry->next;
            DestroyQueryResult(ResultRegistry);
            FreeBlock(ResultRegistry);
            ResultRegistry = next;
        }
        SetQuerySearchDriver(savedDriver_);
        FreeSentenceSets();
        for (int n = 0; n < SentenceSetCount; ++n)
            SentenceSetCounts[n] = 0;
        ReplaceText(&VariablesFolder, savedVariables_.c_str());
        ReplaceText(&EditFolder, savedEdit_.c_str());
        CQueryTest::TearDown();
    }
    static SearchDriverLog& log()
    {
        static SearchDriverLog instance;
        return instance;
    }
    static int RegistrySize()
    {
        int n = 0;
        for (const QueryResult* r = ResultRegistry; r; r = r->next)
            ++n;
        return n;
    }

    // Writes a hit-set file (positions with counts) below a folder setting.
    static void WriteSetFile(const char* folder, const char* name,
                             const std::map<std::uint32_t, std::uint32_t>& entries)
    {
        HitSetChunk* set = nullptr;
        std::uint32_t total = 0;
        for (const auto& [position, count] : entries) {
            if (!set)
                set = NewHitSet();
            AppendToHitSet(set, position, count);
            total += count;
        }
        const std::string path = std::string(folder) + "\\" + name;
        ASSERT_EQ(SaveHitSetFile(path.c_str(), set, static_cast<std::uint32_t>(entries.size()), total),
                  FileStatus::Ok);
        DeleteHitSet(set);
    }
    // The set of all sentences: 1 to n.
    static void WriteUniverse(std::uint32_t n)
    {
        std::map<std::uint32_t, std::uint32_t> all;
        for (std::uint32_t p = 1; p <= n; ++p)
            all[p] = 1;
        WriteSetFile(VariablesFolder, "corpus.SSI", all);
    }
    static std::map<std::uint32_t, std::uint32_t> Entries(const HitSetChunk* set)
    {
        std::map<std::uint32_t, std::uint32_t> entries;
        for (; set; set = set->next)
            for (std::uint32_t i = 0; i < set->used; ++i)
                entries[set->positions[i]] = set->counts[i];
        return entries;
    }

private:
    QuerySearchDriver savedDriver_;
    TempFolder folder_;
    std::string savedVariables_, savedEdit_;
};
