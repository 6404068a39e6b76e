"""The command line: usage text, the benchmark's perft mode, exit statuses."""

import os
import re
import tempfile
import unittest

import engine

USAGE = ("Usage: velkor bench [hash size = 128] [threads = 1] [limit = 12] "
         "[fen positions file = default] [limited by depth, time, nodes or perft = depth]")


def perft_report(err):
    """Splits bench's standard error into per-position counts and the totals."""
    text = [l for l in err if l != ""]
    counts = []
    i = 0
    while i < len(text) and text[i].startswith("Position: "):
        m = re.fullmatch(r"Position: (\d+)/(\d+)", text[i])
        p = re.fullmatch(r"Perft (\d+) leaf nodes: (\d+)", text[i + 1])
        assert m and p, text[i:i + 2]
        counts.append((int(m.group(1)), int(m.group(2)), int(p.group(1)), int(p.group(2))))
        i += 2
    totals = text[i:]
    return counts, totals


class HashTooLargeForTheAddressSpace(unittest.TestCase):
    """A 32-bit program cannot hold a table of 2048 MB or more as one object:
    every such size ends with the failure line and status 1, never an abort.
    On a 64-bit build these sizes may really be allocated, so the case runs
    on 32-bit builds only."""

    def setUp(self):
        if engine.ARGS.word_size != 32:
            self.skipTest("only a 32-bit address space refuses these sizes")

    def test_uci_search_with_a_hash_beyond_half_the_address_space_fails_cleanly(self):
        for mb in (2048, 3000, 4095, 4096, 8192):
            # End of input waits for the search, which ends the process.
            stdin_text = "setoption name Hash value %d\ngo depth 1\n" % mb
            status, out, err = engine.run([], stdin_text, seconds=60)
            self.assertEqual(status, 1, mb)
            self.assertEqual(out, [engine.banner()], mb)
            self.assertEqual(err, ["Failed to allocate %dMB for transposition table." % mb], mb)

    def test_bench_with_a_hash_beyond_half_the_address_space_fails_cleanly(self):
        status, out, err = engine.run(["bench", "3000", "1", "1"], seconds=60)
        self.assertEqual(status, 1)
        self.assertEqual(out, [engine.banner()])
        self.assertEqual(err[-1:], ["Failed to allocate 3000MB for transposition table."])


class CommandLine(unittest.TestCase):
    def test_other_arguments_print_usage_and_succeed(self):
        for args in (["help"], ["Bench"], ["help", "me", "now"], [""]):
            status, out, err = engine.run(args)
            self.assertEqual(status, 0, args)
            self.assertEqual(out, [engine.banner()], args)
            self.assertEqual(err, ["", USAGE], args)

    def test_end_of_input_ends_cleanly(self):
        for stdin_text in ("", "isready\n", "isready", "uci\nisready\n\n\n"):
            status, out, err = engine.run([], stdin_text)
            # Standard error goes with the status: it tells why a run failed.
            self.assertEqual((status, err), (0, []), repr(stdin_text))
            self.assertEqual(out[0], engine.banner())

    def test_quit_ends_before_later_lines(self):
        status, out, _ = engine.run([], "quit\nisready\n")
        self.assertEqual(status, 0)
        self.assertEqual(out, [engine.banner()])

    def test_bench_perft_default_positions(self):
        status, out, err = engine.run(["bench", "16", "1", "4", "default", "perft"], seconds=120)
        self.assertEqual(status, 0)
        self.assertEqual(out, [engine.banner()])
        counts, totals = perft_report(err)
        self.assertEqual([c[:3] for c in counts], [(i, 16, 4) for i in range(1, 17)])
        # Reference counts of three of the built-in positions.
        self.assertEqual(counts[0][3], 197281)
        self.assertEqual(counts[1][3], 4085603)
        self.assertEqual(counts[2][3], 43238)
        self.assertEqual(totals[0], "===========================")
        self.assertRegex(totals[1], r"^Total time \(ms\) : \d+$")
        self.assertEqual(totals[2], "Nodes searched  : %d" % sum(c[3] for c in counts))
        self.assertRegex(totals[3], r"^Nodes/second    : \d+$")
        self.assertEqual(len(totals), 4)
        # Every block starts with a line break.
        self.assertEqual(err[0], "")

    def test_bench_search_mode_answers_every_position(self):
        # The depth kind, the default: the answers of the searches go to
        # standard output, the benchmark's own report to standard error.
        status, out, err = engine.run(["bench", "16", "1", "1"], seconds=120)
        self.assertEqual(status, 0)
        self.assertEqual(out[0], engine.banner())
        answers = [l for l in out[1:] if not l.startswith("info ")]
        self.assertEqual(len(answers), 16, out)
        for line in answers:
            self.assertRegex(line, r"^bestmove [a-h][1-8][a-h][1-8][nbrq]? ponder \S+$")
        announced = []
        for i in range(1, 17):
            announced += ["", "Position: %d/16" % i]
        self.assertEqual(err[:32], announced)
        self.assertEqual(err[32:34], ["", "==========================="])
        self.assertRegex(err[34], r"^Total time \(ms\) : \d+$")
        self.assertRegex(err[35], r"^Nodes searched  : \d+$")
        self.assertRegex(err[36], r"^Nodes/second    : \d+$")
        self.assertEqual(len(err), 37)

    def test_bench_positions_file(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "positions.txt")
            with open(path, "wb") as f:
                f.write(b"\n" + engine.START_FEN.encode() + b"\r\n\n\n"
                        b"8/8/8/8/8/8/8/KK5k w - - 0 1\n"     # two white kings: skipped
                        b"   \n"                               # white space only: skipped
                        b"4k3/8/8/8/8/8/8/R3K2R w KQkq e3 0 1\n"  # no black rights, no square: read
                        b"4k3/8/8/8/8/8/8/4K2R w K - 0 1")     # no final line feed
            # A relative name: emulated Windows programs see the folder as their own.
            status, _, err = engine.run(["bench", "16", "1", "2", "positions.txt", "perft"], seconds=60, cwd=tmp)
            self.assertEqual(status, 0)
            counts, totals = perft_report(err)
            self.assertEqual(counts, [(1, 3, 2, 400), (2, 3, 2, 112), (3, 3, 2, 66)])
            self.assertEqual(totals[2], "Nodes searched  : 578")

    def test_bench_perft_depth_one_counts_legal_moves(self):
        status, _, err = engine.run(["bench", "16", "1", "1", "default", "perft"])
        self.assertEqual(status, 0)
        counts, _ = perft_report(err)
        self.assertEqual(len(counts), 16)
        self.assertEqual((counts[0][3], counts[1][3], counts[2][3]), (20, 48, 14))

    def test_bench_perft_refuses_depths_without_a_count(self):
        # A failure, so the status says so.
        for limit in ("0", "-3", "abc", "65", "99999999999"):
            status, out, err = engine.run(["bench", "16", "1", limit, "default", "perft"])
            self.assertEqual(status, 1, limit)
            self.assertEqual(out, [engine.banner()], limit)
            self.assertEqual(err, ["Perft depth must lie between 1 and 64"], limit)

    def test_unreadable_positions_file(self):
        with tempfile.TemporaryDirectory() as tmp:
            os.mkdir(os.path.join(tmp, "folder"))
            # The missing file is fatal whatever the limit, even one that is refused.
            for name, limit in (("no-such-file.fen", "1"), ("folder", "1"), ("no-such-file.fen", "0")):
                status, out, err = engine.run(["bench", "16", "1", limit, name, "perft"], cwd=tmp)
                self.assertEqual(status, 1, name)
                self.assertEqual(out, [engine.banner()], name)
                self.assertEqual(err, ["Unable to open file " + name], name)


if __name__ == "__main__":
    engine.main()
