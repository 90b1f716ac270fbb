// gdi_handles.h: a table that hands out opaque handle values for owned
// objects. A handle encodes a kind tag, a slot and the slot's generation, so a
// deleted or forged handle is recognised instead of reaching freed memory.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

template <typename T>
class HandleTable {
public:
    // Handle value: generation (bits 24-39) | slot (bits 4-23) | tag (bits 0-3).
    std::uintptr_t add(std::unique_ptr<T> object, unsigned tag)
    {
        std::uint32_t slot;
        if (!free_.empty()) {
            slot = free_.back();
            free_.pop_back();
        } else {
            slot = static_cast<std::uint32_t>(slots_.size());
            slots_.push_back({});
        }
        Slot& s = slots_[slot];
        s.generation = static_cast<std::uint16_t>(s.generation + 1 == 0 ? 1 : s.generation + 1);
        s.object = std::move(object);
        s.tag = tag;
        ++live_;
        return (static_cast<std::uintptr_t>(s.generation) << 24) | (static_cast<std::uintptr_t>(slot) << 4) |
               tag;
    }

    T* get(std::uintptr_t handle) const
    {
        const Slot* s = find(handle);
        return s ? s->object.get() : nullptr;
    }

    // The object leaves the table; null for a handle that is not live.
    std::unique_ptr<T> take(std::uintptr_t handle)
    {
        Slot* s = const_cast<Slot*>(find(handle));
        if (!s)
            return nullptr;
        std::unique_ptr<T> out = std::move(s->object);
        free_.push_back(static_cast<std::uint32_t>((handle >> 4) & 0xFFFFF));
        --live_;
        return out;
    }

    int live() const { return live_; }

    template <typename F>
    void for_each(F&& f) const
    {
        for (const Slot& s : slots_)
            if (s.object)
                f(*s.object);
    }

private:
    struct Slot {
        std::unique_ptr<T> object;
        std::uint16_t generation = 0;
        unsigned tag = 0;
    };

    const Slot* find(std::uintptr_t handle) const
    {
        const std::uintptr_t slot = (handle >> 4) & 0xFFFFF;
        if (handle == 0 || slot >= slots_.size())
            return nullptr;
        const Slot& s = slots_[slot];
        if (!s.object || s.tag != (handle & 0xF) || s.generation != ((handle >> 24) & 0xFFFF))
            return nullptr;
        if ((handle >> 40) != 0)
            return nullptr;
        return &s;
    }

    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
    int live_ = 0;
};
