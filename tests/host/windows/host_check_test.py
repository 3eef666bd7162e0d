"""pevrosa-host check under Wine, run as a Windows user is asked to run it:
on a fresh folder, every behaviour reported, in prose and in its JSON,
each holding, or, where Wine is known to differ from Windows, "not
applicable under Wine" and never "holds".

Usage: host_check_test.py HOST_EXE PLUGIN_FILE PROJECT_VERSION [unittest arguments]"""

import json
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import host_end_to_end_test as end_to_end  # noqa: E402
from host_end_to_end_test import EXIT_BAD_ARGUMENTS, EXIT_INTERRUPTED, EXIT_OTHER_FAILURE  # noqa: E402
from host_end_to_end_test import run_host, windows_path  # noqa: E402

CASES = ["held-sharing-delete", "held-for-a-moment", "held-for-long", "read-only",
         "killed-export", "load-cycles", "long-path"]
# Wine 8 answers FileRenameInfoEx "invalid parameter": the rename with POSIX
# semantics, and so a frame held open sharing deletion replaced at once,
# cannot be shown here.
WINE_DIFFERENCES = {"held-sharing-delete"}
MEMBERS = [*end_to_end.SUMMARY_HEAD, "folder", "file_system", "rename", "flush", "cases",
           "all_hold", *end_to_end.INTERRUPTION_MEMBERS]
# The cases that last long enough (a second or more) for a Ctrl+C sent as
# they begin to land in them.
LONG_CASES = ["held-for-long", "killed-export", "load-cycles"]


def run_check(*arguments, timeout=300):
    return run_host("check", end_to_end.PLUGIN, *arguments, timeout=timeout)


class CheckTest(end_to_end.HostTestCase):
    def setUp(self):
        super().setUp()
        self.checked = os.path.join(self.folder, "checked")
        os.mkdir(self.checked)
        self.summary_path = os.path.join(self.folder, "check.json")

    def check(self, *arguments, status=0):
        got, out, err = run_check(self.checked, "--summary-json", self.summary_path, *arguments)
        self.assertEqual(got, status, f"exit {got}\n{out}\n{err}")
        # The folder it checked in is as it found it.
        self.assertEqual(os.listdir(self.checked), [])
        if status not in (0, 1, EXIT_INTERRUPTED):
            self.assertFalse(os.path.exists(self.summary_path), "a run that stopped left JSON")
            return out, err, None
        with open(self.summary_path, encoding="utf-8") as file:
            return out, err, json.load(file)

    def assert_verdicts(self, out, report, names):
        self.assertEqual([case["name"] for case in report["cases"]], names)
        for case in report["cases"]:
            with self.subTest(case=case["name"]):
                expected = (("not_applicable_under_wine", "not applicable under Wine")
                            if case["name"] in WINE_DIFFERENCES else ("holds", "holds"))
                self.assertEqual((case["verdict"], case["verdict_text"]), expected,
                                 case["answer"])
                self.assertTrue(case["answer"])
                # One short line in the prose with the same verdict; the
                # detail is the JSON's.
                self.assertIn(f"\n{case['name']}: {expected[1]}\n", out)
        for line in out.splitlines():
            if not line.startswith("Folder:"):
                self.assertLessEqual(len(line), 100, line)
        self.assertIs(report["all_hold"], True)
        self.assertIn("\nEverything that applies here holds.\n", out)

    def test_every_behaviour_holds_or_is_a_known_difference_of_wine(self):
        out, _, report = self.check()
        self.assertEqual(list(report), MEMBERS)
        end_to_end.assert_summary_head(self, report, "check", 0)
        self.assertTrue(report["folder"].endswith("\\"), report["folder"])
        self.assert_verdicts(out, report, CASES)
        # Wine names its drives' file system itself.
        self.assertEqual(list(report["file_system"]), ["name", "volume", "drive_type"])
        self.assertEqual(report["file_system"]["drive_type"], "fixed")
        self.assertIn(f"\nFile system:  {report['file_system']['name']}, fixed drive", out)
        # Wine refuses the rename with POSIX semantics, so the writer takes
        # the plain one; the frame held sharing deletion is then not
        # replaced while held, and the export fails there.
        self.assertEqual(report["rename"]["taken"], "plain")
        self.assertIn("so the writer takes the plain rename", report["rename"]["evidence"])
        held = report["cases"][0]["answer"]
        self.assertTrue(held.startswith("the export failed in "), held)
        flush = report["flush"]
        self.assertEqual(flush["frames"], 24)
        self.assertGreater(flush["file_bytes"], 100000)  # a 1920 x 1080 frame's PNG
        self.assertLessEqual(0, flush["median_seconds"])
        self.assertLessEqual(flush["median_seconds"], flush["worst_seconds"])

    def test_one_case_alone(self):
        for name in ["read-only", "held-sharing-delete"]:
            with self.subTest(name):
                out, _, report = self.check("--only", name)
                self.assert_verdicts(out, report, [name])
                self.assertIsNone(report["flush"])
                self.assertNotIn("Flush:", out)

    def assert_interrupted_in(self, name, by, status, out, err):
        """check stopped in case `name`: no verdict for it or after it, its
        summary says so, and neither its folder nor its exporting host is
        left."""
        self.assertEqual(status, EXIT_INTERRUPTED, out + err)
        self.assertIn(f"\n  {name}: interrupted\n", out)
        cause = "--abort-after, as by Ctrl+C" if by == "--abort-after" else by
        self.assertIn(f"pevrosa-host: check interrupted ({cause}) in case {name}; ", err)
        self.assertNotIn("applies here", out)
        self.assertEqual(os.listdir(self.checked), [])
        with open(self.summary_path, encoding="utf-8") as file:
            report = json.load(file)
        end_to_end.assert_summary_head(self, report, "check", EXIT_INTERRUPTED)
        self.assertEqual((report["interrupted"], report["interrupted_in"],
                          report["interrupted_by"], report["all_hold"]),
                         (True, name, end_to_end.INTERRUPT_TOKENS[by], None))
        # The Windows command line of a process that exports into the folder.
        folder = windows_path(self.checked).encode()
        for command_line in self.command_lines():
            self.assertNotIn(folder, command_line)
        return report

    @staticmethod
    def command_lines():
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as file:
                    yield file.read()
            except OSError:
                pass  # it ended meanwhile

    def test_an_interrupt_in_each_case_stops_check_there_and_clears_its_folder(self):
        runs = ([(name, "--abort-after") for name in CASES] +
                [(name, "Ctrl+C") for name in LONG_CASES])
        for name, by in runs:
            with self.subTest(case=name, by=by):
                arguments = ["check", end_to_end.PLUGIN, self.checked, "--only", name,
                             "--summary-json", self.summary_path]
                if by == "Ctrl+C":
                    # Its line begins as the case does.
                    status, out, err = self.interrupt_once_it_shows(
                        f"\n  {name}: ".encode(), *arguments, stream="stdout")
                else:
                    status, out, err = run_host(*arguments, "--abort-after", name)
                report = self.assert_interrupted_in(name, by, status, out, err)
                self.assertEqual(report["cases"], [])

    def test_the_cases_before_an_interrupted_one_keep_their_verdicts(self):
        status, out, err = run_check(self.checked, "--summary-json", self.summary_path,
                                     "--abort-after", "killed-export")
        report = self.assert_interrupted_in("killed-export", "--abort-after", status, out, err)
        self.assertEqual([case["name"] for case in report["cases"]], CASES[:4])
        for case in report["cases"]:
            self.assertIn(f"\n  {case['name']}: {case['verdict_text']}\n", out)
        self.assertIsNotNone(report["flush"])
        for later in CASES[5:]:
            self.assertNotIn(later, out)

    def test_a_case_it_does_not_know_and_a_folder_that_is_not_there(self):
        _, err, _ = self.check("--only", "held", status=EXIT_BAD_ARGUMENTS)
        self.assertIn('check has no case "held"; its cases: held-sharing-delete, ', err)
        got, _, err = run_check(os.path.join(self.folder, "absent"), "--summary-json",
                                self.summary_path)
        self.assertEqual(got, EXIT_OTHER_FAILURE, err)
        self.assertIn("there is no folder", err)
        self.assertFalse(os.path.exists(self.summary_path))


if __name__ == "__main__":
    end_to_end.HOST = sys.argv.pop(1)
    end_to_end.PLUGIN = sys.argv.pop(1)
    end_to_end.PROJECT_VERSION = sys.argv.pop(1)
    unittest.main(verbosity=2)
