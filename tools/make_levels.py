#!/usr/bin/env python3
"""Writes the authored levels, assets/Resources/Levels/Level01.json to Level30.json.

Each level is a road of whole 30-unit tiles (a tile is what the game lays, and may carry a roadside
station at its middle, 10 to 20 units in) and a row of blocks, one block per tile. A block is a short
pattern: a crowd, a pair of gates, a trap guarding a crowd. The ramp brings in one element at a time,
then combines them; every level ends with a run-in after the last possible station, where a bus that
grew on the good gates fills up before the end row, and where the middle of the road is guarded.

Good play takes the better gate of each pair and dodges the traps; the middle of the road is where a
bus that is not steered goes, so pairs are set so that driving through both is worse than either one.

Run from the repository's root: python3 tools/make_levels.py
"""

import json
import os
import random

TILE = 30.0
OUT = os.path.join(os.path.dirname(__file__), "..", "assets", "Resources", "Levels")

CROWD = {"S": "res:Prefabs/PassengerGroup-Small", "M": "res:Prefabs/PassengerGroup",
         "L": "res:Prefabs/PassengerGroup-Large"}


class Level:
    def __init__(self, number, width, teaches, seed):
        self.number = number
        self.width = width
        self.teaches = teaches
        self.items = []
        self.rng = random.Random(1000 + number * 7 + seed)
        # Where gates stand (their posts just inside the road) and where side crowds wait.
        self.gate_x = 1.4 if width <= 5 else 1.9
        self.side_x = 1.5 if width <= 5 else 2.0
        self.grown = {"Width": 0.0, "Length": 0.0}

    def crowd(self, z, x, size):
        self.items.append({"SpawnableTemplate": CROWD[size], "Position": [round(x, 2), 0, round(z, 2)]})

    def gate(self, z, x, kind, value):
        self.items.append({"SpawnableTemplate": "res:Prefabs/Gate", "Position": [round(x, 2), 0, round(z, 2)],
                           "gateType": kind, "value": value})

    def mul(self, z, x, kind, value):
        self.items.append({"SpawnableTemplate": "res:Prefabs/MulGate",
                           "Position": [round(x, 2), 0, round(z, 2)], "gateType": kind, "value": value})

    def trap(self, z, x, narrow=False):
        item = {"SpawnableTemplate": "res:Prefabs/Trap", "Position": [round(x, 2), 0, round(z, 2)]}
        # A narrow trap on the middle line leaves room beside it for a full-width bus in a lane.
        if narrow:
            item["Scale"] = [0.45, 1, 1]
        self.items.append(item)

    def blades(self, z, x):
        self.items.append({"SpawnableTemplate": "res:Prefabs/Trap-Blades",
                           "Position": [round(x, 2), 0, round(z, 2)]})

    def side(self):
        return self.rng.choice((-1, 1))

    # The bus's width and length after perfect play so far (without upgrades), which the gates are
    # chosen against: an add gate grows the way that lags, a times gate the way it doubles best.
    grown = None

    def kind(self):
        g = self.grown
        return "Width" if g["Width"] < g["Length"] * 0.8 else "Length"

    def mul_kind(self):
        g = self.grown
        fits = [k for k in ("Length", "Width") if g[k] <= 0.5]
        return max(fits, key=lambda k: g[k]) if fits else "Length"

    def grow(self, kind, add=0, times=1):
        self.grown[kind] = min(1.0, max(0.0, self.grown[kind] * times + 0.05 * add))


# Blocks. z0 is where the tile starts; a station, if the tile has one, takes its passengers as the bus
# reaches z0 + 9, so crowds after that ride on to the next tile.

def b_crowd(lv, z0, size="M"):
    """One crowd in the middle: nothing to steer for."""
    lv.crowd(z0 + 5, 0, size)
    lv.crowd(z0 + 22, 0, size)


def b_crowds(lv, z0, sizes="SML"):
    """Crowds of each size on alternating sides: steer to gather. On a wide road from level 6 on a
    narrow trap stands on the middle line beside each crowd: the way across is between them."""
    s = lv.side()
    for i, size in enumerate(sizes):
        lv.crowd(z0 + 3 + i * 9, s * lv.side_x * (i % 2 * -2 + 1), size)
        if lv.width >= 6 and lv.number >= 6:
            lv.trap(z0 + 3 + i * 9, 0, narrow=True)


def b_plus(lv, z0, a=4, b=8):
    """Two add gates: the bigger one is worth steering for."""
    s, k = lv.side(), lv.kind()
    lv.gate(z0 + 15, s * lv.gate_x, k, b)
    lv.gate(z0 + 15, -s * lv.gate_x, k, a)
    lv.grow(k, add=b)
    lv.crowd(z0 + 25, s * lv.side_x, "M")


def b_pair(lv, z0, good=6, bad=-8, size="M"):
    """An add and a subtract gate side by side; through both the subtract wins."""
    s, k = lv.side(), lv.kind()
    lv.gate(z0 + 15, s * lv.gate_x, k, good)
    lv.gate(z0 + 15, -s * lv.gate_x, k, bad)
    lv.grow(k, add=good)
    if lv.width >= 6:
        lv.trap(z0 + 19, 0, narrow=True)
    lv.crowd(z0 + 4, -s * lv.side_x, size)
    lv.crowd(z0 + 22, s * lv.side_x, "L")
    lv.crowd(z0 + 27, s * lv.side_x, size)


def b_mul(lv, z0, up=2, alt=None, size="L"):
    """A multiply gate beside an add gate (or a divide gate when alt is negative)."""
    s, k = lv.side(), lv.mul_kind()
    lv.mul(z0 + 15, s * lv.gate_x, k, up)
    if alt is None:
        lv.gate(z0 + 15, -s * lv.gate_x, k, 3)
    elif alt < 0:
        lv.mul(z0 + 15, -s * lv.gate_x, k, alt)
    else:
        lv.gate(z0 + 15, -s * lv.gate_x, k, alt)
    lv.grow(k, times=up)
    lv.crowd(z0 + 24, s * lv.side_x, size)


def b_trap(lv, z0, size="L"):
    """A trap in one lane in front of its crowd, a clear run to a crowd in the other."""
    s = lv.side()
    lv.crowd(z0 + 4, s * lv.side_x, "M")
    lv.trap(z0 + 13, s * lv.side_x)
    lv.crowd(z0 + 17, s * lv.side_x, "M")
    lv.crowd(z0 + 14, -s * lv.side_x, size)
    lv.crowd(z0 + 24, -s * lv.side_x, size)


def b_blades(lv, z0, size="L"):
    """Blades over one lane; the crowds behind them are in the other."""
    s = lv.side()
    lv.crowd(z0 + 4, s * lv.side_x, "M")
    lv.blades(z0 + 14, s * lv.side_x)
    lv.crowd(z0 + 16, -s * lv.side_x, size)
    lv.crowd(z0 + 24, -s * lv.side_x, size)


def b_choice(lv, z0, value=10):
    """A big crowd on one side, a good gate on the other: room first, then passengers."""
    s, k = lv.side(), lv.kind()
    lv.trap(z0 + 5, -s * lv.side_x)
    lv.gate(z0 + 15, s * lv.gate_x, k, value)
    lv.crowd(z0 + 15, -s * lv.side_x, "L")
    lv.grow(k, add=value)
    # On a wide road the way back from the crowd to the gate's side is guarded: room first.
    if lv.width >= 6:
        lv.trap(z0 + 19, 0, narrow=True)
    lv.crowd(z0 + 22, s * lv.side_x, "L")
    lv.crowd(z0 + 27, s * lv.side_x, "M")


def b_run_in(lv, z0, guarded=True):
    """The last tile: after its station a dense run of crowds, first in one lane, then the other."""
    s = lv.side()
    x = s * (lv.side_x + 0.1)
    for z in RUN_IN:
        lv.crowd(z0 + z, x, "L")
    if guarded:
        for z in (12.25, 15.75, 19.25, 22.75):
            lv.trap(z0 + z, 0, narrow=True)
        for z in (11, 14, 17, 20, 23):
            lv.trap(z0 + z, -x)


RUN_IN = (10.5, 14, 17.5, 21, 24.5)

BLOCKS = {"c": b_crowd, "C": b_crowds, "+": b_plus, "p": b_pair, "m": b_mul, "t": b_trap, "b": b_blades,
          "?": b_choice, "F": b_run_in}


def build(number, width, teaches, plan):
    """plan: one entry per tile after the first, each (block letter, keyword arguments)."""
    lv = Level(number, width, teaches, 0)
    # The first tile: the crowd the first-launch guide points at, in the middle.
    lv.crowd(18, 0, "M")
    for i, (letter, args) in enumerate(plan):
        BLOCKS[letter](lv, TILE * (i + 1), **args)
    length = TILE * (len(plan) + 1)
    return {
        "asset": "Korvane::Runner::LevelDefinition",
        "Teaches": teaches,
        "LevelLength": length,
        "LevelWidth": float(width),
        "StartTemplate": "res:Prefabs/StartMarker",
        "EndTemplate": "res:Prefabs/EndMarker",
        "Spawnables": sorted(lv.items, key=lambda e: (e["Position"][2], e["Position"][0])),
    }


def P(text, **args):
    """A plan from a string of block letters, each with the same arguments."""
    return [(c, dict(args)) for c in text]


def plans():
    B = lambda letter, **args: [(letter, args)]
    return [
        (5, "Crowds of each size: steer into them to fill the bus; stations pay for who gets off; "
            "one pair of add gates shows what comes next",
         P("c") + B("C") + P("c") + B("C") + B("+", a=2, b=4) + B("F", guarded=False)),
        (5, "Add gates, for length and for width: the bigger bus carries more to the end row",
         P("C") + B("+", a=3, b=6) + P("C") + B("+", a=2, b=8) + P("C") + B("+", a=4, b=8) + B("F", guarded=False)),
        (5, "Subtract gates: read the sign and take the add gate of each pair",
         P("C") + B("+", a=4, b=8) + B("p", good=6, bad=-6) + P("C") + B("p", good=8, bad=-10) + B("p") +
         B("F", guarded=False)),
        (6, "Pairs where the middle takes both gates and loses: pick a side",
         B("+", a=4, b=8) + B("p", good=8) + P("C") + B("p", good=8, bad=-10) + B("p", good=8, bad=-10) + P("C") +
         B("p", good=8, bad=-10) + P("F")),
        (6, "Multiply gates: doubling a grown bus beats a small add",
         B("+", a=4, b=8) + B("p", good=8) + B("m", up=2) + P("C") + B("p", good=6) + B("m", up=2, alt=4) + P("C") +
         P("F")),
        (6, "Divide gates: a times gate beside a divide gate",
         B("+", a=4, b=8) + B("p", good=8) + B("m", up=2, alt=-2) + P("C") + B("p", good=8, bad=-10) +
         B("m", up=2, alt=-2) + P("C") + B("p", good=6) + P("F")),
        (6, "Traps: a trap throws passengers out; go round it to the crowd it does not guard",
         B("+", a=4, b=8) + P("t") + B("p", good=8) + P("t") + B("m", up=2) + P("t") + B("p", good=8, bad=-10) +
         P("t") + P("F")),
        (6, "Traps among the gates: grow first, then keep what you carry",
         B("p", good=8) + P("t") + B("m", up=2, alt=-2) + P("t") + B("p", good=8, bad=-10) + P("Ct") +
         B("m", up=2) + P("tF")),
        (6, "Bladed traps: the blades sweep the middle of the road; keep to a side",
         B("+", a=4, b=8) + P("b") + B("p", good=8) + P("b") + B("m", up=2) + P("Cb") + B("p", good=8, bad=-10) +
         P("bF")),
        (6, "A big crowd or a good gate: room first, passengers after",
         B("p", good=8) + P("?") + B("m", up=2, alt=-2) + P("?C") + B("p", good=8, bad=-10) + P("?") +
         B("m", up=2) + P("tF")),
        (6, "A long road and many stops: fill up again after every station",
         B("p", good=8) + P("CC") + B("m", up=2) + P("CCC") + B("p", good=8, bad=-10) + P("CCC") + P("F")),
        (6, "Everything so far, with times three gates",
         B("p", good=8) + P("t") + B("m", up=3, alt=-2) + P("?") + B("p", good=8, bad=-10) + P("bC") +
         B("m", up=2, alt=-3) + P("tF")),
    ]


def ramp():
    """The 30 levels: the first twelve bring the elements in, the rest combine them, longer each time."""
    levels = plans()
    mixes = [
        ("Gates and traps in turn", "ptmtptC"),
        ("Blades and divide gates", "pbmbpbC"),
        ("Choices under pressure: crowds beside gates, traps in between", "p?m?t?C"),
        ("Long stretches between crowds: stations drain a bus that does not refill", "pCCmCCpCC"),
        ("Double doubling: two times gates for a full bus", "pmtmbpC"),
        ("A narrow start, then every hazard", "+ptmb?pC"),
        ("Traps guarding every crowd", "pttmttpt"),
        ("Blades in every other tile", "pbmbpbmb"),
        ("Big crowds or big gates, all the way", "p??m??p?"),
        ("Dense stops: crowds between every pair of stations", "pCmCpCmCC"),
        ("Divide gates on the good side of the road too: read every sign", "pmtmpbmC"),
        ("Everything, longer", "ptmb?pmtC"),
        ("Everything, longer still", "pt?mbp?mtC"),
        ("Hazards close together", "pttbbm?pmtC"),
        ("A long run of gates before the crowds", "ppmpmtbCCC"),
        ("Every element twice", "ptbm?ptbm?C"),
        ("Near-perfect play wanted: few crowds, many hazards", "pt?bmptbm?tC"),
        ("The last level: everything, at length", "ptbm?pCtbm?pC"),
    ]
    for text, letters in mixes:
        plan = []
        for c in letters:
            if c == "p":
                plan += [("p", {"good": 10, "bad": -14})]
            elif c == "m":
                plan += [("m", {"up": 2, "alt": -2})]
            else:
                plan += [(c, {})]
        levels.append((6, text, plan + [("F", {})]))
    return levels


def padded(levels):
    """Never shorter than the level before, and longer over the ramp (from 7 tiles to 17): a short
    plan gets guarded crowds before its run-in."""
    out, tiles = [], 0
    for index, (width, teaches, plan) in enumerate(levels):
        plan = list(plan)
        tiles = max(tiles, 6 + index * 10 // (len(levels) - 1))
        while len(plan) < tiles:
            plan.insert(len(plan) - 1, ("t", {}))
        tiles = len(plan)
        out.append((width, teaches, plan))
    return out


def dumps(level):
    """One key a line, one placed object a line."""
    lines = []
    for key, value in level.items():
        if key == "Spawnables":
            entries = ",\n".join("  " + json.dumps(e) for e in value)
            lines.append(' "Spawnables": [\n' + entries + "\n ]")
        else:
            lines.append(" %s: %s" % (json.dumps(key), json.dumps(value)))
    return "{\n" + ",\n".join(lines) + "\n}\n"


def main():
    for name in os.listdir(OUT):
        if name.startswith("Level") and name.endswith(".json"):
            os.remove(os.path.join(OUT, name))
    for number, (width, teaches, plan) in enumerate(padded(ramp()), start=1):
        level = build(number, width, teaches, plan)
        with open(os.path.join(OUT, "Level%02d.json" % number), "w") as out:
            out.write(dumps(level))


if __name__ == "__main__":
    main()
