// Services shared by every subsystem: the clock, the processor count, the
// timed wait, the prefetch hint, whole-line output, number parsing, the
// debug counters and the search log stream.
#ifndef VELKOR_MISC_H
#define VELKOR_MISC_H

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/platform.h"

// Wall-clock milliseconds. Only differences of two readings mean anything;
// 64 bits keep those exact however long the program runs.
int64_t now_ms();

// Processors this process may run on (its affinity mask; those online when
// the system cannot tell), at least 1 and at most 32 (the thread limit). A
// process pinned to a few cores runs no more threads than it has cores.
int online_cpus();
// The same bounds applied to a count as the system reports it.
int usable_cpu_count(int systemCount);

// Waits on cond (its lock held by the caller) until signalled or msec
// milliseconds have passed; the caller re-tests its own flags afterwards.
// The platform's own function, named here so that calls with platform
// types find one function, not two.
using platform::cond_timed_wait;

// Hint to bring the two cache lines at addr closer; changes no result.
void prefetch_hint(const void* addr);

// Standard output and standard error are shared by all threads. Every
// message is built whole in its own buffer and written with one call, which
// appends the line feed and flushes, so lines of different threads never
// interleave. Nothing else in the program writes to these streams.
void write_line(std::string_view text);
void write_error_line(std::string_view text);

// Every number the program reads from text is read this one way: the
// leading decimal number, as the C library's strtol reads it (white space,
// then an optional sign and digits; the rest is ignored), but saturated to
// the int range. parse_int returns false (leaving out untouched) when the
// text does not begin with a number; leading_int gives 0 then.
bool parse_int(std::string_view text, int& out);
int leading_int(std::string_view text);

// Debug counters for temporary instrumentation; debug_print writes the
// non-empty ones on standard error.
void debug_hit(bool hit);
void debug_hit_if(bool condition, bool hit);
void debug_mean_sample(int value);
void debug_print();

// The search log: a file opened for appending, closed when the object goes.
// A file that cannot be opened leaves the stream failed and drops the text.
class Log : public std::ofstream {
 public:
  explicit Log(const std::string& fileName);
  ~Log();
};

#endif
