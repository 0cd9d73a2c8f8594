/*
 * Runs libcurl transfers through its socket interface. Libcurl calls onSocket and onTimer, which
 * only record its wishes in watched_ and timerDue_; the owner of the loop reads those, waits, and
 * reports back through act. An easy handle must be attached before act can advance its transfer,
 * and takeResult then yields the outcome.
 */
#include "platform/curl_multi.h"

#include "automation/automation_error.h"
#include "platform/curl_easy.h"

namespace tevrak::platform {

using automation::AutomationError;
namespace code = automation::code;

namespace {
void check(const char* call, CURLMcode result) {
  if (result == CURLM_OK) return;
  if (result == CURLM_OUT_OF_MEMORY) throw AutomationError::outOfMemory();
  throw AutomationError::withCode(code::kHttpInternalError, std::string(call) + ": " + curl_multi_strerror(result));
}
}  // namespace

CurlMulti::CurlMulti() {
  initializeCurl();
  handle_.reset(curl_multi_init());
  // From here on handle_ owns the multi handle, so a throw from a check below still frees it.
  if (!handle_) throw AutomationError::withCode(code::kHttpInternalError, "curl_multi_init failed");
  check("curl_multi_setopt", curl_multi_setopt(handle_.get(), CURLMOPT_SOCKETFUNCTION, &CurlMulti::onSocket));
  // Libcurl keeps this pointer for its callbacks, so the object must stay at one address; the
  // deleted copy operations rule out moves too.
  check("curl_multi_setopt", curl_multi_setopt(handle_.get(), CURLMOPT_SOCKETDATA, this));
  check("curl_multi_setopt", curl_multi_setopt(handle_.get(), CURLMOPT_TIMERFUNCTION, &CurlMulti::onTimer));
  check("curl_multi_setopt", curl_multi_setopt(handle_.get(), CURLMOPT_TIMERDATA, this));
}

CurlMulti::~CurlMulti() = default;

int CurlMulti::onSocket(CURL*, curl_socket_t socket, int what, void* self, void*) noexcept {
  auto& multi = *static_cast<CurlMulti*>(self);
  try {
    if (what == CURL_POLL_REMOVE) {
      multi.watched_.erase(socket);
    } else {
      multi.watched_[socket] = what;
    }
    return 0;
  } catch (...) {
    // Only the map's allocation can fail; libcurl then fails the transfer.
    return -1;
  }
}

int CurlMulti::onTimer(CURLM*, long timeoutMilliseconds, void* self) noexcept {
  auto& multi = *static_cast<CurlMulti*>(self);
  if (timeoutMilliseconds < 0) {
    multi.timerDue_.reset();
  } else {
    // The delay counts from now, so it is stored as a point in time; 0 means due at once.
    multi.timerDue_ = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
  }
  return 0;
}

// When adding fails the constructor throws and the destructor does not run, so only a handle that
// was added is removed.
CurlMulti::Attachment::Attachment(CurlMulti& multi, CurlEasy& easy) : multi_(multi), easy_(easy) {
  check("curl_multi_add_handle", curl_multi_add_handle(multi_.handle_.get(), easy_.get()));
}

CurlMulti::Attachment::~Attachment() {
  // Removing a handle cannot fail for a handle that was added; a transfer
  // still running is abandoned and its connection closed.
  curl_multi_remove_handle(multi_.handle_.get(), easy_.get());
}

// Libcurl may call onSocket and onTimer from inside this call, so a caller must not be iterating
// over watchedSockets() across it.
void CurlMulti::act(curl_socket_t socket, int events) {
  int running = 0;
  check("curl_multi_socket_action", curl_multi_socket_action(handle_.get(), socket, events, &running));
}

bool CurlMulti::waitsToWrite() const noexcept {
  for (const auto& [socket, interest] : watched_) {
    // CURL_POLL_INOUT is 3 and so contains the bit of CURL_POLL_OUT, 2.
    if (interest & CURL_POLL_OUT) return true;
  }
  return false;
}

std::optional<CURLcode> CurlMulti::takeResult(CURL* easy) {
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(handle_.get(), &queued)) {
    // Reading a message takes it off libcurl's queue, so a result can be had only once.
    if (message->msg == CURLMSG_DONE && message->easy_handle == easy) return message->data.result;
  }
  return std::nullopt;
}

}  // namespace tevrak::platform
