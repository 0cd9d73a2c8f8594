/*
 * Formats Server-Sent Events and writes them to the library's sink, remembering a departed client
 * so that later calls leave the sink alone.
 */
#include "web/event_stream.h"

#include "automation/json_text.h"

namespace tevrak::web {

std::string serverSentEvent(std::string_view name, const nlohmann::json& data) {
  std::string text = "event: ";
  text += name;
  text += "\ndata: ";
  // dump() escapes line breaks, so the data stays one line of the stream.
  text += automation::jsonText(data);
  text += "\n\n";
  return text;
}

bool EventStream::send(std::string_view name, const nlohmann::json& data) {
  // Formatted before taking the lock, which then covers only the sink and the flag.
  const std::string text = serverSentEvent(name, data);
  automation::MutexLock guard(mutex_);
  // Once gone_ is set it stays set, and the failed sink is not written again.
  if (!gone_ && !sink_.write(text.data(), text.size())) gone_ = true;
  return !gone_;
}

bool EventStream::departed() {
  automation::MutexLock guard(mutex_);
  if (!gone_ && !sink_.is_writable()) gone_ = true;
  return gone_;
}

bool EventStream::finish() {
  automation::MutexLock guard(mutex_);
  if (gone_) return false;
  sink_.done();
  return true;
}

}  // namespace tevrak::web
