/*
 * Runs FileChangeWatch on real files in a temporary folder, through the kernel's own inotify. A
 * test first takes the true that mayHaveChanged() gives when it sets up the watch, and only then
 * can it expect false. The order of calls matters: mayHaveChanged() empties the event queue, so
 * the next answer speaks only of what happened since, while quiet() leaves the queue as it is.
 */
#include "automation/file_change_watch.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

namespace tevrak::automation {
namespace {

namespace fs = std::filesystem;

class FileChangeWatchTest : public ::testing::Test {
 protected:
  // The process id keeps test processes that run side by side apart; the removal clears what an
  // earlier process with the same id may have left.
  FileChangeWatchTest() : folder_(fs::temp_directory_path() / ("tevrak-watch-" + std::to_string(::getpid()))) {
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  ~FileChangeWatchTest() override { fs::remove_all(folder_); }

  static void write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

  fs::path folder_;
};

TEST_F(FileChangeWatchTest, SeesWritesAndReplacementsOfItsFileOnly) {
  const fs::path file = folder_ / "registry.json";
  write(file, "{}");
  FileChangeWatch watch(file);
  EXPECT_TRUE(watch.mayHaveChanged()) << "a new watch knows nothing yet";
  EXPECT_FALSE(watch.mayHaveChanged());

  // Both writes queue events for the folder, but the whole name is compared, so even a name that
  // starts with registry.json does not count.
  write(folder_ / "registry.json.lock", "");
  write(folder_ / "other.json", "{}");
  EXPECT_FALSE(watch.mayHaveChanged()) << "other files of the folder";

  write(file, "{\"classes\":{}}");
  EXPECT_TRUE(watch.mayHaveChanged()) << "written in place";
  EXPECT_FALSE(watch.mayHaveChanged());

  write(folder_ / "registry.json.tmp", "{}");
  // The rename queues a move event under each of the two names; the one under registry.json
  // counts.
  fs::rename(folder_ / "registry.json.tmp", file);
  EXPECT_TRUE(watch.mayHaveChanged()) << "replaced by rename";
  EXPECT_FALSE(watch.mayHaveChanged());

  fs::remove(file);
  EXPECT_TRUE(watch.mayHaveChanged()) << "removed";
  write(file, "{}");
  EXPECT_TRUE(watch.mayHaveChanged()) << "made anew";
}

// quiet() is what threads ask side by side: it must never call a change
// unseen, and must not take the events that mayHaveChanged() reads.
TEST_F(FileChangeWatchTest, IsQuietOnlyWhileNoEventWaits) {
  const fs::path file = folder_ / "registry.json";
  write(file, "{}");
  FileChangeWatch watch(file);
  EXPECT_FALSE(watch.quiet()) << "a new watch knows nothing yet";
  EXPECT_TRUE(watch.mayHaveChanged());
  EXPECT_TRUE(watch.quiet());
  EXPECT_TRUE(watch.quiet()) << "asking reads nothing";

  write(folder_ / "other.json", "{}");
  EXPECT_FALSE(watch.quiet()) << "an event waits, even of another file";
  EXPECT_FALSE(watch.mayHaveChanged());
  EXPECT_TRUE(watch.quiet());

  write(file, "{\"classes\":{}}");
  EXPECT_FALSE(watch.quiet());
  EXPECT_FALSE(watch.quiet()) << "the event is still there for mayHaveChanged";
  EXPECT_TRUE(watch.mayHaveChanged());
  EXPECT_TRUE(watch.quiet());

  fs::create_symlink(file, folder_ / "link.json");
  FileChangeWatch linked(folder_ / "link.json");
  EXPECT_TRUE(linked.mayHaveChanged());
  EXPECT_FALSE(linked.quiet()) << "where it cannot watch, never quiet";
}

TEST_F(FileChangeWatchTest, AnswersYesWhereItCannotWatch) {
  const fs::path target = folder_ / "target.json";
  write(target, "{}");
  fs::create_symlink(target, folder_ / "link.json");
  FileChangeWatch linked(folder_ / "link.json");
  FileChangeWatch missingFolder(folder_ / "not-yet" / "registry.json");
  // The link is marked unwatchable at the first question, while the missing folder is tried again
  // at each one, which the step after the loop relies on.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(linked.mayHaveChanged());
    EXPECT_TRUE(missingFolder.mayHaveChanged());
  }
  // Once the folder exists, the watch starts.
  fs::create_directories(folder_ / "not-yet");
  EXPECT_TRUE(missingFolder.mayHaveChanged());
  EXPECT_FALSE(missingFolder.mayHaveChanged());
}

TEST_F(FileChangeWatchTest, AForkedChildDoesNotTrustItsParentsWatch) {
  const fs::path file = folder_ / "registry.json";
  write(file, "{}");
  FileChangeWatch watch(file);
  EXPECT_TRUE(watch.mayHaveChanged());
  EXPECT_FALSE(watch.mayHaveChanged());
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child's fork generation differs, so quiet() refuses, the first mayHaveChanged() makes a
  // new watch and the second finds its queue empty. _exit skips the fixture's destructor, which
  // would remove the folder under the parent.
  if (child == 0) ::_exit(!watch.quiet() && watch.mayHaveChanged() && !watch.mayHaveChanged() ? 0 : 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(watch.quiet()) << "the parent's own watch is still good";
  EXPECT_FALSE(watch.mayHaveChanged());
}

TEST_F(FileChangeWatchTest, TheFolderGoingAwayEndsTheWatch) {
  const fs::path inner = folder_ / "inner";
  fs::create_directories(inner);
  FileChangeWatch watch(inner / "registry.json");
  EXPECT_TRUE(watch.mayHaveChanged());
  EXPECT_FALSE(watch.mayHaveChanged());
  // This raises IN_MOVE_SELF for the folder, which ends the watch and answers true though no event
  // names registry.json.
  fs::rename(inner, folder_ / "moved");
  EXPECT_TRUE(watch.mayHaveChanged());
}

}  // namespace
}  // namespace tevrak::automation
