#include "search/thread.h"

ThreadsManager Threads;

void ThreadsManager::start_all() {
  for (int i = 0; i <= MAX_THREADS; ++i) {
    slots[i].is_searching = false;
    slots[i].threadID = i;
    slots[i].sleep_requested = i != 0;
  }
}

void ThreadsManager::shutdown() {
  for (int i = 0; i <= MAX_THREADS; ++i) slots[i].do_terminate = true;
}
