// ScriptPages: answers the requests for script pages of a folder. Each
// worker thread runs its pages on its own script engine, made on its first
// page and kept for the next; every page of the server shares one
// application store and one session store.
#pragma once

#include <httplib.h>

#include <filesystem>

#include "web/error_page.h"
#include "web/page_folder.h"
#include "web/script/page_services.h"

namespace tevrak::web {

// The cookie that carries a visitor's session.
inline constexpr const char* kSessionCookie = "TEVRAKSESSIONID";

class ScriptPages {
 public:
  ScriptPages(const PageFolder& folder, script::PageServices& services, ErrorDetail detail)
      : folder_(folder), services_(services), detail_(detail) {}

  // Runs the page file (of the folder) for the request. A page that fails
  // answers 500 with the error page; the failure is logged.
  void answer(const httplib::Request& request, httplib::Response& response, const std::filesystem::path& file) const;

 private:
  const PageFolder& folder_;
  script::PageServices& services_;
  const ErrorDetail detail_;
};

}  // namespace tevrak::web
