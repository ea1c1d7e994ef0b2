#pragma once
// Where actions live. A frame that starts tweens and call-backs (a climb, a
// walk-in, a label's pop) makes and frees dozens of small actions; their
// memory comes in blocks of 16-byte sizes carved from chunks of kChunkBytes,
// and a freed block waits for the next action of its size. Once the game has
// run a while, starting an action touches the heap no more. Chunks are kept
// for the life of the process (the most actions alive at once is what they
// hold). Anything larger than kLargestPooled bytes goes to the heap.
// Thread-safe.
#include <cstddef>
#include <new>
#include <utility>

namespace ve::action_memory {

constexpr std::size_t kLargestPooled = 512;
constexpr std::size_t kChunkBytes = 8192;

// `bytes` of storage aligned for any ordinary type; never null (throws
// std::bad_alloc like operator new).
void* take(std::size_t bytes);
// Gives back what take(bytes) returned, with the same `bytes`.
void give(void* block, std::size_t bytes) noexcept;
// Chunks taken from the heap so far, of every size (tests).
std::size_t chunkCount();

} // namespace ve::action_memory

namespace ve {

// Base of everything allocated through action_memory: its own operator new
// and delete, found for every class derived from it.
struct ActionMemoryUser {
    static void* operator new(std::size_t bytes) { return action_memory::take(bytes); }
    static void operator delete(void* block, std::size_t bytes) noexcept { action_memory::give(block, bytes); }
    // Over-aligned types (a call-back capturing one) take the ordinary route.
    static void* operator new(std::size_t bytes, std::align_val_t al) { return ::operator new(bytes, al); }
    static void operator delete(void* block, std::align_val_t al) noexcept { ::operator delete(block, al); }
};

// A fixed number of elements in storage from action_memory (a composite's
// children): assign(n) makes n fresh default elements in place of the old ones.
template <class T>
class PooledArray {
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

public:
    PooledArray() = default;
    PooledArray(const PooledArray&) = delete;
    PooledArray& operator=(const PooledArray&) = delete;
    ~PooledArray() { clear(); }

    void assign(std::size_t n) {
        clear();
        if (n == 0) return;
        data_ = static_cast<T*>(action_memory::take(n * sizeof(T)));
        for (std::size_t i = 0; i < n; ++i) new (data_ + i) T();
        size_ = n;
    }
    void clear() noexcept {
        // Detached first: releasing an element may free actions, which may
        // come back here through their own children.
        T* data = std::exchange(data_, nullptr);
        const std::size_t size = std::exchange(size_, 0);
        for (std::size_t i = size; i-- > 0;) data[i].~T();
        if (data) action_memory::give(data, size * sizeof(T));
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }

private:
    T* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace ve
