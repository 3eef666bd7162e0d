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
# Everything here runs with the kernel's address randomization off. Wine 8
# as Debian builds it has no preloader: it claims its fixed Windows ranges,
# the shared user data page at 0x7ffe0000 among them, only once its loader
# runs, and by then the kernel has put that loader's heap anywhere in the
# GiB after its image at 0x7d000000. About one start in 5,000 the
# heap covers that page, and Wine ends with status 1 before the program's
# first instruction, saying why only on a channel that WINEDEBUG=-all
# silences ("err:virtual:virtual_alloc_first_teb wine: failed to map the
# shared user data: c0000018"). Without randomization the heap starts right
# after the loader's image, far from every range Wine needs.
set -euo pipefail

no_randomization=0x0040000  # ADDR_NO_RANDOMIZE, in /proc/self/personality
if (( (0x$(cat /proc/self/personality) & no_randomization) == 0 )); then
  if setarch "$(uname -m)" --addr-no-randomize true 2>/dev/null; then
    exec setarch "$(uname -m)" --addr-no-randomize "$0" "$@"
  fi
  echo "wine-session: address randomization cannot be turned off here, so one" \
       "Wine start in a few thousand may end with status 1 and no message" >&2
fi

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
wine cmd.exe /c exit </dev/null >/dev/null 2>&1 || true

rerun_log=$(mktemp)
export PEVROSA_WINE_RERUN_LOG="$rerun_log"
status=0
"$@" || status=$?
if [ -n "$own_wineserver" ]; then
  wineserver -k >/dev/null 2>&1 || true
fi
if [ -s "$rerun_log" ]; then
  echo "== run again for a failure that was Wine's own, $(wc -l <"$rerun_log") in all:"
  cat "$rerun_log"
fi
rm -f "$rerun_log"
exit "$status"
