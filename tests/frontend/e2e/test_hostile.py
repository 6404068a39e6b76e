"""Malformed input never crashes, hangs or corrupts the engine."""

import unittest

import engine
from engine import Engine

GOOD = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"

HOSTILE = [
    "position fen",
    "position fen moves e2e4",
    "position fen " + "p" * 200000,
    "position fen " + "/" * 5000,
    "position fen " + "8" * 5000 + " w - - 0 1",
    "position fen 99999999/8/8/8/8/8/8/K6k w - - 0 1",
    "position fen 4k3/8/8/8/8/8/8/4K3 w KQkqABCDEFGHabcdefgh - 0 1",
    "position fen 4k3/8/8/8/8/8/8/4K3 w - z9 0 1",
    "position fen 4k3/8/8/8/8/8/8/4K3 w - e3 0 1",
    "position fen 4k3/8/8/8/8/8/8/4K3 w - - 99999999999999999999 -99999999999999999999",
    "position fen 4k3/8/8/8/8/8/8/4K3 w - - -5 -5",
    "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",
    "position fen RRRRRRRR/RRRRRRRR/RRRRRRRR/8/8/8/rrrrrrrr/K6k w - - 0 1",
    "position fen 4k3/8/8/8/8/8/8/4K3\tw - - 0 1",
    "position fen kK6/8/8/8/8/8/8/8 w - - 0 1",
    "position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1 moves " + " ".join(["e1e2 e8e7 e2e1 e7e8"] * 2000),
    "position startpos moves " + "e2e4 " * 5000,
    "position startpos moves e2e4 e7e5 e1g1 e8g8 a1a9 h9h1 0000 (none) e2e4q",
    "position startpos moves \x00\x01\x02 \xff",
    "position \x00",
    "go depth 99999999999999999999",
    "go wtime -5 btime abc winc",
    "go searchmoves zzzz e2e4 e2e4",
    "go movetime",
    "perft 99999999999",
    "perft -2147483648",
    "perft 1e9",
    "setoption name Hash value 999999999999999999999",
    "setoption name Threads value -99999999999999999999",
    "setoption name " + "x" * 100000,
    "setoption name value value value",
    "setoption name Book File value " + "b" * 10000,
    "setoption name UCI_Chess960 value maybe",
    "key extra words",
    "d d d",
    "flip flip",
    "\x00",
    "\xff\xfe\xfd",
    "\x1b[2J",
    "   \t  \x0b\x0c  ",
    "ponderhit",
    "stop",
]


class HostileInput(unittest.TestCase):
    def test_engine_survives_and_keeps_its_position(self):
        with Engine() as e:
            e.send("position fen " + GOOD)
            baseline = e.ask("d")
            self.assertEqual(baseline[18], "Fen is: " + GOOD)
            for line in HOSTILE:
                e.send(line)
                e.send("isready")
                e.read_until("readyok", 30)
                # Each hostile line gets its own fresh start from the good position.
                e.send("position fen " + GOOD)
            self.assertEqual(e.ask("d"), baseline)
            self.assertEqual(e.perft(3), 97862)
            self.assertEqual(e.quit(), 0)

    def test_refused_position_lines_leave_the_position(self):
        refused = [
            "position fen",
            "position fen moves e2e4",
            "position fen " + "p" * 200000,
            "position fen " + "/" * 5000,
            "position fen " + "8" * 5000 + " w - - 0 1",
            "position fen 99999999/8/8/8/8/8/8/K6k w - - 0 1",
            "position fen RRRRRRRR/RRRRRRRR/RRRRRRRR/8/8/8/rrrrrrrr/K6k w - - 0 1",
            "position fen kK6/8/8/8/8/8/8/8 w - - 0 1",
            "position \x00",
        ]
        with Engine() as e:
            e.send("position fen " + GOOD)
            baseline = e.ask("d")
            for line in refused:
                info = e.ask(line)
                # One line that says why, and no more.
                self.assertEqual(len(info), 1, line[:80])
                self.assertTrue(info[0].startswith("info string Invalid "), (line[:80], info[0][:80]))
                self.assertEqual(e.ask("d"), baseline, line[:80])
                self.assertEqual(e.ask("go depth 1"), ["bestmove (none)"], line[:80])
            self.assertEqual(e.quit(), 0)

    def test_raw_bytes_and_a_missing_final_line_feed(self):
        with Engine() as e:
            e.proc.stdin.write(b"\xc3\x28 \xa0\xa1\n\x00isready\x00\n\xff\n")
            e.proc.stdin.write(b"perft 1")  # no line feed before the end of input
            e.proc.stdin.close()
            self.assertEqual(e.wait(), 0)
            lines = e.remaining_output()
            self.assertIn("Nodes 20", lines)
            self.assertEqual(e.stderr_lines(), [])


if __name__ == "__main__":
    engine.main()
