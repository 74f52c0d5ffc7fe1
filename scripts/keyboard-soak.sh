#!/usr/bin/env bash
# Runs the whole keyboard suite again and again on one busy core, as a slow machine runs it: the suite
# (and kv, its X servers and its clusters, which it starts) pinned to one core with taskset, while a
# busy loop runs on the same core. Builds what the suite needs first, starts a throwaway cluster and a
# virtual display as scripts/test.sh does, and prints "k of N passed" at the end.
#   scripts/keyboard-soak.sh N
# KV_SOAK_CORE picks the core (7 unless told); KV_SOAK_TESTS the CTest regular expression of the
# suite (KeyboardEntry unless told); KV_BUILD_DIR the build folder (build/ unless told); KV_SOAK_BUILT=1
# skips the set-up and the build. The output
# of each failed run is kept in the build folder's keyboard-soak/ folder (a folder of its own for each soak), with kv's log inside it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
build=${KV_BUILD_DIR:-$top/build}
runs=${1:-}
core=${KV_SOAK_CORE:-7}
tests=${KV_SOAK_TESTS:-KeyboardEntry}
case "$runs" in
  ''|*[!0-9]*|0) echo "usage: scripts/keyboard-soak.sh N (runs, at least 1)" >&2; exit 2 ;;
esac
if ! taskset -c "$core" true 2>/dev/null; then
  echo "keyboard-soak: no core $core here (KV_SOAK_CORE)" >&2
  exit 2
fi

# Soaks run side by side on several cores share one build, made before them (KV_SOAK_BUILT=1): a
# configure run by each at once would rewrite the test lists the others read.
if [ "${KV_SOAK_BUILT:-0}" != 1 ]; then
  "$here/setup.sh"
  KV_BUILD_DIR=$build "$here/build.sh" kv key_catcher keyboard_entry_tests
fi
# The first CTest run after a build lists the tests of each new test program and writes that list;
# soaks that start side by side would each write it while the others read it ("No tests were found").
# Listed once here, under a lock that the soaks share.
(cd "$build" && flock "$build/.keyboard-soak-list.lock" ctest -N -R "$tests" >/dev/null)

logs=$build/keyboard-soak/$(date +%Y%m%d-%H%M%S)-core$core-$$
mkdir -p "$logs"
envfile=$(mktemp /tmp/kvtestdb.XXXXXX)
busy=""
cleanup() {
  if [ -n "$busy" ]; then kill "$busy" 2>/dev/null || true; fi
  "$here/testdb.sh" stop "$envfile"
}
trap cleanup EXIT
"$here/testdb.sh" start "$envfile"
# shellcheck disable=SC1090
. "$envfile"
export TZ=UTC

# The busy loop shares the core with everything the suite starts.
taskset -c "$core" sh -c 'while :; do :; done' &
busy=$!

passed=0
cd "$build"
unset DISPLAY
for run in $(seq 1 "$runs"); do
  out="$logs/run-$run.log"
  started=$(date +%s)
  if taskset -c "$core" xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp -noreset" \
       ctest --output-on-failure --no-tests=error -R "$tests" >"$out" 2>&1; then
    passed=$((passed + 1))
    rm -f "$out"
    echo "keyboard-soak: run $run of $runs passed ($(( $(date +%s) - started )) s)"
  else
    echo "keyboard-soak: run $run of $runs failed ($(( $(date +%s) - started )) s): $out"
    grep -E '^\s*[0-9]+ - |Failed|\*\*\*' "$out" | sed 's/^/  /' | tail -20 || true
  fi
done
echo "keyboard-soak: $passed of $runs passed"
[ "$passed" = "$runs" ]
