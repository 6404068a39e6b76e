// The transposition table: one table of 64-byte clusters of four entries,
// shared by every search thread without a lock. An entry keeps the best
// move, a score with its bound kind, the depth that produced it and the
// static evaluation with its margin. Readers treat what they find as hints:
// another thread may be writing the same entry at the same time.
#ifndef VELKOR_SEARCH_TT_H
#define VELKOR_SEARCH_TT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "board/types.h"

// Bit 0: the score is an upper bound, bit 1: a lower bound.
enum BoundType : int { NO_BOUND = 0, UPPER_BOUND = 1, LOWER_BOUND = 2, EXACT_BOUND = 3 };

class TransEntry {
 public:
  Move move() const { return Move(moveCode); }
  BoundType bound() const { return BoundType(boundKind); }
  Value value() const { return valueField; }
  Depth depth() const { return depthField; }
  Value static_value() const { return evalValue; }
  Value static_margin() const { return marginValue; }
  int generation() const { return generationField; }

 private:
  friend class TransTable;

  void write(uint32_t k, Value v, BoundType b, Depth d, Move m, int g, Value statV, Value statM);

  uint32_t keyHigh;  // upper half of the position key; 0 marks an empty entry
  uint16_t moveCode;
  uint8_t boundKind;
  uint8_t generationField;
  int16_t valueField;
  int16_t depthField;
  int16_t evalValue;
  int16_t marginValue;
};

constexpr int CLUSTER_SIZE = 4;

struct TransCluster {
  TransEntry data[CLUSTER_SIZE];
};

static_assert(sizeof(TransEntry) == 16, "an entry is 16 bytes");
static_assert(sizeof(TransCluster) == 64, "a cluster fills one cache line");
static_assert(std::is_trivial<TransCluster>::value, "clusters live in raw zero-filled memory");

class TransTable {
 public:
  TransTable() = default;
  ~TransTable();
  TransTable(const TransTable&) = delete;
  TransTable& operator=(const TransTable&) = delete;

  // The largest power of two of clusters, at least 1024, that fits into
  // megabytes. Worked in 64 bits so that no size wraps around, whatever the
  // word size of the build.
  static uint64_t clusters_for(unsigned megabytes);

  // Sizes the table for megabytes; the same size keeps the entries, a new
  // one starts empty. A table the platform cannot hold ends the process
  // with failure_text on standard error.
  void resize(unsigned megabytes);
  // The same for a caller that ends the process itself: false, leaving the
  // table without entries, when the platform cannot hold it.
  bool try_resize(unsigned megabytes);
  static std::string failure_text(unsigned megabytes);
  void clear();
  void next_generation() { generation = uint8_t(generation + 1); }
  size_t cluster_count() const { return clusterCount; }

  // The table must have been sized (resize) before any of these.
  TransEntry* first_entry(Key k) const {
    return clusters[size_t(uint32_t(k)) & (clusterCount - 1)].data;
  }
  TransEntry* lookup(Key k) const;
  void save(Key k, Value v, BoundType b, Depth d, Move m, Value statV, Value statM);
  // Marks an entry as used by the current search, for the replacement rule.
  void refresh(TransEntry* tte) const { tte->generationField = generation; }

  // Mate scores count from the root in the search but from the storing node
  // in the table, so that an entry stays true wherever the position recurs.
  static Value to_stored_value(Value v, int ply) {
    return v >= VALUE_MATE_THRESHOLD ? v + ply : v <= -VALUE_MATE_THRESHOLD ? v - ply : v;
  }
  static Value from_stored_value(Value v, int ply) {
    return v >= VALUE_MATE_THRESHOLD ? v - ply : v <= -VALUE_MATE_THRESHOLD ? v + ply : v;
  }

 private:
  void release();

  size_t clusterCount = 0;
  TransCluster* clusters = nullptr;
  uint8_t generation = 0;
};

extern TransTable SearchCache;

#endif
