// CurlMulti: sole owner of one libcurl multi handle, driven through the
// socket interface: libcurl says which sockets to watch and when it next
// needs a call, and the owner of the loop does the waiting. That lets the
// loop wake at its own deadlines, to the millisecond, and see each socket
// become readable. The connection cache lives here, so transfers on one
// CurlMulti reuse kept-alive connections.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>

namespace tevrak::platform {

class CurlEasy;

class CurlMulti {
 public:
  using Clock = std::chrono::steady_clock;

  CurlMulti();  // throws AutomationError when curl_multi_init fails
  CurlMulti(const CurlMulti&) = delete;
  CurlMulti& operator=(const CurlMulti&) = delete;
  ~CurlMulti();

  // Keeps an easy handle on this multi handle for the scope of one transfer.
  class Attachment {
   public:
    Attachment(CurlMulti& multi, CurlEasy& easy);
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;
    ~Attachment();

   private:
    CurlMulti& multi_;
    CurlEasy& easy_;
  };

  // Lets libcurl act on a socket that became ready (CURL_CSELECT_* flags),
  // or on its timer with CURL_SOCKET_TIMEOUT. Throws on a multi error.
  void act(curl_socket_t socket, int events);
  // The result of an easy handle's finished transfer, once it has finished.
  std::optional<CURLcode> takeResult(CURL* easy);

  // The sockets libcurl wants watched, with CURL_POLL_* interest.
  const std::map<curl_socket_t, int>& watchedSockets() const noexcept { return watched_; }
  // Whether libcurl waits for a socket to take more bytes.
  bool waitsToWrite() const noexcept;
  // When libcurl wants act(CURL_SOCKET_TIMEOUT, 0), if it does.
  std::optional<Clock::time_point> timerDue() const noexcept { return timerDue_; }

 private:
  struct Cleanup {
    void operator()(CURLM* handle) const noexcept { curl_multi_cleanup(handle); }
  };

  static int onSocket(CURL* easy, curl_socket_t socket, int what, void* self, void* socketData) noexcept;
  static int onTimer(CURLM* multi, long timeoutMilliseconds, void* self) noexcept;

  std::map<curl_socket_t, int> watched_;
  std::optional<Clock::time_point> timerDue_;
  // Last, so that libcurl's final socket callbacks during cleanup still
  // find the map above alive.
  std::unique_ptr<CURLM, Cleanup> handle_;
};

}  // namespace tevrak::platform
