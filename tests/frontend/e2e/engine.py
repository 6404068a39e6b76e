"""Drives the built engine over its standard streams, as a GUI would.

Every test script takes the same command line (see parse_args); CTest passes
the engine path, the emulator command of cross builds, the data folder and the
per-build knobs. Reads wait at most a scaled timeout, so a hung engine fails
the test instead of stalling the suite.
"""

import argparse
import os
import queue
import shlex
import subprocess
import sys
import threading
import unittest

ARGS = None

BANNER_AUTHORS = " by the Velkor developers"
START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"


def parse_args():
    """Reads the harness options; the rest of the command line goes to unittest."""
    global ARGS
    p = argparse.ArgumentParser()
    p.add_argument("--engine", required=True)
    p.add_argument("--emulator", default="")
    p.add_argument("--data", default="")
    p.add_argument("--perft-depth", type=int, default=5)
    p.add_argument("--chess960-depth", type=int, default=4)
    p.add_argument("--chess960-sample-depth", type=int, default=0)
    p.add_argument("--perft-node-cap", type=int, default=0)
    p.add_argument("--timeout-scale", type=float, default=1.0)
    p.add_argument("--checks", default="0")
    p.add_argument("--word-size", type=int, default=64)
    p.add_argument("--name-suffix", default="")
    ARGS, rest = p.parse_known_args()
    ARGS.checks = ARGS.checks.upper() in ("1", "ON", "TRUE", "YES")
    return [sys.argv[0]] + rest


def main():
    """Entry point of a test script: options first, then the unittest run."""
    argv = parse_args()
    unittest.main(argv=argv, verbosity=2)


def command(extra_args=()):
    """The command line that starts the engine, behind the emulator if any."""
    emulator = ARGS.emulator.replace(";", " ").strip()
    prefix = shlex.split(emulator) if emulator else []
    return prefix + [ARGS.engine] + list(extra_args)


def timeout(seconds):
    return seconds * ARGS.timeout_scale


def banner():
    return "Velkor 2.2.1 QX" + ARGS.name_suffix + BANNER_AUTHORS


def data_file(name):
    return os.path.join(ARGS.data, name)


def run(extra_args=(), stdin_text="", seconds=30, cwd=None):
    """Runs the engine to its end; returns (exit status, stdout lines, stderr lines)."""
    result = subprocess.run(command(extra_args), input=stdin_text.encode(), stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, timeout=timeout(seconds), cwd=cwd)
    return result.returncode, split_lines(result.stdout), split_lines(result.stderr)


def split_lines(data):
    # Windows builds write CR LF; the tests compare text only.
    return data.decode("utf-8", "replace").replace("\r\n", "\n").split("\n")[:-1] if data else []


class _Reader(threading.Thread):
    """Moves the lines of one stream into a queue; None marks its end."""

    def __init__(self, stream):
        super().__init__(daemon=True)
        self.stream = stream
        self.lines = queue.Queue()

    def run(self):
        for raw in iter(self.stream.readline, b""):
            self.lines.put(raw.decode("utf-8", "replace").rstrip("\n").rstrip("\r"))
        self.lines.put(None)


class EngineError(AssertionError):
    pass


class Engine:
    """One running engine process with line-level reads under timeouts."""

    def __init__(self, extra_args=(), cwd=None, expect_banner=True):
        self.proc = subprocess.Popen(command(extra_args), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, cwd=cwd)
        self.out = _Reader(self.proc.stdout)
        self.err = _Reader(self.proc.stderr)
        self.out.start()
        self.err.start()
        self.ended = False
        if expect_banner:
            line = self.read_line()
            if line != banner():
                raise EngineError("banner: %r" % line)

    def send(self, line):
        self.proc.stdin.write((line + "\n").encode())
        self.proc.stdin.flush()

    def read_line(self, seconds=10):
        """The next line of standard output; fails on a timeout or the end of output."""
        try:
            line = self.out.lines.get(timeout=timeout(seconds))
        except queue.Empty:
            raise EngineError("no output within %.0f s" % timeout(seconds))
        if line is None:
            self.ended = True
            raise EngineError("the engine ended its output")
        return line

    def read_until(self, last, seconds=10):
        """Lines up to and including the first one equal to last (or for which last is true)."""
        test = last if callable(last) else (lambda line: line == last)
        lines = []
        while True:
            line = self.read_line(seconds)
            lines.append(line)
            if test(line):
                return lines

    def ask(self, line, seconds=10):
        """Sends a command and returns its output lines, fenced by isready/readyok."""
        self.send(line)
        self.send("isready")
        return self.read_until("readyok", seconds)[:-1]

    def perft(self, depth, seconds=60):
        """Runs "perft depth" on the current position; returns the node count."""
        self.send("perft %d" % depth)
        lines = self.read_until(lambda l: l.startswith("Nodes/second "), seconds)
        nodes = [l for l in lines if l.startswith("Nodes ")]
        if lines[0] != "" or len(nodes) != 1:
            raise EngineError("perft output: %r" % lines)
        return int(nodes[0].split()[1])

    def close_input(self, seconds=10):
        """Closes standard input and returns the exit status."""
        self.proc.stdin.close()
        return self.wait(seconds)

    def quit(self, seconds=10):
        self.send("quit")
        return self.close_input(seconds)

    def wait(self, seconds=10):
        try:
            return self.proc.wait(timeout=timeout(seconds))
        except subprocess.TimeoutExpired:
            self.kill()
            raise EngineError("the engine did not end within %.0f s" % timeout(seconds))

    def remaining_output(self):
        """Every stdout line still queued, once the process has ended."""
        lines = []
        while True:
            line = self.out.lines.get(timeout=timeout(10))
            if line is None:
                return lines
            lines.append(line)

    def stderr_lines(self):
        lines = []
        while True:
            line = self.err.lines.get(timeout=timeout(10))
            if line is None:
                return lines
            lines.append(line)

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        if self.proc.poll() is None:
            try:
                if not self.proc.stdin.closed:
                    self.proc.stdin.close()
                self.proc.wait(timeout=timeout(10))
            except (OSError, subprocess.TimeoutExpired):
                self.kill()
        return False
