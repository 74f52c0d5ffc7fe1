#!/usr/bin/env bash
# Installs schema kelvane (and, unless told otherwise, the sample lookup data a
# shop can start from) into an empty database, in one transaction.
#
# The connection comes only from the libpq environment, so no password ever
# appears on a command line:
#   PGHOST=db.example PGUSER=kelvane_app PGPASSWORD=... PGDATABASE=ostravik db/install.sh
#
# Run it as the owner of the database (no superuser needed).  It refuses to run
# when schema kelvane already holds tables.
#
#   --schema-only   install the schema and its revision row, without lookup data
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)

usage() {
  sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'
}

schema_only=0
for arg in "$@"; do
  case "$arg" in
    --schema-only) schema_only=1 ;;
    -h|--help) usage; exit 0 ;;
    *) echo "install.sh: unknown option '$arg'" >&2; usage >&2; exit 2 ;;
  esac
done

files=(-f "$here/schema.sql")
if [ "$schema_only" -eq 0 ]; then
  files+=(-f "$here/sample_data.sql" -f "$here/sample_profiles.sql")
fi

# -X: a user's ~/.psqlrc must not change what is installed.
if ! psql -X -q -v ON_ERROR_STOP=1 --single-transaction "${files[@]}"; then
  echo "install.sh: installation failed; nothing was changed" >&2
  exit 1
fi

what="schema kelvane"
[ "$schema_only" -eq 0 ] && what="$what and sample data"
echo "install.sh: installed $what into database ${PGDATABASE:-${PGUSER:-$(id -un)}}"
