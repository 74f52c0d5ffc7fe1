#!/usr/bin/env bash
# Sets up, builds and runs every test: installs packages, builds all targets, starts a throwaway
# PostgreSQL cluster and a virtual display, runs CTest, and removes the cluster again.
#   scripts/test.sh [--sanitize] [ctest arguments...]
# --sanitize builds into a folder of its own (build-asan, or $KV_BUILD_DIR) with AddressSanitizer,
# leak checking and UndefinedBehaviorSanitizer, and runs the tests there: any report fails its test,
# apart from the leaks at exit inside the X11 and font libraries listed in scripts/sanitizer/.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
sanitize=0
if [ "${1:-}" = "--sanitize" ]; then
  sanitize=1
  shift
fi
if [ $sanitize = 1 ]; then
  build=${KV_BUILD_DIR:-$top/build-asan}
else
  build=${KV_BUILD_DIR:-$top/build}
fi
jobs=${KV_JOBS:-$(nproc)}

"$here/setup.sh"
if [ $sanitize = 1 ]; then
  KV_BUILD_DIR=$build KV_CMAKE_ARGS="-DKV_SANITIZE=ON" "$here/build.sh"
  supp="$here/sanitizer"
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
  export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp"
else
  KV_BUILD_DIR=$build "$here/build.sh"
fi

envfile=$(mktemp /tmp/kvtestdb.XXXXXX)
trap '"$here/testdb.sh" stop "$envfile"' EXIT
"$here/testdb.sh" start "$envfile"
# shellcheck disable=SC1090
. "$envfile"
export TZ=UTC

cd "$build"
# No display is needed but one must be there: GUI tests run under a virtual X server. An X server
# resets when its last client leaves, and refuses connections meanwhile: one test's program started
# just after another ended, with no other client on the display, could not open it ("-noreset").
unset DISPLAY
xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp -noreset" \
  ctest --output-on-failure --no-tests=error -j "$jobs" "$@"
