"""scripts/wine-session.sh, which every Windows test runs under: its
command, and so every Wine process the command starts, runs with the
kernel's address randomization off, so that Wine's loader heap never lands
on a range that Wine claims later
(scripts/without-address-randomization.sh says why); and where that cannot
be turned off, the command still runs, and that is said.

Usage: wine_session_test.py [unittest arguments]"""

import os
import stat
import subprocess
import sys
import tempfile
import unittest

SCRIPTS = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__)))), "scripts")
WINE_SESSION = os.path.join(SCRIPTS, "wine-session.sh")
WITHOUT_RANDOMIZATION = os.path.join(SCRIPTS, "without-address-randomization.sh")

ADDR_NO_RANDOMIZE = 0x0040000
PRINT_PERSONALITY = "print(open('/proc/self/personality').read().strip())"


class WineSessionTest(unittest.TestCase):
    def test_its_command_runs_without_address_randomization(self):
        # Started with randomization on, as from a shell, and with it off
        # already, as a session inside another: setarch sets the starting
        # personality either way, whatever this test runs under.
        for starting_flags in ([], ["--addr-no-randomize"]):
            with self.subTest(starting_flags=starting_flags):
                completed = subprocess.run(
                    ["setarch", os.uname().machine, *starting_flags, WINE_SESSION,
                     sys.executable, "-c", PRINT_PERSONALITY],
                    stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120)
                self.assertEqual(completed.returncode, 0, completed.stderr)
                personality = int(completed.stdout.strip(), 16)
                self.assertTrue(personality & ADDR_NO_RANDOMIZE, completed.stdout)
                self.assertNotIn("cannot be turned off", completed.stderr)

    def test_where_it_cannot_be_turned_off_the_command_still_runs_and_that_is_said(self):
        # As in a container whose seccomp filter refuses the personality.
        with tempfile.TemporaryDirectory() as folder:
            refusing_setarch = os.path.join(folder, "setarch")
            with open(refusing_setarch, "w") as file:
                file.write("#!/bin/sh\necho 'setarch: Operation not permitted' >&2\nexit 1\n")
            os.chmod(refusing_setarch, os.stat(refusing_setarch).st_mode | stat.S_IXUSR)
            completed = subprocess.run(
                [WITHOUT_RANDOMIZATION, "sh", "-c", "echo ran with \"$1\"; exit 3", "sh", "a b"],
                stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60,
                env=dict(os.environ, PATH=folder + os.pathsep + os.environ["PATH"]))
        self.assertEqual((completed.returncode, completed.stdout), (3, "ran with a b\n"))
        self.assertIn("address randomization cannot be turned off here", completed.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
