#!/usr/bin/env bash
# Runs a command that starts Windows programs, with an X display for their
# dialogs and one wineserver kept warm for the whole command:
#   scripts/wine-session.sh COMMAND [ARGS...]
# Without a display, xvfb-run gives the command one of its own. A
# wineserver started here is stopped again at the end; the command's exit
# status is this script's.
#
# Wine's helper processes inherit the standard handles of the first program
# that starts them, and anything waiting for that program's output would
# then wait for them too; so they are started here, detached from ours.
#
# A test program that cmake/wine-run ran once more for a failure that was
# Wine's own is listed at the end (see that file for which failures).
#
# The command, and every Wine process under it, runs with the kernel's
# address randomization off (scripts/without-address-randomization.sh says
# why).
set -euo pipefail

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a "$0" "$@"
fi

export WINEDEBUG="${WINEDEBUG:--all}"
# A program that crashes ends at once, with its own status, instead of
# waiting in Wine's debugger until a test's time runs out.
export WINEDLLOVERRIDES="winedbg.exe=d${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"

# A server that is already running (another run's) answers with an error;
# it serves us as well, and is left running at the end.
own_wineserver=""
if wineserver -p </dev/null >/dev/null 2>&1; then
  own_wineserver=1
fi
fixed_layout="$(dirname "$0")/without-address-randomization.sh"
"$fixed_layout" wine cmd.exe /c exit </dev/null >/dev/null 2>&1 || true

rerun_log=$(mktemp)
export PEVROSA_WINE_RERUN_LOG="$rerun_log"
status=0
"$fixed_layout" "$@" || status=$?
if [ -n "$own_wineserver" ]; then
  wineserver -k >/dev/null 2>&1 || true
fi
if [ -s "$rerun_log" ]; then
  echo "== run again for a failure that was Wine's own, $(wc -l <"$rerun_log") in all:"
  cat "$rerun_log"
fi
rm -f "$rerun_log"
exit "$status"
