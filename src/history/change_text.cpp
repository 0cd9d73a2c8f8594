/*
 * Puts times and changes into the words that the reports share. The texts build on each other:
 * changeSummary starts with changeHeadline, which dates the earlier audit with dateOf, and then
 * adds a changeSentence for each change up to its limit. changeCell gives just the short names.
 * Nothing is kept between calls.
 */
#include "history/change_text.h"

#include <ctime>

namespace tevrak::history {

namespace {

// Drops the milliseconds, then uses the reentrant localtime_r, which fills the caller's struct
// instead of a shared buffer.
std::string formatLocal(Milliseconds time, const char* format) {
  const std::time_t seconds = static_cast<std::time_t>(time / 1000);
  std::tm parts{};
  localtime_r(&seconds, &parts);
  char text[32];
  // strftime returns 0 when the text does not fit and leaves the buffer unspecified, so the string
  // is built from the returned size. The longer format here needs 16 characters.
  const std::size_t size = std::strftime(text, sizeof text, format, &parts);
  return std::string(text, size);
}

std::string fromTo(const PartnerChange& change) { return " from " + change.before + " to " + change.after; }

}  // namespace

std::string isoTimeOf(Milliseconds time) {
  const std::time_t seconds = static_cast<std::time_t>(time / 1000);
  std::tm parts{};
  // The Z in the format is plain text, so the parts must be UTC: 1'796'990'400'000 gives
  // 2026-12-11T12:00:00Z.
  gmtime_r(&seconds, &parts);
  char text[32];
  return std::string(text, std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts));
}

std::string dateOf(Milliseconds time) { return formatLocal(time, "%Y-%m-%d"); }
std::string dateTimeOf(Milliseconds time) { return formatLocal(time, "%Y-%m-%d %H:%M"); }

std::string changeSentence(const PartnerChange& change) {
  const std::string& host = change.host;
  switch (change.kind) {
    case ChangeKind::New: return host + " is new on the home page";
    case ChangeKind::Gone: return host + " is gone from the home page";
    case ChangeKind::Lost: return host + " lost the link back";
    case ChangeKind::Regained: return host + " links back again";
    // The after text ends the sentence as it stands, so it has to read as a word there, such as
    // nofollow.
    case ChangeKind::Nofollow: return host + " turned " + change.after;
    case ChangeKind::Followed: return host + " is followed again";
    case ChangeKind::Failed: return host + " newly failed";
    case ChangeKind::Recovered: return host + " answers again";
    case ChangeKind::Outbound: return host + "'s outbound links jumped" + fromTo(change);
    case ChangeKind::Baidu: return host + "'s Baidu count went" + fromTo(change);
    case ChangeKind::Google: return host + "'s Google count went" + fromTo(change);
    case ChangeKind::Stale: return host + "'s Baidu snapshot is older than seven days (" + change.after + ")";
  }
  return host;
}

std::string changeCell(const std::vector<const PartnerChange*>& changes) {
  std::string cell;
  for (const PartnerChange* change : changes) {
    if (!cell.empty()) cell += ", ";
    cell += changeName(change->kind);
  }
  return cell;
}

std::string changeHeadline(const AuditChanges& changes, const std::string& domain) {
  // Must come first, because the next line reads the earlier audit through since.
  if (!changes.since) return "the first audit of " + domain + " in the history";
  const std::string since = " since " + dateOf(changes.since->started);
  const std::size_t count = changes.changes.size();
  if (count == 0) return "no changes" + since;
  return std::to_string(count) + (count == 1 ? " change" : " changes") + since;
}

std::string changeSummary(const AuditChanges& changes, const std::string& domain, std::size_t limit) {
  std::string line = changeHeadline(changes, domain);
  const std::size_t count = changes.changes.size();
  for (std::size_t index = 0; index < count && index < limit; ++index) {
    line += index == 0 ? ": " : "; ";
    line += changeSentence(changes.changes[index]);
  }
  // With five changes and a limit of 2 the line ends in "; and 3 more"; with a limit of 0 no
  // sentence was added, so it ends in ": 5 more".
  if (count > limit) line += (limit == 0 ? ": " : "; and ") + std::to_string(count - limit) + " more";
  return line;
}

}  // namespace tevrak::history
