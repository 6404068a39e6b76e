"""The "eval" command: the term-by-term table of the loop's position."""

import re
import unittest

import engine
from engine import Engine, START_FEN

HEADER = [
    "           Eval term |    White    |    Black    |     Total     ",
    "                     |   MG    EG  |   MG    EG  |   MG     EG   ",
    "---------------------+-------------+-------------+---------------",
]
RULE = HEADER[2]
ROWS = ["Material, PST, Tempo", "Material imbalance", "Pawns", "Knights", "Bishops", "Rooks",
        "Queens", "Mobility", "King safety", "Threats", "Passed pawns", "Unstoppable pawns",
        "Space"]
SINGLE = {"Material, PST, Tempo", "Material imbalance", "Pawns", "Unstoppable pawns", "Total"}

BENCH_FENS = [
    START_FEN,
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 10",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 11",
    "4rrk1/pp1n3p/3q2pQ/2p1pb2/2PP4/2P3N1/P2B2PP/4RRK1 b - - 7 19",
    "rq3rk1/ppp2ppp/1bnpb3/3N2B1/3NP3/7P/PPPQ1PP1/2KR3R w - - 7 14",
    "r1bq1r1k/1pp1n1pp/1p1p4/4p2Q/4Pp2/1BNP4/PPP2PPP/3R1RK1 w - - 2 14",
    "r3r1k1/2p2ppp/p1p1bn2/8/1q2P3/2NPQN2/PPP3PP/R4RK1 b - - 2 15",
    "r1bbk1nr/pp3p1p/2n5/1N4p1/2Np1B2/8/PPP2PPP/2KR1B1R w kq - 0 13",
    "r1bq1rk1/ppp1nppp/4n3/3p3Q/3P4/1BP1B3/PP1N2PP/R4RK1 w - - 1 16",
    "4r1k1/r1q2ppp/ppp2n2/4P3/5Rb1/1N1BQ3/PPP3PP/R5K1 w - - 1 17",
    "2rqkb1r/ppp2p2/2npb1p1/1N1Nn2p/2P1PP2/8/PP2B1PP/R1BQK2R b KQ - 0 11",
    "r1bq1r1k/b1p1npp1/p2p3p/1p6/3PP3/1B2NN2/PP3PPP/R2Q1RK1 w - - 1 16",
    "3r1rk1/p5pp/bpp1pp2/8/q1PP1P2/b3P3/P2NQRPP/1R2B1K1 b - - 6 22",
    "r1q2rk1/2p1bppp/2Pp4/p6b/Q1PNp3/4B3/PP1R1PPP/2K4R w - - 2 18",
    "4k2r/1pb2ppp/1p2p3/1R1p4/3P4/2r1PN2/P4PPP/1R4K1 b - - 3 22",
    "3q2k1/pb3p1p/4pbp1/2r5/PpN2N2/1P2P2P/5PP1/Q2R2K1 b - - 4 26",
]


def parse(lines):
    """The table as {row name: numbers} plus the margins, scaling and total."""
    assert lines[:3] == HEADER, lines
    assert lines[16] == RULE, lines
    rows = {}
    for i, line in enumerate(lines[3:16] + lines[17:18]):
        name = (ROWS + ["Total"])[i]
        assert line[:20] == name.rjust(20), line
        assert len(line) == 65 and line[20] == " " and line[21] == "|", line
        cells = line[22:].split("|")
        if name in SINGLE:
            assert cells[0] == "   ---   --- " and cells[1] == "   ---   --- ", line
            rows[name] = [float(x) for x in cells[2].split()]
        else:
            values = [float(x) for x in " ".join(cells).split()]
            rows[name] = values
            # The White and Black columns never carry a plus sign.
            assert "+" not in cells[0] + cells[1], line
    closing = lines[18:]
    return rows, closing


def eval_lines(e):
    lines = e.ask("eval")
    return lines


class EvalCommand(unittest.TestCase):
    def test_quiet_position_to_the_character(self):
        with Engine() as e:
            e.send("position fen 4k3/3pp3/8/8/8/8/3PP3/4K3 w - - 0 1")
            lines = eval_lines(e)
            zero2 = " |  0.00  0.00 |  0.00  0.00 |  +0.00  +0.00 "
            self.assertEqual(lines, HEADER + [
                "Material, PST, Tempo |   ---   --- |   ---   --- |   0.12   0.06 ",
                "  Material imbalance |   ---   --- |   ---   --- |   0.00   0.00 ",
                "               Pawns |   ---   --- |   ---   --- |   0.00   0.00 ",
                "             Knights" + zero2,
                "             Bishops" + zero2,
                "               Rooks" + zero2,
                "              Queens" + zero2,
                "            Mobility" + zero2,
                "         King safety |  0.65  0.00 |  0.65  0.00 |  +0.00  +0.00 ",
                "             Threats" + zero2,
                "        Passed pawns" + zero2,
                "   Unstoppable pawns |   ---   --- |   ---   --- |  +0.00  +0.00 ",
                "               Space" + zero2,
                RULE,
                "               Total |   ---   --- |   ---   --- |  +0.12  +0.06 ",
                "",
                "Uncertainty margin: White: +0.00, Black: +0.00",
                "Scaling:   0.00% MG, 100.00% * 100.00% EG.",
                "Total evaluation: 0.04",
            ])

    def test_endgame_function_gives_the_all_zero_table(self):
        with Engine() as e:
            e.send("position fen k7/8/8/8/8/8/8/K6R w - - 0 1")
            lines = eval_lines(e)
            single = " |   ---   --- |   ---   --- |  +0.00  +0.00 "
            double = " |  0.00  0.00 |  0.00  0.00 |  +0.00  +0.00 "
            rows = [name.rjust(20) + (single if name in SINGLE else double) for name in ROWS]
            # No closing lines: the table ends with its line break, then the
            # command's own line feed.
            self.assertEqual(lines, HEADER + rows + [RULE, "               Total" + single, ""])

    def test_start_position_layout(self):
        with Engine() as e:
            e.send("position startpos")
            rows, closing = parse(eval_lines(e))
            self.assertEqual(closing, [
                "",
                "Uncertainty margin: White: +0.00, Black: +0.00",
                "Scaling: 100.00% MG,   0.00% * 100.00% EG.",
                "Total evaluation: 0.12",
            ])
            self.assertEqual(rows["Material, PST, Tempo"], [0.12, 0.06])

    def test_position_in_check_is_traced(self):
        with Engine() as e:
            e.send("position startpos moves f2f3 e7e5 g2g4 d8h4")
            lines = eval_lines(e)
            self.assertEqual(len(lines), 22)
            self.assertTrue(lines[-1].startswith("Total evaluation: "), lines[-1])
            # The engine is still there, and the same position traces alike.
            self.assertEqual(eval_lines(e), lines)

    def test_colour_flip_mirrors_the_table(self):
        with Engine() as e:
            for fen in BENCH_FENS:
                e.send("position fen " + fen)
                before, closing_before = parse(eval_lines(e))
                e.send("flip")
                after, closing_after = parse(eval_lines(e))
                for name, values in before.items():
                    other = after[name]
                    if name in SINGLE:
                        self.assertEqual(values, [-x for x in other], (fen, name))
                    else:
                        # White and Black columns swap, the totals change sign.
                        self.assertEqual(values[0:2], other[2:4], (fen, name))
                        self.assertEqual(values[2:4], other[0:2], (fen, name))
                        self.assertEqual(values[4:6], [-x for x in other[4:6]], (fen, name))
                margins = re.fullmatch(r"Uncertainty margin: White: (\S+), Black: (\S+)",
                                       closing_before[1]).groups()
                flipped = re.fullmatch(r"Uncertainty margin: White: (\S+), Black: (\S+)",
                                       closing_after[1]).groups()
                self.assertEqual(margins, flipped[::-1], fen)
                total = float(closing_before[3].split(": ")[1])
                total_flipped = float(closing_after[3].split(": ")[1])
                # The blend rounds exact halves upwards for both signs, which
                # can move one of the two by 8 units (0.04, 0.05 once printed
                # with two decimals).
                self.assertLessEqual(abs(total + total_flipped), 0.05 + 1e-9, fen)

    def test_weight_options_reach_the_table(self):
        with Engine() as e:
            e.send("position fen " + BENCH_FENS[1])
            rows, _ = parse(eval_lines(e))
            self.assertNotEqual(rows["Mobility"][:4], [0.0] * 4)
            self.assertNotEqual(rows["Space"][0], 0.0)
            e.send("setoption name Mobility (Middle Game) value 0")
            e.send("setoption name Space value 0")
            changed, _ = parse(eval_lines(e))
            self.assertEqual(changed["Mobility"][0], 0.0)
            self.assertEqual(changed["Mobility"][2], 0.0)
            self.assertEqual(changed["Mobility"][1], rows["Mobility"][1])
            self.assertEqual(changed["Space"], [0.0] * 6)
            self.assertEqual(changed["Material, PST, Tempo"], rows["Material, PST, Tempo"])
            e.send("setoption name Mobility (Middle Game) value 100")
            e.send("setoption name Space value 100")
            restored, _ = parse(eval_lines(e))
            self.assertEqual(restored, rows)


if __name__ == "__main__":
    engine.main()
