// Transposition table: sizing, store and probe, the replacement rule with
// generations, the 16-bit fields and the mate-score conversion.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "board/position.h"
#include "search/tt.h"

namespace {

constexpr Depth STATIC_ONLY_DEPTH = -254;  // entries that carry only an evaluation

// Keys of one cluster: the low half picks the cluster, the high half tells
// the positions apart.
Key key_of(uint32_t high, uint32_t low = 5) { return (Key(high) << 32) | low; }

// The cluster index (0 to 3) at which k is stored, or -1.
int slot_of(const TransTable& tt, Key k) {
  const TransEntry* e = tt.lookup(k);
  return e ? int(e - tt.first_entry(k)) : -1;
}

struct Slot {
  int age;  // searches since the entry was last written; 0 = current
  BoundType bound;
  Depth depth;
};

// Fills one cluster with four positions as described, then stores a fifth
// and returns the slot it took (the victim).
int victim_of(const std::vector<Slot>& slots) {
  TransTable tt;
  tt.resize(1);
  int maxAge = 0;
  for (const Slot& s : slots) maxAge = std::max(maxAge, s.age);
  auto write = [&](int i) {
    tt.save(key_of(100 + i), Value(i), slots[i].bound, slots[i].depth, make_move(SQ_A2, SQ_A3), 0, 0);
  };
  for (int i = 0; i < 4; ++i) write(i);
  for (int k = 1; k <= maxAge; ++k) {
    tt.next_generation();
    for (int i = 0; i < 4; ++i)
      if (slots[i].age == maxAge - k) write(i);
  }
  for (int i = 0; i < 4; ++i) EXPECT_EQ(slot_of(tt, key_of(100 + i)), i);

  tt.save(key_of(999), 0, LOWER_BOUND, 2, MOVE_NONE, 0, 0);
  const int victim = slot_of(tt, key_of(999));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(slot_of(tt, key_of(100 + i)) == -1, i == victim) << "slot " << i;
  return victim;
}

}  // namespace

TEST(TransTable, ClusterCountIsTheLargestPowerOfTwoThatFits) {
  const struct {
    unsigned megabytes;
    uint64_t clusters;
  } cases[] = {
      {0, 1024},  // never below 1024 clusters
      {1, 16384},
      {4, 65536},
      {5, 65536},
      {32, 524288},
      {100, 1048576},
      // Beyond 32 bits of bytes: the count must not wrap around on any build.
      {4096, 67108864},
      {8192, 134217728},
      {UINT_MAX, uint64_t(1) << 45},
  };
  for (const auto& c : cases) EXPECT_EQ(TransTable::clusters_for(c.megabytes), c.clusters) << c.megabytes << " MB";
}

TEST(TransTable, ResizeKeepsTheEntriesOnlyWhenTheSizeStays) {
  TransTable tt;
  EXPECT_EQ(tt.cluster_count(), 0u);
  tt.resize(4);
  EXPECT_EQ(tt.cluster_count(), 65536u);
  const Key k = 0x0123456789ABCDEFull;
  tt.save(k, 77, EXACT_BOUND, 6, make_move(SQ_G1, SQ_F3), 10, 2);

  tt.resize(5);  // the same number of clusters
  ASSERT_NE(tt.lookup(k), nullptr);
  EXPECT_EQ(tt.lookup(k)->value(), 77);

  tt.resize(8);
  EXPECT_EQ(tt.cluster_count(), 131072u);
  EXPECT_EQ(tt.lookup(k), nullptr);

  tt.save(k, 77, EXACT_BOUND, 6, make_move(SQ_G1, SQ_F3), 10, 2);
  tt.clear();
  EXPECT_EQ(tt.lookup(k), nullptr);
}

TEST(TransTableDeathTest, ATableThePlatformCannotHoldIsFatal) {
  TransTable tt;
  if (sizeof(size_t) < 8) {
    // 4096 MB is one byte more than a 32-bit address space; from 2048 MB on
    // the table would be larger than any one object there may be.
    EXPECT_EXIT(tt.resize(4096), ::testing::ExitedWithCode(1), "Failed to allocate 4096MB for transposition table\\.");
    EXPECT_EXIT(tt.resize(2048), ::testing::ExitedWithCode(1), "Failed to allocate 2048MB for transposition table\\.");
    EXPECT_EXIT(tt.resize(4095), ::testing::ExitedWithCode(1), "Failed to allocate 4095MB for transposition table\\.");
    return;
  }
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reports a huge allocation itself";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the address sanitizer reports a huge allocation itself";
#endif
#endif
  // 4 PB: no 64-bit system hands that out.
  EXPECT_EXIT(tt.resize(UINT_MAX), ::testing::ExitedWithCode(1),
              "Failed to allocate 4294967295MB for transposition table\\.");
}

TEST(TransTable, EveryFieldSurvivesTheSixteenBitStore) {
  const struct {
    Value value;
    BoundType bound;
    Depth depth;
    Move move;
    Value statV, statM;
  } cases[] = {
      {VALUE_NONE, NO_BOUND, STATIC_ONLY_DEPTH, MOVE_NONE, -1234, 57},
      {-VALUE_INFINITE, UPPER_BOUND, -2, make_castle_move(SQ_E1, SQ_H1), VALUE_NONE, VALUE_NONE},
      {VALUE_CHECKMATE + 100, LOWER_BOUND, 200, make_promotion_move(SQ_B7, SQ_A8, QUEEN), 0, -300},
      {-VALUE_CHECKMATE - 100, EXACT_BOUND, 0, make_enpassant_move(SQ_E5, SQ_D6), 25000, 0},
  };
  TransTable tt;
  tt.resize(1);
  for (int g = 0; g < 3; ++g) tt.next_generation();
  for (const auto& c : cases) {
    const Key k = key_of(0x8000F00Du + uint32_t(c.bound), 77);
    tt.save(k, c.value, c.bound, c.depth, c.move, c.statV, c.statM);
    const TransEntry* e = tt.lookup(k);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->value(), c.value);
    EXPECT_EQ(e->bound(), c.bound);
    EXPECT_EQ(e->depth(), c.depth);
    EXPECT_EQ(e->move(), c.move);
    EXPECT_EQ(e->static_value(), c.statV);
    EXPECT_EQ(e->static_margin(), c.statM);
    EXPECT_EQ(e->generation(), 3);
  }
}

TEST(TransTable, LookupTellsKeysApartByTheirUpperHalfWithinTheCluster) {
  TransTable tt;
  tt.resize(1);
  const Key a = key_of(1, 5), sameCluster = key_of(2, 5), otherCluster = key_of(1, 6);
  tt.save(a, 10, EXACT_BOUND, 4, make_move(SQ_E2, SQ_E4), 0, 0);
  EXPECT_EQ(slot_of(tt, a), 0);
  EXPECT_EQ(tt.lookup(sameCluster), nullptr);
  EXPECT_EQ(tt.lookup(otherCluster), nullptr);
  // Only the index bits of the low half count: a key differing above them
  // is the same position to the table.
  EXPECT_EQ(tt.lookup(a + (Key(1) << 20)), tt.lookup(a));

  // A position already stored is rewritten in place.
  tt.save(sameCluster, 20, LOWER_BOUND, 2, MOVE_NONE, 0, 0);
  tt.save(a, 11, UPPER_BOUND, 6, make_move(SQ_D2, SQ_D4), 0, 0);
  EXPECT_EQ(slot_of(tt, a), 0);
  EXPECT_EQ(slot_of(tt, sameCluster), 1);
  EXPECT_EQ(tt.lookup(a)->value(), 11);
}

TEST(TransTable, AStoredMoveSurvivesAResultWithoutOne) {
  TransTable tt;
  tt.resize(1);
  const Key k = key_of(42);
  const Move m = make_move(SQ_G8, SQ_F6);
  tt.save(k, 5, LOWER_BOUND, 4, m, 0, 0);
  tt.save(k, -3, UPPER_BOUND, 6, MOVE_NONE, 0, 0);
  EXPECT_EQ(tt.lookup(k)->move(), m);
  EXPECT_EQ(tt.lookup(k)->value(), -3);

  // A replaced entry takes the new result as it is, without a move.
  for (uint32_t h = 43; h < 46; ++h) tt.save(key_of(h), 0, LOWER_BOUND, 8, make_move(SQ_A2, SQ_A3), 0, 0);
  tt.save(key_of(99), 1, UPPER_BOUND, 0, MOVE_NONE, 0, 0);
  ASSERT_EQ(slot_of(tt, key_of(99)), 0);  // all current, the rest deeper
  EXPECT_EQ(tt.lookup(key_of(99))->move(), MOVE_NONE);
}

TEST(TransTable, ReplacementPrefersOldThenShallowEntries) {
  const struct {
    const char* what;
    std::vector<Slot> slots;
    int victim;
  } cases[] = {
      {"all current: the shallowest",
       {{0, LOWER_BOUND, 8}, {0, LOWER_BOUND, 6}, {0, UPPER_BOUND, 7}, {0, LOWER_BOUND, 4}}, 3},
      {"all current, equal depths: the first", {{0, LOWER_BOUND, 4}, {0, LOWER_BOUND, 4}, {0, UPPER_BOUND, 4}, {0, LOWER_BOUND, 4}}, 0},
      {"all current, deepening: the first", {{0, LOWER_BOUND, 4}, {0, LOWER_BOUND, 6}, {0, UPPER_BOUND, 7}, {0, LOWER_BOUND, 8}}, 0},
      {"an old first entry goes, however deep",
       {{1, LOWER_BOUND, 20}, {0, LOWER_BOUND, 2}, {0, UPPER_BOUND, 1}, {0, LOWER_BOUND, 0}}, 0},
      {"an old entry among current ones", {{0, LOWER_BOUND, 8}, {0, LOWER_BOUND, 8}, {5, UPPER_BOUND, 8}, {0, LOWER_BOUND, 8}}, 2},
      {"an old exact entry is protected", {{0, LOWER_BOUND, 8}, {0, LOWER_BOUND, 8}, {5, EXACT_BOUND, 8}, {0, LOWER_BOUND, 8}}, 0},
      {"all old: the shallowest", {{1, LOWER_BOUND, 8}, {2, LOWER_BOUND, 6}, {1, UPPER_BOUND, 9}, {3, LOWER_BOUND, 3}}, 3},
      {"all old, the shallow one exact", {{1, LOWER_BOUND, 8}, {1, EXACT_BOUND, 2}, {1, UPPER_BOUND, 8}, {1, LOWER_BOUND, 8}}, 0},
      {"old before current, then the shallower old",
       {{0, LOWER_BOUND, 1}, {1, LOWER_BOUND, 20}, {1, UPPER_BOUND, 5}, {0, LOWER_BOUND, 0}}, 2},
      // The generation has 8 bits: 256 searches ago counts as now.
      {"255 searches ago is old", {{0, LOWER_BOUND, 9}, {255, LOWER_BOUND, 9}, {0, UPPER_BOUND, 9}, {0, LOWER_BOUND, 9}}, 1},
      {"256 searches ago is current", {{0, LOWER_BOUND, 9}, {256, LOWER_BOUND, 9}, {0, UPPER_BOUND, 9}, {0, LOWER_BOUND, 9}}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(victim_of(c.slots), c.victim) << c.what;
}

TEST(TransTable, EmptyEntriesFillInOrderWhateverTheirNeighbours) {
  TransTable tt;
  tt.resize(1);
  tt.save(key_of(1), 0, EXACT_BOUND, 30, MOVE_NONE, 0, 0);
  tt.next_generation();
  tt.save(key_of(2), 0, LOWER_BOUND, -4, MOVE_NONE, 0, 0);
  tt.save(key_of(3), 0, UPPER_BOUND, 1, MOVE_NONE, 0, 0);
  EXPECT_EQ(slot_of(tt, key_of(1)), 0);
  EXPECT_EQ(slot_of(tt, key_of(2)), 1);
  EXPECT_EQ(slot_of(tt, key_of(3)), 2);
}

TEST(TransTable, RefreshMakesAnEntryCurrentAndChangesNothingElse) {
  TransTable tt;
  tt.resize(1);
  const Key old = key_of(7);
  tt.save(key_of(6), 1, LOWER_BOUND, 9, MOVE_NONE, 0, 0);
  tt.save(old, 33, UPPER_BOUND, 9, make_move(SQ_B1, SQ_C3), 12, 3);
  tt.next_generation();
  tt.save(key_of(6), 1, LOWER_BOUND, 9, MOVE_NONE, 0, 0);
  tt.save(key_of(8), 1, LOWER_BOUND, 9, MOVE_NONE, 0, 0);
  tt.save(key_of(9), 1, LOWER_BOUND, 9, MOVE_NONE, 0, 0);

  TransEntry* e = tt.lookup(old);
  ASSERT_NE(e, nullptr);
  tt.refresh(e);
  EXPECT_EQ(e->generation(), 1);
  EXPECT_EQ(e->value(), 33);
  EXPECT_EQ(e->bound(), UPPER_BOUND);
  EXPECT_EQ(e->depth(), 9);
  EXPECT_EQ(e->move(), make_move(SQ_B1, SQ_C3));
  EXPECT_EQ(e->static_value(), 12);
  EXPECT_EQ(e->static_margin(), 3);

  // Without the refresh the old entry would have been the victim.
  tt.save(key_of(10), 1, LOWER_BOUND, 9, MOVE_NONE, 0, 0);
  EXPECT_EQ(slot_of(tt, old), 1);
  EXPECT_EQ(slot_of(tt, key_of(6)), -1);
}

TEST(TransTable, AKeyWithAnEmptyUpperHalfOwnsAnEmptyEntry) {
  TransTable tt;
  tt.resize(1);
  const Key k = key_of(0, 9);
  const TransEntry* e = tt.lookup(k);
  ASSERT_NE(e, nullptr);  // every empty entry looks like this position's
  EXPECT_EQ(e->bound(), NO_BOUND);
  EXPECT_EQ(e->move(), MOVE_NONE);
  EXPECT_EQ(e->depth(), 0);

  tt.save(k, 50, EXACT_BOUND, 4, make_move(SQ_C2, SQ_C4), 0, 0);
  EXPECT_EQ(slot_of(tt, k), 0);
  EXPECT_EQ(tt.lookup(k)->value(), 50);
}

TEST(TransTable, MateScoresCountFromTheStoringNode) {
  const struct {
    Value v;
    int ply;
    Value stored;
  } cases[] = {
      {VALUE_CHECKMATE - 7, 3, VALUE_CHECKMATE - 4},  // mate in 7 from the root is mate in 4 from here
      {-VALUE_CHECKMATE + 6, 2, -VALUE_CHECKMATE + 4},
      {VALUE_MATE_THRESHOLD, 5, VALUE_MATE_THRESHOLD + 5},
      {-VALUE_MATE_THRESHOLD, 5, -VALUE_MATE_THRESHOLD - 5},
      {VALUE_MATE_THRESHOLD - 1, 5, VALUE_MATE_THRESHOLD - 1},  // not a mate score
      {-VALUE_MATE_THRESHOLD + 1, 5, -VALUE_MATE_THRESHOLD + 1},
      {0, 50, 0},
      {VALUE_CHECKMATE, 0, VALUE_CHECKMATE},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TransTable::to_stored_value(c.v, c.ply), c.stored) << c.v << " at ply " << c.ply;
    EXPECT_EQ(TransTable::from_stored_value(c.stored, c.ply), c.v) << c.v << " at ply " << c.ply;
  }
  // The same mate found at ply 3 and met again at ply 5 is two plies further
  // from the root.
  EXPECT_EQ(TransTable::from_stored_value(TransTable::to_stored_value(VALUE_CHECKMATE - 7, 3), 5),
            VALUE_CHECKMATE - 9);

  // Every search value at every ply goes through the table and back.
  TransTable tt;
  tt.resize(1);
  const Key k = key_of(0xABCD);
  for (int ply = 0; ply <= 100; ply += 7) {
    for (Value v = -VALUE_CHECKMATE; v <= VALUE_CHECKMATE; v += 37) {
      tt.save(k, TransTable::to_stored_value(v, ply), EXACT_BOUND, 2, MOVE_NONE, 0, 0);
      ASSERT_EQ(TransTable::from_stored_value(tt.lookup(k)->value(), ply), v) << v << " at ply " << ply;
    }
  }
}

TEST(TransTable, TheSearchTableGivesTheBoardItsClusterForPrefetching) {
  ASSERT_NE(BoardPrefetch.transpositionCluster, nullptr);
  if (SearchCache.cluster_count() == 0) {
    EXPECT_EQ(BoardPrefetch.transpositionCluster(123), nullptr);
  }
  SearchCache.resize(4);
  const Key k = 0xFEDCBA9876543210ull;
  EXPECT_EQ(BoardPrefetch.transpositionCluster(k), SearchCache.first_entry(k));
}
