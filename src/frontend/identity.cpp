/*
 * Composes the engine's name from a version text or, failing that, a build date, then adds the
 * build suffixes and the authors.
 */
#include "frontend/identity.h"

#include <cstdio>
#include <sstream>

#include "build_config.h"

namespace {

const std::string VersionText = "2.2.1 QX";
const std::string BuildTag = "";
const char* const AuthorText = "the Velkor developers";

std::string two_digits(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

}  // namespace

std::string engine_name(const std::string& version, const std::string& buildTag, const std::string& buildDate) {
  std::string name = "Velkor ";
  if (!version.empty()) {
    name += version;
  } else {
    static const std::string Months = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec";
    std::istringstream date(buildDate);
    std::string month, year;
    int day = 0;
    // Extraction skips runs of blanks, so the padded day in "Jan  6 2012" reads as 6.
    date >> month >> day >> year;
    size_t at = month.size() == 3 ? Months.find(month) : std::string::npos;
    // Each name fills four characters with its blank: "Mar" is found at 8, and 8 / 4 + 1 gives 3.
    // An unknown month becomes 00.
    int monthNumber = at == std::string::npos ? 0 : static_cast<int>(at) / 4 + 1;
    name += buildTag + " " + (year.size() > 2 ? year.substr(2) : year) + two_digits(monthNumber) + two_digits(day);
  }
  return name + VELKOR_WORD_SUFFIX + VELKOR_ISA_SUFFIX;
}

std::string engine_identity(bool for_uci) {
  std::string name = engine_name(VersionText, BuildTag, __DATE__);
  return name + (for_uci ? "\nid author " : " by ") + AuthorText;
}
