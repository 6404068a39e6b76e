// Per-thread material table: game phase, imbalance, space weight, scale
// factors and the specialised endgame function of each material balance.
#ifndef VELKOR_EVAL_MATERIAL_H
#define VELKOR_EVAL_MATERIAL_H

#include <cstdint>

#include "board/position.h"
#include "board/types.h"
#include "eval/endgame.h"
#include "eval/pawns.h"

class MaterialInfo {
 public:
  EndgameBase<Value>* eval_function() const { return evalFunction; }
  Score imbalance_score() const { return pack_score(imbalance, imbalance); }
  int space_factor() const { return spaceFactor; }
  Phase phase_value() const { return Phase(phase); }

  // The scaling function's verdict for c, or the entry's own factor when
  // there is none or it has no opinion.
  ScaleFactor scale_factor_for(const Position& pos, Color c) const {
    if (scaleFunction[c]) {
      ScaleFactor sf = (*scaleFunction[c])(pos);
      if (sf != SCALE_UNSET) return sf;
    }
    return ScaleFactor(scaleFactor[c]);
  }

  Key key;
  int16_t imbalance;
  uint8_t scaleFactor[2];
  EndgameBase<Value>* evalFunction;
  EndgameBase<ScaleFactor>* scaleFunction[2];
  int spaceFactor;
  int phase;
};

class MaterialInfoTable : public SimpleHash<MaterialInfo, 8192> {
 public:
  MaterialInfoTable() = default;
  ~MaterialInfoTable() override;

  // Entries first, then the endgame registry; nothing for what exists.
  void allocate();

  // The entry of the position's material, computed on a miss.
  MaterialInfo* material_info(const Position& pos) const {
    Key k = pos.material_key();
    MaterialInfo* e = entry_for(k);
    return e->key == k ? e : fill_entry(pos, k, e);
  }

  static Phase phase_of(const Position& pos);

  EndgameRegistry* registry = nullptr;

 private:
  MaterialInfo* fill_entry(const Position& pos, Key k, MaterialInfo* e) const;
};

// The imbalance polynomial of one side; pieceCount[c] holds the bishop pair
// flag, then pawns, knights, bishops, rooks and queens.
template <Color Us>
int material_imbalance(const int pieceCount[2][8]);

#endif
