// Built by the internal_headers_stay_private test, which expects it not to
// compile: a folder's internal/ headers are not on anyone else's path.
#include "fetch/fetch_methods.h"
#include "fetch/internal/page_exchange.h"
