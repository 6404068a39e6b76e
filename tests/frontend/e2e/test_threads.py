"""Searching on several threads. Which move a parallel search picks depends
on the timing, so these tests check only what holds whatever the timing: a
legal best move, a search that ends by its limit or by stop, a clean exit."""

import os
import re
import subprocess
import tempfile
import unittest

import engine
from engine import Engine

BESTMOVE = re.compile(r"^bestmove (\S+) ponder (\S+)$")
POSITIONS = [
    "position startpos",
    # A middle game with many captures, and a sharp position with checks.
    "position fen r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 9",
    "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
]


class Threaded(Engine):
    def __init__(self, folder, threads, sleeping):
        super().__init__(cwd=folder)
        self.send("setoption name Threads value %d" % threads)
        self.send("setoption name Min Split Depth value 4")
        self.send("setoption name Use Sleeping Threads value %s" % ("true" if sleeping else "false"))

    def key(self, position):
        self.send(position)
        return self.ask("key")[0]

    def best_move(self, command, seconds=120):
        """Sends a command, then reads up to the next bestmove line; returns its move."""
        if command:
            self.send(command)
        line = self.read_until(lambda l: l.startswith("bestmove"), seconds)[-1]
        m = BESTMOVE.match(line)
        if not m:
            raise engine.EngineError("bestmove line: %r" % line)
        return m.group(1)

    def assert_legal(self, test, position, move):
        """The position command stops at the first move that is not legal."""
        before = self.key(position)
        after = self.key(position + ("" if " moves " in position else " moves") + " " + move)
        test.assertNotEqual(before, after, "%s: %s" % (position, move))
        self.send(position)


class ParallelSearch(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def test_fixed_depth_on_helpers_polling_or_sleeping_gives_a_legal_move(self):
        for threads, sleeping in ((4, False), (8, True), (32, False)):
            with Threaded(self.folder.name, threads, sleeping) as e:
                for position in POSITIONS:
                    e.send(position)
                    move = e.best_move("go depth 7")
                    e.assert_legal(self, position, move)
                self.assertEqual(e.quit(), 0)

    def test_stop_node_limit_and_ponderhit_end_a_parallel_search(self):
        with Threaded(self.folder.name, 6, False) as e:
            for position in POSITIONS:
                e.send(position)
                e.send("go infinite")
                e.assert_legal(self, position, e.best_move("stop"))
                e.assert_legal(self, position, e.best_move("go nodes 30000"))
                e.send("go ponder depth 5")
                e.assert_legal(self, position, e.best_move("ponderhit"))
                # A new go ends a waiting infinite search first.
                e.send("go infinite depth 3")
                first = e.best_move("go depth 3")
                second = e.best_move(None)
                e.assert_legal(self, position, first)
                e.assert_legal(self, position, second)
            self.assertEqual(e.quit(), 0)

    def test_quit_during_a_parallel_search_answers_and_exits(self):
        with Threaded(self.folder.name, 8, True) as e:
            e.send(POSITIONS[1])
            e.send("go infinite")
            e.send("quit")
            self.assertEqual(e.wait(), 0)
            lines = e.remaining_output()
            self.assertTrue(lines and BESTMOVE.match(lines[-1]), lines[-3:])

    @unittest.skipUnless(hasattr(os, "sched_setaffinity"), "needs processor affinity")
    def test_default_thread_count_follows_the_processors_the_engine_may_run_on(self):
        # A match manager that pins the engine to a core or two: more threads
        # than that would only take the processor from each other.
        allowed = sorted(os.sched_getaffinity(0))
        for cpus in {1, min(2, len(allowed))}:
            chosen = set(allowed[:cpus])
            result = subprocess.run(engine.command(), input=b"uci\nquit\n", stdout=subprocess.PIPE,
                                    stderr=subprocess.PIPE, timeout=engine.timeout(30),
                                    preexec_fn=lambda: os.sched_setaffinity(0, chosen))
            options = [l for l in engine.split_lines(result.stdout) if l.startswith("option name ")]
            self.assertIn("option name Threads type spin default %d min 1 max 32" % cpus, options)
            self.assertIn("option name Min Split Depth type spin default 4 min 4 max 7", options)

    def test_bench_on_several_threads_counts_nodes(self):
        status, out, err = engine.run(["bench", "16", "4", "5", "default", "depth"], seconds=300)
        self.assertEqual(status, 0)
        nodes = [l for l in err if l.startswith("Nodes searched")]
        self.assertEqual(len(nodes), 1, err[-5:])
        self.assertGreater(int(nodes[0].split(":")[1]), 0)


if __name__ == "__main__":
    engine.main()
