/*
 * Builds a one-site request from SessionRequest's defaults, where both fail lists start filled and
 * so must be emptied.
 */
#include "session/demo_request.h"

namespace tevrak::session {

SessionRequest demoRequestOf(const std::string& domain, unsigned jobs) {
  SessionRequest request;
  request.domains = {domain};
  request.settings.domain = domain;
  request.settings.jobs = jobs;
  request.failOn.clear();
  request.failOnFindings.clear();
  return request;
}

}  // namespace tevrak::session
