/*
 * Checks how a clock reading becomes a thinking budget, and how that budget sets the interval
 * between time checks. Limits go through setup, which fills in optimum and maximum;
 * add_instability then puts an extra on top of the optimum, and timer_period reads the sum of the
 * two. The expected figures are exact integers that rest on the default options, so a changed
 * default or rounding shows up here. Most budgets get their options directly, but one test goes
 * through the shared EngineOptions store and has to restore it.
 */
#include <gtest/gtest.h>

#include <climits>

#include "search/timeman.h"
#include "services/ucioption.h"

namespace {

// Fields not set here keep their GoLimits defaults, and timer_period counts such limits as
// clock-managed.
GoLimits clock_limits(int time, int increment, int movesToGo) {
  GoLimits limits;
  limits.time = time;
  limits.increment = increment;
  limits.movesToGo = movesToGo;
  return limits;
}

TEST(TimeBudget, SharesTheClockByPlyImportance) {
  struct Case {
    int time, increment, movesToGo, ply;
    bool ponder;
    int optimum, maximum;
  };
  // With one move to go, 10000 less the reserve of 270 plus the minimum thinking time of 20 gives
  // 9750. Pondering raises 1336 by a quarter to 1670, while the maximum stays at 3795.
  const Case cases[] = {
      {60000, 0, 0, 0, false, 1336, 3795},
      {60000, 0, 0, 40, false, 1873, 5241},
      {60000, 1000, 0, 20, false, 2855, 8084},
      {300000, 0, 40, 0, false, 7969, 22657},
      // Pondering thinks a quarter longer.
      {60000, 0, 0, 0, true, 1670, 3795},
      // One move to go: a single horizon, the whole clock less the reserve.
      {10000, 0, 1, 0, false, 9750, 9750},
      {10000, 0, 1, 0, true, 9750, 9750},  // never above the maximum
      // No time at all: nothing to share, stopped at the first tick.
      {0, 0, 0, 0, false, 0, 0},
      // A clock below the reserve leaves the minimum thinking time cut to
      // the clock itself.
      {100, 0, 0, 0, false, 20, 20},
  };
  for (const Case& c : cases) {
    TimeOptions options;
    options.ponder = c.ponder;
    TimeBudget budget;
    // A leftover from an earlier search, which setup must reset to 0.
    budget.instabilityExtra = 77;
    budget.setup(clock_limits(c.time, c.increment, c.movesToGo), c.ply, options);
    SCOPED_TRACE(::testing::Message() << c.time << " " << c.increment << " " << c.movesToGo << " ply " << c.ply
                                      << (c.ponder ? " ponder" : ""));
    EXPECT_EQ(budget.optimum, c.optimum);
    EXPECT_EQ(budget.maximum, c.maximum);
    EXPECT_EQ(budget.instabilityExtra, 0);
  }
}

TEST(TimeBudget, MovesToGoCountsAtMostFiftyAndZeroMeansFifty) {
  TimeOptions options;
  TimeBudget fifty, zero, many;
  fifty.setup(clock_limits(60000, 500, 50), 30, options);
  zero.setup(clock_limits(60000, 500, 0), 30, options);
  many.setup(clock_limits(60000, 500, 400), 30, options);
  EXPECT_EQ(zero.optimum, fifty.optimum);
  EXPECT_EQ(zero.maximum, fifty.maximum);
  EXPECT_EQ(many.optimum, fifty.optimum);
  EXPECT_EQ(many.maximum, fifty.maximum);

  // A negative count runs no horizon: the budget is the bare clock.
  TimeBudget negative;
  negative.setup(clock_limits(60000, 0, -3), 0, options);
  EXPECT_EQ(negative.optimum, 60000);
  EXPECT_EQ(negative.maximum, 60000);
}

TEST(TimeBudget, OptionsChangeTheReserveAndTheFloor) {
  TimeOptions options;
  options.emergencyBaseTime = 1000;
  options.emergencyMoveTime = 0;
  options.minThinkingTime = 500;
  TimeBudget budget;
  budget.setup(clock_limits(10000, 0, 1), 0, options);
  // The floor is added on top of what the reserve leaves, 10000 - 1000, rather than being a lower
  // limit on it.
  EXPECT_EQ(budget.optimum, 500 + 9000);
  EXPECT_EQ(budget.maximum, 500 + 9000);

  // The store's options are what a search job uses.
  EngineOptions["Minimum Thinking Time"] = std::string("100");
  EngineOptions["Ponder"] = std::string("false");
  // Without an options argument, setup reads the EngineOptions store.
  budget.setup(clock_limits(10000, 0, 1), 0);
  EXPECT_EQ(budget.optimum, 100 + 10000 - 200 - 70);
  // The store outlives this test, so later tests would otherwise see these values.
  EngineOptions["Minimum Thinking Time"] = EngineOptions["Minimum Thinking Time"].defaultText;
  EngineOptions["Ponder"] = EngineOptions["Ponder"].defaultText;
}

TEST(TimeBudget, ExtremeClocksDoNotOverflow) {
  TimeOptions options;
  options.ponder = true;
  TimeBudget budget;
  budget.setup(clock_limits(INT_MAX, INT_MAX, 0), 600, options);
  EXPECT_GT(budget.optimum, 0);
  EXPECT_LE(budget.optimum, budget.maximum);
  EXPECT_LE(budget.maximum, INT_MAX);

  // A negative clock must give a negative budget, not one lifted to the minimum thinking time.
  budget.setup(clock_limits(INT_MIN, INT_MIN, 0), 0, options);
  EXPECT_LE(budget.optimum, budget.maximum);
  EXPECT_LT(budget.maximum, 0);
}

TEST(TimeBudget, InstabilityAddsHalvesAndThirdsOfTheOptimum) {
  TimeBudget budget;
  budget.optimum = 1000;
  budget.add_instability(2, 1);
  EXPECT_EQ(budget.instabilityExtra, 2 * 500 + 333);
  EXPECT_EQ(budget.available(), 2333);
  // Each call replaces the previous extra instead of adding to it, so zero counts clear it.
  budget.add_instability(0, 0);
  EXPECT_EQ(budget.instabilityExtra, 0);
  budget.optimum = 7;
  budget.add_instability(1, 1);
  // The half and the third are each rounded down: 7 / 2 = 3 and 7 / 3 = 2.
  EXPECT_EQ(budget.instabilityExtra, 3 + 2);
}

TEST(TimerPeriod, SixteenthOfTheBudgetWithinFiveToHundredUnlessNotClockManaged) {
  struct Case {
    int optimum, extra;
    int period;
  };
  // The extra counts too: (1000 + 600) / 16 = 100. A budget of 50 gives 3, which is raised to 5.
  const Case cases[] = {{1000, 0, 62}, {50, 0, 5}, {1600, 0, 100}, {20000, 0, 100}, {0, 0, 5}, {1000, 600, 100},
                        {-50, 0, 5}};
  GoLimits clock = clock_limits(60000, 0, 0);
  for (const Case& c : cases) {
    TimeBudget budget;
    budget.optimum = c.optimum;
    budget.instabilityExtra = c.extra;
    EXPECT_EQ(timer_period(budget, clock), c.period) << c.optimum << " + " << c.extra;
  }

  TimeBudget small;
  // On the clock this budget would give a period of 5, so a result of 100 below shows that it is
  // ignored.
  small.optimum = 50;
  GoLimits limited[4];
  limited[0].moveTime = 1000;
  limited[1].depth = 5;
  limited[2].nodes = 100000;
  limited[3].infinite = 1;
  for (const GoLimits& l : limited) {
    EXPECT_FALSE(is_time_managed(l));
    EXPECT_EQ(timer_period(small, l), 100);
  }
  // A fixed move time is checked at a tenth of it, within 5..100.
  const int moveTimes[][2] = {{50, 5}, {1, 5}, {500, 50}, {999, 99}, {5000, 100}};
  for (const auto& mt : moveTimes) {
    GoLimits l;
    l.moveTime = mt[0];
    EXPECT_EQ(timer_period(small, l), mt[1]) << "movetime " << mt[0];
  }
  // Pondering does not take a search off the clock.
  GoLimits ponder = clock;
  ponder.ponder = 1;
  EXPECT_TRUE(is_time_managed(ponder));
}

}  // namespace
