// handle_table.cpp: one map from handle value to (kind, object, owner).
// Values count up from 0x10000 in steps of 4, like the word-aligned values of
// Windows.
#include "platform/handle_table.h"

#include <array>
#include <unordered_map>
#include <vector>

namespace platform {
namespace {
struct Entry {
    HandleKind kind;
    void* object;
    void (*destroy)(void*); // null when the caller keeps the object
};

struct Table {
    std::unordered_map<std::uintptr_t, Entry> entries;
    std::array<std::size_t, kHandleKindCount> counts{};
    std::uintptr_t next = 0x10000;

    // At exit the objects the table owns go too. The map is emptied first, so
    // a destructor that looks a handle up finds nothing instead of a half-gone object.
    ~Table()
    {
        const auto owned = std::move(entries);
        entries.clear();
        for (const auto& [value, entry] : owned)
            if (entry.destroy)
                entry.destroy(entry.object);
    }
};

Table& table()
{
    static Table instance;
    return instance;
}
} // namespace

std::uintptr_t AddHandle(HandleKind kind, void* object) { return AddHandle(kind, object, nullptr); }

std::uintptr_t AddHandle(HandleKind kind, void* object, void (*destroy)(void*))
{
    Table& t = table();
    const std::uintptr_t value = t.next;
    t.next += 4;
    t.entries.emplace(value, Entry{kind, object, destroy});
    ++t.counts[static_cast<int>(kind)];
    return value;
}

void* FindHandle(std::uintptr_t value, HandleKind kind)
{
    Table& t = table();
    auto it = t.entries.find(value);
    if (it == t.entries.end() || it->second.kind != kind)
        return nullptr;
    return it->second.object;
}

bool RemoveHandle(std::uintptr_t value)
{
    Table& t = table();
    auto it = t.entries.find(value);
    if (it == t.entries.end())
        return false;
    const Entry entry = it->second;
    --t.counts[static_cast<int>(entry.kind)];
    t.entries.erase(it);
    if (entry.destroy)
        entry.destroy(entry.object);
    return true;
}

void RemoveHandles(HandleKind kind, const std::function<bool(void*)>& keep)
{
    std::vector<std::uintptr_t> doomed;
    for (const auto& [value, entry] : table().entries)
        if (entry.kind == kind && !(keep && keep(entry.object)))
            doomed.push_back(value);
    // One at a time: a destructor may remove others of the list first.
    for (std::uintptr_t value : doomed)
        RemoveHandle(value);
}

std::vector<std::uintptr_t> LiveHandles(HandleKind kind)
{
    std::vector<std::uintptr_t> values;
    for (const auto& [value, entry] : table().entries)
        if (entry.kind == kind)
            values.push_back(value);
    return values;
}

std::size_t LiveHandleCount() { return table().entries.size(); }

std::size_t LiveHandleCount(HandleKind kind) { return table().counts[static_cast<int>(kind)]; }

} // namespace platform
