"""Searching from the command loop: go with its limits, stop, ponderhit and
quit, the info and bestmove lines, several lines, the strength limit, the
book, the search log and the benchmark's searches.

Every search here is bounded by depth or nodes, or ended by a command, and
runs on one thread, so its output is the same on every run."""

import os
import re
import struct
import tempfile
import unittest

import engine
from engine import Engine

MOVE = r"[a-h][1-8][a-h][1-8][nbrq]?"
INFO = re.compile(r"^info depth (\d+) seldepth (\d+) score (cp -?\d+|mate -?\d+)( lowerbound| upperbound)? "
                  r"nodes (\d+) nps (\d+) time (\d+) multipv (\d+) pv((?: %s)+)$" % MOVE)
BESTMOVE = re.compile(r"^bestmove (%s|\(none\)) ponder (%s|\(none\))$" % (MOVE, MOVE))
START = "position startpos"


class Searcher(Engine):
    """An engine in a folder of its own (no book file), on one thread."""

    def __init__(self, folder, **kwargs):
        super().__init__(cwd=folder, **kwargs)
        self.send("setoption name Threads value 1")

    def search(self, go, seconds=120):
        """Sends a go command; returns its output up to and including bestmove."""
        self.send(go)
        return self.read_until(lambda l: l.startswith("bestmove"), seconds)


def infos(lines):
    return [INFO.match(l) for l in lines if l.startswith("info depth") and " currmove " not in l]


def stable_lines(lines):
    """The lines of a search that do not depend on the clock: no current-move
    or bound lines (printed only after two seconds), no speed or time."""
    return [re.sub(r" nps \d+ time \d+", "", l) for l in lines
            if " currmove " not in l and "bound nodes" not in l]


class SearchTestCase(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def engine(self):
        return Searcher(self.folder.name)


class FixedDepth(SearchTestCase):
    def test_each_iteration_prints_one_line_then_bestmove_from_its_variation(self):
        with self.engine() as e:
            e.send(START)
            lines = e.search("go depth 7")
            self.assertRegex(lines[-1], BESTMOVE)
            body = [l for l in lines[:-1] if " currmove " not in l]
            matches = infos(body)
            self.assertEqual(len(matches), len(body), body)  # nothing but info lines
            self.assertTrue(all(matches), body)
            # One line per iteration; after two seconds (slow builds) the
            # re-searches of a failed window may add lines with a bound.
            exact = [m for m in matches if m.group(4) is None]
            self.assertEqual([int(m.group(1)) for m in exact], list(range(1, 8)))
            self.assertTrue(all(m.group(8) == "1" for m in matches))
            nodes = [int(m.group(5)) for m in matches]
            self.assertEqual(nodes, sorted(nodes))
            pv = matches[-1].group(9).split()
            best = lines[-1].split()
            self.assertEqual(best[1], pv[0])
            self.assertEqual(best[3], pv[1] if len(pv) > 1 else "(none)")
            self.assertEqual(e.quit(), 0)

    def test_limit_values_are_read_by_their_leading_number(self):
        cases = [
            # (go line, depths of its iterations)
            ("go depth 3", [1, 2, 3]),
            ("go depth 3abc", [1, 2, 3]),
            ("go depth 2. nodes 99999999", [1, 2]),
            ("go depth +2", [1, 2]),
            ("go movetime 999999999 depth 2x", [1, 2]),
            ("go depth 2 movestogo x depth 3", [1, 2]),  # no number: the rest of the line is not read
        ]
        with self.engine() as e:
            for go, depths in cases:
                e.send(START)
                lines = e.search(go)
                self.assertEqual([int(m.group(1)) for m in infos(lines) if m.group(4) is None], depths, go)
            self.assertEqual(e.quit(), 0)

    def test_the_same_search_gives_the_same_lines_on_every_run(self):
        outputs = []
        for _ in range(2):
            with self.engine() as e:
                e.send("position fen r1bq1r1k/1pp1n1pp/1p1p4/4p2Q/4Pp2/1BNP4/PPP2PPP/3R1RK1 w - - 2 14")
                outputs.append(stable_lines(e.search("go depth 9")))
                e.send("go nodes 3000")  # a node limit ends too
                self.assertRegex(e.read_until(lambda l: l.startswith("bestmove"), 60)[-1], BESTMOVE)
                self.assertEqual(e.quit(), 0)
        self.assertEqual(outputs[0], outputs[1])

    def test_mates_are_found_and_scored_in_moves(self):
        cases = [
            # (position, depth, score of the last line, bestmove, ponder)
            ("r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 3, "mate 1", "h5f7", "(none)"),
            ("r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1", 5, "mate 2", "d5f6", "g7f6"),
            ("r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1 moves d5f6", 4, "mate -1",
             "g7f6", "c4f7"),
        ]
        with self.engine() as e:
            for fen, depth, score, best, ponder in cases:
                e.send("position fen " + fen)
                lines = e.search("go depth %d" % depth)
                self.assertEqual(infos(lines)[-1].group(3), score, fen)
                self.assertEqual(lines[-1], "bestmove %s ponder %s" % (best, ponder), fen)
            self.assertEqual(e.quit(), 0)

    def test_root_without_moves_answers_none(self):
        cases = [
            ("position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "go depth 3", "info depth 0 score mate 0"),
            ("position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "go depth 3", "info depth 0 score cp 0"),
            # No word after searchmoves names a legal move: nothing may be searched.
            (START, "go depth 3 searchmoves e2e5 xyz", "info depth 0 score cp 0"),
        ]
        with self.engine() as e:
            for position, go, info in cases:
                e.send(position)
                self.assertEqual(e.search(go), [info, "bestmove (none) ponder (none)"], position)
            self.assertEqual(e.quit(), 0)

    def test_searchmoves_restricts_the_root_moves(self):
        with self.engine() as e:
            e.send(START)
            lines = e.search("go depth 5 searchmoves a2a3")
            self.assertTrue(all(m.group(9).split()[0] == "a2a3" for m in infos(lines)))
            self.assertTrue(lines[-1].startswith("bestmove a2a3 "))
            lines = e.search("go depth 5 searchmoves h2h3 g1h3 h2h3 zz")
            self.assertTrue(all(m.group(9).split()[0] in ("h2h3", "g1h3") for m in infos(lines)))
            self.assertIn(lines[-1].split()[1], ("h2h3", "g1h3"))
            self.assertEqual(e.quit(), 0)


class SeveralLines(SearchTestCase):
    def test_lines_not_yet_searched_show_the_previous_iteration(self):
        with self.engine() as e:
            e.send("setoption name MultiPV value 3")
            e.send(START)
            matches = infos(e.search("go depth 2"))
            got = [(int(m.group(1)), int(m.group(8))) for m in matches]
            self.assertEqual(got, [(1, 1), (1, 1), (1, 2), (1, 1), (1, 2), (1, 3),
                                   (2, 1), (1, 2), (1, 3), (2, 1), (2, 2), (1, 3), (2, 1), (2, 2), (2, 3)])
            firsts = [m.group(9).split()[0] for m in matches[-3:]]
            self.assertEqual(len(set(firsts)), 3)
            self.assertEqual(e.quit(), 0)

    def test_strength_limit_searches_four_lines_but_shows_one(self):
        with self.engine() as e:
            e.send("setoption name Skill Level value 3")
            e.send(START)
            lines = e.search("go depth 6")
            matches = infos(lines)
            self.assertTrue(matches)
            self.assertTrue(all(m.group(8) == "1" for m in matches))
            self.assertRegex(lines[-1], BESTMOVE)
            self.assertNotEqual(lines[-1].split()[1], "(none)")
            self.assertEqual(e.quit(), 0)


class Release(SearchTestCase):
    """Searches that run until a command ends them or lets them answer."""

    def assert_held(self, e, last_depth):
        """The search has reached last_depth and holds its answer back."""
        e.read_until(lambda l: l.startswith("info depth %d " % last_depth), 60)
        held = e.ask("isready", 60)  # the loop still answers
        self.assertFalse([l for l in held if l.startswith("bestmove")], held)

    def test_stop_ends_an_infinite_search(self):
        with self.engine() as e:
            e.send(START)
            e.send("go infinite")
            e.read_until(lambda l: l.startswith("info depth 3 "), 60)
            lines = e.search("stop", 60)
            self.assertRegex(lines[-1], BESTMOVE)
            self.assertNotEqual(lines[-1].split()[1], "(none)")
            self.assertEqual(e.ask("isready"), [])  # nothing more after the answer
            self.assertEqual(e.quit(), 0)

    def test_finished_infinite_and_ponder_searches_wait_for_their_release(self):
        for go, release in (("go infinite depth 3", "stop"), ("go ponder depth 3", "ponderhit"),
                            ("go ponder depth 3", "stop")):
            with self.engine() as e:
                e.send(START)
                e.send(go)
                self.assert_held(e, 3)
                self.assertRegex(e.search(release, 60)[-1], BESTMOVE)
                self.assertEqual(e.quit(), 0)

    def test_ponderhit_turns_pondering_into_a_normal_search(self):
        with self.engine() as e:
            e.send(START)
            e.send("go ponder wtime 2000 btime 2000")
            e.read_until(lambda l: l.startswith("info depth 2 "), 60)
            self.assertRegex(e.search("ponderhit", 120)[-1], BESTMOVE)
            self.assertEqual(e.quit(), 0)

    def test_a_new_go_answers_the_running_or_waiting_search_first(self):
        # The first search would hold its answer, or run for very long; the
        # command loop must still take the next go.
        for first in ("go infinite depth 2", "go depth 60", "go ponder depth 2"):
            with self.engine() as e:
                e.send(START)
                e.send(first)
                e.read_until(lambda l: l.startswith("info depth 2 "), 60)
                self.assertRegex(e.search("go depth 2", 60)[-1], BESTMOVE)  # the first search's answer
                lines = e.read_until(lambda l: l.startswith("bestmove"), 60)
                self.assertEqual([int(m.group(1)) for m in infos(lines)], [1, 2], first)
                self.assertEqual(e.quit(), 0)

    def test_quit_and_end_of_input_answer_a_running_search_first(self):
        for ending in ("quit", None):
            with self.engine() as e:
                e.send(START)
                e.send("go infinite")
                e.read_until(lambda l: l.startswith("info depth 2 "), 60)
                if ending:
                    e.send(ending)
                self.assertEqual(e.close_input(60), 0)
                rest = e.remaining_output()
                self.assertTrue(rest and BESTMOVE.match(rest[-1]), rest)

    def test_stop_and_ponderhit_without_a_search_do_nothing(self):
        with self.engine() as e:
            self.assertEqual(e.ask("stop"), [])
            self.assertEqual(e.ask("ponderhit"), [])
            e.send(START)
            self.assertRegex(e.search("go depth 1")[-1], BESTMOVE)  # the stop left behind is cleared
            self.assertEqual(e.quit(), 0)


class RefusedPosition(SearchTestCase):
    """After a refused position command no position stands that the GUI
    believes in: go answers at once with no move, until a sound position
    command arrives."""

    REFUSED = [
        # (command, its info line)
        ("position fen 8/8/8/8/8/8/8/8 w - - 0 1", "info string Invalid FEN: not exactly one white king"),
        ("position fen r3k2r/8/8/8/8/8/8/4K2R W KQkq - 0 1",
         "info string Invalid FEN: the side to move must be w or b"),
        ("position fen 4k2R/8/8/8/8/8/8/4K3 w - - 0 1", "info string Invalid FEN: the side not to move is in check"),
        ("position fen", "info string Invalid FEN: no placement"),
        ("position startpos moves e2e4 e7e5 g1f9", "info string Illegal move 3 in the move list: g1f9"),
        ("position startpos moves e2e4 e2e4", "info string Illegal move 2 in the move list: e2e4"),
        ("position startpos moves e2e4 e7e5 E1E2", "info string Illegal move 3 in the move list: E1E2"),
        # Standard chess has no castling right with this king and rook.
        ("position fen 4rkr1/4p1p1/8/8/8/8/6PP/6KR w K - 0 1 moves g1h1",
         "info string Illegal move 1 in the move list: g1h1"),
        ("position kiwipete", "info string Invalid position command: startpos or fen expected"),
        ("position", "info string Invalid position command: startpos or fen expected"),
    ]
    GOES = ["go depth 2", "go infinite", "go ponder", "go movetime 100000", "go wtime 100000 btime 100000",
            "go searchmoves e2e4 d2d4", "go", "go nodes 1000"]

    def test_go_answers_no_move_until_a_sound_position(self):
        with self.engine() as e:
            for line, info in self.REFUSED:
                e.send(START)
                self.assertRegex(e.search("go depth 1")[-1], BESTMOVE)
                self.assertEqual(e.ask(line), [info], line)
                for go in self.GOES:
                    self.assertEqual(e.search(go), ["bestmove (none)"], (line, go))
                # A new game does not make the refused position stand.
                self.assertEqual(e.ask("ucinewgame"), [])
                self.assertEqual(e.search("go depth 1"), ["bestmove (none)"], line)
            e.send(START)
            self.assertRegex(e.search("go depth 1")[-1], BESTMOVE)
            self.assertEqual(e.quit(), 0)

    def test_a_refused_fen_gets_no_move_of_the_previous_position(self):
        # The refused FEN once got a black move of the previous position.
        with self.engine() as e:
            e.send("position startpos moves e2e4")
            self.assertEqual(e.ask("position fen 8/8/8/8/8/8/8/8 w - - 0 1"),
                             ["info string Invalid FEN: not exactly one white king"])
            self.assertEqual(e.search("go depth 2"), ["bestmove (none)"])
            # The debug commands work on the position that stands.
            self.assertEqual(e.perft(1), 20)
            self.assertEqual(e.quit(), 0)

    def test_a_running_search_is_answered_first(self):
        with self.engine() as e:
            e.send(START)
            e.send("go infinite")
            e.read_until(lambda l: l.startswith("info depth 2 "), 60)
            e.send("position startpos moves e2e4 e7e5 g1f9")
            lines = e.search("go depth 1", 60)
            self.assertIn("info string Illegal move 3 in the move list: g1f9", lines)
            self.assertRegex(lines[-1], r"^bestmove %s ponder " % MOVE)  # the infinite search's answer
            self.assertEqual(e.read_line(), "bestmove (none)")
            self.assertEqual(e.quit(), 0)


class ManyThreads(SearchTestCase):
    """With helpers the node counts depend on timing; only what holds
    whatever the timing is checked."""

    FEN = "r3r1k1/2p2ppp/p1p1bn2/8/1q2P3/2NPQN2/PPP3PP/R4RK1 b - - 2 15"

    def test_helpers_share_the_search_and_stop_cleanly(self):
        with self.engine() as e:
            e.send("setoption name Threads value 4")
            e.send("setoption name Min Split Depth value 4")
            e.send("position fen " + self.FEN)
            lines = e.search("go depth 10")
            exact = [m for m in infos(lines) if m.group(4) is None]
            self.assertEqual([int(m.group(1)) for m in exact], list(range(1, 11)))
            self.assertEqual(lines[-1].split()[1], exact[-1].group(9).split()[0])
            e.send("go infinite")
            seen = e.read_until(lambda l: l.startswith("info depth 6 "), 120)
            # A new position while the search runs must not reach into it.
            e.send("position startpos moves " + " ".join(["g1f3 g8f6 f3g1 f6g8"] * 30))
            lines = seen + e.search("stop", 60)
            firsts = {m.group(9).split()[0] for m in infos(lines)}
            self.assertIn(lines[-1].split()[1], firsts)
            self.assertEqual(e.quit(), 0)


class BookAndLog(SearchTestCase):
    def test_a_book_move_is_played_without_searching(self):
        # One record for the start position: 1. e4.
        record = struct.pack(">QHHI", 0x463B96181691FC9C, (12 << 6) | 28, 1, 0)
        with open(os.path.join(self.folder.name, "book.bin"), "wb") as f:
            f.write(record)
        with self.engine() as e:
            e.send(START)
            self.assertEqual(e.search("go depth 5"), ["bestmove e2e4 ponder (none)"])
            e.send("position startpos moves e2e4")  # not in the book: searched
            lines = e.search("go depth 2")
            self.assertEqual(len(infos(lines)), 2)
            e.send("setoption name OwnBook value false")
            e.send(START)
            self.assertEqual(len(infos(e.search("go depth 2"))), 2)
            # Nor is the book asked for the position that stands after a
            # refused one.
            e.send("setoption name OwnBook value true")
            e.send(START)
            e.send("position fen 8/8/8/8/8/8/8/8 w - - 0 1")
            self.assertEqual(e.search("go depth 5"), ["info string Invalid FEN: not exactly one white king",
                                                      "bestmove (none)"])
            self.assertEqual(e.quit(), 0)

    def test_search_log_holds_a_header_the_iterations_and_a_footer_per_search(self):
        log = os.path.join(self.folder.name, "search.log")
        with self.engine() as e:
            e.send("setoption name Use Search Log value true")
            e.send("setoption name Search Log Filename value " + log)
            e.send("position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1")
            lines = e.search("go depth 3")
            nodes = infos(lines)[-1].group(5)
            e.send(START)
            e.search("go depth 2 wtime 5000 winc 100 movestogo 7")
            self.assertEqual(e.quit(), 0)
        with open(log) as f:
            text = f.read().split("\n")
        self.assertEqual(text[:3], ["", "Searching: 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1",
                                    "infinite: 0 ponder: 0 time: 0 increment: 0 moves to go: 0"])
        self.assertEqual([l[:2] for l in text[3:6]], [" 1", " 2", " 3"])
        self.assertEqual([l[2:10] for l in text[3:6]], ["      #1"] * 3)
        self.assertTrue(all(l.endswith("  Ra8# ") for l in text[3:6]), text[3:6])
        self.assertEqual(text[6], "Nodes: " + nodes)
        self.assertRegex(text[7], r"^Nodes/second: \d+$")
        self.assertEqual(text[8:10], ["Best move: Ra8#", "Ponder move: (none)"])
        self.assertEqual(text[10:13], ["", "Searching: " + engine.START_FEN,
                                       "infinite: 0 ponder: 0 time: 5000 increment: 100 moves to go: 7"])
        self.assertRegex(text[15], r"^Nodes: \d+$")
        self.assertRegex(text[17], r"^Best move: [NBRQK]?[a-h]?[1-8]?x?[a-h][1-8]$")
        self.assertRegex(text[18], r"^Ponder move: ")
        self.assertEqual(text[19:], [""])


class Benchmark(unittest.TestCase):
    def test_search_totals_are_the_same_on_every_run(self):
        totals = []
        for _ in range(2):
            status, out, err = engine.run(["bench", "16", "1", "6"], seconds=300)
            self.assertEqual(status, 0)
            self.assertEqual(len([l for l in out if BESTMOVE.match(l)]), 16)
            totals.append([l for l in err if l.startswith("Nodes searched  : ")])
            answers = [l for l in out if l.startswith("bestmove")]
            totals[-1].extend(answers)
        self.assertEqual(len(totals[0]), 17)
        self.assertNotEqual(totals[0][0], "Nodes searched  : 0")
        self.assertEqual(totals[0], totals[1])


if __name__ == "__main__":
    engine.main()
