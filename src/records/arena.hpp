// Bump allocation for what is made once, never moves and is released all
// together, block by block, however many pieces it holds: the texts of a
// whole configuration, and the TOML item tree and YAML scalar texts of a
// document read whole before its records are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>
#include <type_traits>

namespace vantrel {

// Bump allocation from blocks that grow with what is placed, all freed
// together. Only trivially
// destructible objects are placed in it.
class Arena {
public:
    Arena() = default;
    Arena(Arena&& other) noexcept;
    Arena& operator=(Arena&& other) noexcept;
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;
    ~Arena();

    // Raw storage for `size` bytes at a multiple of `align` (a power of two,
    // at most the default alignment); throws std::bad_alloc.
    void* allocate(std::size_t size, std::size_t align) {
        std::size_t pad = static_cast<std::size_t>(-reinterpret_cast<std::uintptr_t>(next_)) & (align - 1);
        if (static_cast<std::size_t>(end_ - next_) < size + pad) return allocate_in_new_block(size);
        char* p = next_ + pad;
        next_ = p + size;
        return p;
    }

    template <class T>
    T& make() {
        static_assert(std::is_trivially_destructible_v<T>, "the arena runs no destructors");
        static_assert(alignof(T) <= alignof(std::max_align_t), "blocks start at the default alignment");
        return *new (allocate(sizeof(T), alignof(T))) T();
    }
    template <class T>
    T* make_array(std::size_t n) {
        static_assert(std::is_trivially_destructible_v<T>, "the arena runs no destructors");
        static_assert(alignof(T) <= alignof(std::max_align_t), "blocks start at the default alignment");
        T* p = static_cast<T*>(allocate(sizeof(T) * n, alignof(T)));
        for (std::size_t i = 0; i < n; ++i) new (p + i) T();
        return p;
    }
    // A copy of `s` that lives as long as the arena.
    std::string_view copy(std::string_view s);

private:
    struct Block;
    void* allocate_in_new_block(std::size_t size);
    void release() noexcept;
    Block* blocks_ = nullptr;  // the newest first
    char* next_ = nullptr;     // free space of the newest block
    char* end_ = nullptr;
    std::size_t next_block_size_ = 0;
};

}  // namespace vantrel
