/*
 * Computes the cached facts about a material balance that the evaluation needs: phase, imbalance,
 * space weight and endgame functions. A probe that misses goes to fill_entry, which tries the most
 * specific knowledge first: an evaluation function that ends the work, then a registered scaling
 * function, then generic scaling with numeric factors and the imbalance polynomial. The entries
 * store plain pointers, either to the file-level endgame objects or into the table's own registry,
 * so allocate() has to run before the first probe.
 */
#include "eval/material.h"

#include <cstring>

#include "platform/check.h"

namespace {

// Both limits are sums over the two sides: at or below this one the phase is pure endgame, at or
// above the next pure middlegame.
constexpr int ENDGAME_NPM_LIMIT = 3998;
constexpr int MIDGAME_NPM_LIMIT = 15581;
constexpr int SPACE_NPM_THRESHOLD = 11756;

// Index 0 is the bishop pair, then pawn, knight, bishop, rook, queen.
const int ImbalanceLinear[6] = {1617, -162, -1172, -190, 105, 26};

// Lower triangles: [t][u] for u <= t.
const int ImbalanceOwn[6][6] = {
    {7},                             //
    {39, 2},                         //
    {35, 271, -4},                   //
    {7, 25, 4, 7},                   //
    {-27, -2, 46, 100, 56},          //
    {58, 29, 83, 148, -3, -25}};

// The diagonal multiplies our count by their count of the same piece, which is equal for both
// sides and so cancels when Black's result is subtracted from White's.
const int ImbalanceTheirs[6][6] = {
    {41},                            //
    {37, 41},                        //
    {10, 62, 41},                    //
    {57, 64, 39, 41},                //
    {50, 40, 23, -22, 41},           //
    {106, 101, 3, 151, 171, 41}};

// Scale factor of a pawnless side by its number of bishops (capped at 2).
const int PawnlessScale[3] = {6, 12, 32};

// Generic endgame objects shared by every table, [c] with c the strong side.
Endgame<KMinorsKMinors, Value> MinorsDrawEval[] = {Endgame<KMinorsKMinors, Value>(WHITE),
                                                   Endgame<KMinorsKMinors, Value>(BLACK)};
Endgame<KAnyK, Value> LoneKingEval[] = {Endgame<KAnyK, Value>(WHITE),
                                        Endgame<KAnyK, Value>(BLACK)};
// The objects from here on yield only a scale factor, so the normal evaluation still runs; when
// one returns SCALE_UNSET, the entry's numeric scaleFactor is used instead.
Endgame<KBPawnsK, ScaleFactor> BishopPawnsScale[] = {Endgame<KBPawnsK, ScaleFactor>(WHITE),
                                                     Endgame<KBPawnsK, ScaleFactor>(BLACK)};
Endgame<KQKRPawns, ScaleFactor> QueenVsRookPawnsScale[] = {
    Endgame<KQKRPawns, ScaleFactor>(WHITE), Endgame<KQKRPawns, ScaleFactor>(BLACK)};
Endgame<KPawnsK, ScaleFactor> PawnsVsKingScale[] = {Endgame<KPawnsK, ScaleFactor>(WHITE),
                                                    Endgame<KPawnsK, ScaleFactor>(BLACK)};
Endgame<KPawnKPawn, ScaleFactor> PawnVsPawnScale[] = {Endgame<KPawnKPawn, ScaleFactor>(WHITE),
                                                      Endgame<KPawnKPawn, ScaleFactor>(BLACK)};

}  // namespace

// Sums, for each piece kind present, its count times a weight that depends on both sides' counts.
// Two bishops against a bare king give 1617 + 7 = 1624 for the pair and 2 * (-190 + 7 + 14) = -338
// for the bishops, 1286 in all.
template <Color Us>
int material_imbalance(const int pieceCount[2][8]) {
  constexpr Color Them = (Us == WHITE ? BLACK : WHITE);
  const int* ours = pieceCount[Us];
  const int* theirs = pieceCount[Them];

  // Redundant major pieces.
  int value = 0;
  // Without the guard, a side with no rook would gain 554 from the negative count. Two rooks and a
  // queen cost 554 + 320 = 874.
  if (ours[4] > 0) value = -(554 * (ours[4] - 1) + 320 * ours[5]);

  for (int t = 0; t < 6; ++t) {
    if (!ours[t]) continue;
    int w = ImbalanceLinear[t];
    for (int u = 0; u <= t; ++u) w += ImbalanceOwn[t][u] * ours[u] + ImbalanceTheirs[t][u] * theirs[u];
    value += ours[t] * w;
  }
  return value;
}

// The body is visible only here while the header just declares the template, so both colours are
// instantiated for other callers.
template int material_imbalance<WHITE>(const int pieceCount[2][8]);
template int material_imbalance<BLACK>(const int pieceCount[2][8]);

MaterialInfoTable::~MaterialInfoTable() { delete registry; }

void MaterialInfoTable::allocate() {
  allocate_entries();
  // fill_entry uses the registry without a null check. A repeated call keeps the existing one,
  // because cached entries may point to its functions.
  if (!registry) registry = new EndgameRegistry();
}

Phase MaterialInfoTable::phase_of(const Position& pos) {
  int npm = pos.non_pawn_material(WHITE) + pos.non_pawn_material(BLACK);
  if (npm >= MIDGAME_NPM_LIMIT) return PHASE_MIDGAME;
  if (npm <= ENDGAME_NPM_LIMIT) return PHASE_ENDGAME;
  // Linear between the limits, rounded down: a total of 9790 gives 5792 * 128 / 11583 = 64, half
  // way.
  return Phase(((npm - ENDGAME_NPM_LIMIT) * 128) / (MIDGAME_NPM_LIMIT - ENDGAME_NPM_LIMIT));
}

MaterialInfo* MaterialInfoTable::fill_entry(const Position& pos, Key k, MaterialInfo* e) const {
  const int npmW = pos.non_pawn_material(WHITE);
  const int npmB = pos.non_pawn_material(BLACK);
  auto count = [&pos](Color c, PieceType pt) { return pos.piece_count(c, pt); };

  // The slot may hold another balance. Clearing it drops stale function pointers and gives the
  // early returns below a zero imbalance and space factor.
  std::memset(static_cast<void*>(e), 0, sizeof(MaterialInfo));
  e->scaleFactor[WHITE] = e->scaleFactor[BLACK] = uint8_t(SCALE_NORMAL);
  e->key = k;
  e->phase = phase_of(pos);

  // A registered evaluation function replaces everything else.
  if ((e->evalFunction = registry->find<Value>(k)) != nullptr) return e;

  // Tested after the registry, so a function for the exact material wins over this generic one.
  if (!count(BLACK, PAWN) && !npmB && npmW >= RookValueMidgame) {
    e->evalFunction = &LoneKingEval[WHITE];
    return e;
  }
  if (!count(WHITE, PAWN) && !npmW && npmB >= RookValueMidgame) {
    e->evalFunction = &LoneKingEval[BLACK];
    return e;
  }

  // Only minor pieces, at most two a side: a draw.
  if (!pos.pieces(PAWN) && !pos.pieces(ROOK) && !pos.pieces(QUEEN) &&
      count(WHITE, KNIGHT) + count(WHITE, BISHOP) <= 2 &&
      count(BLACK, KNIGHT) + count(BLACK, BISHOP) <= 2) {
    e->evalFunction = &MinorsDrawEval[pos.side_to_move()];
    return e;
  }

  // Returning here leaves both numeric factors at normal, which is what applies when the function
  // has no opinion.
  if (EndgameBase<ScaleFactor>* sf = registry->find<ScaleFactor>(k)) {
    e->scaleFunction[sf->stronger_side()] = sf;
    return e;
  }

  // Generic scaling functions.
  if (npmW == BishopValueMidgame && count(WHITE, BISHOP) == 1 && count(WHITE, PAWN) >= 1)
    e->scaleFunction[WHITE] = &BishopPawnsScale[WHITE];
  // Independent of White's test, so a bishop with pawns on each side sets both functions. Equal
  // material value together with a bishop count of 1 excludes further pieces.
  if (npmB == BishopValueMidgame && count(BLACK, BISHOP) == 1 && count(BLACK, PAWN) >= 1)
    e->scaleFunction[BLACK] = &BishopPawnsScale[BLACK];

  if (!count(WHITE, PAWN) && npmW == QueenValueMidgame && count(WHITE, QUEEN) == 1 &&
      count(BLACK, ROOK) == 1 && count(BLACK, PAWN) >= 1)
    e->scaleFunction[WHITE] = &QueenVsRookPawnsScale[WHITE];
  else if (!count(BLACK, PAWN) && npmB == QueenValueMidgame && count(BLACK, QUEEN) == 1 &&
           count(WHITE, ROOK) == 1 && count(WHITE, PAWN) >= 1)
    e->scaleFunction[BLACK] = &QueenVsRookPawnsScale[BLACK];

  // Bare kings have already left through the minor-piece draw. The asserts rely on a single pawn
  // against a bare king having been found in the registry.
  if (npmW + npmB == 0) {
    if (!count(BLACK, PAWN)) {
      VK_ASSERT(count(WHITE, PAWN) >= 2);
      e->scaleFunction[WHITE] = &PawnsVsKingScale[WHITE];
    } else if (!count(WHITE, PAWN)) {
      VK_ASSERT(count(BLACK, PAWN) >= 2);
      e->scaleFunction[BLACK] = &PawnsVsKingScale[BLACK];
    } else if (count(WHITE, PAWN) == 1 && count(BLACK, PAWN) == 1) {
      e->scaleFunction[WHITE] = &PawnVsPawnScale[WHITE];
      e->scaleFunction[BLACK] = &PawnVsPawnScale[BLACK];
    }
  }

  // A side without pawns needs more than a minor piece's advantage to win.
  if (!count(WHITE, PAWN) && npmW - npmB <= BishopValueMidgame)
    e->scaleFactor[WHITE] = uint8_t(npmW == npmB || npmW < RookValueMidgame
                                        ? 0
                                        : PawnlessScale[count(WHITE, BISHOP) < 2 ? count(WHITE, BISHOP) : 2]);
  // Rook and bishop against rook is ahead by exactly a bishop, so it passes this test and gets
  // PawnlessScale[1], 12 of 64.
  if (!count(BLACK, PAWN) && npmB - npmW <= BishopValueMidgame)
    e->scaleFactor[BLACK] = uint8_t(npmW == npmB || npmB < RookValueMidgame
                                        ? 0
                                        : PawnlessScale[count(BLACK, BISHOP) < 2 ? count(BLACK, BISHOP) : 2]);

  // Below the threshold the factor stays zero. With all eight minor pieces on the board it is 64.
  if (npmW + npmB >= SPACE_NPM_THRESHOLD) {
    int minors = count(WHITE, KNIGHT) + count(WHITE, BISHOP) + count(BLACK, KNIGHT) +
                 count(BLACK, BISHOP);
    e->spaceFactor = minors * minors;
  }

  // The column order has to match the rows of the imbalance tables; the last two columns are
  // padding.
  const int pieceCount[2][8] = {
      {count(WHITE, BISHOP) > 1, count(WHITE, PAWN), count(WHITE, KNIGHT), count(WHITE, BISHOP),
       count(WHITE, ROOK), count(WHITE, QUEEN), 0, 0},
      {count(BLACK, BISHOP) > 1, count(BLACK, PAWN), count(BLACK, KNIGHT), count(BLACK, BISHOP),
       count(BLACK, ROOK), count(BLACK, QUEEN), 0, 0}};
  // Dividing the difference once, rather than each side, loses less to truncation. The result is
  // from White's point of view.
  e->imbalance =
      int16_t((material_imbalance<WHITE>(pieceCount) - material_imbalance<BLACK>(pieceCount)) / 16);
  return e;
}
