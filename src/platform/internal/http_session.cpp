/*
 * Gives each thread up to two sessions, made on first use and destroyed at thread exit.
 */
#include "http_session.h"

namespace tevrak::platform::internal {

HttpSession& threadSession(SessionKind kind) {
  if (kind == SessionKind::PublicOnly) {
    thread_local HttpSession publicOnly;
    return publicOnly;
  }
  thread_local HttpSession any;
  return any;
}

}  // namespace tevrak::platform::internal
