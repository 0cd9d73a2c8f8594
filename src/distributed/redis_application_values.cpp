/*
 * Keeps an application's named values in one Redis hash, so that processes using the same
 * application name share them. put writes each value as a small JSON document with its name, and
 * get and contents read it back through the same helpers. The lower-cased name is the hash field,
 * so names that differ only in ASCII case are one value. One connection serves the object, and
 * mutex_ is held around each command on it.
 */
#include "distributed/redis_application_values.h"

#include <cmath>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "automation/automation_error.h"
#include "automation/json_text.h"
#include "automation/variant_coerce.h"
#include "calljson/variant_json.h"

namespace tevrak::distributed {

using automation::AutomationError;
using automation::Variant;
using Json = nlohmann::json;

namespace {

// JSON has no NaN or infinity, which a page's arithmetic can well give.
Json valueJson(const Variant& value) {
  if (value.kind() == automation::VariantKind::Double && !std::isfinite(value.asDouble())) {
    const double number = value.asDouble();
    // For example, infinity is stored as {"number": "inf"}, which valueOf turns back.
    return Json{{"number", std::isnan(number) ? "nan" : number > 0 ? "inf" : "-inf"}};
  }
  return calljson::variantToJson(value);
}

Variant valueOf(const Json& json) {
  // Only an object with this single key is taken for a non-finite number; anything else goes to
  // variantFromJson. An unknown name throws, which readValue reports as a type mismatch.
  if (json.is_object() && json.size() == 1 && json.contains("number")) {
    const std::string name = json.at("number").get<std::string>();
    if (name == "nan") return Variant::number(std::numeric_limits<double>::quiet_NaN());
    if (name == "inf") return Variant::number(std::numeric_limits<double>::infinity());
    if (name == "-inf") return Variant::number(-std::numeric_limits<double>::infinity());
    throw std::invalid_argument("not a number");
  }
  return calljson::variantFromJson(json);
}

struct Named {
  std::string name;
  Variant value;
};

// What another process wrote may be anything: a value that cannot be read
// is an error of the one get that meets it.
Named readValue(std::string_view field, std::string_view text) {
  // Parsing without exceptions gives a discarded value for bad text, which is no object and so
  // fails below like the other unreadable values.
  const Json json = Json::parse(text, nullptr, false);
  try {
    if (!json.is_object()) throw std::invalid_argument("not an object");
    return {json.at("name").get<std::string>(), valueOf(json.at("value"))};
  } catch (const std::exception&) {
    throw AutomationError::withCode(automation::code::kTypeMismatch,
                                    "the application value " + std::string(field) + " in Redis cannot be read");
  }
}

}  // namespace

RedisApplicationValues::RedisApplicationValues(ConnectionOptions connection, const std::string& application)
    : connection_(std::make_unique<RedisConnection>(std::move(connection))),
      key_("tevrak:application:" + application) {}

Variant RedisApplicationValues::get(std::string_view name) {
  const std::string field = automation::toLowerAscii(name);
  const automation::MutexLock lock(mutex_);
  const RedisReply reply = connection_->command({"HGET", key_, field});
  // A name that is not in the hash reads as a default Variant, not as an error.
  if (reply.view().isNil()) return Variant();
  return readValue(field, reply.view().text()).value;
}

void RedisApplicationValues::put(std::string_view name, const Variant& value) {
  // The name is kept as written: "Visits" goes under the field "visits" with the name "Visits",
  // which contents gives back.
  const Json json{{"name", std::string(name)}, {"value", valueJson(value)}};
  const std::string text = automation::jsonText(json);
  const std::string field = automation::toLowerAscii(name);
  const automation::MutexLock lock(mutex_);
  connection_->command({"HSET", key_, field, text});
}

std::vector<std::pair<std::string, Variant>> RedisApplicationValues::contents() const {
  RedisReply reply(nullptr);
  {
    const automation::MutexLock lock(mutex_);
    reply = connection_->command({"HGETALL", key_});
  }
  std::map<std::string, std::pair<std::string, Variant>> sorted;
  // HGETALL answers with fields and values by turns, so the pairs start at even places; the map
  // puts them in order of the lower-cased field.
  for (std::size_t i = 0; i + 1 < reply.view().size(); i += 2) {
    const std::string field(reply.view()[i].text());
    try {
      Named named = readValue(field, reply.view()[i + 1].text());
      sorted[field] = {std::move(named.name), std::move(named.value)};
    } catch (const AutomationError&) {
      // A report lists what it can read.
    }
  }
  std::vector<std::pair<std::string, Variant>> result;
  for (auto& [field, entry] : sorted) result.push_back(std::move(entry));
  return result;
}

}  // namespace tevrak::distributed
