/*
 * Applies a list of changes to the process environment: a variable with a value is set, replacing
 * an existing one, and a variable without a value is removed.
 */
#include "localweb/process_environment.h"

#include <stdlib.h>

#include "localweb/sample_web_hosts.h"

namespace tevrak::localweb {

void setForThisProcess(const EnvironmentChange& change) {
  for (const EnvironmentVariable& variable : change) {
    if (variable.value) {
      ::setenv(variable.name.c_str(), variable.value->c_str(), 1);
    } else {
      ::unsetenv(variable.name.c_str());
    }
  }
}

void useSampleWebForThisProcess(const SampleWebServer& server) {
  setForThisProcess(sampleWebEnvironment(server));
  // Applied second, so it wins where both changes name a variable.
  setForThisProcess(serviceHostsEnvironment(kBaiduStandIn, kGoogleStandIn, kPrCodeStandIn));
}

}  // namespace tevrak::localweb
