/*
 * Gives each thread its own session, destroyed when the thread ends.
 */
#include "http_session.h"

namespace tevrak::platform::internal {

HttpSession& threadSession() {
  thread_local HttpSession session;
  return session;
}

}  // namespace tevrak::platform::internal
