// Thread records and their manager.
// Stand-in until the search lands: the records exist and start-up and
// shutdown run their course, but no thread is created yet, and a search
// request is answered at once on the caller's thread.
#ifndef VELKOR_THREAD_H
#define VELKOR_THREAD_H

#include <vector>

#include "board/position.h"
#include "board/types.h"
#include "eval/material.h"
#include "eval/pawns.h"

struct GoLimits;

constexpr int MAX_THREADS = 32;

// One record per slot: 0 runs search jobs, 1..31 help, MAX_THREADS times.
// A plain struct so that other subsystems can give it their per-thread
// tables.
struct Thread {
  MaterialInfoTable materialCache;  // with its endgame registry
  PawnInfoTable pawnCache;
  int threadID = 0;
  int selDepth = 0;
  bool is_searching = false;
  bool sleep_requested = false;
  bool do_terminate = false;
};

class ThreadsManager {
 public:
  // Sets up every record (and, once the search exists, creates the threads).
  void start_all();
  // Asks every thread to end and joins it, slot 0 first.
  void shutdown();

  // Hands a search request to thread 0; asynchronous returns at once,
  // otherwise after the "bestmove" line.
  void start_search(const Position& pos, const GoLimits& limits, const std::vector<Move>& searchMoves,
                    bool asynchronous);
  // Stops a running search and waits until its "bestmove" line is out.
  void stop_and_wait_main();

  Thread& operator[](int i) { return slots[i]; }

 private:
  Thread slots[MAX_THREADS + 1];
};

extern ThreadsManager Threads;

#endif
