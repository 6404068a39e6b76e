/*
 * Pins down how the option store looks up, validates, converts and lists its entries. Most tests
 * build their own UCIOptionMap from a given processor count, assign text by name and then read
 * back the value text, the default text, a conversion or the printed listing. Fresh maps keep an
 * assignment in one case from changing the next. The last test only reads the global
 * EngineOptions, whose defaults depend on the machine.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "services/ucioption.h"

namespace {

// Splits the streamed listing into lines. The listing starts with a newline, so the first element
// is an empty string. A single newline at the very end would add no element, so this helper cannot
// reveal one.
std::vector<std::string> listing_lines(const UCIOptionMap& options) {
  std::ostringstream os;
  os << options;
  std::vector<std::string> lines;
  std::istringstream in(os.str());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(OptionStore, NamesIgnoreCaseAndKeepTheirStoredSpelling) {
  UCIOptionMap options(4);
  EXPECT_TRUE(options.contains("hash"));
  EXPECT_TRUE(options.contains("HASH"));
  EXPECT_TRUE(options.contains("uci_chess960"));
  EXPECT_FALSE(options.contains("Hash "));
  EXPECT_FALSE(options.contains("Has"));
  // The third spelling must reach the existing entry; the later size check would catch a second
  // one being created.
  options["hAsH"] = std::string("64");
  EXPECT_EQ(int(options["Hash"]), 64);
  EXPECT_EQ(options.size(), 27u);  // no new entry for another spelling
  std::ostringstream os;
  os << options;
  // The newline in the pattern ties the match to the start of a line. The default still reads 32
  // although the value is now 64.
  EXPECT_NE(os.str().find("\noption name Hash type spin default 32 min 4 max 8192"), std::string::npos);
}

TEST(OptionStore, NoCaseOrderIsBytewiseOnLowerCase) {
  struct Case {
    const char* a;
    const char* b;
    bool less;
  };
  // Names differing only in case are less in neither direction, which is what makes them one key
  // in an ordered map. "Z" against "a" tells lowering from raw bytes: 90 is below 97, but lowered
  // z is 122. The '[' row rules out raising to upper case, where 91 would come after 'A' at 65.
  const Case cases[] = {
      {"abc", "ABD", true}, {"ABD", "abc", false}, {"Hash", "hash", false}, {"hash", "Hash", false},
      {"Has", "hash", true}, {"hash", "Has", false}, {"", "a", true},       {"Z", "a", false},
      {"[", "a", true},  // '[' sorts below 'a' once letters are lowered
  };
  for (const Case& c : cases) EXPECT_EQ(no_case_string_less(c.a, c.b), c.less) << c.a << " < " << c.b;
}

TEST(OptionStore, ValuesAreValidatedByKind) {
  struct Case {
    const char* name;
    const char* value;
    const char* stored;  // value text afterwards
  };
  // A rejected text leaves the old value, which in a fresh map is the default. Spin options check
  // the leading number against their range, so 99999999999 clamps to INT_MAX and fails the maximum
  // of 8192. Accepted text is stored as written, hence "+3" keeps its sign. Check options take
  // only lower-case "true" or "false", while string options refuse exactly those two words.
  const Case cases[] = {
      {"Hash", "0", "32"},
      {"Hash", "9000", "32"},
      {"Hash", "abc", "32"},  // no number reads as 0, below the minimum
      {"Hash", "4", "4"},
      {"Hash", "8192", "8192"},
      {"Hash", "12abc", "12abc"},  // the text is kept when its leading number fits
      {"Hash", "99999999999", "32"},
      {"Hash", "-64", "32"},
      {"Hash", "", "32"},
      {"Hash", "true", "32"},
      {"Threads", "true", "4"},
      {"Ponder", "yes", "true"},
      {"Ponder", "1", "true"},
      {"Ponder", "FALSE", "true"},
      {"Ponder", "false", "false"},
      {"Clear Hash", "true", "true"},
      {"Clear Hash", "on", "false"},
      {"Book File", "true", "book.bin"},
      {"Book File", "false", "book.bin"},
      {"Book File", "my book.bin", "my book.bin"},
      {"Skill Level", "0", "0"},
      {"Skill Level", "21", "20"},
      {"MultiPV", "+3", "+3"},
  };
  for (const Case& c : cases) {
    UCIOptionMap options(4);
    options[c.name] = std::string(c.value);
    EXPECT_EQ(options[c.name].valueText, c.stored) << c.name << " = '" << c.value << "'";
    // Compares with an untouched map, since an assignment may change the value but never the
    // default.
    EXPECT_EQ(options[c.name].defaultText, UCIOptionMap(4)[c.name].defaultText);
  }
}

TEST(OptionStore, ConversionsReadTheValueText) {
  UCIOptionMap options(4);
  // The stored text stays "12abc"; the conversion to int picks out the 12 when it is asked for.
  options["Hash"] = std::string("12abc");
  EXPECT_EQ(int(options["Hash"]), 12);
  EXPECT_EQ(int(options["Ponder"]), 1);
  options["Ponder"] = std::string("false");
  EXPECT_EQ(int(options["Ponder"]), 0);
  // A button starts out as "false" and so converts to 0, like an unset check option.
  EXPECT_EQ(int(options["Clear Hash"]), 0);
  EXPECT_EQ(std::string(options["Search Log Filename"]), "SearchLog.txt");
}

TEST(OptionStore, ListingHasEveryOptionInTableOrder) {
  // The order is not alphabetical: "Use Search Log" comes before "Book File", so printing cannot
  // simply follow the sorted names. Only spin options show min and max, and the button shows no
  // default either. The defaults for Threads and Min Split Depth hold for the 4 processors passed
  // below.
  const std::vector<std::string> expected = {
      "",
      "option name Use Search Log type check default false",
      "option name Search Log Filename type string default SearchLog.txt",
      "option name Book File type string default book.bin",
      "option name Best Book Move type check default false",
      "option name Mobility (Middle Game) type spin default 100 min 0 max 200",
      "option name Mobility (Endgame) type spin default 100 min 0 max 200",
      "option name Passed Pawns (Middle Game) type spin default 100 min 0 max 200",
      "option name Passed Pawns (Endgame) type spin default 100 min 0 max 200",
      "option name Space type spin default 100 min 0 max 200",
      "option name Aggressiveness type spin default 100 min 0 max 200",
      "option name Cowardice type spin default 100 min 0 max 200",
      "option name Min Split Depth type spin default 4 min 4 max 7",
      "option name Max Threads per Split Point type spin default 5 min 4 max 8",
      "option name Threads type spin default 4 min 1 max 32",
      "option name Use Sleeping Threads type check default false",
      "option name Hash type spin default 32 min 4 max 8192",
      "option name Clear Hash type button",
      "option name Ponder type check default true",
      "option name OwnBook type check default true",
      "option name MultiPV type spin default 1 min 1 max 500",
      "option name Skill Level type spin default 20 min 0 max 20",
      "option name Emergency Move Horizon type spin default 40 min 0 max 50",
      "option name Emergency Base Time type spin default 200 min 0 max 30000",
      "option name Emergency Move Time type spin default 70 min 0 max 5000",
      "option name Minimum Thinking Time type spin default 20 min 0 max 5000",
      "option name UCI_Chess960 type check default false",
      "option name UCI_AnalyseMode type check default false",
  };
  UCIOptionMap options(4);
  EXPECT_EQ(listing_lines(options), expected);
  // Values do not show in the listing, only defaults.
  options["Hash"] = std::string("64");
  EXPECT_EQ(listing_lines(options), expected);
}

TEST(OptionStore, ProcessorCountSetsThreadDefaults) {
  struct Case {
    int cpus;
    const char* threads;
    const char* minSplitDepth;
  };
  // The thread default equals the processor count, while the split depth default steps from 4 to 7
  // between 7 and 8 processors; those two rows guard the boundary.
  const Case cases[] = {{1, "1", "4"}, {4, "4", "4"}, {7, "7", "4"}, {8, "8", "7"}, {32, "32", "7"}};
  for (const Case& c : cases) {
    UCIOptionMap options(c.cpus);
    EXPECT_EQ(options["Threads"].defaultText, c.threads) << c.cpus;
    EXPECT_EQ(options["Min Split Depth"].defaultText, c.minSplitDepth) << c.cpus;
  }
}

TEST(OptionStore, EngineOptionsDefaultThreadsWithinRange) {
  // The exact default varies with the machine running the test, so only the range can be checked.
  int threads = EngineOptions["Threads"];
  EXPECT_GE(threads, 1);
  EXPECT_LE(threads, 32);
  EXPECT_EQ(EngineOptions.size(), 27u);
}

}  // namespace
