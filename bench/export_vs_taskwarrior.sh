#!/bin/sh
# Whole runs, side by side with hyperfine: Quillon's text export of 32,767 tasks sorted by ABC,
# priority and due date, against Taskwarrior listing the same tasks sorted by priority and due.
# Also the peak memory of the Quillon run. Usage: bench/export_vs_taskwarrior.sh [build-dir]
set -eu
build=${1:-build}
quillon=$(cd "$build" && pwd)/quillon
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

/usr/bin/python3 - <<'PY'
import json, random
random.seed(7)
abc = ["", "A", "B", "C"]
tw = {"": None, "A": "H", "B": "M", "C": "L"}
rows, tasks = ["Level,Description,ABC,Priority,Due"], []
for i in range(32767):
    a = random.choice(abc)
    m, d = random.randint(1, 12), random.randint(1, 28)
    desc = "Task %05d of the long plan here" % i
    rows.append("1,%s,%s,%d,2027-%02d-%02d" % (desc, a, random.randint(0, 255), m, d))
    t = {"description": desc, "status": "pending", "entry": "20261201T100000Z",
         "due": "2027%02d%02dT120000Z" % (m, d), "uuid": "00000000-0000-4000-8000-%012d" % i}
    if tw[a]:
        t["priority"] = tw[a]
    tasks.append(t)
open("plan.csv", "w").write("\n".join(rows) + "\n")
open("tw.json", "w").write(json.dumps(tasks))
PY
"$quillon" --import csv plan.csv --output PLAN.QLN

printf 'data.location=%s/taskdata\nconfirmation=off\nverbose=nothing\ngc=off\n' "$work" > taskrc
export TASKRC="$work/taskrc"
task import tw.json >/dev/null 2>&1

hyperfine --warmup 2 --runs 10 --export-markdown result.md \
  -n quillon "$quillon --export txt --sort abc,priority,due PLAN.QLN > out.txt" \
  -n taskwarrior "task rc.report.list.sort=priority-,due+ rc.defaultwidth=200 list > tw.txt"
cat result.md
/usr/bin/time -f 'quillon peak memory: %M KiB' "$quillon" --export txt --sort abc,priority,due PLAN.QLN > /dev/null
