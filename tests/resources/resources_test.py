"""Reads the resources that landed in the built plug-in and compares the
dialog template with one packed here from its own description, so a resource
compiler that adds styles or writes a class name instead of an atom is
caught. Usage: resources_test.py PATH/Pevrosa.auo2"""

import struct
import sys
import unittest
import xml.etree.ElementTree as ElementTree

import pefile

DLL_PATH = ""

RT_DIALOG = 5
RT_MANIFEST = 24
LANGUAGE_EN_US = 1033
BUTTON_ATOM = 0x0080
EDIT_ATOM = 0x0081


def utf16z(text):
    return text.encode("utf-16-le") + b"\0\0"


def pad_to_dword(data):
    return data + b"\0" * (-len(data) % 4)


def expected_config_dialog():
    """The classic DLGTEMPLATE of the settings dialog, field by field."""
    style = 0x90C800C4  # POPUP, VISIBLE, CAPTION, SYSMENU, MODALFRAME, SETFONT, 3DLOOK
    controls = [
        # id, class atom, text, x, y, width, height, style
        (1, BUTTON_ATOM, "OK", 8, 76, 52, 16, 0x50010300),
        (2, BUTTON_ATOM, "Cancel", 68, 76, 52, 16, 0x50010300),
        (100, EDIT_ATOM, "", 8, 20, 64, 16, 0x50810000),
        (101, BUTTON_ATOM, "RGBをAで割る", 8, 56, 112, 16, 0x50010003),
    ]
    data = struct.pack("<IIHhhhh", style, 0, len(controls), 0, 0, 128, 96)
    data += struct.pack("<H", 0)  # no menu
    data += struct.pack("<H", 0)  # the standard dialog class
    data += utf16z("Pevrosaの設定")
    data += struct.pack("<H", 9) + utf16z("メイリオ")
    for control_id, atom, text, x, y, width, height, control_style in controls:
        data = pad_to_dword(data)
        data += struct.pack("<IIhhhhH", control_style, 0, x, y, width, height, control_id)
        data += struct.pack("<HH", 0xFFFF, atom)
        data += utf16z(text)
        data += struct.pack("<H", 0)  # no creation data
    return data


class ResourcesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pe = pefile.PE(DLL_PATH)
        cls.resources = {}
        for type_entry in cls.pe.DIRECTORY_ENTRY_RESOURCE.entries:
            for name_entry in type_entry.directory.entries:
                name = str(name_entry.name) if name_entry.name is not None else name_entry.id
                for language_entry in name_entry.directory.entries:
                    key = (type_entry.id, name, language_entry.id)
                    cls.resources[key] = language_entry.data

    def resource_bytes(self, key):
        entry = self.resources[key]
        return self.pe.get_data(entry.struct.OffsetToData, entry.struct.Size)

    def test_holds_exactly_the_dialog_and_the_manifest(self):
        self.assertEqual(sorted(self.resources, key=str),
                         sorted([(RT_DIALOG, "CONFIG", LANGUAGE_EN_US),
                                 (RT_MANIFEST, 2, LANGUAGE_EN_US)], key=str))

    def test_dialog_template_is_byte_for_byte_the_described_one(self):
        expected = expected_config_dialog()
        self.assertEqual(len(expected), 198)  # the packing above is itself right
        actual = self.resource_bytes((RT_DIALOG, "CONFIG", LANGUAGE_EN_US))
        self.assertEqual(actual.hex(" ", 2), expected.hex(" ", 2))

    def test_manifest_is_an_empty_assembly(self):
        document = self.resource_bytes((RT_MANIFEST, 2, LANGUAGE_EN_US))
        root = ElementTree.fromstring(document)
        self.assertEqual(root.tag, "{urn:schemas-microsoft-com:asm.v1}assembly")
        self.assertEqual(root.get("manifestVersion"), "1.0")
        self.assertEqual(list(root), [])
        self.assertEqual((root.text or "").strip(), "")


if __name__ == "__main__":
    DLL_PATH = sys.argv.pop(1)
    unittest.main(verbosity=2)
