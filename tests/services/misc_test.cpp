/*
 * Exercises the shared helpers one at a time: number reading, processor count, clock, timed wait,
 * debug counters and log file. Tests with many inputs loop over a table and print the failing
 * input, so one bad row does not hide the others. The counter and log tests instead depend on the
 * order of their steps, because each step builds on what the earlier ones left in the process or
 * on disk.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "services/misc.h"

namespace {

// Only the leading number counts, as strtol reads it; a text that does not
// begin with one is no number at all.
TEST(NumberParsing, LeadingNumberOrNone) {
  struct Case {
    const char* word;
    bool ok;
    int value;
  };
  // Out-of-range values clamp to the nearest int limit: 2147483648 is one too large and gives
  // INT_MAX, while -2147483648 still fits exactly. Reading is decimal, so "0x10" stops at the x
  // and yields 0.
  const Case cases[] = {
      {"0", true, 0},
      {"42", true, 42},
      {"-7", true, -7},
      {"+3", true, 3},
      {"007", true, 7},
      {"2147483647", true, INT_MAX},
      {"2147483648", true, INT_MAX},
      {"99999999999999999999999", true, INT_MAX},
      {"-2147483648", true, INT_MIN},
      {"-99999999999", true, INT_MIN},
      {"", false, 0},
      {"-", false, 0},
      {"+", false, 0},
      {"--1", false, 0},
      {"12abc", true, 12},
      {"5.", true, 5},
      {"abc", false, 0},
      {" 1", true, 1},
      {"1 ", true, 1},
      {"0x10", true, 0},
      {"1e3", true, 1},
      {"- 5", false, 0},
      {".5", false, 0},
  };
  for (const Case& c : cases) {
    // The odd starting value shows that a failed parse leaves the output untouched; starting from
    // 0 would hide a stray write.
    int v = 12345;
    EXPECT_EQ(parse_int(c.word, v), c.ok) << "'" << c.word << "'";
    EXPECT_EQ(v, c.ok ? c.value : 12345) << "'" << c.word << "'";
  }
}

// leading_int has no success flag, so "abc" and "" give the same 0 as a real zero.
TEST(NumberParsing, LeadingNumber) {
  struct Case {
    const char* text;
    int value;
  };
  const Case cases[] = {
      {"12abc", 12},       {"abc", 0},           {"", 0},         {"  -5x", -5},
      {"\t+8", 8},         {"-", 0},             {"- 5", 0},      {"99999999999", INT_MAX},
      {"-99999999999", INT_MIN}, {"2147483647", INT_MAX}, {"64 MB", 64},
  };
  for (const Case& c : cases) EXPECT_EQ(leading_int(c.text), c.value) << "'" << c.text << "'";
}

TEST(SharedServices, ProcessorCountIsBoundedForTheThreadOption) {
  struct Case {
    int reported;
    int usable;
  };
  const Case cases[] = {{-1, 1}, {0, 1}, {1, 1}, {4, 4}, {32, 32}, {33, 32}, {64, 32}};
  for (const Case& c : cases) EXPECT_EQ(usable_cpu_count(c.reported), c.usable) << c.reported;
  EXPECT_GE(online_cpus(), 1);
  EXPECT_LE(online_cpus(), 32);
}

TEST(SharedServices, ClockDifferencesAreNeverNegative) {
  int64_t a = now_ms();
  int64_t b = now_ms();
  // Both readings may fall in the same millisecond, so a difference of zero must pass.
  EXPECT_GE(b - a, 0);
  EXPECT_GT(a, int64_t(1) << 32);  // milliseconds since the epoch outgrow 32 bits
}

TEST(SharedServices, ZeroTimedWaitReturns) {
  platform::Lock lock;
  platform::WaitCondition cond;
  platform::lock_init(lock);
  platform::cond_init(cond);
  platform::lock_grab(lock);
  // Nothing signals cond, so the zero timeout has to end the wait.
  cond_timed_wait(cond, lock, 0);
  platform::lock_release(lock);  // the wait handed the lock back
  platform::cond_destroy(cond);
  platform::lock_destroy(lock);
}

// The counters are process-wide and never reset, so one test walks them
// from empty through both kinds of record.
TEST(SharedServices, DebugCountersPrintOnlyWhatWasCounted) {
  testing::internal::CaptureStderr();
  debug_print();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  // Only i = 0, 1 and 2 count as hits: 3 of 10, or 30 percent.
  for (int i = 0; i < 10; ++i) debug_hit(i < 3);
  debug_hit_if(false, true);  // not counted
  testing::internal::CaptureStderr();
  debug_print();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Total 10 Hits 3 hit rate (%) 30\n");

  // The mean is (-4 + 1) / 2 = -1.5, which integer division would lose. The hit line is printed
  // again because printing clears nothing.
  debug_mean_sample(-4);
  debug_mean_sample(1);
  testing::internal::CaptureStderr();
  debug_print();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Total 10 Hits 3 hit rate (%) 30\nTotal 2 Mean -1.5\n");
}

TEST(SharedServices, LogAppendsAndSurvivesAnUnopenableFile) {
  std::string name = testing::TempDir() + "velkor_log_test.txt";
  // A leftover from an earlier run would be appended to and break the exact comparison.
  std::remove(name.c_str());
  { Log log(name); log << "first\n"; }
  { Log log(name); log << "second\n"; }
  std::ifstream in(name);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "first\nsecond\n");
  std::remove(name.c_str());

  // The parent directories do not exist, so opening fails and the write must be harmless.
  Log bad(testing::TempDir() + "no/such/dir/log.txt");
  bad << "dropped";
  EXPECT_FALSE(bad.good());
}

}  // namespace
