# Shared part of the Windows toolchains. The including file sets
# VELKOR_MINGW_TRIPLE (compiler prefix) and VELKOR_WINE_LOADER (the wine
# program that runs executables of that word size).
#
# The -win32 thread model of the compilers is used: the engine calls the
# Windows API directly, so the programs import only KERNEL32 and msvcrt.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${VELKOR_MINGW_TRIPLE}-gcc-win32)
set(CMAKE_CXX_COMPILER ${VELKOR_MINGW_TRIPLE}-g++-win32)
set(CMAKE_RC_COMPILER ${VELKOR_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VELKOR_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests run under wine through a wrapper of this build's own: it keeps a wine
# prefix inside the build directory, silences wine's diagnostics and creates
# the prefix on first use.
set(VELKOR_WINE_RUN ${CMAKE_BINARY_DIR}/wine-run)
configure_file(${CMAKE_CURRENT_LIST_DIR}/../wine-run.in ${VELKOR_WINE_RUN} @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                   WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VELKOR_WINE_RUN})
