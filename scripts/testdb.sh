#!/usr/bin/env bash
# A throwaway PostgreSQL 15 cluster for the tests: SSL required, loopback only, a free port; its
# certificate authority's file is PGTMP_SSLROOTCERT, and PGTMP_CONNINFO verifies the server with it.
#   scripts/testdb.sh start ENVFILE   makes the cluster, loads the schema and sample data,
#                                     writes the connection settings into ENVFILE (shell syntax)
#   scripts/testdb.sh stop ENVFILE    stops the cluster and removes every file of it
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib/pgcluster.sh
. "$here/lib/pgcluster.sh"

start() {
  local envfile=$1
  local dir port password
  dir=$(mktemp -d /tmp/kvpg.XXXXXX)
  port=$(free_port)
  password=$(openssl rand -hex 16)
  # A start that fails half-way (the server up, the schema not loaded) leaves nothing running.
  trap "cluster_stop '$dir' immediate; rm -rf '$dir'" EXIT
  # Speed over durability: the cluster lives for one test run.
  cluster_create "$dir" "$port" "$password" "fsync = off
synchronous_commit = off
full_page_writes = off"

  umask 077
  cat >"$envfile" <<ENV
export PGTMP_DIR='$dir'
export PGTMP_HOST='127.0.0.1'
export PGTMP_PORT='$port'
export PGTMP_DBNAME='ostravik'
export PGTMP_USER='kelvane_app'
export PGTMP_PASSWORD='$password'
export PGTMP_SSLROOTCERT='$dir/ca.crt'
export PGTMP_CONNINFO='host=127.0.0.1 port=$port dbname=ostravik user=kelvane_app password=$password sslmode=verify-full sslrootcert=$dir/ca.crt'
export PGTMP_ADMIN_CONNINFO='host=$dir port=$port dbname=ostravik user=postgres'
ENV
  trap - EXIT
  echo "testdb: cluster on 127.0.0.1:$port in $dir"
}

stop() {
  local envfile=$1
  [ -f "$envfile" ] || return 0
  # shellcheck disable=SC1090
  . "$envfile"
  if [ -n "${PGTMP_DIR:-}" ] && [ -d "$PGTMP_DIR" ]; then
    cluster_stop "$PGTMP_DIR" immediate
    rm -rf "$PGTMP_DIR"
  fi
  rm -f "$envfile"
}

case "${1:-}" in
  start) start "${2:?envfile}" ;;
  stop)  stop "${2:?envfile}" ;;
  *) echo "usage: $0 start|stop ENVFILE" >&2; exit 2 ;;
esac
