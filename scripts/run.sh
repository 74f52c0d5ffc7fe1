#!/usr/bin/env bash
# Sets up and builds Kelvane, starts the local database (made on first use) and runs kv, or kv-admin
# when the first argument is "admin".
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
build=${KV_BUILD_DIR:-$top/build}

"$here/setup.sh"
# Only what it runs: the two programs and their libraries, not the tests and benchmarks.
"$here/build.sh" kv kv-admin
"$here/localdb.sh" start

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<MSG
kv is a desktop program and needs a graphical display, but none was found (DISPLAY is not set).
Run this command from a desktop session, or on a virtual display:
  xvfb-run -a -s "-screen 0 1280x800x24" $0
MSG
  exit 1
fi
if [ "${1:-}" = admin ]; then
  exec "$build/admin/kv-admin"
fi
exec "$build/shell/kv"
