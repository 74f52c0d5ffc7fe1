#!/bin/sh
# Runs the launcher program, copied beside stand-ins for kv and kv-admin, as a user would: a stand-in
# that exits 0 leaves no window; one that exits 3 brings up the question about the log file, which is
# answered with Return ("Yes"), and the log file and its folder are handed to the desktop's opener.
# Usage: wrap_program_test.sh <path of KVWrap>
set -u
wrap=$1
xdotool getdisplaygeometry >/dev/null 2>&1 || { echo "no display: run under xvfb-run"; exit 1; }
scratch=$(mktemp -d /tmp/kvwrap-test.XXXXXX)
pid=""
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; rm -rf "$scratch"' EXIT

fail() { echo "FAILED: $*"; exit 1; }

mkdir "$scratch/bin" "$scratch/tmp"
cp "$wrap" "$scratch/bin/KVWrap"
for program in kv kv-admin; do
  printf '#!/bin/sh\necho "%s $#" >> "%s/ran"\nexit ${KV_STAND_IN_EXIT:-0}\n' "$program" "$scratch" > "$scratch/bin/$program"
  chmod 755 "$scratch/bin/$program"
done
printf '#!/bin/sh\necho "$1" >> "%s/opened"\n' "$scratch" > "$scratch/browser"
chmod 755 "$scratch/browser"
export BROWSER="$scratch/browser"
# No desktop's file associations: the opener falls back to the browser.
export XDG_DATA_HOME="$scratch/empty" XDG_DATA_DIRS="$scratch/empty" XDG_CONFIG_HOME="$scratch/empty" XDG_CONFIG_DIRS="$scratch/empty"

# Runs the launcher with its parameters; it must end by itself.
launch() {
  rm -f "$scratch/ran"
  (cd "$scratch/tmp" && timeout 60 "$scratch/bin/KVWrap" "$@") > "$scratch/out.txt" 2>&1 || { cat "$scratch/out.txt"; return 1; }
}

launch || fail "the launcher did not end by itself after kv exited with 0"
[ "$(cat "$scratch/ran")" = "kv 0" ] || fail "expected kv without arguments, ran: $(cat "$scratch/ran")"
launch admin || fail "the launcher did not end by itself after kv-admin exited with 0"
[ "$(cat "$scratch/ran")" = "kv-admin 0" ] || fail "expected kv-admin without arguments, ran: $(cat "$scratch/ran")"
launch Admin || fail "the launcher did not end by itself"
[ "$(cat "$scratch/ran")" = "kv 0" ] || fail "Admin must start kv, ran: $(cat "$scratch/ran")"

# An abnormal end: the log lies in the user's folder of the temporary directory.
log_folder="$scratch/tmp/kelvane-$(id -u)"
mkdir -m 700 "$log_folder"
echo "log" > "$log_folder/kv.log"
rm -f "$scratch/ran"
(cd "$scratch/tmp" && TMPDIR="$scratch/tmp" KV_STAND_IN_EXIT=3 "$scratch/bin/KVWrap") > "$scratch/out.txt" 2>&1 &
pid=$!

# The box exists a little before it is shown and takes keys: wait until it is visible, give it the
# keyboard focus, and press Return again only while the same box is still there unanswered.
question=""
i=0
while [ $i -lt 600 ] && [ -z "$question" ]; do
  question=$(xdotool search --onlyvisible --name '^View error log\?$' 2>/dev/null | head -n 1)
  [ -n "$question" ] || sleep 0.1
  i=$((i + 1))
done
[ -n "$question" ] || fail "no question \"View error log?\" after kv exited with 3"
xdotool search --name '^Ostravik Kelvane v' >/dev/null 2>&1 || fail "the status window is not shown"
[ "$(cat "$scratch/ran")" = "kv 0" ] || fail "expected kv without arguments, ran: $(cat "$scratch/ran")"

presses=0
i=0
while [ $i -lt 600 ] && kill -0 $pid 2>/dev/null; do
  if [ $((i % 50)) = 0 ] && xdotool search --onlyvisible --name '^View error log\?$' 2>/dev/null | grep -qx "$question"; then
    timeout 10 xdotool windowfocus --sync "$question" 2>/dev/null
    xdotool key --window "$question" Return
    presses=$((presses + 1))
  fi
  sleep 0.1
  i=$((i + 1))
done
if kill -0 $pid 2>/dev/null; then
  xdotool search --onlyvisible --name '^View error log\?$' >/dev/null 2>&1 \
    && fail "the question took no answer (Return pressed $presses times)"
  fail "the launcher did not end after the answer (Return pressed $presses times)"
fi
pid=""
# The openers run on their own, side by side, and may still be running when the launcher has ended.
i=0
while [ $i -lt 600 ] && [ $(($(cat "$scratch/opened" 2>/dev/null | wc -l))) -lt 2 ]; do sleep 0.1; i=$((i + 1)); done
expected=$(printf '%s\n%s' "$log_folder" "$log_folder/kv.log")
[ "$(LC_ALL=C sort "$scratch/opened" 2>/dev/null)" = "$expected" ] || fail "opened: $(cat "$scratch/opened" 2>/dev/null)"
echo "passed"
