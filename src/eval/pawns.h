// Per-thread pawn structure table, and the fixed-size table template it
// shares with the material table.
#ifndef VELKOR_EVAL_PAWNS_H
#define VELKOR_EVAL_PAWNS_H

#include <cstdio>
#include <cstdlib>
#include <type_traits>

#include "board/bitboard.h"
#include "board/position.h"
#include "board/types.h"
#include "platform/platform.h"

// Direct-mapped, always-replace table of Size entries (a power of two),
// addressed by the low bits of a key. The entries are allocated once and
// live until the table is destroyed.
template <class T, int Size>
struct SimpleHash {
  SimpleHash() = default;
  SimpleHash(const SimpleHash&) = delete;
  SimpleHash& operator=(const SimpleHash&) = delete;
  virtual ~SimpleHash() { platform::large_free(entries, sizeof(T) * Size); }

  // Makes sure the entries exist; a failed allocation ends the process.
  // The platform hands out zero-filled, cache-line aligned memory.
  void allocate_entries() {
    static_assert(std::is_trivial<T>::value, "entries live in raw zero-filled memory");
    if (entries) return;
    entries = static_cast<T*>(platform::large_alloc(sizeof(T) * Size));
    if (!entries) {
      std::fprintf(stderr, "Failed to allocate %lu bytes for hash table.\n",
                   (unsigned long)(sizeof(T) * Size));
      // Other threads may still run: end without the exit handlers that
      // would free objects under them.
      std::_Exit(1);
    }
    // An empty slot must never answer a probe, not even for key 0 (no pawns,
    // or bare kings): give each slot a key whose low bits name another slot.
    for (int i = 0; i < Size; ++i) entries[i].key = Key(i ^ 1);
  }

  T* entry_for(Key k) const { return entries + (k & Key(Size - 1)); }

  T* entries = nullptr;
};

class PawnInfo {
 public:
  Score structure_score() const { return score; }
  Bitboard passed_set(Color c) const { return passed[c]; }
  Bitboard attack_set(Color c) const { return attacks[c]; }
  int is_half_open(Color c, int file) const { return halfOpenFileMask[c] & (1 << file); }
  int half_open_left_of(Color c, int file) const {
    return halfOpenFileMask[c] & ((1 << file) - 1);
  }
  int half_open_right_of(Color c, int file) const {
    return halfOpenFileMask[c] & ~((1 << (file + 1)) - 1);
  }

  // Shelter of a king of colour Us on ksq, cached for one square per colour.
  template <Color Us>
  Score shelter_score(const Position& pos, Square ksq) {
    return shelterKingSq[Us] == ksq ? shelter[Us] : compute_king_shelter<Us>(pos, ksq);
  }

  template <Color Us>
  Score compute_king_shelter(const Position& pos, Square ksq);

  Key key;
  Bitboard passed[2];
  Bitboard attacks[2];
  Square shelterKingSq[2];
  Score score;
  int halfOpenFileMask[2];
  Score shelter[2];
};

class PawnInfoTable : public SimpleHash<PawnInfo, 16384> {
 public:
  // The entry of the position's pawn structure, computed on a miss.
  PawnInfo* pawn_entry(const Position& pos) const {
    Key k = pos.pawn_key();
    PawnInfo* e = entry_for(k);
    return e->key == k ? e : fill_entry(pos, k, e);
  }

  template <Color Us>
  static Score evaluate_pawns(const Position& pos, Bitboard ourPawns, Bitboard theirPawns,
                              PawnInfo* pi);

 private:
  static PawnInfo* fill_entry(const Position& pos, Key k, PawnInfo* e);
};

#endif
