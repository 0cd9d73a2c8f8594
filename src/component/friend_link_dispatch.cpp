// Late-bound access to _friendLink: the method table by name and dispatch
// id. The table checks the argument count before any method runs, so a
// call that leaves out an argument never reaches the method.
#include <array>

#include "automation/dispatch_table.h"
#include "automation/error_info.h"
#include "component/friend_link.h"

namespace tevrak::component {

using automation::DispatchMember;
using automation::DispatchTable;
using automation::InvokeKind;
using automation::Ref;

namespace {

using Arguments = std::span<Variant>;

// Runs a vtable method and turns its status back into an error, so that the
// table reports it with the method's own code and description.
template <typename Call>
Variant throughVtable(Call call) {
  Variant result;
  automation::check(call(result));
  return result;
}

constexpr int slot(int number) { return kFirstDispatchId + number; }

}  // namespace

const DispatchTable<friendLink>& friendLink::dispatchTable() {
  static constexpr DispatchMember<friendLink> kMembers[] = {
      {"OnStartPage", slot(0), InvokeKind::Method, 1,
       [](friendLink& self, InvokeKind, Arguments a) {
         Ref<IDispatch> context = a[0].asObject();
         IDispatch* pointer = context.get();
         automation::check(self.OnStartPage(&pointer));
         return Variant();
       }},
      {"OnEndPage", slot(1), InvokeKind::Method, 0,
       [](friendLink& self, InvokeKind, Arguments) {
         automation::check(self.OnEndPage());
         return Variant();
       }},
      {"getLinks", slot(2), InvokeKind::Method, 1,
       [](friendLink& self, InvokeKind, Arguments a) {
         return throughVtable([&](Variant& r) { return self.getLinks(&a[0], &r); });
       }},
      {"wl", slot(3), InvokeKind::Method, 2,
       [](friendLink& self, InvokeKind, Arguments a) {
         return throughVtable([&](Variant& r) { return self.wl(&a[0], &a[1], &r); });
       }},
      {"baidu", slot(4), InvokeKind::Method, 2,
       [](friendLink& self, InvokeKind, Arguments a) {
         return throughVtable([&](Variant& r) { return self.baidu(&a[0], &a[1], &r); });
       }},
      {"kz", slot(5), InvokeKind::Method, 2,
       [](friendLink& self, InvokeKind, Arguments a) {
         return throughVtable([&](Variant& r) { return self.kz(&a[0], &a[1], &r); });
       }},
      {"pr", slot(6), InvokeKind::Method, 2,
       [](friendLink& self, InvokeKind, Arguments a) {
         return throughVtable([&](Variant& r) { return self.pr(&a[0], &a[1], &r); });
       }},
      {"guge", slot(7), InvokeKind::Method, 2,
       [](friendLink& self, InvokeKind, Arguments a) {
         return throughVtable([&](Variant& r) { return self.guge(&a[0], &a[1], &r); });
       }},
      {"getHTML", slot(8), InvokeKind::Method, 2,
       [](friendLink& self, InvokeKind, Arguments a) {
         return throughVtable([&](Variant& r) { return self.getHTML(&a[0], &a[1], &r); });
       }},
      {"getHTML2", slot(9), InvokeKind::Method, 2,
       [](friendLink& self, InvokeKind, Arguments a) {
         return throughVtable([&](Variant& r) { return self.getHTML2(&a[0], &a[1], &r); });
       }},
      {"bianma", slot(10), InvokeKind::Method, 2,
       [](friendLink& self, InvokeKind, Arguments a) {
         return throughVtable([&](Variant& r) { return self.bianma(&a[0], &a[1], &r); });
       }},
  };
  static const DispatchTable<friendLink> kTable{kMembers};
  return kTable;
}

}  // namespace tevrak::component
