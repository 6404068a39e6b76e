// Thread records and their manager.
// Stand-in until the search lands: the records exist and start-up and
// shutdown run their course, but no search thread is created yet.
#ifndef VELKOR_THREAD_H
#define VELKOR_THREAD_H

constexpr int MAX_THREADS = 32;

// One record per slot: 0 runs search jobs, 1..31 help, MAX_THREADS times.
// A plain struct so that other subsystems can give it their per-thread
// tables.
struct Thread {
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

  Thread& operator[](int i) { return slots[i]; }

 private:
  Thread slots[MAX_THREADS + 1];
};

extern ThreadsManager Threads;

#endif
