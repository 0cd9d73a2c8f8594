// EngineHeapData: what the engine hands back to our callbacks for one heap
// (its "heap udata"): the deadline its execution-time check reads and the
// budget its allocation functions keep.
#pragma once

#include "web/script/heap_budget.h"
#include "web/script/script_deadline.h"

namespace tevrak::web::script {

struct EngineHeapData {
  explicit EngineHeapData(std::size_t memoryLimit) noexcept : memory(memoryLimit) {}

  ScriptDeadline deadline;
  HeapBudget memory;
};

}  // namespace tevrak::web::script
