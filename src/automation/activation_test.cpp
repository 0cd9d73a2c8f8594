#include "automation/activation.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "automation/automation_error.h"
#include "automation/registry_file.h"

namespace tevrak::automation {
namespace {

namespace fs = std::filesystem;

Guid numberedClass(unsigned number) {
  return *parseGuid("{5E1F0C2A-7B3D-4C8E-9A61-" + std::to_string(100000000000ULL + number) + "}");
}

ClassRegistration registration(unsigned number, const std::string& progId) {
  ClassRegistration entry;
  entry.classId = numberedClass(number);
  entry.name = "watched";
  entry.progId = progId;
  entry.server = "libNotLoaded.so";  // only looked up, never loaded
  entry.threadingModel = "Both";
  return entry;
}

// Names are looked up on many threads at once while the registry changes
// under them: a name registered before a question is asked is always found,
// and one that was always there never goes missing.
TEST(ActivationTest, AChangedRegistryIsSeenByEveryQuestionAskedAfterIt) {
  const fs::path folder = fs::temp_directory_path() / ("tevrak-activation-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path file = folder / "registry.json";
  const char* before = std::getenv("TEVRAK_REGISTRY");
  const std::string previous = before ? before : "";
  ::setenv("TEVRAK_REGISTRY", file.c_str(), 1);
  RegistryFile registry(file);
  registry.registerClass(registration(0, "Watched.Always"));

  constexpr unsigned kChanges = 40;
  std::atomic<unsigned> published{0};
  std::atomic<bool> done{false};
  std::atomic<unsigned> stale{0};
  std::atomic<unsigned> lost{0};
  std::vector<std::thread> askers;
  for (int i = 0; i < 6; ++i) {
    askers.emplace_back([&] {
      while (!done.load()) {
        const unsigned known = published.load();
        try {
          if (classIdFromName("Watched.Always") != numberedClass(0)) lost.fetch_add(1);
        } catch (const AutomationError&) {
          lost.fetch_add(1);
        }
        if (known == 0) continue;
        try {
          if (classIdFromName("Watched.N" + std::to_string(known)) != numberedClass(known)) stale.fetch_add(1);
        } catch (const AutomationError&) {
          stale.fetch_add(1);
        }
      }
    });
  }
  for (unsigned n = 1; n <= kChanges; ++n) {
    registry.registerClass(registration(n, "Watched.N" + std::to_string(n)));
    published.store(n);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  done = true;
  for (std::thread& asker : askers) asker.join();
  EXPECT_EQ(stale.load(), 0u) << "questions after a registration did not see it";
  EXPECT_EQ(lost.load(), 0u);

  if (previous.empty()) {
    ::unsetenv("TEVRAK_REGISTRY");
  } else {
    ::setenv("TEVRAK_REGISTRY", previous.c_str(), 1);
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace tevrak::automation
