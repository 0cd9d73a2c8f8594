/*
 * Drives a DispatchTable through the client helpers: a call goes from invokeByName to Counter's
 * IDispatch members, on to the table and then to a handler. A failure travels back as a status,
 * which check() turns into an AutomationError. Each test makes its own Counter, so totals and
 * steps do not carry over.
 */
#include "automation/dispatch_table.h"

#include <gtest/gtest.h>

#include <array>

#include "automation/dispatch_client.h"
#include "automation/implements.h"

namespace tevrak::automation {
namespace {

// A small object with one method and one property, to exercise the table.
class Counter final : public Implements<Counter, IDispatch> {
 public:
  HResult getIdOfName(std::string_view name, DispId* id) noexcept override { return table().getIdOfName(name, id); }
  HResult invoke(DispId id, InvokeKind kind, std::span<Variant> arguments, Variant* result) noexcept override {
    return table().invoke(*this, id, kind, arguments, result);
  }

  std::int16_t step_ = 1;
  std::int16_t total_ = 0;

 private:
  static const DispatchTable<Counter>& table() {
    // The table keeps only a span over this array, so the array is static and outlives every call.
    // The lambdas capture nothing, which lets them convert to the plain function pointer in
    // handler.
    static constexpr DispatchMember<Counter> kMembers[] = {
        {"Add", 1, InvokeKind::Method, 1,
         [](Counter& self, InvokeKind, std::span<Variant> arguments) {
           // The sum is computed in int and narrowed to 16 bits: total 0, argument 5 and step 2
           // give 10.
           self.total_ = static_cast<std::int16_t>(self.total_ + arguments[0].asInt16() * self.step_);
           arguments[0].write(Variant::int16(self.total_));
           return Variant::int16(self.total_);
         }},
        {"Step", 2, InvokeKind::PropertyGet | InvokeKind::PropertyPut, 0,
         [](Counter& self, InvokeKind kind, std::span<Variant> arguments) {
           // arguments[0] exists only for a put: the table demands exactly one argument there and,
           // with the count of 0 above, none for a read.
           if (kind == InvokeKind::PropertyPut) {
             self.step_ = arguments[0].asInt16();
             return Variant();
           }
           return Variant::int16(self.step_);
         }},
        {"Fail", 3, InvokeKind::Method, 0,
         [](Counter&, InvokeKind, std::span<Variant>) -> Variant { throw AutomationError::objectNotSet(); }},
    };
    static const DispatchTable<Counter> kTable{kMembers};
    return kTable;
  }
};

TEST(DispatchTableTest, NamesMatchWithoutCaseAndArgumentsWriteBack) {
  Ref<IDispatch> counter(makeObject<Counter>());
  putProperty(counter, "STEP", Variant::int16(2));
  EXPECT_EQ(getProperty(counter, "step").asInt16(), 2);
  Variant variable = Variant::int16(5);
  EXPECT_EQ(callMethod(counter, "aDD", Variant::reference(variable)).asInt16(), 10);
  EXPECT_EQ(variable.asInt16(), 10);  // written back through the reference
}

TEST(DispatchTableTest, WrongCallsAreRejectedWithTheirCodes) {
  Ref<IDispatch> counter(makeObject<Counter>());
  // Reduces a call to its error code; kOk means that nothing was thrown, so an accepted wrong call
  // fails the comparison.
  auto codeOf = [&](auto call) -> HResult {
    try {
      call();
    } catch (const AutomationError& error) {
      return error.code();
    }
    return code::kOk;
  };
  EXPECT_EQ(codeOf([&] { callMethod(counter, "Add"); }), code::kBadParamCount);
  EXPECT_EQ(codeOf([&] { callMethod(counter, "Add", Variant::int16(1), Variant::int16(2)); }), code::kBadParamCount);
  EXPECT_EQ(codeOf([&] { callMethod(counter, "Subtract", Variant::int16(1)); }), code::kUnknownName);
  // The count is right here, so the call reaches the handler and the error comes from converting
  // the text.
  EXPECT_EQ(codeOf([&] { callMethod(counter, "Add", Variant("x")); }), code::kTypeMismatch);
  // The name resolves, but PropertyPut (4) and Add's Method (1) share no bit.
  EXPECT_EQ(codeOf([&] { putProperty(counter, "Add", Variant::int16(1)); }), code::kMemberNotFound);
  EXPECT_EQ(codeOf([&] { callMethod(counter, "Fail"); }), code::kObjectNotSet);
  // Calls invoke directly, since no name leads to id 99; the null result says that no value is
  // wanted.
  std::array<Variant, 0> none;
  EXPECT_EQ(counter->invoke(99, InvokeKind::Method, none, nullptr), code::kMemberNotFound);
}

}  // namespace
}  // namespace tevrak::automation
