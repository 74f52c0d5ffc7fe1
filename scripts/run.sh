#!/usr/bin/env bash
# Sets up and builds Kelvane, starts the local database (made on first use) and runs kv.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
build=${KV_BUILD_DIR:-$top/build}

"$here/setup.sh"
# Only what it runs: kv and its libraries (and kv-admin where it exists), not the tests and benchmarks.
programs=(kv)
if grep -qs 'kv_program(kv-admin' "$top"/*/CMakeLists.txt; then programs+=(kv-admin); fi
"$here/build.sh" "${programs[@]}"
"$here/localdb.sh" start

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<MSG
kv is a desktop program and needs a graphical display, but none was found (DISPLAY is not set).
Run this command from a desktop session, or on a virtual display:
  xvfb-run -a -s "-screen 0 1280x800x24" $0
MSG
  exit 1
fi
exec "$build/shell/kv"
