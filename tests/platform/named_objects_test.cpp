/*
 * Checks mutexes and events that are known by name and kept as files in a runtime folder, which an
 * environment variable points to. An object counts as existing while some handle holds it, not
 * while its file is there, so the tests open and close several handles on one name and look at
 * what the next Create reports. One test uses a second process, to show that the hold also ends
 * when its owner is killed.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/named_objects.h"
#include "support/temp_dir.h"

namespace named_objects_test {

namespace {

// Every test gets its own runtime folder, so tests and a running game never
// see each other's objects.
class NamedObjects : public ::testing::Test {
 protected:
  // The variable must be set before the first object is made. The run folder is only named here;
  // creating it is left to the code under test.
  void SetUp() override {
    runtime_ = dir_ / "run";
    setenv("TARVEK_RUNTIME_DIR", runtime_.c_str(), 1);
  }
  void TearDown() override { unsetenv("TARVEK_RUNTIME_DIR"); }

  test::TempDir dir_;
  std::string runtime_;
};

TEST_F(NamedObjects, MutexExistsWhileAHandleIsOpen) {
  plat::NamedMutex a, b, c;
  ASSERT_TRUE(a.Create("JIX_Game"));
  EXPECT_FALSE(a.AlreadyExisted());
  ASSERT_TRUE(b.Create("JIX_Game"));
  EXPECT_TRUE(b.AlreadyExisted());
  EXPECT_TRUE(plat::NamedObjectExists("JIX_Game", "mutex"));

  a.Close();
  EXPECT_TRUE(plat::NamedObjectExists("JIX_Game", "mutex"));  // b still holds it
  b.Close();
  EXPECT_FALSE(plat::NamedObjectExists("JIX_Game", "mutex"));
  // The file is still there, but nobody holds it: a new mutex.
  ASSERT_TRUE(c.Create("JIX_Game"));
  EXPECT_FALSE(c.AlreadyExisted());
}

TEST_F(NamedObjects, DifferentNamesAndKindsAreDifferentObjects) {
  plat::NamedMutex a, b;
  plat::NamedEvent e;
  ASSERT_TRUE(a.Create("JIX_Game"));
  ASSERT_TRUE(b.Create("JIX_Launcher"));
  EXPECT_FALSE(b.AlreadyExisted());
  ASSERT_TRUE(e.Create("JIX_Game", false));
  EXPECT_FALSE(e.AlreadyExisted());
}

TEST_F(NamedObjects, AKilledHolderReleasesTheMutex) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  // The child takes the mutex and reports one byte through the pipe, so the parent does not look
  // before Create has finished. pause then keeps the child, and its hold, alive.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    plat::NamedMutex m;
    char ok = m.Create("JIX_Game") && !m.AlreadyExisted() ? '1' : '0';
    // _exit ends the child at once, without the fixture's clean-up or the remaining tests, which
    // belong to the parent.
    if (write(ready[1], &ok, 1) != 1) _exit(1);
    for (;;) pause();
  }
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  EXPECT_EQ(ok, '1');
  {
    // The parent's handle lives only in this block. Left open, it would itself keep the mutex in
    // existence after the child's death.
    plat::NamedMutex m;
    ASSERT_TRUE(m.Create("JIX_Game"));
    EXPECT_TRUE(m.AlreadyExisted());
  }
  // SIGKILL cannot be caught, so no destructor of the child runs and the system has to drop the
  // hold. waitpid makes sure the child is gone before the next Create.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  plat::NamedMutex after;
  ASSERT_TRUE(after.Create("JIX_Game"));
  EXPECT_FALSE(after.AlreadyExisted());
}

TEST_F(NamedObjects, EventIsSharedBetweenHandles) {
  plat::NamedEvent a, b;
  // The second argument is the state a newly made event starts in.
  ASSERT_TRUE(a.Create("JIX_Watchdog", true));
  EXPECT_TRUE(a.IsSet());
  ASSERT_TRUE(b.Create("JIX_Watchdog", false));  // opens it: the state stays
  EXPECT_TRUE(b.AlreadyExisted());
  EXPECT_TRUE(b.IsSet());
  b.Reset();
  EXPECT_FALSE(a.IsSet());
  EXPECT_FALSE(a.Wait(5));
  a.Set();
  EXPECT_TRUE(b.Wait(0));
}

TEST_F(NamedObjects, AStaleEventStartsInItsInitialState) {
  {
    // old is set, then closed as the block ends. It was the only handle, so its state must not
    // pass to the next event of that name.
    plat::NamedEvent old;
    ASSERT_TRUE(old.Create("JIX_Watchdog_PAUSE", false));
    old.Set();
  }
  plat::NamedEvent fresh;
  ASSERT_TRUE(fresh.Create("JIX_Watchdog_PAUSE", false));
  EXPECT_FALSE(fresh.AlreadyExisted());
  EXPECT_FALSE(fresh.IsSet());
}

TEST_F(NamedObjects, NamesCannotLeaveTheFolder) {
  plat::NamedMutex m;
  // Create succeeds, but the name must not act as a path: two steps up from run would reach a
  // folder beside dir_, and one step a folder inside it.
  ASSERT_TRUE(m.Create("../../escape/x"));
  EXPECT_FALSE(test::PathExists(dir_ / "escape"));
  EXPECT_FALSE(test::PathExists(dir_.path() + "/../escape"));
}

TEST_F(NamedObjects, RuntimeFolderIsPrivate) {
  struct stat st;
  ASSERT_FALSE(plat::RuntimeDir().empty());
  ASSERT_EQ(stat(runtime_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A folder that others may enter is refused, and no object can be made.
  std::string loose = dir_ / "loose";
  ASSERT_EQ(mkdir(loose.c_str(), 0755), 0);
  // The mode given to mkdir is reduced by the umask; chmod sets 0755 whatever the umask is.
  chmod(loose.c_str(), 0755);
  setenv("TARVEK_RUNTIME_DIR", loose.c_str(), 1);
  EXPECT_TRUE(plat::RuntimeDir().empty());
  plat::NamedMutex m;
  EXPECT_FALSE(m.Create("JIX_Game"));
  EXPECT_FALSE(m.IsValid());
}

}  // namespace

}  // namespace named_objects_test
