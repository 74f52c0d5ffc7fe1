# Shared by testdb.sh and localdb.sh: a PostgreSQL 15 cluster that listens on the loopback address
# only, requires SSL for every TCP connection (its certificate signed by a CA of its own, DIR/ca.crt)
# and holds the database "ostravik" with the schema kelvane, owned by the login role kelvane_app.
PGBIN=${PGBIN:-/usr/lib/postgresql/15/bin}
pgcluster_top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# initdb refuses root: the server then runs as the postgres user.
as_server() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

# free_port: a loopback port nothing listens on, below the range the system hands out as the local
# ports of outgoing connections (the tests' many client connections cannot take it meanwhile).
free_port() {
  python3 - <<'PY'
import random, socket
try:
    low = int(open("/proc/sys/net/ipv4/ip_local_port_range").read().split()[0])
except (OSError, ValueError, IndexError):
    low = 0
for _ in range(100 if low > 12000 else 0):
    port = random.randint(10000, low - 1)
    with socket.socket() as s:
        try:
            s.bind(("127.0.0.1", port))
        except OSError:
            continue
    print(port)
    break
else:
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        print(s.getsockname()[1])
PY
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

# cluster_create DIR PASSWORD [extra postgresql.conf lines]: makes the cluster in DIR/data with the
# certificates of cluster_certificates, the role, the database and the schema, and loads db/install.sh.
# The server listens on a free port, left in cluster_port.
cluster_create() {
  local dir=$1 password=$2 extra=${3:-} port
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
  cluster_certificates "$dir"
  as_server "$PGBIN/initdb" -D "$dir/data" -U postgres -E UTF8 --locale=C.UTF-8 \
    --auth-local=trust --auth-host=scram-sha-256 >"$dir/initdb.log"
  as_server tee -a "$dir/data/postgresql.conf" >/dev/null <<CONF
listen_addresses = '127.0.0.1'
port = 0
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
  cluster_start_on_a_free_port "$dir"
  port=$cluster_port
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
# A server that does not come up has the end of its log shown: the reason is there.
cluster_start() {
  local cores on_every_core=()
  cores=$(cat /sys/devices/system/cpu/online 2>/dev/null || true)
  if [ -n "$cores" ] && command -v taskset >/dev/null; then
    on_every_core=(taskset -c "$cores")
  fi
  as_server "${on_every_core[@]}" "$PGBIN/pg_ctl" -D "$1/data" -l "$1/server.log" -w -t 60 start >/dev/null && return 0
  echo "the server in $1 did not start; the end of its log:" >&2
  tail -n 20 "$1/server.log" >&2 2>/dev/null || true
  return 1
}

# cluster_start_on_a_free_port DIR: starts the cluster on a port free_port finds, left in cluster_port.
# Another program (another test's cluster starting at the same moment) can bind that port first: the
# server then ends at once, and the start goes on with another port. KV_CLUSTER_FIRST_PORT, when set,
# is the first port tried (the tests give a taken one).
cluster_start_on_a_free_port() {
  local dir=$1 tries
  for tries in 1 2 3 4 5 6 7 8; do
    if [ "$tries" -eq 1 ] && [ -n "${KV_CLUSTER_FIRST_PORT:-}" ]; then
      cluster_port=$KV_CLUSTER_FIRST_PORT
    else
      cluster_port=$(free_port)
    fi
    as_server sed -i "s/^port = .*/port = $cluster_port/" "$dir/data/postgresql.conf"
    as_server truncate -s 0 "$dir/server.log" 2>/dev/null || true
    if cluster_start "$dir" 2>"$dir/start.err"; then
      return 0
    fi
    if ! grep -q "could not bind\|Address already in use\|could not create any TCP/IP sockets" "$dir/server.log" 2>/dev/null; then
      cat "$dir/start.err" >&2
      return 1
    fi
    echo "the port $cluster_port was taken; trying another" >&2
  done
  cat "$dir/start.err" >&2
  return 1
}

cluster_running() {
  as_server "$PGBIN/pg_ctl" -D "$1/data" status >/dev/null 2>&1
}

cluster_stop() {
  as_server "$PGBIN/pg_ctl" -D "$1/data" -m "${2:-fast}" -w stop >/dev/null 2>&1 || true
}
