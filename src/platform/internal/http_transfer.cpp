#include "http_transfer.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string_view>

#include "automation/text_compare.h"
#include "http_content_decoding.h"
#include "http_extra_authority.h"
#include "http_failure.h"
#include "platform/public_address.h"

namespace tevrak::platform::internal {

namespace {

using automation::AutomationError;
using Clock = HttpDeadlines::Clock;

// How far past our own limits libcurl's timers are set.
constexpr std::chrono::milliseconds kBackstopMargin{100};

std::string_view trimSpaces(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

// What the callbacks of one transfer share. libcurl calls them on this
// thread, from inside CurlMulti::act. They never throw: a failure is kept
// here, the callback makes libcurl abort, and transferOnce rethrows it.
class TransferState {
 public:
  TransferState(HttpDeadlines& deadlines, std::uint64_t bodyLimit, bool checksAddresses)
      : deadlines_(deadlines), bodyLimit_(bodyLimit), checksAddresses_(checksAddresses) {}

  static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self) noexcept {
    auto& state = *static_cast<TransferState*>(self);
    try {
      state.appendBody(std::string_view(data, size * count));
      return size * count;
    } catch (...) {
      state.failure_ = std::current_exception();
      return 0;
    }
  }

  static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self) noexcept {
    auto& state = *static_cast<TransferState*>(self);
    try {
      state.takeHeaderLine(std::string_view(data, size * count));
      return size * count;
    } catch (...) {
      state.failure_ = std::current_exception();
      return 0;
    }
  }

  // libcurl asks here for every socket it connects, with the address it is
  // about to connect to (after any redirect and whatever the name resolved
  // to), so this is where a non-public one is refused.
  static curl_socket_t onOpenSocket(void* self, curlsocktype, curl_sockaddr* address) noexcept {
    auto& state = *static_cast<TransferState*>(self);
    if (state.checksAddresses_ && !isPublicAddress(address->addr)) {
      try {
        state.refusedAddress_ = addressText(address->addr);
      } catch (...) {
        state.refusedAddress_ = "an address";
      }
      return CURL_SOCKET_BAD;
    }
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
  }

  static int onSocketOption(void* self, curl_socket_t, curlsocktype purpose) noexcept {
    if (purpose == CURLSOCKTYPE_IPCXN) static_cast<TransferState*>(self)->deadlines_.socketOpened(Clock::now());
    return CURL_SOCKOPT_OK;
  }

  // Called once the connection is made or reused, just before libcurl
  // writes the request.
  static int onConnected(void* self, char*, char*, int, int) noexcept {
    auto& state = *static_cast<TransferState*>(self);
    state.deadlines_.connected(Clock::now());
    state.connected_ = true;
    return CURL_PREREQFUNC_OK;
  }

  // libcurl writes the request right after onConnected and asks to watch
  // its socket for writing for as long as part of it is still unsent, so
  // once it no longer asks, the send phase has ended.
  void noteProgress(const CurlMulti& multi) {
    if (connected_ && deadlines_.phase() == HttpPhase::Sending && !multi.waitsToWrite()) {
      deadlines_.requestSent(Clock::now());
    }
  }

  void rethrowFailure() const {
    if (failure_) std::rethrow_exception(failure_);
  }
  const std::string& refusedAddress() const noexcept { return refusedAddress_; }
  HttpResponse& response() noexcept { return response_; }
  bool headersComplete() const noexcept { return headersComplete_; }

 private:
  void appendBody(std::string_view bytes) {
    deadlines_.bytesArrived(Clock::now());
    std::string& body = response_.body;
    if (bytes.size() > bodyLimit_ - body.size()) throw bodyTooLarge(bodyLimit_);
    if (body.empty() && expectedLength_ > bytes.size()) body.reserve(expectedLength_);
    body.append(bytes);
  }

  void takeHeaderLine(std::string_view line) {
    deadlines_.bytesArrived(Clock::now());
    if (line.starts_with("HTTP/")) {
      // A new status line: an interim (1xx) answer came before, or this is
      // the first. Only the last block describes the response.
      response_.headers.clear();
      const auto codeEnd = line.find(' ', line.find(' ') + 1);
      response_.statusText = codeEnd == std::string_view::npos ? "" : std::string(trimSpaces(line.substr(codeEnd)));
      headersComplete_ = false;
      return;
    }
    if (headersComplete_) return;  // trailer fields after a chunked body
    if (trimSpaces(line).empty()) {
      headersComplete_ = true;
      expectedLength_ = expectedLength();
      return;
    }
    if ((line.front() == ' ' || line.front() == '\t') && !response_.headers.empty()) {
      // An obsolete folded line continues the previous field.
      std::string& value = response_.headers.back().second;
      value += ' ';
      value += trimSpaces(line);
      return;
    }
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return;
    response_.headers.emplace_back(std::string(trimSpaces(line.substr(0, colon))),
                                   std::string(trimSpaces(line.substr(colon + 1))));
  }

  // The size to reserve the body's buffer at, once: growing it instead
  // would hold the old and the new buffer at once, near the cap 1.5 times
  // the cap. The size the response announces, or, where it announces none
  // or the size of a compressed body, the cap (up to kLargestGuess). A
  // reservation larger than the body costs address space only, since no
  // page of it is touched before its bytes arrive; the transfer gives back
  // what a small body leaves unused.
  std::size_t expectedLength() const {
    constexpr std::uint64_t kLargestGuess = 256ull << 20;
    const std::size_t guess = static_cast<std::size_t>(std::min(bodyLimit_, kLargestGuess));
    for (const auto& [name, value] : response_.headers) {
      if (automation::equalsIgnoringAsciiCase(name, "Content-Encoding") && !value.empty() &&
          !automation::equalsIgnoringAsciiCase(value, "identity")) {
        return guess;
      }
    }
    const std::size_t announced = announcedLength();
    return announced != 0 ? announced : guess;
  }

  // The body size that the response announces, at most the cap; 0 for none.
  std::size_t announcedLength() const {
    for (const auto& [name, value] : response_.headers) {
      if (!automation::equalsIgnoringAsciiCase(name, "Content-Length")) continue;
      std::uint64_t length = 0;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
      if (error != std::errc() || end != value.data() + value.size()) return 0;
      return static_cast<std::size_t>(std::min(length, bodyLimit_));
    }
    return 0;
  }

  HttpDeadlines& deadlines_;
  std::uint64_t bodyLimit_;
  HttpResponse response_;
  bool headersComplete_ = false;
  std::size_t expectedLength_ = 0;
  bool connected_ = false;
  bool checksAddresses_;
  std::string refusedAddress_;  // the last address refused, if any
  std::exception_ptr failure_;
};

// What stays the same from one transfer to the next is set once per
// handle; curl_easy_reset would only have it set again.
void configureOnce(HttpSession& session) {
  if (session.configured) return;
  CurlEasy& easy = session.easy;
  easy.setOption(CURLOPT_HTTPGET, 1L);
  easy.setOption(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  easy.setOption(CURLOPT_PROTOCOLS_STR, "http,https");
  easy.setOption(CURLOPT_NOSIGNAL, 1L);
  easy.setOption(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  // One read takes in a page of a few hundred kilobytes whole.
  easy.setOption(CURLOPT_BUFFERSIZE, 256L * 1024);
  easy.setOption(CURLOPT_WRITEFUNCTION, &TransferState::onBody);
  easy.setOption(CURLOPT_HEADERFUNCTION, &TransferState::onHeader);
  easy.setOption(CURLOPT_SOCKOPTFUNCTION, &TransferState::onSocketOption);
  easy.setOption(CURLOPT_PREREQFUNCTION, &TransferState::onConnected);
  easy.setOption(CURLOPT_OPENSOCKETFUNCTION, &TransferState::onOpenSocket);
  decodeContentEncodings(easy);
  session.configured = true;
}

void configure(HttpSession& session, const std::string& url, const std::vector<std::string>& headerLines,
               TransferState& state, const HttpDeadlines& deadlines, std::uint64_t bodyLimit,
               const std::optional<PublicRoute>& route) {
  configureOnce(session);
  CurlEasy& easy = session.easy;
  const HttpTimeouts& timeouts = deadlines.timeouts();
  easy.clearErrorDetail();
  easy.setOption(CURLOPT_URL, url.c_str());
  easy.setOption(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(std::min<std::uint64_t>(bodyLimit, INT64_MAX)));
  easy.setHeaders(headerLines);
  applyExtraAuthority(easy);
  if (route) {
    // The route decided here is the one libcurl takes: the proxy as given,
    // or explicitly none, and no exemptions of its own.
    easy.setOption(CURLOPT_PROXY, route->proxy ? route->proxy->c_str() : "");
    easy.setOption(CURLOPT_NOPROXY, "");
  }

  // libcurl's own timers are only a backstop, so that a stuck transfer ends
  // even if the loop below never wakes for it. They run on libcurl's clock
  // from libcurl's own start, which can be a fraction of a millisecond ahead
  // of ours; set at our limits they would end some exchanges just before
  // the caller's time-out. The margin makes our deadlines, on the caller's
  // clock, the ones that fire.
  const auto remaining = deadlines.remainingTotal(Clock::now());
  const auto backstop = [](std::chrono::milliseconds limit) {
    return static_cast<long>((limit + kBackstopMargin).count());
  };
  long connectBackstop = remaining ? backstop(*remaining) : 0L;
  if (timeouts.resolve.count() > 0 && timeouts.connect.count() > 0) {
    connectBackstop = backstop(timeouts.resolve + timeouts.connect);
  }
  easy.setOption(CURLOPT_CONNECTTIMEOUT_MS, connectBackstop);
  easy.setOption(CURLOPT_TIMEOUT_MS, remaining ? backstop(*remaining) : 0L);

  // The callbacks' state is this transfer's own.
  easy.setOption(CURLOPT_WRITEDATA, &state);
  easy.setOption(CURLOPT_HEADERDATA, &state);
  easy.setOption(CURLOPT_SOCKOPTDATA, &state);
  easy.setOption(CURLOPT_PREREQDATA, &state);
  easy.setOption(CURLOPT_OPENSOCKETDATA, &state);
}

short pollEvents(int curlInterest) {
  short events = 0;
  if (curlInterest & CURL_POLL_IN) events |= POLLIN;
  if (curlInterest & CURL_POLL_OUT) events |= POLLOUT;
  return events;
}

int curlEvents(short pollResult) {
  int events = 0;
  if (pollResult & (POLLIN | POLLHUP)) events |= CURL_CSELECT_IN;
  if (pollResult & POLLOUT) events |= CURL_CSELECT_OUT;
  if (pollResult & (POLLERR | POLLNVAL)) events |= CURL_CSELECT_ERR;
  return events;
}

// How long to wait for sockets: until libcurl's timer or our next deadline,
// whichever comes first, rounded up so the wait never ends just before it.
// Never longer than a second, so that a transfer with no limit and no timer
// of libcurl's cannot wait for ever on sockets that never become ready.
int waitMilliseconds(const CurlMulti& multi, const HttpDeadlines& deadlines, Clock::time_point now) {
  constexpr std::chrono::milliseconds kLongestWait{1000};
  Clock::time_point wake = now + kLongestWait;
  if (const auto due = multi.timerDue(); due && *due < wake) wake = *due;
  if (const auto deadline = deadlines.nextDeadline(now); deadline && *deadline < wake) wake = *deadline;
  if (wake <= now) return 0;
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wake - now).count());
}

// Waits on libcurl's sockets once and lets it act on what happened.
void driveOnce(CurlMulti& multi, HttpDeadlines& deadlines) {
  std::vector<pollfd> entries;
  for (const auto& [socket, interest] : multi.watchedSockets()) entries.push_back({socket, pollEvents(interest), 0});
  const int ready = ::poll(entries.data(), entries.size(), waitMilliseconds(multi, deadlines, Clock::now()));
  if (ready < 0) {
    if (errno == EINTR) return;
    throw AutomationError::systemCall("poll", errno, automation::code::kHttpInternalError);
  }
  const auto now = Clock::now();
  for (const pollfd& entry : entries) {
    if (entry.revents == 0) continue;
    // Readable means bytes (or the end of the stream) have reached us,
    // before libcurl sees a whole header line of them.
    if (entry.revents & POLLIN) deadlines.bytesArrived(now);
    multi.act(entry.fd, curlEvents(entry.revents));
  }
  if (const auto due = multi.timerDue(); due && *due <= Clock::now()) multi.act(CURL_SOCKET_TIMEOUT, 0);
}

CURLcode runToCompletion(CurlMulti& multi, CurlEasy& easy, HttpDeadlines& deadlines, TransferState& state) {
  multi.act(CURL_SOCKET_TIMEOUT, 0);
  for (;;) {
    state.noteProgress(multi);
    if (const auto result = multi.takeResult(easy.get())) return *result;
    if (auto timeout = deadlines.expired(Clock::now())) throw std::move(*timeout);
    driveOnce(multi, deadlines);
  }
}

}  // namespace

TransferResult transferOnce(HttpSession& session, const std::string& url, const std::vector<std::string>& headerLines,
                            HttpDeadlines& deadlines, std::uint64_t bodyLimit,
                            const std::optional<PublicRoute>& route) {
  TransferState state(deadlines, bodyLimit, route && !route->proxy);
  configure(session, url, headerLines, state, deadlines, bodyLimit, route);
  deadlines.beginRequest(Clock::now());
  CURLcode result;
  {
    CurlMulti::Attachment attachment(session.multi, session.easy);
    result = runToCompletion(session.multi, session.easy, deadlines, state);
  }
  state.rethrowFailure();
  if (result == CURLE_OPERATION_TIMEDOUT) throw deadlines.timeoutError();
  if (result == CURLE_FILESIZE_EXCEEDED) throw bodyTooLarge(bodyLimit);
  // libcurl gives up on a header line or a header block over its limit
  // with CURLE_OUT_OF_MEMORY, before the line reaches us.
  if (result == CURLE_OUT_OF_MEMORY && !state.headersComplete()) throw headerTooLarge();
  if (result == CURLE_COULDNT_CONNECT && !state.refusedAddress().empty()) {
    throw refusedAddress(url, state.refusedAddress());
  }
  if (result != CURLE_OK) throw transferFailure(result, session.easy.errorDetail(result));

  TransferResult transfer{std::move(state.response()), std::nullopt};
  // A small body in a reservation made for the cap: copying it is cheap.
  std::string& body = transfer.response.body;
  if (body.capacity() > 2 * body.size() + 4096) body.shrink_to_fit();
  transfer.response.status = static_cast<int>(session.easy.info<long>(CURLINFO_RESPONSE_CODE));
  transfer.response.finalUrl = session.easy.textInfo(CURLINFO_EFFECTIVE_URL).value_or(url);
  transfer.redirectUrl = session.easy.textInfo(CURLINFO_REDIRECT_URL);
  return transfer;
}

}  // namespace tevrak::platform::internal
