#!/usr/bin/env bash
# A throwaway PostgreSQL 15 cluster for the tests: SSL required, loopback only, a free port.
#   scripts/testdb.sh start ENVFILE   makes the cluster, loads the schema and sample data,
#                                     writes the connection settings into ENVFILE (shell syntax)
#   scripts/testdb.sh stop ENVFILE    stops the cluster and removes every file of it
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
PGBIN=${PGBIN:-/usr/lib/postgresql/15/bin}

# initdb refuses root: run the server as the postgres user then.
as_server() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

start() {
  local envfile=$1
  local dir port password
  dir=$(mktemp -d /tmp/kvpg.XXXXXX)
  chmod 755 "$dir"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
  port=$(python3 -c 'import socket;s=socket.socket();s.bind(("127.0.0.1",0));print(s.getsockname()[1])')
  password=$(openssl rand -hex 16)

  as_server openssl req -new -x509 -days 7 -nodes -newkey rsa:2048 -subj "/CN=localhost" \
    -addext "subjectAltName=IP:127.0.0.1,DNS:localhost" \
    -keyout "$dir/server.key" -out "$dir/server.crt" >/dev/null 2>&1
  as_server chmod 600 "$dir/server.key"
  as_server "$PGBIN/initdb" -D "$dir/data" -U postgres -E UTF8 --locale=C.UTF-8 \
    --auth-local=trust --auth-host=scram-sha-256 >"$dir/initdb.log"
  as_server tee -a "$dir/data/postgresql.conf" >/dev/null <<CONF
listen_addresses = '127.0.0.1'
port = $port
unix_socket_directories = '$dir'
ssl = on
ssl_cert_file = '$dir/server.crt'
ssl_key_file = '$dir/server.key'
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 200
CONF
  printf 'local all all trust\nhostssl all all 127.0.0.1/32 scram-sha-256\nhostnossl all all 127.0.0.1/32 reject\n' \
    | as_server tee "$dir/data/pg_hba.conf" >/dev/null
  as_server "$PGBIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start >/dev/null

  psql -q -h "$dir" -p "$port" -U postgres -d postgres -v ON_ERROR_STOP=1 \
       -v pw="$password" >/dev/null <<'SQL'
CREATE ROLE kelvane_app LOGIN PASSWORD :'pw';
CREATE DATABASE ostravik OWNER kelvane_app;
\c ostravik
CREATE SCHEMA kelvane AUTHORIZATION kelvane_app;
ALTER ROLE kelvane_app IN DATABASE ostravik SET search_path = kelvane, public;
SQL

  local conninfo="host=127.0.0.1 port=$port dbname=ostravik user=kelvane_app password=$password sslmode=require"
  if [ -x "$top/db/install.sh" ]; then
    # The password goes through the environment, never onto a command line.
    PGHOST=127.0.0.1 PGPORT=$port PGDATABASE=ostravik PGUSER=kelvane_app PGPASSWORD=$password \
      PGSSLMODE=require "$top/db/install.sh" >"$dir/install.log" 2>&1 || {
      cat "$dir/install.log" >&2; echo "testdb: loading the schema failed" >&2; exit 1; }
  fi

  umask 077
  cat >"$envfile" <<ENV
export PGTMP_DIR='$dir'
export PGTMP_HOST='127.0.0.1'
export PGTMP_PORT='$port'
export PGTMP_DBNAME='ostravik'
export PGTMP_USER='kelvane_app'
export PGTMP_PASSWORD='$password'
export PGTMP_CONNINFO='$conninfo'
export PGTMP_ADMIN_CONNINFO='host=$dir port=$port dbname=ostravik user=postgres'
ENV
  echo "testdb: cluster on 127.0.0.1:$port in $dir"
}

stop() {
  local envfile=$1
  [ -f "$envfile" ] || return 0
  # shellcheck disable=SC1090
  . "$envfile"
  if [ -n "${PGTMP_DIR:-}" ] && [ -d "$PGTMP_DIR" ]; then
    as_server "$PGBIN/pg_ctl" -D "$PGTMP_DIR/data" -m immediate -w stop >/dev/null 2>&1 || true
    rm -rf "$PGTMP_DIR"
  fi
  rm -f "$envfile"
}

case "${1:-}" in
  start) start "${2:?envfile}" ;;
  stop)  stop "${2:?envfile}" ;;
  *) echo "usage: $0 start|stop ENVFILE" >&2; exit 2 ;;
esac
