"""Setting up positions and the board debug commands: position, d, flip, key, perft."""

import re
import unittest

import engine
from engine import Engine, START_FEN

BORDER = "+---+---+---+---+---+---+---+---+"


def board(e):
    """The diagram of "d": (rows from rank 8 down, FEN, decimal key)."""
    lines = e.ask("d")
    assert len(lines) == 20 and lines[0] == "", lines
    assert lines[1:18:2] == [BORDER] * 9, lines
    fen = lines[18]
    key = lines[19]
    assert fen.startswith("Fen is: ") and key.startswith("Key is: "), lines
    return lines[2:17:2], fen[len("Fen is: "):], int(key[len("Key is: "):])


def fen_of(e):
    return board(e)[1]


def keys(e):
    lines = e.ask("key")
    assert len(lines) == 3, lines
    labels = ["key: ", "material key: ", "pawn key: "]
    values = []
    for line, label in zip(lines, labels):
        assert line.startswith(label), lines
        text = line[len(label):]
        # Lower-case hexadecimal without prefix or leading zeros.
        assert re.fullmatch(r"0|[1-9a-f][0-9a-f]*", text), line
        values.append(int(text, 16))
    return values


class Position(unittest.TestCase):
    def test_position_forms(self):
        after_e4_e5 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1"
        kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
        bad_command = "info string Invalid position command: startpos or fen expected"
        cases = [
            # (command, FEN afterwards, info line or None); each starts from
            # the position the previous one left
            ("position startpos", START_FEN, None),
            ("position startpos e2e4", START_FEN, None),  # e2e4 stands where "moves" belongs
            ("position startpos moves e2e4 e7e5 e1e1 g1f3", after_e4_e5,
             "info string Illegal move 3 in the move list: e1e1"),
            ("position", after_e4_e5, bad_command),
            ("position kiwipete", after_e4_e5, bad_command),
            ("position fen " + kiwipete, kiwipete, None),
            ("position startpos moves", START_FEN, None),
            ("position fen " + kiwipete + " moves e1g1 a8b8",
             "1r2k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R4RK1 w k - 1 1", None),
            ("position fen " + kiwipete + " moves e1h1", kiwipete,  # king-takes-rook is Chess960 text
             "info string Illegal move 1 in the move list: e1h1"),
            ("position fen " + kiwipete + " moves e1c1 e8g8",
             "r4rk1/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/2KR3R w - - 0 1", None),
            ("position fen 4k3/8/8/8/8/8/8/4K3 w - -", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", None),  # clocks default
            ("position fen 4k3/8/8/8/8/8/8/4K3 b - - 7 30", "4k3/8/8/8/8/8/8/4K3 b - - 7 30", None),
            ("position startpos moves e2e4 e7e8q", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
             "info string Illegal move 2 in the move list: e7e8q"),
            ("position fen 7k/P7/8/8/8/8/8/K7 w - - 0 1 moves a7a8N", "7k/P7/8/8/8/8/8/K7 w - - 0 1",
             "info string Illegal move 1 in the move list: a7a8N"),
            ("position fen 7k/P7/8/8/8/8/8/K7 w - - 0 1 moves a7a8n", "N6k/8/8/8/8/8/8/K7 b - - 0 1", None),
            ("position fen 4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1 moves e5d6", "4k3/8/3P4/8/8/8/8/4K3 b - - 0 1", None),
        ]
        with Engine() as e:
            for line, fen, info in cases:
                self.assertEqual(e.ask(line), [info] if info else [], line)
                self.assertEqual(fen_of(e), fen, line)
            self.assertEqual(e.quit(), 0)

    def test_fields_the_placement_does_not_support_are_dropped(self):
        # Castling letters and en-passant squares are read field by field and
        # letter by letter; what the placement does not support is dropped,
        # and the position is taken. Standard chess castles only with the
        # king on e1 (e8) and the rook in its corner.
        cases = [
            # (FEN sent, FEN read, perft 1 or None)
            ("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1", START_FEN, 20),
            ("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3 0 1",
             "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1", None),
            ("4k3/8/8/8/4Pp2/8/8/4K3 w - e3 0 1", "4k3/8/8/8/4Pp2/8/8/4K3 w - - 0 1", None),
            ("4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", "4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", 7),
            ("4k3/8/8/8/8/8/8/4K3 w - z9 0 1", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", None),
            ("r3k2r/8/8/8/8/8/8/4K2R w KQkq - 0 1", "r3k2r/8/8/8/8/8/8/4K2R w Kkq - 0 1", 15),
            ("r3k2r/8/8/8/8/8/8/R3K2R w KQkqx - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 26),
            ("r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 26),
            ("4k3/8/8/8/8/8/8/4K3 w K - 0 1", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 5),
            ("4rkr1/4p1p1/8/8/8/8/6PP/6KR w K - 0 1", "4rkr1/4p1p1/8/8/8/8/6PP/6KR w - - 0 1", 6),
            ("4k3/8/8/8/8/8/8/RK6 w Q - 0 1", "4k3/8/8/8/8/8/8/RK6 w - - 0 1", 11),
            ("1r2k1r1/6p1/8/8/8/8/6P1/1R2K1R1 w KQkq - 0 1", "1r2k1r1/6p1/8/8/8/8/6P1/1R2K1R1 w - - 0 1", None),
            # The counters: the leading number, as every number is read.
            ("4k3/8/8/8/8/8/8/4K3 b - - 7abc 30.", "4k3/8/8/8/8/8/8/4K3 b - - 7 30", None),
        ]
        with Engine() as e:
            for sent, read, moves in cases:
                self.assertEqual(e.ask("position fen " + sent), [], sent)
                self.assertEqual(fen_of(e), read, sent)
                if moves is not None:
                    self.assertEqual(e.perft(1), moves, sent)
            # With Chess960 on, those kings and rooks keep their rights.
            e.send("setoption name UCI_Chess960 value true")
            for sent, read, moves in [("4rkr1/4p1p1/8/8/8/8/6PP/6KR w K - 0 1",
                                       "4rkr1/4p1p1/8/8/8/8/6PP/6KR w H - 0 1", 7),
                                      ("4k3/8/8/8/8/8/8/RK6 w Q - 0 1", "4k3/8/8/8/8/8/8/RK6 w A - 0 1", 12)]:
                self.assertEqual(e.ask("position fen " + sent), [], sent)
                self.assertEqual(fen_of(e), read, sent)
                self.assertEqual(e.perft(1), moves, sent)
            self.assertEqual(e.quit(), 0)

    def test_standard_chess_never_castles_what_it_cannot_write(self):
        # The king's step onto its own rook was once the answer here.
        with Engine() as e:
            e.send("position fen 4rkr1/4p1p1/8/8/8/8/6PP/6KR w K - 0 1")
            e.send("go depth 6")
            best = e.read_until(lambda l: l.startswith("bestmove"), 120)[-1].split()[1]
            self.assertIn(best, ("g1f1", "g1f2", "h2h3", "h2h4", "g2g3", "g2g4"))
            self.assertEqual(e.quit(), 0)

    def test_refused_fen_keeps_the_previous_position_and_drops_its_moves(self):
        previous = "4k3/8/8/8/8/8/8/R3K2R w KQ - 3 9"
        refused = [
            ("8/8/8/8/8/8/8/8 w - - 0 1", "not exactly one white king"),
            ("4k3/8/8/8/8/8/8/3KK3 w - - 0 1", "not exactly one white king"),
            ("3KK3/8/8/8/8/8/8/8 w - - 0 1", "not exactly one white king"),
            ("4K3/8/8/8/8/8/8/8 w - - 0 1", "not exactly one black king"),
            ("P3k3/8/8/8/8/8/8/4K3 w - - 0 1", "a pawn on the first or last rank"),
            ("4k3/8/8/8/8/8/8/p3K3 w - - 0 1", "a pawn on the first or last rank"),
            ("4k3/pppppppp/p7/8/8/8/8/4K3 w - - 0 1", "more than 8 black pawns"),
            ("4k3/8/8/8/8/8/8/QQQQKQQQ/QQQQQQQQ w - - 0 1", "more than eight ranks"),
            ("qqqqkqqq/qqqqqqqq/q7/8/8/8/8/4K3 w - - 0 1", "more than 16 black pieces"),
            ("4k3/8/8/8/8/8/8/4K2r b - - 0 1", "the side not to move is in check"),
            ("4k3/8/8/8/8/8/8/4K3 W - - 0 1", "the side to move must be w or b"),
            ("4k3/8/8/8/8/8/8/4K3 x - - 0 1", "the side to move must be w or b"),
            ("4k3/8/8/8/8/8/8/4K3", "no side to move"),
            ("4k3/8/8/8/8/8/8/4K3/8 w - - 0 1", "more than eight ranks"),
            ("4k4/8/8/8/8/8/8/4K3 w - - 0 1", "rank 8 has more than eight squares"),
            ("4k3/8/8/8/8/8/8/4K2RR w - - 0 1", "rank 1 has more than eight squares"),
            ("4k3/8/8/8/8/8/8/4K2 w - - 0 1", "rank 1 has fewer than eight squares"),
            ("4k3/8/8/8 w - - 0 1", "fewer than eight ranks"),
            ("4k3/8/8/8/8/8/8/4K2x w - - 0 1", "'x' in the placement is neither a piece nor a count of squares"),
            ("", "no placement"),
        ]
        with Engine() as e:
            e.send("position fen " + previous)
            self.assertEqual(fen_of(e), previous)
            for fen, fault in refused:
                info = e.ask("position fen " + fen + " moves e1g1")
                self.assertEqual(info, ["info string Invalid FEN: " + fault], fen)
                self.assertEqual(fen_of(e), previous, fen)
            self.assertEqual(e.perft(1), 26)
            self.assertEqual(e.quit(), 0)

    def test_illegal_move_leaves_the_position_before_it(self):
        with Engine() as e:
            info = e.ask("position startpos moves e2e4 e7e5 g1f9 b8c6")
            self.assertEqual(info, ["info string Illegal move 3 in the move list: g1f9"])
            self.assertEqual(fen_of(e), "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1")
            self.assertEqual(e.perft(1), 29)
            self.assertEqual(e.quit(), 0)

    def test_long_move_lists_are_played_whole(self):
        # 120 knight moves round the ring of state records, then one pawn move.
        shuffle = " ".join(["g1f3 g8f6 f3g1 f6g8"] * 30)
        with Engine() as e:
            e.send("position startpos moves " + shuffle)
            self.assertEqual(fen_of(e), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 120 1")
            e.send("position startpos moves " + shuffle + " e2e4 g8f6")
            self.assertEqual(fen_of(e), "rnbqkb1r/pppppppp/5n2/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 1 1")
            self.assertEqual(e.quit(), 0)

    def test_chess960_option_and_ucinewgame(self):
        italian = "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 "
        before_castling = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w "
        castled = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b "
        off_corners = "position fen 1r2k1r1/6p1/8/8/8/8/6P1/1R2K1R1 w KQkq - 0 1 moves "
        illegal = "info string Illegal move %d in the move list: %s"
        cases = [
            # (command, FEN afterwards, info line or None)
            ("setoption name UCI_Chess960 value true", None, None),
            ("position fen 1r2k1r1/6p1/8/8/8/8/6P1/1R2K1R1 w GBgb - 0 1 moves e1b1",
             "1r2k1r1/6p1/8/8/8/8/6P1/2KR2R1 b gb - 0 1", None),
            ("position fen 1r2k1r1/6p1/8/8/8/8/6P1/1R2K1R1 w GBgb - 0 1 moves e1g1 e8b8",
             "2kr2r1/6p1/8/8/8/8/6P1/1R3RK1 w - - 0 1", None),
            ("position startpos", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", None),
            (italian + "e1h1", castled + "ha - 0 1", None),
            # The king's step is no Chess960 text.
            (italian + "e1g1", before_castling + "HAha - 4 1", illegal % (7, "e1g1")),
            ("ucinewgame", START_FEN, None),  # standard chess, whatever the option says
            # The next position applies the option again.
            (italian + "e1g1", before_castling + "HAha - 4 1", illegal % (7, "e1g1")),
            (off_corners + "e1b1", "1r2k1r1/6p1/8/8/8/8/6P1/2KR2R1 b gb - 0 1", None),
            ("setoption name UCI_Chess960 value false", None, None),
            (italian + "e1h1", before_castling + "KQkq - 4 1", illegal % (7, "e1h1")),
            (italian + "e1g1", castled + "kq - 0 1", None),
            # Rooks off the corners: standard chess has no castling there.
            (off_corners + "e1c1", "1r2k1r1/6p1/8/8/8/8/6P1/1R2K1R1 w - - 0 1", illegal % (1, "e1c1")),
            (off_corners + "e1g1", "1r2k1r1/6p1/8/8/8/8/6P1/1R2K1R1 w - - 0 1", illegal % (1, "e1g1")),
        ]
        with Engine() as e:
            for line, fen, info in cases:
                self.assertEqual(e.ask(line), [info] if info else [], line)
                if fen is not None:
                    self.assertEqual(fen_of(e), fen, line)
            self.assertEqual(e.quit(), 0)


class DebugCommands(unittest.TestCase):
    def test_board_diagram(self):
        with Engine() as e:
            rows, fen, key = board(e)
            self.assertEqual(fen, START_FEN)
            self.assertEqual(rows[0], "|=r=|=n=|=b=|=q=|=k=|=b=|=n=|=r=|")
            self.assertEqual(rows[1], "|=p=|=p=|=p=|=p=|=p=|=p=|=p=|=p=|")
            self.assertEqual(rows[2], "|   | . |   | . |   | . |   | . |")  # a6 is light, h6 dark
            self.assertEqual(rows[3], "| . |   | . |   | . |   | . |   |")
            self.assertEqual(rows[6], "| P | P | P | P | P | P | P | P |")
            self.assertEqual(rows[7], "| R | N | B | Q | K | B | N | R |")
            self.assertEqual(keys(e)[0], key)  # the same key in decimal and hexadecimal
            self.assertEqual(e.quit(), 0)

    def test_key_and_decimal_output_afterwards(self):
        with Engine() as e:
            start = keys(e)
            e.send("position startpos moves g1f3 g8f6 f3g1 f6g8")
            self.assertEqual(keys(e), start)  # the same position, the same keys
            e.send("position startpos moves e2e4")
            after = keys(e)
            self.assertNotEqual(after[0], start[0])
            self.assertEqual(after[1], start[1])  # material unchanged
            self.assertNotEqual(after[2], start[2])
            e.send("position startpos moves e2e4 d7d5 e4d5")
            self.assertNotEqual(keys(e)[1], start[1])
            e.send("position startpos")
            lines = e.ask("perft 1")
            self.assertEqual(lines[:2], ["", "Nodes 20"])
            self.assertRegex(lines[2], r"^Time \(ms\) \d+$")
            self.assertRegex(lines[3], r"^Nodes/second \d+$")
            self.assertEqual(len(lines), 4)
            self.assertEqual(e.quit(), 0)

    def test_flip(self):
        cases = [
            (START_FEN, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"),
            ("4k2r/8/8/3pP3/8/8/8/R3K3 w Qk d6 5 20", "r3k3/8/8/8/3Pp3/8/8/4K2R b Kq d3 0 19"),
        ]
        with Engine() as e:
            for fen, flipped in cases:
                e.send("position fen " + fen)
                e.send("flip")
                self.assertEqual(fen_of(e), flipped)
                e.send("flip")
                back = fen_of(e).split()
                self.assertEqual(back[:4], fen.split()[:4])  # placement, side, rights, en passant
            self.assertEqual(e.quit(), 0)

    def test_perft_depths(self):
        cases = [
            ("perft 1", 20), ("perft 2", 400), ("perft 3", 8902), ("perft 03", 8902), ("perft +2", 400),
            ("perft", None), ("perft x", None), ("perft 0", None), ("perft -1", None),
            ("perft 65", None), ("perft 2147483647", None), ("perft 99999999999999999999", None),
            # The leading number, as every number is read.
            ("perft 2x", 400), ("perft 3abc", 8902), ("perft 2.", 400), ("perft 1e9", 20), ("perft x2", None),
        ]
        with Engine() as e:
            for line, nodes in cases:
                lines = e.ask(line)
                if nodes is None:
                    self.assertEqual(lines, [], line)
                else:
                    self.assertEqual(lines[1], "Nodes %d" % nodes, line)
            self.assertEqual(e.quit(), 0)


if __name__ == "__main__":
    engine.main()
