// Fuzz target: query files (".qtf", ".rnd", ".sel"), the whole input one
// file, read from memory under the sample grammar with the sample corpus's
// description open, which bounds selection lists (the writing of the files
// to the disk has tests of its own; here the bytes it would write are read). A file is either refused with a message
// and nothing made, or gives a leaf of the kind its first byte names; a
// random sample and a selection list written back read back the same, a
// fragment written back reads back as a fragment, and a fragment's record
// merged into the registry is found again by its leaf and freed with it.
#include "fuzz_support.h"
#include "sample_description.h"

#include "core/proposition.h"
#include "corpus/grammar_files.h"
#include "corpus/hitset.h"
#include "query/cquery.h"
#include "query/query_file.h"
#include "query/query_registry.h"

#include <cstdio>
#include <string>

namespace {

void load_sample_grammar()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    std::string grammar = fuzz::SourcePath("sample/kavdata");
    ReadGrammarFiles(grammar.c_str(), grammar.c_str());
    InstallQueryRegistry();
    fuzz::ReadSampleDescription();
    fuzz::TakeErrorCount();
}

// Reads query-file bytes from memory, as the opener reads a file.
bool read_bytes(const void* data, std::size_t size, QueryFile& contents)
{
    std::FILE* file = size ? fmemopen(const_cast<void*>(data), size, "rb") : std::tmpfile();
    FUZZ_CHECK(file != nullptr);
    const bool read = ReadQueryFile(file, "query.qtf", "Selection #1", contents);
    std::fclose(file);
    return read;
}

// The record's file as it would be written, read back.
bool written_and_read(QueryResult* record, QueryFile& again)
{
    std::string text;
    FUZZ_CHECK(FormatQueryResultFile(record, text));
    return read_bytes(text.data(), text.size(), again);
}

std::int32_t kind_of_first_byte(std::uint8_t first)
{
    return first == '%' ? QueryRandom : first == '*' ? QuerySelectionList : QueryFragment;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Setup();
    load_sample_grammar();
    QueryFile contents;
    const bool read = read_bytes(data, size, contents);
    const int errors = fuzz::TakeErrorCount();
    if (!read) {
        FUZZ_CHECK(!contents.leaf && !contents.record && !contents.set);
        FUZZ_CHECK(errors > 0 || size > 0);
        return 0;
    }
    FUZZ_CHECK(size > 0);
    FUZZ_CHECK(contents.leaf != nullptr);
    FUZZ_CHECK(contents.kind == kind_of_first_byte(data[0]) || contents.kind == QueryFragment);
    FUZZ_CHECK(contents.leaf->type == contents.kind);

    // Each kind written back through a record of its own.
    QueryResult* record = contents.record;
    if (!record) {
        CQUERY::RegisterLeaves(contents.leaf, RegisterWantResult);
        record = contents.leaf->record;
        FUZZ_CHECK(record != nullptr);
        if (contents.kind == QuerySelectionList) {
            record->set = contents.set;
            record->treeCount = contents.count;
            record->hitCount = contents.total;
            contents.set = nullptr;
        }
    }
    QueryFile again;
    FUZZ_CHECK(written_and_read(record, again));
    FUZZ_CHECK(again.kind == contents.kind);
    LeafCompareStrict = 1;
    if (contents.kind == QueryRandom)
        FUZZ_CHECK(again.leaf->Equals(contents.leaf));
    if (contents.kind == QuerySelectionList) {
        FUZZ_CHECK(again.count == record->treeCount && again.total == record->hitCount);
        FUZZ_CHECK(HitSetsEqual(again.set, record->set));
    }
    FreeQueryFile(again);
    fuzz::TakeErrorCount();

    if (contents.record) {
        // Merged into the registry, the record is found by its own leaf and
        // goes with it.
        contents.record = nullptr;
        MergeQueryResults(record);
        CQUERY::RegisterLeaves(contents.leaf, 0);
        FUZZ_CHECK(contents.leaf->record == record);
    }
    FreeQueryFile(contents);
    FUZZ_CHECK(ResultRegistry == nullptr);
    return 0;
}
