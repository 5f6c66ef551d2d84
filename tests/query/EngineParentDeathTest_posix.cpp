// A child whose parent dies without ending it ends too. The test process
// becomes the orphan's reaper, so that it can watch the grandchild by its
// process id and see how it ended.
#include "platform/EngineProcess.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <thread>

using platform::ChildProcess;

TEST(ParentDeathTest, TheGrandchildEndsWithItsParent) {
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  std::string error;
  const std::unique_ptr<ChildProcess> middle = ChildProcess::Start(QUORVEL_ENGINE_CHILD, {"middle"}, 0, error);
  ASSERT_TRUE(middle) << error;
  std::int64_t grandchild = 0;
  ASSERT_TRUE(middle->Channel().Receive(&grandchild, sizeof grandchild));
  ASSERT_GT(grandchild, 0);
  const char go = 1;
  ASSERT_TRUE(middle->Channel().Send(&go, 1));
  ASSERT_TRUE(middle->WaitForExit(10000));

  // It spins until something ends it; only the death signal can.
  int status = 0;
  pid_t done = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((done = waitpid(static_cast<pid_t>(grandchild), &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (done == 0) kill(static_cast<pid_t>(grandchild), SIGKILL);
  ASSERT_EQ(done, grandchild) << "the grandchild outlived its parent";
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
}
