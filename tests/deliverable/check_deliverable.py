"""What sets one deliverable apart from the others, checked on the built program.

The kind of executable, its imports, the population-count instruction, the
name in the banner and the consistency checks differ by deliverable; the
chess results must not: perft counts and the hash keys of the same positions
equal those of the reference (host) program.
"""

import argparse
import os
import re
import shlex
import subprocess
import sys
import unittest

ARGS = None

# What each deliverable must be; the table is independent of the build
# options, so that a preset with a wrong option fails here.
KINDS = {
    "arm-linux": {
        "file": ["ELF 32-bit LSB executable, ARM", "statically linked"],
        "name": "Velkor 2.2.1 QX",
        "checks": True,
    },
    "win32": {
        "file": ["PE32 executable (console) Intel 80386"],
        "name": "Velkor 2.2.1 QX",
        "checks": False,
        "popcnt": False,
    },
    "win64": {
        "file": ["PE32+ executable (console) x86-64"],
        "name": "Velkor 2.2.1 QX 64bit",
        "checks": False,
        "popcnt": False,
    },
    "win64-popcnt": {
        "file": ["PE32+ executable (console) x86-64"],
        "name": "Velkor 2.2.1 QX 64bit SSE4.2",
        "checks": False,
        "popcnt": True,
    },
}

CHECK_TEXT = b"consistency check failed"

# Positions whose keys and move-path counts are compared with the reference:
# castling both ways, en passant, promotions, checks, and a Chess960 start.
POSITIONS = [
    ("startpos", 4),
    ("fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3),
    ("fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4),
    ("fen rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3),
    ("fen r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3),
    ("startpos moves e2e4 d7d5 e4e5 f7f5", 3),
]
CHESS960 = ("fen bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", 3)


def command(engine, emulator, extra=()):
    prefix = shlex.split(emulator.replace(";", " ")) if emulator.strip() else []
    return prefix + [engine] + list(extra)


def run_engine(engine, emulator, script, timeout):
    result = subprocess.run(command(engine, emulator), input=script.encode(),
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
    text = result.stdout.decode("utf-8", "replace").replace("\r\n", "\n")
    return result.returncode, text.split("\n")


def results(engine, emulator, chess960=False):
    """The key lines and node counts for every position, in order."""
    lines = []
    if chess960:
        lines.append("setoption name UCI_Chess960 value true")
    chosen = [CHESS960] if chess960 else POSITIONS
    for position, depth in chosen:
        lines += ["position " + position, "key", "perft %d" % depth]
    lines.append("quit")
    status, out = run_engine(engine, emulator, "\n".join(lines) + "\n", 600 * ARGS.timeout_scale)
    kept = [l for l in out if re.match(r"(key|material key|pawn key): [0-9a-f]+$", l)
            or re.match(r"Nodes [0-9]+$", l)]
    return status, kept


class Deliverable(unittest.TestCase):
    def setUp(self):
        self.kind = KINDS[ARGS.kind]

    def test_executable_kind(self):
        out = subprocess.run(["file", "-b", ARGS.engine], stdout=subprocess.PIPE,
                             check=True).stdout.decode()
        for part in self.kind["file"]:
            self.assertIn(part, out)

    def test_windows_programs_import_only_system_libraries(self):
        if "popcnt" not in self.kind:
            self.skipTest("not a Windows program")
        out = subprocess.run([ARGS.objdump, "-p", ARGS.engine], stdout=subprocess.PIPE,
                             check=True).stdout.decode()
        dlls = sorted(set(d.lower() for d in re.findall(r"DLL Name: (\S+)", out)))
        self.assertEqual(dlls, ["kernel32.dll", "msvcrt.dll"])

    def test_population_count_instruction_only_where_asked(self):
        if "popcnt" not in self.kind:
            self.skipTest("an ARM program has no such instruction")
        out = subprocess.run([ARGS.objdump, "-d", ARGS.engine], stdout=subprocess.PIPE,
                             check=True).stdout.decode()
        found = re.search(r"\tpopcnt ", out) is not None
        self.assertEqual(found, self.kind["popcnt"])

    def test_consistency_checks_only_in_the_arm_program(self):
        with open(ARGS.engine, "rb") as f:
            found = CHECK_TEXT in f.read()
        self.assertEqual(found, self.kind["checks"])

    def test_banner_names_the_deliverable(self):
        status, out = run_engine(ARGS.engine, ARGS.emulator, "quit\n", 60 * ARGS.timeout_scale)
        self.assertEqual(status, 0)
        self.assertTrue(out[0].startswith(self.kind["name"] + " by "), out[0])

    def test_keys_and_perft_equal_the_reference_program(self):
        self.assertTrue(os.path.isfile(ARGS.reference),
                        "reference program %s missing: build the host preset first" % ARGS.reference)
        for chess960 in (False, True):
            status, mine = results(ARGS.engine, ARGS.emulator, chess960)
            ref_status, theirs = results(ARGS.reference, "", chess960)
            self.assertEqual((status, ref_status), (0, 0))
            positions = 1 if chess960 else len(POSITIONS)
            self.assertEqual(len(theirs), 4 * positions, theirs)
            self.assertEqual(mine, theirs)

    def test_bench_node_totals_equal_the_reference_program(self):
        # One thread, fixed limits: the totals must not depend on the target.
        for limit, kind in (("3", "perft"), ("5", "depth")):
            args = ["bench", "16", "1", limit, "default", kind]
            totals = []
            for engine, emulator in ((ARGS.engine, ARGS.emulator), (ARGS.reference, "")):
                result = subprocess.run(command(engine, emulator, args), stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        timeout=600 * ARGS.timeout_scale)
                self.assertEqual(result.returncode, 0, kind)
                err = result.stderr.decode("utf-8", "replace").replace("\r\n", "\n")
                totals.append(re.findall(r"^Nodes searched  : [0-9]+$", err, re.M))
            self.assertEqual(len(totals[1]), 1, kind)
            self.assertEqual(totals[0], totals[1], kind)


def main():
    global ARGS
    p = argparse.ArgumentParser()
    p.add_argument("--engine", required=True)
    p.add_argument("--emulator", default="")
    p.add_argument("--kind", required=True, choices=sorted(KINDS))
    p.add_argument("--objdump", default="x86_64-w64-mingw32-objdump")
    p.add_argument("--reference", required=True)
    p.add_argument("--timeout-scale", type=float, default=1.0)
    ARGS, rest = p.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
