// main() of every test program: points the tests at the build's own
// registry and folders (unless the environment already does), so a test
// program behaves the same under ctest and when run by hand.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  ::setenv("TEVRAK_REGISTRY", TEVRAK_TEST_REGISTRY, 0);
  ::setenv("TEVRAK_BUILD_DIR", TEVRAK_TEST_BUILD_DIR, 0);
  ::setenv("TEVRAK_SOURCE_DIR", TEVRAK_TEST_SOURCE_DIR, 0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
