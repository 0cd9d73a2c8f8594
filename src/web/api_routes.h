// The JSON API of the component, on the server's one web application:
//   POST /api/call  {"method": M, "args": [...]}: one call on a page of its
//                   own, answered as `tevrak call` prints it (the value's JSON);
//   POST /api/page  the page document of `tevrak page` ("calls", "bound"),
//                   answered as it prints it; the application values are the
//                   server's own, so a document may not bring any;
//   GET  /healthz   {"status": "ok"}.
// Each page gets its own component object. Errors are {"error": {"code",
// "description"}} (web/api_error.h) with a status that fits: 400 for
// malformed JSON or arguments, 404 for an unknown method, 413 for a body over
// the server's limit, 415 for a body that is not JSON, 503 when the
// component cannot be created, 500 for the component's other errors.
#pragma once

#include <httplib.h>

#include "host/web_application.h"

namespace tevrak::web {

void addApiRoutes(httplib::Server& http, const host::WebApplication& application);

// Whether a path is the API's, whose errors are answered in JSON.
bool isApiPath(std::string_view path) noexcept;

}  // namespace tevrak::web
