// The page a visitor gets when a script page fails. On loopback the
// webmaster at the machine sees which file, which line and what went wrong;
// a server that others can reach shows a page without details, which go to
// the log alone.
#pragma once

#include <string>

#include "web/script/script_engine.h"

namespace tevrak::web {

enum class ErrorDetail { Shown, Hidden };

std::string errorPage(const script::PageFailure& failure, ErrorDetail detail);

// "links.page, line 12: TypeError: ..." for the log.
std::string failureLine(const script::PageFailure& failure);

}  // namespace tevrak::web
