"""scripts/wine-session.sh, which every Windows test runs under: its
command, and so every Wine process the command starts, runs with the
kernel's address randomization off, so that Wine's loader heap never lands
on a range that Wine claims later (the script says why).

Usage: wine_session_test.py [unittest arguments]"""

import os
import subprocess
import sys
import unittest

WINE_SESSION = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__)))), "scripts", "wine-session.sh")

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


if __name__ == "__main__":
    unittest.main(verbosity=2)
