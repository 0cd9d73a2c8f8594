// EventStream: Server-Sent Events on a streamed answer. The audit's hooks
// call it from its worker threads, one write at a time as the engine
// promises, while any worker may ask whether the client is still there;
// one lock keeps the library's sink to one caller at a time.
#pragma once

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "automation/mutex.h"

namespace tevrak::web {

// "event: NAME\ndata: JSON\n\n", the JSON on one line, broken UTF-8
// replaced.
std::string serverSentEvent(std::string_view name, const nlohmann::json& data);

class EventStream {
 public:
  explicit EventStream(httplib::DataSink& sink) noexcept : sink_(sink) {}

  // False once the client has gone (this write or an earlier one failed).
  bool send(std::string_view name, const nlohmann::json& data);
  // Whether the client has gone: a write failed, or the connection is
  // closed.
  bool departed();
  // Ends the answer; false when the client has gone, which the content
  // provider answers to drop the connection.
  bool finish();

 private:
  httplib::DataSink& sink_ GUARDED_BY(mutex_);
  automation::Mutex mutex_;
  bool gone_ GUARDED_BY(mutex_) = false;
};

}  // namespace tevrak::web
