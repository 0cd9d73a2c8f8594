// bianma: decode a byte body in a named charset with a text stream.
#include "automation/dispatch_client.h"
#include "fetch/fetch_methods.h"

namespace tevrak::fetch {

using automation::AutomationError;
using automation::Ref;
using automation::Variant;

namespace {
constexpr std::int16_t kBinary = 1;
constexpr std::int16_t kText = 2;
constexpr std::int16_t kReadWrite = 3;
}  // namespace

Variant bianma(host::IServer* heldServer, Variant& body, Variant& Cset) {
  if (!heldServer) throw AutomationError::objectNotSet();
  Ref<automation::IDispatch> stream;
  automation::check(heldServer->createObject("adodb.stream", stream.put()));
  automation::putProperty(stream, "Type", Variant::int16(kBinary));
  automation::putProperty(stream, "Mode", Variant::int16(kReadWrite));
  automation::callMethod(stream, "open");
  automation::callMethod(stream, "Write", Variant::reference(body));
  automation::putProperty(stream, "Position", Variant::int16(0));
  automation::putProperty(stream, "Type", Variant::int16(kText));
  automation::putProperty(stream, "Charset", Cset.target());
  Variant text = automation::callMethod(stream, "ReadText");
  automation::callMethod(stream, "Close");
  // On a failure above the stream is released without Close, by its owner.
  return text;
}

}  // namespace tevrak::fetch
