/*
 * Turns the fields of a partner's result into short plain texts, with a placeholder where a value
 * is missing. The texts are not escaped for any format, so a caller that writes markup has to do
 * that itself. noteOf gathers the remarks of several checks into one line, and badgeAddress digs
 * an address out of a piece of markup.
 */
#include "audit/report/audit_cells.h"

#include <cstdio>

#include "automation/variant_coerce.h"

namespace tevrak::audit::report {

std::string backLinkCell(const PartnerResult& partner) {
  if (!partner.backLink) return "?";
  return *partner.backLink ? "yes" : "no";
}

std::string relCell(const PartnerResult& partner) {
  if (partner.nofollow) return *partner.nofollow;
  return partner.backLinkAnchor ? "follow" : "-";
}

std::string outboundCell(const PartnerResult& partner) {
  return partner.outboundLinks ? std::to_string(*partner.outboundLinks) : "-";
}

// Only a call that raised shows as "error"; answers such as "M" or "E" pass through as they are.
std::string metricCell(const std::optional<std::string>& answer) { return answer ? *answer : "error"; }

std::string statusCell(const PartnerResult& partner) {
  return partner.fetch.httpStatus ? std::to_string(*partner.fetch.httpStatus) : "-";
}

std::string durationCell(std::chrono::milliseconds duration) {
  // 999 ms stays in milliseconds, while 1000 ms becomes "1.00 s".
  if (duration < std::chrono::seconds(1)) return std::to_string(duration.count()) + " ms";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", static_cast<double>(duration.count()) / 1000.0);
  return text;
}

std::string noteOf(const PartnerResult& partner) {
  std::string note;
  // Puts the separator before every remark but the first, so the order of the calls below is the
  // order in the note.
  const auto add = [&](const std::string& text) {
    if (!note.empty()) note += "; ";
    note += text;
  };
  const PageFetch& fetch = partner.fetch;
  if (fetch.outcome == FetchOutcome::RequestFailed) add("fetch failed: " + fetch.failure.value_or(""));
  if (fetch.outcome == FetchOutcome::Undecodable) add("page not decoded: " + fetch.failure.value_or(""));
  if (fetch.outcome == FetchOutcome::Page && fetch.httpStatus != 200) add("HTTP status " + statusCell(partner));
  if (verdictOf(partner) == PartnerVerdict::Unlinked) add("the domain is in the page, but no anchor links to it");
  for (const CallFailure& failure : partner.failures) {
    // The fetch's own failure is already said.
    if (failure.method == "getHTML2" || failure.method == "OnStartPage" || failure.method == "check") continue;
    add(failure.method + ": error " + automation::formatCode(failure.code) + " " + failure.description);
  }
  return note;
}

std::optional<std::string> badgeAddress(const std::string& badgeFrame) {
  constexpr std::string_view kSource = "src=\"";
  const std::size_t start = badgeFrame.find(kSource);
  if (start == std::string::npos) return std::nullopt;
  const std::size_t begin = start + kSource.size();
  // The search starts behind the opening quote, or it would find that one and give an empty
  // address.
  const std::size_t end = badgeFrame.find('"', begin);
  if (end == std::string::npos) return std::nullopt;
  // Undone only after the cut: a quote inside the address is written as &quot; and so cannot be
  // taken for the closing one.
  return automation::replaceAll(badgeFrame.substr(begin, end - begin), "&quot;", "\"");
}

}  // namespace tevrak::audit::report
