#include "services/misc.h"

#include <atomic>
#include <climits>
#include <cstdio>
#include <sstream>

int64_t now_ms() { return platform::now_ms(); }

int usable_cpu_count(int systemCount) {
  if (systemCount < 1) return 1;  // the system could not tell; one thread always works
  return systemCount > 32 ? 32 : systemCount;
}

int online_cpus() {
  const int mine = platform::process_cpu_count();
  return usable_cpu_count(mine >= 1 ? mine : platform::system_cpu_count());
}

void prefetch_hint(const void* addr) { platform::prefetch_two_lines(addr); }

namespace {

void write_whole(std::FILE* stream, std::string_view text) {
  std::string line;
  line.reserve(text.size() + 1);
  line.append(text.data(), text.size());
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fflush(stream);
}

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reads digits from text[i..] into a saturated value; returns the index
// after the last digit (i itself when there is none).
size_t read_digits(std::string_view text, size_t i, bool negative, int& out) {
  long long v = 0;
  size_t start = i;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (v <= static_cast<long long>(INT_MAX) + 1) v = v * 10 + (text[i] - '0');
  }
  if (i == start) return start;
  if (negative) {
    v = -v;
    out = v < INT_MIN ? INT_MIN : static_cast<int>(v);
  } else {
    out = v > INT_MAX ? INT_MAX : static_cast<int>(v);
  }
  return i;
}

}  // namespace

void write_line(std::string_view text) { write_whole(stdout, text); }
void write_error_line(std::string_view text) { write_whole(stderr, text); }

bool parse_int(std::string_view text, int& out) {
  size_t i = 0;
  while (i < text.size() && is_space(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  return read_digits(text, i, negative, out) != i;
}

int leading_int(std::string_view text) {
  int v = 0;
  parse_int(text, v);
  return v;
}

namespace {

// Plain relaxed atomics: the counters are written from any thread and read
// by the timer, and a torn 64-bit value on a 32-bit target would be a lie.
std::atomic<uint64_t> HitTotal{0}, HitCount{0};
std::atomic<uint64_t> SampleCount{0}, SampleSum{0};

}  // namespace

void debug_hit(bool hit) {
  HitTotal.fetch_add(1, std::memory_order_relaxed);
  if (hit) HitCount.fetch_add(1, std::memory_order_relaxed);
}

void debug_hit_if(bool condition, bool hit) {
  if (condition) debug_hit(hit);
}

void debug_mean_sample(int value) {
  SampleCount.fetch_add(1, std::memory_order_relaxed);
  // Widened with its sign, then added modulo 2^64 like the sum it joins.
  SampleSum.fetch_add(static_cast<uint64_t>(static_cast<int64_t>(value)), std::memory_order_relaxed);
}

void debug_print() {
  uint64_t total = HitTotal.load(std::memory_order_relaxed);
  uint64_t hits = HitCount.load(std::memory_order_relaxed);
  if (total) {
    write_error_line("Total " + std::to_string(total) + " Hits " + std::to_string(hits) +
                     " hit rate (%) " + std::to_string(hits * 100 / total));
  }
  uint64_t count = SampleCount.load(std::memory_order_relaxed);
  // The sum is kept modulo 2^64; read back as signed it is exact for
  // negative samples too.
  int64_t sum = static_cast<int64_t>(SampleSum.load(std::memory_order_relaxed));
  if (count) {
    std::ostringstream text;  // a private stream: its number format is its own
    text << "Total " << count << " Mean " << static_cast<float>(sum) / static_cast<float>(count);
    write_error_line(text.str());
  }
}

Log::Log(const std::string& fileName) : std::ofstream(fileName.c_str(), std::ios::out | std::ios::app) {}

Log::~Log() {
  if (is_open()) close();
}
