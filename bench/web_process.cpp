/*
 * Forks a child that serves the bench web and ties the two processes together with two pipes. The
 * child sends its origin over the first and closes it, so the parent's constructor returns only
 * once the server is up or has failed. The second carries no data: closing the parent's end ends
 * the child, whose CPU time is then collected as it is reaped.
 */
#include "web_process.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "bench_web.h"
#include "localweb/sample_web_server.h"

namespace tevrak::bench {

namespace internal {
void closeDescriptor(int descriptor) noexcept { ::close(descriptor); }
}  // namespace internal

namespace {

std::runtime_error systemError(const char* call) {
  return std::runtime_error(std::string(call) + ": " + std::strerror(errno));
}

void writeAll(int descriptor, const std::string& text) {
  // A write may take only part of the text, so each round continues from the bytes already
  // accepted.
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t written = ::write(descriptor, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    done += static_cast<std::size_t>(written);
  }
}

// Up to the end of the stream: the child's origin, or nothing when it failed.
std::string readAll(int descriptor) {
  std::string text;
  char buffer[256];
  for (;;) {
    const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return text;
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

// The child: serves, tells the parent where, and waits for the parent to
// close its end (or to end).
[[noreturn]] void serve(int partners, std::chrono::milliseconds delay, int sites, int report, int keepServing) {
  int status = 0;
  try {
    const localweb::SampleWebServer server(benchWeb(partners, delay, sites));
    writeAll(report, server.origin());
    ::close(report);
    char byte = 0;
    // Blocks until end of stream, which also comes when the parent dies, so the child does not
    // outlive it.
    while (::read(keepServing, &byte, 1) < 0 && errno == EINTR) {
    }
  } catch (const std::exception&) {
    status = 1;
  }
  ::_exit(status);
}

}  // namespace

WebProcess::WebProcess(int partners, std::chrono::milliseconds delay, int sites) {
  int report[2];
  int keepServing[2];
  if (::pipe(report) != 0) throw systemError("pipe");
  const Descriptor reportRead(report[0]);
  Descriptor reportWrite(report[1]);
  if (::pipe(keepServing) != 0) throw systemError("pipe");
  Descriptor keepServingRead(keepServing[0]);
  keepServing_ = Descriptor(keepServing[1]);
  child_ = ::fork();
  if (child_ < 0) throw systemError("fork");
  if (child_ == 0) {
    // The child's inherited copy of the write end would keep its own read from ever seeing the
    // end.
    keepServing_.reset();
    serve(partners, delay, sites, reportWrite.release(), keepServingRead.release());
  }
  // While the parent holds this end, readAll cannot reach the end of the stream.
  reportWrite.reset();
  keepServingRead.reset();
  origin_ = readAll(reportRead.get());
  if (origin_.empty()) {
    // The destructor does not run when a constructor throws, so the child is reaped here.
    stop();
    throw std::runtime_error("the bench web did not start");
  }
}

WebProcess::~WebProcess() {
  if (child_ > 0) static_cast<void>(stop());
}

double WebProcess::stop() {
  keepServing_.reset();
  rusage usage{};
  int status = 0;
  while (::wait4(child_, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  child_ = -1;
  const auto seconds = [](const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
  };
  // For example, 1 s 250000 us user and 500000 us system give 1.75.
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace tevrak::bench
