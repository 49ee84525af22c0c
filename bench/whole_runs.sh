#!/bin/sh
# Whole runs of the program on 32,767 tasks, side by side with hyperfine, with the ratios printed:
#   the text export sorted by ABC, due date and description against Taskwarrior's list sorted by
#   priority, due and description on the same tasks; the PDF export against the text export; the
#   iCalendar export against the CSV export; a one-task start against /bin/true; and the peak
#   memory of every whole run, including inputs beyond the task limit, which are refused.
# Usage: bench/whole_runs.sh [build-dir] [runs]
set -eu
build=${1:-build}
runs=${2:-10}
quillon=$(cd "$build" && pwd)/quillon
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

/usr/bin/python3 - <<'PY'
import json, random
random.seed(7)
abc = ["", "A", "B", "C"]
tw = {"": None, "A": "H", "B": "M", "C": "L"}

def plan(count, name):
    rows, tasks = ["Level,Description,ABC,Priority,Due"], []
    for i in range(count):
        a = random.choice(abc)
        m, d = random.randint(1, 12), random.randint(1, 28)
        desc = "Task %05d of the long plan here" % (count - i)
        rows.append("1,%s,%s,%d,2027-%02d-%02d" % (desc, a, random.randint(0, 255), m, d))
        t = {"description": desc, "status": "pending", "entry": "20261201T100000Z",
             "due": "2027%02d%02dT120000Z" % (m, d), "uuid": "00000000-0000-4000-8000-%012d" % i}
        if tw[a]:
            t["priority"] = tw[a]
        tasks.append(t)
    open(name + ".csv", "w").write("\n".join(rows) + "\n")
    open(name + "-tw.json", "w").write(json.dumps(tasks))

plan(32767, "plan")
plan(1, "one")
# Beyond the task limit: many more tasks than a task file holds, each with a long text.
long = "x" * 200
with open("huge.csv", "w") as f:
    f.write("Level,Description,Assigned To\n")
    for i in range(200000):
        f.write("1,%s %d,%s\n" % (long, i, long[:30]))
with open("huge-tw.json", "w") as f:
    f.write("[")
    for i in range(200000):
        f.write("%s{\"description\":\"%s %d\",\"status\":\"pending\",\"uuid\":\"u%d\","
                "\"entry\":\"20261201T100000Z\",\"project\":\"P%d\"}" % ("," if i else "", long, i, i, i % 50))
    f.write("]")
PY
"$quillon" --import csv plan.csv --output PLAN.QLN
"$quillon" --import csv one.csv --output ONE.QLN
"$quillon" --export json PLAN.QLN > plan.json
/usr/bin/python3 - <<'PY'
import json
doc = json.load(open("plan.json"))
doc["tasks"] = doc["tasks"] * 8
json.dump(doc, open("huge.json", "w"), indent=1)
PY
printf 'F8\n' > save.keys
: > empty.keys

printf 'data.location=%s/taskdata\nconfirmation=off\nverbose=nothing\ngc=off\nhooks=off\n' "$work" > taskrc
export TASKRC="$work/taskrc"
task import plan-tw.json >/dev/null 2>&1

# The median of a hyperfine run, in seconds.
pair() {  # name-a command-a name-b command-b
    hyperfine -N --warmup 2 --runs "$runs" --export-json pair.json -n "$1" "$2" -n "$3" "$4" \
        >/dev/null 2>&1 || hyperfine --warmup 2 --runs "$runs" --export-json pair.json \
        -n "$1" "$2" -n "$3" "$4" >/dev/null
    /usr/bin/python3 - "$1" "$3" <<'PY'
import json, sys
r = json.load(open("pair.json"))["results"]
a, b = r[0]["median"], r[1]["median"]
print("%-44s %9.1f ms  %-40s %9.1f ms  ratio %6.2f (%.1fx the other way)" % (sys.argv[1], a * 1000, sys.argv[2], b * 1000, a / b, b / a))
PY
}

echo "== time (medians of $runs runs)"
pair "quillon --export txt --sort abc,due,desc" \
     "sh -c '$quillon --export txt --sort abc,due,description PLAN.QLN > out.txt'" \
     "task list (priority, due, description)" \
     "sh -c 'task rc.report.list.sort=priority-,due+,description+ rc.defaultwidth=200 list > tw.txt'"
pair "quillon --export pdf" "sh -c '$quillon --export pdf PLAN.QLN > out.pdf'" \
     "quillon --export txt" "sh -c '$quillon --export txt PLAN.QLN > out.txt'"
pair "quillon --export ics" "sh -c '$quillon --export ics PLAN.QLN > out.ics'" \
     "quillon --export csv" "sh -c '$quillon --export csv PLAN.QLN > out.csv'"
pair "quillon start, one task, empty script" \
     "$quillon --script empty.keys --dump /dev/null ONE.QLN" "/bin/true" "/bin/true"
pair "quillon start, one task, --export txt" "$quillon --export txt ONE.QLN" "/bin/true" "/bin/true"

echo "== peak memory (KiB, /usr/bin/time %M)"
peak() {  # name command...
    name=$1
    shift
    kib=$(/usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1)
    printf '%-44s %8s KiB' "$name" "$kib"
    if [ -n "${aim:-}" ]; then printf '  (aim at most %s KiB)' "$aim"; fi
    printf '\n'
}
aim=16384
cp PLAN.QLN SAVE.QLN
peak "open, save (F8), leave" "$quillon" --script save.keys --dump /dev/null SAVE.QLN
for format in txt pdf csv json ics; do
    peak "export $format" "$quillon" --export "$format" PLAN.QLN
done
rm -f imported.QLN
peak "import csv" "$quillon" --import csv plan.csv --output imported.QLN
rm -f imported.QLN
peak "import json" "$quillon" --import json plan.json --output imported.QLN
rm -f imported.QLN
peak "import taskwarrior" "$quillon" --import taskwarrior plan-tw.json --output imported.QLN
rm -f imported.QLN
aim=
peak "taskwarrior export (for comparison)" task export
for input in huge.csv:csv huge.json:json huge-tw.json:taskwarrior; do
    file=${input%%:*}
    size=$(($(stat -c %s "$file") / 1024))
    aim=$((size + 16384))
    peak "refuse $file (input $size KiB)" "$quillon" --import "${input#*:}" "$file" --output refused.QLN
done
