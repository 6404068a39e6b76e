// Consistency checks: compiled in only when the build asks for them
// (VELKOR_CHECKS). A failing check prints its condition text and aborts.
#ifndef VELKOR_CHECK_H
#define VELKOR_CHECK_H

#include "build_config.h"

#if VELKOR_CHECKS
#include <cstdio>
#include <cstdlib>
#define VK_ASSERT(cond)                                                                   \
  do {                                                                                    \
    if (!(cond)) {                                                                        \
      std::fprintf(stderr, "%s:%d: consistency check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::fflush(stderr);                                                                \
      std::abort();                                                                       \
    }                                                                                     \
  } while (0)
#else
#define VK_ASSERT(cond) ((void)0)
#endif

#endif
