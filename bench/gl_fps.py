#!/usr/bin/env python3
"""Frame rate, start-up time and memory of the windowed game on a software renderer.

Runs the shipped executable in a window under Xvfb (540x960), pinned to two cores with Mesa's
llvmpipe on two threads, and prints medians over repeated runs:

  level1   the first level played by the autoplay bot from a fresh data folder: the median of
           its playing seconds and its slowest second (the busiest view);
  fullbus  level 12 played by the bot from a save made by playing levels 1-11 headless (the
           bot fills the bus there: 178 aboard): the seconds from the first with every place
           taken to the level's end, the end row's stations emptying the bus included;
  start    process start to the loading screen's first frame, offscreen (SDL's offscreen
           driver), read from the log as it is written;
  memory   the process's own memory in the middle of the first level (heap and anonymous maps)
           apart from the driver's mapped files, from /proc/PID/smaps.

For the playing views it also prints where a frame went, from the log line's split (a build that
logs one): the median over the seconds of a frame's mean milliseconds in input, the game's step,
the renderer's submission ("draw", which waits whenever the driver does) and the swap.

Each binary given with --binary is measured in turn, run by run, so the figures of two builds
come from one sitting:

  bench/gl_fps.py --binary build/release/crowdbus --runs 5
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FPS_LINE = re.compile(r"Frame rate: ([0-9.]+) fps \(frame median ([0-9.]+) ms, worst ([0-9.]+) ms\)([^|]*)(.*)")
AUBOARD = re.compile(r"passengers: (\d+) aboard of (\d+)")
STATE = re.compile(r"state: ([^|]+)")
SPLIT = re.compile(r"mean ms: input ([0-9.]+), game ([0-9.]+), draw ([0-9.]+), swap ([0-9.]+)")


def free_display():
    for n in range(90, 200):
        if not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock"):
            return n
    raise RuntimeError("no free X display number")


class Xvfb:
    def __init__(self):
        self.number = free_display()
        self.proc = subprocess.Popen(["Xvfb", f":{self.number}", "-screen", "0", "540x960x24", "-nolisten", "tcp"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 10
        while not os.path.exists(f"/tmp/.X11-unix/X{self.number}"):
            if time.time() > deadline or self.proc.poll() is not None:
                raise RuntimeError("Xvfb did not start")
            time.sleep(0.05)

    def close(self):
        self.proc.terminate()
        self.proc.wait()


def game_env(extra):
    env = dict(os.environ)
    env.update({"LP_NUM_THREADS": "2", "LIBGL_ALWAYS_SOFTWARE": "1", "SDL_AUDIODRIVER": "dummy"})
    env.update(extra)
    return env


def run_game(binary, cores, data, args, env):
    cmd = ["taskset", "-c", cores, binary, "--assets", os.path.join(ROOT, "assets"), "--data-dir", data] + args
    subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=900, check=False)
    with open(os.path.join(data, "crowdbus.log"), encoding="utf-8", errors="replace") as f:
        return f.read().splitlines()


def seconds(log):
    """(fps, state, aboard, capacity, split) of each logged second; split is the second's mean
    milliseconds of a frame (input, game, draw, swap), or None from a build that logs none."""
    out = []
    for line in log:
        m = FPS_LINE.search(line)
        if not m:
            continue
        rest = m.group(5)
        state = STATE.search(rest)
        aboard = AUBOARD.search(rest)
        split = SPLIT.search(m.group(4))
        out.append((float(m.group(1)), state.group(1).strip() if state else "",
                    int(aboard.group(1)) if aboard else -1, int(aboard.group(2)) if aboard else -1,
                    tuple(float(x) for x in split.groups()) if split else None))
    return out


def split_median(logged):
    """Median over the seconds of each part of a frame, or None."""
    splits = [s[4] for s in logged if s[4] is not None]
    if not splits:
        return None
    return tuple(statistics.median(part) for part in zip(*splits))


def playing(s):
    return s[1].startswith("Play")


def level1(binary, cores, display, work):
    data = tempfile.mkdtemp(dir=work)
    log = run_game(binary, cores, data, ["--autoplay", "--levels", "1", "--fps-log"],
                   game_env({"DISPLAY": f":{display}", "SDL_VIDEODRIVER": "x11"}))
    # The first second holds the level's build; the last may be cut short by the level's end.
    logged = [s for s in seconds(log) if playing(s)][1:-1]
    play = [s[0] for s in logged]
    if not play:
        return None
    return statistics.median(play), min(play), split_median(logged)


def fullbus(binary, cores, display, work, save):
    data = tempfile.mkdtemp(dir=work)
    shutil.copytree(save, data, dirs_exist_ok=True)
    log = run_game(binary, cores, data, ["--autoplay", "--levels", "1", "--fps-log"],
                   game_env({"DISPLAY": f":{display}", "SDL_VIDEODRIVER": "x11"}))
    # From the first second with every place taken to the level's end: the full drive, then the
    # end row's stations emptying the bus.
    logged = seconds(log)
    first = next((i for i, s in enumerate(logged) if playing(s) and s[2] > 0 and s[2] == s[3]), None)
    if first is None:
        return None
    kept = [s for s in logged[first:] if playing(s)]
    full = [s[0] for s in kept]
    if not full:
        return None
    return statistics.median(full), min(full), split_median(kept)


def start(binary, cores, work):
    data = tempfile.mkdtemp(dir=work)
    log_path = os.path.join(data, "crowdbus.log")
    cmd = ["taskset", "-c", cores, binary, "--assets", os.path.join(ROOT, "assets"), "--data-dir", data,
           "--frames", "30"]
    began = time.monotonic()
    proc = subprocess.Popen(cmd, env=game_env({"SDL_VIDEODRIVER": "offscreen"}), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    shown = None
    while proc.poll() is None or shown is None:
        try:
            with open(log_path, encoding="utf-8", errors="replace") as f:
                if "First frame shown" in f.read():
                    shown = time.monotonic()
                    break
        except FileNotFoundError:
            pass
        if proc.poll() is not None:
            break
        time.sleep(0.0005)
    proc.wait()
    return None if shown is None else (shown - began) * 1000.0


def smaps_split(pid):
    """kB of resident memory: (heap and anonymous, driver and other file maps)."""
    own = other = 0
    name = ""
    with open(f"/proc/{pid}/smaps", encoding="utf-8", errors="replace") as f:
        for line in f:
            parts = line.split()
            if re.match(r"^[0-9a-f]+-[0-9a-f]+ ", line):
                name = parts[5] if len(parts) > 5 else ""
            elif parts and parts[0] == "Rss:":
                kb = int(parts[1])
                if name == "" or name in ("[heap]", "[stack]") or name.startswith("[anon"):
                    own += kb
                elif name.startswith("/"):
                    other += kb
    return own, other


def memory(binary, cores, display, work):
    data = tempfile.mkdtemp(dir=work)
    cmd = ["taskset", "-c", cores, binary, "--assets", os.path.join(ROOT, "assets"), "--data-dir", data,
           "--autoplay", "--levels", "1", "--fps-log"]
    proc = subprocess.Popen(cmd, env=game_env({"DISPLAY": f":{display}", "SDL_VIDEODRIVER": "x11"}),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    log_path = os.path.join(data, "crowdbus.log")
    # Ten seconds into the level: the road, the crowds and the bus are all made.
    deadline = time.time() + 60
    while time.time() < deadline and proc.poll() is None:
        try:
            with open(log_path, encoding="utf-8", errors="replace") as f:
                if "state: Play" in f.read():
                    break
        except FileNotFoundError:
            pass
        time.sleep(0.1)
    time.sleep(10)
    result = smaps_split(proc.pid) if proc.poll() is None else None
    proc.terminate()
    proc.wait()
    return result


def make_save(binary, work):
    save = tempfile.mkdtemp(dir=work)
    subprocess.run([binary, "--assets", os.path.join(ROOT, "assets"), "--data-dir", save, "--headless", "--autoplay",
                    "--levels", "11", "--seed", "1"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   check=True, timeout=600)
    os.remove(os.path.join(save, "crowdbus.log"))
    return save


def fmt(values, digits=1):
    values = [v for v in values if v is not None]
    if not values:
        return "n/a"
    return f"{statistics.median(values):.{digits}f}"


def fmt_split(results):
    splits = [x[2] for x in results if x[2] is not None]
    if not splits:
        return ""
    parts = [statistics.median(part) for part in zip(*splits)]
    return ("; a frame's mean ms: input {:.2f}, game {:.2f}, draw {:.2f}, swap {:.2f}").format(*parts)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", action="append", help="crowdbus executable (repeatable)")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--cores", default="13,14")
    parser.add_argument("--views", default="level1,fullbus,start,memory")
    args = parser.parse_args()
    binaries = args.binary or [os.path.join(ROOT, "build", "release", "crowdbus")]
    views = args.views.split(",")
    work = tempfile.mkdtemp(prefix="crowdbus-gl-fps-")
    display = Xvfb()
    try:
        save = make_save(binaries[0], work) if "fullbus" in views else None
        results = {b: {v: [] for v in views} for b in binaries}
        for run in range(args.runs):
            for b in binaries:
                r = results[b]
                if "level1" in views:
                    r["level1"].append(level1(b, args.cores, display.number, work))
                if "fullbus" in views:
                    r["fullbus"].append(fullbus(b, args.cores, display.number, work, save))
                if "start" in views:
                    r["start"].append(start(b, args.cores, work))
                if "memory" in views:
                    r["memory"].append(memory(b, args.cores, display.number, work))
                print(f"run {run + 1}/{args.runs} {b}: " +
                      ", ".join(f"{v}={r[v][-1]}" for v in views), file=sys.stderr, flush=True)
        for b in binaries:
            r = results[b]
            print(f"{b} (medians of {args.runs}):")
            if "level1" in views:
                ok = [x for x in r["level1"] if x]
                print(f"  level 1 playing: median second {fmt([x[0] for x in ok])} fps, "
                      f"slowest second {fmt([x[1] for x in ok])} fps{fmt_split(ok)}")
            if "fullbus" in views:
                ok = [x for x in r["fullbus"] if x]
                print(f"  full bus (178 aboard): median second {fmt([x[0] for x in ok])} fps, "
                      f"slowest second {fmt([x[1] for x in ok])} fps{fmt_split(ok)}")
            if "start" in views:
                print(f"  start to first frame (offscreen): {fmt(r['start'])} ms")
            if "memory" in views:
                ok = [x for x in r["memory"] if x]
                print(f"  resident, level 1: own heap + anonymous {fmt([x[0] / 1024 for x in ok])} MB, "
                      f"mapped files (driver, libraries) {fmt([x[1] / 1024 for x in ok])} MB")
    finally:
        display.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
