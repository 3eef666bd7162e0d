"""pevrosa-host and the built plug-in together under Wine, run as a user runs
them; the PNG files are decoded on the Linux side (PIL) and compared with
pixels computed independently from the clip's raw HF64 frames.

Usage: host_end_to_end_test.py HOST_EXE PLUGIN_FILE PROJECT_VERSION [unittest arguments]"""

import fcntl
import filecmp
import json
import math
import os
import pty
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time
import unittest

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__)))), "support"))
import hf64_reference  # noqa: E402

HOST = ""
PLUGIN = ""
PROJECT_VERSION = ""

EXIT_PLUGIN_FAILED = 1
EXIT_BAD_ARGUMENTS = 2
EXIT_PLUGIN_UNUSABLE = 3
EXIT_FRAMES_UNREADABLE = 4
EXIT_OTHER_FAILURE = 5
EXIT_INTERRUPTED = 6
EXIT_CANCELLED = 7


# The members every summary begins with, whichever command wrote it.
# What stopped a command, as its summary names it.
INTERRUPT_TOKENS = {"Ctrl+C": "ctrl_c", "--abort-after": "abort_after"}
# Where bench or check stopped, the same in both.
INTERRUPTION_MEMBERS = ["interrupted", "interrupted_in", "interrupted_by", "interrupted_by_text"]
SUMMARY_HEAD = ["schema_version", "command", "exit_status", "host_version", "plugin_path",
                "plugin_name", "plugin_information", "windows_version", "wine_version"]


def assert_summary_head(test, summary, command, status):
    test.assertEqual(list(summary)[:len(SUMMARY_HEAD)], SUMMARY_HEAD)
    test.assertEqual((summary["schema_version"], summary["command"], summary["exit_status"]),
                     (2, command, status))
    test.assertEqual(summary["host_version"], PROJECT_VERSION)
    # Made full, as the editor's own path of it is.
    test.assertRegex(summary["plugin_path"],
                     r"^[A-Z]:\\.*\\" + re.escape(os.path.basename(PLUGIN)) + "$")
    test.assertEqual(summary["plugin_name"], "Pevrosa")
    test.assertEqual(summary["plugin_information"], f"Pevrosa v{PROJECT_VERSION} by Olvanek")
    test.assertRegex(summary["windows_version"], r"^\d+\.\d+\.\d+$")
    wine = subprocess.run(["wine", "--version"], capture_output=True, text=True).stdout
    test.assertTrue(wine.startswith(f"wine-{summary['wine_version']}"), wine)


def wine_environment():
    return dict(os.environ, WINEDEBUG=os.environ.get("WINEDEBUG", "-all"))


def run_wine(program, *arguments, timeout=180, env=None, cwd=None):
    completed = subprocess.run(["wine", program, *arguments], stdin=subprocess.DEVNULL,
                               capture_output=True, env=env or wine_environment(),
                               timeout=timeout, cwd=cwd)
    return (completed.returncode, completed.stdout.decode("utf-8", "replace"),
            completed.stderr.decode("utf-8", "replace"))


def run_host(*arguments, timeout=180, env=None, cwd=None):
    return run_wine(HOST, *arguments, timeout=timeout, env=env, cwd=cwd)


def windows_path(path):
    """The path as a user types it into the editor: through Wine's drive Z:."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def rate_within_rounding(frames, rate, seconds):
    """Whether a rate and the seconds it was worked out from, each written
    with six decimals, agree: the seconds' rounding moves frames / seconds
    by frames / seconds**2 times as much, which a long run makes small and
    a short one large."""
    rounding = 5e-7
    return abs(rate - frames / seconds) <= rounding + frames / seconds ** 2 * rounding * 1.001


def decode_png(path):
    with Image.open(path) as image:
        image.load()
        return image.mode, image.size, np.asarray(image.convert("RGBA"))


def argb_words(rgba):
    """8-bit R, G, B, A pixels as the words 0xAARRGGBB, for readable failures."""
    r, g, b, a = (rgba[..., i].astype(np.uint32) for i in range(4))
    return a << 24 | r << 16 | g << 8 | b


class HostTestCase(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="pevrosa-host-test-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def path(self, *names):
        return os.path.join(self.folder, *names)

    def run_ok(self, *arguments):
        status, out, err = run_host(*arguments)
        self.assertEqual(status, 0, f"exit {status}\n{out}\n{err}")
        return out, err

    def export(self, save_path, *arguments, status=0, summary_name="summary.json"):
        """An export to save_path with the given exit status, and its JSON summary."""
        summary_path = self.path(summary_name)
        got, out, err = run_host("export", PLUGIN, save_path, *arguments,
                                 "--summary-json", summary_path)
        self.assertEqual(got, status, f"exit {got}\n{out}\n{err}")
        with open(summary_path, encoding="utf-8") as file:
            summary = json.load(file)
        assert_summary_head(self, summary, "export", status)
        return out, err, summary

    def interrupt_once_it_shows(self, progress_mark, *arguments, stream="stderr", times=1,
                                cores=None):
        """Runs the host as act_once_it_shows does, and once it is at work
        (then it answers Ctrl+C itself) sends it SIGINT, which Wine turns
        into the console's Ctrl+C event, as a user's key press gives it on
        Windows."""
        return self.act_once_it_shows(progress_mark,
                                      lambda host: host.send_signal(signal.SIGINT), *arguments,
                                      stream=stream, times=times, cores=cores)

    def act_once_it_shows(self, progress_mark, act, *arguments, stream="stderr", times=1,
                          cores=None):
        """Runs the host (on `cores` only, if given) with a pseudo-terminal
        for its standard error, which Wine makes its console, as a user's
        console window: the host draws its progress line only there. Once
        `stream` (its standard output, or what the console showed) holds
        progress_mark `times` times, calls act with the host's process, and
        waits for the host to end. Its exit status, standard output and what
        the console showed."""
        console, terminal = pty.openpty()
        # Wide enough that no line of the host's is wrapped.
        fcntl.ioctl(terminal, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 300, 0, 0))
        host = subprocess.Popen(["wine", HOST, *arguments], stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=terminal,
                                env=wine_environment(),
                                preexec_fn=(lambda: os.sched_setaffinity(0, cores)) if cores
                                else None)
        os.close(terminal)
        seen = {"stdout": [], "stderr": []}
        ended = []
        changed = threading.Condition()

        def read(name, descriptor):
            # Read to the end, so that the host never waits on a full pipe
            # or terminal; a terminal's end is an error once nobody holds it.
            while True:
                try:
                    chunk = os.read(descriptor, 4096)
                except OSError:
                    chunk = b""
                with changed:
                    if chunk:
                        seen[name].append(chunk)
                    else:
                        ended.append(name)
                    changed.notify_all()
                if not chunk:
                    return

        readers = [threading.Thread(target=read, args=("stdout", host.stdout.fileno()),
                                    daemon=True),
                   threading.Thread(target=read, args=("stderr", console), daemon=True)]
        for reader in readers:
            reader.start()

        def shown():
            return b"".join(seen[stream]).count(progress_mark) >= times

        try:
            with changed:
                changed.wait_for(lambda: shown() or stream in ended, timeout=120)
                self.assertTrue(shown(), seen)
            act(host)
            host.wait(timeout=120)
        finally:
            if host.poll() is None:
                host.kill()
                host.wait()
            for reader in readers:
                reader.join(30)
            os.close(console)
            host.stdout.close()
        return (host.returncode, b"".join(seen["stdout"]).decode("utf-8"),
                b"".join(seen["stderr"]).decode("utf-8", "replace"))

    def frame_files(self):
        return sorted(name for name in os.listdir(self.folder) if name.startswith("shot"))

    def assert_frames_match(self, names, frames, divide):
        self.assertEqual(len(names), len(frames))
        height, width = frames.shape[1:3]
        for name, frame in zip(names, frames):
            mode, size, pixels = decode_png(self.path(name))
            self.assertEqual((mode, size), ("RGBA", (width, height)), name)
            expected = hf64_reference.expected_rgba(frame, divide)
            wrong = np.argwhere(np.any(pixels != expected, axis=-1))
            if len(wrong):
                y, x = wrong[0]
                self.fail(f"{name}: {len(wrong)} pixels differ; first at x={x} y={y}: "
                          f"0x{argb_words(pixels)[y, x]:08X}, expected "
                          f"0x{argb_words(expected)[y, x]:08X} from "
                          f"{frame[y, x].view('<u2')}")


class ExportedPixelsTest(HostTestCase):
    """Every pixel of every written file against the independent reference."""

    WIDTH, HEIGHT, FRAMES = 96, 54, 6

    def demo_clip(self):
        clip = self.path("clip.hf64")
        self.run_ok("clip", "--out", clip, "--width", str(self.WIDTH), "--height",
                    str(self.HEIGHT), "--frames", str(self.FRAMES))
        return hf64_reference.read_raw_frames(clip, self.WIDTH, self.HEIGHT)

    def test_demo_clip_with_the_default_settings_divides_by_alpha(self):
        frames = self.demo_clip()
        out, _, summary = self.export(self.path("shot.png"), "--width", str(self.WIDTH),
                                      "--height", str(self.HEIGHT), "--frames", str(self.FRAMES))
        names = self.frame_files()
        self.assertEqual(names, [f"shot_{i:05d}.png" for i in range(self.FRAMES)])
        self.assert_frames_match(names, frames, divide=True)
        self.assertEqual((summary["plugin_result"], summary["interrupted"]), (True, False))
        self.assertEqual(summary["files_written"]["names"], names)
        self.assertEqual(summary["files_written"]["count"], self.FRAMES)
        self.assertEqual(summary["number_format"], "_%05d")
        self.assertEqual((summary["job_frames"], summary["fetched_frames"]),
                         (self.FRAMES, self.FRAMES))
        self.assertEqual(summary["frame_source"], "demo_clip")
        self.assertIsNone(summary["preload"])
        self.assertGreater(summary["entry_point_seconds"], 0)
        self.assertLessEqual(summary["get_frame_seconds"], summary["entry_point_seconds"])
        # The summary writes both figures to the microsecond; the rate is the
        # frames over the same seconds, checked where that rounding is known.
        self.assertTrue(rate_within_rounding(self.FRAMES, summary["frames_per_second"],
                                             summary["entry_point_seconds"]), summary)
        # The prose tells the user the same, from the same figures.
        folder = summary["files_written"]["folder"]
        self.assertTrue(folder.endswith("\\"), folder)
        self.assertIn("The plug-in reported success.\n", out)
        self.assertIn(f"\nWrote 6 files to {folder} (shot_00000.png ... shot_00005.png).\n", out)
        self.assertIn(f"\nTook {summary['entry_point_seconds']:.3f} s (wall clock) in the "
                      f"plug-in's output entry point for 6 frames written: "
                      f"{summary['frames_per_second']:.2f} frames/s; ", out)

    def test_number_format_and_divide_off_set_through_the_dialog(self):
        frames = self.demo_clip()
        out, _, summary = self.export(self.path("shot.png"), "--width", str(self.WIDTH),
                                      "--height", str(self.HEIGHT), "--frames", str(self.FRAMES),
                                      "--number-format", "-%03d", "--divide", "off")
        self.assertIn("Settings: 連番追加書式: -%03d, RGBをAで割る: 0", out)
        names = self.frame_files()
        self.assertEqual(names, [f"shot-{i:03d}.png" for i in range(self.FRAMES)])
        self.assertEqual(summary["number_format"], "-%03d")
        self.assertEqual(summary["files_written"]["names"], names)
        self.assert_frames_match(names, frames, divide=False)
        # The option matters on this clip: undivided colour is darker.
        undivided = decode_png(self.path(names[0]))[2]
        divided = hf64_reference.expected_rgba(frames[0], True)
        self.assertGreater(np.count_nonzero(undivided[..., :3] != divided[..., :3]),
                           self.WIDTH * self.HEIGHT)

    def test_preloaded_frames_give_the_same_files(self):
        # The demo clip made before the export, and a raw file read before
        # it, against the clip made while the plug-in asks for each frame.
        frames = self.demo_clip()
        size = ["--width", str(self.WIDTH), "--height", str(self.HEIGHT)]
        os.mkdir(self.path("asked"))
        self.run_ok("export", PLUGIN, self.path("asked", "shot.png"), *size,
                    "--frames", str(self.FRAMES))
        names = [f"shot_{i:05d}.png" for i in range(self.FRAMES)]
        sources = {"demo": ["--frames", str(self.FRAMES)],
                   "raw": ["--input", self.path("clip.hf64")]}
        for source, arguments in sources.items():
            with self.subTest(source=source):
                os.mkdir(self.path(source))
                out, _, summary = self.export(self.path(source, "shot.png"), *size,
                                              *arguments, "--preload")
                frame_bytes = self.WIDTH * self.HEIGHT * 8
                self.assertEqual((summary["preload"]["frames"], summary["preload"]["bytes"]),
                                 (self.FRAMES, self.FRAMES * frame_bytes))
                self.assertEqual(summary["memory"]["preloaded_bytes"], self.FRAMES * frame_bytes)
                self.assertGreaterEqual(summary["preload"]["seconds"], 0)
                self.assertEqual(summary["frame_source"],
                                 "raw_file" if source == "raw" else "demo_clip")
                self.assertIn(f"Preloaded {self.FRAMES} frames (0.2 MiB) in "
                              f"{summary['preload']['seconds']:.3f} s, before the export.\n", out)
                self.assertIn("s of it in getFrame handing out the preloaded frames.", out)
                self.assertEqual(sorted(os.listdir(self.path(source))), names)
                self.assertEqual(summary["files_written"]["names"], names)
                _, mismatch, errors = filecmp.cmpfiles(self.path("asked"), self.path(source),
                                                       names, shallow=False)
                self.assertEqual((mismatch, errors), ([], []))
        self.assert_frames_match([os.path.join("raw", name) for name in names], frames,
                                 divide=True)

    def test_raw_input_with_rounding_edge_cases(self):
        # Two frames of 4 x 2 with the values that show a wrong rounding, a
        # quotient instead of a reciprocal, a flipped or mirrored frame, or
        # byte-swapped words. Frame 0 holds the words an exact reading gives.
        frame0 = [
            [(0x3C00, 0x3C00, 0x3C00, 0x3C00), (0x3400, 0x3000, 0x0000, 0x3800),
             (0x3520, 0x3520, 0x3520, 0x3920), (0x2A2E, 0x2A2E, 0x2A2E, 0x2CA6)],
            [(0x3C00, 0x3800, 0x0000, 0x0000), (0x3C00, 0x3C00, 0x3C00, 0x4000),
             (0x0001, 0x0000, 0x0000, 0x0001), (0x8100, 0x0000, 0x0000, 0x8400)],
        ]
        words_divided = [[0xFFFFFFFF, 0x80804000, 0xA37F7F7F, 0x13AAAAAA],
                         [0x00FF8000, 0xFF808080, 0x00FF0000, 0x00400000]]
        frame1 = [
            [(0x1804, 0x1805, 0x3BFB, 0x3C00), (0x3BFC, 0x7BFF, 0x3800, 0x3C00),
             (0x7E00, 0xBC00, 0x7C00, 0x3C00), (0x9E06, 0x0000, 0x8000, 0x3C00)],
            [(0x0000, 0x0000, 0x0000, 0x0000), (0x3C00, 0x0000, 0x0000, 0x2000),
             (0x0000, 0x3C00, 0x0000, 0x3000), (0x0000, 0x0000, 0x3C00, 0x3A00)],
        ]
        raw = np.array([frame0, frame1], dtype="<u2")
        raw_path = self.path("edges.hf64")
        raw.tofile(raw_path)
        frames = raw.view("<f2")

        for divide in (True, False):
            with self.subTest(divide=divide):
                for name in self.frame_files():
                    os.remove(self.path(name))
                _, _, summary = self.export(self.path("shot.png"), "--input", raw_path,
                                            "--width", "4", "--height", "2",
                                            "--divide", "on" if divide else "off")
                names = self.frame_files()
                self.assertEqual(summary["files_written"]["names"], names)
                self.assertEqual(summary["frame_source"], "raw_file")
                self.assert_frames_match(names, frames, divide)
                if divide:
                    pixels = decode_png(self.path(names[0]))[2]
                    self.assertEqual(argb_words(pixels).tolist(), words_divided)


class ExportControlTest(HostTestCase):
    # Enough frames for the export beside another to outlast that one.
    FRAMES_BESIDE = 5000

    def test_abort_part_way_keeps_the_frames_before_it(self):
        size = ["--width", "32", "--height", "18", "--frames", "5"]
        # An earlier export's files: those the aborted one does not write
        # again are stale, not its own.
        self.export(self.path("shot.png"), *size)
        # --abort-after answers as Ctrl+C does: the run is interrupted, and a
        # script tells that from a finished one by its exit status.
        out, err, summary = self.export(self.path("shot.png"), *size, "--abort-after", "2",
                                        status=EXIT_INTERRUPTED)
        self.assertEqual(len(self.frame_files()), 5)
        self.assertEqual(summary["files_written"]["names"], ["shot_00000.png", "shot_00001.png"])
        self.assertIs(summary["plugin_result"], True)
        # The plug-in's answer is its own; that the run did not finish is
        # the host's to say.
        self.assertEqual((summary["interrupted"], summary["interrupted_at_frame"],
                          summary["interrupted_by"], summary["interrupted_by_text"]),
                         (True, 2, "abort_after", "--abort-after, as by Ctrl+C"))
        self.assertEqual((summary["written_frames"], summary["stopped_at_frame"]), (2, 2))
        self.assertIsNone(summary["failure"])
        self.assertIn("Interrupted at frame 2 of 5 (--abort-after, as by Ctrl+C).\n", out)
        self.assertIn("\n2 frames of 5 written; the export stopped at frame 2.\n", out)
        # A redirected standard error holds errors alone: no progress line.
        self.assertEqual(err, "")

    def test_abort_at_the_first_frame_writes_nothing(self):
        _, _, summary = self.export(self.path("shot.png"), "--width", "32", "--height", "18",
                                    "--frames", "3", "--abort-after", "0",
                                    status=EXIT_INTERRUPTED)
        self.assertEqual(self.frame_files(), [])
        self.assertEqual((summary["interrupted_at_frame"], summary["interrupted_by"]),
                         (0, "abort_after"))
        self.assertEqual((summary["files_written"]["count"], summary["files_written"]["names"]),
                         (0, []))

    def test_ctrl_c_interrupts_the_export_with_its_own_exit_status(self):
        summary_path = self.path("summary.json")
        status, out, err = self.interrupt_once_it_shows(
            b"/100000 frames handed to the plug-in", "export", PLUGIN, self.path("shot.png"),
            "--width", "64", "--height", "36",
            "--frames", "100000", "--summary-json", summary_path)
        self.assertEqual(status, EXIT_INTERRUPTED, out + err)
        with open(summary_path, encoding="utf-8") as file:
            summary = json.load(file)
        self.assertEqual((summary["exit_status"], summary["interrupted"]), (EXIT_INTERRUPTED, True))
        self.assertEqual((summary["interrupted_by"], summary["interrupted_by_text"]),
                         ("ctrl_c", "Ctrl+C"))
        stopped = summary["interrupted_at_frame"]
        self.assertEqual(summary["stopped_at_frame"], stopped)
        self.assertIn(f"Interrupted at frame {stopped} of 100000 (Ctrl+C).\n", out)
        names = self.frame_files()
        self.assertEqual(names, [f"shot_{i:05d}.png" for i in range(len(names))])
        self.assertEqual(summary["written_frames"], len(names))

    def test_missing_folder_is_reported_as_the_plugins_failure(self):
        out, err, summary = self.export(self.path("missing", "shot.png"), "--width", "32",
                                        "--height", "18", "--frames", "3",
                                        "--contact-sheet", self.path("sheet.png"),
                                        status=EXIT_PLUGIN_FAILED)
        self.assertIs(summary["plugin_result"], False)
        self.assertEqual(summary["files_written"]["count"], 0)
        self.assertIn("The plug-in reported failure.", out)
        self.assertIn("no contact sheet: no frame files were written", err)
        self.assertFalse(os.path.exists(self.path("missing")))

    def test_a_failed_export_says_why_in_one_line_on_standard_error(self):
        # As a script runs it: a relative save path, both outputs redirected.
        status, out, err = run_host("export", PLUGIN, "missing\\shot.png", "--width", "32",
                                    "--height", "18", "--frames", "3", cwd=self.folder)
        self.assertEqual(status, EXIT_PLUGIN_FAILED, out + err)
        reason = f"the export failed: there is no folder {windows_path(self.path('missing'))}\\ ("
        frame = (f"; frame 0 of 3, {windows_path(self.path('missing', 'shot_00000.png'))}, is the "
                 "first without a file of this export, and the host handed ")
        self.assertRegex(err, "^pevrosa-host: " + re.escape(reason) + r"[^\n]+" + re.escape(frame)
                         + r"[^\n]+ to the plug-in\n$")
        # The summary on standard output says it too, among its figures.
        self.assertIn("\nThe e" + err[len("pevrosa-host: the e"):-1] + ".\n", out)

    def test_contact_sheet_is_drawn_from_the_written_files(self):
        out, _, summary = self.export(self.path("shot.png"), "--frames", "10",
                                      "--contact-sheet", self.path("sheet.png"))
        self.assertEqual(summary["files_written"]["count"], 10)
        self.assertIn("Contact sheet: ", out)
        self.assertIn("(10 of 10 frames)", out)
        mode, size, sheet = decode_png(self.path("sheet.png"))
        # 320 x 180 frames: 160 x 90 thumbnails, 8 to a row, 8 pixels apart.
        self.assertEqual(size, (8 + 8 * 168, 8 + 2 * 98))
        # The gap shows the checkerboard's two greys; the frame's transparent
        # border lets it through, the opaque disc does not.
        gap = sheet[0:8, 0:16, :3].reshape(-1, 3)
        self.assertEqual({tuple(p) for p in gap}, {(204, 204, 204), (136, 136, 136)})
        self.assertTrue(np.all(sheet[..., 3] == 255))
        first = decode_png(self.path("shot_00000.png"))[2]
        disc = first[90, 64]  # frame 0's disc centre, opaque and bright
        self.assertEqual(disc[3], 255)
        thumb_disc = sheet[8 + 45, 8 + 32, :3]
        self.assertTrue(np.all(np.abs(thumb_disc.astype(int) - disc[:3]) <= 8),
                        (thumb_disc, disc))

    def test_memory_figures_tell_the_preloaded_frames_from_the_plugins_own(self):
        frames, width, height = 8, 1920, 1080
        out, _, summary = self.export(self.path("shot.png"), "--width", str(width),
                                      "--height", str(height), "--frames", str(frames),
                                      "--preload")
        memory = summary["memory"]
        mib = 2**20
        self.assertEqual(memory["preloaded_bytes"], frames * width * height * 8)
        # Measured after the preload: the frames are in the working set.
        self.assertGreaterEqual(memory["working_set_before_bytes"], memory["preloaded_bytes"])
        self.assertIs(memory["working_set_growth_is_exact"], True)
        self.assertEqual(memory["peak_working_set_bytes"] - memory["working_set_before_bytes"],
                         memory["working_set_growth_bytes"])
        # The plug-in holds at least one frame's ARGB (7.9 MiB) while it
        # encodes, and no more than a few per core.
        self.assertGreater(memory["working_set_growth_bytes"], width * height * 4)
        self.assertLess(memory["working_set_growth_bytes"], 1024 * mib)
        self.assertEqual(summary["fetched_frames"], frames)
        self.assertGreater(summary["frames_per_second"], 0)
        # Wine has no pagefile peak: the summary gives none rather than a wrong one.
        self.assertIsNone(memory["peak_pagefile_usage_bytes"])
        self.assertIsNone(memory["pagefile_growth_bytes"])
        self.assertIn(f"; growth during the export "
                      f"{memory['working_set_growth_bytes'] / mib:.1f} MiB.\n", out)
        self.assertIn("\nPagefile usage ", out)

    def test_preload_that_would_not_fit_in_memory_is_refused(self):
        # An earlier run's summary, which must not pass for this run's.
        summary_path = self.path("summary.json")
        with open(summary_path, "w") as file:
            file.write('{"result": true}\n')
        status, out, err = run_host("export", PLUGIN, self.path("shot.png"), "--preload",
                                    "--width", "16384", "--height", "4096", "--frames", "1000000",
                                    "--summary-json", summary_path)
        self.assertEqual(status, EXIT_BAD_ARGUMENTS, out + err)
        self.assertIn("cannot preload 1000000 frames of 16384 x 4096: they need 512000000.0 MiB,"
                      " more than the ", err)
        self.assertNotIn("Preloading", out)
        self.assertEqual(self.frame_files(), [])
        self.assertFalse(os.path.exists(summary_path))

    def test_zero_frames_writes_nothing_and_succeeds(self):
        _, _, summary = self.export(self.path("shot.png"), "--frames", "0")
        self.assertIs(summary["plugin_result"], True)
        self.assertEqual((summary["fetched_frames"], summary["files_written"]["count"]), (0, 0))
        self.assertIsNone(summary["frames_per_second"])
        self.assertEqual(self.frame_files(), [])

    def test_a_save_path_that_is_a_folder_is_warned_of_and_still_exported(self):
        # As the editor would hand it over: the frames go beside the folder.
        os.mkdir(self.path("out"))
        status, out, err = run_host("export", PLUGIN, self.path("out"), "--width", "32",
                                    "--height", "18", "--frames", "2")
        self.assertEqual(status, 0, out + err)
        self.assertEqual(err, f"pevrosa-host: warning: the save path "
                              f"\"{windows_path(self.path('out'))}\" is a folder; the frames go "
                              f"beside it, as {windows_path(self.path('out_00000'))}, "
                              f"{windows_path(self.path('out_00001'))}, ...\n")
        self.assertEqual(sorted(os.listdir(self.folder)), ["out", "out_00000", "out_00001"])
        self.assertEqual(os.listdir(self.path("out")), [])

    def test_a_full_save_path_with_slashes_counts_its_files(self):
        # Typed as Z:/tmp/.../shot.png: the host hands it over with
        # backslashes, as the editor's save dialog gives a path, so the
        # files it counts are the ones the plug-in wrote.
        _, _, summary = self.export("Z:" + self.path("shot.png"), "--width", "64", "--height",
                                    "36", "--frames", "3")
        names = [f"shot_{i:05d}.png" for i in range(3)]
        self.assertEqual(self.frame_files(), names)
        self.assertEqual(summary["files_written"]["names"], names)
        self.assertEqual(summary["written_frames"], 3)
        self.assertIsNotNone(summary["frames_per_second"])

    def test_an_export_beside_another_in_the_same_folder_counts_only_its_own_files(self):
        # shot_b.png's export runs all through shot.png's: each of its files
        # matches shot*.png and is new during the run, yet none is shot.png's.
        size = ["--width", "64", "--height", "36"]
        beside = subprocess.Popen(
            ["wine", HOST, "export", PLUGIN, self.path("shot_b.png"), *size,
             "--frames", str(self.FRAMES_BESIDE), "--summary-json", self.path("beside.json")],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            env=wine_environment())
        self.addCleanup(beside.wait, 600)
        deadline = time.monotonic() + 60
        while not any(name.startswith("shot_b_") for name in os.listdir(self.folder)):
            self.assertIsNone(beside.poll(), "the export beside it ended before writing")
            self.assertLess(time.monotonic(), deadline, "the export beside it writes nothing")
            time.sleep(0.05)

        out, _, summary = self.export(self.path("shot.png"), *size, "--frames", "6",
                                      "--contact-sheet", self.path("sheet.png"))
        overlapped = beside.poll() is None
        self.assertEqual(beside.wait(600), 0)
        self.assertTrue(overlapped, "the export beside it ended first: give it more frames")

        own = [f"shot_{i:05d}.png" for i in range(6)]
        self.assertEqual(summary["files_written"]["names"], own)
        self.assertIn("\nWrote 6 files to ", out)
        self.assertIn("(6 of 6 frames)", out)  # the contact sheet shows exactly these
        with open(self.path("beside.json"), encoding="utf-8") as file:
            beside_summary = json.load(file)
        self.assertEqual(beside_summary["files_written"]["names"],
                         [f"shot_b_{i:05d}.png" for i in range(self.FRAMES_BESIDE)])


class FailureCauseTest(HostTestCase):
    """After the plug-in reports failure, the host words the error it left
    and names the first frame with no file of this export, through a real
    export under Wine each."""

    SIZE = ["--width", "32", "--height", "18", "--frames", "3"]

    def failed_export(self, save_path, *arguments):
        out, err, summary = self.export(save_path, *self.SIZE, *arguments,
                                        status=EXIT_PLUGIN_FAILED)
        self.assertIs(summary["plugin_result"], False)
        return out, summary

    def assert_failed(self, out, summary, frame, cause, reason):
        failure = summary["failure"]
        self.assertEqual((failure["frame"], failure["cause"]), (frame, cause), failure)
        self.assertIn(reason, failure["cause_text"])
        self.assertEqual(summary["stopped_at_frame"], frame)
        self.assertEqual(summary["written_frames"], frame)
        self.assertEqual(summary["files_written"]["count"], frame)
        folder = summary["files_written"]["folder"]
        self.assertEqual(failure["path"], f"{folder}shot_{frame:05d}.png")
        handed = summary["fetched_frames"]
        self.assertIn(f"\nThe export failed: {failure['cause_text']}; frame {frame} of 3, "
                      f"{failure['path']}, is the first without a file of this export, and the "
                      f"host handed {handed} frame{'' if handed == 1 else 's'} to the plug-in.\n",
                      out)
        self.assertIn(f"\n{frame} frame{'' if frame == 1 else 's'} of 3 written.\n", out)
        # The rate counts only the frames written.
        if frame == 0:
            self.assertIsNone(summary["frames_per_second"])
        else:
            self.assertTrue(rate_within_rounding(frame, summary["frames_per_second"],
                                                 summary["entry_point_seconds"]), summary)

    def test_a_missing_folder(self):
        out, summary = self.failed_export(self.path("missing", "shot.png"))
        self.assert_failed(out, summary, 0, "missing_folder",
                           f"there is no folder {summary['files_written']['folder']}")
        self.assertEqual(summary["failure"]["system_error"], 3)

    def test_a_read_only_file_or_a_folder_at_a_frames_name(self):
        cases = [("read-only file", "read_only_file_at_name", 6009,
                  "a read-only file has the frame's name"),
                 ("folder", "folder_at_name", 336, "a folder has the frame's name")]
        for label, cause, code, reason in cases:
            with self.subTest(label):
                folder = self.path(label.replace(" ", "-"))
                os.mkdir(folder)
                in_the_way = os.path.join(folder, "shot_00001.png")
                if label == "folder":
                    os.mkdir(in_the_way)
                else:
                    with open(in_the_way, "wb") as file:
                        file.write(b"earlier")
                    os.chmod(in_the_way, 0o444)
                    # Wine shows a file that nobody may write as read-only.
                    self.addCleanup(os.chmod, in_the_way, 0o644)
                out, summary = self.failed_export(os.path.join(folder, "shot.png"))
                self.assert_failed(out, summary, 1, cause, reason)
                self.assertEqual(summary["failure"]["system_error"], code)
                # The host's markers are gone again.
                self.assertEqual(sorted(os.listdir(folder)), ["shot_00000.png", "shot_00001.png"])

    def test_a_file_that_another_program_holds_open(self):
        held = self.path("shot_00002.png")
        with open(held, "wb") as file:
            file.write(b"a viewer has this open")
        holder = subprocess.Popen(["wine", os.environ["PEVROSA_HOLD_FILE"], held],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  env=wine_environment())
        try:
            self.assertEqual(holder.stdout.readline().strip(), b"held")
            out, summary = self.failed_export(self.path("shot.png"))
        finally:
            holder.stdin.close()
            holder.wait(timeout=60)
            holder.stdout.close()
        self.assert_failed(out, summary, 2, "held_open", "another program holds the file")
        # The rename's own error: Wine gives "access denied", as Windows does
        # for a file held open without sharing its deletion.
        self.assertIn(summary["failure"]["system_error"], (5, 32))

    def test_names_the_plug_in_refuses(self):
        # Each refused before anything is made: no frame is fetched, and
        # nothing is created, in the save folder or beside it.
        cases = [(fmt, "shot.png", "refused_number_format",
                  f'"{fmt}": the plug-in does not take the number format')
                 for fmt in ["%s", "%d%d", "%", "%lld"]]
        cases += [(fmt, "shot.png", "component_not_allowed", f'"{fmt}": the number format makes '
                   ". or .. a folder of the frame's path")
                  for fmt in ["%d\\..\\..\\out", "\\..\\%d"]]
        cases += [(fmt, "shot.png", "character_not_allowed", f'"{fmt}": the number format adds a '
                   "character that Windows allows in no file name")
                  for fmt in ["_%05d:x", "a*b%d", "a|%d"]]
        cases.append(("_%05d", "a" * 300 + ".png", "name_too_long",
                      "the save path's name before its extension is longer than"))
        for number_format, name, cause, reason in cases:
            with self.subTest(number_format=number_format, name=name[:20]):
                shutil.rmtree(self.path("seq"), ignore_errors=True)
                save_folder = self.path("seq", "take")
                os.makedirs(save_folder)
                save_path = windows_path(os.path.join(save_folder, name))
                out, summary = self.failed_export(save_path, "--number-format", number_format)
                failure = summary["failure"]
                self.assertEqual((failure["frame"], failure["cause"], failure["path"]),
                                 (0, cause, None), failure)
                self.assertTrue(failure["cause_text"].startswith(reason), failure["cause_text"])
                self.assertIn(f"The export failed: {failure['cause_text']}; frame 0 of 3 is the "
                              "first that gets no name, and the host handed 0 frames to the "
                              "plug-in.\n", out)
                self.assertEqual(summary["fetched_frames"], 0)
                self.assertEqual(sorted(os.listdir(self.folder)), ["seq", "summary.json"])
                self.assertEqual(os.listdir(self.path("seq")), ["take"])
                self.assertEqual(os.listdir(save_folder), [])

    def test_a_device_name(self):
        # As the editor hands it over, a full path: made full, a device's
        # name would become the device itself.
        out, summary = self.failed_export(windows_path(self.path("con.v2.png")))
        failure = summary["failure"]
        self.assertEqual((failure["frame"], failure["cause"]), (0, "device_name"), failure)
        self.assertIn("Windows takes the frame's file name for a device", failure["cause_text"])
        self.assertEqual(os.listdir(self.folder), ["summary.json"])


class FolderUnderTheExportTest(HostTestCase):
    """What the host says when the save folder changes under a running
    export: moved away and deleted, or written into by another export at the
    same names."""

    def test_a_save_folder_moved_away_and_deleted_is_named_as_gone(self):
        save_folder = self.path("seq")
        os.mkdir(save_folder)
        summary_path = self.path("summary.json")

        def move_away_and_delete(host):
            # Once frames are in place, the folder goes in one step, as
            # Explorer moves it, and then for good.
            deadline = time.monotonic() + 120
            while sum(name.startswith("shot_") and name.endswith(".png")
                      for name in os.listdir(save_folder)) < 20:
                self.assertIsNone(host.poll(), "the export ended before writing")
                self.assertLess(time.monotonic(), deadline, "the export writes nothing")
                time.sleep(0.02)
            os.rename(save_folder, self.path("moved"))
            shutil.rmtree(self.path("moved"))

        status, out, console = self.act_once_it_shows(
            b"/100000", move_away_and_delete, "export", PLUGIN, os.path.join(save_folder, "shot.png"),
            "--width", "32", "--height", "18", "--frames", "100000", "--summary-json", summary_path)
        self.assertEqual(status, EXIT_PLUGIN_FAILED, out + console)
        with open(summary_path, encoding="utf-8") as file:
            summary = json.load(file)
        folder = windows_path(save_folder) + "\\"
        failure = summary["failure"]
        # "Path not found" when the plug-in makes a frame's temporary file in
        # the folder that has gone, "file not found" when it renames one
        # made there before.
        self.assertEqual(failure["cause"], "folder_gone", failure)
        self.assertIn(failure["system_error"], (2, 3), failure)
        self.assertTrue(failure["cause_text"].startswith(f"the save folder {folder} is gone"),
                        failure["cause_text"])
        # Nothing is left of the frames put in place before: none is counted.
        self.assertEqual((summary["files_written"]["count"], summary["written_frames"]), (0, 0))
        self.assertEqual(summary["files_by_another_program"]["count"], 0)
        self.assertEqual((failure["frame"], failure["path"]), (0, f"{folder}shot_00000.png"))
        self.assertGreaterEqual(summary["fetched_frames"], 20)
        self.assertIn(f"\nWrote 0 files to {folder}.\n", out)
        self.assertFalse(os.path.exists(save_folder))

    def test_two_exports_into_one_save_path_claim_only_their_own_files(self):
        # The one runs all through the other, and writes again at names that
        # the other wrote: each tells the files of the other's size as
        # another program's. The long one is ended by Ctrl+C once the short
        # one is done.
        long_size, short_size = (48, 27), (32, 18)
        short_frames = 20
        save_path = self.path("shot.png")
        long_export = subprocess.Popen(
            ["wine", HOST, "export", PLUGIN, save_path, "--width", str(long_size[0]), "--height",
             str(long_size[1]), "--frames", "100000", "--summary-json", self.path("long.json")],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            env=wine_environment())
        try:
            # Far enough ahead that its frames at the short export's names
            # are all in place before that starts.
            deadline = time.monotonic() + 120
            while len(self.frame_files()) < 10 * short_frames:
                self.assertIsNone(long_export.poll(), "the long export ended before writing")
                self.assertLess(time.monotonic(), deadline, "the long export writes nothing")
                time.sleep(0.05)
            _, _, short = self.export(save_path, "--width", str(short_size[0]), "--height",
                                      str(short_size[1]), "--frames", str(short_frames),
                                      summary_name="short.json")
            self.assertIsNone(long_export.poll(), "the long export ended first")
            long_export.send_signal(signal.SIGINT)
            long_out = long_export.communicate(timeout=120)[0].decode("utf-8")
            self.assertEqual(long_export.returncode, EXIT_INTERRUPTED, long_out)
        finally:
            if long_export.poll() is None:
                long_export.kill()
                long_export.communicate()
        with open(self.path("long.json"), encoding="utf-8") as file:
            long = json.load(file)

        # Whose each file is, by its size.
        sizes = {name: decode_png(self.path(name))[1] for name in self.frame_files()}
        own_short = [f"shot_{i:05d}.png" for i in range(short_frames)
                     if sizes[f"shot_{i:05d}.png"] == short_size]
        self.assertTrue(own_short, sizes)
        self.assertEqual(short["files_written"]["names"], own_short)
        self.assertEqual(short["written_frames"], len(own_short))
        self.assertTrue(all(sizes[name] == long_size
                            for name in short["files_by_another_program"]["names"]), short)
        self.assertEqual(long["files_by_another_program"]["names"], own_short)
        self.assertEqual(sorted(long["files_written"]["names"] + own_short), sorted(sizes))
        self.assertIn(f"\nAnother program wrote at this export's names too: {len(own_short)} "
                      f"file{'' if len(own_short) == 1 else 's'} ({own_short[0]} ", long_out)


class KilledHostTest(HostTestCase):
    """The editor killed in the middle of a parallel export, as by Task
    Manager or a crash: a temporary file is marked for deletion while it is
    written, so the system deletes the ones in flight, and the frames put
    in place before the end are complete, a run from the first frame. The
    mark is cleared for a frame's rename, so the one frame being renamed at
    the instant of the kill may stay, whole, under its temporary name; so
    may a temporary file just made and not yet marked. check's own case
    kills pevrosa-host exporting and judges what it left by exactly these
    rules, against the frames of an export that ran to the end."""

    def test_killed_in_the_middle_of_an_export_leaves_only_complete_frames(self):
        os.mkdir(self.path("checked"))
        summary_path = self.path("check.json")
        status, out, err = run_host("check", PLUGIN, self.path("checked"), "--only",
                                    "killed-export", "--summary-json", summary_path, timeout=300)
        self.assertEqual(status, 0, out + err)
        with open(summary_path, encoding="utf-8") as file:
            cases = json.load(file)["cases"]
        self.assertEqual([(case["name"], case["verdict"]) for case in cases],
                         [("killed-export", "holds")], cases)
        self.assertRegex(cases[0]["answer"], r"^\d+ frames in place \(0-\d+\), all complete; ")
        self.assertEqual(os.listdir(self.path("checked")), [])


class BenchTest(HostTestCase):
    """bench: the demo clip preloaded, exported on one core and on all, at a
    size small enough to be quick (the default is 120 frames of 1080p)."""

    WIDTH, HEIGHT, FRAMES = 64, 36, 5
    MEMBERS = [*SUMMARY_HEAD, "processor", "width", "height", "frames", "preload", "one_core",
               "all_cores", "speed_up", "speed_up_per_core", "speed_up_caveat",
               "speed_up_caveat_text", "same_files", "gdiplus", *INTERRUPTION_MEMBERS]
    RUN_MEMBERS = ["cores", "frames", "seconds", "frames_per_second", "working_set_growth_bytes"]
    GDIPLUS_MEMBERS = ["frame", "processors", "png_bytes", "run_seconds", "one_thread",
                       "all_threads", "all_processes", "threads_speed_up", "processes_speed_up",
                       "verdict", "verdict_text", "plugin_share"]
    SAVE_RUN_MEMBERS = ["workers", "saves", "seconds", "saves_per_second"]

    def bench(self, *arguments, status=0):
        summary_path = self.path("bench.json")
        got, out, err = run_host("bench", PLUGIN, "--width", str(self.WIDTH), "--height",
                                 str(self.HEIGHT), "--frames", str(self.FRAMES),
                                 "--summary-json", summary_path, *arguments)
        self.assertEqual(got, status, f"exit {got}\n{out}\n{err}")
        if status != 0:
            self.assertFalse(os.path.exists(summary_path), "a failed run left its summary")
            return out, err, None
        with open(summary_path, encoding="utf-8") as file:
            return out, err, json.load(file)

    def test_figures_for_one_core_and_for_all_in_prose_and_json(self):
        out, _, figures = self.bench()
        cores = len(os.sched_getaffinity(0))
        self.assertEqual(list(figures), self.MEMBERS)
        assert_summary_head(self, figures, "bench", 0)
        # Wine names the processor as Linux does, from the processor's brand.
        with open("/proc/cpuinfo", encoding="utf-8") as file:
            model = re.search(r"^model name\s*: (.*)$", file.read(), re.M).group(1).strip()
        self.assertEqual(figures["processor"], model)
        self.assertEqual((figures["width"], figures["height"], figures["frames"]),
                         (self.WIDTH, self.HEIGHT, self.FRAMES))
        for name, run_cores in [("one_core", 1), ("all_cores", cores)]:
            with self.subTest(name):
                run = figures[name]
                self.assertEqual(list(run), self.RUN_MEMBERS)
                self.assertEqual((run["cores"], run["frames"]), (run_cores, self.FRAMES))
                self.assertGreater(run["seconds"], 0)
                # Both written to the microsecond: the rate is the frames over
                # the same seconds, as in the export's summary.
                self.assertTrue(rate_within_rounding(self.FRAMES, run["frames_per_second"],
                                                     run["seconds"]), run)
                self.assertIsInstance(run["working_set_growth_bytes"], int)
        rates = [figures[name]["frames_per_second"] for name in ("one_core", "all_cores")]
        self.assertTrue(math.isclose(figures["speed_up"], rates[1] / rates[0], rel_tol=1e-5))
        self.assertTrue(math.isclose(figures["speed_up_per_core"], figures["speed_up"] / cores,
                                     rel_tol=1e-5))
        # Five frames leave cores without one wherever there are more.
        caveat = "fewer_frames_than_cores" if self.FRAMES < cores else None
        self.assertEqual(figures["speed_up_caveat"], caveat)
        self.assertIs(figures["same_files"], True)
        preload = figures["preload"]
        self.assertEqual((preload["frames"], preload["bytes"]),
                         (self.FRAMES, self.FRAMES * self.WIDTH * self.HEIGHT * 8))
        self.assertIn(f"\nPreload:    {self.FRAMES} frames (0.1 MiB) in "
                      f"{preload['seconds']:.3f} s\n", out)

        self.assertIn(f"Frames:     {self.FRAMES} frames of {self.WIDTH} x {self.HEIGHT} of the "
                      "demo clip, preloaded\n", out)
        self.assertRegex(out, r"\n1 core:     [0-9.]+ frames/s \(5 frames in [0-9.]+ s; ")
        self.assertIn(f"Speed-up:   {figures['speed_up']:.2f} on {cores} core", out)
        self.assertIn("Both runs wrote the same files, byte for byte.\n", out)
        self.check_gdiplus_figures(figures, out, cores)
        # The temporary folder it wrote into is gone again.
        folder = re.search(r" into (.*\\)\n", out).group(1)
        self.assertFalse(os.path.exists(self.unix_path(folder)), folder)

    def unix_path(self, windows_folder):
        unix_folder = subprocess.run(["winepath", "-u", windows_folder], capture_output=True,
                                     text=True, env=wine_environment()).stdout.strip()
        self.assertTrue(unix_folder, windows_folder)
        return unix_folder

    def test_an_interrupt_in_each_phase_stops_it_there_with_what_ran(self):
        # Frames large enough that each phase lasts a second or more on two
        # cores, so that the Ctrl+C sent once a phase has begun lands in it.
        two_cores = set(sorted(os.sched_getaffinity(0))[:2])
        self.assertEqual(len(two_cores), 2, "the test needs two cores")
        size = ["--width", "960", "--height", "540", "--frames", "48"]
        # Each phase starts with a line of its own on standard output.
        starts = {"preload": (b"Preloading ", 1), "one-core": (b"Exporting on ", 1),
                  "all-cores": (b"Exporting on ", 2), "gdiplus": (b"Timing GDI+'s own", 1)}
        summary_path = self.path("bench.json")
        for phase, runs_that_ran in [("preload", 0), ("one-core", 0), ("all-cores", 1),
                                     ("gdiplus", 2)]:
            for by in ["--abort-after", "Ctrl+C"]:
                with self.subTest(phase=phase, by=by):
                    arguments = ["bench", PLUGIN, *size, "--summary-json", summary_path]
                    if by == "Ctrl+C":
                        mark, times = starts[phase]
                        status, out, err = self.interrupt_once_it_shows(
                            mark, *arguments, stream="stdout", times=times, cores=two_cores)
                    else:
                        status, out, err = run_host(*arguments, "--abort-after", phase)
                    self.assertEqual(status, EXIT_INTERRUPTED, out + err)
                    cause = "--abort-after, as by Ctrl+C" if by == "--abort-after" else by
                    self.assertIn(f"pevrosa-host: bench interrupted ({cause}) in phase "
                                  f"{phase}; ", err)
                    # No figure for a run that did not end, nor a speed-up
                    # or a verdict of GDI+'s.
                    self.assertEqual("\n1 core:" in out, runs_that_ran >= 1, out)
                    for line in ["cores:  ", "Speed-up", "same files"]:
                        self.assertEqual(line in out, runs_that_ran == 2, out)
                    for absent in ["Caveat", "GDI+:", "saves/s"]:
                        self.assertNotIn(absent, out)
                    with open(summary_path, encoding="utf-8") as file:
                        figures = json.load(file)
                    os.remove(summary_path)
                    assert_summary_head(self, figures, "bench", EXIT_INTERRUPTED)
                    self.assertEqual((figures["interrupted"], figures["interrupted_in"],
                                      figures["interrupted_by"]),
                                     (True, phase, INTERRUPT_TOKENS[by]))
                    self.assertEqual(figures["preload"] is not None, phase != "preload")
                    self.assertEqual(figures["one_core"] is not None, runs_that_ran >= 1)
                    for member in ["all_cores", "speed_up", "speed_up_per_core", "same_files"]:
                        self.assertEqual(figures[member] is not None, runs_that_ran == 2, member)
                    self.assertIsNone(figures["gdiplus"])
                    folder = re.search(r" into (.*\\)\n", out).group(1)
                    self.assertFalse(os.path.exists(self.unix_path(folder)), folder)

    @staticmethod
    def copies_of_the_host():
        """The command lines of this host's copies that time GDI+ for bench,
        as Wine shows its processes to Linux: the Windows path first."""
        copies = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as file:
                    words = file.read().decode("utf-8", "replace").split("\0")
            except OSError:
                continue
            if words[:2] == [windows_path(HOST), "--gdiplus-save-worker"]:
                copies.append(words)
        return copies

    def check_gdiplus_figures(self, figures, out, cores):
        """GDI+'s own saves: the three runs, their ratios and the verdict,
        worked out again here from the counts, and the same in the prose."""
        gdiplus = figures["gdiplus"]
        self.assertEqual(list(gdiplus), self.GDIPLUS_MEMBERS)
        self.assertEqual((gdiplus["frame"], gdiplus["processors"]), (self.FRAMES // 2, cores))
        rates = {}
        for name, workers in [("one_thread", 1), ("all_threads", cores),
                              ("all_processes", cores)]:
            with self.subTest(name):
                run = gdiplus[name]
                self.assertEqual(list(run), self.SAVE_RUN_MEMBERS)
                self.assertEqual(run["workers"], workers)
                # Every worker saves for the time given, at least once.
                self.assertGreaterEqual(run["saves"], workers)
                self.assertGreaterEqual(run["seconds"], gdiplus["run_seconds"])
                rate = run["saves_per_second"]
                if workers == 1:
                    self.assertTrue(rate_within_rounding(run["saves"], rate, run["seconds"]), run)
                else:
                    # The sum of each worker's own rate, each of them saving
                    # for at least the time given and at most the longest.
                    self.assertLessEqual(run["saves"] / run["seconds"], rate * (1 + 1e-6), run)
                    self.assertLessEqual(rate, run["saves"] / gdiplus["run_seconds"], run)
                rates[name] = rate
        threads = rates["all_threads"] / rates["one_thread"]
        processes = rates["all_processes"] / rates["one_thread"]
        self.assertTrue(math.isclose(gdiplus["threads_speed_up"], threads, rel_tol=1e-5))
        self.assertTrue(math.isclose(gdiplus["processes_speed_up"], processes, rel_tol=1e-5))
        if cores == 1:
            verdict = "one_processor"
        elif threads >= 0.6 * cores:
            verdict = "side_by_side"
        elif threads >= 1.3:
            verdict = "in_between"
        else:
            verdict = "lock_per_process" if processes >= 1.3 else "one_at_a_time"
        self.assertEqual(gdiplus["verdict"], verdict, gdiplus)
        self.assertIn(f"\nGDI+:       {gdiplus['verdict_text']}\n", out)
        self.assertTrue(math.isclose(gdiplus["plugin_share"], figures["speed_up"] / threads,
                                     rel_tol=1e-5))
        self.assertIn(f"\nPlug-in:    reaches {gdiplus['plugin_share']:.2f} of what GDI+ allows "
                      f"here (its speed-up {figures['speed_up']:.2f} over GDI+'s {threads:.2f} "
                      f"on {cores} thread", out)
        for name, noun in [("all_threads", "threads?"), ("all_processes", "process(es)?")]:
            self.assertRegex(out, rf"\n{cores} {noun}: +[0-9.]+ saves/s "
                                  rf"\({gdiplus[name]['saves']} saves within ")

    def test_a_folder_of_the_users_keeps_the_frames_and_one_that_is_not_there_fails(self):
        folder = self.path("frames")
        os.mkdir(folder)
        _, _, figures = self.bench("--folder", folder)
        names = sorted(os.listdir(folder))
        self.assertEqual(names, [f"bench_{i:05d}.png" for i in range(self.FRAMES)])
        for name in names:
            mode, size, _ = decode_png(os.path.join(folder, name))
            self.assertEqual((mode, size), ("RGBA", (self.WIDTH, self.HEIGHT)), name)
        # GDI+ alone saved the plug-in's own frame: the same encoder on the
        # same pixels writes the same PNG.
        gdiplus = figures["gdiplus"]
        self.assertEqual(gdiplus["png_bytes"],
                         os.path.getsize(os.path.join(folder, names[gdiplus["frame"]])))
        _, err, _ = self.bench("--folder", self.path("absent"), status=5)
        self.assertIn("there is no folder", err)

    def test_ctrl_c_in_each_run_of_gdiplus_stops_every_copy_of_the_host(self):
        cores = len(os.sched_getaffinity(0))
        threads = "1 thread" if cores == 1 else f"{cores} threads"
        # Each run says that it begins.
        for mark, times in [(b"saves on 1 thread\n", 1),
                            (f"saves on {threads}\n".encode(), 2 if cores == 1 else 1),
                            (b" at once\n", 1)]:
            with self.subTest(mark):
                status, out, err = self.interrupt_once_it_shows(
                    mark, "bench", PLUGIN, "--width", str(self.WIDTH), "--height",
                    str(self.HEIGHT), "--frames", str(self.FRAMES), stream="stdout",
                    times=times)
                self.assertEqual(status, EXIT_INTERRUPTED, out + err)
                self.assertIn("pevrosa-host: bench interrupted (Ctrl+C) in phase gdiplus; "
                              "GDI+'s own saves were not measured", err)
                self.assertNotIn("GDI+:", out)
                # The copies it started ended with it: none of this host's is
                # left (another checkout's tests may run theirs meanwhile).
                self.assertEqual(self.copies_of_the_host(), [])

    def test_a_failed_run_names_the_frame_and_the_cause(self):
        folder = self.path("frames")
        os.makedirs(os.path.join(folder, "bench_00002.png"))
        _, err, _ = self.bench("--folder", folder, status=EXIT_PLUGIN_FAILED)
        windows_folder = windows_path(folder)
        self.assertIn(f"pevrosa-host: the plug-in reported failure on 1 core: it failed: a folder "
                      f"has the frame's name; frame 2 of {self.FRAMES}, "
                      f"{windows_folder}\\bench_00002.png, is the first without a file of this "
                      f"export, and the host handed ", err)
        self.assertIn(f" to the plug-in\n2 frames of {self.FRAMES} written.\n", err)


def tree_of(folder):
    """Everything under folder, links unfollowed: path -> what is there,
    with a file's bytes and inode, so that a file written through or
    replaced shows."""
    tree = {}
    for entry in os.scandir(folder):
        status = entry.stat(follow_symlinks=False)
        if entry.is_symlink():
            tree[entry.path] = ("link", os.readlink(entry.path))
        elif entry.is_dir(follow_symlinks=False):
            tree[entry.path] = ("folder",)
            tree.update(tree_of(entry.path))
        else:
            with open(entry.path, "rb") as file:
                tree[entry.path] = ("file", status.st_ino, file.read())
    return tree


class HostFileTest(HostTestCase):
    """The files the host writes itself (summaries, contact sheets, clips)
    are whole at their name or absent, and it writes nothing anywhere else."""

    def write_host_file(self, target, size, *numbers):
        """The host's writer, drawing its temporary names from numbers."""
        return run_wine(os.environ["PEVROSA_WRITE_HOST_FILE"], windows_path(target), str(size),
                        *(f"{number:x}" for number in numbers))

    def test_links_files_and_folders_at_its_temporary_names_are_left_alone(self):
        outside = self.path("outside")
        os.mkdir(outside)
        with open(os.path.join(outside, "kept.txt"), "wb") as file:
            file.write(b"someone's file\n")
        folder = self.path("out")
        os.mkdir(folder)

        def temporary(number):
            return os.path.join(folder, f"~Pevrosa-{number:08x}.tmp")

        # What another user of the folder may have put at names it might draw.
        os.symlink(os.path.join(outside, "kept.txt"), temporary(1))
        os.symlink(os.path.join(outside, "new.txt"), temporary(2))  # to no file yet
        with open(temporary(3), "wb") as file:
            file.write(b"plain\n")
        os.mkdir(temporary(4))
        os.symlink(outside, temporary(5))
        # And the target a link to a file elsewhere: the link is replaced.
        target = os.path.join(folder, "clip.hf64")
        os.symlink(os.path.join(outside, "kept.txt"), target)
        before = tree_of(self.folder)

        status, out, err = self.write_host_file(target, 100000, 1, 2, 3, 4, 5, 6)
        self.assertEqual(status, 0, out + err)
        self.assertEqual(out, windows_path(temporary(6)) + "\n")
        after = tree_of(self.folder)
        written = after.pop(target)
        self.assertEqual(written[0], "file")
        self.assertEqual(written[2], bytes(ord("a") + i % 26 for i in range(100000)))
        del before[target]
        self.assertEqual(after, before)

        # Every name it draws taken: nothing is made, and the file at the
        # target goes, so that it never passes for this run's.
        status, out, err = self.write_host_file(target, 10, 1, 2, 3, 4, 5)
        self.assertEqual(status, 5, out + err)
        self.assertRegex(err, r'^pevrosa-host: cannot create the file "[^"]+clip\.hf64": .*; the '
                              r"earlier file at its name was removed\n$")
        self.assertEqual(tree_of(self.folder), before)

    def test_a_run_that_stops_early_leaves_no_summary_not_even_an_earlier_one(self):
        summary = self.path("summary.json")
        with open(summary, "w") as file:
            file.write('{"exit_status": 0}\n')
        status, out, err = run_host("export", self.path("absent.auo2"), self.path("shot.png"),
                                    "--summary-json", summary)
        self.assertEqual(status, EXIT_PLUGIN_UNUSABLE, out + err)
        self.assertEqual(os.listdir(self.folder), [])

    def test_a_clip_replaces_an_earlier_file_and_never_writes_through_it(self):
        # A hard link: a clip written into the file at its name would
        # change the other name's bytes too.
        elsewhere = self.path("elsewhere.bin")
        with open(elsewhere, "wb") as file:
            file.write(b"kept")
        os.link(elsewhere, self.path("c.hf64"))
        self.run_ok("clip", "--out", self.path("c.hf64"), "--width", "2", "--height", "1",
                    "--frames", "3")
        self.assertEqual(os.path.getsize(self.path("c.hf64")), 3 * 2 * 1 * 8)
        with open(elsewhere, "rb") as file:
            self.assertEqual(file.read(), b"kept")
        self.assertEqual(sorted(os.listdir(self.folder)), ["c.hf64", "elsewhere.bin"])


class HostCommandsTest(HostTestCase):
    def test_info_shows_the_plugins_record(self):
        out, _ = self.run_ok("info", PLUGIN)
        self.assertIn("Name:          Pevrosa\n", out)
        self.assertIn(f"Information:   Pevrosa v{PROJECT_VERSION} by Olvanek\n", out)
        self.assertIn("File filter:   PNG File (*.png)  ->  *.png\n"
                      "               AllFile (*.*)  ->  *.*\n", out)
        self.assertIn("Settings:      連番追加書式: _%05d, RGBをAで割る: 1\n"
                      "  in English:  number format \"_%05d\", divide RGB by A: on\n", out)

    def test_help_starts_with_the_hosts_version(self):
        out, err = self.run_ok("help")
        self.assertTrue(out.startswith(f"pevrosa-host {PROJECT_VERSION}: "), out[:80])
        self.assertIn("usage:\n", out)
        self.assertEqual(err, "")
        for command in ["info", "config", "export", "clip", "bench"]:
            self.assertIn(f"\n  pevrosa-host {command}", out)
        for word in ["--version", "-V", "version"]:
            self.assertEqual(self.run_ok(word), (f"pevrosa-host {PROJECT_VERSION}\n", ""))

    def test_help_for_one_command_is_its_usage_alone(self):
        export_usage, _ = self.run_ok("help", "export")
        self.assertTrue(export_usage.startswith("usage:\n  pevrosa-host export PLUGIN SAVE_PATH"),
                        export_usage)
        self.assertIn("--abort-after K", export_usage)
        self.assertNotIn("pevrosa-host bench", export_usage)
        for arguments in (["export", "--help"], ["export", "-h"], ["export", PLUGIN, "-h"]):
            with self.subTest(arguments=arguments):
                self.assertEqual(self.run_ok(*arguments), (export_usage, ""))
        bench_usage, _ = self.run_ok("bench", "--help")
        self.assertIn("--folder FOLDER", bench_usage)
        self.assertIn("(default 1920)", bench_usage)
        # bench's --abort-after is its own row: a phase, not a frame.
        self.assertIn("--abort-after PHASE", bench_usage)
        self.assertNotIn("--abort-after K", bench_usage)

    def test_clip_writes_raw_frames_of_the_asked_size(self):
        self.run_ok("clip", "--out", self.path("c.hf64"), "--width", "7", "--height", "3",
                    "--frames", "4")
        self.assertEqual(os.path.getsize(self.path("c.hf64")), 4 * 7 * 3 * 8)
        # Written anew in full, over an earlier file, with nothing else left.
        self.run_ok("clip", "--out", self.path("c.hf64"), "--width", "2", "--height", "1",
                    "--frames", "3")
        self.assertEqual(os.path.getsize(self.path("c.hf64")), 3 * 2 * 1 * 8)
        self.assertEqual(os.listdir(self.folder), ["c.hf64"])

    def test_cancel_in_the_dialog_of_export_config_exports_nothing(self):
        for key, status in [("escape", EXIT_CANCELLED), ("return", 0)]:
            with self.subTest(key=key):
                # The key goes to this host's dialog alone, which the
                # helper finds by the host's process, so that the tests
                # beside it that open theirs are left alone.
                got, out, err = run_wine(
                    os.environ["PEVROSA_PRESS_DIALOG_KEY"], key, HOST, "export", PLUGIN,
                    self.path("shot.png"), "--width", "32", "--height", "18", "--frames", "2",
                    "--config")
                self.assertEqual(got, status, out + err)
                if status == EXIT_CANCELLED:
                    self.assertEqual(err, "pevrosa-host: cancelled in the settings dialog: "
                                          "nothing was exported\n")
                    self.assertEqual(self.frame_files(), [])
                else:
                    self.assertIn("The plug-in reported success.", out)
                    self.assertEqual(self.frame_files(), ["shot_00000.png", "shot_00001.png"])

    def test_without_a_display_the_dialog_says_it_did_not_open(self):
        environment = {name: value for name, value in wine_environment().items()
                       if name != "DISPLAY"}
        cases = [(["config", PLUGIN], "the plug-in's settings dialog did not open: under Wine "
                                      "it needs a display"),
                 (["export", PLUGIN, self.path("shot.png"), "--config"],
                  "the plug-in's settings dialog did not open: under Wine it needs a display"),
                 (["export", PLUGIN, self.path("shot.png"), "--number-format", "_%03d"],
                  "(under Wine the dialog needs a display)")]
        for arguments, reason in cases:
            with self.subTest(arguments=arguments[:1] + arguments[3:]):
                got, _, err = run_host(*arguments, env=environment)
                self.assertEqual(got, EXIT_OTHER_FAILURE, err)
                self.assertIn(reason, err)
        self.assertEqual(self.frame_files(), [])

    def test_clip_interrupted_by_ctrl_c_leaves_nothing_at_its_name(self):
        # Long enough to be stopped part way: frames for up to half the
        # drive's free space, which the clip would take tens of seconds for.
        frame_bytes = 320 * 180 * 8
        usage = os.statvfs(self.folder)
        frames = min(1000000, usage.f_bavail * usage.f_frsize // 2 // frame_bytes)
        status, _, err = self.interrupt_once_it_shows(
            f"/{frames}".encode(), "clip", "--out", self.path("c.hf64"), "--width", "320",
            "--height", "180", "--frames", str(frames))
        self.assertEqual(status, EXIT_INTERRUPTED, err)
        self.assertIn("pevrosa-host: clip interrupted (Ctrl+C) after ", err)
        self.assertEqual(os.listdir(self.folder), [])

    def test_clip_larger_than_the_drive_is_refused_before_it_writes(self):
        status, out, err = run_host("clip", "--out", self.path("c.hf64"), "--width", "16384",
                                    "--height", "4096", "--frames", "1000000")
        self.assertEqual(status, EXIT_BAD_ARGUMENTS, out + err)
        self.assertRegex(err, r"^pevrosa-host: the clip would take 500000\.0 GiB, and the drive "
                              r"of .* has [0-9.]+ [KMG]iB free")
        self.assertEqual(os.listdir(self.folder), [])

    def test_errors_have_a_reason_and_an_exit_status(self):
        not_a_dll = self.path("notes.auo2")
        with open(not_a_dll, "w") as file:
            file.write("not a library\n")
        short_raw = self.path("short.hf64")
        with open(short_raw, "wb") as file:
            file.write(bytes(40))  # 2.5 frames of 2 x 1
        empty_raw = self.path("empty.hf64")
        open(empty_raw, "wb").close()
        # The headers of a 32-bit Windows image, enough for the loader to
        # tell what it is.
        header = bytearray(512)
        header[0:2] = b"MZ"
        header[60:64] = struct.pack("<I", 64)
        header[64:70] = b"PE\0\0" + struct.pack("<H", 0x14C)
        thirty_two_bit = self.path("x86.auo2")
        with open(thirty_two_bit, "wb") as file:
            file.write(header)
        shot = self.path("shot.png")
        cases = [
            (["export", self.path("absent.auo2"), shot], EXIT_PLUGIN_UNUSABLE,
             "cannot load the plug-in \"" + windows_path(self.path("absent.auo2"))),
            (["export", self.path("absent.auo2"), shot], EXIT_PLUGIN_UNUSABLE,
             "absent.auo2\": no such file (error 126)"),
            (["info", not_a_dll], EXIT_PLUGIN_UNUSABLE, ": not a 64-bit Windows DLL (error 193)"),
            (["info", thirty_two_bit], EXIT_PLUGIN_UNUSABLE,
             ": not a 64-bit Windows DLL: it is a 32-bit one (error 193)"),
            (["info", self.folder], EXIT_PLUGIN_UNUSABLE, ": it is a folder, not a plug-in file"),
            (["export", PLUGIN, shot, "--summary-json", self.path("missing", "s.json")],
             EXIT_OTHER_FAILURE, "cannot create the summary file"),
            # Said before the export, not after it.
            (["export", PLUGIN, shot, "--summary-json", self.folder], EXIT_OTHER_FAILURE,
             "(error 5); a folder has its name"),
            (["clip", "--out", self.path("missing", "c.hf64")], EXIT_OTHER_FAILURE,
             "c.hf64\": Path not found. (error 3)"),
            (["export", PLUGIN, shot, "--input", empty_raw, "--width", "2", "--height", "1"],
             EXIT_FRAMES_UNREADABLE, "it is empty: it holds no frames"),
            (["info", "C:\\windows\\system32\\kernel32.dll"], EXIT_PLUGIN_UNUSABLE,
             "is not an output plug-in: it has no export GetOutputPluginTable"),
            (["export", PLUGIN, shot, "--input", self.path("absent.hf64"), "--width", "2",
              "--height", "1"], EXIT_FRAMES_UNREADABLE, "cannot open the frame file"),
            (["export", PLUGIN, shot, "--input", short_raw, "--width", "2", "--height", "1"],
             EXIT_FRAMES_UNREADABLE, "is not a whole number of 2 x 1 frames"),
            (["export", PLUGIN, shot, "--input", short_raw, "--width", "5", "--height", "1",
              "--frames", "3"], EXIT_FRAMES_UNREADABLE,
             "it holds 1 frame of 5 x 1, fewer than the 3 asked for"),
            (["export", PLUGIN], EXIT_BAD_ARGUMENTS, "needs the plug-in file and the save path"),
            # Refused before the dialog, which would keep only its start. (A
            # command line holds at most 32767 characters: with 100000 the
            # system starts no program at all.)
            (["export", PLUGIN, shot, "--number-format", "d" * 30000], EXIT_BAD_ARGUMENTS,
             "--number-format takes at most 259 characters"),
            (["export", PLUGIN, shot, "--width", "wide"], EXIT_BAD_ARGUMENTS, "--width takes"),
            (["render", PLUGIN], EXIT_BAD_ARGUMENTS, "unknown command"),
            ([], EXIT_BAD_ARGUMENTS, "no command given"),
            (["export", PLUGIN, shot, "--help=1"], EXIT_BAD_ARGUMENTS, "unknown option --help"),
        ]
        for arguments, expected_status, reason in cases:
            with self.subTest(arguments=arguments):
                status, out, err = run_host(*arguments)
                self.assertEqual(status, expected_status, out + err)
                self.assertIn(reason, err)
                self.assertNotIn("%1", err)
                if arguments[:1] != ["export"] or expected_status == EXIT_BAD_ARGUMENTS:
                    self.assertEqual(out, "")
                if expected_status == EXIT_BAD_ARGUMENTS:
                    # The error, then where the usage is: nothing scrolls it away.
                    lines = err.splitlines()
                    self.assertEqual(len(lines), 2, err)
                    self.assertRegex(lines[1], r'^See "pevrosa-host help( \w+)?" for ')
        # None of them got as far as writing a file.
        self.assertEqual(sorted(os.listdir(self.folder)),
                         ["empty.hf64", "notes.auo2", "short.hf64", "x86.auo2"])


if __name__ == "__main__":
    HOST = sys.argv.pop(1)
    PLUGIN = sys.argv.pop(1)
    PROJECT_VERSION = sys.argv.pop(1)
    unittest.main(verbosity=2)
