#!/usr/bin/env bash
# Sets up, builds and runs every test: installs packages, builds all targets, starts a throwaway
# PostgreSQL cluster and a virtual display, runs CTest, and removes the cluster again.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
build=${KV_BUILD_DIR:-$top/build}
jobs=${KV_JOBS:-$(nproc)}

"$here/setup.sh"
"$here/build.sh"

envfile=$(mktemp /tmp/kvtestdb.XXXXXX)
trap '"$here/testdb.sh" stop "$envfile"' EXIT
"$here/testdb.sh" start "$envfile"
# shellcheck disable=SC1090
. "$envfile"
export TZ=UTC

cd "$build"
# No display is needed but one must be there: GUI tests run under a virtual X server.
unset DISPLAY
xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" \
  ctest --output-on-failure --no-tests=error -j "$jobs" "$@"
