// EngineHeapData: what the engine hands back to our callbacks for one heap
// (its "heap udata"): the deadline its execution-time check reads and the
// budget its allocation functions keep.
#pragma once

#include <duktape.h>

#include "web/script/heap_budget.h"
#include "web/script/script_deadline.h"

namespace tevrak::web::script {

struct EngineHeapData {
  explicit EngineHeapData(std::size_t memoryLimit) noexcept : memory(memoryLimit) {}

  ScriptDeadline deadline;
  HeapBudget memory;
  // The engine's thread of the running script, told to check its deadline
  // at once when the heap is found exhausted (on that same thread).
  duk_context* running = nullptr;
};

}  // namespace tevrak::web::script
