#!/usr/bin/env bash
# The load test: a board of PLAYERS (default 1,000,000) seeded straight into a
# throw-away cluster, then wrk reads it (top 10, around a player, a player's
# rank, in turn) at 256 and 1,024 connections through 1, 2 and 4 server
# processes sharing one port (SO_REUSEPORT), beside pgbench -S on the same
# cluster in the same run.
#   bench/server/load.sh            (DURATION=15 seconds a run, PLAYERS=1000000)
# Needs the default build, wrk and pgbench (scripts/bootstrap.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/../.."
duration=${DURATION:-15}
players=${PLAYERS:-1000000}
work=$(mktemp -d)
chmod 755 "$work"
as=()
if [[ $(id -u) -eq 0 ]]; then as=(setpriv --reuid=nobody --regid=nogroup --clear-groups --); fi
pg=$work/pg
# Shared buffers that hold the board, its players and pgbench's table, as a
# database server would be set up (PostgreSQL's default is 128 MB).
conninfo=$(PG_OPTIONS="-c shared_buffers=2GB" bash scripts/pg-cluster.sh start "$pg" 55470)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  bash scripts/pg-cluster.sh stop "$pg" || true
  rm -rf "$work"
}
trap cleanup EXIT
psql() { command psql "$conninfo" -X -q -v ON_ERROR_STOP=1 "$@"; }
port=$((20000 + RANDOM % 20000))

start_servers() {  # count
  pids=()
  for _ in $(seq "$1"); do
    "${as[@]}" build/server/keoburst-server --port "$port" --reuse-port --database "$conninfo" \
      --threads 1100 --store-connections $((64 / $1)) --read-connections $((4 / $1 > 0 ? 4 / $1 : 1)) \
      --address-rate 100000000 --address-burst 100000000 \
      --replay-workers 1 >/dev/null 2>&1 &
    pids+=($!)
  done
  until curl -sf "http://127.0.0.1:$port/healthz" >/dev/null; do sleep 0.2; done
}
stop_servers() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  pids=()
}

# The schema (the server's own migrations), then the board.
start_servers 1
stop_servers
t0=$(date +%s.%N)
psql -v players="$players" -f bench/server/seed.sql >/dev/null
seconds=$(echo "$(date +%s.%N) - $t0" | bc | cut -c1-5)
echo "load: seeded $players entries in $seconds s; board rows $(psql -t -A -c "SELECT count(*) FROM board_entries"), \
table and indexes $(psql -t -A -c "SELECT pg_size_pretty(pg_total_relation_size('board_entries'))"), \
score counts $(psql -t -A -c "SELECT count(*) FROM board_score_counts")"

# pgbench -S (select-only) on the same cluster, as many clients as the servers' store connections.
psql -c "CREATE DATABASE bench" >/dev/null
bconn=${conninfo/dbname=postgres/dbname=bench}
pgbench -q -i -s 10 "$bconn" >/dev/null 2>&1
# pgbench -S varies by 10 to 20 % from run to run here: run twice, and
# compare with the better run (the stricter comparison).
pgbench_run() { pgbench -S -n -c 64 -j 8 -T "$duration" "$bconn" 2>/dev/null | sed -n 's/^tps = \([0-9.]*\).*/\1/p' | head -1; }
pgbench_tps=$(pgbench_run)
again=$(pgbench_run)
echo "load: pgbench -S, 64 clients: $pgbench_tps and $again transactions/s"
pgbench_tps=$(echo "if ($again > $pgbench_tps) $again else $pgbench_tps" | bc)

# A player's exact rank alone, one process, 64 connections.
start_servers 1
out=$(PLAYERS=$players READS=rank wrk -t 8 -c 64 -d "${duration}s" --timeout 5s --latency -s bench/server/reads.lua \
  "http://127.0.0.1:$port" 2>&1)
echo "load: ranks alone, 1 process, 64 connections: $(sed -n 's/^Requests\/sec: *\([0-9.]*\)/\1/p' <<<"$out")/s," \
  "p50 $(awk '$1 == "50%" {print $2}' <<<"$out"), p99 $(awk '$1 == "99%" {print $2}' <<<"$out")"
stop_servers

echo "| processes | connections | reads/s | p50 | p99 | of pgbench -S |"
echo "|---|---|---|---|---|---|"
for n in 1 2 4; do
  start_servers "$n"
  for c in 256 1024; do
    out=$(PLAYERS=$players wrk -t 8 -c "$c" -d "${duration}s" --timeout 5s --latency -s bench/server/reads.lua \
      "http://127.0.0.1:$port" 2>&1)
    rps=$(sed -n 's/^Requests\/sec: *\([0-9.]*\)/\1/p' <<<"$out")
    p50=$(awk '$1 == "50%" {print $2}' <<<"$out")
    p99=$(awk '$1 == "99%" {print $2}' <<<"$out")
    errors=$(sed -n 's/.*Non-2xx or 3xx responses: *\([0-9]*\)/\1/p' <<<"$out")
    ratio=$(echo "scale=1; 100 * $rps / $pgbench_tps" | bc)%
    echo "| $n | $c | ${rps%.*} | $p50 | $p99 | $ratio |${errors:+ ($errors not 200)}"
  done
  stop_servers
done
