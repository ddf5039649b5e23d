#pragma once
// Identifier -> object, for a figure's children. Open addressing with linear
// probing in one array: a figure of a hundred thousand children enters each
// without a node allocation, which was a fifth of reading a large drawing.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

class CPgObject;

class CIdIndex {
public:
    CPgObject* Find(int id) const
    {
        if (m_slots.empty())
            return nullptr;
        for (std::size_t i = Home(id);; i = (i + 1) & Mask()) {
            const Slot& s = m_slots[i];
            if (!s.obj)
                return nullptr;
            if (s.id == id)
                return s.obj;
        }
    }

    bool Contains(int id) const { return Find(id) != nullptr; }

    // Enters obj under id, replacing what was there when bReplace, keeping it otherwise.
    void Insert(int id, CPgObject* obj, bool bReplace)
    {
        if (!obj)
            return;
        if ((m_size + 1) * 4 > m_slots.size() * 3)
            Rehash(std::max<std::size_t>(kMinSlots, m_slots.size() * 2));
        for (std::size_t i = Home(id);; i = (i + 1) & Mask()) {
            Slot& s = m_slots[i];
            if (!s.obj) {
                s = Slot{id, obj};
                ++m_size;
                return;
            }
            if (s.id == id) {
                if (bReplace)
                    s.obj = obj;
                return;
            }
        }
    }

    // Takes id out when it names obj.
    void EraseIf(int id, const CPgObject* obj)
    {
        if (m_slots.empty())
            return;
        std::size_t i = Home(id);
        for (;; i = (i + 1) & Mask()) {
            if (!m_slots[i].obj)
                return;
            if (m_slots[i].id == id)
                break;
        }
        if (m_slots[i].obj != obj)
            return;
        // Backward shift: later entries of the probe run move into the hole, so
        // lookups never need markers of removed entries.
        for (std::size_t j = (i + 1) & Mask();; j = (j + 1) & Mask()) {
            Slot& s = m_slots[j];
            if (!s.obj)
                break;
            const std::size_t home = Home(s.id);
            // s may move to i when i lies cyclically in [home, j).
            if (((j - home) & Mask()) >= ((j - i) & Mask())) {
                m_slots[i] = s;
                i = j;
            }
        }
        m_slots[i] = Slot{};
        --m_size;
    }

    void Reserve(std::size_t n)
    {
        if (n * 4 > m_slots.size() * 3)
            Rehash(std::bit_ceil(std::max<std::size_t>(kMinSlots, n * 4 / 3 + 1)));
    }

    void Clear()
    {
        m_slots.clear();
        m_size = 0;
    }

    std::size_t Size() const { return m_size; }

private:
    // A drawing may hold a million figures of a point or two each: their tables
    // start small.
    static constexpr std::size_t kMinSlots = 4;

    struct Slot {
        int id = 0;
        CPgObject* obj = nullptr; // null: empty
    };

    std::size_t Mask() const { return m_slots.size() - 1; }
    // Fibonacci hashing: neighbouring identifiers spread over the table.
    std::size_t Home(int id) const
    {
        const std::uint64_t h = std::uint64_t(std::uint32_t(id)) * 0x9E3779B97F4A7C15ull;
        return std::size_t(h >> (64 - m_bits));
    }

    void Rehash(std::size_t capacity)
    {
        std::vector<Slot> old;
        old.swap(m_slots);
        m_slots.assign(capacity, Slot{});
        m_bits = std::countr_zero(capacity);
        m_size = 0;
        for (const Slot& s : old)
            if (s.obj)
                Insert(s.id, s.obj, true);
    }

    std::vector<Slot> m_slots; // size a power of two, at most three quarters full
    std::size_t m_size = 0;
    int m_bits = 0;
};
