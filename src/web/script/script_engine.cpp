#include "web/script/script_engine.h"

#include <duktape.h>

#include <cstdio>
#include <cstdlib>

#include "automation/result_budget.h"
#include "by_reference_calls.h"
#include "dispatch_proxy.h"
#include "intrinsic_objects.h"
#include "page_run.h"
#include "page_template.h"
#include "script_error.h"
#include "vb_array.h"

namespace tevrak::web::script {

namespace {

// The engine calls this only when an error escapes every protected call,
// which our runs never allow; its state is then unknown, so we stop.
[[noreturn]] void fatal(void*, const char* message) {
  std::fprintf(stderr, "tevrak: script engine failure: %s\n", message ? message : "");
  std::abort();
}

struct CompiledPage {
  const PageSource& source;
  const std::string& script;
};

// Inside the protected call: the page's globals, then the page itself.
duk_ret_t runInGlobalEnvironment(duk_context* context, void* data) {
  const auto& page = *static_cast<const CompiledPage*>(data);
  installVbArray(context);
  installDispatchProxies(context);
  installServerObject(context);
  installResponseObject(context);
  installRequestObject(context);
  installApplicationObject(context);
  installSessionObject(context);
  duk_push_lstring(context, page.script.data(), page.script.size());
  duk_push_lstring(context, page.source.name.data(), page.source.name.size());
  duk_compile(context, 0);
  duk_call(context, 0);
  return 0;
}

// The compiler's own message names the script's line ("... (line 12)"); the
// page's line is the one a webmaster can find.
std::string withPageLine(std::string message, const PageTemplate& page) {
  constexpr std::string_view kLine = "(line ";
  std::size_t at = message.rfind(kLine);
  if (at == std::string::npos) return message;
  std::size_t digits = at + kLine.size();
  std::size_t end = digits;
  while (end < message.size() && message[end] >= '0' && message[end] <= '9') ++end;
  if (end == digits) return message;
  int line = std::stoi(message.substr(digits, end - digits));
  return message.replace(digits, end - digits, std::to_string(page.pageLine(line)));
}

std::string secondsText(std::chrono::milliseconds limit) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(limit.count()) / 1000.0);
  return text;
}

}  // namespace

void ScriptEngine::destroyHeap(duk_hthread* heap) noexcept { duk_destroy_heap(heap); }

ScriptEngine::ScriptEngine(std::size_t memoryLimit)
    : heapData_(memoryLimit),
      heap_(duk_create_heap(HeapBudget::allocate, HeapBudget::reallocate, HeapBudget::release, &heapData_, fatal)) {
  if (!heap_) throw automation::AutomationError::outOfMemory();
}

PageOutcome ScriptEngine::run(const PageSource& source, const PageRequest& request, PageServices& services) {
  const PageTemplate page = compilePageTemplate(source.text);
  const std::string script = passVariablesByReference(page.script);
  PageOutcome outcome;
  duk_context* heap = heap_.get();
  {
    PageRun run(request, outcome.response, services, heapData_.deadline);
    CurrentPageRun current(run);
    duk_push_thread_new_globalenv(heap);
    duk_context* context = duk_get_context(heap, -1);
    CompiledPage compiled{source, script};
    heapData_.deadline.start(services.scriptTimeout);
    heapData_.memory.renew();
    // What our objects build for the page, and what it writes, take from
    // what its heap may still take, less what it has written; half of it,
    // since each such text is held twice at once: as built and as the
    // page's own copy.
    automation::ResultBudgetScope budget([&] {
      const std::size_t left = heapData_.memory.left();
      const std::size_t written = outcome.response.body.size();
      return left > written ? (left - written) / 2 : 0;
    });
    watchdog_.arm(heapData_.deadline);
    heapData_.running = context;
    duk_int_t status = duk_safe_call(context, runInGlobalEnvironment, &compiled, 0, 1);
    heapData_.running = nullptr;
    watchdog_.disarm();
    StopReason stopped = heapData_.deadline.reason();
    if (stopped == StopReason::None && heapData_.memory.exhausted()) stopped = StopReason::OutOfMemory;
    heapData_.deadline.clear();
    heapData_.memory.renew();
    if (status != DUK_EXEC_SUCCESS && !run.ended()) {
      ScriptFailure failure = readScriptFailure(context, -1, source.name);
      PageFailure& reported = outcome.failure.emplace();
      reported.file = source.name;
      reported.line = page.pageLine(failure.scriptLine);
      reported.timedOut = stopped == StopReason::TimedOut;
      if (reported.timedOut) {
        reported.message = "the script ran longer than " + secondsText(services.scriptTimeout) + " s and was stopped";
      } else if (stopped == StopReason::OutOfMemory) {
        reported.message = "the script used all of its " + std::to_string(heapData_.memory.limit() / (1024 * 1024)) +
                           " MiB of memory and was stopped (" + withPageLine(failure.message, page) + ")";
      } else {
        reported.message = withPageLine(failure.message, page);
      }
    }
    duk_pop(heap);  // the page's thread and all it made
  }
  // Frees what only a full collection finds (objects that refer to each
  // other), so each page's objects are released when the page ends.
  duk_gc(heap, 0);
  return outcome;
}

}  // namespace tevrak::web::script
