/*
 * Exercises RegistryFile against real files: lookups and removals, relative paths, the search
 * path, concurrent writers and malformed content. The fixture gives each test a folder of its own,
 * cleared before and after, and numbered sample registrations. Tests that need bad content write
 * the file themselves and then expect an AutomationError from the registry's methods.
 */
#include "automation/registry_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "automation/automation_error.h"

namespace tevrak::automation {
namespace {

// Holds the test's folder path and makes sample registrations. The folder is only cleared here,
// not created: registering has to create it, and tests that write the file by hand create it
// first.
class RegistryFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep test processes that run side by side out of one another's
    // folders.
    folder_ =
        std::filesystem::temp_directory_path() / ("tevrak-registry-" + std::to_string(::getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run with the same process id may have left, which would otherwise
    // show up as registered classes.
    std::filesystem::remove_all(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Only the last byte of the id varies, so n from 0 to 255 gives distinct ids; 2 gives class "c2"
  // with "Test.Class2". The server path is absolute and no such library has to exist, as these
  // tests only store and compare it.
  ClassRegistration classNumbered(int n) {
    Guid id{};
    id.bytes[15] = static_cast<std::uint8_t>(n);
    return {id, "c" + std::to_string(n), "Test.Class" + std::to_string(n), "/lib/c.so", "Apartment", std::nullopt};
  }

  std::filesystem::path folder_;
};

TEST_F(RegistryFileTest, RegistersLooksUpAndUnregisters) {
  // Neither folder exists yet, so the first registerClass has to create both.
  RegistryFile registry(folder_ / "nested" / "registry.json");
  EXPECT_FALSE(registry.findProgId("Test.Class1"));  // no file yet: nothing registered
  registry.registerClass(classNumbered(1));
  registry.registerClass(classNumbered(2));

  // Stored as "Test.Class1" and looked up in another case.
  ASSERT_EQ(registry.findProgId("test.CLASS1"), classNumbered(1).classId);
  auto found = registry.findClass(classNumbered(2).classId);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->progId, "Test.Class2");
  EXPECT_EQ(found->threadingModel, "Apartment");

  // Only the class id is passed, yet the programmatic id that leads to it must go too, while class
  // 2 stays.
  registry.unregisterClass(classNumbered(1).classId);
  EXPECT_FALSE(registry.findProgId("Test.Class1"));
  EXPECT_FALSE(registry.findClass(classNumbered(1).classId));
  EXPECT_TRUE(registry.findClass(classNumbered(2).classId));
}

// A registry installed beside its libraries names them relative to itself,
// so that it holds true wherever the folder is unpacked.
TEST_F(RegistryFileTest, RelativeFilesAreBesideTheRegistry) {
  RegistryFile registry(folder_ / "lib" / "registry.json");
  ClassRegistration relative = classNumbered(1);
  relative.server = "libC.so";
  registry.registerClass(relative);
  registry.registerClass(classNumbered(2));
  // Type libraries resolve their file by the same rule as class servers.
  registry.registerTypeLibrary({classNumbered(3).classId, "L", "1.0", "libC.so", {}});
  EXPECT_EQ(registry.findClass(relative.classId)->server, folder_ / "lib" / "libC.so");
  // Class 1 has the lower id and was registered first, so it is in front whether classes() orders
  // by id or by registration.
  EXPECT_EQ(registry.classes().front().server, folder_ / "lib" / "libC.so");
  // An absolute path comes back unchanged.
  EXPECT_EQ(registry.findClass(classNumbered(2).classId)->server, "/lib/c.so");
  EXPECT_EQ(registry.findTypeLibrary(classNumbered(3).classId)->file, folder_ / "lib" / "libC.so");
}

TEST_F(RegistryFileTest, SearchPathIsTheConfiguredFileAloneElseTheUsersThenTheInstalledOne) {
  const char* saved = std::getenv("TEVRAK_REGISTRY");
  // Copied because the setenv calls below may invalidate the pointer that getenv returned.
  const std::string restore = saved ? saved : "";
  ::setenv("TEVRAK_REGISTRY", "/some/registry.json", 1);
  EXPECT_EQ(RegistryFile::searchPath(), std::vector<std::filesystem::path>{"/some/registry.json"});
  ::setenv("TEVRAK_REGISTRY", "", 1);
  // An empty variable counts as unset, so the user's file comes first and the installed one
  // second.
  EXPECT_EQ(RegistryFile::searchPath(),
            (std::vector<std::filesystem::path>{RegistryFile::defaultPath(), RegistryFile::installedPath()}));
  ::setenv("TEVRAK_REGISTRY", restore.c_str(), 1);
  // This runtime's own folder is lib/tevrak/private of the build tree.
  EXPECT_EQ(
      RegistryFile::installedPath().lexically_normal(),
      (std::filesystem::path(std::getenv("TEVRAK_BUILD_DIR")) / "lib" / "tevrak" / "registry.json").lexically_normal());
}

// Each thread uses its own RegistryFile on the same path, so the threads share no registry object
// that changes and only the locking around the file can keep their entries apart. Ids 0 to 15 are
// distinct, so one lost update would leave fewer than 16 classes.
TEST_F(RegistryFileTest, ConcurrentRegistrationsAreAllKept) {
  RegistryFile registry(folder_ / "registry.json");
  std::vector<std::jthread> threads;
  for (int n = 0; n < 16; ++n)
    threads.emplace_back([&, n] { RegistryFile(registry.path()).registerClass(classNumbered(n)); });
  // Destroying a jthread joins it, so every registration has finished before the count.
  threads.clear();
  EXPECT_EQ(registry.classes().size(), 16u);
  // No temporary file is left behind.
  for (const auto& entry : std::filesystem::directory_iterator(folder_))
    EXPECT_EQ(entry.path().string().find(".tmp."), std::string::npos) << entry.path();
}

TEST_F(RegistryFileTest, CorruptFileIsAReadError) {
  std::filesystem::create_directories(folder_);
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // lookup.
  std::ofstream(folder_ / "registry.json") << "{ not json";
  RegistryFile registry(folder_ / "registry.json");
  try {
    (void)registry.findProgId("x");
    // Reached only when the lookup did not throw.
    FAIL();
  } catch (const AutomationError& error) {
    EXPECT_EQ(error.code(), code::kRegistryReadFailed);
    EXPECT_NE(error.description().find("registry.json"), std::string::npos);
  }
}

// A field of the wrong type is a read failure that names the file and the
// field, for every read and every change; it never escapes as another
// exception.
TEST_F(RegistryFileTest, MalformedFieldsAreReadErrorsNamingTheField) {
  const std::string classId = "{8B1F5A3E-2C4D-4E6F-9A0B-1C2D3E4F5A6B}";
  // Each pair is the file's content and the text its error must contain. A field is named by its
  // path from the root, so a number as a class's name gives "classes.{...}.name"; the last case
  // has no field to name, as the root itself is an array.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"classes":{")" + classId + R"(":{"name":1}}})", "classes." + classId + ".name"},
      {R"({"classes":{")" + classId + R"(":{"server":null}}})", "classes." + classId + ".server"},
      {R"({"classes":{")" + classId + R"(":{"typeLibrary":"nope"}}})", "classes." + classId + ".typeLibrary"},
      {R"({"classes":{")" + classId + R"(":[]}})", "classes." + classId},
      {R"({"classes":{"not-a-guid":{}}})", "classes.not-a-guid"},
      {R"({"classes":[1,2]})", "classes"},
      {R"({"progIds":{"Test.Class":7}})", "progIds.Test.Class"},
      {R"({"progIds":{"Test.Class":"{bad}"}})", "progIds.Test.Class"},
      {R"({"progIds":"x"})", "progIds"},
      {R"({"typeLibraries":{")" + classId + R"(":{"interfaces":{")" + classId + R"(":false}}}})",
       "typeLibraries." + classId + ".interfaces." + classId},
      {R"({"typeLibraries":{")" + classId + R"(":{"interfaces":[]}}})", "typeLibraries." + classId + ".interfaces"},
      {R"({"typeLibraries":{")" + classId + R"(":{"version":2}}})", "typeLibraries." + classId + ".version"},
      {R"([])", "JSON object"},
  };
  std::filesystem::create_directories(folder_);
  const auto path = folder_ / "registry.json";
  RegistryFile registry(path);
  // The same id as in the contents, so that lookups and removals aim at the malformed entry
  // itself.
  const Guid id = *parseGuid(classId);
  // Each of these runs against each content, so a fault in one section must also fail calls that
  // concern another: findClass has to reject a bad "progIds". Changes are included because they
  // too must refuse a file they cannot read.
  const std::pair<const char*, std::function<void()>> reads[] = {
      {"findClass", [&] { (void)registry.findClass(id); }},
      {"findProgId", [&] { (void)registry.findProgId("Test.Class"); }},
      {"findTypeLibrary", [&] { (void)registry.findTypeLibrary(id); }},
      {"classes", [&] { (void)registry.classes(); }},
      {"registerClass", [&] { registry.registerClass(classNumbered(1)); }},
      {"unregisterClass", [&] { registry.unregisterClass(id); }},
      {"unregisterTypeLibrary", [&] { registry.unregisterTypeLibrary(id); }},
  };
  for (const auto& [content, field] : cases) {
    for (const auto& [name, read] : reads) {
      // Written afresh for every call, so that no call sees what an earlier one may have changed.
      std::ofstream(path, std::ios::trunc) << content;
      try {
        read();
        // Does not end the test, so the remaining combinations still run and are reported.
        ADD_FAILURE() << name << " accepted " << content;
      } catch (const AutomationError& error) {
        EXPECT_EQ(error.code(), code::kRegistryReadFailed) << name << ": " << content;
        EXPECT_NE(error.description().find(path.string()), std::string::npos) << error.description();
        EXPECT_NE(error.description().find(field), std::string::npos) << error.description();
      }
    }
  }
}

}  // namespace
}  // namespace tevrak::automation
