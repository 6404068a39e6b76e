"""The standard perft suite through the engine's own perft command."""

import unittest

import engine
import perft_suite


class StandardPerft(unittest.TestCase):
    def test_suite(self):
        suite = perft_suite.read_suite("perft-standard.epd")
        self.assertGreaterEqual(len(suite), 127)
        perft_suite.check(self, suite, perft_suite.depths_up_to(engine.ARGS.perft_depth, engine.ARGS.perft_node_cap))


if __name__ == "__main__":
    engine.main()
