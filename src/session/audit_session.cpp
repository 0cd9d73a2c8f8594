/*
 * Carries an audit of one or more sites from the request to an exit status. The constructor opens
 * a history for each distinct domain; run() connects to Redis if asked, has audit::runAudits check
 * the partners, then takes each site through ledger review, recording, trend, notice and status.
 * Domains, histories and audited sites are matched by index, so their order must stay the same. A
 * failed site does not stop the others: its status is folded into the session's with worse().
 */
#include "session/audit_session.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "audit/partner_verdict.h"
#include "automation/activation.h"
#include "automation/json_text.h"
#include "distributed/redis_task_runner.h"
#include "ledger/ledger_review.h"
#include "notify/webhook_post.h"
#include "report/change_report.h"
#include "report/home_page_words.h"
#include "session/site_input.h"

namespace tevrak::session {

using audit::AuditResult;
using audit::PartnerResult;
using audit::Verdict;
using automation::AutomationError;

namespace {

bool needsAttention(const AuditResult& result, const std::vector<Verdict>& failOn) {
  for (const PartnerResult& partner : result.partners) {
    if (std::find(failOn.begin(), failOn.end(), partner.verdict) != failOn.end()) return true;
  }
  return false;
}

// Partners that we dropped are listed on the ledger's side of the result, so that finding is
// looked up apart from those attached to each partner. Without a ledger the answer is no.
bool ledgerNeedsAttention(const AuditResult& result, const std::vector<audit::LedgerFinding>& failOn) {
  if (!result.ledger) return false;
  const auto named = [&](audit::LedgerFinding finding) {
    return std::find(failOn.begin(), failOn.end(), finding) != failOn.end();
  };
  if (!result.ledger->dropped.empty() && named(audit::LedgerFinding::WeDropped)) return true;
  for (const PartnerResult& partner : result.partners) {
    for (audit::LedgerFinding finding : partner.ledger.findings) {
      if (named(finding)) return true;
    }
  }
  return false;
}

void tell(const std::function<void(const std::string&)>& to, const std::string& text) {
  // Observers may leave a callback empty, and calling an empty std::function would throw.
  if (to) to(text);
}

distributed::RedisRunOptions redisRunOptions(const SessionRequest& request, const SessionObserver& observer) {
  distributed::RedisRunOptions options;
  options.connection.url = distributed::parseRedisUrl(request.place.redisUrl);
  options.connection.wait = request.place.redisWait;
  // The log callback is copied into the lambda, so the runner does not depend on how long the
  // observer lives.
  options.connection.log = [log = observer.log](const std::string& text) { tell(log, text); };
  options.settings.pace = request.settings.pace;
  options.settings.pacePerWorker = request.place.pacePerWorker;
  options.settings.serviceJobs = request.settings.serviceJobs;
  options.settings.longestTimeout = request.settings.longestTimeout;
  options.settings.maxPageBytes = request.settings.maxPageBytes;
  return options;
}

// A hook that fails is told of, and the audit goes on.
void notifyChanges(const std::string& url, const AuditResult& result, const history::AuditChanges& changes,
                   const SessionObserver& observer) {
  if (url.empty() || changes.changes.empty()) return;
  const std::string body = automation::jsonText(report::changeNotice(changes, result.domain));
  if (const auto failure = notify::postToWebhook(url, body)) {
    tell(observer.problem, "the notice to " + notify::redactedWebhookUrl(url) + " failed: " + *failure);
  }
}

}  // namespace

std::vector<Verdict> SessionRequest::defaultFailOn() {
  std::vector<Verdict> verdicts;
  for (Verdict verdict : audit::kVerdicts) {
    // The audit:: function judges a single verdict; the one of the same name above judges a whole
    // result against a list.
    if (audit::needsAttention(verdict)) verdicts.push_back(verdict);
  }
  return verdicts;
}

// Replaces all three fail-on choices of the request, so "none" alone leaves no verdict and no
// finding that fails. An unknown name throws before the request is touched.
void chooseFailOn(const std::vector<std::string>& items, SessionRequest& request) {
  std::vector<std::string> names;
  for (const std::string& item : items) {
    for (std::string& name : history::ChangeFilter::namesOf(item)) names.push_back(std::move(name));
  }
  std::vector<Verdict> verdicts;
  std::vector<audit::LedgerFinding> findings;
  for (const std::string& name : names) {
    if (name == "none") continue;
    // The lookups are not exclusive: a name that is both a verdict and a finding counts as both,
    // and it is refused only when it is no change either.
    const auto verdict = audit::verdictNamed(name);
    if (verdict) verdicts.push_back(*verdict);
    const auto finding = audit::ledgerFindingNamed(name);
    if (finding) findings.push_back(*finding);
    if (!verdict && !finding && !history::ChangeFilter::isChangeName(name)) {
      throw AutomationError::invalidArgument("--fail-on: no verdict, ledger finding or change is called " + name +
                                             " (the changes are " + history::changeNamesList() + ")");
    }
  }
  request.failOn = std::move(verdicts);
  request.failOnFindings = std::move(findings);
  request.failOnChanges = history::ChangeFilter::of(names);
}

// The reviews in run() get the same siteDomainOf, so the ledger's sites and the audited partners
// are reduced to domains in one way. Changing it in one place only could keep rows from matching.
ledger::Ledger readSiteLedger(const std::filesystem::path& file) { return ledger::readLedgerFile(file, siteDomainOf); }

// The name serves only to choose the format; the content comes from the bytes.
ledger::Ledger readSiteLedgerBytes(std::string_view bytes, const std::filesystem::path& name) {
  return ledger::readLedger(bytes, ledger::ledgerFormatOf(name), siteDomainOf);
}

std::pair<std::string, std::filesystem::path> readSiteLedgerChoice(std::string_view text) {
  // The first "=" splits, so the file name may hold more of them: "a.example=x=1.csv" gives the
  // site a.example and the file x=1.csv. An empty site or file is refused.
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos || equals == 0 || equals + 1 == text.size()) {
    throw AutomationError::invalidArgument("not SITE=FILE: " + std::string(text));
  }
  return {siteDomainOf(text.substr(0, equals)), std::filesystem::path(text.substr(equals + 1))};
}

// domains_ is built from request_ because the parameter has been moved from by then; request_ must
// therefore be declared before domains_ in the class. Without a history file the histories keep
// one empty slot per domain, so indexing by site still holds.
AuditSession::AuditSession(SessionRequest request)
    : request_(std::move(request)), domains_(audit::distinctDomains(request_.domains)) {
  histories_.resize(domains_.size());
  if (!request_.historyFile) return;
  for (std::size_t i = 0; i < domains_.size(); ++i)
    histories_[i].emplace(*request_.historyFile, request_.since, domains_[i]);
}

// Null for an index out of range, for a session without a history file, and after a run whose
// remote runner failed, since run() then drops the histories.
const history::SessionHistory* AuditSession::history(std::size_t site) const {
  return site < histories_.size() && histories_[site] ? &*histories_[site] : nullptr;
}

SessionOutcome AuditSession::run(const host::WebApplication& application, const SessionObserver& observer) {
  SessionOutcome outcome;
  // Taken once, before connecting, so the records of all sites share one start time while each
  // gets its own end time.
  const history::Milliseconds started = history::millisecondsNow();
  std::optional<distributed::RedisTaskRunner> remote;
  if (!request_.place.redisUrl.empty()) {
    try {
      remote.emplace(redisRunOptions(request_, observer));
    } catch (const AutomationError& error) {
      tell(observer.problem, error.description());
      // An address that cannot be used or a refused login: set-up errors.
      const bool setUp =
          error.code() == automation::code::kInvalidArgument || error.code() == automation::code::kAccessDenied;
      outcome.status = setUp ? ExitStatus::Usage : ExitStatus::AutomationError;
      return outcome;
    }
  }
  audit::RunRequest run{domains_, request_.settings};
  audit::RunObserver runObserver = observer.run;
  if (request_.ledger && runObserver.partnerDone) {
    // The rows shown while the audit runs carry their agreement too.
    runObserver.partnerDone = [this, &observer](std::size_t site, const PartnerResult& partner,
                                                const audit::RunProgress& at) {
      // The partner is const, so the agreement is worked out on a copy for display; the results
      // themselves are reviewed after the run, below.
      PartnerResult reviewed = partner;
      ledger::reviewPartner(*request_.ledger, reviewed, siteDomainOf);
      observer.run.partnerDone(site, reviewed, at);
    };
  }
  std::vector<audit::SiteAudit> sites = audit::runAudits(application, run, runObserver, remote ? &*remote : nullptr);
  if (remote && remote->failure()) {
    // Not recorded: the partners without answers would look gone.
    outcome.runnerFailure = *remote->failure();
    // Without a history a site gets no changes, and so no trend, no notice and no failure by
    // change.
    for (auto& history : histories_) history.reset();
  }
  for (const audit::SiteAudit& site : sites) {
    if (site.error && automation::isActivationFailure(site.error->code())) {
      // If several sites fail this way, the last one's error is kept.
      outcome.activationFailure = *site.error;
      outcome.status = ExitStatus::Usage;
    }
  }
  for (std::size_t i = 0; i < sites.size(); ++i) {
    SiteOutcome& done = outcome.sites.emplace_back();
    // sites[i] is moved from here, so the steps below read done.site. The reference lasts only
    // until the next emplace_back and is bound anew each turn.
    done.site = std::move(sites[i]);
    if (request_.ledger && !done.site.error) {
      // Comes before the status is judged, because ledgerNeedsAttention reads the ledger part of
      // this same result.
      ledger::reviewLedger(*request_.ledger, request_.ledgerSource, done.site.audit, siteDomainOf);
    }
    const AuditResult& result = done.site.audit;
    if (done.site.error) {
      done.failure = done.site.error->description();
      done.status = ExitStatus::AutomationError;
    } else if (result.homePageFailure) {
      // Nothing is recorded: no partner was read.
      done.failure = report::homePageFailureLine(result.domain, *result.homePageFailure);
      done.status = ExitStatus::AutomationError;
    } else {
      if (auto& history = histories_[i]) {
        // The settings are shared by all sites and name a single domain, so each record needs a
        // copy with its own.
        audit::AuditRequest siteRequest = request_.settings;
        siteRequest.domain = result.domain;
        try {
          done.changes = history->record(result, siteRequest, started, history::millisecondsNow());
          done.recordedId = history->recordedId();
          tell(observer.log, "recorded in " + history->file().string());
        } catch (const AutomationError& error) {
          // The audit's result is kept although it could not be recorded; done.changes stays
          // empty, which skips the trend and the notice.
          done.historyError = error.description();
          tell(observer.problem, error.description());
          done.status = ExitStatus::Usage;
        }
      }
      if (done.changes && request_.wantTrend) {
        try {
          // done.changes is set only by the recording above, so histories_[i] holds a value here.
          // A trend that cannot be read is told of but leaves the status alone.
          done.trend = histories_[i]->store().siteSeries(result.domain, history::kChartedAudits);
        } catch (const AutomationError& error) {
          tell(observer.problem, error.description());
        }
      }
      if (done.changes) notifyChanges(request_.notifyUrl, result, *done.changes, observer);
      if (result.interrupted) {
        // An interrupted audit is not judged by the fail-on choices, as part of its partners may
        // be unread. worse() keeps a status already set by a failed recording from being lost.
        done.status = worse(done.status, ExitStatus::Interrupted);
      } else if (needsAttention(result, request_.failOn) || ledgerNeedsAttention(result, request_.failOnFindings) ||
                 (done.changes && request_.failOnChanges.matchesAny(*done.changes))) {
        done.status = worse(done.status, ExitStatus::Attention);
      }
    }
    outcome.status = worse(outcome.status, done.status);
    outcome.notChecked += result.notReached.size();
  }
  // Assigned, not folded with worse(), so that a failed runner decides the exit status whatever
  // the sites gave.
  if (outcome.runnerFailure) outcome.status = ExitStatus::AutomationError;
  return outcome;
}

}  // namespace tevrak::session
