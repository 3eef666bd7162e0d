#!/usr/bin/env bash
# Runs a command, and everything it starts, with the kernel's address
# randomization off:
#   scripts/without-address-randomization.sh COMMAND [ARGS...]
#
# For Wine. Wine 8 as Debian builds it has no preloader: it claims its
# fixed Windows ranges, the shared user data page at 0x7ffe0000 among them,
# only once its loader runs, and by then the kernel has put that loader's
# heap anywhere in the GiB after its image at 0x7d000000. About one start
# in 5,000 the heap covers that page, and Wine ends with status 1 before
# the program's first instruction, saying why only on a channel that
# WINEDEBUG=-all silences ("err:virtual:virtual_alloc_first_teb wine:
# failed to map the shared user data: c0000018"). Without randomization the
# heap starts right after the loader's image, far from every range Wine
# needs.
#
# Where it cannot be turned off (a seccomp filter that refuses the
# personality), this says so and runs the command as it is.
set -euo pipefail

machine=$(uname -m)
if setarch "$machine" --addr-no-randomize true 2>/dev/null; then
  exec setarch "$machine" --addr-no-randomize "$@"
fi
echo "address randomization cannot be turned off here, so one Wine start in" \
     "5,000 or so may end with status 1 and no message" >&2
exec "$@"
