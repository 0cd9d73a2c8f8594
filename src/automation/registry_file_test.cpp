#include "automation/registry_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <thread>
#include <vector>

#include "automation/automation_error.h"

namespace tevrak::automation {
namespace {

class RegistryFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("tevrak-registry-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  ClassRegistration classNumbered(int n) {
    Guid id{};
    id.bytes[15] = static_cast<std::uint8_t>(n);
    return {id, "c" + std::to_string(n), "Test.Class" + std::to_string(n), "/lib/c.so", "Apartment", std::nullopt};
  }

  std::filesystem::path folder_;
};

TEST_F(RegistryFileTest, RegistersLooksUpAndUnregisters) {
  RegistryFile registry(folder_ / "nested" / "registry.json");
  EXPECT_FALSE(registry.findProgId("Test.Class1"));  // no file yet: nothing registered
  registry.registerClass(classNumbered(1));
  registry.registerClass(classNumbered(2));

  ASSERT_EQ(registry.findProgId("test.CLASS1"), classNumbered(1).classId);
  auto found = registry.findClass(classNumbered(2).classId);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->progId, "Test.Class2");
  EXPECT_EQ(found->threadingModel, "Apartment");

  registry.unregisterClass(classNumbered(1).classId);
  EXPECT_FALSE(registry.findProgId("Test.Class1"));
  EXPECT_FALSE(registry.findClass(classNumbered(1).classId));
  EXPECT_TRUE(registry.findClass(classNumbered(2).classId));
}

TEST_F(RegistryFileTest, ConcurrentRegistrationsAreAllKept) {
  RegistryFile registry(folder_ / "registry.json");
  std::vector<std::jthread> threads;
  for (int n = 0; n < 16; ++n) threads.emplace_back([&, n] { RegistryFile(registry.path()).registerClass(classNumbered(n)); });
  threads.clear();
  EXPECT_EQ(registry.classes().size(), 16u);
  // No temporary file is left behind.
  for (const auto& entry : std::filesystem::directory_iterator(folder_))
    EXPECT_EQ(entry.path().string().find(".tmp."), std::string::npos) << entry.path();
}

TEST_F(RegistryFileTest, CorruptFileIsAReadError) {
  std::filesystem::create_directories(folder_);
  std::ofstream(folder_ / "registry.json") << "{ not json";
  RegistryFile registry(folder_ / "registry.json");
  try {
    (void)registry.findProgId("x");
    FAIL();
  } catch (const AutomationError& error) {
    EXPECT_EQ(error.code(), code::kRegistryReadFailed);
    EXPECT_NE(error.description().find("registry.json"), std::string::npos);
  }
}

}  // namespace
}  // namespace tevrak::automation
