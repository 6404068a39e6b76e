// Specialised endgame knowledge: small function objects, one class per kind
// of ending and result type, each bound to the colour of the stronger side.
// Evaluation functions replace the whole evaluation of a position; scaling
// functions say how much of the endgame score a side can hope to convert.
// Each material table owns a registry that finds them by material key.
#ifndef VELKOR_EVAL_ENDGAME_H
#define VELKOR_EVAL_ENDGAME_H

#include <map>
#include <string>
#include <type_traits>

#include "board/types.h"

class Position;

enum EndgameType {
  // Evaluation functions (result Value).
  KAnyK,           // lone king against enough material
  KBNK,            // bishop and knight
  KPK,             // king and pawn, decided by the bitbase
  KRKP,            // rook against pawn
  KRKB,            // rook against bishop
  KRKN,            // rook against knight
  KQKR,            // queen against rook
  KBBKN,           // two bishops against knight
  KNNK,            // two knights: no forced win
  KMinorsKMinors,  // only minor pieces, at most two a side: drawn

  SCALE_FUNS,  // separates the two groups; no class

  // Scaling functions (result ScaleFactor).
  KBPawnsK,    // bishop and pawns on a rook file
  KQKRPawns,   // queen against rook and pawns (fortress)
  KRPKR,       // rook and pawn against rook
  KRPPKRP,     // rook and two pawns against rook and pawn
  KPawnsK,     // pawns on a rook file against the bare king
  KBPKB,       // bishop and pawn against bishop
  KBPPKB,      // bishop and two pawns against bishop
  KBPKN,       // bishop and pawn against knight
  KNPK,        // knight and rook pawn on the seventh against the bare king
  KPawnKPawn   // one pawn each
};

template <typename T>
struct EndgameBase {
  virtual ~EndgameBase() {}
  virtual Color stronger_side() const = 0;
  virtual T operator()(const Position& pos) const = 0;
};

template <EndgameType E, typename T>
struct Endgame : public EndgameBase<T> {
  static_assert((E < SCALE_FUNS) == std::is_same<T, Value>::value,
                "evaluation kinds give a Value, scaling kinds a ScaleFactor");

  explicit Endgame(Color c) : strongerSide(c), weakerSide(Color(c ^ 1)) {}
  Color stronger_side() const override { return strongerSide; }
  T operator()(const Position& pos) const override;

  Color strongerSide, weakerSide;
};

// The rules of each kind live in endgame.cpp.
template <> Value Endgame<KAnyK, Value>::operator()(const Position&) const;
template <> Value Endgame<KBNK, Value>::operator()(const Position&) const;
template <> Value Endgame<KPK, Value>::operator()(const Position&) const;
template <> Value Endgame<KRKP, Value>::operator()(const Position&) const;
template <> Value Endgame<KRKB, Value>::operator()(const Position&) const;
template <> Value Endgame<KRKN, Value>::operator()(const Position&) const;
template <> Value Endgame<KQKR, Value>::operator()(const Position&) const;
template <> Value Endgame<KBBKN, Value>::operator()(const Position&) const;
template <> Value Endgame<KNNK, Value>::operator()(const Position&) const;
template <> Value Endgame<KMinorsKMinors, Value>::operator()(const Position&) const;
template <> ScaleFactor Endgame<KBPawnsK, ScaleFactor>::operator()(const Position&) const;
template <> ScaleFactor Endgame<KQKRPawns, ScaleFactor>::operator()(const Position&) const;
template <> ScaleFactor Endgame<KRPKR, ScaleFactor>::operator()(const Position&) const;
template <> ScaleFactor Endgame<KRPPKRP, ScaleFactor>::operator()(const Position&) const;
template <> ScaleFactor Endgame<KPawnsK, ScaleFactor>::operator()(const Position&) const;
template <> ScaleFactor Endgame<KBPKB, ScaleFactor>::operator()(const Position&) const;
template <> ScaleFactor Endgame<KBPPKB, ScaleFactor>::operator()(const Position&) const;
template <> ScaleFactor Endgame<KBPKN, ScaleFactor>::operator()(const Position&) const;
template <> ScaleFactor Endgame<KNPK, ScaleFactor>::operator()(const Position&) const;
template <> ScaleFactor Endgame<KPawnKPawn, ScaleFactor>::operator()(const Position&) const;

// The endgame objects of one material table, found by material key. Built
// once when the table is allocated; never changed afterwards.
class EndgameRegistry {
 public:
  EndgameRegistry();
  ~EndgameRegistry();
  EndgameRegistry(const EndgameRegistry&) = delete;
  EndgameRegistry& operator=(const EndgameRegistry&) = delete;

  // The object registered for material key k, or null.
  template <typename T>
  EndgameBase<T>* find(Key k) const {
    const std::map<Key, EndgameBase<T>*>& functions = map_of(static_cast<T*>(nullptr));
    const auto it = functions.find(k);
    return it == functions.end() ? nullptr : it->second;
  }

  // Material key of the configuration a code such as "KBNK" names (strong
  // side's pieces first, each side starting with its king), the strong side
  // having colour c.
  static Key key(const std::string& code, Color c);

 private:
  template <EndgameType E, typename T>
  void add(const std::string& code);

  std::map<Key, EndgameBase<Value>*>& map_of(Value*) { return valueFunctions; }
  std::map<Key, EndgameBase<ScaleFactor>*>& map_of(ScaleFactor*) { return scaleFunctions; }
  const std::map<Key, EndgameBase<Value>*>& map_of(Value*) const { return valueFunctions; }
  const std::map<Key, EndgameBase<ScaleFactor>*>& map_of(ScaleFactor*) const { return scaleFunctions; }

  std::map<Key, EndgameBase<Value>*> valueFunctions;
  std::map<Key, EndgameBase<ScaleFactor>*> scaleFunctions;
};

#endif
