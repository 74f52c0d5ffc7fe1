#!/usr/bin/env bash
# The local database that kv uses when no server is configured: a PostgreSQL 15 cluster of the
# user's own (loopback only, SSL required, its certificate signed by a certificate authority of its
# own), made and filled with the schema and sample data on first use and started on later uses. When
# the user has no settings file yet, one is written that points kv at it and names that authority's
# file (DatabaseCaFile), so that kv verifies the server; a settings file that names the local
# database without it gets it added.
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

# Points a settings file that names the local database but not yet its certificate authority (one
# written before the cluster had one) at DIR/ca.crt; any other settings file is left as it is.
trust_local_ca() {
  python3 - "$settings" "$KV_LOCAL_PORT" "$dir/ca.crt" <<'PY'
import os, sys, xml.etree.ElementTree as ET
path, port, ca = sys.argv[1:]
tree = ET.parse(path)
values = {v.get("name", "").lower(): v for v in tree.getroot().iter("VALUE")}
def val(key):
    v = values.get(key.lower())
    return v.get("val", "") if v is not None else None
if val("DatabaseIpAddress") not in ("127.0.0.1", "localhost") or val("DatabaseTcpPort") != port:
    sys.exit(0)
if val("DatabaseCaFile"):
    sys.exit(0)
if values.get("databasecafile") is not None:
    values["databasecafile"].set("val", ca)
else:
    ET.SubElement(tree.getroot(), "VALUE", {"name": "DatabaseCaFile", "val": ca})
os.umask(0o077)
tree.write(path + ".new", encoding="UTF-8", xml_declaration=True)
os.replace(path + ".new", path)
print("localdb: " + path + " now verifies the local database with " + ca)
PY
}

write_settings() {
  . "$dir/connection.env"
  # Written only when the user has none, so a configured server is never overridden.
  if [ -e "$settings" ]; then
    trust_local_ca
    return 0
  fi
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
  <VALUE name="DatabaseCaFile" val="$dir/ca.crt"/>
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
    password=$(openssl rand -hex 16)
    echo "localdb: creating the local database in $dir"
    cluster_create "$dir" "$password"
    port=$cluster_port
    echo "localdb: the local database listens on port $port"
    (
      umask 077
      printf 'KV_LOCAL_PORT=%s\nKV_LOCAL_PASSWORD=%s\n' "$port" "$password" >"$dir/connection.env"
    )
  else
    if [ ! -f "$dir/ca.crt" ]; then
      # Made before the cluster had a certificate authority of its own: the server gets a certificate
      # it signed, read at the next start (a running server is told to reload).
      echo "localdb: making a certificate authority for the local database"
      cluster_certificates "$dir"
      cluster_running "$dir" && as_server "$PGBIN/pg_ctl" -D "$dir/data" reload >/dev/null
    fi
    cluster_running "$dir" || cluster_start "$dir"
    # Made before orders had their revision column (the lock check's): it is added, starting at 0.
    . "$dir/connection.env"
    PGOPTIONS=--client-min-messages=warning psql -q -h "$dir" -p "$KV_LOCAL_PORT" -U postgres -d ostravik \
      -v ON_ERROR_STOP=1 >/dev/null \
      -c 'ALTER TABLE kelvane.orders ADD COLUMN IF NOT EXISTS revision bigint NOT NULL DEFAULT 0'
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
