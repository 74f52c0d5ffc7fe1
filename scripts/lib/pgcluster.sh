# Shared by testdb.sh and localdb.sh: a PostgreSQL 15 cluster that listens on the loopback address
# only, requires SSL for every TCP connection (its certificate signed by a CA of its own, DIR/ca.crt)
# and holds the database "ostravik" with the schema kelvane, owned by the login role kelvane_app.
PGBIN=${PGBIN:-/usr/lib/postgresql/15/bin}
pgcluster_top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# initdb refuses root: the server then runs as the postgres user.
as_server() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

free_port() {
  python3 -c 'import socket;s=socket.socket();s.bind(("127.0.0.1",0));print(s.getsockname()[1])'
}

# cluster_certificates DIR: a certificate authority of the cluster's own (DIR/ca.crt, its key thrown
# away once used) and the server's key and certificate (DIR/server.key, DIR/server.crt) signed by it
# for the names clients use, 127.0.0.1 and localhost: clients that trust DIR/ca.crt connect with
# sslmode=verify-full, which checks those names.
cluster_certificates() {
  local dir=$1
  local ec=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)
  as_server openssl req -new -x509 -days 3650 "${ec[@]}" -subj "/CN=Kelvane local database CA" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
    -keyout "$dir/ca.key" -out "$dir/ca.crt" >/dev/null 2>&1
  as_server openssl req -new "${ec[@]}" -subj "/CN=localhost" \
    -keyout "$dir/server.key" -out "$dir/server.csr" >/dev/null 2>&1
  printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n' \
    | as_server tee "$dir/server.ext" >/dev/null
  as_server openssl x509 -req -days 3650 -in "$dir/server.csr" -CA "$dir/ca.crt" -CAkey "$dir/ca.key" \
    -CAcreateserial -CAserial "$dir/ca.srl" -extfile "$dir/server.ext" -out "$dir/server.crt" >/dev/null 2>&1
  as_server rm -f "$dir/ca.key" "$dir/ca.srl" "$dir/server.csr" "$dir/server.ext"
  as_server chmod 600 "$dir/server.key"
  as_server chmod 644 "$dir/ca.crt"
  [ -s "$dir/server.crt" ] || { echo "making the certificates in $dir failed" >&2; return 1; }
}

# cluster_create DIR PORT PASSWORD [extra postgresql.conf lines]: makes the cluster in DIR/data with the
# certificates of cluster_certificates, the role, the database and the schema, and loads db/install.sh.
cluster_create() {
  local dir=$1 port=$2 password=$3 extra=${4:-}
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
  cluster_certificates "$dir"
  as_server "$PGBIN/initdb" -D "$dir/data" -U postgres -E UTF8 --locale=C.UTF-8 \
    --auth-local=trust --auth-host=scram-sha-256 >"$dir/initdb.log"
  as_server tee -a "$dir/data/postgresql.conf" >/dev/null <<CONF
listen_addresses = '127.0.0.1'
port = $port
unix_socket_directories = '$dir'
ssl = on
ssl_cert_file = '$dir/server.crt'
ssl_key_file = '$dir/server.key'
max_connections = 200
$extra
CONF
  # The socket lives in DIR, which nobody but the server's user (and root) may enter.
  chmod 700 "$dir"
  printf 'local all all trust\nhostssl all all 127.0.0.1/32 scram-sha-256\nhostnossl all all 127.0.0.1/32 reject\n' \
    | as_server tee "$dir/data/pg_hba.conf" >/dev/null
  cluster_start "$dir"
  psql -q -h "$dir" -p "$port" -U postgres -d postgres -v ON_ERROR_STOP=1 \
       -v pw="$password" >/dev/null <<'SQL'
CREATE ROLE kelvane_app LOGIN PASSWORD :'pw';
CREATE DATABASE ostravik OWNER kelvane_app;
\c ostravik
CREATE SCHEMA kelvane AUTHORIZATION kelvane_app;
SQL
  # The password goes through the environment, never onto a command line.
  PGHOST=127.0.0.1 PGPORT=$port PGDATABASE=ostravik PGUSER=kelvane_app PGPASSWORD=$password \
    PGSSLMODE=verify-full PGSSLROOTCERT="$dir/ca.crt" "$pgcluster_top/db/install.sh" >"$dir/install.log" 2>&1 || {
    cat "$dir/install.log" >&2; echo "loading the schema failed" >&2; return 1; }
}

# The server runs on every core of the machine, whichever cores the process that starts it is held
# to: it stands for a server on a machine of its own. A test pinned to one busy core (the keyboard
# soak) would otherwise pass that core on to every server process. Each of them leads a session of
# its own, and the kernel's per-session scheduling groups then left a backend runnable but unrun
# behind the core's busy loop for 10 to 60 s at a time, so that kv's start-up statements waited that
# long for their answers.
cluster_start() {
  local cores
  cores=$(cat /sys/devices/system/cpu/online 2>/dev/null || true)
  if [ -n "$cores" ] && command -v taskset >/dev/null; then
    as_server taskset -c "$cores" "$PGBIN/pg_ctl" -D "$1/data" -l "$1/server.log" -w -t 60 start >/dev/null
  else
    as_server "$PGBIN/pg_ctl" -D "$1/data" -l "$1/server.log" -w -t 60 start >/dev/null
  fi
}

cluster_running() {
  as_server "$PGBIN/pg_ctl" -D "$1/data" status >/dev/null 2>&1
}

cluster_stop() {
  as_server "$PGBIN/pg_ctl" -D "$1/data" -m "${2:-fast}" -w stop >/dev/null 2>&1 || true
}
