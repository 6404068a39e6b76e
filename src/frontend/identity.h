// The engine's name, version and authors, for the banner and the reply to "uci".
#ifndef VELKOR_IDENTITY_H
#define VELKOR_IDENTITY_H

#include <string>

// for_uci: "<name>\nid author <authors>"; otherwise "<name> by <authors>".
std::string engine_identity(bool for_uci);

// The name part built from a version text, or, when that is empty, from a
// build tag and the compiler's date text ("Jan  6 2012" gives "120106").
std::string engine_name(const std::string& version, const std::string& buildTag, const std::string& buildDate);

#endif
