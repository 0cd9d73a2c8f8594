/*
 * Turns audits and their partners into rows of the history's tables and back. Writing puts in the
 * audit's row first, then a row for each partner under the new id, and last the counts; reading
 * fetches the audit and then its partners by position. Lists inside a record are kept as JSON text
 * in one column, and absent values as NULL. No transaction is opened here, so a caller that needs
 * all of the rows or none must hold one around the insert.
 */
#include "audit_rows.h"

#include <nlohmann/json.hpp>

#include "automation/json_text.h"
#include "sqlite_database.h"
#include "sqlite_statement.h"

namespace tevrak::history::internal {

namespace {

// These words are stored in the database, so changing one would make existing rows read back
// differently. NotReached leaves the switch for the return at the end, which also gives the
// function a result on every path.
const char* coverageName(Coverage coverage) {
  switch (coverage) {
    case Coverage::Checked:
      return "checked";
    case Coverage::Ignored:
      return "ignored";
    case Coverage::NotReached:
      break;
  }
  return "not-reached";
}

// The reverse of coverageName(). An unknown word reads as Checked, just as "checked" does, so a
// new coverage needs its word in both functions.
Coverage coverageNamed(const std::string& name) {
  if (name == "ignored") return Coverage::Ignored;
  if (name == "not-reached") return Coverage::NotReached;
  return Coverage::Checked;
}

std::string failuresJson(const std::vector<CallFailureRecord>& failures) {
  // Most partners have none; this spares a JSON document per row.
  if (failures.empty()) return "[]";
  nlohmann::json json = nlohmann::json::array();
  for (const CallFailureRecord& failure : failures) {
    json.push_back({{"method", failure.method}, {"code", failure.code}, {"description", failure.description}});
  }
  return automation::jsonText(json);
}

// Reads what failuresJson() wrote. Parsing is told not to throw: broken text gives a value that is
// no array, and so an empty list. Entries that are no objects are skipped, and a missing key
// becomes an empty string.
std::vector<CallFailureRecord> failuresFromJson(const std::string& text) {
  std::vector<CallFailureRecord> failures;
  // The text written for an empty list, recognised without parsing.
  if (text == "[]") return failures;
  const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_array()) return failures;
  for (const nlohmann::json& item : json) {
    if (!item.is_object()) continue;
    failures.push_back({item.value("method", ""), item.value("code", ""), item.value("description", "")});
  }
  return failures;
}

std::string redirectsJson(const std::vector<RedirectRecord>& redirects) {
  if (redirects.empty()) return "[]";
  nlohmann::json json = nlohmann::json::array();
  for (const RedirectRecord& hop : redirects) json.push_back({{"status", hop.status}, {"address", hop.address}});
  return automation::jsonText(json);
}

std::vector<RedirectRecord> redirectsFromJson(const std::string& text) {
  std::vector<RedirectRecord> redirects;
  if (text == "[]") return redirects;
  const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_array()) return redirects;
  for (const nlohmann::json& item : json) {
    if (!item.is_object()) continue;
    // Fetched as a JSON value first, so that its type can be checked. A status that is missing or
    // no integer becomes 0 and the hop is kept: {"address": "x"} gives status 0 and address x.
    const nlohmann::json status = item.value("status", nlohmann::json());
    redirects.push_back({status.is_number_integer() ? status.get<std::int64_t>() : 0, item.value("address", "")});
  }
  return redirects;
}

std::string namesJson(const std::vector<std::string>& names) {
  if (names.empty()) return "[]";
  return automation::jsonText(nlohmann::json(names));
}

// Keeps the order and drops entries that are no strings: ["a", 7, "b"] gives a and b.
std::vector<std::string> namesFromJson(const std::string& text) {
  std::vector<std::string> names;
  if (text == "[]") return names;
  const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_array()) return names;
  for (const nlohmann::json& item : json) {
    if (item.is_string()) names.push_back(item.get<std::string>());
  }
  return names;
}

// Keeps the three states apart in an integer column: absent is NULL, false is 0 and true is 1.
std::optional<std::int64_t> optionalFlag(const std::optional<bool>& flag) {
  if (!flag) return std::nullopt;
  return *flag ? 1 : 0;
}

// The order matters: partnerFromRow() reads these columns by their place, counted from 0, so
// position is 0 and ledger_findings is 23. A new column goes at the end, with its own index there.
constexpr const char* kPartnerColumns =
    "position, host, address, anchor_text, coverage, verdict, outcome, http_status, failure, milliseconds,"
    " back_link, back_link_anchor, nofollow, outbound_links, baidu, kz, guge, pr, failures, failing_since_ms,"
    " failure_code, redirects, back_link_text, ledger_findings";

// The same columns in the same order with audit_id in front. Parameters count from 1, so a column
// written as ?n is read back at n - 2: host is ?3 here and 1 in partnerFromRow().
constexpr const char* kInsertPartner =
    "INSERT INTO partners (audit_id, position, host, address, anchor_text, coverage, verdict, outcome,"
    " http_status, failure, milliseconds, back_link, back_link_anchor, nofollow, outbound_links,"
    " baidu, kz, guge, pr, failures, failing_since_ms, failure_code, redirects, back_link_text, ledger_findings)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21,"
    " ?22, ?23, ?24, ?25)";

void insertPartner(SqliteStatement& insert, std::int64_t auditId, const PartnerRecord& partner) {
  // The statement is used again for the next partner, and SQLite takes no new bindings on one that
  // has run until it is reset. All 25 parameters are bound each time, so no value of the partner
  // before can stay behind.
  insert.reset();
  insert.bind(1, auditId)
      .bind(2, std::int64_t{partner.position})
      .bind(3, partner.host)
      .bind(4, partner.address)
      .bind(5, partner.anchorText)
      .bind(6, coverageName(partner.coverage))
      .bind(7, partner.verdict)
      .bind(8, partner.outcome)
      .bind(9, partner.httpStatus)
      .bind(10, partner.failure)
      .bind(11, partner.milliseconds)
      .bind(12, optionalFlag(partner.backLink))
      .bind(13, std::int64_t{partner.backLinkAnchor ? 1 : 0})
      .bind(14, partner.nofollow)
      .bind(15, partner.outboundLinks)
      .bind(16, partner.baidu)
      .bind(17, partner.kz)
      .bind(18, partner.guge)
      .bind(19, partner.pr)
      .bind(20, failuresJson(partner.failures))
      .bind(21, partner.failingSince)
      .bind(22, partner.failureCode)
      .bind(23, redirectsJson(partner.redirects))
      .bind(24, partner.backLinkText)
      .bind(25, namesJson(partner.ledgerFindings));
  insert.run();
}

// Expects a row selected with kPartnerColumns, after step() has returned true.
PartnerRecord partnerFromRow(const SqliteStatement& row) {
  PartnerRecord partner;
  partner.position = static_cast<int>(row.integer(0));
  partner.host = row.text(1);
  partner.address = row.text(2);
  partner.anchorText = row.text(3);
  partner.coverage = coverageNamed(row.text(4));
  partner.verdict = row.text(5);
  partner.outcome = row.text(6);
  partner.httpStatus = row.optionalInteger(7);
  partner.failure = row.optionalText(8);
  partner.milliseconds = row.integer(9);
  // NULL leaves the link back unknown; only a stored number makes it true or false.
  if (const auto flag = row.optionalInteger(10)) partner.backLink = *flag != 0;
  partner.backLinkAnchor = row.integer(11) != 0;
  partner.nofollow = row.optionalText(12);
  partner.outboundLinks = row.optionalInteger(13);
  partner.baidu = row.optionalText(14);
  partner.kz = row.optionalText(15);
  partner.guge = row.optionalText(16);
  partner.pr = row.optionalText(17);
  partner.failures = failuresFromJson(row.text(18));
  partner.failingSince = row.optionalInteger(19);
  partner.failureCode = row.optionalText(20);
  partner.redirects = redirectsFromJson(row.text(21));
  partner.backLinkText = row.optionalText(22);
  partner.ledgerFindings = namesFromJson(row.text(23));
  return partner;
}

}  // namespace

std::int64_t insertAuditRows(SqliteDatabase& database, const AuditRecord& audit, const AuditTally& tally,
                             std::int64_t changeCount) {
  SqliteStatement insertAudit(database,
                              "INSERT INTO audits (domain, started_ms, ended_ms, options, version, interrupted,"
                              " ledger_dropped) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  // ledgerDropped is bound as NULL when there is no list and as "[]" when the list is empty, so
  // loadAuditRow() can tell the two apart.
  insertAudit.bind(1, audit.domain)
      .bind(2, audit.started)
      .bind(3, audit.ended)
      .bind(4, audit.options)
      .bind(5, audit.version)
      .bind(6, std::int64_t{audit.interrupted ? 1 : 0})
      .bind(7, audit.ledgerDropped ? std::optional<std::string>(namesJson(*audit.ledgerDropped)) : std::nullopt);
  insertAudit.run();
  // Asked for straight after the insert, while the audit is the connection's latest row; the
  // partners need this id.
  const std::int64_t id = database.lastInsertRowId();
  // Prepared once and run for each partner.
  SqliteStatement insert(database, kInsertPartner);
  for (const PartnerRecord& partner : audit.partners) insertPartner(insert, id, partner);
  // The INSERT above leaves out the count columns; they are filled here.
  updateCounts(database, id, tally, changeCount);
  return id;
}

// Gives nullopt when there is no audit of this id. An audit without partners is still found, with
// an empty list.
std::optional<AuditRecord> loadAuditRow(SqliteDatabase& database, std::int64_t id) {
  SqliteStatement audit(database,
                        "SELECT domain, started_ms, ended_ms, options, version, interrupted, ledger_dropped FROM audits"
                        " WHERE id = ?1");
  audit.bind(1, id);
  if (!audit.step()) return std::nullopt;
  AuditRecord record;
  record.id = id;
  record.domain = audit.text(0);
  record.started = audit.integer(1);
  record.ended = audit.integer(2);
  record.options = audit.text(3);
  record.version = audit.text(4);
  record.interrupted = audit.integer(5) != 0;
  if (const auto dropped = audit.optionalText(6)) record.ledgerDropped = namesFromJson(*dropped);
  // Ordered by position, so the partners come back in the order of the audit's list whatever order
  // they were written in.
  SqliteStatement partners(
      database, std::string("SELECT ") + kPartnerColumns + " FROM partners WHERE audit_id = ?1 ORDER BY position");
  partners.bind(1, id);
  while (partners.step()) record.partners.push_back(partnerFromRow(partners));
  return record;
}

// Gives nullopt when the audit did not list the host.
std::optional<PartnerRecord> loadPartnerRow(SqliteDatabase& database, std::int64_t auditId, const std::string& host) {
  SqliteStatement partner(
      database, std::string("SELECT ") + kPartnerColumns + " FROM partners WHERE audit_id = ?1 AND host = ?2");
  partner.bind(1, auditId).bind(2, host);
  if (!partner.step()) return std::nullopt;
  return partnerFromRow(partner);
}

// Overwrites the five counts of one audit with what the caller worked out; they are not compared
// with the partner rows. An id that does not exist matches no row, so nothing changes.
void updateCounts(SqliteDatabase& database, std::int64_t id, const AuditTally& tally, std::int64_t changeCount) {
  SqliteStatement update(database,
                         "UPDATE audits SET partner_count = ?2, linking_back = ?3, nofollow_count = ?4,"
                         " failed_count = ?5, change_count = ?6 WHERE id = ?1");
  update.bind(1, id)
      .bind(2, tally.partners)
      .bind(3, tally.linkingBack)
      .bind(4, tally.nofollow)
      .bind(5, tally.failed)
      .bind(6, changeCount);
  update.run();
}

}  // namespace tevrak::history::internal
