// The engine process's seams against a real child (EngineChildMain.cpp):
// the channel both ways, a region handed over, starting, killing, shutting
// and the memory limit.
#include "EngineChildProtocol.h"
#include "platform/EngineProcess.h"
#include "platform/SharedRegion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

using platform::ChildProcess;
using platform::kNoHandle;
using platform::NativeHandle;
using platform::SharedRegion;

namespace {

// Generous: these only bound a failure, the conditions hold at once.
constexpr int kExitMs = 10000;

std::unique_ptr<ChildProcess> StartChild(const std::vector<std::string>& arguments, std::size_t memoryLimit = 0) {
  std::string error;
  std::unique_ptr<ChildProcess> child = ChildProcess::Start(QUORVEL_ENGINE_CHILD, arguments, memoryLimit, error);
  EXPECT_TRUE(child) << error;
  return child;
}

std::vector<char> Pattern(std::size_t size) {
  std::vector<char> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 31 + i / 977);
  return bytes;
}

struct EchoCase {
  const char* name;
  std::vector<std::size_t> sizes;  // one message each, in this order
  std::size_t chunk;               // the pieces the answer is read in; 0: all at once
};

void PrintTo(const EchoCase& c, std::ostream* os) { *os << c.name; }

class EchoTest : public testing::TestWithParam<EchoCase> {};

// Messages larger than the system's buffer make the writes and reads short
// ones; reading in pieces splits the sender's writes differently.
TEST_P(EchoTest, EveryMessageComesBackWhole) {
  const EchoCase& c = GetParam();
  const std::unique_ptr<ChildProcess> child = StartChild({"echo"});
  ASSERT_TRUE(child);
  for (std::size_t size : c.sizes) {
    const std::vector<char> sent = Pattern(size);
    const auto length = static_cast<std::uint32_t>(size);
    ASSERT_TRUE(child->Channel().Send(&length, sizeof length));
    ASSERT_TRUE(child->Channel().Send(sent.data(), sent.size()));
    std::uint32_t answered = 0;
    ASSERT_TRUE(child->Channel().Receive(&answered, sizeof answered));
    ASSERT_EQ(answered, length);
    std::vector<char> got(size);
    const std::size_t chunk = c.chunk == 0 ? size : c.chunk;
    for (std::size_t at = 0; at < size; at += chunk)
      ASSERT_TRUE(child->Channel().Receive(got.data() + at, std::min(chunk, size - at)));
    EXPECT_EQ(got, sent) << size << " bytes";
    EXPECT_EQ(child->Channel().TakeHandle(), kNoHandle);
  }
  const std::uint32_t end = 0;
  ASSERT_TRUE(child->Channel().Send(&end, sizeof end));
  EXPECT_TRUE(child->WaitForExit(kExitMs));
  // Its end closed with it: nothing more comes, and sending fails instead
  // of raising a signal.
  char byte;
  EXPECT_FALSE(child->Channel().Receive(&byte, 1));
  const std::vector<char> more = Pattern(1 << 20);
  EXPECT_FALSE(child->Channel().Send(more.data(), more.size()));
}

INSTANTIATE_TEST_SUITE_P(Channel, EchoTest,
                         testing::Values(EchoCase{"OneByte", {1}, 0}, EchoCase{"SeveralSmall", {5, 17, 3, 250}, 0},
                                         EchoCase{"LargerThanTheBuffer", {4 << 20}, 0},
                                         EchoCase{"ReadInOddPieces", {100000, 7}, 3331}),
                         [](const auto& row) { return std::string(row.param.name); });

struct RegionCase {
  const char* name;
  std::uint64_t size;
};

void PrintTo(const RegionCase& c, std::ostream* os) { *os << c.name; }

class RegionTest : public testing::TestWithParam<RegionCase> {};

// The child fills the region, sends it and ends once the window has the
// message; the window maps it after that: the region outlives the process
// that made it.
TEST_P(RegionTest, MapsReadOnlyWhatTheChildWrote) {
  const std::uint64_t size = GetParam().size;
  const std::unique_ptr<ChildProcess> child = StartChild({"region", std::to_string(size)});
  ASSERT_TRUE(child);
  // Read in two pieces: the handle came with the first bytes of its message.
  std::uint32_t halves[2] = {};
  ASSERT_TRUE(child->Channel().Receive(&halves[0], sizeof halves[0]));
  const NativeHandle handle = child->Channel().TakeHandle();
  ASSERT_NE(handle, kNoHandle);
  ASSERT_TRUE(child->Channel().Receive(&halves[1], sizeof halves[1]));
  EXPECT_EQ(child->Channel().TakeHandle(), kNoHandle);
  std::uint64_t announced = 0;
  std::memcpy(&announced, halves, sizeof announced);
  EXPECT_EQ(announced, size);
  const char done = 1;
  ASSERT_TRUE(child->Channel().Send(&done, 1));
  ASSERT_TRUE(child->WaitForExit(kExitMs));

  const std::unique_ptr<SharedRegion> region = SharedRegion::Open(handle, size, false);
  ASSERT_TRUE(region);
  ASSERT_EQ(region->Size(), size);
  std::uint64_t wrong = 0;
  for (std::uint64_t i = 0; i < size; ++i) wrong += region->Data()[i] != static_cast<char>(enginechild::RegionByte(i));
  EXPECT_EQ(wrong, 0u);
}

INSTANTIATE_TEST_SUITE_P(SharedRegion, RegionTest,
                         testing::Values(RegionCase{"OnePage", 4096}, RegionCase{"NotWholePages", (3 << 20) + 5}),
                         [](const auto& row) { return std::string(row.param.name); });

// A region holds its size: a mapping larger than the region is refused (and
// its handle closed), as are a region of nothing and a handle that is none;
// Commit keeps to the region.
TEST(SharedRegionTest, RefusesWhatItCannotMap) {
  EXPECT_FALSE(SharedRegion::Create(0));
  EXPECT_FALSE(SharedRegion::Open(kNoHandle, 4096, false));
  const std::unique_ptr<SharedRegion> own = SharedRegion::Create(1 << 16);
  ASSERT_TRUE(own);
  EXPECT_TRUE(own->Commit(1 << 15, 1 << 15));
  EXPECT_FALSE(own->Commit(1 << 15, (1 << 15) + 1));

  const std::unique_ptr<ChildProcess> child = StartChild({"region", "4096"});
  ASSERT_TRUE(child);
  std::uint64_t size = 0;
  ASSERT_TRUE(child->Channel().Receive(&size, sizeof size));
  EXPECT_FALSE(SharedRegion::Open(child->Channel().TakeHandle(), 1 << 20, false));
}

// The arguments arrive as they were given, whatever the system's
// command-line rules make of spaces, quotes and backslashes.
TEST(ChildProcessTest, ArgumentsArriveAsGiven) {
  const std::vector<std::string> given = {"plain",   "",          "two words", "a \"quote\"", "trail\\",
                                          "\\\\server\\share\\", "back\\\"slash", "\t tab", "--channel=9,9x"};
  std::vector<std::string> arguments = {"arguments"};
  arguments.insert(arguments.end(), given.begin(), given.end());
  const std::unique_ptr<ChildProcess> child = StartChild(arguments);
  ASSERT_TRUE(child);
  std::uint32_t count = 0;
  ASSERT_TRUE(child->Channel().Receive(&count, sizeof count));
  std::vector<std::string> got(count);
  for (std::string& word : got) {
    std::uint32_t size = 0;
    ASSERT_TRUE(child->Channel().Receive(&size, sizeof size));
    word.resize(size);
    if (size > 0) {
      ASSERT_TRUE(child->Channel().Receive(word.data(), size));
    }
  }
  // The child leaves out what starts "--channel=", its own and the last given.
  std::vector<std::string> expected = given;
  expected.pop_back();
  EXPECT_EQ(got, expected);
  EXPECT_TRUE(child->WaitForExit(kExitMs));
}

struct EndsCase {
  const char* name;
  std::vector<std::string> arguments;  // after the program's name
  bool found;
  NativeHandle readEnd, writeEnd;
};

void PrintTo(const EndsCase& c, std::ostream* os) { *os << c.name; }

class ChildEndsTest : public testing::TestWithParam<EndsCase> {};

TEST_P(ChildEndsTest, ReadsTheAppendedArgument) {
  const EndsCase& c = GetParam();
  std::vector<std::string> words = {"engine"};
  words.insert(words.end(), c.arguments.begin(), c.arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  NativeHandle readEnd = 77, writeEnd = 77;
  EXPECT_EQ(ChildProcess::ChildEnds(static_cast<int>(words.size()), argv.data(), readEnd, writeEnd), c.found);
  if (c.found) {
    EXPECT_EQ(readEnd, c.readEnd);
    EXPECT_EQ(writeEnd, c.writeEnd);
  }
}

INSTANTIATE_TEST_SUITE_P(
    ChildProcess, ChildEndsTest,
    testing::Values(EndsCase{"Plain", {"--channel=3,4"}, true, 3, 4},
                    EndsCase{"AfterOthers", {"x", "--channel=12,12"}, true, 12, 12},
                    EndsCase{"TheLastCounts", {"--channel=5,6", "--channel=7,8"}, true, 7, 8},
                    EndsCase{"Missing", {"x"}, false, 0, 0}, EndsCase{"OneNumber", {"--channel=3"}, false, 0, 0},
                    EndsCase{"NoSecond", {"--channel=3,"}, false, 0, 0},
                    EndsCase{"Negative", {"--channel=-1,2"}, false, 0, 0},
                    EndsCase{"Signed", {"--channel=+1,2"}, false, 0, 0},
                    EndsCase{"TrailingText", {"--channel=3,4x"}, false, 0, 0},
                    EndsCase{"TooLarge", {"--channel=99999999999999999999,1"}, false, 0, 0}),
    [](const auto& row) { return std::string(row.param.name); });

struct StartFailureCase {
  const char* name;
  std::string program;
};

void PrintTo(const StartFailureCase& c, std::ostream* os) { *os << c.name; }

class StartFailureTest : public testing::TestWithParam<StartFailureCase> {};

TEST_P(StartFailureTest, GivesNoChildAndTheSystemsText) {
  std::string error;
  const std::unique_ptr<ChildProcess> child = ChildProcess::Start(GetParam().program, {"echo"}, 0, error);
  EXPECT_FALSE(child);
  EXPECT_FALSE(error.empty());
}

INSTANTIATE_TEST_SUITE_P(ChildProcess, StartFailureTest,
                         testing::Values(StartFailureCase{"MissingProgram", std::string(QUORVEL_ENGINE_CHILD) + ".missing"},
                                         StartFailureCase{"AFolder", QUORVEL_TEST_FOLDER}),
                         [](const auto& row) { return std::string(row.param.name); });

// A child busy in a loop, which never reads: Kill ends it, and the
// window's side sees the channel's end.
TEST(ChildProcessTest, KillEndsABusyChild) {
  const std::unique_ptr<ChildProcess> child = StartChild({"spin"});
  ASSERT_TRUE(child);
  std::int64_t pid = 0;
  ASSERT_TRUE(child->Channel().Receive(&pid, sizeof pid));
  EXPECT_FALSE(child->WaitForExit(50));
  // A live peer that sends nothing is not gone; a killed one is.
  EXPECT_FALSE(child->Channel().PeerGone());
  child->Kill();
  EXPECT_TRUE(child->WaitForExit(kExitMs));
  // Wine's pipes do not tell a reader that peeks that the writer is gone.
  if (!QUORVEL_UNDER_WINE) EXPECT_TRUE(child->Channel().PeerGone());
  char byte;
  EXPECT_FALSE(child->Channel().Receive(&byte, 1));
  child->Kill();  // a second time, once it is reaped, does nothing
}

// Shut on one thread wakes a Receive blocked on another, and the child,
// blocked in its own Receive, sees the end and leaves.
TEST(ChildProcessTest, ShutWakesABlockedReceive) {
  const std::unique_ptr<ChildProcess> child = StartChild({"wait"});
  ASSERT_TRUE(child);
  std::promise<bool> received;
  std::future<bool> result = received.get_future();
  std::thread reader([&] {
    char byte;
    received.set_value(child->Channel().Receive(&byte, 1));
  });
  // Give the reader time to block; the outcome is the same if it has not.
  EXPECT_EQ(result.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  std::thread shutter([&] { child->Channel().Shut(); });
  const bool woke = result.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  if (!woke) child->Kill();  // frees the reader (and Shut), so that the test fails instead of hanging
  reader.join();
  shutter.join();
  ASSERT_TRUE(woke);
  EXPECT_FALSE(result.get());
  EXPECT_TRUE(child->WaitForExit(kExitMs));
  const char byte = 'x';
  EXPECT_FALSE(child->Channel().Send(&byte, 1));
}

struct MemoryCase {
  const char* name;
  std::size_t limit;
  std::size_t allocation;
  bool granted;
};

void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.name; }

class MemoryLimitTest : public testing::TestWithParam<MemoryCase> {};

TEST_P(MemoryLimitTest, BoundsTheChildsAllocations) {
  const MemoryCase& c = GetParam();
  if (c.limit != 0 && QUORVEL_UNDER_WINE)
    GTEST_SKIP() << "wine does not enforce a job object's memory limit";
  if (c.limit != 0 && QUORVEL_SANITIZED)
    GTEST_SKIP() << "the sanitizer's shadow memory alone is beyond any data limit";
  const std::unique_ptr<ChildProcess> child = StartChild({"allocate", std::to_string(c.allocation)}, c.limit);
  ASSERT_TRUE(child);
  std::uint8_t got = 2;
  ASSERT_TRUE(child->Channel().Receive(&got, sizeof got));
  EXPECT_EQ(got, c.granted ? 1 : 0);
  EXPECT_TRUE(child->WaitForExit(kExitMs));
}

INSTANTIATE_TEST_SUITE_P(ChildProcess, MemoryLimitTest,
                         testing::Values(MemoryCase{"NoLimit", 0, 512u << 20, true},
                                         MemoryCase{"WithinTheLimit", 256u << 20, 16u << 20, true},
                                         MemoryCase{"BeyondTheLimit", 256u << 20, 512u << 20, false}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
