// GoogleTest main shared by every unit-test program: builds the start-up
// tables once, in the order the engine's main function does.
#include <gtest/gtest.h>

#include "board/bitboard.h"
#include "board/position.h"
#include "eval/bitbase.h"

int main(int argc, char** argv) {
  init_bitboard_tables();
  Position::init_tables();
  kpk_build();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
