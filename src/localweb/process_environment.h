// The environment of this process, changed once in the program's main
// path before any thread that reads it runs: the demo's sample web as the
// component's proxy, certificate authority and search services.
#pragma once

#include "localweb/sample_web_server.h"

namespace tevrak::tools {

void setForThisProcess(const localweb::EnvironmentChange& change);

}  // namespace tevrak::tools
