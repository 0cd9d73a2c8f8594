/*
 * Turns the outcome of a page fetch into sentences for a webmaster. The outcome picks the path: an
 * undecodable answer and a failed request are explained from their failure text and code, and an
 * answered page from its HTTP status. The text is matched by phrases, mostly from the specific to
 * the general, so both the phrases and the order of the tests carry meaning. The notes on
 * redirects read the fetch's chain of addresses instead, and fetchDetail hands out the raw code
 * and text unchanged in wording. Nothing is stored between calls.
 */
#include "report/cause_sentence.h"

#include <charconv>
#include <string_view>

#include "audit/page_links.h"
#include "audit/partner_verdict.h"
#include "automation/automation_error.h"
#include "automation/variant_coerce.h"
#include "report/audit_cells.h"
#include "report/report_language.h"

namespace tevrak::report {

using audit::FailureCause;
using audit::failureCauseOf;
using audit::FetchOutcome;
using audit::hostOfAddress;
using audit::PageFetch;

namespace code = automation::code;

namespace {

// Ignores the case of ASCII letters on both sides, unlike between, which needs the exact case.
bool has(std::string_view text, std::string_view part) {
  return automation::toLowerAscii(text).find(automation::toLowerAscii(part)) != std::string::npos;
}

// An absent code equals no value, so a fetch without one gives false and its text has to decide.
bool codeIs(const PageFetch& fetch, automation::HResult wanted) { return fetch.failureCode == wanted; }

// The text between `before` and `after` in text; empty when either is missing.
std::string between(std::string_view text, std::string_view before, std::string_view after) {
  // The search for the end starts behind the opening part, so both may be the same character, such
  // as a quotation mark. Callers can't tell a missing part from an empty middle and treat both as
  // not found.
  const std::size_t start = text.find(before);
  if (start == std::string_view::npos) return {};
  const std::size_t from = start + before.size();
  const std::size_t end = text.find(after, from);
  if (end == std::string_view::npos) return {};
  return std::string(text.substr(from, end - from));
}

// An address without a recognizable host is given whole, so that the sentence still names
// something.
std::string hostOf(const std::string& address) { return hostOfAddress(address).value_or(address); }

std::string statusSentence(int status) {
  const std::string number = std::to_string(status);
  switch (status) {
    case 400:
      return tr("the server rejects the request as malformed (HTTP 400)");
    case 401:
      return tr("the page asks for a password (HTTP 401)");
    case 403:
      return tr("the server refuses to show the page (HTTP 403)");
    case 404:
      return tr("the page is not found (HTTP 404)");
    case 410:
      return tr("the page has been removed for good (HTTP 410)");
    case 429:
      return tr("the server turns visitors away as too many (HTTP 429)");
    case 500:
      return tr("the server failed with an internal error (HTTP 500)");
    case 502:
      return tr("the server's gateway got no valid answer from behind it (HTTP 502)");
    case 503:
      return tr("the server is unavailable, down or overloaded (HTTP 503)");
    case 504:
      return tr("the server's gateway waited too long for an answer (HTTP 504)");
    default:
      break;
  }
  // The ranges catch what the list above leaves over: 418 is a refused request and 520 a failed
  // server. A status outside 300 to 599, such as 204, gets the neutral sentence at the end.
  if (status >= 300 && status < 400)
    return fill(tr("the server answered a redirect with no address to go to (HTTP %1)"), {number});
  if (status >= 400 && status < 500) return fill(tr("the server refuses the request (HTTP %1)"), {number});
  if (status >= 500 && status < 600) return fill(tr("the server failed (HTTP %1)"), {number});
  return fill(tr("the server answered HTTP %1, not a page"), {number});
}

std::string undecodableSentence(const PageFetch& fetch) {
  // For an optional, value_or returns a new string; binding it to a const reference keeps it alive
  // until the function ends.
  const std::string& text = fetch.failure.value_or("");
  const std::string charset = between(text, "\"", "\" is not a known character set");
  // A named charset is the most exact finding, so it goes first. The name is quoted as the text
  // spells it.
  if (!charset.empty()) return fill(tr("the page declares the charset %1, which no browser knows"), {charset});
  if (has(text, "status other than 200")) return tr("the server answered with an error page that cannot be decoded");
  if (has(text, "not a status pair")) return tr("the page fetch gave an answer that cannot be read");
  return tr("the page's text cannot be decoded in the charset it declares");
}

std::string timeOutSentence(const std::string& text) {
  // Cuts the milliseconds out of the text and gives seconds rounded to one decimal, without a
  // trailing zero. 1640 becomes 16 tenths and "1.6"; 1960 becomes 20 tenths and "2".
  const auto limit = [&](std::string_view before) {
    std::string milliseconds = between(text, before, " ms");
    int value = 0;
    const auto [end, error] = std::from_chars(milliseconds.data(), milliseconds.data() + milliseconds.size(), value);
    // The whole piece must be a number. An empty piece, a value too big for an int or trailing
    // characters give "?", so the sentence still appears without its figure.
    if (error != std::errc() || end != milliseconds.data() + milliseconds.size()) return std::string("?");
    const int tenths = (value + 50) / 100;
    return std::to_string(tenths / 10) + (tenths % 10 ? "." + std::to_string(tenths % 10) : "");
  };
  // The phrase names the phase that ran out of time, and the number is read separately after its
  // own marker. As the marker needs exact case and the phrase does not, a text in other capitals
  // gets the right sentence with "?".
  if (has(text, "resolving the host name took longer than")) {
    return fill(tr("looking up the server's name took longer than %1 s"), {limit("took longer than ")});
  }
  if (has(text, "connecting to the server took longer than")) {
    return fill(tr("the server did not accept a connection within %1 s"), {limit("took longer than ")});
  }
  if (has(text, "sending the request took longer than")) {
    return fill(tr("the server did not take the request within %1 s"), {limit("took longer than ")});
  }
  if (has(text, "no data was received for")) {
    return fill(tr("the server sent nothing for %1 s"), {limit("no data was received for ")});
  }
  if (has(text, "the exchange took longer than")) {
    return fill(tr("the page took longer than %1 s in all"), {limit("the exchange took longer than ")});
  }
  return tr("the server took too long to answer");
}

std::string tlsSentence(const std::string& text, const std::string& host) {
  // These phrases must be tested before the plain self-signed ones: "self-signed certificate in
  // certificate chain" contains "self-signed" too, but it speaks of the issuer and not of the
  // site's own certificate.
  if (has(text, "self-signed certificate in certificate chain") ||
      has(text, "self signed certificate in certificate chain") || has(text, "unable to get local issuer") ||
      has(text, "unable to get issuer") || has(text, "unknown ca")) {
    return tr("the certificate is issued by an authority that browsers do not trust");
  }
  if (has(text, "self-signed") || has(text, "self signed")) return tr("the certificate is self-signed");
  if (has(text, "expired")) return tr("the certificate has expired");
  if (has(text, "not yet valid")) return tr("the certificate is not valid yet");
  // Three wordings of a name mismatch share one sentence, which gives the host of the partner's
  // address.
  if (has(text, "subject name") || has(text, "does not match target host") || has(text, "unrecognized name")) {
    return fill(tr("the certificate does not name %1"), {host});
  }
  if (has(text, "revoked")) return tr("the certificate has been revoked");
  if (has(text, "wrong version number")) return tr("the server does not speak TLS on its https port");
  return tr("the secure connection (TLS) could not be set up");
}

std::string sizeSentence(const std::string& text) {
  const std::string bytes = between(text, "limit of ", " bytes");
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), value);
  // Without a readable limit above zero the sentence leaves the figure out.
  if (error != std::errc() || end != bytes.data() + bytes.size() || value == 0)
    return tr("the page is too large to read");
  // Shifting by 20 bits divides by 1048576 and drops the remainder, so a limit of 10485760 bytes
  // reads as 10 MiB.
  return fill(tr("the page is larger than %1 MiB, the most the audit reads"), {std::to_string(value >> 20)});
}

// Works in two stages: the cause from failureCauseOf settles the common failures, and what it
// leaves open is sorted by error code or text. The host is needed only for the name and
// certificate sentences.
std::string requestFailureSentence(const PageFetch& fetch, const std::string& host) {
  const std::string& text = fetch.failure.value_or("");
  switch (failureCauseOf(fetch)) {
    case FailureCause::Dns:
      return fill(tr("the name %1 does not resolve: no DNS record, or the domain has expired"), {host});
    case FailureCause::Refused:
      // An address that is not public is tested first, so that a text which also says "refused" is
      // not put down to a closed port.
      if (has(text, "not a public address")) return tr("the server's address is not public, so it is not fetched");
      if (has(text, "refused")) return tr("the server refused the connection: nothing answers on its port");
      return tr("no connection could be made to the server");
    case FailureCause::TimeOut:
      return timeOutSentence(text);
    case FailureCause::Reset:
      if (has(text, "empty reply")) return tr("the server closed the connection before answering");
      if (has(text, "terminated abnormally"))
        return tr("the server closed the connection before the page was complete");
      return tr("the connection was broken off (reset) before the page came");
    case FailureCause::Tls:
      return tlsSentence(text, host);
    case FailureCause::Oversize:
      return sizeSentence(text);
    // These causes have no sentence of their own here and go on to the checks below the switch.
    case FailureCause::HttpStatus:
    case FailureCause::Undecodable:
    case FailureCause::Other:
      break;
  }
  // Either the code or the phrase is enough, so a failure that carries no code is still recognized
  // by its text.
  if (codeIs(fetch, code::kHttpRedirectFailed) || has(text, "redirection failed")) {
    // The 10 belongs to the translated sentence and is not read from the text, so a change of the
    // redirect limit has to be made here as well.
    if (has(text, "more than")) return tr("the address redirects more than 10 times: a redirect loop");
    const std::string target = between(text, " redirects to ", ", which is not");
    if (!target.empty()) return fill(tr("the address redirects to %1, which is not a web address"), {target});
    return tr("the address redirects where no browser can follow");
  }
  if (codeIs(fetch, code::kHttpInvalidServerResponse) || has(text, "could not be parsed") || has(text, "chunked")) {
    // Broken chunks come first, as that tells more than the general sentence on invalid HTTP at
    // the end.
    if (has(text, "chunked")) return tr("the server sent a broken page: its chunked framing is invalid");
    if (has(text, "header that is too large")) return tr("the server sent headers too large to read");
    return tr("the server's answer is not valid HTTP");
  }
  if (codeIs(fetch, code::kHttpInvalidUrl) || codeIs(fetch, code::kHttpUnrecognizedScheme) ||
      has(text, "URL is invalid")) {
    return tr("the partner's address is not a valid web address");
  }
  return tr("the page could not be fetched");
}

std::string withoutWww(std::string host) {
  if (host.starts_with("www.")) host.erase(0, 4);
  return host;
}

}  // namespace

std::string causeSentence(const PageFetch& fetch, const std::string& address) {
  switch (fetch.outcome) {
    case FetchOutcome::Undecodable:
      return undecodableSentence(fetch);
    case FetchOutcome::RequestFailed:
      return requestFailureSentence(fetch, hostOf(address));
    case FetchOutcome::Page:
      break;
  }
  // A missing status does not equal 200, so it passes this test and is caught by the next, before
  // the status is dereferenced.
  if (fetch.httpStatus == 200) return {};
  if (!fetch.httpStatus) return tr("the server gave no status");
  return statusSentence(*fetch.httpStatus);
}

std::string causeWords(FailureCause cause, const PageFetch& fetch) {
  if (cause != FailureCause::HttpStatus) return causeLabel(cause);
  std::string words = "HTTP ";
  // The last entry of the chain is left out because httpStatus stands for the final answer:
  // entries with 301 and 404 give "HTTP 301 → 404". Writing i + 1 < size rather than i < size - 1
  // matters for an empty chain, where the unsigned subtraction would wrap around.
  for (std::size_t i = 0; i + 1 < fetch.redirects.size(); ++i)
    words += std::to_string(fetch.redirects[i].status) + " → ";
  return words + (fetch.httpStatus ? std::to_string(*fetch.httpStatus) : "-");
}

bool movedToAnotherDomain(const PageFetch& fetch, const std::string& address) {
  if (fetch.redirects.empty()) return false;
  const auto from = hostOfAddress(address);
  const auto to = hostOfAddress(fetch.redirects.back().address);
  return from && to && withoutWww(*from) != withoutWww(*to);
}

std::string redirectNote(const PageFetch& fetch, const std::string& address) {
  // The chain holds the first address as well as those redirected to, so a single entry means that
  // no redirect took place.
  if (fetch.redirects.size() < 2) return {};
  std::string steps;
  for (std::size_t i = 0; i + 1 < fetch.redirects.size(); ++i) {
    if (!steps.empty()) steps += tr(", ");
    // A step joins the status of one entry with the address of the next: an entry's status is what
    // sent the fetch on to the following address.
    steps += fill(tr("%1 to %2"), {std::to_string(fetch.redirects[i].status), fetch.redirects[i + 1].address});
  }
  // Three entries are two redirects, worded "redirected 2 times".
  const std::size_t count = fetch.redirects.size() - 1;
  std::string note = count == 1 ? fill(tr("redirected: %1"), {steps})
                                : fill(tr("redirected %1 times: %2"), {std::to_string(count), steps});
  // A change of domain goes in front of the steps, so the final address comes before the way to
  // it.
  if (movedToAnotherDomain(fetch, address)) {
    note = fill(tr("moved to another domain: %1"), {fetch.redirects.back().address}) + tr("; ") + note;
  }
  return note;
}

std::optional<FetchDetail> fetchDetail(const PageFetch& fetch) {
  // The text decides whether there is a detail at all: a code without a text gives nullopt, while
  // a text without a code gives a detail with the code left unset.
  if (!fetch.failure) return std::nullopt;
  FetchDetail detail;
  if (fetch.failureCode) detail.code = automation::formatCode(*fetch.failureCode);
  detail.text = *fetch.failure;
  return detail;
}

}  // namespace tevrak::report
