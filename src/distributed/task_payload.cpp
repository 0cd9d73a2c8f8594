/*
 * Turns tasks and their results into JSON text and back. The encoders write a version, an id and
 * the fields of whichever alternative the variant holds. The decoders check size and shape, refuse
 * a newer version, then choose the alternative by the "kind" field of a task or by which key a
 * result has. Each nested part has a pair of helpers, one writing and one reading, which must
 * agree on key names. Decoding runs inside guarded, so a missing or mistyped field reaches the
 * caller as an AutomationError.
 */
#include "distributed/task_payload.h"

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <type_traits>
#include <utility>

#include "automation/automation_error.h"
#include "automation/json_text.h"

namespace tevrak::distributed {

using automation::AutomationError;
using Json = nlohmann::json;

using audit::CallFailure;
using audit::FetchOutcome;
using audit::LinkSource;
using audit::MetricAnswer;
using audit::MetricTask;
using audit::PageAnswer;
using audit::PageTask;
using audit::PartnerLink;

namespace {

// Payloads come from whoever can write to the Redis server: nothing in
// them is trusted to have the expected shape.
constexpr std::size_t kLongestPayload = 8u << 20;

// The size is checked before any parsing work is done; the limit is 8 MiB. With exceptions turned
// off by the last argument, unparsable text gives a discarded value, which is not an object and so
// fails the same check as an array or a bare number.
Json parse(std::string_view text, const char* what) {
  if (text.size() > kLongestPayload) throw AutomationError::invalidArgument(std::string(what) + " is too long");
  Json json = Json::parse(text, nullptr, false);
  if (!json.is_object()) throw AutomationError::invalidArgument(std::string(what) + " is not a JSON object");
  return json;
}

// A whole number must be one, and fit: converting 1e21 or 2.5 to an int
// is undefined, not an error.
template <typename T>
T valueOf(const Json& value, const char* name) {
  // bool counts as an integral type in C++, so it is excluded here and left to get, which accepts
  // only true and false.
  if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
    // Unsigned is asked first because is_number_integer is also true for unsigned values, and one
    // above the int64 maximum would turn negative through the signed branch. For a 32-bit int,
    // 3000000000 is out of range and refused; so is -1 read as unsigned. 2.5 and "7" are not
    // integers and end at false.
    const bool fits = value.is_number_unsigned()  ? std::in_range<T>(value.get<std::uint64_t>())
                      : value.is_number_integer() ? std::in_range<T>(value.get<std::int64_t>())
                                                  : false;
    if (!fits) throw AutomationError::invalidArgument(std::string(name) + " is not a whole number in range");
  }
  // A value of the wrong JSON type makes get throw nlohmann's own error, which guarded converts.
  return value.get<T>();
}

// For fields that must be there: at throws on a missing key, and a null fails the conversion.
template <typename T>
T read(const Json& object, const char* name) {
  return valueOf<T>(object.at(name), name);
}

// A missing key and a null both mean no value. A value that is present but of the wrong type or
// range still throws, so a damaged field is not taken for an absent one.
template <typename T>
std::optional<T> readOptional(const Json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end() || found->is_null()) return std::nullopt;
  return valueOf<T>(*found, name);
}

// Writes an empty optional as null instead of leaving the key out; readOptional turns it back into
// no value.
template <typename T>
Json optionalJson(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

Json linkJson(const PartnerLink& link) {
  return {{"index", link.index},
          {"address", link.address},
          {"anchorText", link.anchorText},
          {"host", link.host},
          {"source", link.source == LinkSource::Https ? "https" : "getLinks"}};
}

// Reads what linkJson writes. Every field is required, so a link with one missing fails the whole
// task.
PartnerLink linkOf(const Json& json) {
  PartnerLink link;
  link.index = read<int>(json, "index");
  link.address = read<std::string>(json, "address");
  link.anchorText = read<std::string>(json, "anchorText");
  link.host = read<std::string>(json, "host");
  // Any name but "https" reads as GetLinks; unlike fetch outcomes and mentions, an unknown source
  // is not refused.
  link.source = read<std::string>(json, "source") == "https" ? LinkSource::Https : LinkSource::GetLinks;
  return link;
}

Json failureJson(const CallFailure& failure) {
  return {{"method", failure.method}, {"code", failure.code}, {"description", failure.description}};
}

CallFailure failureOf(const Json& json) {
  return {read<std::string>(json, "method"), read<automation::HResult>(json, "code"),
          read<std::string>(json, "description")};
}

Json failuresJson(const std::vector<CallFailure>& failures) {
  Json array = Json::array();
  for (const CallFailure& failure : failures) array.push_back(failureJson(failure));
  return array;
}

// Takes the object that holds the "failures" array, not the array itself, so one helper serves
// both a page answer and each of its judgments.
std::vector<CallFailure> failuresOf(const Json& json) {
  std::vector<CallFailure> failures;
  for (const Json& failure : json.at("failures")) failures.push_back(failureOf(failure));
  return failures;
}

// These names are part of the payload format. A new outcome needs its name here and in
// outcomeNamed, or the reading side refuses the result.
const char* outcomeName(FetchOutcome outcome) {
  switch (outcome) {
    case FetchOutcome::Page:
      return "page";
    case FetchOutcome::RequestFailed:
      return "request-failed";
    case FetchOutcome::Undecodable:
      return "undecodable";
  }
  return "page";
}

// An unknown name is an error, not a default, so a result cannot pass for a fetched page by
// accident.
FetchOutcome outcomeNamed(const std::string& name) {
  if (name == "page") return FetchOutcome::Page;
  if (name == "request-failed") return FetchOutcome::RequestFailed;
  if (name == "undecodable") return FetchOutcome::Undecodable;
  throw AutomationError::invalidArgument("a result names no known fetch outcome");
}

const char* mentionName(audit::Mention mention) {
  switch (mention) {
    case audit::Mention::Script:
      return "script";
    case audit::Mention::Text:
      return "text";
    case audit::Mention::None:
      break;
  }
  return "none";
}

// "none" is spelled out in the payload, which keeps a page without a mention apart from a name
// this program does not know.
audit::Mention mentionNamed(const std::string& name) {
  if (name == "script") return audit::Mention::Script;
  if (name == "text") return audit::Mention::Text;
  if (name == "none") return audit::Mention::None;
  throw AutomationError::invalidArgument("a result names no known mention");
}

Json redirectsJson(const std::vector<audit::RedirectHop>& hops) {
  Json array = Json::array();
  for (const audit::RedirectHop& hop : hops) array.push_back({{"status", hop.status}, {"address", hop.address}});
  return array;
}

// The hops keep the order of the array, so the redirect chain reads back in the order it was
// written.
std::vector<audit::RedirectHop> redirectsOf(const Json& json) {
  std::vector<audit::RedirectHop> hops;
  for (const Json& hop : json.at("redirects")) {
    hops.push_back({read<int>(hop, "status"), read<std::string>(hop, "address")});
  }
  return hops;
}

// Some keys differ from the field names: "anchor" holds backLinkAnchor, "anchorText" holds
// backLinkText and "status" holds httpStatus. pageAnswerOf has to use the same keys, so change the
// two together.
Json pageAnswerJson(const PageAnswer& answer) {
  Json judgments = Json::array();
  for (const audit::BackLinkJudgment& judgment : answer.judgments) {
    judgments.push_back({{"backLink", optionalJson(judgment.backLink)},
                         {"anchor", judgment.backLinkAnchor},
                         {"anchorText", optionalJson(judgment.backLinkText)},
                         {"mention", mentionName(judgment.mention)},
                         {"nofollow", optionalJson(judgment.nofollow)},
                         {"failures", failuresJson(judgment.failures)}});
  }
  return {{"fetch",
           {{"outcome", outcomeName(answer.fetch.outcome)},
            {"status", optionalJson(answer.fetch.httpStatus)},
            {"failure", optionalJson(answer.fetch.failure)},
            {"failureCode", optionalJson(answer.fetch.failureCode)},
            {"redirects", redirectsJson(answer.fetch.redirects)},
            {"robotsTag", answer.fetch.robotsTag},
            {"elapsedMs", answer.fetch.elapsed.count()}}},
          {"retried", answer.retried},
          {"outboundLinks", optionalJson(answer.outboundLinks)},
          {"robotsForbids", answer.robotsForbids},
          {"failures", failuresJson(answer.failures)},
          {"judgments", std::move(judgments)},
          {"notRun", answer.notRun}};
}

// Mirrors pageAnswerJson field by field. Fields read with readOptional may be null or missing; the
// rest are required, and one bad judgment rejects the whole answer.
PageAnswer pageAnswerOf(const Json& json) {
  PageAnswer answer;
  const Json& fetch = json.at("fetch");
  answer.fetch.outcome = outcomeNamed(read<std::string>(fetch, "outcome"));
  answer.fetch.httpStatus = readOptional<int>(fetch, "status");
  answer.fetch.failure = readOptional<std::string>(fetch, "failure");
  answer.fetch.failureCode = readOptional<automation::HResult>(fetch, "failureCode");
  answer.fetch.redirects = redirectsOf(fetch);
  answer.fetch.robotsTag = read<std::string>(fetch, "robotsTag");
  // The count is read as whole milliseconds, so 1500 becomes one and a half seconds.
  answer.fetch.elapsed = std::chrono::milliseconds(read<std::int64_t>(fetch, "elapsedMs"));
  answer.retried = read<bool>(json, "retried");
  answer.outboundLinks = readOptional<std::size_t>(json, "outboundLinks");
  // A list skips the integer check in valueOf; get itself throws if an element is not a string.
  answer.robotsForbids = read<std::vector<std::string>>(json, "robotsForbids");
  answer.failures = failuresOf(json);
  for (const Json& item : json.at("judgments")) {
    audit::BackLinkJudgment judgment;
    // Null, false and true stay three separate answers: no value here is not the same as a back
    // link found missing.
    judgment.backLink = readOptional<bool>(item, "backLink");
    judgment.backLinkAnchor = read<bool>(item, "anchor");
    judgment.backLinkText = readOptional<std::string>(item, "anchorText");
    judgment.mention = mentionNamed(read<std::string>(item, "mention"));
    judgment.nofollow = readOptional<std::string>(item, "nofollow");
    judgment.failures = failuresOf(item);
    answer.judgments.push_back(std::move(judgment));
  }
  answer.notRun = read<bool>(json, "notRun");
  return answer;
}

// The value and the failure are written independently, each null when it is not set.
Json metricAnswerJson(const MetricAnswer& answer) {
  return {{"value", optionalJson(answer.value)},
          {"failure", answer.failure ? failureJson(*answer.failure) : Json(nullptr)},
          {"notRun", answer.notRun}};
}

MetricAnswer metricAnswerOf(const Json& json) {
  MetricAnswer answer;
  answer.value = readOptional<std::string>(json, "value");
  // The failure is an object that failureOf takes apart, so the missing-or-null test of
  // readOptional is made by hand here.
  if (const auto found = json.find("failure"); found != json.end() && !found->is_null()) {
    answer.failure = failureOf(*found);
  }
  answer.notRun = read<bool>(json, "notRun");
  return answer;
}

// Every read of a payload's fields, with nlohmann's own errors turned into
// the one error type.
template <typename Function>
auto guarded(const char* what, Function function) {
  // Only nlohmann's exceptions are caught. An AutomationError thrown inside, such as the one for a
  // wrong version, passes through with its own message.
  try {
    return function();
  } catch (const Json::exception& error) {
    throw AutomationError::invalidArgument(std::string(what) + " is malformed: " + error.what());
  }
}

}  // namespace

// Writes the settings first, then the fields of the one task the envelope holds, marked by "kind".
// A further task type would need a branch here and a matching kind in decodeTask.
std::string encodeTask(const TaskEnvelope& envelope) {
  Json json{{"v", kPayloadVersion}, {"run", envelope.run}, {"id", envelope.id}};
  json["paceMs"] = envelope.settings.pace.count();
  json["pacePerWorker"] = envelope.settings.pacePerWorker;
  json["serviceJobs"] = envelope.settings.serviceJobs;
  // Null stands for a limit that is not set, and decodeTask then leaves the setting as it was
  // constructed.
  json["timeoutMs"] =
      envelope.settings.longestTimeout ? Json(envelope.settings.longestTimeout->count()) : Json(nullptr);
  json["maxPageBytes"] = envelope.settings.maxPageBytes ? Json(*envelope.settings.maxPageBytes) : Json(nullptr);
  if (const auto* page = std::get_if<PageTask>(&envelope.task)) {
    json["kind"] = "page";
    json["link"] = linkJson(page->link);
    json["domains"] = page->domains;
    json["retry"] = {
        {"retries", page->retry.retries}, {"pauseMs", page->retry.pause.count()}, {"userAgent", page->retry.userAgent}};
  } else {
    const auto& metric = std::get<MetricTask>(envelope.task);
    json["kind"] = "metric";
    // The method travels by name, which metricMethodNamed must be able to turn back into the same
    // method.
    json["method"] = audit::methodName(metric.method);
    json["host"] = metric.host;
  }
  return automation::jsonText(json);
}

// Makes no version check, so a task too new for decodeTask can still be tied to its run and id.
// That works only as long as "v", "run" and "id" keep their names and types in later versions.
TaskHeader readTaskHeader(std::string_view text) {
  return guarded("a task", [&] {
    const Json json = parse(text, "a task");
    return TaskHeader{read<int>(json, "v"), read<std::string>(json, "run"), read<std::string>(json, "id")};
  });
}

TaskEnvelope decodeTask(std::string_view text) {
  return guarded("a task", [&] {
    const Json json = parse(text, "a task");
    // The version is checked before the other fields are read, since a newer task may have a
    // different shape. An older version is let through, which is why some fields below have
    // fallbacks.
    const int version = read<int>(json, "v");
    if (version > kPayloadVersion) {
      throw AutomationError::invalidArgument("the task is of version " + std::to_string(version) +
                                             ", newer than this worker's " + std::to_string(kPayloadVersion) +
                                             ": upgrade the worker");
    }
    TaskEnvelope envelope;
    envelope.run = read<std::string>(json, "run");
    envelope.id = read<std::string>(json, "id");
    envelope.settings.pace = std::chrono::milliseconds(read<std::int64_t>(json, "paceMs"));
    envelope.settings.pacePerWorker = read<bool>(json, "pacePerWorker");
    // Tasks from before the bound travelled keep the default.
    envelope.settings.serviceJobs =
        std::max(1u, readOptional<unsigned>(json, "serviceJobs").value_or(audit::kDefaultServiceJobs));
    if (const auto timeout = readOptional<std::int64_t>(json, "timeoutMs")) {
      envelope.settings.longestTimeout = std::chrono::milliseconds(*timeout);
    }
    // Tasks of an older runner carry none: the worker's own limit then.
    if (json.contains("maxPageBytes"))
      envelope.settings.maxPageBytes = readOptional<std::uint64_t>(json, "maxPageBytes");
    const std::string kind = read<std::string>(json, "kind");
    if (kind == "page") {
      PageTask page;
      page.link = linkOf(json.at("link"));
      page.domains = read<std::vector<std::string>>(json, "domains");
      const Json& retry = json.at("retry");
      // The payload's wishes are capped: 50 retries become 5, a pause of 60000 ms becomes 10000
      // and one of -5 becomes 0. Negative retries do not reach the cap, as read refuses them for
      // an unsigned type.
      page.retry.retries = std::min(read<unsigned>(retry, "retries"), 5u);
      page.retry.pause =
          std::chrono::milliseconds(std::clamp<std::int64_t>(read<std::int64_t>(retry, "pauseMs"), 0, 10000));
      page.retry.userAgent = read<std::string>(retry, "userAgent");
      envelope.task = std::move(page);
    } else if (kind == "metric") {
      // The lookup gives nothing for an unknown name, so it has to be tested before the method is
      // used.
      const auto method = audit::metricMethodNamed(read<std::string>(json, "method"));
      if (!method) throw AutomationError::invalidArgument("a task names no known metric method");
      envelope.task = MetricTask{*method, read<std::string>(json, "host")};
    } else {
      throw AutomationError::invalidArgument("a task of unknown kind");
    }
    return envelope;
  });
}

// A result has no "kind" field: the one key among "page", "metric" and "failure" that is written
// tells decodeResult what it holds.
std::string encodeResult(const TaskResult& result) {
  Json json{{"v", kPayloadVersion}, {"task", result.id}};
  if (const auto* page = std::get_if<PageAnswer>(&result.outcome)) {
    json["page"] = pageAnswerJson(*page);
  } else if (const auto* metric = std::get_if<MetricAnswer>(&result.outcome)) {
    json["metric"] = metricAnswerJson(*metric);
  } else {
    // Reached when the task gave no answer of either sort, only a failed call.
    json["failure"] = failureJson(std::get<CallFailure>(result.outcome));
  }
  return automation::jsonText(json);
}

TaskResult decodeResult(std::string_view text) {
  return guarded("a result", [&] {
    const Json json = parse(text, "a result");
    const int version = read<int>(json, "v");
    // The same rule as for tasks: an equal or older version is read, a newer one refused.
    if (version > kPayloadVersion) {
      throw AutomationError::invalidArgument("a result of version " + std::to_string(version) +
                                             " is newer than this program's " + std::to_string(kPayloadVersion));
    }
    TaskResult result;
    result.id = read<std::string>(json, "task");
    // The keys are tried in order, so "page" wins if several are present. With none of the three,
    // at throws on the missing "failure" and the caller sees a malformed result.
    if (json.contains("page")) {
      result.outcome = pageAnswerOf(json.at("page"));
    } else if (json.contains("metric")) {
      result.outcome = metricAnswerOf(json.at("metric"));
    } else {
      result.outcome = failureOf(json.at("failure"));
    }
    return result;
  });
}

}  // namespace tevrak::distributed
