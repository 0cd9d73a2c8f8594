// Why a partner page gave no page, and where its answer came from, in
// sentences of a webmaster's terms ("the certificate is self-signed", "the
// page is not found (HTTP 404)"), in the report language. The request
// object's and the decoder's own texts never show in them: reports keep
// those apart, for whoever debugs (fetchDetail).
#pragma once

#include <optional>
#include <string>

#include "audit/audit_result.h"

namespace tevrak::report {

// The sentence for a fetch that gave no page (a failure, or a status other
// than 200); empty for a page answered 200. address is the partner's, for
// the name a sentence may give.
std::string causeSentence(const audit::PageFetch& fetch, const std::string& address);

// The cause of a failed partner in a few words, with the redirect chain of
// an HTTP status: "HTTP 404", "HTTP 301 → 404", "reset", "TLS".
std::string causeWords(audit::FailureCause cause, const audit::PageFetch& fetch);

// The way a redirected fetch went, for a note: "redirected: 301 to
// https://b.example/", "redirected 2 times: 301 to ..., 302 to ...";
// "moved to another domain: https://b.example/" when the last address's
// host differs from the partner's other than by "www.". Empty without
// redirects.
std::string redirectNote(const audit::PageFetch& fetch, const std::string& address);

// Whether the fetch ended on another domain than the partner's address:
// hosts compared without letter case and without a leading "www.".
bool movedToAnotherDomain(const audit::PageFetch& fetch, const std::string& address);

// The raw words behind a failure: the error code (as "0x80072F8F", when one
// is known) and the request object's or decoder's own text. nullopt for a
// fetch without a failure text.
struct FetchDetail {
  std::optional<std::string> code;
  std::string text;
};
std::optional<FetchDetail> fetchDetail(const audit::PageFetch& fetch);

}  // namespace tevrak::report
