/*
 * Turns the findings of an audit into the words, numbers and dates that the reports print. Most
 * functions map one field of a PartnerResult to one cell and hold no state; the label functions
 * are the base on which verdictCell and noteOf build their longer texts. Answers of the search
 * calls arrive as raw strings, with "E" and "M" as special values, and are sorted out here before
 * they are shown. Phrases pass through tr, trIn and fill, so the output follows the report
 * language.
 */
#include "report/audit_cells.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "audit/partner_verdict.h"
#include "automation/automation_error.h"
#include "automation/variant_coerce.h"
#include "report/anchor_text.h"
#include "report/cause_sentence.h"
#include "report/report_language.h"

namespace tevrak::report {

using audit::AuditResult;
using audit::CallFailure;
using audit::FailureCause;
using audit::isSearchRefusal;
using audit::LinkSource;
using audit::localDay;
using audit::Mention;
using audit::PartnerLink;
using audit::PartnerResult;
using audit::readSnapshot;
using audit::snapshotAgeDays;
using audit::SnapshotReading;
using audit::Verdict;
using audit::VerdictRules;

namespace {

// The baidu and kz answers both count as Baidu, so a partner refused on both names it once. With
// Baidu and Google refused, the names are joined as "Baidu and Google" before they go into the
// sentence.
std::string refusalNote(const PartnerResult& partner) {
  std::vector<std::string> engines;
  if (isSearchRefusal(partner.baidu) || isSearchRefusal(partner.kz)) engines.push_back(tr("Baidu"));
  if (isSearchRefusal(partner.guge)) engines.push_back(tr("Google"));
  std::string names;
  for (const std::string& engine : engines) names += (names.empty() ? "" : tr(" and ")) + engine;
  return fill(tr("%1 gave no answer (a verification page or a failed query): raise --pace"), {names});
}

// Two marks name a place that speaks for the whole page, the robots meta or the response header.
// Any other mark is taken as the rel value of the link itself and quoted.
std::string nofollowNote(const std::string& mark) {
  if (mark == "meta robots") return tr("the page's robots meta says nofollow");
  if (mark == "X-Robots-Tag") return tr("the server's X-Robots-Tag header says nofollow");
  return fill(tr("the link back is marked rel=\"%1\""), {mark});
}

// A call that raised, in words; its code and text are in the JSON report.
std::string callFailureNote(const std::string& method) {
  if (method == "baidu") return tr("the Baidu count could not be read");
  if (method == "kz") return tr("the Baidu snapshot could not be read");
  if (method == "guge") return tr("the Google count could not be read");
  if (method == "pr") return tr("the PR badge could not be read");
  if (method == "RegExp.Test") return tr("your domain cannot be used as a search pattern");
  return fill(tr("%1 could not be read"), {method});
}

// Uses the machine's time zone. strftime returns 0 when the text does not fit in the buffer, and
// the result is then an empty string, which auditTimeIso allows for.
std::string formatLocal(const AuditResult& audit, const char* format) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(audit.startedAt);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  char text[64];
  const std::size_t length = std::strftime(text, sizeof text, format, &local);
  return std::string(text, length);
}

}  // namespace

// The switch has no default, so a compiler can warn when a new verdict lacks a case. Ok leaves the
// switch for the shared return, and so would a value without a case: it would read "ok".
std::string verdictLabel(Verdict verdict) {
  switch (verdict) {
    case Verdict::Failed:
      return tr("failed");
    case Verdict::NoBackLink:
      return tr("no link back");
    case Verdict::TextOnly:
      return tr("text only");
    case Verdict::ScriptOnly:
      return tr("script only");
    case Verdict::Nofollow:
      return tr("nofollow");
    case Verdict::LinkFarm:
      return tr("link farm");
    case Verdict::StaleSnapshot:
      return tr("stale snapshot");
    case Verdict::SearchRefused:
      return tr("search refused");
    case Verdict::Ok:
      break;
  }
  return tr("ok");
}

// Farm limit and snapshot age come from the rules passed in, so the legend quotes the thresholds
// of that audit and not fixed numbers.
std::string verdictMeaning(Verdict verdict, const VerdictRules& rules) {
  switch (verdict) {
    case Verdict::Failed:
      return tr(
          "the partner page did not answer with a page (refused, time-out, reset, DNS, TLS, an HTTP error, "
          "a charset no decoder knows)");
    case Verdict::NoBackLink:
      return tr("the partner page does not hold your domain");
    case Verdict::TextOnly:
      return tr(
          "your domain is only written in the page's text (or a comment), with no link to it: no link at "
          "all for spiders");
    case Verdict::ScriptOnly:
      return tr(
          "your domain is in the page, but no anchor links to it: a link written by script, which spiders "
          "do not follow");
    case Verdict::Nofollow:
      return tr(
          "the link back is marked nofollow, sponsored or ugc, or the page forbids following links, or "
          "robots.txt forbids the page to Baiduspider or Googlebot");
    case Verdict::LinkFarm:
      return fill(tr("the partner page gives out more than %1 links, so each is worth little"),
                  {std::to_string(rules.farmLimit)});
    case Verdict::StaleSnapshot:
      return fill(tr("Baidu's latest snapshot is older than %1 days"), {std::to_string(rules.staleDays)});
    case Verdict::SearchRefused:
      return tr("a search engine answered with a verification page or failed: raise --pace and audit again");
    case Verdict::Ok:
      break;
  }
  return tr("a followed link back, and nothing else to report");
}

// Hands the fetch to causeWords along with the cause, since details such as the HTTP status are
// not in the cause itself. The overload below has no fetch to ask and can only say "HTTP".
std::string causeLabel(const PartnerResult& partner) {
  if (!partner.cause) return "";
  return causeWords(*partner.cause, partner.fetch);
}

std::string causeLabel(FailureCause cause) {
  switch (cause) {
    case FailureCause::Refused:
      return tr("refused");
    case FailureCause::TimeOut:
      return tr("time-out");
    case FailureCause::Reset:
      return tr("reset");
    case FailureCause::Dns:
      return tr("DNS");
    case FailureCause::Tls:
      return tr("TLS");
    case FailureCause::HttpStatus:
      return "HTTP";
    case FailureCause::Undecodable:
      return tr("undecodable charset");
    case FailureCause::Oversize:
      return tr("too large");
    case FailureCause::Other:
      break;
  }
  return tr("error");
}

// A failure without a known cause falls back to the bare label. The colon is part of the
// translated pattern, so a language can bring its own punctuation.
std::string verdictCell(const PartnerResult& partner) {
  if (partner.verdict == Verdict::Failed && partner.cause) {
    return fill(tr("%1: %2"), {verdictLabel(partner.verdict), causeLabel(partner)});
  }
  return verdictLabel(partner.verdict);
}

// Three states come first to last: no finding at all, the domain found without an anchor, then a
// plain yes or no. In the second state, a mention other than Script reads "text".
std::string backLinkCell(const PartnerResult& partner) {
  if (!partner.backLink) return "?";
  if (*partner.backLink && !partner.backLinkAnchor) {
    return partner.mention == Mention::Script ? trIn("back link", "script") : trIn("back link", "text");
  }
  return *partner.backLink ? tr("yes") : tr("no");
}

bool linksBackByAnchor(const PartnerResult& partner) {
  return partner.backLink.value_or(false) && partner.backLinkAnchor;
}

// The nofollow mark is tested before the anchor, so it is shown even when the page has no
// back-link anchor; "follow" needs an anchor and no mark.
std::string relCell(const PartnerResult& partner) {
  if (partner.nofollow) return *partner.nofollow;
  return partner.backLinkAnchor ? "follow" : "-";
}

std::string outboundCell(const PartnerResult& partner) {
  return partner.outboundLinks ? std::to_string(*partner.outboundLinks) : "-";
}

// The special answers must be caught first, because whatever is left is returned as the count
// without a check. trIn gives a context so that this "refused" can be translated apart from the
// refused connection in causeLabel.
std::string countCell(const std::optional<std::string>& answer) {
  if (!answer || *answer == "E") return tr("error");
  if (*answer == "M" || *answer == "not much request") return trIn("search engine", "refused");
  return *answer;
}

// Errors and refusals are handled before readSnapshot gets the text. An answer that it reads
// neither as a date nor as "no snapshot" is shown as it came.
std::string snapshotCell(const std::optional<std::string>& kz) {
  if (!kz || *kz == "E") return tr("error");
  if (*kz == "M") return trIn("search engine", "refused");
  const SnapshotReading reading = readSnapshot(kz);
  if (reading.kind == SnapshotReading::Kind::None) return tr("none");
  if (reading.kind == SnapshotReading::Kind::Date) return isoDate(reading.date);
  return *kz;
}

std::optional<std::string> snapshotDate(const std::optional<std::string>& kz) {
  const SnapshotReading reading = readSnapshot(kz);
  if (reading.kind != SnapshotReading::Kind::Date) return std::nullopt;
  return isoDate(reading.date);
}

// Years of four digits give ten characters, which with the closing null fit the buffer; snprintf
// would cut a longer text and not overrun it.
std::string isoDate(std::chrono::sys_days day) {
  const std::chrono::year_month_day date(day);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()));
  return text;
}

std::string statusCell(const PartnerResult& partner) {
  return partner.fetch.httpStatus ? std::to_string(*partner.fetch.httpStatus) : "-";
}

// The unit changes at exactly 1000 ms: 999 gives "999 ms", 1000 gives "1.00 s" and 2310 gives
// "2.31 s".
std::string durationCell(std::chrono::milliseconds duration) {
  if (duration < std::chrono::seconds(1)) return std::to_string(duration.count()) + " ms";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", static_cast<double>(duration.count()) / 1000.0);
  return text;
}

std::string partnerCell(const PartnerLink& link) {
  std::string text = link.address;
  // The scheme is compared without regard to case, while the rest of the address keeps its own. An
  // https address keeps its scheme, which sets it apart in the reports.
  if (automation::toLowerAscii(text.substr(0, 7)) == "http://") text.erase(0, 7);
  // The slash goes only if it is the first one as well as the last: "a.cn/" becomes "a.cn", but
  // "a.cn/x/" stays whole because its path matters.
  if (text.ends_with('/') && text.find('/') == text.size() - 1) text.pop_back();
  return text;
}

std::string anchorCell(const PartnerLink& link) {
  const std::string text = decodedText(link.anchorText);
  // The set holds the space and the two bytes of a UTF-8 no-break space, so an anchor of nothing
  // but "&nbsp;" counts as empty too. This has to follow the decoding, which turns the reference
  // into those bytes.
  return text.find_first_not_of(" \xC2\xA0") == std::string::npos ? tr("(image)") : text;
}

// Collects remarks in a fixed order: the reason for the verdict, robots.txt, redirects, a retry,
// an https source, then failed calls. The add helper puts the separator before each remark but the
// first, so a partner without remarks gives an empty string.
std::string noteOf(const PartnerResult& partner, const AuditResult& audit) {
  std::string note;
  const auto add = [&](const std::string& text) {
    if (!note.empty()) note += tr("; ");
    note += text;
  };
  switch (partner.verdict) {
    case Verdict::Failed:
      add(causeSentence(partner.fetch, partner.link.address));
      break;
    case Verdict::TextOnly:
      add(tr("the domain is only written in the page's text, with no link to it"));
      break;
    case Verdict::ScriptOnly:
      add(tr("the link back is written by a script, which spiders do not run"));
      break;
    case Verdict::Nofollow:
      // A page can have this verdict without a mark, when robots.txt is the reason; the remark on
      // robotsForbids further down then explains it.
      if (partner.nofollow) add(nofollowNote(*partner.nofollow));
      break;
    case Verdict::LinkFarm:
      add(fill(tr("%1 outbound links, more than %2"),
               {std::to_string(partner.outboundLinks.value_or(0)), std::to_string(audit.rules.farmLimit)}));
      break;
    // The age is counted up to the local day on which the audit started, not to today, so a report
    // written later from the same result gives the same number.
    case Verdict::StaleSnapshot:
      add(fill(tr("the snapshot is %1 days old"),
               {std::to_string(snapshotAgeDays(partner.kz, localDay(audit.startedAt)).value_or(0))}));
      break;
    case Verdict::SearchRefused:
      add(refusalNote(partner));
      break;
    case Verdict::NoBackLink:
    case Verdict::Ok:
      break;
  }
  // Stands outside the switch because it applies under other verdicts too: a link farm that
  // robots.txt closes to a crawler gets both remarks.
  if (!partner.robotsForbids.empty()) {
    std::string crawlers;
    for (const std::string& crawler : partner.robotsForbids)
      crawlers += (crawlers.empty() ? "" : tr(" and ")) + crawler;
    add(fill(tr("robots.txt forbids the page to %1"), {crawlers}));
  }
  if (const std::string redirects = redirectNote(partner.fetch, partner.link.address); !redirects.empty())
    add(redirects);
  if (partner.retried) add(tr("after a retry"));
  if (partner.link.source == LinkSource::Https) add(tr("an https link, found beside getLinks"));
  for (const CallFailure& failure : partner.failures) {
    // The fetch's own failure is already said.
    if (failure.method == "getHTML2" || failure.method == "OnStartPage" || failure.method == "check") continue;
    add(callFailureNote(failure.method));
  }
  return note;
}

// Takes what lies between the first src=" and the next double quote. Quotes inside the address are
// written as "&quot;" and so do not end it early; they are restored afterwards. An attribute in
// single quotes or without a closing quote gives nullopt.
std::optional<std::string> badgeAddress(const std::string& badgeFrame) {
  constexpr std::string_view kSource = "src=\"";
  const std::size_t start = badgeFrame.find(kSource);
  if (start == std::string::npos) return std::nullopt;
  const std::size_t begin = start + kSource.size();
  const std::size_t end = badgeFrame.find('"', begin);
  if (end == std::string::npos) return std::nullopt;
  return automation::replaceAll(badgeFrame.substr(begin, end - begin), "&quot;", "\"");
}

std::optional<std::string> prReading(const std::optional<std::string>& pr) {
  if (!pr) return std::nullopt;
  // One or two digits are a value and are returned as they are. Other answers go to badgeAddress,
  // which finds no src in "E" or an empty string and gives nullopt.
  if (!pr->empty() && pr->size() <= 2 && pr->find_first_not_of("0123456789") == std::string::npos) return *pr;
  return badgeAddress(*pr);
}

std::string auditTimeCell(const AuditResult& audit) { return formatLocal(audit, "%Y-%m-%d %H:%M:%S %z"); }

std::string auditTimeIso(const AuditResult& audit) {
  std::string text = formatLocal(audit, "%Y-%m-%dT%H:%M:%S%z");
  // The length test keeps size() - 2 from wrapping around when formatLocal returned an empty
  // string.
  if (text.size() >= 5) text.insert(text.size() - 2, ":");  // +0800 becomes +08:00
  return text;
}

// The pointers refer into audit.partners, so the audit must outlive the rows and its vector must
// not change meanwhile. Sorting goes by the numeric order of the Verdict enumerators, so moving
// one there reorders the reports; the stable sort keeps page order within a verdict.
std::vector<const PartnerResult*> orderedPartners(const AuditResult& audit, RowOrder order) {
  std::vector<const PartnerResult*> rows;
  for (const PartnerResult& partner : audit.partners) rows.push_back(&partner);
  if (order == RowOrder::Verdict) {
    std::stable_sort(rows.begin(), rows.end(),
                     [](const PartnerResult* a, const PartnerResult* b) { return a->verdict < b->verdict; });
  }
  return rows;
}

// Positions count from 1, hence the subtraction: 10 gives 9 / 10 + 1 = 1 and 11 gives 10 / 10 + 1
// = 2. Zero and negative positions fall into the first block.
int linkBlockOf(int index) { return index <= 0 ? 1 : (index - 1) / 10 + 1; }

std::string linkBlockLabel(int block) {
  return fill(tr("links %1"), {std::to_string((block - 1) * 10 + 1) + "–" + std::to_string(block * 10)});
}

}  // namespace tevrak::report
