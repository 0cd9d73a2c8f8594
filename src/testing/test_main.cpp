// main() of every test program: points the tests at the build's own
// registry and folders (unless the environment already does), so a test
// program behaves the same under ctest and when run by hand.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// No test may touch the audit history of the person who runs it: a
// program that a test starts without a history of its own records into a
// folder of this test program, removed when it ends.
class HistoryFolder {
 public:
  HistoryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tevrak-test-history-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
    ::setenv("TEVRAK_HISTORY", (path_ / "history.sqlite").c_str(), 1);
  }
  ~HistoryFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }

 private:
  std::filesystem::path path_;
};

}  // namespace

int main(int argc, char** argv) {
  ::setenv("TEVRAK_REGISTRY", TEVRAK_TEST_REGISTRY, 0);
  ::setenv("TEVRAK_BUILD_DIR", TEVRAK_TEST_BUILD_DIR, 0);
  ::setenv("TEVRAK_SOURCE_DIR", TEVRAK_TEST_SOURCE_DIR, 0);
  const HistoryFolder history;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
