// Thread records, the hand-off between the command thread and thread 0, and
// the timer thread.
//
// Locks: each thread's wakeLock with its wakeCond; idleCond always with
// thread 0's wakeLock; splitLock before a booked thread's wakeLock (split).
// No thread holds two wake locks at once. Every wait re-tests its predicate
// in a loop: a wake-up may be spurious, and on some platforms a condition
// keeps one pending signal.
#include "search/thread.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "eval/evaluate.h"
#include "platform/check.h"
#include "search/search.h"
#include "search/timeman.h"
#include "services/misc.h"
#include "services/ucioption.h"

ThreadsManager Threads;
int64_t LastPollMs = 0;

namespace {

constexpr int MAIN_THREAD = 0;
constexpr int TIMER_THREAD = MAX_THREADS;
// The wait of a timer without a period: about 24 days, re-armed on waking.
constexpr int FOREVER_MS = 2147483647;

// The game history the search's repetition test may reach, copied out of
// the command loop's records at start_search so that a "position" command
// during a search cannot rewrite what the search reads. A search only looks
// back min(fifty-move count, plies since null) records, and at 100 the
// fifty-move rule answers first.
constexpr int HISTORY_RECORDS = 102;
StateInfo SearchHistoryRecords[HISTORY_RECORDS];

void thread_entry(void* arg) {
  Thread* t = static_cast<Thread*>(arg);
  if (t->threadID == MAIN_THREAD)
    t->main_thread_loop();
  else if (t->threadID == TIMER_THREAD)
    t->run_timer();
  else
    t->idle_loop(nullptr);
}

void allocate_tables(Thread& t) {
  t.pawnCache.allocate_entries();
  t.materialCache.allocate();
}

}  // namespace

// ---------------------------------------------------------------- life cycle

// The evaluation's registry is a plain zero-filled array, ready before any
// constructor runs, so the records can register their tables from here.
ThreadsManager::ThreadsManager() {
  for (int i = 0; i < MAX_THREADS; ++i) register_eval_tables(i, slots[i].materialCache, slots[i].pawnCache);
}

void ThreadsManager::start_all() {
  platform::cond_init(idleCond);
  platform::lock_init(splitLock);
  for (Thread& t : slots) {
    platform::lock_init(t.wakeLock);
    platform::cond_init(t.wakeCond);
    for (SplitPoint& sp : t.splitStack) platform::lock_init(sp.lock);
  }

  // Thread 0's evaluation tables; helpers get theirs when first used.
  allocate_tables(slots[MAIN_THREAD]);

  for (int i = 0; i <= MAX_THREADS; ++i) {
    Thread& t = slots[i];
    t.is_searching = false;
    t.threadID = i;
    t.sleep_requested = i != MAIN_THREAD;
    t.do_terminate = false;
    t.activeSplit = nullptr;
    t.splitsInUse = 0;
    t.selDepth = 0;
    if (!platform::thread_create(t.handle, thread_entry, &t)) {
      write_error_line("Failed to create thread number " + std::to_string(i));
      // The threads already running hold locks and tables that exit
      // handlers would tear down under them.
      std::_Exit(EXIT_FAILURE);
    }
  }
  started = true;
}

void ThreadsManager::shutdown() {
  if (!started) return;
  for (Thread& t : slots) {
    t.do_terminate = true;
    platform::lock_grab(t.wakeLock);
    platform::cond_signal(t.wakeCond);
    platform::lock_release(t.wakeLock);
    platform::thread_join(t.handle);
    platform::lock_destroy(t.wakeLock);
    platform::cond_destroy(t.wakeCond);
    for (SplitPoint& sp : t.splitStack) platform::lock_destroy(sp.lock);
  }
  platform::lock_destroy(splitLock);
  platform::cond_destroy(idleCond);
  started = false;
}

// ---------------------------------------------------------------- thread 0

void Thread::main_thread_loop() {
  for (;;) {
    platform::lock_grab(wakeLock);
    sleep_requested = true;
    is_searching = false;
    while (sleep_requested && !do_terminate) {
      platform::cond_signal(Threads.idleCond);
      platform::cond_wait(wakeCond, wakeLock);
    }
    is_searching = true;
    platform::lock_release(wakeLock);

    if (do_terminate) return;
    Search::run();
  }
}

void Thread::sleep_until_stop() {
  platform::lock_grab(wakeLock);
  if (!StopSignals.stop && (ActiveLimits.ponder || ActiveLimits.infinite)) {
    StopSignals.stopAtPonderhit = true;
    while (!StopSignals.stop) platform::cond_wait(wakeCond, wakeLock);
  }
  platform::lock_release(wakeLock);
}

void Thread::signal_wakeup() {
  platform::lock_grab(wakeLock);
  platform::cond_signal(wakeCond);
  platform::lock_release(wakeLock);
}

// ---------------------------------------------------------------- options and helpers

void ThreadsManager::read_options() {
  splitHelpersLimit = EngineOptions["Max Threads per Split Point"];
  minSplitDepth = int(EngineOptions["Min Split Depth"]) * ONE_PLY;
  sleepingThreads = int(EngineOptions["Use Sleeping Threads"]) != 0;
  set_size(EngineOptions["Threads"]);
}

void ThreadsManager::set_size(int count) {
  VK_ASSERT(count >= 1 && count <= MAX_THREADS);
  count = std::min(std::max(count, 1), MAX_THREADS);
  activeThreads = count;
  // Helpers are not signalled here: activated ones are woken by the search
  // job or a booking, parked ones sleep at their next look at the flag.
  for (int i = 1; i < MAX_THREADS; ++i) {
    if (i < count) {
      allocate_tables(slots[i]);
      slots[i].sleep_requested = false;
    } else {
      slots[i].sleep_requested = true;
    }
  }
}

// ---------------------------------------------------------------- hand-off

void ThreadsManager::wait_for_main_idle() {
  Thread& main = slots[MAIN_THREAD];
  while (!main.sleep_requested) platform::cond_wait(idleCond, main.wakeLock);
}

void ThreadsManager::install_request(const Position& pos, const GoLimits& limits,
                                     const std::vector<Move>& searchMoves) {
  SearchRootPos.copy(pos, MAIN_THREAD);
  VK_ASSERT(SearchRootPos.pos_is_ok());

  // Relink the root to private copies of the records the repetition test can
  // reach; the last copy links to itself, so no walk can leave the array.
  StateInfo* link = const_cast<StateInfo*>(SearchRootPos.state());
  const int reach = std::min(link->fiftyMoveCount, link->pliesSinceNull);
  const StateInfo* from = pos.state()->previous;
  for (int i = 0; i < HISTORY_RECORDS && i < reach && from; ++i, from = from->previous) {
    SearchHistoryRecords[i] = *from;
    link->previous = &SearchHistoryRecords[i];
    link = &SearchHistoryRecords[i];
  }
  link->previous = link == SearchRootPos.state() ? nullptr : link;

  ActiveLimits = limits;
  GoSearchMoves = searchMoves;
  StopSignals = SearchSignals();
}

void ThreadsManager::start_search(const Position& pos, const GoLimits& limits, const std::vector<Move>& searchMoves,
                                  bool asynchronous) {
  Thread& main = slots[MAIN_THREAD];
  platform::lock_grab(main.wakeLock);

  // A search still running when the next request arrives is stopped first:
  // an infinite or ponder one ends only on "stop", and a depth, node or time
  // limit may lie out of reach, while this thread, waiting here, could read
  // no "stop" at all.
  if (!main.sleep_requested) {
    StopSignals.stop = true;
    platform::cond_signal(main.wakeCond);
  }
  wait_for_main_idle();

  install_request(pos, limits, searchMoves);
  main.sleep_requested = false;
  platform::cond_signal(main.wakeCond);

  if (!asynchronous) wait_for_main_idle();
  platform::lock_release(main.wakeLock);
}

void ThreadsManager::stop_and_wait_main() {
  Thread& main = slots[MAIN_THREAD];
  StopSignals.stop = true;
  platform::lock_grab(main.wakeLock);
  platform::cond_signal(main.wakeCond);
  wait_for_main_idle();
  platform::lock_release(main.wakeLock);
}

// Both steps under thread 0's wakeLock, as the job's test before its final
// wait (sleep_until_stop): either the job sees the cleared ponder flag and
// answers at once, or this sees stopAtPonderhit and releases it.
void ThreadsManager::ponderhit() {
  Thread& main = slots[MAIN_THREAD];
  platform::lock_grab(main.wakeLock);
  ActiveLimits.ponder = 0;
  const bool release = StopSignals.stopAtPonderhit;
  platform::lock_release(main.wakeLock);
  if (release) stop_and_wait_main();
}

// The ponder test and the flag it decides, under thread 0's wakeLock like
// both steps of ponderhit(): a "ponderhit" either comes first, and the search
// stops here, or finds stopAtPonderhit set and stops the search itself. Left
// unguarded, one arriving between the two steps would release nothing, and
// the search would skip its time rules until the timer's maximum-time stop.
void ThreadsManager::stop_or_await_ponderhit() {
  Thread& main = slots[MAIN_THREAD];
  platform::lock_grab(main.wakeLock);
  if (ActiveLimits.ponder)
    StopSignals.stopAtPonderhit = true;
  else
    StopSignals.stop = true;
  platform::lock_release(main.wakeLock);
}

void ThreadsManager::set_timer_interval(int msec) {
  Thread& timer = slots[TIMER_THREAD];
  platform::lock_grab(timer.wakeLock);
  timer.selDepth = msec;
  platform::cond_signal(timer.wakeCond);
  platform::lock_release(timer.wakeLock);
}

// ---------------------------------------------------------------- timer

void Thread::run_timer() {
  for (;;) {
    platform::lock_grab(wakeLock);
    if (do_terminate) {
      platform::lock_release(wakeLock);
      return;
    }
    platform::cond_timed_wait(wakeCond, wakeLock, selDepth ? selDepth : FOREVER_MS);
    // Only a search under way is checked, and under the lock: the job sets
    // the period to 0 before it answers, so no check can still be reading
    // the request globals when the next search rewrites them.
    if (selDepth != 0) poll_time_limits();
    platform::lock_release(wakeLock);
    if (do_terminate) return;
  }
}

void poll_time_limits() {
  const int64_t now = now_ms();
  if (LastPollMs == 0 || now - LastPollMs >= 1000) {
    LastPollMs = now;
    debug_print();
  }
  if (ActiveLimits.ponder) return;  // nothing stops a search on the opponent's time

  const int64_t elapsed = now - SearchStartMs;
  const bool stillAtFirstMove =
      StopSignals.onFirstRootMove && !StopSignals.rootFailedLow && elapsed > SearchBudget.available();
  const bool noMoreTime = elapsed >= int64_t(SearchBudget.maximum) - 9 || stillAtFirstMove;
  if ((is_time_managed(ActiveLimits) && noMoreTime) ||
      (ActiveLimits.moveTime && elapsed >= ActiveLimits.moveTime) ||
      (ActiveLimits.nodes && SearchRootPos.nodes_searched() >= ActiveLimits.nodes))
    StopSignals.stop = true;
}

// ---------------------------------------------------------------- split points

bool Thread::can_help(int master) const {
  if (is_searching) return false;
  const int inUse = splitsInUse;
  // A thread waiting at its own split point helps only its own slaves.
  return inUse == 0 || splitStack[inUse - 1].slaves[master];
}

bool Thread::cutoff_in_ancestors() const {
  for (const SplitPoint* sp = activeSplit; sp; sp = sp->parentSplit)
    if (sp->cutoff) return true;
  return false;
}

bool ThreadsManager::available_slave_exists(int master) const {
  VK_ASSERT(master >= 0 && master < activeThreads);
  for (int i = 0; i < activeThreads; ++i)
    if (i != master && slots[i].can_help(master)) return true;
  return false;
}

bool ThreadsManager::all_slaves_done(const SplitPoint& sp) const {
  for (int i = 0; i < activeThreads; ++i)
    if (sp.slaves[i]) return false;
  return true;
}

template <bool Fake>
Value ThreadsManager::split(Position& pos, Search::Stack* ss, Value alpha, Value beta, Value bestValue, Depth depth,
                            Move threat, int moveCount, MovePicker* mp, int nodeType) {
  VK_ASSERT(pos.pos_is_ok());
  VK_ASSERT(bestValue > -VALUE_INFINITE && bestValue <= alpha && alpha < beta && beta <= VALUE_INFINITE);
  VK_ASSERT(depth > DEPTH_ZERO && pos.thread() >= 0 && pos.thread() < activeThreads && activeThreads > 1);
  const int m = pos.thread();
  Thread& master = slots[m];
  VK_ASSERT(master.is_searching);

  if (master.splitsInUse >= MAX_SPLIT_POINTS) return bestValue;

  // The record above the open ones: no other thread reads it until it opens.
  SplitPoint& sp = master.splitStack[int(master.splitsInUse)];
  sp.parentSplit = master.activeSplit;
  sp.cutoff = false;
  sp.alpha = alpha;
  sp.bestValue = bestValue;
  sp.moveCount = moveCount;
  sp.beta = beta;
  sp.depth = depth;
  sp.threat = threat;
  sp.picker = mp;
  sp.nodeType = nodeType;
  sp.stack = ss;
  sp.pos = &pos;
  sp.master = m;
  sp.nodes = 0;
  for (int i = 0; i < activeThreads; ++i) sp.slaves[i] = false;

  // Book the lowest-numbered threads that can help, the master counting as
  // one; the split point opens under the same lock, so a booked thread that
  // splits in turn finds the master's newest split point in place.
  platform::lock_grab(splitLock);
  int booked = 1;
  for (int i = 0; !Fake && i < activeThreads && booked < splitHelpersLimit; ++i) {
    Thread& t = slots[i];
    if (i == m || !t.can_help(m)) continue;
    sp.slaves[i] = true;
    t.activeSplit = &sp;
    t.is_searching = true;  // published last: the helper then reads activeSplit
    ++booked;
    if (sleepingThreads) t.signal_wakeup();
  }
  const bool open = Fake || booked > 1;
  if (open) {
    master.activeSplit = &sp;
    master.splitsInUse = master.splitsInUse + 1;
  }
  platform::lock_release(splitLock);
  if (!open) return bestValue;

  // The master works on its split point like a slave and comes back when
  // every slave is done.
  master.idle_loop(&sp);
  VK_ASSERT(!master.is_searching);

  platform::lock_grab(splitLock);
  master.is_searching = true;
  master.splitsInUse = master.splitsInUse - 1;
  platform::lock_release(splitLock);

  master.activeSplit = sp.parentSplit;
  pos.set_nodes_searched(pos.nodes_searched() + sp.nodes);
  return sp.bestValue;
}

template Value ThreadsManager::split<false>(Position&, Search::Stack*, Value, Value, Value, Depth, Move, int,
                                            MovePicker*, int);
template Value ThreadsManager::split<true>(Position&, Search::Stack*, Value, Value, Value, Depth, Move, int,
                                           MovePicker*, int);

// Helpers run this for their whole life (sp null); a master runs it while its
// split point sp is open. Without "Use Sleeping Threads" an active thread
// without work polls its flags instead of sleeping, yielding the processor
// on each round.
void Thread::idle_loop(SplitPoint* sp) {
  for (;;) {
    while (sleep_requested || do_terminate || (Threads.sleepingThreads && !is_searching)) {
      VK_ASSERT((!sp && threadID != MAIN_THREAD) || Threads.sleepingThreads);
      if (do_terminate) return;
      platform::lock_grab(wakeLock);
      // Re-tested under the lock: the exit request is signalled under it.
      if (do_terminate) {
        platform::lock_release(wakeLock);
        return;
      }
      if (sp && Threads.all_slaves_done(*sp)) {
        platform::lock_release(wakeLock);
        break;
      }
      if (sleep_requested || !is_searching) platform::cond_wait(wakeCond, wakeLock);
      platform::lock_release(wakeLock);
    }

    if (is_searching) {
      VK_ASSERT(!do_terminate);
      SplitPoint* work = activeSplit;
      // Once this thread's share is done the master may reuse the record at
      // once: nothing of it is read afterwards.
      const int workMaster = work->master;
      Position pos(*work->pos, threadID);
      VK_ASSERT(pos.pos_is_ok());
      Search::split_point_search(pos, work);
      VK_ASSERT(is_searching);
      is_searching = false;

      // A master sleeping until its last slave is done needs a wake-up.
      if (Threads.sleepingThreads && threadID != workMaster && !Threads[workMaster].is_searching)
        Threads[workMaster].signal_wakeup();
    }

    if (sp && Threads.all_slaves_done(*sp)) {
      // The last slave clears its flag under the split point's lock; wait
      // until it has let go before the record can be reused.
      platform::lock_grab(sp->lock);
      platform::lock_release(sp->lock);
      return;
    }

    // A poll that found no work leaves the processor to threads that have
    // some: with more threads than free cores, spinning pollers would starve
    // the searching threads, the timer and the command thread. With a core
    // to itself the yield returns at once.
    if (!is_searching) platform::yield_processor();
  }
}
