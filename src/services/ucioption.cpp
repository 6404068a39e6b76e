/*
 * Keeps the engine's named settings as text and converts them on demand. Assigning a string checks
 * it against the option's kind and range and silently drops what does not fit; the conversions
 * parse or copy the current text. Stores and conversions share one lock, while kinds, ranges and
 * defaults are read without it. The global map fills itself during static initialisation and
 * prints its options in the order they were added.
 */
#include "services/ucioption.h"

#include <cctype>

#include "platform/check.h"
#include "platform/platform.h"
#include "services/misc.h"

namespace {

// The command thread writes option values while a search reads them; one
// lock keeps each text whole. It is made on first use, which may come
// during static initialisation.
struct ValueLock {
  platform::Lock lock;
  ValueLock() { platform::lock_init(lock); }
};

// The language runs the static's constructor once even if two threads arrive together, so nobody
// can grab the lock before lock_init has finished.
platform::Lock& value_lock() {
  static ValueLock instance;
  return instance.lock;
}

struct LockedScope {
  LockedScope() { platform::lock_grab(value_lock()); }
  ~LockedScope() { platform::lock_release(value_lock()); }
  LockedScope(const LockedScope&) = delete;
  LockedScope& operator=(const LockedScope&) = delete;
};

bool is_boolean_kind(const std::string& type) { return type == "check" || type == "button"; }
bool is_boolean_text(const std::string& v) { return v == "true" || v == "false"; }

}  // namespace

bool no_case_char_less(char a, char b) {
  // tolower is undefined for negative values other than EOF, which a plain char above 127 may
  // become; hence the casts.
  return std::tolower(static_cast<unsigned char>(a)) < std::tolower(static_cast<unsigned char>(b));
}

bool no_case_string_less(const std::string& a, const std::string& b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    if (no_case_char_less(a[i], b[i])) return true;
    if (no_case_char_less(b[i], a[i])) return false;
  }
  return a.size() < b.size();
}

UCIOption::UCIOption(const char* defaultValue) : defaultText(defaultValue), valueText(defaultValue), type("string") {}

// valueText copies defaultText, so defaultText must stay declared before it in the class.
UCIOption::UCIOption(bool defaultValue, std::string kind)
    : defaultText(defaultValue ? "true" : "false"), valueText(defaultText), type(std::move(kind)) {}

UCIOption::UCIOption(int defaultValue, int min, int max)
    : defaultText(std::to_string(defaultValue)), valueText(defaultText), type("spin"), minimum(min), maximum(max) {}

void UCIOption::operator=(const std::string& value) {
  VK_ASSERT(!type.empty());
  if (type.empty() || value.empty()) return;
  // Refuses a mismatch either way: "5" for a check option, but also "true" for a spin or string
  // one.
  if (is_boolean_kind(type) != is_boolean_text(value)) return;
  if (type == "spin") {
    // The number saturates, so an overlong one cannot wrap into the range. "64 MB" passes as 64
    // and is stored whole; the int conversion parses it the same way.
    int n = leading_int(value);
    if (n < minimum || n > maximum) return;
  }
  LockedScope guard;
  valueText = value;
}

UCIOption::operator int() const {
  VK_ASSERT(type == "spin" || is_boolean_kind(type));
  LockedScope guard;
  if (type == "spin") return leading_int(valueText);
  return valueText == "true" ? 1 : 0;
}

UCIOption::operator std::string() const {
  VK_ASSERT(type == "string");
  // The returned copy is built before guard is destroyed, so it is complete when the lock is
  // released.
  LockedScope guard;
  return valueText;
}

void UCIOptionMap::add(const std::string& name, UCIOption option) {
  // Must be taken before the insertion below: the first option gets 0, the next 1. Names must be
  // distinct, since a repeated one would leave a gap in the numbering.
  option.index = static_cast<int>(size());
  (*this)[name] = option;
}

UCIOptionMap::UCIOptionMap(int cpus) {
  // Assigning a UCIOption from a UCIOption copies it field by field; the
  // text assignment above is reserved for setting values.
  add("Use Search Log", UCIOption(false, "check"));
  add("Search Log Filename", UCIOption("SearchLog.txt"));
  add("Book File", UCIOption("book.bin"));
  add("Best Book Move", UCIOption(false, "check"));
  add("Mobility (Middle Game)", UCIOption(100, 0, 200));
  add("Mobility (Endgame)", UCIOption(100, 0, 200));
  add("Passed Pawns (Middle Game)", UCIOption(100, 0, 200));
  add("Passed Pawns (Endgame)", UCIOption(100, 0, 200));
  add("Space", UCIOption(100, 0, 200));
  add("Aggressiveness", UCIOption(100, 0, 200));
  add("Cowardice", UCIOption(100, 0, 200));
  add("Min Split Depth", UCIOption(cpus < 8 ? 4 : 7, 4, 7));
  add("Max Threads per Split Point", UCIOption(5, 4, 8));
  // The constructor does not check a default against its range; online_cpus keeps this one within
  // 1..32.
  add("Threads", UCIOption(cpus, 1, 32));
  add("Use Sleeping Threads", UCIOption(false, "check"));
  add("Hash", UCIOption(32, 4, 8192));
  add("Clear Hash", UCIOption(false, "button"));
  add("Ponder", UCIOption(true, "check"));
  add("OwnBook", UCIOption(true, "check"));
  add("MultiPV", UCIOption(1, 1, 500));
  add("Skill Level", UCIOption(20, 0, 20));
  add("Emergency Move Horizon", UCIOption(40, 0, 50));
  add("Emergency Base Time", UCIOption(200, 0, 30000));
  add("Emergency Move Time", UCIOption(70, 0, 5000));
  add("Minimum Thinking Time", UCIOption(20, 0, 5000));
  add("UCI_Chess960", UCIOption(false, "check"));
  add("UCI_AnalyseMode", UCIOption(false, "check"));
}

// The map iterates in key order, so each index is searched for in turn.
std::ostream& operator<<(std::ostream& os, const UCIOptionMap& options) {
  for (size_t idx = 0; idx < options.size(); ++idx) {
    for (const auto& entry : options) {
      const UCIOption& o = entry.second;
      if (o.index != static_cast<int>(idx)) continue;
      os << "\noption name " << entry.first << " type " << o.type;
      if (o.type != "button") os << " default " << o.defaultText;
      if (o.type == "spin") os << " min " << o.minimum << " max " << o.maximum;
      break;
    }
  }
  return os;
}

UCIOptionMap EngineOptions(online_cpus());
