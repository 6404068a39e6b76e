// The engine's fixed set of threads: thread 0 runs search jobs, 1..31 help
// at split points, the last one is the timer. Their records, the hand-off of
// a search request from the command thread to thread 0, and the split
// points through which helpers share a node's moves.
#ifndef VELKOR_THREAD_H
#define VELKOR_THREAD_H

#include <atomic>
#include <cstdint>
#include <vector>

#include "board/position.h"
#include "board/types.h"
#include "eval/material.h"
#include "eval/pawns.h"
#include "platform/platform.h"
#include "search/limits.h"

namespace Search {
struct Stack;
}
class MovePicker;

constexpr int MAX_SPLIT_POINTS = 8;

// A node whose remaining moves its master shares with booked helpers. The
// lock guards the picker, nodes, bestValue, moveCount, the slaves flags
// after booking and, at the root, the root move list; alpha, cutoff and the
// slaves flags are also read without it. Records start on their own cache
// line, and the slaves flags, which a waiting master polls, sit on another
// than the lock and the values its slaves keep writing.
struct alignas(platform::CACHE_LINE) SplitPoint {
  SplitPoint* parentSplit = nullptr;  // the master's activeSplit when opened
  const Position* pos = nullptr;      // the master's position at the node
  Depth depth = DEPTH_ZERO;
  Value beta = VALUE_ZERO;
  int nodeType = 0;  // root 0, PV 1, non-PV 2
  int master = 0;
  Move threat = MOVE_NONE;
  MovePicker* picker = nullptr;
  Search::Stack* stack = nullptr;  // the master's stack entry of the node
  alignas(platform::CACHE_LINE) platform::Lock lock;
  int64_t nodes = 0;
  Shared<Value> alpha = VALUE_ZERO;
  Value bestValue = VALUE_ZERO;
  int moveCount = 0;
  Shared<bool> cutoff = false;
  alignas(platform::CACHE_LINE) Shared<bool> slaves[MAX_THREADS];  // booked and not finished yet
};

// One record per slot. The flags that other threads poll without a lock are
// atomic; the rest is written under the locks described in thread.cpp. Each
// record starts on its own cache line, and the flags a polling thread reads
// share none with its neighbour's split points.
struct alignas(platform::CACHE_LINE) Thread {
  SplitPoint splitStack[MAX_SPLIT_POINTS];  // the split points this thread is master of
  MaterialInfoTable materialCache;          // with its endgame registry
  PawnInfoTable pawnCache;
  int threadID = 0;
  // A search thread's deepest ply so far; the timer's period in ms (0: none).
  int selDepth = 0;
  platform::Lock wakeLock;
  platform::WaitCondition wakeCond;
  alignas(platform::CACHE_LINE) SplitPoint* activeSplit = nullptr;  // where this thread works; null at the top
  std::atomic<int> splitsInUse{0};  // changed under splitLock, peeked at without it
  std::atomic<bool> is_searching{false};     // has work: a job (thread 0) or a booking
  std::atomic<bool> sleep_requested{false};  // thread 0: idle; helpers: not in the active set
  std::atomic<bool> do_terminate{false};     // exit request
  platform::NativeThread handle;

  bool can_help(int master) const;
  bool cutoff_in_ancestors() const;

  void main_thread_loop();
  void idle_loop(SplitPoint* sp);
  void run_timer();

  void signal_wakeup();
  // Thread 0, after an infinite or ponder search ended on its own: holds the
  // answer back until "stop" (or "ponderhit"). Tests under its wakeLock that
  // the search is still unreleased, so a "ponderhit" cannot slip between the
  // test and the wait; returns at once otherwise.
  void sleep_until_stop();
};

class ThreadsManager {
 public:
  // Registers each searching thread's evaluation tables (still without entries).
  ThreadsManager();
  // Creates the locks and the 33 threads, and gives thread 0 its tables.
  void start_all();
  // Asks every thread to end and joins it, slot 0 first. Thread 0 must be idle.
  void shutdown();

  // The thread options, read by the search job before each search.
  void read_options();
  // Activates helpers 1..count-1 (allocating their tables on first use) and
  // parks the others.
  void set_size(int count);
  int size() const { return activeThreads; }
  bool use_sleeping_threads() const { return sleepingThreads; }

  bool available_slave_exists(int master) const;
  bool all_slaves_done(const SplitPoint& sp) const;
  // Offers the node's remaining moves to idle helpers and searches them with
  // them; returns the node's best value (unchanged when nobody could help).
  // With Fake the split point is opened but nobody is booked.
  template <bool Fake>
  Value split(Position& pos, Search::Stack* ss, Value alpha, Value beta, Value bestValue, Depth depth, Move threat,
              int moveCount, MovePicker* mp, int nodeType);

  // Hands a search request to thread 0; asynchronous returns at once,
  // otherwise after the "bestmove" line. A search still running is stopped
  // and answers first.
  void start_search(const Position& pos, const GoLimits& limits, const std::vector<Move>& searchMoves,
                    bool asynchronous);
  // Stops a running search and waits until its "bestmove" line is out.
  void stop_and_wait_main();
  // The "ponderhit" command: the search leaves the opponent's time, and one
  // that already waits for its release answers now.
  void ponderhit();
  // Iterative deepening's time rules end the search: it stops at once, or,
  // while pondering, holds its answer until "ponderhit".
  void stop_or_await_ponderhit();
  void set_timer_interval(int msec);

  Thread& operator[](int i) { return slots[i]; }
  const Thread& operator[](int i) const { return slots[i]; }

  Depth minSplitDepth = DEPTH_ZERO;  // "Min Split Depth" in half plies
  int splitHelpersLimit = 0;         // threads per split point, master included

 private:
  friend struct Thread;

  // Waits, holding thread 0's wakeLock, until thread 0 is idle.
  void wait_for_main_idle();
  void install_request(const Position& pos, const GoLimits& limits, const std::vector<Move>& searchMoves);

  Thread slots[MAX_THREADS + 1];
  // Every split takes the lock, while idle threads keep reading the two
  // settings below it: they get lines of their own.
  alignas(platform::CACHE_LINE) platform::Lock splitLock;
  alignas(platform::CACHE_LINE) int activeThreads = 0;
  Shared<bool> sleepingThreads = false;
  platform::WaitCondition idleCond;  // thread 0 went idle; waited on with its wakeLock
  bool started = false;
};

extern ThreadsManager Threads;

// Timer: time of the last print of the debug counters.
extern int64_t LastPollMs;

// The timer's check, run at each tick: raises the stop flag when the budget,
// the move time or the node limit is spent.
void poll_time_limits();

#endif
