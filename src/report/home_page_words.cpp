/*
 * Words the outcome of reading a site's own home page, as a short label, a full sentence or an
 * untranslated name for JSON and CSV. The functions branch on the fault, and NoAnswer is the one
 * fault that is explained further by the request's cause. An audit has either a failure line or,
 * when its page gave nothing to check, a noPartnersLine.
 */
#include "report/home_page_words.h"

#include "audit/home_page.h"
#include "audit/partner_verdict.h"
#include "report/audit_cells.h"
#include "report/report_language.h"

namespace tevrak::report {

using audit::AuditResult;
using audit::causeName;
using audit::FailureCause;
using audit::HomePageFailure;
using audit::HomePageFault;
using audit::homePageFaultName;

// Expects a bare domain, as the scheme and the closing slash are added here.
std::string homePageAddress(const std::string& domain) { return "http://" + domain + "/"; }

std::string homePageCauseLabel(const HomePageFailure& failure) {
  switch (failure.fault) {
    case HomePageFault::HttpStatus:
      // A fault without a recorded status still gives a label, "HTTP ?".
      return "HTTP " + (failure.httpStatus ? std::to_string(*failure.httpStatus) : std::string("?"));
    case HomePageFault::Empty:
      return tr("empty page");
    case HomePageFault::Undecodable:
      return tr("undecodable charset");
    case HomePageFault::RedirectLoop:
      return tr("redirect loop");
    case HomePageFault::NoAnswer:
      break;
  }
  // Reached for NoAnswer; a request whose cause was not recorded is labelled as Other.
  return causeLabel(failure.requestCause.value_or(FailureCause::Other));
}

std::string homePageFailureLine(const std::string& domain, const HomePageFailure& failure) {
  const std::string address = homePageAddress(domain);
  switch (failure.fault) {
    case HomePageFault::HttpStatus:
      return fill(tr("The home page %1 answered %2: no partner could be read."),
                  {address, homePageCauseLabel(failure)});
    case HomePageFault::Empty:
      return fill(tr("The home page %1 answered with an empty page: no partner could be read."), {address});
    case HomePageFault::Undecodable:
      return fill(tr("The home page %1 could not be decoded (its charset is unknown): no partner could be read."),
                  {address});
    case HomePageFault::RedirectLoop:
      return fill(tr("The home page %1 redirects in a loop: no partner could be read."), {address});
    case HomePageFault::NoAnswer:
      break;
  }
  // The label in brackets carries the request's cause, which the sentence itself does not name.
  return fill(tr("The home page %1 could not be fetched (%2): no partner could be read."),
              {address, homePageCauseLabel(failure)});
}

std::optional<std::string> noPartnersLine(const AuditResult& audit) {
  // A failed home page has its own sentence, and a count or a row of partners means there was
  // something to check. All three must be ruled out before the ignore list is considered.
  if (audit.homePageFailure || audit.partnerCount > 0 || !audit.partners.empty()) return std::nullopt;
  if (!audit.ignored.empty()) {
    return fill(tr("Every partner link on %1 is on the ignore list: nothing was checked."),
                {homePageAddress(audit.domain)});
  }
  return fill(tr("No partner links found on %1."), {homePageAddress(audit.domain)});
}

std::string homePageCauseName(const HomePageFailure& failure) {
  // Using the fault's name here would hide why the request failed.
  if (failure.fault == HomePageFault::NoAnswer) return causeName(failure.requestCause.value_or(FailureCause::Other));
  return homePageFaultName(failure.fault);
}

}  // namespace tevrak::report
