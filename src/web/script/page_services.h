// PageServices: what every page of one server shares: the web application
// (its application store, and the host whose server object activates
// components), the sessions, and the script time-out.
#pragma once

#include <chrono>

#include "host/web_application.h"
#include "web/script/session_store.h"

namespace tevrak::web::script {

struct PageServices {
  host::WebApplication& application;
  SessionStore& sessions;
  std::chrono::milliseconds scriptTimeout{60000};
};

}  // namespace tevrak::web::script
