"""The release archive as a user unpacks it: exactly the files it promises,
the plug-in and host that were built, needing no DLL beyond Windows' own,
and an export under Wine run from the unpacked folder and nothing else.

Usage: release_archive_test.py ARCHIVE BUILT_PLUGIN BUILT_HOST VERSION"""

import filecmp
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

import pefile
from PIL import Image

TESTS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(TESTS, "plugin"))
from dll_file_test import WINDOWS_DLLS  # noqa: E402

SOURCE_LICENSE = os.path.join(os.path.dirname(TESTS), "LICENSE")

ARCHIVE = ""
BUILT_PLUGIN = ""
BUILT_HOST = ""
VERSION = ""

CONTENTS = ["LICENSE", "Pevrosa.auo2", "README-Windows.txt", "pevrosa-host.exe"]


class ReleaseArchiveTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="pevrosa-release-")
        with zipfile.ZipFile(ARCHIVE) as archive:
            cls.names = sorted(archive.namelist())
            archive.extractall(cls.folder)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, True)

    def unpacked(self, *names):
        return os.path.join(self.folder, *names)

    def test_is_named_after_the_version(self):
        self.assertEqual(os.path.basename(ARCHIVE), f"Pevrosa-{VERSION}-win64.zip")

    def test_holds_exactly_its_four_files_at_the_top(self):
        self.assertEqual(self.names, CONTENTS)

    def test_plugin_and_host_are_the_built_files(self):
        for name, built in [("Pevrosa.auo2", BUILT_PLUGIN), ("pevrosa-host.exe", BUILT_HOST)]:
            with self.subTest(name):
                self.assertTrue(filecmp.cmp(self.unpacked(name), built, shallow=False),
                                f"{name} in the archive differs from {built}")

    def test_plugin_and_host_import_only_windows_dlls(self):
        for name in ["Pevrosa.auo2", "pevrosa-host.exe"]:
            with self.subTest(name):
                pe = pefile.PE(self.unpacked(name))
                imported = sorted(entry.dll.decode().lower() for entry in pe.DIRECTORY_ENTRY_IMPORT)
                self.assertEqual([dll for dll in imported if dll not in WINDOWS_DLLS], [], imported)
                self.assertFalse(hasattr(pe, "DIRECTORY_ENTRY_DELAY_IMPORT"))

    def test_licence(self):
        self.assertTrue(filecmp.cmp(self.unpacked("LICENSE"), SOURCE_LICENSE, shallow=False))

    def test_readme_in_japanese_then_english_as_notepad_reads_it(self):
        with open(self.unpacked("README-Windows.txt"), "rb") as file:
            readme = file.read()
        # UTF-8 with a byte order mark, which every Notepad takes for UTF-8,
        # and every line ending in CR LF.
        self.assertTrue(readme.startswith(b"\xef\xbb\xbf"), readme[:16])
        self.assertNotIn(b"\n", readme.replace(b"\r\n", b""))
        text = readme.decode("utf-8-sig").replace("\r\n", "\n")
        english_title = f"Pevrosa {VERSION} for 64-bit Windows\n"
        self.assertTrue(text.startswith(f"Pevrosa {VERSION}（64 ビット Windows 版）\n"), text[:80])
        self.assertEqual(text.count(english_title), 1)
        japanese, english = text.split(english_title)
        self.assertNotIn("Copy the one file", japanese)
        self.assertFalse(any("\u3040" <= c <= "\u30ff" for c in english), "kana in the English")
        # The same instructions in each half, each in its language.
        commands = ["pevrosa-host.exe export Pevrosa.auo2 C:\\out\\shot.png",
                    "pevrosa-host.exe bench Pevrosa.auo2 --summary-json bench.json",
                    "pevrosa-host.exe check Pevrosa.auo2 C:\\out --summary-json check.json",
                    "bench.json", "check.json", "_%05d"]
        halves = {
            "Japanese": (japanese, ["Pevrosa.auo2 の 1 ファイルだけを編集ソフトのプラグインフォルダーに",
                                    "連番追加書式", "RGB を A で割る", "  5  そのほかの失敗",
                                    "いろいろな大きさの Windows パソコンの結果を",
                                    "私たちの速さの数値は、どれも Linux の Wine の上で測ったもの",
                                    "bench と一緒に次も一度実行して、両方の表示",
                                    "could not try      試せなかった", "一時ファイルとは"]),
            "English": (english, ["Copy the one file Pevrosa.auo2 into the editor's plug-in folder",
                                  "divided by A", "  5  anything else that failed",
                                  "We need the figures of Windows machines of every size",
                                  "Every speed figure of ours was measured under Wine on Linux",
                                  "beside bench, and send us both outputs",
                                  "could not try      the case's own setup failed",
                                  "A temporary file: the plug-in writes each frame first"]),
        }
        for language, (half, words) in halves.items():
            for expected in commands + words:
                with self.subTest(language=language, words=expected):
                    self.assertIn(expected, half)

    def run_unpacked_host(self, *arguments, timeout):
        """The unpacked host run in the unpacked folder: its exit status,
        and its output and errors together."""
        env = dict(os.environ, WINEDEBUG=os.environ.get("WINEDEBUG", "-all"))
        completed = subprocess.run(["wine", self.unpacked("pevrosa-host.exe"), *arguments],
                                   cwd=self.folder, stdin=subprocess.DEVNULL, capture_output=True,
                                   env=env, timeout=timeout)
        output = (completed.stdout + completed.stderr).decode("utf-8", "replace")
        return completed.returncode, output

    def test_exports_the_demo_clip_from_the_unpacked_folder(self):
        # Run as the README tells a user to: in the unpacked folder, naming
        # the plug-in beside the host.
        os.mkdir(self.unpacked("out"))
        status, output = self.run_unpacked_host("export", "Pevrosa.auo2", "out\\shot.png",
                                                "--frames", "3", timeout=180)
        self.assertEqual(status, 0, output)
        self.assertIn("The plug-in reported success.", output)
        names = sorted(os.listdir(self.unpacked("out")))
        self.assertEqual(names, ["shot_00000.png", "shot_00001.png", "shot_00002.png"])
        for name in names:
            with self.subTest(name), Image.open(self.unpacked("out", name)) as image:
                image.load()
                self.assertEqual((image.format, image.mode, image.size), ("PNG", "RGBA", (320, 180)))

    def test_check_runs_from_the_unpacked_folder(self):
        # As README-Windows asks users to run it, in a folder of their own;
        # under Wine the one behaviour Wine answers otherwise is said so.
        os.mkdir(self.unpacked("checked"))
        status, output = self.run_unpacked_host("check", "Pevrosa.auo2", "checked",
                                                "--summary-json", "check.json", timeout=300)
        self.assertEqual(status, 0, output)
        with open(self.unpacked("check.json"), encoding="utf-8") as file:
            report = json.load(file)
        verdicts = {case["name"]: case["verdict"] for case in report["cases"]}
        self.assertEqual(verdicts, {
            "held-sharing-delete": "not_applicable_under_wine", "held-for-a-moment": "holds",
            "held-for-long": "holds", "read-only": "holds", "killed-export": "holds",
            "load-cycles": "holds", "long-path": "holds"}, output)
        self.assertIn("Everything that applies here holds.", output)
        self.assertEqual(os.listdir(self.unpacked("checked")), [])


if __name__ == "__main__":
    ARCHIVE, BUILT_PLUGIN, BUILT_HOST, VERSION = sys.argv[1:5]
    del sys.argv[1:5]
    unittest.main(verbosity=2)
