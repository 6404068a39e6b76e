# 64-bit Windows console program for processors with the population-count
# instruction. The toolchain is the plain 64-bit one; the preset turns on
# VELKOR_HW_POPCOUNT, which alone decides whether the instruction is used.
include(${CMAKE_CURRENT_LIST_DIR}/win64.cmake)
