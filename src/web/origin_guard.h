// Requests that start work or change state (an audit, a call, a script
// page's run) are not run for a page of another site: a browser says where
// a request comes from in Sec-Fetch-Site, or at least in Origin. A request
// that says neither comes from no browser (curl, a site's own tools) and is
// let through. A script page may still be opened from a link elsewhere: a
// GET that navigates is let through.
#pragma once

#include <httplib.h>

namespace tevrak::web {

// Whether the route starts work or changes state.
bool startsWork(const httplib::Request& request);

// Whether a browser sent the request for a page of another origin than the
// one the request is addressed to (its Host).
bool comesFromAnotherSite(const httplib::Request& request);

// Both, save a navigation to a script page.
bool refusedAcrossSites(const httplib::Request& request);

}  // namespace tevrak::web
