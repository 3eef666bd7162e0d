"""scripts/check-layers.py over small trees of its own: a tree whose every
include keeps to the layers passes, and each include that runs against
them, directly or through another header, fails the check and is named.

Usage: layers_test.py [unittest arguments]"""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK_LAYERS = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__)))), "scripts", "check-layers.py")

# A tree with one file of each layer, each including what its layer may.
KEEPS_TO_THE_LAYERS = {
    "naming/Name.h": "#pragma once\n",
    "settings/Settings.h": '#include "naming/Name.h"\n',
    "encode/Writer.h": '#include "naming/Name.h"\n',
    "encode/FrameWriter.h": "",
    "encode/RenamePauses.h": "#include <array>\n",
    "export/Export.h": '#include "encode/Writer.h"\n#include "settings/Settings.h"\n',
    "export/ExportJob.h": "",
    "export/WorkerPlacement.h": "",
    "plugin/OutputJob.h": "#include <cstdint>\n",
    "plugin/Entry.cpp": ('#include "export/Export.h"\n#include "plugin/OutputJob.h"\n'
                         '#include "PevrosaVersion.h"\n'),
    "host/core/Core.h": ('#include "plugin/OutputJob.h"\n#include "naming/Name.h"\n'
                         '#include "encode/RenamePauses.h"\n'),
    "host/core/Core.cpp": ('#include "host/core/Core.h"\n#include "PevrosaVersion.h"\n'
                           '  #  include "export/WorkerPlacement.h"\n'),
    "host/windows/Main.cpp": '#include <windows.h>\n#include "host/core/Core.h"\n',
    "bench/Bench.cpp": '#include "encode/Writer.h"\n#include "tests/support/Fake.h"\n',
    "tests/support/Fake.h": '#include "export/Export.h"\n',
}

# (what, the file added to the tree above and what it holds, the line the
# check must print)
AGAINST_THE_LAYERS = [
    ("the writer uses the export", "encode/Up.cpp", '#include "export/Export.h"\n',
     "encode/Up.cpp: includes export/Export.h, which encode/ may not use"),
    ("the settings use the writer", "settings/Up.cpp", '#include "encode/Writer.h"\n',
     "settings/Up.cpp: includes encode/Writer.h, which settings/ may not use"),
    ("naming uses the settings", "naming/Up.cpp", '#include "settings/Settings.h"\n',
     "naming/Up.cpp: includes settings/Settings.h, which naming/ may not use"),
    ("the export uses the plug-in's records", "export/Up.cpp", '#include "plugin/OutputJob.h"\n',
     "export/Up.cpp: includes plugin/OutputJob.h, which export/ may not use"),
    ("the bench uses the plug-in", "bench/Up.cpp", '#include "plugin/OutputJob.h"\n',
     "bench/Up.cpp: includes plugin/OutputJob.h, which bench/ may not use"),
    ("the host uses more of the writer than its platform-free pieces", "host/core/Up.cpp",
     '#include "encode/FrameWriter.h"\n',
     "host/core/Up.cpp: includes encode/FrameWriter.h, which host/core/ may not use"),
    ("the host uses more of the export than the workers' placement", "host/windows/Up.cpp",
     '#include "export/ExportJob.h"\n',
     "host/windows/Up.cpp: includes export/ExportJob.h, which host/windows/ may not use"),
    ("the host's core uses the Windows program", "host/core/Up.cpp",
     '#include "host/windows/Main.cpp"\n',
     "host/core/Up.cpp: includes host/windows/Main.cpp, which host/core/ may not use"),
    ("the export uses the version header", "export/Up.cpp", '#include "PevrosaVersion.h"\n',
     "export/Up.cpp: includes PevrosaVersion.h, which export/ may not use"),
    ("in angle brackets", "encode/Up.cpp", "#include <export/Export.h>\n",
     "encode/Up.cpp: includes export/Export.h, which encode/ may not use"),
    ("inside #if", "encode/Up.cpp", '#if 0\n#include "export/Export.h"\n#endif\n',
     "encode/Up.cpp: includes export/Export.h, which encode/ may not use"),
    ("through the records, which include the export", "plugin/OutputJob.h",
     '#include "export/ExportJob.h"\n',
     "host/core/Core.cpp: includes export/ExportJob.h (through host/core/Core.h > "
     "plugin/OutputJob.h), which host/core/ may not use"),
    ("by a path of its own", "encode/Up.cpp", '#include "Writer.h"\n',
     'encode/Up.cpp: #include "Writer.h" names no file from the top of the tree'),
]


def check(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as file:
                file.write(text)
        return subprocess.run([sys.executable, CHECK_LAYERS, root], capture_output=True,
                              text=True, timeout=60)


class CheckLayersTest(unittest.TestCase):
    def test_a_tree_that_keeps_to_the_layers_passes(self):
        completed = check(KEEPS_TO_THE_LAYERS)
        self.assertEqual((completed.returncode, completed.stdout),
                         (0, "layers: every include of the product within its layer\n"),
                         completed.stderr)

    def test_each_include_against_the_layers_fails_and_is_named(self):
        for what, path, text, line in AGAINST_THE_LAYERS:
            with self.subTest(what):
                completed = check({**KEEPS_TO_THE_LAYERS, path: text})
                self.assertEqual(completed.returncode, 1, completed.stdout)
                self.assertIn(line, completed.stdout.splitlines())


if __name__ == "__main__":
    unittest.main(verbosity=2)
