#!/usr/bin/env bash
# Sets up and builds Kelvane, then starts the order-entry program.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
build=${KV_BUILD_DIR:-$top/build}
"$here/setup.sh"
"$here/build.sh"
if [ -x "$build/shell/kv" ]; then
  exec "$build/shell/kv"
fi
echo "Built into $build. The order-entry program kv does not exist yet; built so far:"
find "$build" -maxdepth 3 -type f \( -name '*.a' -o -perm -u+x \) -newer "$top/CMakeLists.txt" \
  -not -path '*/CMakeFiles/*' -printf '  %P\n' | sort
