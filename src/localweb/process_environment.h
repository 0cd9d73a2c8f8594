// The environment of this process, changed once in the program's main
// path (or a test's) before any thread that reads it runs: the sample web
// as the component's proxy, certificate authority and search services.
#pragma once

#include "localweb/sample_web_server.h"

namespace tevrak::localweb {

void setForThisProcess(const EnvironmentChange& change);

// The demo's set-up, shared by `tevrak demo` and `tevrak serve --demo`:
// every request of this process goes to server, the search services to
// their stand-ins on it.
void useSampleWebForThisProcess(const SampleWebServer& server);

}  // namespace tevrak::localweb
