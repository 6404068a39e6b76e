// The platform layer behind platform.h, tested through that interface only,
// so that the same tests run on every deliverable.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "build_config.h"
#include "platform/check.h"

namespace {

struct Shared {
  platform::Lock lock;
  long value = 0;
};

void increment_many(void* p) {
  Shared& s = *static_cast<Shared*>(p);
  for (int i = 0; i < 20000; ++i) {
    platform::lock_grab(s.lock);
    long v = s.value;
    s.value = v + 1;
    platform::lock_release(s.lock);
  }
}

TEST(PlatformThreads, JoinWaitsForTheThreadsAndTheLockLosesNoUpdate) {
  Shared s;
  platform::lock_init(s.lock);
  std::vector<platform::NativeThread> threads(4);
  for (auto& t : threads) ASSERT_TRUE(platform::thread_create(t, increment_many, &s));
  for (auto& t : threads) platform::thread_join(t);
  platform::lock_destroy(s.lock);
  EXPECT_EQ(s.value, 4 * 20000);
}

// Two threads hand a token back and forth, each waiting for its turn with
// its predicate re-tested in a loop, as the engine's threads do. A lost
// wake-up would hang the test; a wait that returned without the lock held
// would corrupt the turn count.
struct PingPong {
  platform::Lock lock;
  platform::WaitCondition turn_changed[2];
  int turn = 0;
  int handoffs = 0;
  static constexpr int ROUNDS = 500;
};

void play(PingPong& g, int me) {
  for (int i = 0; i < PingPong::ROUNDS; ++i) {
    platform::lock_grab(g.lock);
    while (g.turn != me) platform::cond_wait(g.turn_changed[me], g.lock);
    ++g.handoffs;
    g.turn = 1 - me;
    platform::cond_signal(g.turn_changed[1 - me]);
    platform::lock_release(g.lock);
  }
}

void play_second(void* p) { play(*static_cast<PingPong*>(p), 1); }

TEST(PlatformConditions, SignalledWaitersTakeTurnsWithoutLosingAWakeUp) {
  PingPong g;
  platform::lock_init(g.lock);
  for (auto& c : g.turn_changed) platform::cond_init(c);
  platform::NativeThread other;
  ASSERT_TRUE(platform::thread_create(other, play_second, &g));
  play(g, 0);
  platform::thread_join(other);
  EXPECT_EQ(g.handoffs, 2 * PingPong::ROUNDS);
  EXPECT_EQ(g.turn, 0);
  for (auto& c : g.turn_changed) platform::cond_destroy(c);
  platform::lock_destroy(g.lock);
}

// A timer-style waiter, as the engine's timer thread: it sleeps in timed
// waits for its period and reports each wake-up. Time-outs alone must bring
// it round (nobody signals in the first phase), and a signal must end even a
// wait of the longest period, which the engine uses for "no period".
struct Timer {
  platform::Lock lock;
  platform::WaitCondition wake;
  platform::WaitCondition progress;
  int period = 1;
  bool stop = false;
  int wakeups = 0;
};

void timer_loop(void* p) {
  Timer& t = *static_cast<Timer*>(p);
  platform::lock_grab(t.lock);
  while (!t.stop) {
    platform::cond_timed_wait(t.wake, t.lock, t.period);
    ++t.wakeups;
    platform::cond_signal(t.progress);
  }
  platform::lock_release(t.lock);
}

TEST(PlatformConditions, TimedWaitsEndByTimeOutOrBySignalWithTheLockHeld) {
  Timer t;
  platform::lock_init(t.lock);
  platform::cond_init(t.wake);
  platform::cond_init(t.progress);

  // Waits of 0 ms (and below, taken as 0) return at once without a signal.
  platform::lock_grab(t.lock);
  platform::cond_timed_wait(t.wake, t.lock, 0);
  platform::cond_timed_wait(t.wake, t.lock, -5);
  platform::lock_release(t.lock);

  platform::NativeThread thread;
  ASSERT_TRUE(platform::thread_create(thread, timer_loop, &t));
  platform::lock_grab(t.lock);
  while (t.wakeups < 3) platform::cond_wait(t.progress, t.lock);
  t.period = 2147483647;
  platform::lock_release(t.lock);

  platform::lock_grab(t.lock);
  t.stop = true;
  platform::cond_signal(t.wake);
  platform::lock_release(t.lock);
  platform::thread_join(thread);
  EXPECT_GE(t.wakeups, 3);

  platform::cond_destroy(t.progress);
  platform::cond_destroy(t.wake);
  platform::lock_destroy(t.lock);
}

TEST(PlatformClock, NowIsWallClockMillisecondsInSixtyFourBits) {
  // Milliseconds since 1970 passed 2^31 in January 1970 and 2^32 soon after:
  // a reading in 32 bits, or in seconds, falls outside this window
  // (2020-01-01 to 2200-01-01).
  const int64_t t0 = platform::now_ms();
  EXPECT_GT(t0, INT64_C(1577836800000));
  EXPECT_LT(t0, INT64_C(7258118400000));
  const int64_t t1 = platform::now_ms();
  EXPECT_LT(t1 - t0, INT64_C(60000));
}

TEST(PlatformSystem, ReportsAtLeastOneProcessorAndPrefetchIsHarmless) {
  EXPECT_GE(platform::system_cpu_count(), 1);
  EXPECT_GE(platform::process_cpu_count(), 1);
  EXPECT_LE(platform::process_cpu_count(), platform::system_cpu_count());
  platform::yield_processor();  // returns whether or not another thread ran
  alignas(64) static unsigned char buffer[256] = {1, 2, 3};
  platform::prefetch_two_lines(buffer);
  platform::prefetch_two_lines(buffer + 100);  // need not be aligned
  EXPECT_EQ(buffer[2], 3);
}

#if VELKOR_CHECKS
TEST(ConsistencyChecks, AFailingCheckPrintsItsConditionAndAborts) {
  volatile int two = 2;
  EXPECT_DEATH(VK_ASSERT(two + two == 5), "consistency check failed: two \\+ two == 5");
  VK_ASSERT(two + two == 4);  // a holding check does nothing
}
#else
TEST(ConsistencyChecks, AreCompiledOutEntirely) {
  int evaluated = 0;
  VK_ASSERT(++evaluated == 5);  // neither aborts nor evaluates its condition
  EXPECT_EQ(evaluated, 0);
}
#endif

}  // namespace

namespace {

TEST(PlatformLargeAlloc, BlocksAreZeroAlignedAndWritableAndImpossibleSizesAreRefused) {
  // Below, at and above the huge-page size, and one odd size.
  for (uint64_t bytes : {uint64_t(262144), uint64_t(1179648), uint64_t(2) << 20, uint64_t(5) << 20, uint64_t(1000)}) {
    unsigned char* p = static_cast<unsigned char*>(platform::large_alloc(bytes));
    ASSERT_NE(p, nullptr) << bytes;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u) << bytes;
    bool zero = true;
    for (uint64_t i = 0; i < bytes; i += 4093) zero = zero && p[i] == 0;
    EXPECT_TRUE(zero && p[bytes - 1] == 0) << bytes;
    p[0] = 1;
    p[bytes - 1] = 2;
    platform::large_free(p, bytes);
  }
  platform::large_free(nullptr, 4096);  // nothing to release

  EXPECT_EQ(platform::large_alloc(0), nullptr);
  EXPECT_EQ(platform::large_alloc(UINT64_MAX), nullptr);
  if (sizeof(void*) < 8) {
    EXPECT_EQ(platform::large_alloc(uint64_t(1) << 31), nullptr);
  }
}

}  // namespace
