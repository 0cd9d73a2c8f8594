#include "automation/shared_library.h"

#include <dlfcn.h>

#include "automation/automation_error.h"

namespace tevrak::automation {

namespace {
std::string lastDlError() {
  const char* text = dlerror();
  return text ? text : "unknown error";
}
}  // namespace

std::shared_ptr<SharedLibrary> SharedLibrary::open(const std::filesystem::path& file) {
  dlerror();
  // RTLD_NODELETE: a library stays mapped after its last dlclose. Its
  // thread-local objects (a thread's kept-alive connection, say) may still
  // live in other threads, and unmapping their code would crash those
  // threads when they end.
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle) throw AutomationError::withCode(code::kModuleNotFound, "dlopen: " + lastDlError());
  return std::shared_ptr<SharedLibrary>(new SharedLibrary(handle, file));
}

SharedLibrary::~SharedLibrary() { dlclose(handle_); }

void* SharedLibrary::symbol(const char* name) const {
  dlerror();
  void* address = dlsym(handle_, name);
  if (!address) {
    throw AutomationError::withCode(code::kProcedureNotFound,
                                    std::string("dlsym ") + name + " in " + file_.string() + ": " + lastDlError());
  }
  return address;
}

std::filesystem::path libraryFileContaining(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || !info.dli_fname) {
    throw AutomationError::withCode(code::kModuleNotFound, "dladdr: no loaded library holds the address");
  }
  return std::filesystem::absolute(info.dli_fname);
}

}  // namespace tevrak::automation
