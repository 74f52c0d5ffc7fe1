#!/usr/bin/env bash
# Configures and builds into build/ (or $KV_BUILD_DIR): every target, or only the targets named as
# arguments and what they need.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
build=${KV_BUILD_DIR:-$top/build}
jobs=${KV_JOBS:-$(nproc)}
cmake -S "$top" -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j "$jobs" ${1:+--target "$@"}
