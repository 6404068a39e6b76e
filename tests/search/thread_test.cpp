// The hand-off between the command thread and the engine's threads. Every
// check here holds whatever the timing: a broken hand-off shows as a wrong
// state or as a hang (which the test runner's time-out turns into a failure).
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "board/move.h"
#include "board/position.h"
#include "platform/platform.h"
#include "search/limits.h"
#include "search/thread.h"
#include "search/timeman.h"
#include "services/misc.h"
#include "services/ucioption.h"

namespace {

const char* const StartFEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

GoLimits depth_limit(int depth) {
  GoLimits limits;
  limits.depth = depth;
  return limits;
}

GoLimits infinite_limit() {
  GoLimits limits;
  limits.infinite = 1;
  limits.depth = 1;
  return limits;
}

bool main_is_idle() { return Threads[0].sleep_requested && !Threads[0].is_searching; }

// Starts the 33 threads for one test and joins them at its end.
class RunningThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    EngineOptions["Threads"] = std::string("1");
    Threads.start_all();
    pos.from_fen(StartFEN, false);
  }
  void TearDown() override {
    Threads.stop_and_wait_main();
    Threads.shutdown();
    EngineOptions["Threads"] = EngineOptions["Threads"].defaultText;
    EngineOptions["Use Sleeping Threads"] = EngineOptions["Use Sleeping Threads"].defaultText;
  }
  Position pos;
};

TEST_F(RunningThreads, SynchronousSearchReturnsWithThreadZeroIdleAndTheRequestInstalled) {
  Position other("8/8/8/4k3/8/8/3QK3/8 w - - 0 1", false, 0);
  const std::vector<Move> searchMoves = {move_from_uci_string(other, "d2d5")};
  GoLimits limits = depth_limit(1);
  limits.time = 1234;
  limits.movesToGo = 7;
  for (int round = 0; round < 3; ++round) {
    StopSignals.stop = true;  // a late stop of the previous search is cleared
    Threads.start_search(other, limits, searchMoves, false);
    EXPECT_TRUE(main_is_idle());
    EXPECT_EQ(SearchRootPos.to_fen_string(), other.to_fen_string());
    EXPECT_EQ(SearchRootPos.thread(), 0);
    EXPECT_EQ(ActiveLimits.time, 1234);
    EXPECT_EQ(ActiveLimits.movesToGo, 7);
    EXPECT_EQ(ActiveLimits.depth, 1);
    EXPECT_EQ(GoSearchMoves, searchMoves);
    EXPECT_FALSE(StopSignals.stop);
  }
}

TEST_F(RunningThreads, StopWhileIdleReturnsAndLeavesTheFlagUntilTheNextSearch) {
  Threads.stop_and_wait_main();
  Threads.stop_and_wait_main();
  EXPECT_TRUE(StopSignals.stop);
  EXPECT_TRUE(main_is_idle());
  Threads.start_search(pos, depth_limit(1), {}, false);
  EXPECT_FALSE(StopSignals.stop);
}

TEST_F(RunningThreads, RepeatedStartAndStopCyclesAllEnd) {
  for (int i = 0; i < 200; ++i) {
    Threads.start_search(pos, i % 2 ? infinite_limit() : depth_limit(1), {}, true);
    Threads.stop_and_wait_main();
    ASSERT_TRUE(main_is_idle()) << "cycle " << i;
    ASSERT_TRUE(StopSignals.stop);
  }
}

// A "go" arriving while a search runs or waits for its release must not
// leave the command thread waiting for a "stop" it cannot read: the running
// search (infinite, pondering, or with a limit out of reach) ends first.
TEST_F(RunningThreads, NewSearchEndsTheRunningOne) {
  GoLimits ponder;
  ponder.ponder = 1;
  ponder.time = 1000;
  const GoLimits running[] = {infinite_limit(), ponder, depth_limit(1000000)};
  for (int i = 0; i < 30; ++i) {
    Threads.start_search(pos, running[i % 3], {}, true);
    Threads.start_search(pos, depth_limit(1), {}, false);
    ASSERT_TRUE(main_is_idle()) << "round " << i;
    EXPECT_EQ(ActiveLimits.depth, 1);
  }
}

// Ponderhit racing the job's last test before its final wait: if the job
// missed it, it would wait forever for a stop that never comes, and the
// next synchronous search would never start.
TEST_F(RunningThreads, PonderhitIsNeverLost) {
  GoLimits ponder;
  ponder.ponder = 1;
  ponder.depth = 1;
  for (int i = 0; i < 300; ++i) {
    Threads.start_search(pos, ponder, {}, true);
    Threads.ponderhit();
    EXPECT_EQ(int(ActiveLimits.ponder), 0);
    Threads.start_search(pos, depth_limit(1), {}, false);
    ASSERT_TRUE(main_is_idle()) << "round " << i;
  }
}

// Spins a while before giving the processor away, so that on several cores
// the two sides meet within nanoseconds and on one core neither starves.
template <class Ready>
void await(Ready ready) {
  for (int spins = 0; !ready(); ++spins)
    if (spins % 1024 == 1023) platform::yield_processor();
}

void pause(int rounds) {
  for (volatile int spin = rounds; spin > 0; spin = spin - 1) {
  }
}

struct TimeRulesSide {
  std::atomic<int> round{0};
  std::atomic<int> done{0};
  std::atomic<bool> quit{false};
  platform::NativeThread handle;

  static void run(void* arg) {
    TimeRulesSide& side = *static_cast<TimeRulesSide*>(arg);
    for (int seen = 0;;) {
      await([&] { return side.round != seen || side.quit; });
      if (side.quit) return;
      seen = side.round;
      pause(seen % 3 * 16);
      Threads.stop_or_await_ponderhit();
      side.done = seen;
    }
  }
};

// Iterative deepening's time rules ending a ponder search meet a
// "ponderhit" in every relative timing: each round starts both sides at once,
// each held back by a varying few hundred nanoseconds, so the rounds sweep
// the moment of the ponderhit across the rules' test of the ponder flag and
// their setting of stopAtPonderhit. Whatever the order, the search must end
// up stopped; one left holding its answer for a ponderhit that has already
// come would search on to the timer's maximum-time stop. (Where the two steps
// are not guarded, some hundreds of the rounds lose the ponderhit on a
// machine with several cores.)
TEST_F(RunningThreads, PonderhitMeetingTheTimeRulesAlwaysStopsTheSearch) {
  TimeRulesSide side;
  ASSERT_TRUE(platform::thread_create(side.handle, TimeRulesSide::run, &side));
  int lost = 0;
  const int rounds = 50000;
  for (int i = 1; i <= rounds; ++i) {
    ActiveLimits.ponder = 1;
    StopSignals = SearchSignals();
    side.round = i;
    pause(i * 7 % 1024);
    Threads.ponderhit();
    await([&] { return side.done == i; });
    if (!StopSignals.stop) ++lost;
  }
  side.quit = true;
  platform::thread_join(side.handle);
  EXPECT_EQ(lost, 0) << "of " << rounds << " rounds";
  ActiveLimits = GoLimits();
  StopSignals = SearchSignals();
}

TEST_F(RunningThreads, OptionsActivateHelpersAndGiveThemTables) {
  EngineOptions["Threads"] = std::string("3");
  EngineOptions["Min Split Depth"] = std::string("5");
  EngineOptions["Max Threads per Split Point"] = std::string("6");
  EngineOptions["Use Sleeping Threads"] = std::string("true");
  Threads.read_options();
  EXPECT_EQ(Threads.size(), 3);
  EXPECT_EQ(Threads.minSplitDepth, 5 * ONE_PLY);
  EXPECT_EQ(Threads.splitHelpersLimit, 6);
  EXPECT_TRUE(Threads.use_sleeping_threads());
  for (int i = 1; i < MAX_THREADS; ++i) {
    EXPECT_EQ(bool(Threads[i].sleep_requested), i >= 3) << i;
    if (i < 3) {
      EXPECT_NE(Threads[i].pawnCache.entries, nullptr) << i;
      EXPECT_NE(Threads[i].materialCache.entries, nullptr) << i;
      EXPECT_NE(Threads[i].materialCache.registry, nullptr) << i;
    }
  }
  for (int i = 0; i < Threads.size(); ++i) Threads[i].signal_wakeup();

  Threads.set_size(MAX_THREADS);
  for (int i = 1; i < MAX_THREADS; ++i) {
    EXPECT_FALSE(Threads[i].sleep_requested) << i;
    EXPECT_NE(Threads[i].pawnCache.entries, nullptr) << i;
  }
  for (int i = 0; i < Threads.size(); ++i) Threads[i].signal_wakeup();

  // Lowering the count parks the helpers and keeps their tables.
  Threads.set_size(1);
  EXPECT_EQ(Threads.size(), 1);
  for (int i = 1; i < MAX_THREADS; ++i) {
    EXPECT_TRUE(Threads[i].sleep_requested) << i;
    EXPECT_NE(Threads[i].pawnCache.entries, nullptr) << i;
    EXPECT_NE(Threads[i].materialCache.entries, nullptr) << i;
  }
}

// Shutdown must reach every thread wherever it waits: helpers polling or
// asleep, the timer with and without a period.
TEST(ThreadLifecycle, ShutdownJoinsEveryThreadWhereverItWaits) {
  struct Case {
    const char* sleeping;
    int helpers;
    int timerPeriod;
  };
  const Case cases[] = {{"false", 1, 0}, {"false", MAX_THREADS, 5}, {"true", MAX_THREADS, 0}, {"true", 8, 100}};
  for (const Case& c : cases) {
    EngineOptions["Use Sleeping Threads"] = std::string(c.sleeping);
    Threads.start_all();
    Threads.read_options();
    Threads.set_size(c.helpers);
    for (int i = 0; i < Threads.size(); ++i) Threads[i].signal_wakeup();
    Threads.set_timer_interval(c.timerPeriod);
    Threads.shutdown();  // returns only when all 33 threads are joined
    for (int i = 0; i <= MAX_THREADS; ++i) EXPECT_TRUE(Threads[i].do_terminate);
    Threads.set_size(1);
  }
  EngineOptions["Use Sleeping Threads"] = EngineOptions["Use Sleeping Threads"].defaultText;
}

// The start of the position command's history lives in records the command
// loop reuses; a running search must have its own copies.
TEST_F(RunningThreads, SearchKeepsItsOwnRepetitionHistory) {
  StateInfo records[8];
  Position game(StartFEN, false, 0);
  const char* moves[] = {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6"};
  for (int i = 0; i < 6; ++i) game.do_move(move_from_uci_string(game, moves[i]), records[i]);
  Threads.start_search(game, depth_limit(1), {}, false);

  for (StateInfo& r : records) r = StateInfo();  // the loop reuses its records
  const StateInfo* st = SearchRootPos.state();
  const Key rootKey = st->positionKey;
  int reached = 0;
  for (const StateInfo* p = st->previous; p && reached < 6; p = p->previous) ++reached;
  EXPECT_EQ(reached, 6);
  EXPECT_EQ(st->previous->previous->previous->previous->positionKey, rootKey);

  // Playing on into the repetition is recognised from the copies.
  StateInfo a, b;
  const Move back = move_from_uci_string(SearchRootPos, "f3g1");
  SearchRootPos.do_move(back, a);
  EXPECT_TRUE(SearchRootPos.is_drawn<true>());
  const Move back2 = move_from_uci_string(SearchRootPos, "f6g8");
  SearchRootPos.do_move(back2, b);
  EXPECT_TRUE(SearchRootPos.is_drawn<true>());
  SearchRootPos.undo_move(back2);
  SearchRootPos.undo_move(back);
}

struct PollCase {
  const char* what;
  GoLimits limits;
  int optimum, maximum;
  int64_t elapsed;
  bool onFirstRootMove, rootFailedLow;
  int64_t nodes;
  bool stops;
};

GoLimits with(int time, int moveTime, int depth, int nodes, int infinite, int ponder) {
  GoLimits l;
  l.time = time;
  l.moveTime = moveTime;
  l.depth = depth;
  l.nodes = nodes;
  l.infinite = infinite;
  l.ponder = ponder;
  return l;
}

// The time check with the clock far from every threshold, so the outcome
// does not depend on how long the check itself takes.
TEST(TimeCheck, StopsOnBudgetMoveTimeAndNodesOnly) {
  const int64_t LONG_AGO = 1000000, JUST_NOW = 0;
  const int BIG = 100000000;
  const PollCase cases[] = {
      {"within budget", with(60000, 0, 0, 0, 0, 0), BIG, BIG, JUST_NOW, false, false, 0, false},
      {"past the maximum", with(60000, 0, 0, 0, 0, 0), 1000, 5000, LONG_AGO, false, false, 0, true},
      {"zero budget", with(0, 0, 0, 0, 0, 0), 0, 0, JUST_NOW, false, false, 0, true},
      {"first move past optimum", with(60000, 0, 0, 0, 0, 0), 1000, BIG, LONG_AGO, true, false, 0, true},
      {"first move after fail low", with(60000, 0, 0, 0, 0, 0), 1000, BIG, LONG_AGO, true, true, 0, false},
      {"later move past optimum", with(60000, 0, 0, 0, 0, 0), 1000, BIG, LONG_AGO, false, false, 0, false},
      {"ponder past the maximum", with(60000, 0, 0, 0, 0, 1), 0, 0, LONG_AGO, true, false, 0, false},
      {"ponder past the node limit", with(0, 0, 0, 10, 0, 1), 0, 0, LONG_AGO, false, false, 50, false},
      {"depth only", with(0, 0, 5, 0, 0, 0), 0, 0, LONG_AGO, true, false, 0, false},
      {"infinite", with(0, 0, 0, 0, 1, 0), 0, 0, LONG_AGO, true, false, 0, false},
      {"move time left", with(0, BIG, 0, 0, 0, 0), 0, 0, JUST_NOW, false, false, 0, false},
      {"move time spent", with(0, 1000, 0, 0, 0, 0), 0, 0, LONG_AGO, false, false, 0, true},
      {"nodes below the limit", with(0, 0, 0, 500, 0, 0), 0, 0, LONG_AGO, false, false, 499, false},
      {"nodes at the limit", with(0, 0, 0, 500, 0, 0), 0, 0, JUST_NOW, false, false, 500, true},
  };
  SearchRootPos.copy(Position(StartFEN, false, 0), 0);
  for (const PollCase& c : cases) {
    ActiveLimits = c.limits;
    SearchBudget.optimum = c.optimum;
    SearchBudget.maximum = c.maximum;
    SearchBudget.instabilityExtra = 0;
    StopSignals = SearchSignals();
    StopSignals.onFirstRootMove = c.onFirstRootMove;
    StopSignals.rootFailedLow = c.rootFailedLow;
    SearchRootPos.set_nodes_searched(c.nodes);
    SearchStartMs = now_ms() - c.elapsed;
    poll_time_limits();
    EXPECT_EQ(bool(StopSignals.stop), c.stops) << c.what;
    // The check never clears a stop.
    poll_time_limits();
    EXPECT_EQ(bool(StopSignals.stop), c.stops) << c.what;
  }
  ActiveLimits = GoLimits();
  StopSignals = SearchSignals();
}

// Booking rules, on records set by hand with no thread running.
TEST(SplitBooking, AWaitingMasterHelpsOnlyItsOwnSlaves) {
  Threads.set_size(4);
  for (int i = 0; i < 4; ++i) Threads[i].is_searching = true;
  EXPECT_FALSE(Threads.available_slave_exists(0));

  Threads[2].is_searching = false;  // idle at the top level: helps anyone
  EXPECT_TRUE(Threads[2].can_help(1));
  EXPECT_TRUE(Threads.available_slave_exists(1));

  // Thread 2 waits at its own split point where thread 3 is its slave.
  SplitPoint& sp = Threads[2].splitStack[0];
  for (int i = 0; i < MAX_THREADS; ++i) sp.slaves[i] = false;
  sp.slaves[3] = true;
  Threads[2].splitsInUse = 1;
  EXPECT_TRUE(Threads[2].can_help(3));
  EXPECT_FALSE(Threads[2].can_help(1));
  EXPECT_FALSE(Threads.available_slave_exists(1));
  EXPECT_TRUE(Threads.available_slave_exists(3));
  EXPECT_FALSE(Threads.all_slaves_done(sp));
  sp.slaves[3] = false;
  EXPECT_TRUE(Threads.all_slaves_done(sp));

  // A cut-off anywhere up the chain of split points is seen below it.
  SplitPoint& child = Threads[3].splitStack[0];
  child.parentSplit = &sp;
  child.cutoff = false;
  sp.cutoff = false;
  Threads[1].activeSplit = &child;
  EXPECT_FALSE(Threads[1].cutoff_in_ancestors());
  sp.cutoff = true;
  EXPECT_TRUE(Threads[1].cutoff_in_ancestors());

  sp.cutoff = false;
  child.parentSplit = nullptr;
  Threads[1].activeSplit = nullptr;
  Threads[2].splitsInUse = 0;
  for (int i = 0; i < 4; ++i) Threads[i].is_searching = false;
  Threads.set_size(1);
}

}  // namespace
