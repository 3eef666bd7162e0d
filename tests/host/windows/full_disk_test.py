"""Exports onto a small disk that fills part way, as a user's disk does:
pevrosa-host and the built plug-in under Wine with the real GDI+, into a
tmpfs of a few MB that the test mounts itself. Whatever an export leaves at
a frame's name must be a complete PNG with the expected pixels, the new
frames a run from the first one with no hole, an earlier export's files
that were not replaced unchanged to the byte, and nothing else may be left
in the folder (no temporary file of the plug-in's).

Usage: full_disk_test.py HOST_EXE PLUGIN_FILE [unittest arguments]

Mounting needs root. Anyone else gets it in a user and mount namespace of
their own: the test starts itself again under unshare, and runs Wine there
with a wineserver of its own, since the wineserver opens the files and so
must see the mount."""

import contextlib
import json
import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__)))), "support"))
import hf64_reference  # noqa: E402
import host_end_to_end_test as end_to_end  # noqa: E402
from host_end_to_end_test import EXIT_OTHER_FAILURE, EXIT_PLUGIN_FAILED, HostTestCase  # noqa: E402
from host_end_to_end_test import decode_png, run_host  # noqa: E402
from host_end_to_end_test import windows_path  # noqa: E402

FRAME_NAME = re.compile(r"shot_([0-9]{5})\.png")

# Set when the test runs again inside the namespace that unshare made.
OWN_NAMESPACE_VARIABLE = "PEVROSA_FULL_DISK_TEST_IN_OWN_NAMESPACE"


def frame_names(indices):
    return [f"shot_{i:05d}.png" for i in indices]


def unmount(folder):
    # Lazily when busy, so that the folder can still be removed.
    if subprocess.run(["umount", folder], capture_output=True).returncode != 0:
        subprocess.run(["umount", "--lazy", folder], capture_output=True)


def fill_leaving(folder, room):
    """Writes a filler file that leaves only about `room` bytes free."""
    usage = os.statvfs(folder)
    filler = usage.f_bavail * usage.f_frsize - room
    with open(os.path.join(folder, "filler.bin"), "wb") as file:
        chunk = bytes(1 << 16)
        while filler > 0:
            filler -= file.write(chunk[:min(filler, len(chunk))])


def file_identity(path):
    """Tells a file from the one that replaced it under the same name, even
    when the two hold the same bytes."""
    status = os.stat(path)
    return status.st_ino, status.st_mtime_ns


@contextlib.contextmanager
def cores_for_wine(cores):
    """Runs the Wine programs started inside on only `cores` (None: all of
    this process's): the plug-in encodes on as many cores as its process
    may use."""
    if cores is None:
        yield
        return
    everything = os.sched_getaffinity(0)
    os.sched_setaffinity(0, cores)
    try:
        yield
    finally:
        os.sched_setaffinity(0, everything)


class FrameFolderTestCase(HostTestCase):
    def mount_small_disk(self, name, size):
        disk = self.path(name)
        os.mkdir(disk)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size},mode=0755",
                                  "tmpfs", disk], capture_output=True, text=True)
        if mounted.returncode != 0:
            self.fail(f"cannot mount a tmpfs of {size} at {disk}: {mounted.stderr.strip()}")
        self.addCleanup(unmount, disk)
        return disk

    def export(self, folder, width, height, frames, *options):
        return run_host("export", end_to_end.PLUGIN, windows_path(os.path.join(folder, "shot.png")),
                        "--width", str(width), "--height", str(height), "--frames", str(frames),
                        *options)

    def demo_frames(self, width, height, frames, first=None):
        """The demo clip's frames as raw HF64 (the clip depends on its length),
        or only its first `first` frames; the raw file is removed again."""
        clip = self.path(f"clip-{width}x{height}x{frames}.hf64")
        self.run_ok("clip", "--out", clip, "--width", str(width), "--height", str(height),
                    "--frames", str(frames))
        try:
            return hf64_reference.read_raw_frames(clip, width, height, first)
        finally:
            os.remove(clip)

    def assert_only_frame_files(self, folder, others=()):
        names = sorted(os.listdir(folder))
        stray = [name for name in names if not FRAME_NAME.fullmatch(name) and name not in others]
        self.assertEqual(stray, [], f"files other than frames left in {folder}")
        return [name for name in names if name not in others]

    def assert_new_frames_match(self, folder, names, frames):
        for name in names:
            try:
                decode_png(os.path.join(folder, name))
            except OSError as error:
                self.fail(f"{name} is not a complete PNG file: {error}")
        relative = os.path.relpath(folder, self.folder)
        self.assert_frames_match([os.path.join(relative, name) for name in names], frames,
                                 divide=True)


class DiskThatFillsTest(FrameFolderTestCase):
    def test_a_disk_that_fills_keeps_the_complete_frames_before_the_first_failed_one(self):
        # The frames are about 770 kB each, so four fit when they are written
        # one after another. On every core several are written at once and
        # share what is left; a frame that fails beside others is written
        # again alone, so the folder must end as one frame at a time leaves
        # it. The demo clip's frames are made while the export runs, as an
        # editor renders them.
        width, height, count = 1920, 1080, 40
        cases = [("one frame at a time", {min(os.sched_getaffinity(0))}),
                 ("every core", None)]
        expected = []  # the first frames of the clip, as many as were needed so far
        written_one_at_a_time = None
        for label, cores in cases:
            with self.subTest(label):
                disk = self.mount_small_disk(f"disk-{label.replace(' ', '-')}", "3m")
                with cores_for_wine(cores):
                    status, out, err = self.export(disk, width, height, count)
                self.assertEqual(status, EXIT_PLUGIN_FAILED, out + err)
                self.assertIn("The plug-in reported failure.", out)

                names = self.assert_only_frame_files(disk)
                written = len(names)
                self.assertEqual(names, frame_names(range(written)),
                                 "not a run of frames from the first")
                if written_one_at_a_time is None:
                    self.assertGreaterEqual(written, 1, out + err)
                    written_one_at_a_time = written
                self.assertEqual(written, written_one_at_a_time, out + err)
                self.assertIn(f"Wrote {written} file", out)
                # The host names the frame and finds the drive too full for it.
                self.assertIn("\nThe export failed: the drive is full: the drive has ", out)
                self.assertIn(f"; frame {written} of {count}, "
                              f"{windows_path(os.path.join(disk, frame_names([written])[0]))}, "
                              "is the first without a file of this export, and the host handed ",
                              out)
                self.assertIn(f"\n{written} frames of {count} written.\n", out)
                if written > len(expected):
                    expected = self.demo_frames(width, height, count, written)
                self.assert_new_frames_match(disk, names, expected[:written])

    def test_a_failing_re_export_keeps_the_earlier_files_it_could_not_replace(self):
        # Six earlier frames of 640 x 360 (about 180 kB each), then a disk
        # left with room for less than one frame; or for about one and a
        # half new frames that are larger (about 300 kB each), so that one
        # frame after another the first two replace theirs and the third
        # does not fit: on every core too.
        count = 6
        one_core = {min(os.sched_getaffinity(0))}
        cases = [("same export, room for half a frame", 640, 360, 90_000, None, 0),
                 ("larger frames, one at a time", 960, 540, 450_000, one_core, 2),
                 ("larger frames, every core", 960, 540, 450_000, None, 2)]
        for label, width, height, room, cores, replaced_frames in cases:
            with self.subTest(label):
                disk = self.mount_small_disk(f"disk-{label.replace(' ', '-')}", "3m")
                status, out, err = self.export(disk, 640, 360, count)
                self.assertEqual(status, 0, out + err)
                names = frame_names(range(count))
                self.assertEqual(self.assert_only_frame_files(disk), names)
                earlier = {}
                for name in names:
                    with open(os.path.join(disk, name), "rb") as file:
                        earlier[name] = file_identity(file.name), file.read()
                fill_leaving(disk, room)

                with cores_for_wine(cores):
                    status, out, err = self.export(disk, width, height, count)
                self.assertEqual(status, EXIT_PLUGIN_FAILED, out + err)
                self.assertEqual(self.assert_only_frame_files(disk, others=["filler.bin"]), names)
                replaced = [name for name in names
                            if file_identity(os.path.join(disk, name)) != earlier[name][0]]
                self.assertEqual(replaced, names[:len(replaced)],
                                 "the new frames are not a run from the first")
                self.assertEqual(len(replaced), replaced_frames, out + err)
                self.assertIn(f"Wrote {len(replaced)} file", out)
                self.assertRegex(out, r"\nThe export failed: the drive is full: the drive has "
                                      r"[0-9.]+ KiB free, less than ")
                self.assertIn(f"; frame {len(replaced)} of {count}, ", out)
                for name in names[len(replaced):]:
                    with open(os.path.join(disk, name), "rb") as file:
                        self.assertEqual(file.read(), earlier[name][1],
                                         f"{name} from the earlier export was changed")
                if replaced:
                    self.assert_new_frames_match(disk, replaced,
                                                 self.demo_frames(width, height, count,
                                                                  len(replaced)))


class SharedFrameNameTest(FrameFolderTestCase):
    def test_frames_that_share_one_name_leave_the_last_frame(self):
        # A number format without a conversion names every frame alike; the
        # frames are encoded at once and must still end as the last one.
        width, height, count = 320, 180, 24
        last_frame = self.demo_frames(width, height, count)[-1:]
        for number_format, name in [("frame", "shotframe.png"), ("", "shot.png")]:
            with self.subTest(number_format=number_format):
                folder = self.path(f"format-{number_format}")
                os.mkdir(folder)
                status, out, err = self.export(folder, width, height, count,
                                               "--number-format", number_format)
                self.assertEqual(status, 0, out + err)
                self.assertIn("The plug-in reported success.", out)
                self.assertEqual(os.listdir(folder), [name])
                self.assert_new_frames_match(folder, [name], last_frame)


class HostFilesOnAFullDiskTest(FrameFolderTestCase):
    """What the host writes itself, onto a drive with no room left: no file
    at the name, not even an earlier run's, and the system's reason on
    standard error. The frames go to a folder with room."""

    def test_summaries_and_the_contact_sheet_leave_no_file_and_say_why(self):
        frames = self.path("frames")
        os.mkdir(frames)
        small = ["--width", "64", "--height", "36"]
        shot = windows_path(os.path.join(frames, "shot.png"))
        missing = windows_path(self.path("missing", "shot.png"))
        # arguments (the file's path added), the status, what the file is
        cases = [
            ("export", ["export", end_to_end.PLUGIN, shot, *small, "--frames", "3",
                        "--summary-json"], EXIT_OTHER_FAILURE, "the summary file"),
            # The export's own failure wins over the file's.
            ("failed export", ["export", end_to_end.PLUGIN, missing, *small, "--frames", "3",
                               "--summary-json"], EXIT_PLUGIN_FAILED, "the summary file"),
            ("contact sheet", ["export", end_to_end.PLUGIN, shot, *small, "--frames", "3",
                               "--contact-sheet"], EXIT_OTHER_FAILURE, "the contact sheet"),
            ("bench", ["bench", end_to_end.PLUGIN, *small, "--frames", "4", "--folder", frames,
                       "--summary-json"], EXIT_OTHER_FAILURE, "the summary file"),
            ("check", ["check", end_to_end.PLUGIN, frames, "--only", "read-only",
                       "--summary-json"], EXIT_OTHER_FAILURE, "the summary file"),
        ]
        for label, arguments, expected_status, what in cases:
            with self.subTest(label):
                disk = self.mount_small_disk(f"disk-{label.replace(' ', '-')}", "256k")
                target = os.path.join(disk, "earlier.json")
                with open(target, "w") as file:
                    file.write('{"exit_status": 0}\n')
                fill_leaving(disk, 0)
                status, out, err = run_host(*arguments, windows_path(target))
                self.assertEqual(status, expected_status, out + err)
                self.assertRegex(err, f'(^|\n)pevrosa-host: cannot write {what} '
                                      f'"{re.escape(windows_path(target))}": [^\n]+ \\(error 112\\); '
                                      f"the earlier file at its name was removed\n")
                self.assertEqual(os.listdir(disk), ["filler.bin"])

    def test_a_clip_onto_a_full_drive_is_refused_and_changes_nothing(self):
        disk = self.mount_small_disk("disk", "256k")
        target = os.path.join(disk, "c.hf64")
        with open(target, "wb") as file:
            file.write(b"an earlier clip")
        fill_leaving(disk, 0)
        status, out, err = run_host("clip", "--out", windows_path(target), "--width", "2",
                                    "--height", "1", "--frames", "3")
        self.assertEqual(status, end_to_end.EXIT_BAD_ARGUMENTS, out + err)
        self.assertRegex(err, r"^pevrosa-host: the clip would take 0\.0 KiB, and the drive of .* "
                              r"has 0\.0 KiB free")
        self.assertEqual(sorted(os.listdir(disk)), ["c.hf64", "filler.bin"])
        with open(target, "rb") as file:
            self.assertEqual(file.read(), b"an earlier clip")


class CheckOnASmallDriveTest(FrameFolderTestCase):
    def test_a_case_without_room_could_not_try_and_the_others_still_hold(self):
        # 400 kB holds the small frames of most cases, one case at a time,
        # but not the larger frames of the killed export or the flush.
        disk = self.mount_small_disk("small", "400k")
        summary_path = self.path("check.json")
        status, out, err = run_host("check", end_to_end.PLUGIN, windows_path(disk),
                                    "--summary-json", summary_path, timeout=300)
        self.assertEqual(status, 0, out + err)
        with open(summary_path, encoding="utf-8") as file:
            report = json.load(file)
        verdicts = {case["name"]: case["verdict"] for case in report["cases"]}
        self.assertEqual(verdicts, {
            "held-sharing-delete": "not_applicable_under_wine", "held-for-a-moment": "holds",
            "held-for-long": "holds", "read-only": "holds", "killed-export": "could_not_try",
            "load-cycles": "holds", "long-path": "holds"}, out)
        # The system's own reason, which Wine words as "Disk full."
        full = "Disk full. (error 112)"
        killed = next(case for case in report["cases"] if case["name"] == "killed-export")
        self.assertRegex(killed["answer"], "^" + re.escape(full) + r", making room for [0-9.]+ MiB")
        self.assertIn(f"\nkilled-export: could not try: {full}, making room for ", out)
        self.assertIn(f"\nFlush:        not measured: {full}\n", out)
        self.assertIn("\nEverything that could be tried here holds; 1 case could not try.\n", out)
        self.assertEqual(os.listdir(disk), [])

        # When no case could be tried, check has nothing to say of the plug-in.
        status, out, err = run_host("check", end_to_end.PLUGIN, windows_path(disk), "--only",
                                    "killed-export", timeout=300)
        self.assertEqual(status, EXIT_OTHER_FAILURE, out + err)
        self.assertIn("\nNo case could be tried here, for the reasons above.\n", out)
        self.assertEqual(os.listdir(disk), [])


def enter_own_namespace_unless_root():
    """As root, mount works as it is. Anyone else starts this test again as
    root of a user and mount namespace of its own, with its own /tmp: Wine
    keeps its server's socket under /tmp/.wine-<uid>, so the Wine programs
    there get a wineserver of their own, in the namespace where the mounts
    are. Returns that wineserver's stopping, or None."""
    if os.geteuid() == 0 and not os.environ.get(OWN_NAMESPACE_VARIABLE):
        return None
    if not os.environ.get(OWN_NAMESPACE_VARIABLE):
        environment = dict(os.environ, **{OWN_NAMESPACE_VARIABLE: "1"})
        os.execvpe("unshare", ["unshare", "--user", "--map-root-user", "--mount",
                               sys.executable, os.path.abspath(__file__), *sys.argv[1:]],
                   environment)
    subprocess.run(["mount", "-t", "tmpfs", "-o", "mode=1777", "tmpfs", "/tmp"], check=True)
    # Started detached, as scripts/wine-session.sh does: a Wine helper that
    # inherits a test's output pipes would keep the test waiting for them.
    quiet = {"stdin": subprocess.DEVNULL, "stdout": subprocess.DEVNULL,
             "stderr": subprocess.DEVNULL}
    if subprocess.run(["wineserver", "-p"], **quiet).returncode != 0:
        # No prefix yet: Wine makes it on its first start.
        subprocess.run(["wine", "cmd.exe", "/c", "exit"], **quiet)
        subprocess.run(["wineserver", "-w"], **quiet)
        subprocess.run(["wineserver", "-p"], check=True, **quiet)
    subprocess.run(["wine", "cmd.exe", "/c", "exit"], **quiet)
    return lambda: subprocess.run(["wineserver", "-k"], **quiet)


if __name__ == "__main__":
    stop_own_wineserver = enter_own_namespace_unless_root()
    end_to_end.HOST = sys.argv.pop(1)
    end_to_end.PLUGIN = sys.argv.pop(1)
    result = unittest.main(verbosity=2, exit=False).result
    if stop_own_wineserver:
        stop_own_wineserver()
    sys.exit(0 if result.wasSuccessful() else 1)
