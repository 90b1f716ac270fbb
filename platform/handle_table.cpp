// handle_table.cpp: one map from handle value to (kind, object). Values count
// up from 0x10000 in steps of 4, like the word-aligned values of Windows.
#include "platform/handle_table.h"

#include <array>
#include <unordered_map>

namespace platform {
namespace {
struct Entry {
    HandleKind kind;
    void* object;
};

struct Table {
    std::unordered_map<std::uintptr_t, Entry> entries;
    std::array<std::size_t, kHandleKindCount> counts{};
    std::uintptr_t next = 0x10000;
};

Table& table()
{
    static Table instance;
    return instance;
}
} // namespace

std::uintptr_t AddHandle(HandleKind kind, void* object)
{
    Table& t = table();
    const std::uintptr_t value = t.next;
    t.next += 4;
    t.entries.emplace(value, Entry{kind, object});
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
    --t.counts[static_cast<int>(it->second.kind)];
    t.entries.erase(it);
    return true;
}

std::size_t LiveHandleCount() { return table().entries.size(); }

std::size_t LiveHandleCount(HandleKind kind) { return table().counts[static_cast<int>(kind)]; }

} // namespace platform
