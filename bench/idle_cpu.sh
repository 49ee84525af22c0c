#!/bin/sh
# Idle processor use: starts the program in a detached tmux pane, lets it wait for a key for a few
# seconds, and prints the processor time it used meanwhile (it should be about 0).
set -eu
binary=${1:-build/quillon}
seconds=${2:-5}
socket=quillon-idle-$$
tmux -L "$socket" new-session -d -x 80 -y 25 "$binary"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true' EXIT
sleep 1
pid=$(tmux -L "$socket" list-panes -F '#{pane_pid}')
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
before=$(ticks)
sleep "$seconds"
after=$(ticks)
hz=$(getconf CLK_TCK)
echo "idle for ${seconds} s: $((after - before)) clock ticks of processor time (1 tick = 1/${hz} s)"
