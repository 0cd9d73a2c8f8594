// The friendLink shell: identity, slots and dispatch ids, page binding, and
// the library's entry points, through activation as a host uses them.
#include <gtest/gtest.h>

#include <array>

#include "automation/activation.h"
#include "automation/class_factory.h"
#include "automation/dispatch_client.h"
#include "automation/shared_library.h"
#include "automation/variant_coerce.h"
#include "host/application_store.h"
#include "host/held_object.h"
#include "host/scripting_context.h"
#include "host/server_object.h"
#include "interface/friend_link_interface.h"

namespace tevrak::component {
namespace {

using automation::makeObject;
using automation::Ref;
using automation::Variant;

// The instance was requested by _friendLink's own interface id, which is what makes the downcast
// valid. detach and adopt hand over the single reference without changing the count.
Ref<_friendLink> createFriendLink() {
  Ref<automation::IUnknown> object = automation::createInstance(kFriendLinkClassId, _friendLink::kIid);
  return Ref<_friendLink>::adopt(static_cast<_friendLink*>(object.detach()));
}

// release returns the count left after it, so the pair reports the current count and leaves it
// unchanged. The object must not be null.
unsigned long referencesOf(IDispatch* object) {
  object->addRef();
  return object->release();
}

// The five intrinsic objects of one page, kept so a test can watch them.
struct Intrinsics {
  Ref<IDispatch> application{makeObject<host::ApplicationStore>()};
  Ref<IDispatch> request{makeObject<host::RequestObject>()};
  Ref<IDispatch> response{makeObject<host::ResponseObject>()};
  Ref<IDispatch> server{makeObject<host::ServerObject>()};
  Ref<IDispatch> session{makeObject<host::SessionObject>()};

  Ref<IDispatch> context(bool withSession = true) const {
    std::vector<std::pair<std::string, Variant>> properties = {{"Application", Variant(application)},
                                                               {"Request", Variant(request)},
                                                               {"Response", Variant(response)},
                                                               {"Server", Variant(server)}};
    if (withSession) properties.emplace_back("Session", Variant(session));
    return Ref<IDispatch>(makeObject<host::ScriptingContext>(std::move(properties)));
  }
  std::array<IDispatch*, 5> all() const {
    return {application.get(), request.get(), response.get(), server.get(), session.get()};
  }
};

TEST(FriendLinkTest, OperationsHaveTheirSlotsDispatchIdsAndNamesInAnyCase) {
  Ref<_friendLink> object = createFriendLink();
  const char* names[] = {"OnStartPage", "OnEndPage", "getLinks", "wl",       "baidu", "kz",
                         "pr",          "guge",      "getHTML",  "getHTML2", "bianma"};
  for (int slot = 0; slot < 11; ++slot) {
    for (std::string name : {std::string(names[slot]), automation::toLowerAscii(names[slot])}) {
      automation::DispId id = 0;
      ASSERT_EQ(object->getIdOfName(name, &id), automation::code::kOk) << name;
      EXPECT_EQ(id, 0x60030000 + slot) << name;
    }
  }
  // The vtable and the dispatch interface reach the same operation.
  Variant bytes(automation::ByteArray{'o', 'k'}), charset("utf-8"), byVtable;
  EXPECT_EQ(object->bianma(&bytes, &charset, &byVtable), automation::code::kObjectNotSet);
  std::array<Variant, 2> arguments{bytes, charset};
  EXPECT_EQ(object->invoke(0x6003000a, automation::InvokeKind::Method, arguments, nullptr),
            automation::code::kObjectNotSet);
  EXPECT_TRUE(byVtable.isEmpty());  // a failed method delivers no result
}

TEST(FriendLinkTest, BindingHoldsTheFiveObjectsAndRebindingReplacesThem) {
  Ref<_friendLink> object = createFriendLink();
  // Unbinding an object that was never bound is allowed and succeeds.
  EXPECT_EQ(object->OnEndPage(), automation::code::kOk);  // nothing held yet

  Intrinsics first, second;
  std::array<unsigned long, 5> before{};
  // Counts taken before binding. They also serve for the second set, which is built in the same
  // way.
  for (std::size_t i = 0; i < 5; ++i) before[i] = referencesOf(first.all()[i]);
  {
    // The inner scope destroys the context before anything is counted; otherwise its own
    // references would add to the totals.
    Ref<IDispatch> context = first.context();
    IDispatch* pointer = context.get();
    ASSERT_EQ(object->OnStartPage(&pointer), automation::code::kOk);
  }
  // Exactly one extra reference each, the one kept in the object's field.
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(referencesOf(first.all()[i]), before[i] + 1) << i;

  {
    Ref<IDispatch> context = second.context();
    IDispatch* pointer = context.get();
    ASSERT_EQ(object->OnStartPage(&pointer), automation::code::kOk);
  }
  // Assigning the second page's objects must release the first page's, without an OnEndPage in
  // between.
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(referencesOf(first.all()[i]), before[i]) << "released " << i;

  ASSERT_EQ(object->OnEndPage(), automation::code::kOk);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(referencesOf(second.all()[i]), before[i]) << "unbound " << i;
}

TEST(FriendLinkTest, FailedBindingKeepsTheFieldsBeforeTheFailingName) {
  Ref<_friendLink> object = createFriendLink();
  Intrinsics first, second;
  {
    Ref<IDispatch> context = first.context();
    IDispatch* pointer = context.get();
    ASSERT_EQ(object->OnStartPage(&pointer), automation::code::kOk);
  }
  std::array<unsigned long, 5> bound{};
  for (std::size_t i = 0; i < 5; ++i) bound[i] = referencesOf(first.all()[i]);
  {
    // The first four names resolve and Session does not, so the failure comes after four fields
    // have already changed.
    Ref<IDispatch> context = second.context(/*withSession=*/false);
    IDispatch* pointer = context.get();
    EXPECT_EQ(object->OnStartPage(&pointer), automation::code::kUnknownName);
  }
  // Application to Server now come from the second page; Session is still the first page's.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(referencesOf(first.all()[i]), bound[i] - 1) << i;
  // The failed read happens before the assignment, so the old session is still held.
  EXPECT_EQ(referencesOf(first.session.get()), bound[4]);
  // Both have one owner in the test and one in the object, so equal counts fit with both having
  // been bound.
  EXPECT_EQ(referencesOf(second.application.get()), referencesOf(second.request.get()));
}

TEST(FriendLinkTest, LibraryAnswersItsEntryPoints) {
  auto library = automation::SharedLibrary::open(std::filesystem::path(std::getenv("TEVRAK_BUILD_DIR")) / "lib" /
                                                 "tevrak" / "libTevrakExt.so");
  auto getClassObject = reinterpret_cast<automation::GetClassObjectFunction>(library->symbol("DllGetClassObject"));
  auto canUnloadNow = reinterpret_cast<automation::CanUnloadNowFunction>(library->symbol("DllCanUnloadNow"));
  EXPECT_EQ(canUnloadNow(), automation::code::kOk);

  Ref<automation::IClassFactory> factory;
  ASSERT_EQ(getClassObject(&kFriendLinkClassId, &automation::IClassFactory::kIid, factory.putVoid()),
            automation::code::kOk);
  EXPECT_EQ(canUnloadNow(), automation::code::kFalse);  // the factory itself counts
  Ref<_friendLink> first, second;
  ASSERT_EQ(factory->createInstance(nullptr, _friendLink::kIid, first.putVoid()), automation::code::kOk);
  ASSERT_EQ(factory->createInstance(nullptr, _friendLink::kIid, second.putVoid()), automation::code::kOk);
  EXPECT_NE(first.get(), second.get());
  factory.reset();
  EXPECT_EQ(canUnloadNow(), automation::code::kFalse);
  first.reset();
  second.reset();
  EXPECT_EQ(canUnloadNow(), automation::code::kOk);

  Ref<automation::IClassFactory> none;
  EXPECT_EQ(getClassObject(&kLibraryId, &automation::IClassFactory::kIid, none.putVoid()),
            automation::code::kClassNotAvailable);
  EXPECT_FALSE(none);
}

}  // namespace
}  // namespace tevrak::component
