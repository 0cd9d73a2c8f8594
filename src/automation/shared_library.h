// SharedLibrary: one dlopen handle, closed with dlclose when the last owner
// lets go. The library itself stays mapped for the life of the process.
// Failures carry dlerror()'s text.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "automation/export.h"

namespace tevrak::automation {

class TEVRAK_EXPORT SharedLibrary {
 public:
  // Throws code::kModuleNotFound with dlerror()'s text.
  static std::shared_ptr<SharedLibrary> open(const std::filesystem::path& file);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // Throws code::kProcedureNotFound with dlerror()'s text.
  void* symbol(const char* name) const;
  const std::filesystem::path& file() const noexcept { return file_; }

 private:
  SharedLibrary(void* handle, std::filesystem::path file) : handle_(handle), file_(std::move(file)) {}
  void* handle_;
  std::filesystem::path file_;
};

// The absolute path of the loaded library (or program) that holds address;
// a library uses it to register itself. Throws code::kModuleNotFound.
TEVRAK_EXPORT std::filesystem::path libraryFileContaining(const void* address);

}  // namespace tevrak::automation
