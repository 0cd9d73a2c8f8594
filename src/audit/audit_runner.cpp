/*
 * Runs the audit of one domain as a batch of one: the observer's hooks are adapted to the batch's,
 * and the single site's audit or error is handed back.
 */
#include "audit/audit_runner.h"

#include "audit/audit_run.h"

namespace tevrak::audit {

AuditResult runAudit(const host::WebApplication& application, const AuditRequest& request,
                     const AuditObserver& observer) {
  RunRequest run;
  run.domains = {request.domain};
  run.settings = request;
  RunObserver adapted;
  // An empty hook stays empty, since a wrapper around it would throw std::bad_function_call when
  // called.
  if (observer.started) {
    adapted.started = [&](const RunProgress& progress) { observer.started(progress.partners); };
  }
  if (observer.partnerDone) {
    adapted.partnerDone = [&](std::size_t, const PartnerResult& partner, const RunProgress& progress) {
      observer.partnerDone(partner, progress.partnersDone, progress.partners);
    };
  }
  adapted.stopRequested = observer.stopRequested;
  std::vector<SiteAudit> sites = runAudits(application, run, adapted);
  if (sites.front().error) throw *sites.front().error;
  return std::move(sites.front().audit);
}

}  // namespace tevrak::audit
