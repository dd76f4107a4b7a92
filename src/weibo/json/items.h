#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <span>
#include <stdexcept>
#include <utility>

namespace weibo {

/// The items of a container, in order: first in room that the container's own block carries, so
/// that a container made at its final size, as a parsed one is, takes a single allocation, and on
/// the heap once they outgrow it. Smaller than a vector with an allocator, since a parsed tree
/// holds one for every container.
template <typename Item>
class WBJsonItems {
public:
    WBJsonItems(void *room, size_t capacity)
        : m_items(static_cast<Item *>(room)), m_capacity(checkedCount(capacity)) {}
    WBJsonItems(const WBJsonItems &) = delete;
    WBJsonItems &operator=(const WBJsonItems &) = delete;
    ~WBJsonItems() {
        std::destroy_n(m_items, m_size);
        if (m_onHeap)
            ::operator delete(m_items);
    }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    Item *begin() const { return m_items; }
    Item *end() const { return m_items + m_size; }
    Item &operator[](size_t index) const { return m_items[index]; }
    Item &back() const { return m_items[m_size - 1]; }
    operator std::span<Item>() const { return {m_items, m_size}; }

    /// The items are moved in, behind those that are there.
    void append(std::span<Item> items) {
        reserve(m_size + items.size());
        std::uninitialized_move(items.begin(), items.end(), end());
        m_size += quint32(items.size());
    }
    /// The items are taken over as they lie, byte for byte, behind those that are there: where
    /// they were is then forgotten, not destroyed. Only for items that move by their bytes.
    void adopt(std::span<Item> items) {
        reserve(m_size + items.size());
        relocate(items.data(), items.size(), end());
        m_size += quint32(items.size());
    }
    void push_back(Item item) { insert(m_size, std::move(item)); }
    void insert(size_t index, Item item) {
        reserve(m_size + 1);
        // Shifted up by one, the last into the place behind the end.
        if (index == m_size) {
            new (end()) Item(std::move(item));
        } else {
            new (end()) Item(std::move(back()));
            std::move_backward(m_items + index, end() - 1, end());
            m_items[index] = std::move(item);
        }
        ++m_size;
    }
    void erase(size_t index) {
        std::move(m_items + index + 1, end(), m_items + index);
        std::destroy_at(&back());
        --m_size;
    }
    /// Only ever shrinks.
    void truncate(size_t count) {
        std::destroy(m_items + count, end());
        m_size = quint32(count);
    }

    /// Moves `count` items from `from` to the room at `to`, by their bytes: what they hold is a
    /// handle or a scalar, with nothing that points into the item itself.
    static void relocate(Item *from, size_t count, Item *to) {
        // Not even for no bytes may `memcpy` be given a null pointer, which an empty stack has.
        if (count != 0)
            std::memcpy(static_cast<void *>(to), static_cast<const void *>(from),
                        count * sizeof(Item));
    }

private:
    static quint32 checkedCount(size_t count) {
        if (count > std::numeric_limits<quint32>::max())
            throw std::length_error("Too many items for one container.");
        return quint32(count);
    }

    void reserve(size_t count) {
        if (count <= m_capacity)
            return;
        const quint32 capacity = checkedCount(std::max<size_t>({count, 2 * size_t(m_capacity), 4}));
        auto *items = static_cast<Item *>(::operator new(capacity * sizeof(Item)));
        std::uninitialized_move(begin(), end(), items);
        std::destroy_n(m_items, m_size);
        if (m_onHeap)
            ::operator delete(m_items);
        m_items = items;
        m_capacity = capacity;
        m_onHeap = true;
    }

    Item *m_items;
    quint32 m_size = 0;
    quint32 m_capacity;
    bool m_onHeap = false;
};

/// Where a maker gathers the items of containers that are still open, innermost last: a container
/// that closes adopts its items from here, and they are then forgotten rather than destroyed, so
/// that each item is made once and destroyed once, with its container.
template <typename Item>
class WBJsonItemStack {
public:
    WBJsonItemStack() = default;
    WBJsonItemStack(const WBJsonItemStack &) = delete;
    WBJsonItemStack &operator=(const WBJsonItemStack &) = delete;
    ~WBJsonItemStack() {
        std::destroy_n(m_items, m_size);
        ::operator delete(m_items);
    }

    size_t size() const { return m_size; }
    Item &back() { return m_items[m_size - 1]; }
    template <typename... Arguments>
    Item &emplace_back(Arguments &&...arguments) {
        if (m_size == m_capacity)
            grow();
        Item *item = new (m_items + m_size) Item(std::forward<Arguments>(arguments)...);
        ++m_size;
        return *item;
    }
    void pop_back() { std::destroy_at(&m_items[--m_size]); }
    /// The items from `start` on, for a container to adopt.
    std::span<Item> from(size_t start) { return {m_items + start, m_size - start}; }
    /// Drops the items from `start` on without destroying them, once they were adopted.
    void forget(size_t start) { m_size = start; }
    /// Destroys what is left, and gives back room beyond `kept` items.
    void clear(size_t kept) {
        std::destroy_n(m_items, m_size);
        m_size = 0;
        if (m_capacity > kept) {
            ::operator delete(std::exchange(m_items, nullptr));
            m_capacity = 0;
        }
    }

private:
    void grow() {
        const size_t capacity = std::max<size_t>(2 * m_capacity, 64);
        auto *items = static_cast<Item *>(::operator new(capacity * sizeof(Item)));
        WBJsonItems<Item>::relocate(m_items, m_size, items);
        ::operator delete(m_items);
        m_items = items;
        m_capacity = capacity;
    }

    Item *m_items = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

} // namespace weibo
