"""The Chess960 perft suite, castling written king square to rook square."""

import unittest

import engine
import perft_suite

# The deep sample: every SAMPLE_STEP-th position whose count at the sample
# depth stays within SAMPLE_CAP leaves.
SAMPLE_STEP = 96
SAMPLE_CAP = 300000000


class Chess960Perft(unittest.TestCase):
    def setUp(self):
        self.suite = perft_suite.read_suite("perft-chess960.epd")
        self.assertEqual(len(self.suite), 960)

    def test_every_position(self):
        perft_suite.check(self, self.suite, perft_suite.depths_up_to(engine.ARGS.chess960_depth,
                                                                     engine.ARGS.perft_node_cap), chess960=True)

    def test_deep_sample(self):
        depth = engine.ARGS.chess960_sample_depth
        if depth <= engine.ARGS.chess960_depth:
            self.skipTest("no deep sample on this build")

        def depth_of(index, counts):
            return [depth] if index % SAMPLE_STEP == 0 and counts.get(depth, SAMPLE_CAP + 1) <= SAMPLE_CAP else []

        self.assertGreaterEqual(perft_suite.check(self, self.suite, depth_of, chess960=True), 4)


if __name__ == "__main__":
    engine.main()
