#!/usr/bin/env bash
# A throw-away PostgreSQL 15 cluster in a folder, for `make server` and the
# server's tests: listening only on a Unix socket in that folder, superuser
# "keoburst", trusted locally. Run as root, the cluster runs as "nobody"
# (PostgreSQL refuses root).
#   pg-cluster.sh start DIR [PORT]   initdb when DIR has no cluster, then start; prints the conninfo
#   pg-cluster.sh stop DIR [MODE]    stop (MODE fast by default; immediate to simulate a crash)
# PG_OPTIONS adds server settings at start ("-c shared_buffers=2GB" for the load test).
set -euo pipefail
bin=/usr/lib/postgresql/15/bin
cmd=${1:?usage: pg-cluster.sh start|stop DIR [PORT|MODE]}
dir=$(realpath -m "${2:?usage: pg-cluster.sh start|stop DIR [PORT|MODE]}")
as=()
if [[ $(id -u) -eq 0 ]]; then
  as=(runuser -u nobody --)
  # "nobody" must reach the folder (a checkout under /root it cannot): else
  # the cluster lives under /tmp, named after the folder asked for.
  parent=$(dirname "$dir")
  mkdir -p "$parent"
  if ! runuser -u nobody -- test -x "$parent"; then
    alt=/tmp/keoburst-pg-$(printf %s "$dir" | sha1sum | cut -c1-12)
    [[ $cmd == start ]] && echo "pg-cluster: $dir is out of reach of \"nobody\"; the cluster lives in $alt" >&2
    dir=$alt
  fi
fi
case "$cmd" in
  start)
    port=${3:-5432}
    mkdir -p "$dir"
    if [[ $(id -u) -eq 0 ]]; then chown nobody "$dir"; fi
    if [[ ! -f $dir/data/PG_VERSION ]]; then
      "${as[@]}" "$bin/initdb" -D "$dir/data" -U keoburst --auth=trust -E UTF8 --no-instructions >"$dir/initdb.log" 2>&1 \
        || { cat "$dir/initdb.log" >&2; exit 1; }
    fi
    "${as[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/postgres.log" -w -t 60 \
      -o "-k $dir -p $port -c listen_addresses='' -c max_connections=300 ${PG_OPTIONS:-}" start >/dev/null \
      || { tail -20 "$dir/postgres.log" >&2; exit 1; }
    echo "host=$dir port=$port user=keoburst dbname=postgres"
    ;;
  stop)
    mode=${3:-fast}
    if [[ -f $dir/data/postmaster.pid ]]; then
      "${as[@]}" "$bin/pg_ctl" -D "$dir/data" -m "$mode" -w -t 60 stop >/dev/null
    fi
    ;;
  *) echo "pg-cluster.sh: unknown command $cmd (start, stop)" >&2; exit 2 ;;
esac
