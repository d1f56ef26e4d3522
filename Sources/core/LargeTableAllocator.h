#pragma once

#include <cstddef>
#include <new>

namespace orvel {

// Memory for tables that grow to many megabytes and are read at random (hash tables, arenas):
// blocks of 2 MiB and more come from pages of their own that the system may back with huge
// pages, so that a lookup misses the TLB far less often; smaller ones come from the heap.
void* allocateLargeTableBytes(size_t bytes);
void freeLargeTableBytes(void* block, size_t bytes);

template <typename T>
struct LargeTableAllocator {
    using value_type = T;

    LargeTableAllocator() = default;
    template <typename U>
    LargeTableAllocator(const LargeTableAllocator<U>&) noexcept { }

    T* allocate(size_t count)
    {
        if (count > size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(allocateLargeTableBytes(count * sizeof(T)));
    }
    void deallocate(T* block, size_t count) noexcept { freeLargeTableBytes(block, count * sizeof(T)); }

    template <typename U>
    bool operator==(const LargeTableAllocator<U>&) const noexcept { return true; }
};

} // namespace orvel
