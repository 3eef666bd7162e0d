"""pevrosa-host and the built plug-in together under Wine, run as a user runs
them; the PNG files are decoded on the Linux side (PIL) and compared with
pixels computed independently from the clip's raw HF64 frames.

Usage: host_end_to_end_test.py HOST_EXE PLUGIN_FILE PROJECT_VERSION [unittest arguments]"""

import filecmp
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hf64_reference  # noqa: E402

HOST = ""
PLUGIN = ""
PROJECT_VERSION = ""

EXIT_PLUGIN_FAILED = 1
EXIT_BAD_ARGUMENTS = 2
EXIT_PLUGIN_UNUSABLE = 3
EXIT_FRAMES_UNREADABLE = 4


def run_host(*arguments, timeout=180):
    env = dict(os.environ, WINEDEBUG=os.environ.get("WINEDEBUG", "-all"))
    completed = subprocess.run(["wine", HOST, *arguments], stdin=subprocess.DEVNULL,
                               capture_output=True, env=env, timeout=timeout)
    return (completed.returncode, completed.stdout.decode("utf-8", "replace"),
            completed.stderr.decode("utf-8", "replace"))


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
        out, _ = self.run_ok("export", PLUGIN, self.path("shot.png"), "--width", str(self.WIDTH),
                             "--height", str(self.HEIGHT), "--frames", str(self.FRAMES))
        names = self.frame_files()
        self.assertEqual(names, [f"shot_{i:05d}.png" for i in range(self.FRAMES)])
        self.assert_frames_match(names, frames, divide=True)
        self.assertIn("The plug-in reported success.", out)
        self.assertIn(f"Wrote {self.FRAMES} files to ", out)
        self.assertIn("(shot_00000.png ... shot_00005.png)", out)
        self.assertIn("Took ", out)
        self.assertIn("frames/s", out)

    def test_number_format_and_divide_off_set_through_the_dialog(self):
        frames = self.demo_clip()
        out, _ = self.run_ok("export", PLUGIN, self.path("shot.png"), "--width", str(self.WIDTH),
                             "--height", str(self.HEIGHT), "--frames", str(self.FRAMES),
                             "--number-format", "-%03d", "--divide", "off")
        self.assertIn("Settings: 連番追加書式: -%03d, RGBをAで割る: 0", out)
        names = self.frame_files()
        self.assertEqual(names, [f"shot-{i:03d}.png" for i in range(self.FRAMES)])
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
                out, _ = self.run_ok("export", PLUGIN, self.path(source, "shot.png"), *size,
                                     *arguments, "--preload")
                self.assertIn(f"Preloaded {self.FRAMES} frames (0.2 MiB) in ", out)
                self.assertIn("s of it in getFrame handing out the preloaded frames.", out)
                self.assertEqual(sorted(os.listdir(self.path(source))), names)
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
                self.run_ok("export", PLUGIN, self.path("shot.png"), "--input", raw_path,
                            "--width", "4", "--height", "2", "--divide", "on" if divide else "off")
                names = self.frame_files()
                self.assert_frames_match(names, frames, divide)
                if divide:
                    pixels = decode_png(self.path(names[0]))[2]
                    self.assertEqual(argb_words(pixels).tolist(), words_divided)


class ExportControlTest(HostTestCase):
    def test_abort_part_way_keeps_the_frames_before_it(self):
        out, err = self.run_ok("export", PLUGIN, self.path("shot.png"), "--width", "32",
                               "--height", "18", "--frames", "5", "--abort-after", "2")
        self.assertEqual(self.frame_files(), ["shot_00000.png", "shot_00001.png"])
        self.assertIn("The plug-in reported success.", out)
        self.assertIn("Aborted at frame 2 of 5", out)
        self.assertIn("Wrote 2 files", out)
        self.assertIn("2/5", err)  # the progress bar's last state

    def test_abort_at_the_first_frame_writes_nothing(self):
        out, _ = self.run_ok("export", PLUGIN, self.path("shot.png"), "--width", "32",
                             "--height", "18", "--frames", "3", "--abort-after", "0")
        self.assertEqual(self.frame_files(), [])
        self.assertIn("Aborted at frame 0 of 3", out)
        self.assertIn("Wrote 0 files", out)

    def test_missing_folder_is_reported_as_the_plugins_failure(self):
        status, out, err = run_host("export", PLUGIN, self.path("missing", "shot.png"),
                                    "--width", "32", "--height", "18", "--frames", "3",
                                    "--contact-sheet", self.path("sheet.png"))
        self.assertEqual(status, EXIT_PLUGIN_FAILED, out + err)
        self.assertIn("The plug-in reported failure.", out)
        self.assertIn("Wrote 0 files", out)
        self.assertIn("no contact sheet: no frame files were written", err)
        self.assertFalse(os.path.exists(self.path("missing")))

    def test_contact_sheet_is_drawn_from_the_written_files(self):
        out, _ = self.run_ok("export", PLUGIN, self.path("shot.png"), "--frames", "10",
                             "--contact-sheet", self.path("sheet.png"))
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
        out, _ = self.run_ok("export", PLUGIN, self.path("shot.png"), "--width", str(width),
                             "--height", str(height), "--frames", str(frames), "--preload")
        mib = r"([0-9]+\.[0-9]) MiB"
        working_set = re.search(
            f"Peak working set {mib}; {mib} right before the export "
            f"\\({mib} of it preloaded frames\\); growth during the export {mib}\\.\n", out)
        self.assertIsNotNone(working_set, out)
        peak, before, preloaded, growth = map(float, working_set.groups())
        self.assertAlmostEqual(preloaded, frames * width * height * 8 / 2**20, places=1)
        # Measured after the preload: the frames are in the working set.
        self.assertGreaterEqual(before, preloaded)
        self.assertAlmostEqual(peak - before, growth, delta=0.11)
        # The plug-in holds at least one frame's ARGB (7.9 MiB) while it
        # encodes, and no more than a few per core.
        self.assertGreater(growth, 7.9)
        self.assertLess(growth, 1024)
        self.assertRegex(out, r"\nTook [0-9.]+ s \(wall clock\) in the plug-in's output entry "
                              r"point for 8 frames: [0-9.]+ frames/s; ")
        self.assertRegex(out, r"\n(Peak pagefile usage|Pagefile usage) ")

    def test_preload_that_would_not_fit_in_memory_is_refused(self):
        status, out, err = run_host("export", PLUGIN, self.path("shot.png"), "--preload",
                                    "--width", "16384", "--height", "4096", "--frames", "1000000")
        self.assertEqual(status, EXIT_BAD_ARGUMENTS, out + err)
        self.assertIn("cannot preload 1000000 frames of 16384 x 4096: they need 512000000.0 MiB,"
                      " more than the ", err)
        self.assertNotIn("Preloading", out)
        self.assertEqual(self.frame_files(), [])

    def test_zero_frames_writes_nothing_and_succeeds(self):
        out, _ = self.run_ok("export", PLUGIN, self.path("shot.png"), "--frames", "0")
        self.assertIn("The plug-in reported success.", out)
        self.assertEqual(self.frame_files(), [])


class HostCommandsTest(HostTestCase):
    def test_info_shows_the_plugins_record(self):
        out, _ = self.run_ok("info", PLUGIN)
        self.assertIn("Name:          Pevrosa\n", out)
        self.assertIn(f"Information:   Pevrosa v{PROJECT_VERSION} by Olvanek\n", out)
        self.assertIn("File filter:   PNG File (*.png)  ->  *.png\n"
                      "               AllFile (*.*)  ->  *.*\n", out)
        self.assertIn("Settings:      連番追加書式: _%05d, RGBをAで割る: 1\n", out)

    def test_help_starts_with_the_hosts_version(self):
        out, _ = self.run_ok("help")
        self.assertTrue(out.startswith(f"pevrosa-host {PROJECT_VERSION}: "), out[:80])
        self.assertIn("usage:\n", out)

    def test_clip_writes_raw_frames_of_the_asked_size(self):
        self.run_ok("clip", "--out", self.path("c.hf64"), "--width", "7", "--height", "3",
                    "--frames", "4")
        self.assertEqual(os.path.getsize(self.path("c.hf64")), 4 * 7 * 3 * 8)

    def test_errors_have_a_reason_and_an_exit_status(self):
        not_a_dll = self.path("notes.auo2")
        with open(not_a_dll, "w") as file:
            file.write("not a library\n")
        short_raw = self.path("short.hf64")
        with open(short_raw, "wb") as file:
            file.write(bytes(40))  # 2.5 frames of 2 x 1
        shot = self.path("shot.png")
        cases = [
            (["export", self.path("absent.auo2"), shot], EXIT_PLUGIN_UNUSABLE,
             "cannot load the plug-in"),
            (["info", not_a_dll], EXIT_PLUGIN_UNUSABLE, "cannot load the plug-in"),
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
            (["export", PLUGIN, shot, "--width", "wide"], EXIT_BAD_ARGUMENTS, "--width takes"),
            (["render", PLUGIN], EXIT_BAD_ARGUMENTS, "unknown command"),
            ([], EXIT_BAD_ARGUMENTS, "no command given"),
        ]
        for arguments, expected_status, reason in cases:
            with self.subTest(arguments=arguments):
                status, out, err = run_host(*arguments)
                self.assertEqual(status, expected_status, out + err)
                self.assertIn(reason, err)
                if expected_status == EXIT_BAD_ARGUMENTS:
                    self.assertIn("usage:", err)
        # None of them got as far as writing a file.
        self.assertEqual(sorted(os.listdir(self.folder)), ["notes.auo2", "short.hf64"])


if __name__ == "__main__":
    HOST = sys.argv.pop(1)
    PLUGIN = sys.argv.pop(1)
    PROJECT_VERSION = sys.argv.pop(1)
    unittest.main(verbosity=2)
