"""Checks the files that ExportFrameSequenceEndToEndTest's export jobs wrote,
one check for each of its cases.

Every job folder must hold exactly the expected file names, and every PNG
must decode (with PIL, independently of GDI+) to the pixels that the
independent reference (tests/support/hf64_reference.py) computes from the
frame that the fake host handed out for it, which the job left in
FOLDER.hf64 beside the folder.

Usage: ExportFrameSequenceEndToEndCheck.py OUTPUT_FOLDER [unittest arguments]"""

import os
import sys
import unittest

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "support"))
import hf64_reference  # noqa: E402

OUTPUT = ""
WIDTH, HEIGHT = 16, 4  # as in the test program


def frame_names(pattern, count):
    return [pattern % i for i in range(count)]


class ExportFrameSequenceEndToEndCheck(unittest.TestCase):
    def assert_folder_holds(self, folder, names, divide):
        """Exactly these files, frame i's pixels in the i-th name."""
        directory = os.path.join(OUTPUT, folder)
        self.assertTrue(os.path.isdir(directory), f"no folder {folder}: did its case run?")
        self.assertEqual(sorted(os.listdir(directory)), sorted(names))
        frames = hf64_reference.read_raw_frames(os.path.join(OUTPUT, folder + ".hf64"),
                                                WIDTH, HEIGHT)
        for number, name in enumerate(names):
            with Image.open(os.path.join(directory, name)) as image:
                image.verify()
            with Image.open(os.path.join(directory, name)) as image:
                self.assertEqual((image.format, image.mode, image.size),
                                 ("PNG", "RGBA", (WIDTH, HEIGHT)), name)
                pixels = np.asarray(image)
            expected = hf64_reference.expected_rgba(frames[number], divide)
            wrong = np.argwhere(np.any(pixels != expected, axis=-1))
            if len(wrong):
                y, x = wrong[0]
                self.fail(f"{folder}/{name}: {len(wrong)} pixels differ; first at x={x} y={y}: "
                          f"{pixels[y, x]}, expected {expected[y, x]}")

    def test_default_settings_write_one_file_per_frame(self):
        self.assert_folder_holds("default", frame_names("shot_%05d.png", 4), divide=True)

    def test_format_and_division_come_from_the_settings(self):
        self.assert_folder_holds("plain", frame_names("shot.final-%03d.png", 2), divide=False)

    def test_utf16_names_reach_the_file_system(self):
        self.assert_folder_holds("unicode", ["\u9023\u756a_00000.png"], divide=True)

    def test_abort_keeps_the_frames_written_so_far(self):
        self.assert_folder_holds("aborted", frame_names("shot_%05d.png", 2), divide=True)

    def test_failed_save_stops_the_job(self):
        # The missing folder must not have been made by the failed job.
        self.assertFalse(os.path.exists(os.path.join(OUTPUT, "missing")))

    def test_refused_format_writes_nothing(self):
        self.assert_folder_holds("refused", [], divide=True)


if __name__ == "__main__":
    OUTPUT = sys.argv[1]
    del sys.argv[1]
    unittest.main(verbosity=2)
