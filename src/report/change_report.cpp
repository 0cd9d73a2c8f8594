/*
 * Turns an AuditChanges value into the terminal block, the change column, JSON and HTML. The
 * wording comes from change_words, and each output treats it in its own way: terminalSafe for the
 * terminal, escapeHtml for the page, plain string values in JSON. addChangesToJson builds its list
 * with changeToJson and marks the partners, and changeNotice reuses it on a document that has
 * none. The JSON texts are made under an EnglishScope, while the terminal and HTML texts follow
 * the language in force.
 */
#include "report/change_report.h"

#include "automation/html_escape.h"
#include "report/change_words.h"
#include "report/display_width.h"
#include "report/report_dates.h"
#include "report/report_language.h"

namespace tevrak::report {

using automation::escapeHtml;

using audit::PartnerLink;

namespace {

using history::AuditChanges;
using history::PartnerChange;

// More than this many changes in one line would push the table off the screen.
constexpr std::size_t kChangesInTheSummary = 3;

}  // namespace

nlohmann::json changeToJson(const PartnerChange& change) {
  // Has to be alive while the return value is built, because changeSentenceText is called inside
  // it.
  const EnglishScope english;
  return {{"kind", history::changeName(change.kind)},
          {"host", change.host},
          {"position", change.position},
          {"before", change.before},
          {"after", change.after},
          {"failingSince", change.failingSince ? nlohmann::json(isoTimeOf(*change.failingSince)) : nlohmann::json()},
          {"text", changeSentenceText(change)}};
}

const char* const kChangesStyle = R"css(
.changes { border: 1px solid #9a6700; border-radius: 6px; padding: .6em 1em; background: #fffdf5; }
.changes h2 { font-size: 1.1em; margin: 0 0 .4em 0; }
.changes ul { margin: 0; padding-left: 1.2em; }
.changes .kind { display: inline-block; min-width: 7.5em; font-weight: bold; color: #9a6700; }
.changes .kind.lost, .changes .kind.failed, .changes .kind.gone { color: #b3261e; }
)css";

std::string changeSummaryBlock(const AuditChanges& changes, const std::string& domain) {
  // terminalSafe runs over the finished line, so the host names inside the clauses are covered,
  // and the newline is added after it.
  return terminalSafe(changeSummaryText(changes, domain, kChangesInTheSummary)) + "\n";
}

// Joins the names from history::changeName with a literal comma, without a call to tr;
// changeLabels is the translated counterpart.
std::string changeCellOf(const AuditChanges& changes, const PartnerLink& link) {
  std::string cell;
  for (const PartnerChange* change : changes.of(link.host)) {
    if (!cell.empty()) cell += ", ";
    cell += history::changeName(change->kind);
  }
  return cell;
}

void addChangesToJson(nlohmann::json& audit, const AuditChanges& changes) {
  nlohmann::json list = nlohmann::json::array();
  for (const PartnerChange& change : changes.changes) list.push_back(changeToJson(change));
  // Stays JSON null when there is no earlier audit, so a reader can tell a first audit from one
  // without changes.
  nlohmann::json since;
  if (changes.since) since = {{"id", changes.since->id}, {"started", isoTimeOf(changes.since->started)}};
  audit["changes"] = {{"since", since}, {"list", std::move(list)}};
  // operator[] creates a missing "partners" as null, and a loop over null runs zero times.
  for (nlohmann::json& partner : audit["partners"]) {
    nlohmann::json kinds = nlohmann::json::array();
    for (const PartnerChange* change : changes.of(partner.value("host", ""))) {
      kinds.push_back(history::changeName(change->kind));
    }
    partner["changes"] = std::move(kinds);
  }
}

nlohmann::json changeNotice(const AuditChanges& changes, const std::string& domain) {
  const EnglishScope english;
  // With the number of changes as the limit, the summary lists them all and has no "more" at its
  // end.
  nlohmann::json notice = {{"domain", domain}, {"summary", changeSummaryText(changes, domain, changes.changes.size())}};
  addChangesToJson(notice, changes);
  // addChangesToJson leaves a null "partners" behind just by looking it up.
  notice.erase("partners");
  return notice;
}

std::string changesHtml(const AuditChanges& changes, const std::string& domain) {
  std::string html =
      "<section class=\"changes\" id=\"changes\">\n<h2>" + escapeHtml(changeHeadlineText(changes, domain)) + "</h2>\n";
  // Without changes the section holds the headline alone, with no empty list under it.
  if (!changes.changes.empty()) {
    html += "<ul>\n";
    for (const PartnerChange& change : changes.changes) {
      // The name doubles as a CSS class, by which kChangesStyle picks out lost, failed and gone;
      // the reader sees the translated label.
      const char* kind = history::changeName(change.kind);
      html += std::string("<li><span class=\"kind ") + kind + "\">" + escapeHtml(changeLabel(change.kind)) +
              "</span> " + escapeHtml(changeSentenceText(change)) + "</li>\n";
    }
    html += "</ul>\n";
  }
  return html + "</section>\n";
}

}  // namespace tevrak::report
