#!/usr/bin/env bash
# Installs what is missing, builds, starts a throwaway PostgreSQL and runs every test on both databases.
set -euo pipefail
TAPBILL_ROOT=$(cd "$(dirname "$0")" && pwd)
source "$TAPBILL_ROOT/scripts/common.sh"
BUILD_DIR=${TAPBILL_BUILD_DIR:-$TAPBILL_ROOT/build}

install_packages program tests
build_project "$BUILD_DIR"

# A PostgreSQL cluster of our own: its own data folder and socket, no fsync, stopped on every way out.
PG_BIN=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
PG_DIR=$(mktemp -d /tmp/tapbill-pg.XXXXXX)
PG_PORT=${TAPBILL_PG_PORT:-$((20000 + RANDOM % 20000))}
pg_as() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
if [ "$(id -u)" -eq 0 ]; then chown postgres "$PG_DIR"; fi
stop_pg() {
  pg_as "$PG_BIN/pg_ctl" -D "$PG_DIR/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$PG_DIR"
  cache_report
}
trap stop_pg EXIT
PG_USER=$(if [ "$(id -u)" -eq 0 ]; then echo postgres; else id -un; fi)
pg_as "$PG_BIN/initdb" -D "$PG_DIR/data" -U "$PG_USER" -A trust -E UTF8 --locale=C.UTF-8 --no-sync >/dev/null
pg_as "$PG_BIN/pg_ctl" -D "$PG_DIR/data" -w -l "$PG_DIR/log" -o "-p $PG_PORT -k $PG_DIR -c listen_addresses='' \
  -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" start >/dev/null
export TAPBILL_TEST_PG="$PG_DIR:$PG_PORT"
export TAPBILL_TEST_PG_USER="$PG_USER"
echo "== PostgreSQL test server at $TAPBILL_TEST_PG"

cd "$BUILD_DIR"
ctest --output-on-failure -j "${TAPBILL_JOBS:-$(nproc 2>/dev/null || echo 2)}" "$@"
