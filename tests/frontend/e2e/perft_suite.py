"""Runs a file of perft reference counts through one engine process."""

import re

import engine
from engine import Engine


def read_suite(name):
    """[(fen, {depth: count})] from lines "FEN ;D1 n ;D2 n ..."."""
    suite = []
    with open(engine.data_file(name)) as f:
        for line in f:
            fields = line.strip().split(";")
            if not fields[0].strip():
                continue
            counts = {}
            for field in fields[1:]:
                m = re.fullmatch(r"\s*D(\d+)\s+(\d+)\s*", field)
                assert m, line
                counts[int(m.group(1))] = int(m.group(2))
            suite.append((fields[0].strip(), counts))
    return suite


def seconds_for(count):
    # Generous: even a slow checked build counts a million leaves a second.
    return 30 + count / 1e6


def check(test, suite, depth_of, chess960=False):
    """Counts every position of suite at the depths depth_of(index, counts)
    gives; reports every mismatch, then fails if there was any."""
    failures = []
    checked = 0
    with Engine() as e:
        if chess960:
            e.send("setoption name UCI_Chess960 value true")
        for index, (fen, counts) in enumerate(suite):
            e.send("position fen " + fen)
            for depth in depth_of(index, counts):
                got = e.perft(depth, seconds_for(counts[depth]))
                checked += 1
                if got != counts[depth]:
                    failures.append("%s depth %d: %d, expected %d" % (fen, depth, got, counts[depth]))
        test.assertEqual(e.quit(), 0)
    test.assertEqual(failures, [])
    test.assertGreater(checked, 0)
    return checked


def depths_up_to(limit, cap):
    """Every listed depth up to limit whose count stays within cap (0: no cap)."""
    def depth_of(_, counts):
        return [d for d in sorted(counts) if d <= limit and (cap <= 0 or counts[d] <= cap)]
    return depth_of
