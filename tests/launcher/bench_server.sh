#!/usr/bin/env bash
# Load figures for the launcher's page server: requests per second for the liveness route and
# for the page, with 8 and 64 connections. Needs `wrk` (apt-get install wrk) and a free port
# 18519. Usage: tests/launcher/bench_server.sh [launcher] [seconds per run]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
LAUNCHER="${1:-$ROOT/dist/zorvane}"
SECONDS_PER_RUN="${2:-10}"
ADDRESS=http://127.0.0.1:18519

command -v wrk >/dev/null || { echo "wrk is not installed (apt-get install wrk)" >&2; exit 2; }
if curl -s -o /dev/null --max-time 1 "$ADDRESS/zorv-ping"; then
  echo "port 18519 is already served; stop that copy first" >&2
  exit 2
fi

# No browser on the search path: the launcher keeps serving until it is stopped.
env -i PATH=/nonexistent HOME="$(mktemp -d)" "$LAUNCHER" >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  curl -s -o /dev/null --max-time 1 "$ADDRESS/zorv-ping" && break
  sleep 0.1
done

echo "launcher: $LAUNCHER, ${SECONDS_PER_RUN}s per run, $(nproc) cores"
for route in /zorv-ping /; do
  for connections in 8 64; do
    figures=$(wrk -t2 -c"$connections" -d"${SECONDS_PER_RUN}s" "$ADDRESS$route" |
      awk '/Requests\/sec/ {rps=$2} /Transfer\/sec/ {tps=$2} /Socket errors/ {err=$0}
           END {printf "%10s req/s  %10s/s  %s", rps, tps, err}')
    printf '%-11s %3d connections: %s\n' "$route" "$connections" "$figures"
  done
done

# A thousand connections that send nothing: what they cost and whether the server still answers.
idle=()
for _ in $(seq 1000); do
  exec {fd}<>/dev/tcp/127.0.0.1/18519
  idle+=("$fd")
done
sleep 1
answer=$(curl -s -o /dev/null --max-time 20 -w '%{http_code} in %{time_total}s' "$ADDRESS/zorv-ping" || true)
echo "1000 idle connections: $(ls "/proc/$server/task" | wc -l) threads in the launcher; /zorv-ping: $answer"
sleep 11
threads=$(ls "/proc/$server/task" | wc -l)
open=0
for fd in "${idle[@]}"; do
  # A closed connection reads end-of-file at once; an open one times out (status above 128).
  status=0
  read -r -t 0.01 -u "$fd" _ 2>/dev/null || status=$?
  if ((status > 128)); then open=$((open + 1)); fi
  exec {fd}<&-
done
echo "12 s later: $open of them still open, $threads threads in the launcher"
