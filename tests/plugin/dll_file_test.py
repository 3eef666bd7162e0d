"""Reads the built plug-in file itself: what a host and a user's machine see
before any of its code runs.
Usage: dll_file_test.py PATH/Pevrosa.auo2 PROJECT_VERSION"""

import os
import re
import sys
import unittest

import pefile

DLL_PATH = ""
PROJECT_VERSION = ""

# The DLLs that every Windows installation carries and that the plug-in may
# use. Anything else (libstdc++-6.dll, libgcc_s_seh-1.dll,
# libwinpthread-1.dll, ...) would have to be copied beside the plug-in.
WINDOWS_DLLS = {
    "advapi32.dll", "gdi32.dll", "gdiplus.dll", "kernel32.dll", "msvcrt.dll",
    "ntdll.dll", "ole32.dll", "user32.dll",
}


class DllFileTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pe = pefile.PE(DLL_PATH)

    def test_is_a_64_bit_dll_named_auo2(self):
        self.assertEqual(os.path.basename(DLL_PATH), "Pevrosa.auo2")
        self.assertEqual(self.pe.FILE_HEADER.Machine, pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_AMD64"])
        self.assertTrue(self.pe.FILE_HEADER.Characteristics & pefile.IMAGE_CHARACTERISTICS["IMAGE_FILE_DLL"])
        self.assertEqual(self.pe.OPTIONAL_HEADER.Magic, 0x20B)  # PE32+

    def test_exports_only_the_table_function_by_name_at_ordinal_1(self):
        exports = self.pe.DIRECTORY_ENTRY_EXPORT
        self.assertEqual(exports.struct.Base, 1)
        self.assertEqual([(s.ordinal, s.name) for s in exports.symbols],
                         [(1, b"GetOutputPluginTable")])
        self.assertIsNone(exports.symbols[0].forwarder)
        # The export points into the code, not at data.
        rva = exports.symbols[0].address
        section = self.pe.get_section_by_rva(rva)
        self.assertTrue(section.Characteristics & pefile.SECTION_CHARACTERISTICS["IMAGE_SCN_MEM_EXECUTE"])

    def test_imports_only_windows_dlls(self):
        imported = sorted(entry.dll.decode().lower() for entry in self.pe.DIRECTORY_ENTRY_IMPORT)
        self.assertTrue(imported)
        self.assertEqual([name for name in imported if name not in WINDOWS_DLLS], [], imported)
        self.assertFalse(hasattr(self.pe, "DIRECTORY_ENTRY_DELAY_IMPORT"))

    def test_information_text_carries_the_project_version(self):
        # The text as the file holds it: UTF-16, zero-terminated, in read-only
        # data; one such text, so no second, stale copy sits beside it.
        text = re.compile("Pevrosa v".encode("utf-16-le") + rb"(?:[^\0].|\0[^\0])*\0\0", re.DOTALL)
        found = [(section.Name.rstrip(b"\0").decode(), match[0][:-2].decode("utf-16-le"))
                 for section in self.pe.sections for match in text.finditer(section.get_data())]
        self.assertEqual(found, [(".rdata", f"Pevrosa v{PROJECT_VERSION} by Olvanek")])


if __name__ == "__main__":
    DLL_PATH = sys.argv.pop(1)
    PROJECT_VERSION = sys.argv.pop(1)
    unittest.main(verbosity=2)
