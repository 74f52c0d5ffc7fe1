#!/usr/bin/env bash
# The local database that kv uses when no server is configured: a PostgreSQL 15 cluster of the
# user's own (loopback only, SSL required), made and filled with the schema and sample data on first
# use and started on later uses. When the user has no settings file yet, one is written that points
# kv at it.
#   scripts/localdb.sh start    make (first time) and start the cluster
#   scripts/localdb.sh stop     stop it
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib/pgcluster.sh
. "$here/lib/pgcluster.sh"

if [ "$(id -u)" -eq 0 ]; then
  # The server runs as postgres, which may not enter root's home.
  dir=/var/lib/kelvane/localdb
else
  dir=${XDG_DATA_HOME:-$HOME/.local/share}/kelvane/localdb
fi
settings=${XDG_CONFIG_HOME:-$HOME/.config}/Kelvane/Ostravik.xml

write_settings() {
  # Written only when the user has none, so a configured server is never overridden.
  [ -e "$settings" ] && return 0
  . "$dir/connection.env"
  mkdir -p "$(dirname "$settings")"
  chmod 700 "$(dirname "$settings")"
  (
    umask 077
    cat >"$settings" <<XML
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="ShowConfig" val="0"/>
  <VALUE name="DatabaseIpAddress" val="127.0.0.1"/>
  <VALUE name="DatabaseTcpPort" val="$KV_LOCAL_PORT"/>
  <VALUE name="DatabaseUsername" val="kelvane_app"/>
  <VALUE name="DatabasePassword" val="$KV_LOCAL_PASSWORD"/>
</PROPERTIES>
XML
  )
  echo "localdb: settings written to $settings"
}

start() {
  if [ ! -f "$dir/connection.env" ]; then
    rm -rf "$dir"
    mkdir -p "$dir"
    local port password
    port=$(free_port)
    password=$(openssl rand -hex 16)
    echo "localdb: creating the local database in $dir (port $port)"
    cluster_create "$dir" "$port" "$password"
    (
      umask 077
      printf 'KV_LOCAL_PORT=%s\nKV_LOCAL_PASSWORD=%s\n' "$port" "$password" >"$dir/connection.env"
    )
  elif ! cluster_running "$dir"; then
    cluster_start "$dir"
  fi
  write_settings
  . "$dir/connection.env"
  echo "localdb: running on 127.0.0.1:$KV_LOCAL_PORT"
}

case "${1:-}" in
  start) start ;;
  stop) [ -d "$dir/data" ] && cluster_stop "$dir" ;;
  *) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
