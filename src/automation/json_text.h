// jsonText: the one way this system writes a JSON document: text from the
// web that is not UTF-8 is replaced (U+FFFD), never thrown about, so that
// no page of a partner can stop a report, a task or an answer.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace tevrak::automation {

// indent -1 for one line, else spaces per level.
inline std::string jsonText(const nlohmann::json& json, int indent = -1) {
  return json.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace tevrak::automation
