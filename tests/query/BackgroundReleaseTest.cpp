#include "BackgroundRelease.h"
#include "RowStore.h"
#include "platform/PageMapping.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace {

// What the recording release function saw: each block's count and thread.
std::mutex gSeenMutex;
std::map<void*, int> gTimesReleased;
std::map<void*, std::thread::id> gReleasedOn;

void Record(void* at, std::size_t /*size*/) noexcept {
  const std::lock_guard lock(gSeenMutex);
  ++gTimesReleased[at];
  gReleasedOn[at] = std::this_thread::get_id();
}

TEST(BackgroundRelease, EveryBlockHandedOverIsReleasedOnceOnAnotherThreadBeforeTheWaitEnds) {
  // Batches in one go, as several stores dropped in a row hand them over.
  const struct {
    const char* name;
    std::vector<int> batchSizes;
  } cases[] = {
      {"nothing", {0}},
      {"one block", {1}},
      {"one large store", {5000}},
      {"stores in a row, an empty one among them", {3, 0, 700, 1, 2500}},
  };
  // The addresses stand for blocks, each room for the hand-over's record;
  // nothing is freed.
  alignas(std::max_align_t) static char cells[10000][kReleaseRecordSize];
  PrepareBackgroundRelease();
  for (const auto& c : cases) {
    {
      const std::lock_guard lock(gSeenMutex);
      gTimesReleased.clear();
      gReleasedOn.clear();
    }
    std::size_t next = 0;
    for (int n : c.batchSizes) {
      std::vector<ReleasedBlock> blocks;
      for (int i = 0; i < n; ++i) blocks.push_back({cells[next++], kReleaseRecordSize});
      ReleaseInBackground(std::move(blocks), Record);
    }
    AwaitBackgroundRelease();
    const std::lock_guard lock(gSeenMutex);
    EXPECT_EQ(gTimesReleased.size(), next) << c.name;
    for (std::size_t i = 0; i < next; ++i) {
      EXPECT_EQ(gTimesReleased[cells[i]], 1) << c.name << ", block " << i;
      EXPECT_NE(gReleasedOn[cells[i]], std::this_thread::get_id()) << c.name << ", block " << i;
    }
  }
}

void ReleaseSlowly(void* /*at*/, std::size_t /*size*/) noexcept {
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
}
void SayReleased(void* /*at*/, std::size_t /*size*/) noexcept { std::fputs("released at the end\n", stderr); }

TEST(BackgroundRelease, HeapMemoryStillQueuedWhenTheProgramEndsIsReleasedThen) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        alignas(std::max_align_t) static char cells[2][kReleaseRecordSize];
        PrepareBackgroundRelease();
        // The thread is busy with the first, or has not begun, when the program ends.
        ReleaseInBackground({{cells[0], kReleaseRecordSize}}, ReleaseSlowly);
        ReleaseInBackground({{cells[1], kReleaseRecordSize}}, SayReleased, AtProgramEnd::Release);
        std::exit(0);
      },
      testing::ExitedWithCode(0), "released at the end");
}

// Whether the page holding `at` is mapped in this process.
bool Mapped(const void* at) { return platform::IsPageMapped(at); }

TEST(BackgroundRelease, DroppedStoreGivesItsMappedMemoryBackToTheSystem) {
  // A text this long gets a mapped region of its own.
  const std::string memo(200000, 'm');
  const void* held = nullptr;
  {
    RowStore store({ftLargeint, ftMemo});
    TFieldValue row[2];
    row[0].IsNull = row[1].IsNull = false;
    row[0].Int = 1;
    row[1].Bytes = memo;
    store.AppendRow(row);
    const TFieldValue v = store.Value(0, 1);
    ASSERT_EQ(v.Bytes, memo);
    held = v.Bytes.data();
    ASSERT_TRUE(Mapped(held));
  }
  AwaitBackgroundRelease();
  EXPECT_FALSE(Mapped(held));
}

}  // namespace
