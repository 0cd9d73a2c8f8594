#include "web/script/heap_budget.h"

#include <cstdlib>
#include <cstring>

#include "web/script/engine_heap_data.h"
#include "web/script/engine_interrupt.h"

namespace tevrak::web::script {

namespace {

// Each block starts with its size, so that a free or a resize knows what it
// gives back; the header keeps the block's alignment.
constexpr std::size_t kHeader = alignof(std::max_align_t);

HeapBudget& budgetOf(void* heapData) { return static_cast<EngineHeapData*>(heapData)->memory; }

bool outOfTime(void* heapData) { return static_cast<EngineHeapData*>(heapData)->deadline.starved(); }

// The engine's own long functions allocate as they go: once the deadline
// has expired, the first of their allocations tells the engine (on its own
// thread) to check its deadline at its next instruction.
void noteTheTime(void* heapData) {
  auto* data = static_cast<EngineHeapData*>(heapData);
  if (data->deadline.expired() && data->running) tevrakInterruptSoon(data->running);
}

// A refused block: once the heap is exhausted, the script stops at its next
// instruction, not after the engine's count of them.
void* refused(void* heapData) {
  auto* data = static_cast<EngineHeapData*>(heapData);
  if (data->memory.exhausted() && data->running) tevrakInterruptSoon(data->running);
  return nullptr;
}

std::size_t& sizeOf(void* block) { return *static_cast<std::size_t*>(block); }

void* start(void* userBlock) { return static_cast<unsigned char*>(userBlock) - kHeader; }
void* user(void* block) { return static_cast<unsigned char*>(block) + kHeader; }

}  // namespace

bool HeapBudget::take(std::size_t size) noexcept {
  if (size > limit_ - used_) {
    // The engine collects and asks again for the same size: refused again,
    // the heap holds that much that is still in use.
    if (size == lastRefused_) exhausted_ = true;
    lastRefused_ = size;
    return false;
  }
  if (size == lastRefused_) lastRefused_ = 0;
  used_ += size;
  return true;
}

void* HeapBudget::allocate(void* heapData, std::size_t size) noexcept {
  HeapBudget& budget = budgetOf(heapData);
  noteTheTime(heapData);
  if (size == 0 || outOfTime(heapData)) return nullptr;
  if (!budget.take(size)) return refused(heapData);
  void* block = std::malloc(kHeader + size);
  if (!block) {
    budget.give(size);
    return nullptr;
  }
  sizeOf(block) = size;
  return user(block);
}

void* HeapBudget::reallocate(void* heapData, void* userBlock, std::size_t size) noexcept {
  if (!userBlock) return allocate(heapData, size);
  if (size == 0) {
    release(heapData, userBlock);
    return nullptr;
  }
  HeapBudget& budget = budgetOf(heapData);
  noteTheTime(heapData);
  void* block = start(userBlock);
  std::size_t old = sizeOf(block);
  if (size > old && outOfTime(heapData)) return nullptr;
  if (size > old && !budget.take(size - old)) return refused(heapData);
  void* grown = std::realloc(block, kHeader + size);
  if (!grown) {
    if (size > old) budget.give(size - old);
    return nullptr;  // the old block stays as it was
  }
  if (size < old) budget.give(old - size);
  sizeOf(grown) = size;
  return user(grown);
}

void HeapBudget::release(void* heapData, void* userBlock) noexcept {
  if (!userBlock) return;
  void* block = start(userBlock);
  budgetOf(heapData).give(sizeOf(block));
  std::free(block);
}

}  // namespace tevrak::web::script
