// HttpSession: the libcurl handles one thread keeps between exchanges, so
// that consecutive requests reuse kept-alive connections.
#pragma once

#include "platform/curl_easy.h"
#include "platform/curl_multi.h"

namespace tevrak::platform::internal {

struct HttpSession {
  CurlMulti multi;          // holds the connection cache
  CurlEasy easy;            // declared last, so destroyed first
  bool configured = false;  // the options common to every request are set on easy
};

// This thread's session, made on first use: one for the exchanges that
// keep to public addresses and one for the others, so that neither reuses a
// connection that the other opened.
enum class SessionKind { Any, PublicOnly };
HttpSession& threadSession(SessionKind kind);

}  // namespace tevrak::platform::internal
