/*
 * Small blocks come from aligned operator new; blocks of a huge page or more come huge-page
 * aligned with a huge-page hint, and freeing chooses its path from the same size.
 */
#include "client/gateway/decoders/huge_page_allocator.h"

#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace velmora::gateway {

namespace {

constexpr std::size_t kHugePage = 2 * 1024 * 1024;

}  // namespace

void* allocateInHugePages(std::size_t bytes, std::size_t alignment) {
  if (bytes < kHugePage) return ::operator new (bytes, std::align_val_t{alignment});
  // aligned_alloc needs a size that is a multiple of the alignment; e.g. 3 MiB rounds up to 4 MiB.
  const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* p = std::aligned_alloc(kHugePage, rounded);
  if (p == nullptr) throw std::bad_alloc();
  ::madvise(p, rounded, MADV_HUGEPAGE);  // a hint: without it the pages are small
  return p;
}

void freeFromHugePages(void* p, std::size_t bytes, std::size_t alignment) {
  if (bytes < kHugePage) {
    ::operator delete (p, std::align_val_t{alignment});
  } else {
    std::free(p);
  }
}

}  // namespace velmora::gateway
