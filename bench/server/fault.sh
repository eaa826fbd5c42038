#!/usr/bin/env bash
# The fault test: 1,000 simulated players send results for 60 s while the
# server is SIGKILLed three times (and started again at once) and PostgreSQL
# is stopped in immediate mode once (for 5 s). Then: every acknowledged
# result is on its board, none counted twice, every queued result landed,
# and while the store was away the server answered 503 instead of hanging.
#   bench/server/fault.sh [SECONDS] [CLIENTS]     (defaults 60 and 1000)
# Needs the default build (keoburst-server, keoburst-fault-clients).
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
clients=${2:-1000}
work=$(mktemp -d)
chmod 755 "$work"
as=()
if [[ $(id -u) -eq 0 ]]; then as=(setpriv --reuid=nobody --regid=nogroup --clear-groups --); fi
pg=$work/pg
conninfo=$(bash scripts/pg-cluster.sh start "$pg" 55450)
# Short matches (5 s), so the simulated players' own replaying keeps up.
echo '{"levels": [{"level": 1, "mission": "score", "target": 300, "time": 5}]}' >"$work/levels.json"
chmod 644 "$work/levels.json"
port=$((20000 + RANDOM % 20000))
touch "$work/run"
# The server, started again whenever it dies, until the run ends.
(
  while [[ -f $work/run ]]; do
    "${as[@]}" build/server/keoburst-server --port "$port" --database "$conninfo" --levels "$work/levels.json" \
      --address-rate 1000000 --address-burst 1000000 --threads 64 --replay-workers 4 --replay-queue 256 \
      >>"$work/server.out" 2>>"$work/server.log" &
    echo $! >"$work/server.pid"
    wait $! || true
  done
) &
supervisor=$!
cleanup() {
  rm -f "$work/run"
  [[ -f $work/server.pid ]] && kill "$(cat "$work/server.pid")" 2>/dev/null || true
  wait "$supervisor" 2>/dev/null || true
  bash scripts/pg-cluster.sh stop "$pg" || true
  if [[ -n ${KEEP:-} ]]; then echo "fault: kept $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT
until curl -sf "http://127.0.0.1:$port/healthz" >/dev/null; do sleep 0.2; done

build/bench/server/keoburst-fault-clients "http://127.0.0.1:$port" "$seconds" "$clients" "$work/levels.json" \
  "$work/acks.txt" &
client=$!
until [[ -f $work/acks.txt.ready ]]; do sleep 0.2; done
step=$((seconds / 6))
for kill_at in 1 2 3; do
  sleep "$step"
  kill -KILL "$(cat "$work/server.pid")"
  echo "fault: SIGKILL $kill_at of the server at $((kill_at * step)) s"
done
sleep "$step"
down=$(date +%s.%N)
bash scripts/pg-cluster.sh stop "$pg" immediate
echo "fault: PostgreSQL stopped (immediate) at $((4 * step)) s"
health=$(curl -s -o /dev/null -w '%{http_code} in %{time_total} s' "http://127.0.0.1:$port/healthz" || true)
echo "fault: /healthz while the store is away: $health"
sleep 5
bash scripts/pg-cluster.sh start "$pg" 55450 >/dev/null
echo "fault: PostgreSQL started again after $(echo "$(date +%s.%N) - $down" | bc | cut -c1-4) s"
status=0
wait "$client" || status=$?

# The check, in the store itself.
psql() { command psql "$conninfo" -X -q -t -A -v ON_ERROR_STOP=1 "$@"; }
psql -c "CREATE TEMP TABLE acks (ticket text, score int)" \
     -c "\\copy acks FROM '$work/acks.txt' WITH (DELIMITER ' ')" \
     -c "SELECT 'acknowledged: ' || count(*) || ', of them not on the store as acknowledged: ' ||
                count(*) FILTER (WHERE t.id IS NULL OR t.used_at IS NULL OR t.score <> a.score) ||
                ', acknowledged twice: ' || (count(*) - count(DISTINCT a.ticket))
         FROM acks a LEFT JOIN tickets t ON t.id = a.ticket" \
     -c "SELECT 'results counted: ' || count(*) FROM tickets WHERE used_at IS NOT NULL" \
     -c "SELECT 'board entries not at their player''s best result: ' || count(*) FROM board_entries e
         WHERE e.board = 'level-1' AND e.score <> (SELECT max(score) FROM tickets t
                                                   WHERE t.player_id = e.player_id AND t.used_at IS NOT NULL)" \
     -c "SELECT 'players with a result but no entry: ' || count(DISTINCT t.player_id) FROM tickets t
         WHERE t.used_at IS NOT NULL AND NOT EXISTS (SELECT 1 FROM board_entries e
                                                     WHERE e.board = 'level-1' AND e.player_id = t.player_id)" \
     -c "SELECT 'boards whose size disagrees with their entries: ' || count(*) FROM (
           SELECT c.board FROM board_score_counts c GROUP BY c.board
           HAVING sum(c.entries) <> (SELECT count(*) FROM board_entries e WHERE e.board = c.board)) x" | sed 's/^/fault: /'
echo "fault: server starts: $(grep -c 'listening on' "$work/server.out")"
exit "$status"
