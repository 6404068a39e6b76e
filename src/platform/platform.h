// The thin layer between the engine and the operating system: threads,
// locks, condition variables, the clock, the processor count, large table
// memory and the cache prefetch hint. Everything above this header is platform-neutral; each
// platform supplies one implementation file (platform_<name>.cpp).
#ifndef VELKOR_PLATFORM_H
#define VELKOR_PLATFORM_H

#include <cstddef>
#include <cstdint>

namespace platform {

// Opaque storage, large enough for the native object of every supported
// target; each implementation checks its native type fits.
struct Lock {
  alignas(8) unsigned char storage[64];
};
struct WaitCondition {
  alignas(8) unsigned char storage[64];
};
struct NativeThread {
  alignas(8) unsigned char storage[16];
};

using ThreadRoutine = void (*)(void*);

void lock_init(Lock& lock);
void lock_destroy(Lock& lock);
void lock_grab(Lock& lock);
void lock_release(Lock& lock);

void cond_init(WaitCondition& cond);
void cond_destroy(WaitCondition& cond);
// Waits until signalled; returns with the lock held again. Callers re-test
// their own predicate in a loop: a wake-up may be spurious.
void cond_wait(WaitCondition& cond, Lock& lock);
// Waits until signalled or msec milliseconds have passed (0 returns at once).
void cond_timed_wait(WaitCondition& cond, Lock& lock, int msec);
void cond_signal(WaitCondition& cond);

// Returns false when the system refuses to create the thread.
bool thread_create(NativeThread& thread, ThreadRoutine routine, void* arg);
void thread_join(NativeThread& thread);

// Wall-clock milliseconds; only differences of two readings are meaningful,
// and 64 bits keep those exact.
int64_t now_ms();

// Processors online as the system reports them (may be below 1 when it
// cannot tell).
int system_cpu_count();
// Processors this process may run on (its affinity mask); below 1 when the
// system cannot tell.
int process_cpu_count();

// Gives the processor to another thread that is ready to run, if any; a
// thread that polls calls it so that threads with work are not starved.
void yield_processor();

// Cache line size assumed for keeping apart data that different threads
// write (a wrong guess costs only speed).
constexpr int CACHE_LINE = 64;

// Memory for a large table: zero-filled, aligned to at least 64 bytes (one
// cache line), backed by huge pages where the system offers them without
// special rights. Returns null, never throws, when the system refuses or
// when the size cannot be one object in this address space (more than half
// of it on a 32-bit build). Release with large_free and the same size.
void* large_alloc(uint64_t bytes);
void large_free(void* block, uint64_t bytes);

// Hint to fetch the two cache lines at addr; a no-op where not supported.
void prefetch_two_lines(const void* addr);

}  // namespace platform

#endif
