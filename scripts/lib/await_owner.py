#!/usr/bin/env python3
"""await_owner.py OWNER STARTER COMMAND...: waits until the process OWNER has ended, then until
STARTER has, and then runs COMMAND in its place.

It holds both processes by pidfd, so a number used again by a later process is never mistaken for
them. Once it holds them it writes "watching" on its standard output and closes it: the starter
reads that line before it relies on the watch."""
import os
import select
import sys


def main() -> int:
    if len(sys.argv) < 4:
        print("usage: await_owner.py OWNER STARTER COMMAND...", file=sys.stderr)
        return 2
    # Nothing the starter had open (its caller's output pipes, say) stays open here but the standard
    # streams, so no one waits on this process for them.
    os.closerange(3, os.sysconf("SC_OPEN_MAX"))
    try:
        held = [os.pidfd_open(int(sys.argv[1])), os.pidfd_open(int(sys.argv[2]))]
    except (OSError, ValueError) as e:
        print(f"await_owner.py: {e}", file=sys.stderr)
        return 1
    print("watching", flush=True)
    quiet = os.open(os.devnull, os.O_WRONLY)
    os.dup2(quiet, 1)
    os.close(quiet)
    for pidfd in held:
        # A pidfd reads as ready once its process has ended.
        select.select([pidfd], [], [])
        os.close(pidfd)
    os.execvp(sys.argv[3], sys.argv[3:])
    return 1


if __name__ == "__main__":
    sys.exit(main())
