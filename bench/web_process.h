// WebProcess: the bench web served by a process of its own, forked before
// the program starts any thread, so that the CPU time of the program is the
// audit's alone and the web's is told apart.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

#include "automation/unique_handle.h"

namespace tevrak::bench {

namespace internal {
void closeDescriptor(int descriptor) noexcept;
}  // namespace internal

class WebProcess {
 public:
  // Forks; the child serves benchWeb(partners, delay, sites) until this
  // object lets it go. Throws std::runtime_error when the child cannot be
  // made or does not start serving.
  WebProcess(int partners, std::chrono::milliseconds delay, int sites);
  // Stops the child, if stop has not, and waits for it.
  ~WebProcess();
  WebProcess(const WebProcess&) = delete;
  WebProcess& operator=(const WebProcess&) = delete;

  // "http://127.0.0.1:PORT", the value for http_proxy.
  const std::string& origin() const noexcept { return origin_; }
  // Stops the child and answers its CPU seconds, user and system together.
  double stop();

 private:
  using Descriptor = automation::UniqueHandle<int, internal::closeDescriptor, -1>;

  pid_t child_ = -1;
  Descriptor keepServing_;  // the child serves until this end is closed
  std::string origin_;
};

}  // namespace tevrak::bench
