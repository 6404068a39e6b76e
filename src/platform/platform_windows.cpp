// Windows threads, critical sections and events, and the C runtime's clock.
// This is the only file that includes <windows.h>.
#include "platform/platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <sys/timeb.h>
#include <xmmintrin.h>

#include "build_config.h"

namespace platform {
namespace {

static_assert(sizeof(CRITICAL_SECTION) <= sizeof(Lock::storage), "critical section storage");
static_assert(sizeof(HANDLE) <= sizeof(WaitCondition::storage), "event storage");
static_assert(sizeof(HANDLE) <= sizeof(NativeThread::storage), "thread storage");

CRITICAL_SECTION* native(Lock& l) { return reinterpret_cast<CRITICAL_SECTION*>(l.storage); }
HANDLE* native(WaitCondition& c) { return reinterpret_cast<HANDLE*>(c.storage); }
HANDLE* native(NativeThread& t) { return reinterpret_cast<HANDLE*>(t.storage); }

struct Trampoline {
  ThreadRoutine routine;
  void* arg;
};

DWORD WINAPI start_routine(LPVOID p) {
  Trampoline t = *static_cast<Trampoline*>(p);
  delete static_cast<Trampoline*>(p);
  t.routine(t.arg);
  return 0;
}

// A condition wait is: leave the lock, wait for the event, enter again. The
// event is auto-reset, so one signal wakes one waiter, and a signal sent while
// nobody waits stays pending for the next wait; callers re-test their
// predicate either way.
void wait_event(WaitCondition& cond, Lock& lock, DWORD msec) {
  LeaveCriticalSection(native(lock));
  WaitForSingleObject(*native(cond), msec);
  EnterCriticalSection(native(lock));
}

}  // namespace

void lock_init(Lock& lock) { InitializeCriticalSection(native(lock)); }
void lock_destroy(Lock& lock) { DeleteCriticalSection(native(lock)); }
void lock_grab(Lock& lock) { EnterCriticalSection(native(lock)); }
void lock_release(Lock& lock) { LeaveCriticalSection(native(lock)); }

void cond_init(WaitCondition& cond) { *native(cond) = CreateEvent(nullptr, FALSE, FALSE, nullptr); }
void cond_destroy(WaitCondition& cond) { CloseHandle(*native(cond)); }
void cond_wait(WaitCondition& cond, Lock& lock) { wait_event(cond, lock, INFINITE); }
void cond_signal(WaitCondition& cond) { SetEvent(*native(cond)); }

void cond_timed_wait(WaitCondition& cond, Lock& lock, int msec) {
  // A non-negative int never reaches INFINITE (0xFFFFFFFF), so every timed
  // wait ends.
  wait_event(cond, lock, msec < 0 ? 0 : static_cast<DWORD>(msec));
}

bool thread_create(NativeThread& thread, ThreadRoutine routine, void* arg) {
  Trampoline* t = new Trampoline{routine, arg};
  HANDLE h = CreateThread(nullptr, 0, start_routine, t, 0, nullptr);
  if (h == nullptr) {
    delete t;
    return false;
  }
  *native(thread) = h;
  return true;
}

void thread_join(NativeThread& thread) {
  WaitForSingleObject(*native(thread), INFINITE);
  CloseHandle(*native(thread));
}

int64_t now_ms() {
  __timeb64 t;
  _ftime64(&t);
  return static_cast<int64_t>(t.time) * 1000 + t.millitm;
}

int system_cpu_count() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return static_cast<int>(info.dwNumberOfProcessors);
}

int process_cpu_count() {
  DWORD_PTR processMask = 0, systemMask = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask)) return 0;
  int count = 0;
  for (; processMask; processMask &= processMask - 1) ++count;
  return count;
}

void yield_processor() { SwitchToThread(); }

// VirtualAlloc hands out zero-filled memory on 64 KB boundaries. Large
// pages would need a privilege that ordinary accounts lack, so the tables
// stay on ordinary pages.
void* large_alloc(uint64_t bytes) {
  if (bytes == 0 || bytes > uint64_t(PTRDIFF_MAX)) return nullptr;
  return VirtualAlloc(nullptr, SIZE_T(bytes), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void large_free(void* block, uint64_t bytes) {
  (void)bytes;
  if (block) VirtualFree(block, 0, MEM_RELEASE);
}

// The prefetch instructions belong to SSE, which the 32-bit target does not
// assume for the rest of the code; every processor that runs these Windows
// programs has it.
#if VELKOR_PREFETCH
__attribute__((target("sse"))) void prefetch_two_lines(const void* addr) {
  const char* p = static_cast<const char*>(addr);
  _mm_prefetch(p, _MM_HINT_T2);
  _mm_prefetch(p + 64, _MM_HINT_T2);
}
#else
void prefetch_two_lines(const void* addr) { (void)addr; }
#endif

}  // namespace platform
