"""Reads the resources that landed in the built plug-in: exactly the dialog
template and the manifest, and in the template what a resource compiler can
get wrong: the classic form, the styles written out in full (windres adds
its own defaults to keyword statements), the predefined class atoms (it
writes a quoted class name as a string), the ids, the caption and the font.
Usage: resources_test.py PATH/Pevrosa.auo2"""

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
DS_SETFONT = 0x40

# Style, extended style, id, class atom and text of each control, in tab order.
EXPECTED_CONTROLS = [
    (0x50010300, 0, 1, BUTTON_ATOM, "OK"),  # push button, BS_CENTER, not the default one
    (0x50010300, 0, 2, BUTTON_ATOM, "Cancel"),
    (0x50810000, 0, 100, EDIT_ATOM, ""),  # WS_BORDER, single line, no ES_AUTOHSCROLL
    (0x50010003, 0, 101, BUTTON_ATOM, "RGBをAで割る"),  # BS_AUTOCHECKBOX
]


class TemplateReader:
    """Reads a classic DLGTEMPLATE field by field, as the dialog manager does."""

    def __init__(self, data):
        self.data = data
        self.offset = 0

    def unpack(self, layout):
        values = struct.unpack_from("<" + layout, self.data, self.offset)
        self.offset += struct.calcsize("<" + layout)
        return values

    def text(self):
        end = self.offset
        while self.data[end:end + 2] != b"\0\0":
            end += 2
        value = self.data[self.offset:end].decode("utf-16-le")
        self.offset = end + 2
        return value

    def name_or_atom(self):
        """None for 0x0000, ("atom", n) after 0xFFFF, otherwise ("name", text)."""
        (first,) = struct.unpack_from("<H", self.data, self.offset)
        if first == 0:
            self.offset += 2
            return None
        if first == 0xFFFF:
            self.offset += 4
            return ("atom", struct.unpack_from("<H", self.data, self.offset - 2)[0])
        return ("name", self.text())

    def align_to_dword(self):
        self.offset += -self.offset % 4


def read_dialog(data):
    reader = TemplateReader(data)
    style, ex_style, count, _x, _y, _width, _height = reader.unpack("IIHhhhh")
    dialog = {
        "style": style, "ex_style": ex_style, "menu": reader.name_or_atom(),
        "class": reader.name_or_atom(), "caption": reader.text(), "font": None,
    }
    if style & DS_SETFONT:
        (points,) = reader.unpack("H")
        dialog["font"] = (points, reader.text())
    controls = []
    for _ in range(count):
        reader.align_to_dword()
        control_style, control_ex_style, _x, _y, _width, _height, control_id = \
            reader.unpack("IIhhhhH")
        control_class = reader.name_or_atom()
        title = reader.name_or_atom()
        (creation_data,) = reader.unpack("H")
        reader.offset += creation_data
        controls.append((control_style, control_ex_style, control_id, control_class, title,
                         creation_data))
    dialog["controls"] = controls
    dialog["end"] = reader.offset
    return dialog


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

    def dialog_bytes(self):
        return self.resource_bytes((RT_DIALOG, "CONFIG", LANGUAGE_EN_US))

    def test_holds_exactly_the_dialog_and_the_manifest(self):
        self.assertEqual(sorted(self.resources, key=str),
                         sorted([(RT_DIALOG, "CONFIG", LANGUAGE_EN_US),
                                 (RT_MANIFEST, 2, LANGUAGE_EN_US)], key=str))

    def test_dialog_is_a_classic_template_of_198_bytes(self):
        data = self.dialog_bytes()
        # DLGTEMPLATEEX would start with version 1 and signature 0xFFFF.
        self.assertNotEqual(struct.unpack_from("<HH", data), (1, 0xFFFF))
        self.assertEqual(len(data), 198)
        self.assertEqual(read_dialog(data)["end"], len(data), "bytes after the last control")

    def test_dialog_style_caption_and_font(self):
        dialog = read_dialog(self.dialog_bytes())
        # POPUP, VISIBLE, CAPTION, SYSMENU, MODALFRAME, SETFONT, 3DLOOK; no DS_CENTER.
        self.assertEqual(hex(dialog["style"]), hex(0x90C800C4))
        self.assertEqual(dialog["ex_style"], 0)
        self.assertIsNone(dialog["menu"])
        self.assertIsNone(dialog["class"], "not the standard dialog class")
        self.assertEqual(dialog["caption"], "Pevrosaの設定")
        self.assertEqual(dialog["font"], (9, "メイリオ"))

    def test_controls_by_atom_with_their_ids_styles_and_texts(self):
        controls = read_dialog(self.dialog_bytes())["controls"]
        self.assertEqual(len(controls), len(EXPECTED_CONTROLS))
        for actual, expected in zip(controls, EXPECTED_CONTROLS):
            style, ex_style, control_id, atom, text = expected
            actual_style, actual_ex_style, actual_id, actual_class, title, creation_data = actual
            with self.subTest(control=control_id):
                self.assertEqual(actual_id, control_id)
                self.assertEqual(actual_class, ("atom", atom))
                self.assertEqual(hex(actual_style), hex(style))
                self.assertEqual(actual_ex_style, ex_style)
                self.assertEqual(title, ("name", text) if text else None)
                self.assertEqual(creation_data, 0)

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
