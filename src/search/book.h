// The opening-book reader. A book is a file of 16-byte big-endian records
// (position key, move, weight, learning data) sorted by key, in the Polyglot
// opening-book format. The file is never loaded: each probe is a binary
// search by seeks and reads, and any move it finds is checked against the
// legal moves of the position, so a damaged file can only mean no move.
#ifndef VELKOR_SEARCH_BOOK_H
#define VELKOR_SEARCH_BOOK_H

#include <cstdint>
#include <fstream>
#include <string>

#include "board/position.h"
#include "board/rng.h"
#include "board/types.h"

struct BookRecord {
  uint64_t key;
  uint16_t move;
  uint16_t count;
  uint32_t learn;
};

// The book's own key of a position, built from the published numbers of
// the format; unrelated to the engine's position key.
Key book_key(const Position& pos);

class Book : private std::ifstream {
 public:
  // The generator first skips a clock-dependent number of values, so that
  // different runs choose differently.
  Book();
  // Starts from the given generator state, for a reproducible choice.
  explicit Book(const Rng64& generator);
  Book(const Book&) = delete;
  Book& operator=(const Book&) = delete;

  // A legal move of pos from the named book file, or MOVE_NONE (no file, no
  // record, or no legal move among the records). Each record of the
  // position is chosen with probability proportional to its weight; with
  // pickBest a record as heavy as the heaviest so far is taken as well (a
  // later draw may still replace it). The file is (re)opened when its name
  // differs from that of the open one; an unopenable file is tried again on
  // the next call.
  Move pick_move(const Position& pos, const std::string& name, bool pickBest);

 private:
  bool open_file(const std::string& name);
  void read_entry(BookRecord& e);
  void binary_search(uint64_t key);
  void seek_record(uint64_t index);

  Rng64 rng;
  std::string fileName;
  uint32_t entryCount = 0;
};

#endif
