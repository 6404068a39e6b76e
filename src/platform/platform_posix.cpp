// POSIX threads, gettimeofday and anonymous memory mappings.
#include "platform/platform.h"

#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstddef>

#include "build_config.h"

namespace platform {
namespace {

static_assert(sizeof(pthread_mutex_t) <= sizeof(Lock::storage), "mutex storage");
static_assert(sizeof(pthread_cond_t) <= sizeof(WaitCondition::storage), "cond storage");
static_assert(sizeof(pthread_t) <= sizeof(NativeThread::storage), "thread storage");

pthread_mutex_t* native(Lock& l) { return reinterpret_cast<pthread_mutex_t*>(l.storage); }
pthread_cond_t* native(WaitCondition& c) { return reinterpret_cast<pthread_cond_t*>(c.storage); }
pthread_t* native(NativeThread& t) { return reinterpret_cast<pthread_t*>(t.storage); }

struct Trampoline {
  ThreadRoutine routine;
  void* arg;
};

void* start_routine(void* p) {
  Trampoline t = *static_cast<Trampoline*>(p);
  delete static_cast<Trampoline*>(p);
  t.routine(t.arg);
  return nullptr;
}

// Transparent huge pages come in 2 MB; a table that fills whole ones and
// starts on their boundary can be backed by them completely, which spares
// a TLB miss on nearly every probe of a large table.
constexpr size_t HUGE_PAGE = size_t(2) << 20;

// Smaller tables (the per-thread pawn and material tables) stay on ordinary
// pages: measured on the benchmark, rounding them up to a huge page gained
// nothing and nearly doubled their memory.
size_t mapped_size(uint64_t bytes) {
  return size_t(bytes >= HUGE_PAGE ? (bytes + HUGE_PAGE - 1) & ~uint64_t(HUGE_PAGE - 1) : bytes);
}

}  // namespace

void lock_init(Lock& lock) { pthread_mutex_init(native(lock), nullptr); }
void lock_destroy(Lock& lock) { pthread_mutex_destroy(native(lock)); }
void lock_grab(Lock& lock) { pthread_mutex_lock(native(lock)); }
void lock_release(Lock& lock) { pthread_mutex_unlock(native(lock)); }

void cond_init(WaitCondition& cond) { pthread_cond_init(native(cond), nullptr); }
void cond_destroy(WaitCondition& cond) { pthread_cond_destroy(native(cond)); }
void cond_wait(WaitCondition& cond, Lock& lock) { pthread_cond_wait(native(cond), native(lock)); }
void cond_signal(WaitCondition& cond) { pthread_cond_signal(native(cond)); }

void cond_timed_wait(WaitCondition& cond, Lock& lock, int msec) {
  if (msec < 0) msec = 0;
  timeval now;
  gettimeofday(&now, nullptr);
  timespec deadline;
  deadline.tv_sec = now.tv_sec + msec / 1000;
  long nsec = (static_cast<long>(now.tv_usec) + (msec % 1000) * 1000L) * 1000L;
  if (nsec >= 1000000000L) {
    nsec -= 1000000000L;
    deadline.tv_sec += 1;
  }
  deadline.tv_nsec = nsec;
  pthread_cond_timedwait(native(cond), native(lock), &deadline);
}

bool thread_create(NativeThread& thread, ThreadRoutine routine, void* arg) {
  Trampoline* t = new Trampoline{routine, arg};
  if (pthread_create(native(thread), nullptr, start_routine, t) != 0) {
    delete t;
    return false;
  }
  return true;
}

void thread_join(NativeThread& thread) { pthread_join(*native(thread), nullptr); }

int64_t now_ms() {
  timeval tv;
  gettimeofday(&tv, nullptr);
  return static_cast<int64_t>(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
}

int system_cpu_count() { return static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)); }

int process_cpu_count() {
#ifdef CPU_COUNT
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
#endif
  return 0;
}

void yield_processor() { sched_yield(); }

// An anonymous mapping is zero-filled by the system, page by page as it is
// first touched. Tables of a huge page or more are rounded up to whole
// huge pages and placed on their boundary: the mapping is made one huge page
// longer and the unaligned ends are given back.
void* large_alloc(uint64_t bytes) {
  if (bytes == 0 || bytes > uint64_t(PTRDIFF_MAX) - HUGE_PAGE) return nullptr;
  const size_t size = mapped_size(bytes);
  const bool huge = size >= HUGE_PAGE;
  const size_t span = huge ? size + HUGE_PAGE : size;
  void* p = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  if (!huge) return p;

  char* start = static_cast<char*>(p);
  char* aligned = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(start) + HUGE_PAGE - 1) & ~uintptr_t(HUGE_PAGE - 1));
  if (aligned > start) munmap(start, size_t(aligned - start));
  char* end = aligned + size;
  if (start + span > end) munmap(end, size_t(start + span - end));
#ifdef MADV_HUGEPAGE
  // Only advice: where the system has huge pages off, ordinary pages serve.
  madvise(aligned, size, MADV_HUGEPAGE);
#endif
  return aligned;
}

void large_free(void* block, uint64_t bytes) {
  if (block) munmap(block, mapped_size(bytes));
}

void prefetch_two_lines(const void* addr) {
#if VELKOR_PREFETCH
  __builtin_prefetch(addr, 0, 1);
  __builtin_prefetch(static_cast<const char*>(addr) + 64, 0, 1);
#else
  (void)addr;
#endif
}

}  // namespace platform
