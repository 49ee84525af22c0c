#!/bin/sh
# A flood of typed keys: 70 KB of a task list (words, each sixth followed by Ctrl+Down) written
# into a detached tmux pane at once, as a paste without bracketed paste is. Prints how long the
# program took to show the flood's last word and the processor time it used, per key too.
set -eu
binary=$(realpath "${1:-build/quillon}")
socket=quillon-flood-$$
dir=$(mktemp -d)
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$dir"' EXIT
python3 - "$dir/flood" <<'PY'
import sys
words = ["plan", "budget", "Anna", "review", "call", "ship", "notes"]
out, keys, i = "", 0, 0
while len(out) < 70 * 1024:
    out += words[i % 7] + ("\x1b[1;5B" if i % 6 == 5 else " ")
    keys += len(words[i % 7]) + 1
    i += 1
open(sys.argv[1], "w").write(out + "FLOOD-END")
open(sys.argv[1] + ".keys", "w").write(str(keys + 9))
PY
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -c "$dir" "$binary"
tmux -L "$socket" set -s escape-time 10
until tmux -L "$socket" capture-pane -p | grep -q Description; do sleep 0.05; done
pid=$(tmux -L "$socket" list-panes -F '#{pane_pid}')
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
tmux -L "$socket" load-buffer -b flood "$dir/flood"
before=$(ticks)
start=$(date +%s%N)
tmux -L "$socket" paste-buffer -b flood -d -r
until tmux -L "$socket" capture-pane -p | grep -q FLOOD-END; do sleep 0.01; done
end=$(date +%s%N)
after=$(ticks)
keys=$(cat "$dir/flood.keys")
hz=$(getconf CLK_TCK)
cpu_us=$(( (after - before) * 1000000 / hz ))
echo "$keys keys: shown after $(( (end - start) / 1000000 )) ms," \
     "$(( cpu_us / 1000 )) ms of processor time, $(( cpu_us * 1000 / keys )) ns a key"
