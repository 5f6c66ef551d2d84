// A child whose parent dies without ending it ends too: the job its parent
// put it in goes with the parent's last handle to it.
#include "platform/EngineProcess.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>

using platform::ChildProcess;

TEST(ParentDeathTest, TheGrandchildEndsWithItsParent) {
  std::string error;
  const std::unique_ptr<ChildProcess> middle = ChildProcess::Start(QUORVEL_ENGINE_CHILD, {"middle"}, 0, error);
  ASSERT_TRUE(middle) << error;
  std::int64_t grandchild = 0;
  ASSERT_TRUE(middle->Channel().Receive(&grandchild, sizeof grandchild));
  // Taken while the middle still waits, so that the number is the grandchild's.
  const HANDLE watched = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(grandchild));
  ASSERT_NE(watched, nullptr) << GetLastError();
  const char go = 1;
  ASSERT_TRUE(middle->Channel().Send(&go, 1));
  ASSERT_TRUE(middle->WaitForExit(10000));

  // It spins until something ends it; only the job's end can.
  const DWORD waited = WaitForSingleObject(watched, 10000);
  if (waited != WAIT_OBJECT_0) {
    const HANDLE killer = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(grandchild));
    if (killer != nullptr) {
      TerminateProcess(killer, 1);
      CloseHandle(killer);
    }
  }
  CloseHandle(watched);
  EXPECT_EQ(waited, WAIT_OBJECT_0) << "the grandchild outlived its parent";
}
