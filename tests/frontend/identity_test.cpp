/*
 * Checks how the engine name is put together from version, tag and build date, and how both
 * identity forms begin.
 */
#include <gtest/gtest.h>

#include <string>

#include "build_config.h"
#include "frontend/identity.h"

namespace {

TEST(Identity, NameFromVersionOrBuildDate) {
  const std::string suffix = std::string(VELKOR_WORD_SUFFIX) + VELKOR_ISA_SUFFIX;
  struct Case {
    const char* version;
    const char* tag;
    const char* date;
    const char* name;
  };
  // A version hides the date. Without one, the date becomes yymmdd with a zero-padded day, and an
  // empty tag still leaves its two spaces.
  const Case cases[] = {
      {"2.2.1 QX", "", "Jan  6 2012", "Velkor 2.2.1 QX"},
      {"", "", "Jan  6 2012", "Velkor  120106"},
      {"", "dev", "Dec 25 2023", "Velkor dev 231225"},
      {"", "", "Oct 31 1999", "Velkor  991031"},
  };
  for (const Case& c : cases) EXPECT_EQ(engine_name(c.version, c.tag, c.date), c.name + suffix);
  // Searching backwards from position 0 can only match at the start, so the author text stays
  // unchecked.
  EXPECT_EQ(engine_identity(false).rfind("Velkor 2.2.1 QX" + suffix + " by ", 0), 0u);
  EXPECT_EQ(engine_identity(true).rfind("Velkor 2.2.1 QX" + suffix + "\nid author ", 0), 0u);
}

}  // namespace
