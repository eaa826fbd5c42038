#!/usr/bin/env bash
# make server: a throw-away PostgreSQL cluster in build/server-pg/ and the
# leaderboard server on 127.0.0.1, until Ctrl-C or SIGTERM stops both.
#   PORT=8700 (0: any free port)   CONTENT=DIR (served under /v1/content/)
#   SERVER_ARGS="..." (more flags for keoburst-server)
#   PG_DIR=DIR PG_PORT=N (the cluster's folder and port; a test runs its own)
# Run as root, the cluster and the server run as "nobody" (both refuse root).
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/server/keoburst-server
[[ -x $bin ]] || { echo "server: $bin is not built (make server builds it)" >&2; exit 1; }
dir=${PG_DIR:-build/server-pg}
port=${PORT:-8700}
as=()
if [[ $(id -u) -eq 0 ]]; then as=(runuser -u nobody --); fi

levels=assets/levels.json
# Run as "nobody", the server must reach its binary and levels: a checkout it
# cannot reach (under /root) lends it copies.
if [[ ${#as[@]} -gt 0 ]] && ! "${as[@]}" test -x "$bin"; then
  copies=$(mktemp -d)
  cp "$bin" "$copies/keoburst-server"
  cp "$levels" "$copies/levels.json"
  chmod -R a+rX "$copies"
  bin=$copies/keoburst-server
  levels=$copies/levels.json
fi
conninfo=$(bash scripts/pg-cluster.sh start "$dir" "${PG_PORT:-55440}")
server_pid=
stop() {
  trap - EXIT INT TERM
  if [[ -n $server_pid ]]; then kill -TERM "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  bash scripts/pg-cluster.sh stop "$dir"
  [[ -n ${copies:-} ]] && rm -rf "$copies"
  echo "server: stopped the server and the cluster" >&2
}
trap stop EXIT INT TERM

args=(--host 127.0.0.1 --port "$port" --database "$conninfo" --levels "$levels")
if [[ -n ${CONTENT:-} ]]; then args+=(--content "$CONTENT"); fi
read -r -a extra <<<"${SERVER_ARGS:-}"
out=$(mktemp)
"${as[@]}" "$bin" "${args[@]}" "${extra[@]}" >"$out" &
server_pid=$!
for _ in $(seq 100); do
  address=$(sed -n 's/^keoburst-server: listening on //p' "$out")
  [[ -n $address ]] && break
  kill -0 "$server_pid" 2>/dev/null || { echo "server: keoburst-server did not start" >&2; exit 1; }
  sleep 0.1
done
rm -f "$out"
echo "server: $address (PostgreSQL: $conninfo)"
echo "server: point the game at it with this line in its --config settings:"
echo "  \"leaderboard_url\": \"$address\""
wait "$server_pid"
