/*
 * Turns the fetch of a home page into either nothing, when there is a page to read, or one fault
 * with its details. homePageFetch first brings a status pair or a call's error into one PageFetch;
 * homePageFailureOf then judges outcome, status and body in that order, so the earliest thing that
 * went wrong is the one reported.
 */
#include "audit/home_page.h"

#include "audit/partner_verdict.h"
#include "audit/status_pair_reading.h"

namespace tevrak::audit {

PageFetch homePageFetch(const automation::Variant* statusPair, const std::optional<std::string>& callError) {
  if (callError || !statusPair) {
    PageFetch fetch;
    // A 200 is recorded beside the error because the call raises after such an answer;
    // homePageFailureOf tests the outcome first, so this status never passes for a page.
    fetch.outcome = FetchOutcome::Undecodable;
    fetch.httpStatus = 200;
    fetch.failure = callError.value_or("getHTML2 gave no value");
    return fetch;
  }
  return readStatusPair(*statusPair);
}

std::optional<HomePageFailure> homePageFailureOf(const PageFetch& fetch) {
  HomePageFailure failure;
  failure.httpStatus = fetch.httpStatus;
  failure.detail = fetch.failure.value_or("");
  switch (fetch.outcome) {
    case FetchOutcome::RequestFailed:
      // More than the redirects a fetch follows: a loop, as good as.
      if (failure.detail.find("The redirection failed: more than") != std::string::npos) {
        failure.fault = HomePageFault::RedirectLoop;
      } else {
        failure.fault = HomePageFault::NoAnswer;
        failure.requestCause = failureCauseOf(fetch);
      }
      return failure;
    case FetchOutcome::Undecodable:
      failure.fault = HomePageFault::Undecodable;
      return failure;
    case FetchOutcome::Page:
      break;
  }
  // A fetch without a status fails here too, and a 500 with an empty body is reported as
  // HttpStatus, not Empty.
  if (!fetch.httpStatus || *fetch.httpStatus < 200 || *fetch.httpStatus > 299) {
    failure.fault = HomePageFault::HttpStatus;
    return failure;
  }
  if (fetch.pageText.find_first_not_of(" \t\r\n\f\v") == std::string::npos) {
    failure.fault = HomePageFault::Empty;
    return failure;
  }
  return std::nullopt;
}

const char* homePageFaultName(HomePageFault fault) {
  switch (fault) {
    case HomePageFault::NoAnswer:
      return "no-answer";
    case HomePageFault::HttpStatus:
      return "http-status";
    case HomePageFault::Empty:
      return "empty";
    case HomePageFault::Undecodable:
      return "undecodable";
    case HomePageFault::RedirectLoop:
      break;
  }
  return "redirect-loop";
}

}  // namespace tevrak::audit
