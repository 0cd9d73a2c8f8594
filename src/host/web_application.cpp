/*
 * Builds the in-process host's pages around one shared application store.
 */
#include "host/web_application.h"

#include "automation/implements.h"
#include "host/heap_tuning.h"
#include "host/held_object.h"
#include "host/scripting_context.h"
#include "host/server_object.h"

namespace tevrak::host {

using automation::makeObject;
using automation::Ref;

// The page copies the settings it is given, so changing them leaves other pages alone. The server
// gets the same shared copy, so changes made through requestSettings() are seen by its later
// createObject calls. requestSettings_ must stay declared before server_, whose initialiser uses
// it.
Page::Page(const Ref<ApplicationStore>& application, const RequestSettings& requestSettings)
    : requestSettings_(std::make_shared<RequestSettings>(requestSettings)),
      server_(makeObject<ServerObject>(requestSettings_)) {
  context_ = makeObject<ScriptingContext>(std::vector<std::pair<std::string, Variant>>{
      {"Application", Variant(Ref<IDispatch>(application))},
      {"Request", Variant(Ref<IDispatch>(makeObject<RequestObject>()))},
      {"Response", Variant(Ref<IDispatch>(makeObject<ResponseObject>()))},
      {"Server", Variant(Ref<IDispatch>(server_))},
      {"Session", Variant(Ref<IDispatch>(makeObject<SessionObject>()))},
  });
}

WebApplication::WebApplication(const RequestSettings& pageRequestSettings)
    : application_(makeObject<ApplicationStore>()), pageRequestSettings_(pageRequestSettings) {
  keepFreedMemoryForPages();
}

}  // namespace tevrak::host
