/*
 * Turns recorded audits into terminal text and JSON. The text functions speak the process's
 * language; partnerJson, behind both the single audit and the timeline, switches to English for
 * its cause sentence. To reuse the wording of the audit's own reports, fetchOf rebuilds a
 * PageFetch from the stored record, and causeSentence and redirectNote work on that. A partner's
 * coverage decides how much is shown: one that was ignored or not reached gets a nearly blank
 * table row, and null for its verdict and failure in JSON.
 */
#include "report/history_report.h"

#include <charconv>

#include "audit/partner_verdict.h"
#include "report/audit_cells.h"
#include "report/cause_sentence.h"
#include "report/change_report.h"
#include "report/change_words.h"
#include "report/report_dates.h"
#include "report/report_language.h"
#include "report/terminal_table.h"

namespace tevrak::report {

using audit::verdictNamed;

namespace {

using history::AuditListing;
using history::PartnerMoment;
using history::PartnerRecord;
using Json = nlohmann::json;

// An absent value becomes null instead of dropping its key, so readers of the JSON find the same
// keys in each partner's object.
template <typename T>
Json optionalJson(const std::optional<T>& value) {
  // Both arms are spelled as Json because the conditional operator needs a common type.
  return value ? Json(*value) : Json(nullptr);
}

// Only an absent text is replaced; a recorded empty string stays empty.
std::string textOr(const std::optional<std::string>& value, const char* missing) { return value ? *value : missing; }

// A recorded 0 prints as "0"; "-" means that no number was recorded.
std::string numberOr(const std::optional<std::int64_t>& value) { return value ? std::to_string(*value) : "-"; }

// These names go into the JSON and are therefore not translated. NotReached leaves the switch for
// the final return, which gives the function a result on every path.
const char* coverageName(history::Coverage coverage) {
  switch (coverage) {
    case history::Coverage::Checked:
      return "checked";
    case history::Coverage::Ignored:
      return "ignored";
    case history::Coverage::NotReached:
      break;
  }
  return "not-reached";
}

// The order of the tests matters. An unknown back link gives "?" whatever the verdict, and the two
// special verdicts come before yes and no. A partner with backLink false and verdict "text-only"
// thus shows "text", not "no".
std::string backCell(const PartnerRecord& partner) {
  if (!partner.backLink) return "?";
  if (partner.verdict == "script-only") return trIn("back link", "script");
  if (partner.verdict == "text-only") return trIn("back link", "text");
  return *partner.backLink ? tr("yes") : tr("no");
}

// The fetch as the history recorded it, for the words the audit's reports
// give it.
audit::PageFetch fetchOf(const PartnerRecord& partner) {
  audit::PageFetch fetch;
  // The two failure names are matched exactly; any other recorded name is treated as a page.
  fetch.outcome = partner.outcome == "request-failed" ? audit::FetchOutcome::RequestFailed
                  : partner.outcome == "undecodable"  ? audit::FetchOutcome::Undecodable
                                                      : audit::FetchOutcome::Page;
  if (partner.httpStatus) fetch.httpStatus = static_cast<int>(*partner.httpStatus);
  fetch.failure = partner.failure;
  if (partner.failureCode) {
    automation::HResult code = 0;
    const std::string& text = *partner.failureCode;
    // std::from_chars does not accept a "0x" prefix even in base 16, so it is stepped over: "0x1f"
    // is read from "1f" and gives 31.
    const char* digits = text.data() + (text.starts_with("0x") ? 2 : 0);
    const auto [end, error] = std::from_chars(digits, text.data() + text.size(), code, 16);
    // The code is taken only if the whole text was read. "1fz" stops before the z, and a number
    // too large for the type reports an error; in both cases failureCode stays unset.
    if (error == std::errc() && end == text.data() + text.size()) fetch.failureCode = code;
  }
  for (const history::RedirectRecord& hop : partner.redirects) {
    fetch.redirects.push_back({static_cast<int>(hop.status), hop.address});
  }
  return fetch;
}

// "2024-06-01", "none" for Baidu's "no snapshot", "refused", "error".
std::string snapshotText(const PartnerRecord& partner) { return snapshotCell(partner.kz); }

// A recorded nofollow text wins over everything else. "follow" needs a back link that is known,
// present and an anchor; an unknown back link counts as absent here and gives "-".
std::string relCell(const PartnerRecord& partner) {
  if (partner.nofollow) return *partner.nofollow;
  return partner.backLink.value_or(false) && partner.backLinkAnchor ? "follow" : "-";
}

// Partners that were not checked return early, before a fetch is rebuilt from their record. For
// the others the parts are joined with "; " in the order failing since, cause, redirects, and an
// absent part leaves no separator. The result is empty when there is nothing to tell.
std::string noteCell(const PartnerMoment& moment) {
  const PartnerRecord& partner = moment.partner;
  if (partner.coverage == history::Coverage::Ignored) return tr("ignored");
  if (partner.coverage == history::Coverage::NotReached) return tr("not reached (the audit was stopped)");
  const audit::PageFetch fetch = fetchOf(partner);
  std::string note = causeSentence(fetch, partner.address);
  if (const std::string redirects = redirectNote(fetch, partner.address); !redirects.empty()) {
    note += (note.empty() ? "" : "; ") + redirects;
  }
  // The comparison is strict, so a failure that began with this very audit gets no "failing
  // since". The part goes in front of the note because it is added last.
  if (partner.failingSince && partner.failingSince < moment.started) {
    note = fill(tr("failing since %1"), {dateOf(*partner.failingSince)}) + (note.empty() ? "" : "; " + note);
  }
  return note;
}

// The verdict's words, from the name the history keeps.
std::string verdictWords(const std::string& name) {
  // A name without a known verdict is shown as recorded.
  const auto verdict = verdictNamed(name);
  return verdict ? verdictLabel(*verdict) : name;
}

// Gives the part of a partner's object that both callers share. recordToJson adds the host to it,
// and timelineToJson adds the audit's id and start.
Json partnerJson(const PartnerRecord& partner) {
  // Has to stand before causeSentence, whose words would otherwise follow the process's language.
  // It lasts until the function returns.
  const EnglishScope english;
  const audit::PageFetch fetch = fetchOf(partner);
  const std::string cause = causeSentence(fetch, partner.address);
  // Starting from an explicit array makes a partner without redirects give [], where a default
  // Json would give null. The errors below do the same.
  Json redirects = Json::array();
  for (const history::RedirectRecord& hop : partner.redirects) {
    redirects.push_back({{"status", hop.status}, {"address", hop.address}});
  }
  Json errors = Json::array();
  for (const history::CallFailureRecord& failure : partner.failures) {
    errors.push_back({{"method", failure.method}, {"code", failure.code}, {"description", failure.description}});
  }
  // nlohmann::json reads a braced list of pairs that each start with a string as an object. The
  // outer "kz" and "pr" hold what snapshotDate and prReading make of the stored answers, while
  // "answers" repeats the four answers as recorded. "detail" depends on the failure text: without
  // it the code is left out too, and with it the code may still be null.
  return {{"position", partner.position},
          {"address", partner.address},
          {"anchorText", partner.anchorText},
          {"coverage", coverageName(partner.coverage)},
          {"verdict", partner.coverage == history::Coverage::Checked ? Json(partner.verdict) : Json(nullptr)},
          {"fetch",
           {{"outcome", partner.outcome},
            {"httpStatus", optionalJson(partner.httpStatus)},
            {"failure", partner.coverage == history::Coverage::Checked && !cause.empty() ? Json(cause) : Json(nullptr)},
            {"detail", partner.failure ? Json{{"code", optionalJson(partner.failureCode)}, {"text", *partner.failure}}
                                       : Json(nullptr)},
            {"redirects", std::move(redirects)},
            {"milliseconds", partner.milliseconds}}},
          {"backLink", optionalJson(partner.backLink)},
          {"backLinkAnchor", partner.backLinkAnchor},
          {"nofollow", optionalJson(partner.nofollow)},
          {"outboundLinks", optionalJson(partner.outboundLinks)},
          {"baidu", optionalJson(partner.baidu)},
          {"kz", optionalJson(snapshotDate(partner.kz))},
          {"guge", optionalJson(partner.guge)},
          {"pr", optionalJson(prReading(partner.pr))},
          {"answers",
           {{"baidu", optionalJson(partner.baidu)},
            {"kz", optionalJson(partner.kz)},
            {"guge", optionalJson(partner.guge)},
            {"pr", optionalJson(partner.pr)}}},
          {"errors", std::move(errors)},
          {"failingSince", partner.failingSince ? Json(isoTimeOf(*partner.failingSince)) : Json(nullptr)}};
}

// Names an audit by id and start only, so that a diff does not carry the partners of both audits.
Json auditReference(const history::AuditRecord& audit) {
  return {{"id", audit.id}, {"started", isoTimeOf(audit.started)}};
}

// The result is already translated and serves as a value inside diffToText's own sentence.
std::string auditName(const history::AuditRecord& audit) {
  return fill(tr("audit %1 (%2)"), {std::to_string(audit.id), dateTimeOf(audit.started)});
}

}  // namespace

// Rows keep the order of the input, unlike the HTML table of the same audits, which reverses it.
// The cells of addRow must follow the order of the columns declared here.
std::string auditsToTable(const std::vector<AuditListing>& audits) {
  TerminalTable table({{tr("Audit"), Align::Right},
                       {tr("Date")},
                       {tr("Partners"), Align::Right},
                       {tr("Link back"), Align::Right},
                       {tr("Nofollow"), Align::Right},
                       {tr("Failed"), Align::Right},
                       {tr("Changes"), Align::Right},
                       {tr("Note")}});
  for (const AuditListing& audit : audits) {
    table.addRow({std::to_string(audit.id), dateTimeOf(audit.started), std::to_string(audit.tally.partners),
                  std::to_string(audit.tally.linkingBack), std::to_string(audit.tally.nofollow),
                  std::to_string(audit.tally.failed), std::to_string(audit.changes),
                  audit.interrupted ? tr("interrupted") : ""});
  }
  return table.render(Colour::Off);
}

// Counts stay JSON numbers, and a site without audits gives an empty array.
Json auditsToJson(const std::string& domain, const std::vector<AuditListing>& audits) {
  Json list = Json::array();
  for (const AuditListing& audit : audits) {
    list.push_back({{"id", audit.id},
                    {"started", isoTimeOf(audit.started)},
                    {"ended", isoTimeOf(audit.ended)},
                    {"interrupted", audit.interrupted},
                    {"partners", audit.tally.partners},
                    {"linkingBack", audit.tally.linkingBack},
                    {"nofollow", audit.tally.nofollow},
                    {"failed", audit.tally.failed},
                    {"changes", audit.changes}});
  }
  return {{"domain", domain}, {"audits", std::move(list)}};
}

Json recordToJson(const history::AuditRecord& audit) {
  Json partners = Json::array();
  for (const PartnerRecord& partner : audit.partners) {
    Json entry = partnerJson(partner);
    // partnerJson leaves the host out because a timeline names it once for all its entries; here
    // each partner has its own.
    entry["host"] = partner.host;
    partners.push_back(std::move(entry));
  }
  // The last argument turns exceptions off, so unreadable options give a discarded value instead
  // of throwing. That value is replaced with null below, and the rest of the record is still
  // delivered.
  Json options = Json::parse(audit.options, nullptr, false);
  return {{"id", audit.id},
          {"domain", audit.domain},
          {"started", isoTimeOf(audit.started)},
          {"ended", isoTimeOf(audit.ended)},
          {"interrupted", audit.interrupted},
          {"version", audit.version},
          {"options", options.is_discarded() ? Json(nullptr) : std::move(options)},
          {"partners", std::move(partners)}};
}

std::string timelineToTable(const std::vector<PartnerMoment>& timeline) {
  TerminalTable table({{tr("Audit"), Align::Right},
                       {tr("Date")},
                       {tr("Verdict")},
                       {"HTTP", Align::Right},
                       {tr("Back")},
                       {tr("Rel")},
                       {tr("Out"), Align::Right},
                       {tr("Baidu"), Align::Right},
                       {tr("Snapshot")},
                       {tr("Google"), Align::Right},
                       {tr("Note"), Align::Left, 48}});
  for (const PartnerMoment& moment : timeline) {
    const PartnerRecord& partner = moment.partner;
    if (partner.coverage != history::Coverage::Checked) {
      // An unchecked partner has no findings to show. The row still fills all eleven columns: id,
      // date, a dash for the verdict, seven blanks and the note that gives the reason.
      table.addRow({std::to_string(moment.auditId), dateTimeOf(moment.started), "-", "", "", "", "", "", "", "",
                    noteCell(moment)});
      continue;
    }
    // A missing Baidu or Google answer reads "error", while a missing HTTP status or outbound
    // count reads "-".
    table.addRow({std::to_string(moment.auditId), dateTimeOf(moment.started), verdictWords(partner.verdict),
                  numberOr(partner.httpStatus), backCell(partner), relCell(partner), numberOr(partner.outboundLinks),
                  textOr(partner.baidu, tr("error")), snapshotText(partner), textOr(partner.guge, tr("error")),
                  noteCell(moment)},
                 partner.failed() ? RowMark::Failure : RowMark::Plain);
  }
  return table.render(Colour::Off);
}

Json timelineToJson(const std::string& domain, const std::string& host, const std::vector<PartnerMoment>& timeline) {
  Json list = Json::array();
  for (const PartnerMoment& moment : timeline) {
    Json entry = partnerJson(moment.partner);
    // Each entry says which audit it comes from, since the timeline's domain and host stand only
    // once, at the top.
    entry["auditId"] = moment.auditId;
    entry["started"] = isoTimeOf(moment.started);
    list.push_back(std::move(entry));
  }
  return {{"domain", domain}, {"host", host}, {"timeline", std::move(list)}};
}

std::string diffToText(const history::AuditRecord& from, const history::AuditRecord& to,
                       const history::AuditChanges& changes) {
  const std::size_t count = changes.changes.size();
  // trn picks the singular or plural sentence by the count, and the count is passed again as text
  // for %1. With one change the line begins "1 change from"; with none, a separate sentence
  // without a colon is used.
  std::string text = count == 0 ? fill(tr("no changes from %1 to %2"), {auditName(from), auditName(to)}) + "\n"
                                : fill(trn("%1 change from %2 to %3:", "%1 changes from %2 to %3:", count),
                                       {std::to_string(count), auditName(from), auditName(to)}) +
                                      "\n";
  TerminalTable table({{tr("Change")}, {tr("What")}});
  for (const history::PartnerChange& change : changes.changes) {
    table.addRow({changeLabel(change.kind), changeSentenceText(change)});
  }
  // The table is appended only when it has rows; otherwise its bare headings would follow the "no
  // changes" sentence.
  if (count > 0) text += table.render(Colour::Off);
  return text;
}

// The domain is read from the later argument alone, so both audits have to belong to the same
// site.
Json diffToJson(const history::AuditRecord& from, const history::AuditRecord& to,
                const history::AuditChanges& changes) {
  Json list = Json::array();
  for (const history::PartnerChange& change : changes.changes) list.push_back(changeToJson(change));
  return {
      {"domain", to.domain}, {"from", auditReference(from)}, {"to", auditReference(to)}, {"changes", std::move(list)}};
}

}  // namespace tevrak::report
