// The steps that getHTML and getHTML2 share: the exchange (steps 1 to 11)
// and the charset detection (steps 12 to 18), all under CaughtSteps.
#pragma once

#include "automation/ref.h"
#include "automation/variant.h"
#include "caught_steps.h"
#include "host/host_interfaces.h"

namespace tevrak::fetch {

enum class FetcherKind { Text, Status };

struct PageExchange {
  automation::Ref<automation::IDispatch> request;
  automation::Variant status;  // read by the status form only
  automation::Variant contentType;
  automation::Variant responseBody;
};

// Runs steps 1 to 11; every failure is caught in steps.
PageExchange exchangePage(FetcherKind kind, host::IServer* heldServer, const automation::Variant& url,
                          CaughtSteps& steps);

// Runs steps 12 to 18: writes a found charset into encode (at most once).
void detectCharset(const PageExchange& exchange, automation::Variant& encode, CaughtSteps& steps);

// The response text, read from the request object only where a page's text
// is taken as it came (a UTF-8 page): for a body in another charset it is a
// second copy, larger than the body (every byte a U+FFFD). The exchange must
// have succeeded, so the read cannot fail but on exhausted memory.
automation::Variant responseText(const PageExchange& exchange);

// Lets the request object go before the body is decoded, and with it any
// text it holds; the body stays, shared with the exchange.
void releaseRequest(PageExchange& exchange) noexcept;

}  // namespace tevrak::fetch
