/*
 * Checks the store's two promises: names match whatever their case while values are kept as
 * copies, and puts and gets from many threads leave whole values behind. The first test also reads
 * through dispatch, to show that both routes reach the same entry.
 */
#include "host/application_store.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "automation/dispatch_client.h"

namespace tevrak::host {
namespace {

using automation::Ref;

TEST(ApplicationStoreTest, ValuesAreSharedByNameWithoutCase) {
  auto store = automation::makeObject<ApplicationStore>();
  Variant value;
  ASSERT_EQ(store->getValue("bdkzurl", &value), automation::code::kOk);
  EXPECT_TRUE(value.isEmpty());  // never set
  Variant one = Variant::int16(1);
  ASSERT_EQ(store->putValue("BDKZURL", Variant::reference(one)), automation::code::kOk);
  one = Variant::int16(5);  // the store kept the value, not the caller's variable
  ASSERT_EQ(store->getValue("bdkzurl", &value), automation::code::kOk);
  EXPECT_EQ(value.asInt16(), 1);

  // The same through dispatch, as a page script writes Application("x").
  Ref<IDispatch> byName(store);
  // The member's own name is in another case here as well, "value" for "Value".
  EXPECT_EQ(automation::getProperty(byName, "value", "BdKzUrl").asInt16(), 1);
}

TEST(ApplicationStoreTest, ConcurrentPagesNeverCorruptTheStore) {
  auto store = automation::makeObject<ApplicationStore>();
  std::vector<std::jthread> pages;
  for (int t = 0; t < 8; ++t) {
    pages.emplace_back([&store, t] {
      for (int i = 0; i < 2000; ++i) {
        store->putValue("shared", Variant("page" + std::to_string(t)));
        store->putValue("own" + std::to_string(t), Variant::int32(i));
        Variant read;
        store->getValue("shared", &read);
        // rfind from position 0 gives 0 only when the text begins with "page". The thread has put
        // "shared" before reading it, so Empty cannot turn up.
        ASSERT_EQ(read.asString().rfind("page", 0), 0u);
      }
    });
  }
  // Destroying a jthread joins it, so all the writers have finished before the count.
  pages.clear();
  // "shared" and "own0" to "own7" make nine.
  EXPECT_EQ(store->contents().size(), 9u);
}

}  // namespace
}  // namespace tevrak::host
