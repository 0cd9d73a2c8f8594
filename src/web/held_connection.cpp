#include "web/held_connection.h"

#include <algorithm>
#include <cstring>

namespace tevrak::web {

namespace {
constexpr std::string_view kHeadEnd = "\r\n\r\n";
}

std::size_t HeldConnection::take(char* out, std::size_t size) noexcept {
  const std::size_t count = std::min(size, buffer_.size() - taken_);
  std::memcpy(out, buffer_.data() + taken_, count);
  taken_ += count;
  scanned_ = scanned_ > count ? scanned_ - count : 0;
  // Drop what was taken once it is most of the buffer, so a connection
  // that carries many requests does not keep them all.
  if (taken_ == buffer_.size()) {
    buffer_.clear();
    taken_ = 0;
  } else if (taken_ > 4096 && taken_ > buffer_.size() / 2) {
    buffer_.erase(0, taken_);
    taken_ = 0;
  }
  return count;
}

std::optional<std::size_t> HeldConnection::headEnd() noexcept {
  const std::string_view bytes = unread();
  const std::size_t from = scanned_ > kHeadEnd.size() - 1 ? scanned_ - (kHeadEnd.size() - 1) : 0;
  const std::size_t at = bytes.find(kHeadEnd, from);
  if (at == std::string_view::npos) {
    scanned_ = bytes.size();
    return std::nullopt;
  }
  scanned_ = at;
  return at + kHeadEnd.size();
}

}  // namespace tevrak::web
