#!/bin/bash
# Whole sync runs against a Radicale on 127.0.0.1: the first sync of N tasks (every task sent),
# a copy made from the server, and a sync with nothing to do. Each run is timed once: a first
# sync cannot be repeated on the same server. Usage: bench/sync_radicale.sh [build-dir] [N]
set -eu
build=${1:-build}
count=${2:-1000}
quillon=$(cd "$build" && pwd)/quillon
work=$(mktemp -d)
cd "$work"
port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
server=""
trap '[ -n "$server" ] && kill "$server"; rm -rf "$work"' EXIT

mkdir home
printf 'alice:secret\n' > users
printf 'machine 127.0.0.1 login alice password secret\n' > home/.netrc
chmod 600 home/.netrc
cat > radicale.conf <<CONF
[server]
hosts = 127.0.0.1:$port
max_content_length = 1000000000
[auth]
type = htpasswd
htpasswd_filename = $work/users
htpasswd_encryption = plain
[rights]
type = owner_only
[storage]
filesystem_folder = $work/collections
[logging]
level = warning
CONF
/usr/bin/python3 -m radicale --config radicale.conf > radicale.log 2>&1 &
server=$!

/usr/bin/python3 - "$count" > plan.csv <<'PY'
import sys
print("Level,Description,Due,ABC,Allow,Completed")
for i in range(int(sys.argv[1])):
    print(f"{1 if i % 10 == 0 else 2},Task number {i},2027-0{1 + i % 9}-1{i % 9},{'ABC'[i % 3]},{i % 7},{i % 3}")
PY
"$quillon" --import csv plan.csv --output PLAN.QLN
# Ready when it takes a connection: a bounded number of tries.
for _ in $(seq 200); do
  /usr/bin/python3 -c "import socket; socket.create_connection(('127.0.0.1', $port))" 2>/dev/null && break
done
export HOME=$work/home
url=http://127.0.0.1:$port/alice/plan/
/usr/bin/time -f "first sync of $count tasks: %e s" "$quillon" --sync "$url" PLAN.QLN
/usr/bin/time -f "copy of $count tasks made from the server: %e s" "$quillon" --sync "$url" COPY.QLN
/usr/bin/time -f "sync of $count tasks with no change: %e s" "$quillon" --sync "$url" PLAN.QLN
