#!/usr/bin/env bash
# A throwaway PostgreSQL 15 cluster for the tests: SSL required, loopback only, a free port; its
# certificate authority's file is PGTMP_SSLROOTCERT, and PGTMP_CONNINFO verifies the server with it.
#   scripts/testdb.sh start ENVFILE   makes the cluster, loads the schema and sample data,
#                                     writes the connection settings into ENVFILE (shell syntax)
#   scripts/testdb.sh stop ENVFILE    stops the cluster and removes every file of it
# A cluster lives no longer than the process that started it (this script's parent, a test or
# scripts/test.sh): a watcher outside that process's tree stops and removes the cluster once that
# process has ended, however it ended (a test killed at its time-out leaves no server behind).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib/pgcluster.sh
. "$here/lib/pgcluster.sh"

# watch_owner DIR ENVFILE: starts the watcher that runs "remove DIR ENVFILE TOKEN" once this script's
# parent (the cluster's owner) and this script have ended. It runs in a session of its own, its parent
# gone, so that nothing which ends the owner's tree ends it too.
watch_owner() {
  local dir=$1 envfile=$2 owner=$PPID token answer
  token=$(openssl rand -hex 16)
  (umask 077; echo "$token" >"$dir/owner.token")
  answer=$(setsid python3 "$here/lib/await_owner.py" "$owner" $$ "$here/testdb.sh" remove "$dir" "$envfile" \
             "$token" </dev/null 2>/dev/null &)
  if [ "$answer" != watching ]; then
    echo "testdb: cannot watch the process $owner that asked for the cluster" >&2
    return 1
  fi
  # The watcher holds the process numbered $owner: that is the owner while it is still our parent.
  if [ "$(ps -o ppid= -p $$ | tr -d ' ')" != "$owner" ]; then
    echo "testdb: the process $owner that asked for the cluster has ended" >&2
    return 1
  fi
}

# remove DIR ENVFILE TOKEN (the watcher's step): stops the cluster in DIR and removes it, and ENVFILE
# while it still names DIR; nothing when DIR no longer holds TOKEN (stopped already, the name reused).
remove() {
  local dir=$1 envfile=$2 token=$3
  [ "$(cat "$dir/owner.token" 2>/dev/null)" = "$token" ] || return 0
  cluster_stop "$dir" immediate
  rm -rf "$dir"
  if grep -qxF "export PGTMP_DIR='$dir'" "$envfile" 2>/dev/null; then
    rm -f "$envfile"
  fi
}

start() {
  local envfile=$1
  local dir port password
  dir=$(mktemp -d /tmp/kvpg.XXXXXX)
  # A start that fails half-way (the server up, the schema not loaded) leaves nothing running.
  trap "cluster_stop '$dir' immediate; rm -rf '$dir'" EXIT
  watch_owner "$dir" "$envfile"
  password=$(openssl rand -hex 16)
  # Speed over durability: the cluster lives for one test run.
  cluster_create "$dir" "$password" "fsync = off
synchronous_commit = off
full_page_writes = off"
  port=$cluster_port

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
  remove) remove "${2:?dir}" "${3:?envfile}" "${4:?token}" ;;
  *) echo "usage: $0 start|stop ENVFILE" >&2; exit 2 ;;
esac
