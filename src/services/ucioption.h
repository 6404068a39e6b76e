// The option store: the engine's 27 UCI options, looked up by name without
// regard to case, validated by kind when set, listed in a fixed order.
#ifndef VELKOR_UCIOPTION_H
#define VELKOR_UCIOPTION_H

#include <map>
#include <ostream>
#include <string>

bool no_case_char_less(char a, char b);
bool no_case_string_less(const std::string& a, const std::string& b);

struct NoCaseLess {
  bool operator()(const std::string& a, const std::string& b) const { return no_case_string_less(a, b); }
};

// One option. Every kind holds its value as text: "true"/"false" for a
// check or button, the decimal number for a spin, the text for a string.
class UCIOption {
 public:
  UCIOption() = default;                      // only made by a lookup of an unknown name
  explicit UCIOption(const char* defaultValue);  // string
  UCIOption(bool defaultValue, std::string kind);  // "check" or "button"
  UCIOption(int defaultValue, int min, int max);   // spin

  // Sets the value when it suits the kind and range; refuses silently.
  void operator=(const std::string& value);
  // A spin's number (its leading decimal number), or 1/0 for a check or button.
  operator int() const;
  // A string option's text.
  operator std::string() const;

  std::string defaultText;
  std::string valueText;
  std::string type;
  int minimum = 0;
  int maximum = 0;
  int index = 0;  // place in the listing
};

class UCIOptionMap : public std::map<std::string, UCIOption, NoCaseLess> {
 public:
  // Builds the engine's option table; cpus (1..32) gives the defaults of
  // "Threads" and "Min Split Depth".
  explicit UCIOptionMap(int cpus);

  bool contains(const std::string& name) const { return count(name) != 0; }

 private:
  void add(const std::string& name, UCIOption option);
};

// The listing of the reply to "uci": each option on a line of its own, each
// introduced by a line break, with no break after the last.
std::ostream& operator<<(std::ostream& os, const UCIOptionMap& options);

extern UCIOptionMap EngineOptions;

#endif
