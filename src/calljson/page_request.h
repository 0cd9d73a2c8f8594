// The page document of `tevrak page`: the application store's starting
// values, whether the object is bound, and the calls with their arguments.
//   {"application": {"bdkzurl": 1}, "bound": true,
//    "calls": [{"method": "kz", "args": ["a.com", null]}]}
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "automation/variant.h"

namespace tevrak::calljson {

struct PageRequest {
  nlohmann::json application = nlohmann::json::object();
  bool bound = true;
  struct Call {
    std::string method;
    std::vector<automation::Variant> arguments;
  };
  std::vector<Call> calls;
};

// Throws std::invalid_argument, naming the field, for any JSON that is not
// a page document.
PageRequest parsePageRequest(const nlohmann::json& json);

}  // namespace tevrak::calljson
