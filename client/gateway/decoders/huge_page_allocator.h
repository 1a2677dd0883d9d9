#pragma once

#include <cstddef>

namespace velmora::gateway {

void* allocateInHugePages(std::size_t bytes, std::size_t alignment);
void freeFromHugePages(void* p, std::size_t bytes, std::size_t alignment);

// Memory for a large table read at random: in huge pages where the system
// gives them, so reaching a row needs no page walk of its own.
template <class T>
struct HugePageAllocator {
  using value_type = T;
  HugePageAllocator() = default;
  template <class U>
  HugePageAllocator(const HugePageAllocator<U>&) {}  // NOLINT: converting as allocators do
  T* allocate(std::size_t n) { return static_cast<T*>(allocateInHugePages(n * sizeof(T), alignof(T))); }
  void deallocate(T* p, std::size_t n) { freeFromHugePages(p, n * sizeof(T), alignof(T)); }
  template <class U>
  bool operator==(const HugePageAllocator<U>&) const {
    return true;
  }
};

}  // namespace velmora::gateway
