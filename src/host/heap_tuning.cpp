#include "host/heap_tuning.h"

#include <malloc.h>

#include <mutex>

namespace tevrak::host {

namespace {
// Blocks below this come from the heap, not from a mapping of their own;
// it is glibc's largest dynamic threshold on 64-bit systems.
constexpr int kMapThreshold = 32 * 1024 * 1024;
// Free memory at the top of the heap is given back only beyond this.
constexpr int kTrimThreshold = 128 * 1024 * 1024;
}  // namespace

void keepFreedMemoryForPages() {
  static std::once_flag once;
  std::call_once(once, [] {
    mallopt(M_MMAP_THRESHOLD, kMapThreshold);
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
  });
}

}  // namespace tevrak::host
