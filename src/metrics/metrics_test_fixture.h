// MetricsTest: one page host, the fake services, and a way to call a metric
// method on a freshly bound component, as a server page does.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "automation/variant_coerce.h"
#include "fake_services.h"
#include "host/page_runner.h"
#include "host/web_application.h"
#include "interface/friend_link_identity.h"

namespace tevrak::metrics {

class MetricsTest : public ::testing::Test {
 protected:
  host::CallOutcome call(const std::string& method, const std::string& dm,
                         const automation::Variant& none = automation::Variant()) {
    host::PageRunner page(application_, component::kProgId, host::Binding::Bound);
    return page.call(method, {automation::Variant(dm), none});
  }

  // The result as text, or "error 0x...: description".
  std::string result(const std::string& method, const std::string& dm,
                     const automation::Variant& none = automation::Variant()) {
    host::CallOutcome outcome = call(method, dm, none);
    if (outcome.error) {
      char code[16];
      std::snprintf(code, sizeof code, "0x%08X", outcome.error->code());
      return std::string("error ") + code + ": " + outcome.error->description();
    }
    EXPECT_EQ(outcome.value->kind(), automation::VariantKind::String);
    return automation::toText(*outcome.value);
  }

  FakeServices services_;
  host::WebApplication application_;
};

}  // namespace tevrak::metrics
