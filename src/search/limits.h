// One search request: its limits, the flags that steer it while it runs,
// and the globals that hold the request being searched.
#ifndef VELKOR_SEARCH_LIMITS_H
#define VELKOR_SEARCH_LIMITS_H

#include <atomic>
#include <vector>

#include "board/position.h"
#include "board/types.h"
#include "platform/platform.h"

// A value that several threads read and write without a lock. Each access is
// a whole (relaxed atomic) load or store, so a reader sees an old or a new
// value, never a torn one, and acts on the new one at its next poll. It
// copies like the plain value, so the records holding it stay plain records.
template <class T>
class Shared {
 public:
  Shared(T v = T()) : value(v) {}
  Shared(const Shared& other) : value(other.load()) {}
  Shared& operator=(const Shared& other) {
    store(other.load());
    return *this;
  }
  Shared& operator=(T v) {
    store(v);
    return *this;
  }
  operator T() const { return load(); }

 private:
  T load() const { return value.load(std::memory_order_relaxed); }
  void store(T v) { value.store(v, std::memory_order_relaxed); }
  std::atomic<T> value;
};

// The limits of one search; 0 means not given, for every field. Only
// `ponder` changes while a search runs ("ponderhit" clears it).
struct GoLimits {
  int time = 0;
  int increment = 0;
  int movesToGo = 0;
  int moveTime = 0;
  int depth = 0;
  int nodes = 0;
  int infinite = 0;
  Shared<int> ponder = 0;
};

// A search is managed by the clock when nothing else bounds it.
inline bool is_time_managed(const GoLimits& limits) {
  return !limits.moveTime && !limits.depth && !limits.nodes && !limits.infinite;
}

// The flags that steer a running search, written and read without a lock by
// the command thread, the timer and the searching threads. Every thread reads
// them at every node, so they keep a cache line of their own.
struct alignas(platform::CACHE_LINE) SearchSignals {
  Shared<bool> stopAtPonderhit = false;
  Shared<bool> onFirstRootMove = false;
  Shared<bool> stop = false;
  Shared<bool> rootFailedLow = false;
};

// The request being searched. ThreadsManager::start_search fills them while
// thread 0 is idle; afterwards only the flags and ActiveLimits.ponder change.
extern Position SearchRootPos;
extern GoLimits ActiveLimits;
extern std::vector<Move> GoSearchMoves;  // permitted root moves; empty: all
extern SearchSignals StopSignals;

#endif
