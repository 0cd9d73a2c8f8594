// ScriptEngine: one Duktape heap that runs script pages, one page at a time,
// on the thread that made it. A server keeps one per worker thread and
// reuses it from request to request; each page gets a fresh global
// environment in that heap, so nothing one page defines is seen by the
// next, and what it leaves behind is collected when it ends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "automation/unique_handle.h"
#include "web/script/engine_heap_data.h"
#include "web/script/page_request.h"
#include "web/script/page_response.h"
#include "web/script/page_services.h"
#include "web/script/script_watchdog.h"

struct duk_hthread;

namespace tevrak::web::script {

struct PageSource {
  std::string name;  // how errors name the page: its path under the page folder
  std::string text;  // UTF-8
};

// Why a page ended without its answer.
struct PageFailure {
  std::string file;
  int line = 0;  // the page's line; 0 when unknown
  std::string message;
  bool timedOut = false;
};

struct PageOutcome {
  PageResponse response;               // what the page made, also when it failed
  std::optional<PageFailure> failure;  // set for a syntax error, an uncaught error, a time-out
};

class ScriptEngine {
 public:
  // The memory a heap may hold unless told otherwise.
  static constexpr std::size_t kDefaultMemoryLimit = 256u * 1024 * 1024;

  // Throws AutomationError (out of memory) when the heap cannot be made.
  explicit ScriptEngine(std::size_t memoryLimit = kDefaultMemoryLimit);
  ScriptEngine(const ScriptEngine&) = delete;
  ScriptEngine& operator=(const ScriptEngine&) = delete;

  // Runs the page to its end, its time-out or Response.End. Objects the page
  // created are unbound (OnEndPage) before this returns. Errors of the page
  // are in the outcome; only a failure of the engine itself throws.
  PageOutcome run(const PageSource& source, const PageRequest& request, PageServices& services);

 private:
  static void destroyHeap(duk_hthread* heap) noexcept;

  // Before the heap, which keeps a pointer to it.
  EngineHeapData heapData_;
  automation::UniqueHandle<duk_hthread*, &ScriptEngine::destroyHeap, std::intptr_t{0}> heap_;
  // Last, so that it is gone before the heap it watches.
  ScriptWatchdog watchdog_;
};

}  // namespace tevrak::web::script
