#!/usr/bin/python3
"""Plays sufia in a real X window the way a newcomer who follows the hint line would.

It reads the board's sphere colours from screenshots (the cell centres of the stage layout),
counts them, and does what the hint line says: it works on the colour the line names (the
rarest, kept while the counts wobble by less than two, or the zombies), and when the line says
"Swap the N <colour> into one row" (three to five left, with more than three colours, in a
CHANCE or in zombie mode) it pays the swaps that gather them into one row or column, the last
of which clears them all; otherwise it makes the line that clears most of that colour, pays a
swap only when no slide or turn makes a line, and else sets one up. It tells a CHANCE by the
magenta CHANCE panel along the field's top, and the fever by two
colours. It moves at a person's pace (0.6-1.6 s to look at a board at rest, 0.25-0.6 s
between a swap's taps), goes from the title through the menu without opening Help, taps no
items, and keeps a screenshot every 30 s, at each change in the number of colours, at the
CHANCE, every 4 s of the fever and four after it (the haul line). In the medal stage it stops
30 s after the first fever ends.

    Xvfb :77 -screen 0 720x1280x24 &
    DISPLAY=:77 build/release/sufia --data-dir /tmp/newplayer --seed 7 &
    DISPLAY=:77 scripts/playtest-newcomer.py --out playtest --stages medal

Needs xdotool, scrot and Debian's Python with PIL (Debian: xdotool scrot python3-pil; hence
/usr/bin/python3, which sees Debian's python3-pil). These are tools for this script only.
"""

import argparse
import colorsys
import os
import random
import subprocess
import sys
import time

from PIL import Image

CANVAS_W, CANVAS_H = 720, 1280
CELL, LEFT, TOP = 88, 20, 546  # the board's layout on the canvas (y up from the bottom)
STRIP_X, STRIP_W = 470, 80
ROTATE = (632, 501)
MENU_BUTTON = (85, 74)
EXIT_YES = (240, 475)
START = (360, 620)
MEDAL_CARD = (360, 930)
TIME_CARD = (360, 740)
SWAP_COST = 3

# Sphere colours as the board draws them (sampled left of each sphere's symbol); gold (O) takes
# a pool colour's place for a while and counts as one.
COLOURS = {"R": (216, 54, 50), "B": (29, 129, 217), "G": (64, 152, 68), "Y": (240, 224, 70), "P": (135, 34, 161),
           "O": (170, 91, 15)}
NORMAL = set(COLOURS)
# The hint line's own background, left of its words: anything else there is a mode's panel
# (the chance countdown, the fever) standing over it.
HINT_PROBE, HINT_BACK = (196, 610), (35, 26, 92)
# The CHANCE panel along the field's top (its magenta plate, left of its countdown digits).
CHANCE_XS, CHANCE_YS = range(240, 441, 20), range(1185, 1216, 10)


def chance_shown(win, im):
    px = [im.getpixel(win.at(x, y)) for x in CHANCE_XS for y in CHANCE_YS]
    magenta = sum(1 for r, g, b in px if r > 90 and g < 80 and b > 170)
    return magenta * 4 >= len(px)


def sh(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


class Window:
    def __init__(self):
        wid = sh("xdotool", "search", "--name", "sufia").split()[0]
        geo = dict(line.split("=") for line in sh("xdotool", "getwindowgeometry", "--shell", wid).split())
        self.x, self.y = int(geo["X"]), int(geo["Y"])
        w, h = int(geo["WIDTH"]), int(geo["HEIGHT"])
        self.scale = min(w / CANVAS_W, h / CANVAS_H)
        # The canvas is letterboxed inside the window.
        self.ox = self.x + (w - CANVAS_W * self.scale) / 2
        self.oy = self.y + (h - CANVAS_H * self.scale) / 2

    def at(self, cx, cy):
        return round(self.ox + cx * self.scale), round(self.oy + (CANVAS_H - cy) * self.scale)

    def tap(self, cx, cy):
        x, y = self.at(cx, cy)
        sh("xdotool", "mousemove", str(x), str(y), "click", "1")

    def drag(self, cx, cy, to_cx):
        x, y = self.at(cx, cy)
        x2, _ = self.at(to_cx, cy)
        sh("xdotool", "mousemove", str(x), str(y), "mousedown", "1")
        for k in range(1, 6):
            time.sleep(0.03)
            sh("xdotool", "mousemove", str(x + (x2 - x) * k // 5), str(y))
        sh("xdotool", "mouseup", "1")

    def shot(self, path):
        sh("scrot", "-o", path)
        return Image.open(path).convert("RGB")


def cell_centre(cell):
    r, c = (cell - 1) // 5, (cell - 1) % 5
    return LEFT + CELL * (c + 0.5), TOP - CELL * (r + 0.5)


def read_board(win, im):
    """The 25 colours: a letter per normal colour, else a code of the hue (gold, zombie,
    or a sphere in mid-flight), or '.' for an empty or dark cell."""
    cells = [None]
    for cell in range(1, 26):
        cx, cy = cell_centre(cell)
        x, y = win.at(cx - 24, cy)
        px = [im.getpixel((x + dx, y + dy)) for dx in range(-3, 4, 2) for dy in range(-3, 4, 2)]
        m = tuple(sum(p[i] for p in px) / len(px) for i in range(3))
        best, dist = None, 1e9
        for name, ref in COLOURS.items():
            d = sum((a - b) ** 2 for a, b in zip(m, ref))
            if d < dist:
                best, dist = name, d
        if dist < 900:
            cells.append(best)
            continue
        h, s, v = colorsys.rgb_to_hsv(*[k / 255 for k in m])
        cells.append("." if v < 0.25 else "h%02d" % int(h * 12) + ("s" if s > 0.4 else "g"))
    return cells


# --- the board's rules, as the player knows them ------------------------------------------


def line_mask(c):
    mark = [False] * 26

    def scan(first, step):
        run = 1
        for k in range(1, 6):
            cell = first + (k - 1) * step
            same = k > 1 and c[cell] not in (None, ".") and c[cell] == c[cell - step]
            run = run + 1 if same else 1
            if run >= 3:
                for j in range(run):
                    mark[cell - j * step] = True

    for r in range(5):
        scan(r * 5 + 1, 1)
    for col in range(1, 6):
        scan(col, 5)
    return mark


def slide(c, row, left):
    c = c[:]
    first = 5 * row - 4
    part = c[first:first + 5]
    part = part[1:] + part[:1] if left else part[-1:] + part[:-1]
    c[first:first + 5] = part
    return c


def rotate(c):
    c = c[:]
    ring = [12, 17, 18, 19, 14, 9, 8, 7]
    keep = c[ring[0]]
    for k in range(7):
        c[ring[k]] = c[ring[k + 1]]
    c[ring[7]] = keep
    return c


def free_moves(c):
    out = []
    for r in range(1, 6):
        out.append((("left", r), slide(c, r, True)))
        out.append((("right", r), slide(c, r, False)))
    out.append((("rotate", 0), rotate(c)))
    return out


def judge(after, target):
    mask = line_mask(after)
    cells = sum(mask[1:])
    if cells < 3:
        return 0
    hit = sum(1 for i in range(1, 26) if target and after[i] == target and mask[i])
    left = sum(1 for i in range(1, 26) if target and after[i] == target)
    return cells + (2 * hit + (15 if hit == left else 0) if hit else 0)


def best_of(options, target):
    best, value = None, 0
    for move, after in options:
        v = judge(after, target)
        if v > value:
            best, value = move, v
    return best, value


SWITCH_MARGIN = 2  # the hint line keeps its colour until another is this many spheres fewer


def counts_of(c):
    counts = {}
    for x in c[1:]:
        counts[x] = counts.get(x, 0) + 1
    return counts


class Coach:
    """What the hint line asks, as the player reads it: the colour it names (held while the
    counts wobble), and whether it says to swap that colour's last spheres into one row."""

    def __init__(self):
        self.target = None

    def advise(self, c, chance):
        counts = counts_of(c)
        # Zombies: a sphere of no normal colour that several cells share.
        odd = {k: n for k, n in counts.items() if k not in NORMAL and k != "." and n >= 2}
        normal = {k: n for k, n in counts.items() if k in NORMAL}
        if odd:
            target, zombies = max(odd, key=odd.get), True
        elif normal:
            zombies = False
            rare = min(normal, key=normal.get)
            keep = self.target in normal and normal[self.target] <= normal[rare] + SWITCH_MARGIN
            target = self.target if keep else rare
        else:
            return None, False
        self.target = target
        left = counts.get(target, 0)
        # Three colours without a CHANCE: "clear <colour> often", no swap asked for.
        gather = 3 <= left <= 5 and (zombies or chance or len(normal) > 3)
        return target, gather


def gather_swap(c, target):
    """The swap the line asks for ("Swap the N <colour> into one row"): it brings one more of the
    colour into the row or column window that lacks fewest, clearing nothing on the way, and the
    last one clears them all."""
    count = c[1:].count(target)
    if count < 3 or count > 5:
        return None
    windows = []
    for line in range(10):
        for start in range(0, 5 - count + 1):
            fixed = line % 5
            cells = [fixed * 5 + start + k + 1 if line < 5 else (start + k) * 5 + fixed + 1 for k in range(count)]
            missing = sum(1 for cell in cells if c[cell] != target)
            if missing:
                windows.append((missing, cells))
    windows.sort(key=lambda w: w[0])
    for missing, cells in windows:
        for src in range(1, 26):
            if c[src] != target or src in cells:
                continue
            for dst in cells:
                if c[dst] in (target, "."):
                    continue
                after = swap_of(c, src, dst)
                mask = line_mask(after)
                cleared_all = all(mask[i] for i in range(1, 26) if after[i] == target)
                if (cleared_all if missing == 1 else not any(mask[1:])):
                    return ("swap", (min(src, dst), max(src, dst)))
    return None


def clears_all(c, move, target):
    kind, arg = move
    after = {"left": lambda: slide(c, arg, True), "right": lambda: slide(c, arg, False),
             "rotate": lambda: rotate(c), "swap": lambda: swap_of(c, *arg)}[kind]()
    mask = line_mask(after)
    hits = [i for i in range(1, 26) if after[i] == target]
    return bool(hits) and all(mask[i] for i in hits)


def decide(c, rng, coach, chance):
    target, gather = coach.advise(c, chance)
    if gather:
        # A free move that clears them all at once beats paying for swaps.
        for move, _ in free_moves(c):
            if clears_all(c, move, target):
                return move, target, "gather (free)"
        g = gather_swap(c, target)
        if g:
            return g, target, "gather"
    return plain_move(c, rng, target), target, "line"


def plain_move(c, rng, target):
    free, free_value = best_of(free_moves(c), target)
    swaps = [(("swap", (a, b)), swap_of(c, a, b)) for a in range(1, 26) for b in range(a + 1, 26)
             if c[a] != c[b] and c[a] != "." and c[b] != "."]
    paid, paid_value = best_of(swaps, target)
    if paid and (not free or (target and paid_value - SWAP_COST > free_value)):
        return paid
    if free:
        return free
    setup, value = None, 0
    for move, after in free_moves(c):
        _, v = best_of(free_moves(after), target)
        if v > value:
            setup, value = move, v
    return setup or rng.choice(free_moves(c))[0]


def swap_of(c, a, b):
    c = c[:]
    c[a], c[b] = c[b], c[a]
    return c


# --- playing -----------------------------------------------------------------------------


class Play:
    def __init__(self, args):
        self.args = args
        self.rng = random.Random(args.seed)
        self.win = Window()
        self.t0 = time.time()
        self.last_kept = -1e9
        self.tmp = os.path.join(args.out, ".now.png")
        self.log = open(os.path.join(args.out, "log.txt"), "a", buffering=1)
        self.colours_seen = None
        self.panel = None
        self.chance = False
        self.last_reading = [None] + ["."] * 25

    def say(self, text):
        line = "%6.1f s  %s" % (time.time() - self.t0, text)
        print(line, flush=True)
        self.log.write(line + "\n")

    def look(self, why=None):
        im = self.win.shot(self.tmp)
        now = time.time() - self.t0
        if self.args.stage_name != "title":
            px = im.getpixel(self.win.at(*HINT_PROBE))
            panel = None if sum((a - b) ** 2 for a, b in zip(px, HINT_BACK)) < 1200 else tuple(k // 16 * 16 for k in px)
            if panel != self.panel:
                self.panel = panel
                self.say("the hint line shows %s" % ("its words" if panel is None else "a panel of colour %s" % (px,)))
                return self.look("panel")
        if self.args.stage_name != "title":
            self.chance = chance_shown(self.win, im)
        if why or now - self.last_kept >= 30:
            name = "%s-%02d%02d%s.png" % (self.args.stage_name, now // 60, now % 60, "-" + why if why else "")
            im.save(os.path.join(self.args.out, name))
            self.last_kept = now if not why else self.last_kept
            self.say("screenshot " + name)
        return im

    def wait(self, seconds):
        end = time.time() + seconds
        while time.time() < end:
            self.look()
            time.sleep(min(0.5, max(0, end - time.time())))

    def board_at_rest(self, timeout):
        """The board's colours once two looks 0.4 s apart agree and every cell holds a sphere."""
        end = time.time() + timeout
        before = None
        while time.time() < end:
            c = read_board(self.win, self.look())
            self.last_reading = c
            if c == before and "." not in c[1:]:
                return c
            before = c
            time.sleep(0.4)
        return None

    def act(self, move):
        kind, arg = move
        if kind == "left":
            cy = cell_centre(5 * arg)[1]
            self.win.drag(STRIP_X + STRIP_W - 10, cy, STRIP_X + 10)
        elif kind == "right":
            self.win.tap(STRIP_X + STRIP_W / 2, cell_centre(5 * arg)[1])
        elif kind == "rotate":
            self.win.tap(*ROTATE)
        else:
            a, b = arg
            self.win.tap(*cell_centre(a))
            time.sleep(self.rng.uniform(0.25, 0.6))
            self.win.tap(*cell_centre(b))

    def play(self, minutes, stop_after_haul):
        """Plays as the hint line says; with stop_after_haul, stops 30 s after the first fever
        ended (its haul line shown). True when a fever came."""
        end = time.time() + minutes * 60
        coach = Coach()
        fever_at = fever_end = None
        chance, last_fever_shot = False, 0
        while time.time() < end:
            c = self.board_at_rest(20)
            seen = c or self.last_reading
            normal = sorted({x for x in seen[1:] if x in NORMAL})
            if normal != self.colours_seen:
                self.colours_seen = normal
                self.say("colours on the board: %s" % " ".join(normal))
                self.look("colours%d" % len(normal))
                if len(normal) <= 2 and fever_at is None:
                    fever_at = time.time()
                    self.say("two colours: the fever%s" % (" (after a CHANCE)" if chance else ""))
                elif len(normal) > 2 and fever_at and fever_end is None:
                    fever_end = time.time()
                    self.say("the fever is over after %.0f s: its haul line" % (fever_end - fever_at))
                    for k in range(4):
                        self.look("haul%d" % k)
                        time.sleep(2)
            now_chance = self.chance
            if now_chance != chance:
                chance = now_chance
                self.say("CHANCE panel up" if chance else "the CHANCE panel is gone")
                self.look("chance" if chance else "chance-over")
            if fever_at and fever_end is None and time.time() - last_fever_shot > 4:
                last_fever_shot = time.time()
                self.look("fever")
            if c is None:
                self.say("the board did not come to rest")
                continue
            if fever_end and stop_after_haul and time.time() - fever_end > 30:
                self.say("stopping 30 s after the fever")
                return True
            time.sleep(self.rng.uniform(0.6, 1.6))
            move, target, why = decide(c, self.rng, coach, chance)
            counts = " ".join("%s%d" % (k, c[1:].count(k)) for k in sorted(set(c[1:])))
            self.say("board %s | counts %s | target %s (%s) | %s %s" %
                     ("".join(x[0] if x else "?" for x in c[1:]), counts, target, why, move[0], move[1]))
            self.act(move)
            time.sleep(0.3)
        return fever_at is not None


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--out", default="playtest")
    p.add_argument("--minutes", type=float, default=20)
    p.add_argument("--seed", type=int, default=1, help="the player's own choices")
    p.add_argument("--stages", default="medal,time", help="which stages to play, in order: medal, time")
    args = p.parse_args()
    os.makedirs(args.out, exist_ok=True)
    args.stage_name = "title"
    play = Play(args)
    play.look("title")
    play.win.tap(*START)
    play.wait(2.5)
    play.look("menu")
    stages = args.stages.split(",")
    if "medal" in stages:
        args.stage_name = "medal"
        play.win.tap(*MEDAL_CARD)
        play.wait(5)
        fever = play.play(args.minutes, True)
        play.say("medal stage over: %s" % ("a fever" if fever else "no fever"))
        play.look("medal-end")
        play.win.tap(*MENU_BUTTON)
        play.wait(1.5)
        play.look("exit-window")
        play.win.tap(*EXIT_YES)
        play.wait(4)
    if "time" not in stages:
        return 0
    args.stage_name = "time"
    play.win.tap(*TIME_CARD)
    play.wait(5)
    # The clock stands still while a chance counts down, so time-up may come well after 300 s.
    play.play(5.6, False)
    play.wait(60)
    play.look("result")
    return 0


if __name__ == "__main__":
    sys.exit(main())
