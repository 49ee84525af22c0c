#!/usr/bin/env python3
"""Plays random key-and-mouse scripts, many with a mouse button left pressed, through the
program and reports the runs that hung (ran out of their time) or that a sanitizer reported.

    scripts/random_input.py [--runs N] [--seed S] [--jobs J] [--timeout SECONDS] [BINARY]

BINARY defaults to build-asan/quillon. Each run plays its script headless in a fresh temporary
directory and must end by itself within the timeout. Printing is left out of the keys, so that
no run reaches a printer. Exit status 1 when any run hung or was reported."""

import argparse
import os
import random
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

KEYS = (["Up", "Down", "Left", "Right", "Enter", "Esc", "Tab", "S-Tab", "Home", "End", "PgUp",
         "PgDn", "BSpace", "Del", "Ins", "C-Home", "C-End", "S-Up", "S-Down", "M-Left", "M-Right",
         "C-Down", "C-Ins", "C-Del", "C-Left", "C-Right", "F1", "F2", "F4", "F5", "F6", "F7", "F9",
         "F10", "S-F1", "S-F4", "S-F5", "S-F7", "C-F1", "C-F2", "C-F4", "C-F5", "C-F7", "C-F9",
         "C-KP-", "C-KP+", "Alt", "M-Esc", "M-Enter"] +
        ["M-" + c for c in "abcdeghijklmnoqrstuvwxyz0123456789"] +
        list("abcxyz019 .-"))
SANITIZER_MARKS = ("AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer",
                   "runtime error:")


def token(rng):
    roll = rng.random()
    if roll < 0.55:
        return rng.choice(KEYS)
    if roll < 0.60:
        return '"' + "".join(rng.choice("abc xyz123") for _ in range(rng.randint(1, 6))) + '"'
    if roll < 0.62:
        return "wait:1"
    row, col = rng.randint(0, 24), rng.randint(0, 79)
    return rng.choice(["down", "up", "move", "click", "dclick", "down", "move"]) + f":{row},{col}"


def script(rng):
    tokens = [token(rng) for _ in range(rng.randint(3, 40))]
    # Half of the scripts end, or go on, with a press that is never released.
    if rng.random() < 0.5:
        tokens.insert(rng.randint(0, len(tokens)), f"down:{rng.randint(0, 24)},{rng.randint(0, 79)}")
    return " ".join(tokens) + "\n"


def run_one(binary, text, timeout):
    with tempfile.TemporaryDirectory(prefix="quillon-random-") as work:
        path = os.path.join(work, "keys.txt")
        with open(path, "w") as f:
            f.write(text)
        env = dict(os.environ, PATH="/usr/bin:/bin", XDG_CONFIG_HOME=os.path.join(work, "config"))
        try:
            done = subprocess.run([binary, "--script", path, "--dump", os.path.join(work, "d")],
                                  cwd=work, env=env, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                  timeout=timeout)
        except subprocess.TimeoutExpired:
            return "hang", ""
        err = done.stderr.decode("utf-8", "replace")
        if any(mark in err for mark in SANITIZER_MARKS):
            return "report", err
        return "ok", ""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary", nargs="?", default="build-asan/quillon")
    parser.add_argument("--runs", type=int, default=3000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--timeout", type=float, default=20.0)
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    rng = random.Random(args.seed)
    scripts = [script(rng) for _ in range(args.runs)]
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        results = list(pool.map(lambda s: run_one(binary, s, args.timeout), scripts))
    hangs = [s for s, (kind, _) in zip(scripts, results) if kind == "hang"]
    reports = [(s, e) for s, (kind, e) in zip(scripts, results) if kind == "report"]
    for s in hangs:
        print("hang:", s.strip())
    for s, e in reports:
        print("report:", s.strip())
        print(e)
    print(f"runs {len(scripts)}, hangs {len(hangs)}, reports {len(reports)} (seed {args.seed})")
    return 1 if hangs or reports else 0


if __name__ == "__main__":
    sys.exit(main())
