// The changes since the last audit in each report: the block above the
// terminal table and its change column, the JSON fields, the CSV column
// and the section that leads the HTML page. Host names come from the web,
// so each form escapes them its own way.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "audit/audit_result.h"
#include "history/audit_changes.h"

namespace tevrak::report {

// The summary line for a terminal, at most a few changes long, made
// terminal-safe, ending in "\n".
std::string changeSummaryBlock(const history::AuditChanges& changes, const std::string& domain);

// The partner's changes as a cell: "lost", "nofollow, baidu"; empty
// without changes (a partner that failed in both audits among them).
std::string changeCellOf(const history::AuditChanges& changes, const audit::PartnerLink& link);

// One change: its kind, host, position, before, after, failingSince and text.
nlohmann::json changeToJson(const history::PartnerChange& change);

// Adds "changes" to an audit's JSON document (since which audit, and every
// change with its kind, host, position, before, after and failingSince) and
// "changes" (the kind names) to each of its partners.
void addChangesToJson(nlohmann::json& audit, const history::AuditChanges& changes);

// What --notify posts: {"domain", "summary" (the whole line), "changes"
// (as addChangesToJson puts them)}.
nlohmann::json changeNotice(const history::AuditChanges& changes, const std::string& domain);

// The HTML section that leads the report: the summary and one item per change.
std::string changesHtml(const history::AuditChanges& changes, const std::string& domain);

// The style of that section.
extern const char* const kChangesStyle;

}  // namespace tevrak::report
