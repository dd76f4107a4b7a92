#pragma once

#include <QString>

#include <atomic>
#include <compare>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

/// The shared blocks that a tree is made of: each is one allocation, counted so that copies share
/// it, with a count that is atomic because an immutable tree may be read, and so copied from, on
/// several threads at once.
namespace weibo {

/// The count of a block that has a `references` member, starts at 1, and is given back by
/// `Block::destroy` when the last count goes. A block's type makes these its own, where
/// `WBJsonShared` finds them, by declaring them as friends.
template <typename Block>
void retainCount(Block *block) noexcept {
    block->references.fetch_add(1, std::memory_order_relaxed);
}
template <typename Block>
void releaseCount(Block *block) noexcept {
    // The last holder sees every write that the others made before they let go.
    if (block->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        Block::destroy(block);
}

/// A pointer that holds one count of a `T`, through `retainShared` and `releaseShared`, which are
/// looked up beside `T`: so that `T` may be known only where those are defined.
template <typename T>
class WBJsonShared {
public:
    WBJsonShared() = default;
    /// Takes over the count that a new block starts with.
    explicit WBJsonShared(T *adopted) : m_block(adopted) {}
    WBJsonShared(const WBJsonShared &other) noexcept : m_block(other.m_block) {
        if (m_block)
            retainShared(m_block);
    }
    WBJsonShared(WBJsonShared &&other) noexcept : m_block(std::exchange(other.m_block, nullptr)) {}
    WBJsonShared &operator=(const WBJsonShared &other) noexcept {
        WBJsonShared(other).swap(*this);
        return *this;
    }
    WBJsonShared &operator=(WBJsonShared &&other) noexcept {
        WBJsonShared(std::move(other)).swap(*this);
        return *this;
    }
    ~WBJsonShared() {
        if (m_block)
            releaseShared(m_block);
    }

    void swap(WBJsonShared &other) noexcept { std::swap(m_block, other.m_block); }

    T *get() const { return m_block; }
    T *operator->() const { return m_block; }
    T &operator*() const { return *m_block; }
    explicit operator bool() const { return m_block; }
    bool operator==(const WBJsonShared &other) const { return m_block == other.m_block; }

private:
    T *m_block = nullptr;
};

/// Immutable UTF-8 text. Copies share one block that holds the count, the length and the bytes;
/// the empty string has none.
class WBJsonString {
public:
    WBJsonString() = default;
    explicit WBJsonString(std::string_view utf8);

    /// Like a `std::string`'s, never with a null pointer.
    std::string_view view() const {
        return m_block ? std::string_view(m_block->bytes(), m_block->size) : std::string_view("");
    }
    operator std::string_view() const { return view(); }
    const char *data() const { return view().data(); }
    size_t size() const { return m_block ? m_block->size : 0; }
    bool empty() const { return !m_block; }
    std::string toStdString() const { return std::string(view()); }

    /// Whether both are the very same copy, as keys that one decoder shares are.
    bool isSameCopy(const WBJsonString &other) const { return m_block == other.m_block; }

    friend bool operator==(const WBJsonString &one, const WBJsonString &other) {
        return one.m_block == other.m_block || one.view() == other.view();
    }
    friend bool operator==(const WBJsonString &one, std::string_view other) {
        return one.view() == other;
    }
    friend std::strong_ordering operator<=>(const WBJsonString &one, const WBJsonString &other) {
        return one.view() <=> other.view();
    }

private:
    struct Block {
        std::atomic<size_t> references{1};
        size_t size;

        /// Behind the block, in the same allocation.
        char *bytes() { return reinterpret_cast<char *>(this + 1); }
        static void destroy(Block *block);
    };
    friend void retainShared(Block *block) noexcept { retainCount(block); }
    friend void releaseShared(Block *block) noexcept { releaseCount(block); }

    WBJsonShared<Block> m_block;
};

} // namespace weibo
