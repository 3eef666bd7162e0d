"""Reads the built plug-in file itself: what a host and a user's machine see
before any of its code runs. Usage: dll_file_test.py PATH/Pevrosa.auo2"""

import os
import sys
import unittest

import pefile

DLL_PATH = ""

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


if __name__ == "__main__":
    DLL_PATH = sys.argv.pop(1)
    unittest.main(verbosity=2)
