#!/usr/bin/env bash
# Configures and builds into build/ (or $KV_BUILD_DIR): every target, or only the targets named as
# arguments and what they need. $KV_CMAKE_ARGS holds extra configure arguments (for example
# -DCMAKE_BUILD_TYPE=Debug).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
build=${KV_BUILD_DIR:-$top/build}
jobs=${KV_JOBS:-$(nproc)}
# shellcheck disable=SC2086
cmake -S "$top" -B "$build" -G Ninja ${KV_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j "$jobs" ${1:+--target "$@"}
