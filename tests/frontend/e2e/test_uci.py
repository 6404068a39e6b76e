"""The UCI handshake, the option commands and the replies to unknown input."""

import unittest

import engine
from engine import Engine

OPTION_LINES = [
    "option name Use Search Log type check default false",
    "option name Search Log Filename type string default SearchLog.txt",
    "option name Book File type string default book.bin",
    "option name Best Book Move type check default false",
    "option name Mobility (Middle Game) type spin default 100 min 0 max 200",
    "option name Mobility (Endgame) type spin default 100 min 0 max 200",
    "option name Passed Pawns (Middle Game) type spin default 100 min 0 max 200",
    "option name Passed Pawns (Endgame) type spin default 100 min 0 max 200",
    "option name Space type spin default 100 min 0 max 200",
    "option name Aggressiveness type spin default 100 min 0 max 200",
    "option name Cowardice type spin default 100 min 0 max 200",
    None,  # Min Split Depth: its default follows the processor count
    "option name Max Threads per Split Point type spin default 5 min 4 max 8",
    None,  # Threads: likewise
    "option name Use Sleeping Threads type check default false",
    "option name Hash type spin default 32 min 4 max 8192",
    "option name Clear Hash type button",
    "option name Ponder type check default true",
    "option name OwnBook type check default true",
    "option name MultiPV type spin default 1 min 1 max 500",
    "option name Skill Level type spin default 20 min 0 max 20",
    "option name Emergency Move Horizon type spin default 40 min 0 max 50",
    "option name Emergency Base Time type spin default 200 min 0 max 30000",
    "option name Emergency Move Time type spin default 70 min 0 max 5000",
    "option name Minimum Thinking Time type spin default 20 min 0 max 5000",
    "option name UCI_Chess960 type check default false",
    "option name UCI_AnalyseMode type check default false",
]


class Handshake(unittest.TestCase):
    def test_uci_lists_identity_and_options(self):
        with Engine() as e:
            e.send("uci")
            lines = e.read_until("uciok")
            name = engine.banner()[:-len(engine.BANNER_AUTHORS)]
            self.assertEqual(lines[0], "id name " + name)
            self.assertEqual(lines[1], "id author" + engine.BANNER_AUTHORS[len(" by"):])
            self.assertEqual(lines[2], "")
            options = lines[3:-1]
            self.assertEqual(len(options), 27)
            for got, want in zip(options, OPTION_LINES):
                if want is not None:
                    self.assertEqual(got, want)
            threads = options[13].split()
            self.assertEqual(threads[:5], ["option", "name", "Threads", "type", "spin"])
            cpus = int(threads[6])
            self.assertTrue(1 <= cpus <= 32)
            self.assertEqual(options[13], "option name Threads type spin default %d min 1 max 32" % cpus)
            self.assertEqual(options[11], "option name Min Split Depth type spin default %d min 4 max 7"
                             % (7 if cpus >= 8 else 4))
            self.assertEqual(e.quit(), 0)

    def test_isready_and_crlf_input(self):
        with Engine() as e:
            e.send("isready")
            self.assertEqual(e.read_line(), "readyok")
            e.send("isready\r")
            self.assertEqual(e.read_line(), "readyok")
            e.send("  isready   extra words  ")
            self.assertEqual(e.read_line(), "readyok")
            self.assertEqual(e.quit(), 0)

    def test_unknown_commands_echo_the_whole_line(self):
        cases = [
            ("foo", "Unknown command: foo"),
            ("  Foo bar  baz", "Unknown command:   Foo bar  baz"),
            ("ISREADY", "Unknown command: ISREADY"),  # commands are case-sensitive
            ("Quit", "Unknown command: Quit"),
            ("position2 startpos", "Unknown command: position2 startpos"),
            ("bench\r", "Unknown command: bench"),
        ]
        with Engine() as e:
            for line, reply in cases:
                self.assertEqual(e.ask(line), [reply], line)
            self.assertEqual(e.quit(), 0)

    def test_lines_without_words_are_ignored(self):
        with Engine() as e:
            e.send("isready")
            self.assertEqual(e.read_line(), "readyok")
            for blank in ["", "   ", "\t", "\r"]:
                e.send(blank)
            e.send("uci")  # the next reply is uci's, not three more readyok
            self.assertTrue(e.read_line().startswith("id name "))
            e.read_until("uciok")
            self.assertEqual(e.quit(), 0)


class SetOption(unittest.TestCase):
    def test_forms(self):
        cases = [
            ("setoption name Foo value 1", ["No such option: Foo"]),
            ("setoption name Foo", ["No such option: Foo"]),
            ("setoption name  Use   Search  Log  value true", []),  # words joined by single blanks
            ("setoption name UseSearchLog value true", ["No such option: UseSearchLog"]),
            ("setoption name hash value 64", []),
            ("setoption name Hash value 3", []),
            ("setoption name Hash Value 64", ["No such option: Hash Value 64"]),  # "value" is exact
            ("setoption name Clear Hash", []),
            ("setoption name Book File value my book.bin", []),
            ("setoption", ["No such option: "]),
            ("setoption name", ["No such option: "]),
            ("setoption name value 5", ["No such option: "]),
            ("setoption name Threads value 99999999999999999999", []),
            ("setoption name Threads value -1", []),
        ]
        with Engine() as e:
            for line, reply in cases:
                self.assertEqual(e.ask(line), reply, line)
            self.assertEqual(e.quit(), 0)

    def test_values_reach_the_commands_that_read_them(self):
        # UCI_Chess960 shows in the FEN of "d": castling rights by rook file.
        cases = [
            ("setoption name uci_chess960 value true", "HAha"),
            ("setoption name UCI_Chess960 value false", "KQkq"),
            ("setoption name UCI_Chess960", "HAha"),         # a check named alone is switched on
            ("setoption name UCI_Chess960 value 0", "HAha"),  # not a boolean: refused
            ("setoption name UCI_CHESS960 value FALSE", "HAha"),
            ("setoption name UCI_Chess960 value  false ", "KQkq"),
        ]
        with Engine() as e:
            for line, rights in cases:
                e.send(line)
                e.send("position startpos")
                fen = [l for l in e.ask("d") if l.startswith("Fen is: ")][0]
                self.assertEqual(fen.split()[4], rights, line)
            self.assertEqual(e.quit(), 0)


class SearchRequests(unittest.TestCase):
    def test_go_is_answered_with_a_bestmove_line(self):
        cases = [
            ("position startpos", "go depth 1", None),
            ("position startpos", "go depth 1 searchmoves g1f3", "g1f3"),
            ("position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "go depth 1", "(none)"),   # stalemate
            ("position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "go depth 1", "(none)"),   # checkmate
        ]
        with Engine() as e:
            for position, go, best in cases:
                e.send(position)
                e.send(go)
                line = e.read_until(lambda l: l.startswith("bestmove "), 60)[-1]
                self.assertRegex(line, r"^bestmove ([a-h][1-8][a-h][1-8][nbrq]?|\(none\)) ponder \S+$", go)
                if best is not None:
                    self.assertEqual(line.split()[1], best, position + " / " + go)
            e.send("stop")  # nothing runs: no reply
            self.assertEqual(e.ask("ponderhit"), [])
            self.assertEqual(e.quit(), 0)

    def test_isready_sizes_the_hash_only_while_no_search_runs(self):
        # "isready" during a search must leave the table the search uses alone;
        # once idle it takes the new size, and the searches after it still work.
        with Engine() as e:
            self.assertEqual(e.ask("setoption name Hash value 8"), [])
            e.send("position startpos")
            e.send("go infinite")
            e.send("setoption name Hash value 16")
            e.send("isready")
            self.assertEqual(e.read_until(lambda l: l == "readyok" or l.startswith("bestmove "))[-1], "readyok")
            e.send("stop")
            self.assertRegex(e.read_until(lambda l: l.startswith("bestmove "), 60)[-1], r"^bestmove [a-h][1-8]")
            self.assertEqual(e.ask("ucinewgame"), [])
            e.send("position startpos moves e2e4")
            e.send("go depth 6")
            self.assertRegex(e.read_until(lambda l: l.startswith("bestmove "), 60)[-1], r"^bestmove [a-h][1-8]")
            self.assertEqual(e.quit(), 0)


if __name__ == "__main__":
    engine.main()
