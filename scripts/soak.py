#!/usr/bin/env python3
"""Soak run: plays thousands of random key and mouse scripts through a quillon binary.

Each run gets a fresh temporary directory, a timeout, a display adapter, and sometimes a task
file made from a small CSV with --import; half of the scripts hold a mouse button down and never
release it. A run that crashes, hangs, exits non-zero or writes a sanitizer report
is kept under the output directory (script, stderr, the task file it started with).

    scripts/soak.py [--binary build-asan/quillon] [--runs 2000] [--jobs 6] [--seed N] [--out DIR]
"""

import argparse
import concurrent.futures
import os
import random
import shutil
import subprocess
import sys
import tempfile

FUNCTION_KEYS = [f"F{n}" for n in range(1, 13)]
PLAIN_KEYS = ["Enter", "Esc", "Tab", "BSpace", "Space", "Up", "Down", "Left", "Right", "Home",
              "End", "PgUp", "PgDn", "Ins", "Del", "KP+", "KP-", "KP*", "KP5", "KPEnter"]
LETTERS = list("abcdefghijklmnopqrstuvwxyz0123456789-=[];',./`\\")
CTRL_EXTRA = ["C-KP+", "C-KP-", "C-Ins", "C-Del", "C-Home", "C-End", "C-Down", "C-Up",
              "C-Left", "C-Right", "C-PgUp", "C-PgDn", "S-Tab", "S-Up", "S-Down", "M-Right",
              "M-Left", "M-BSpace", "Alt"]
WORDS = ["Report", "Call Bob", "x", "", "Plan the garden", "A" * 70, "12", "3-15-26",
         "1-1-80", "12-31-79", "2-29-24", "2-30-25", "13-40-99", "0-0-0", "9:30", "25:99",
         "*.QLN", "JOBS", "NEW.QLN", "sub/dir/x.qln", "..", "/", "C:", "lpt1:", "out.txt",
         "\\\\", "\\\"", "?", "~", "%s%n", "2079", "1980", "99999"]
MOD_PREFIXES = ["", "S-", "C-", "M-", "C-S-", "M-S-", "C-M-"]

TIMEOUT = shutil.which("timeout") or "/usr/bin/timeout"

CSVS = [
    "Task,Level,Master\nPlan,1,\nBuy seeds,2,1\nDig,2,1\nCall Bob,1,\n",
    "Task,Level,Master\nOne,1,\n",
    "Task,Level,Master\nTop,1,\nMid,2,1\nLow,3,2\nLower,4,3\nBack,1,\nSide,2,5\n",
]


def key(rng):
    r = rng.random()
    if r < 0.30:
        return rng.choice(MOD_PREFIXES[:4]) + rng.choice(FUNCTION_KEYS)
    if r < 0.55:
        return rng.choice(PLAIN_KEYS + PLAIN_KEYS[:4] * 3)
    if r < 0.70:
        return rng.choice(MOD_PREFIXES[1:]) + rng.choice(LETTERS[:26])
    if r < 0.80:
        return rng.choice(CTRL_EXTRA)
    if r < 0.88:
        return rng.choice(MOD_PREFIXES[1:]) + rng.choice(PLAIN_KEYS)
    return rng.choice(LETTERS + [c.upper() for c in "abcxyz"])


def text(rng):
    if rng.random() < 0.6:
        word = rng.choice(WORDS)
    else:
        word = "".join(rng.choice("abcXYZ0123456789 -:/.*") for _ in range(rng.randint(1, 20)))
    return '"' + word.replace("\\", "\\\\").replace('"', '\\"') + '"'


def mouse(rng, state):
    row, col = rng.randint(0, 31), rng.randint(0, 81)
    r = rng.random()
    if r < 0.45:
        return f"click:{row},{col}"
    if r < 0.6:
        return f"dclick:{row},{col}"
    if r < 0.75:
        state["down"] = True
        return f"down:{row},{col}"
    if r < 0.9:
        return f"move:{row},{col}"
    state["down"] = False
    return f"up:{row},{col}"


def script(rng):
    tokens, state = [], {"down": False}
    for _ in range(rng.randint(5, 120)):
        r = rng.random()
        if r < 0.62:
            tokens.append(key(rng))
        elif r < 0.77:
            tokens.append(text(rng))
        elif r < 0.93:
            tokens.append(mouse(rng, state))
        else:
            tokens.append(rng.choice(["wait:0.1", "wait:1", "wait:11", "wait:0.6", "wait:60"]))
    # Half of the scripts hold a button down somewhere and never let it go: the keys after it
    # must still be read, and the run must still end.
    if rng.random() < 0.5:
        held = f"down:{rng.randint(0, 24)},{rng.randint(0, 79)}"
        tokens.insert(rng.randint(0, len(tokens)), held)
    return "\n".join(tokens) + "\n"


def make_taskfiles(binary, where):
    files = []
    for n, csv in enumerate(CSVS):
        src = os.path.join(where, f"t{n}.csv")
        with open(src, "w") as f:
            f.write(csv)
        out = os.path.join(where, f"T{n}.QLN")
        done = subprocess.run([binary, "--import", "csv", src, "--output", out],
                              capture_output=True, timeout=30)
        if done.returncode == 0 and os.path.exists(out):
            files.append(out)
        else:
            print(f"import of {src} failed: {done.stderr.decode(errors='replace')}",
                  file=sys.stderr)
    return files


def bad(stderr, rc):
    if "no key for" in stderr:
        return None  # a modifier the keyboard has no code for: the script is refused, as meant
    if rc in (124, 137, -9):
        return "hang"
    if "Sanitizer" in stderr or "runtime error:" in stderr:
        return "sanitizer"
    if rc < 0 or rc > 128:
        return f"signal-{rc}"
    if rc != 0:
        return f"exit-{rc}"
    return None


def one(args, binary, taskfiles, seed):
    rng = random.Random(seed)
    text_ = script(rng)
    adapter = rng.choice(["vga"] * 6 + ["ega", "cga", "mono", "hercules", "mcga"])
    with tempfile.TemporaryDirectory(prefix="soak") as work:
        path = os.path.join(work, "s.keys")
        with open(path, "w") as f:
            f.write(text_)
        cmd = [TIMEOUT, "-k", "2", str(args.timeout), binary, "--script", path, "--dump",
               os.path.join(work, "d.txt"), "--adapter", adapter]
        task = None
        if taskfiles and rng.random() < 0.5:
            task = rng.choice(taskfiles)
            shutil.copy(task, work)
            cmd.append(os.path.basename(task))
        # An empty PATH: no run finds a print spooler, so nothing reaches a printer.
        env = dict(os.environ, PATH=work, HOME=work, XDG_CONFIG_HOME=os.path.join(work, ".config"),
                   ASAN_OPTIONS="detect_leaks=1:abort_on_error=0",
                   UBSAN_OPTIONS="print_stacktrace=1")
        done = subprocess.run(cmd, cwd=work, capture_output=True, env=env)
        stderr = done.stderr.decode(errors="replace")
        kind = bad(stderr, done.returncode)
        if kind is None:
            return None
        keep = os.path.join(args.out, f"{kind}-{seed}")
        os.makedirs(keep, exist_ok=True)
        with open(os.path.join(keep, "s.keys"), "w") as f:
            f.write(text_)
        with open(os.path.join(keep, "stderr"), "w") as f:
            f.write(stderr)
        with open(os.path.join(keep, "cmd"), "w") as f:
            f.write(" ".join(cmd[3:]) + "\n")
        if task:
            shutil.copy(task, keep)
        return kind, seed


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--binary", default="build-asan/quillon")
    p.add_argument("--runs", type=int, default=2000)
    p.add_argument("--jobs", type=int, default=6)
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--timeout", type=int, default=10)
    p.add_argument("--out", default="soak-out")
    args = p.parse_args()
    binary = os.path.abspath(args.binary)
    os.makedirs(args.out, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="soakfiles") as files:
        taskfiles = make_taskfiles(binary, files)
        faults = {}
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            seeds = range(args.seed, args.seed + args.runs)
            for result in pool.map(lambda s: one(args, binary, taskfiles, s), seeds):
                if result:
                    faults.setdefault(result[0], []).append(result[1])
                    print(f"{result[0]} seed {result[1]}", flush=True)
    print(f"{args.runs} runs, {sum(len(v) for v in faults.values())} faulty: "
          + ", ".join(f"{k} x{len(v)}" for k, v in sorted(faults.items())))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
