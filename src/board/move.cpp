#include "board/move.h"

#include "board/movegen.h"
#include "platform/check.h"

namespace {

void append_square(std::string& s, Square sq) {
  s += file_char(file_of(sq));
  s += rank_char(rank_of(sq));
}

}  // namespace

std::string move_to_uci_string(Move m, bool chess960) {
  if (m == MOVE_NONE) return "(none)";
  if (m == NULL_MOVE) return "0000";
  const Square from = from_sq(m);
  Square to = to_sq(m);
  // In standard chess the king's real destination, whatever file the rook
  // stands on: the g-file towards a higher rook square, else the c-file. A
  // king that does not start on the e-file (a Chess960 text read without
  // Chess960) keeps king square to rook square: its destination would read
  // as a plain king step (f1g1, b8c8) or as no step at all (g1g1).
  if (is_castle(m) && !chess960 && file_of(from) == FILE_E)
    to = make_square(to > from ? FILE_G : FILE_C, rank_of(from));
  std::string s;
  append_square(s, from);
  append_square(s, to);
  if (is_promotion(m)) s += char(PieceLetters[promotion_type(m) + 8]);
  return s;
}

Move move_from_uci_string(const Position& pos, const std::string& text) {
  if (text.size() < 4 || text.size() > 5) return MOVE_NONE;
  MoveStack list[MOVE_LIST_SIZE];
  const MoveStack* end = generate<GEN_LEGAL>(pos, list);
  for (const MoveStack* cur = list; cur != end; ++cur)
    if (move_to_uci_string(cur->move, pos.is_chess960()) == text) return cur->move;
  return MOVE_NONE;
}

std::string move_to_san(Position& pos, Move m) {
  if (m == MOVE_NONE) return "(none)";
  if (m == NULL_MOVE) return "(null)";
  VK_ASSERT(is_ok(m));

  const Square from = from_sq(m), to = to_sq(m);
  const Piece pc = pos.piece_on(from);
  const PieceType pt = type_of(pc);
  std::string san;

  if (is_castle(m)) {
    san = to < from ? "O-O-O" : "O-O";
  } else {
    if (pt != PAWN) {
      san += PieceLetters[pt];
      // Other pieces of the same kind that could legally go to the same
      // square decide how much of the origin is written.
      Bitboard rivals = pos.attackers_of(to, pos.occupied_squares()) & pos.pieces(pt, color_of(pc)) & ~SquareMask[from];
      const Bitboard pinned = pos.pinned_pieces();
      bool ambiguous = false, sameFile = false, sameRank = false;
      while (rivals) {
        const Square s = pop_first_bit(&rivals);
        if (!pos.pl_move_is_legal(make_move(s, to), pinned)) continue;
        ambiguous = true;
        if (file_of(s) == file_of(from)) sameFile = true;
        if (rank_of(s) == rank_of(from)) sameRank = true;
      }
      if (ambiguous) {
        if (!sameFile)
          san += file_char(file_of(from));
        else if (!sameRank)
          san += rank_char(rank_of(from));
        else {
          san += file_char(file_of(from));
          san += rank_char(rank_of(from));
        }
      }
    }
    if (pos.is_capture(m)) {
      if (pt == PAWN) san += file_char(file_of(from));
      san += 'x';
    }
    append_square(san, to);
    if (is_promotion(m)) {
      san += '=';
      san += PieceLetters[promotion_type(m)];
    }
  }

  const CheckInfo ci(pos);
  StateInfo st;
  pos.do_move(m, st, ci, pos.move_gives_check(m, ci));
  if (pos.in_check()) san += pos.is_checkmate() ? '#' : '+';
  pos.undo_move(m);
  return san;
}
