"""Checks the PNG files that SavePngFrameGdiplusTest wrote through GDI+.

Decodes them with PIL, independently of GDI+, and compares every pixel with
the ARGB words of the conversion that the test program left in
expected.argb (width, height, then the words, little-endian 32-bit).
"""
import os
import struct
import sys

from PIL import Image

FRAME_NAME = "frame-\u00e9t\u00e9.out"
WRAPPED_FRAME_NAME = "wrapped.png"
EXPECTED_NAME = "expected.argb"


def read_expected(path):
    with open(path, "rb") as file:
        data = file.read()
    width, height = struct.unpack_from("<II", data)
    words = struct.unpack_from("<%dI" % (width * height), data, 8)
    # 0xAARRGGBB to (R, G, B, A), straight alpha as PNG stores it.
    pixels = [((w >> 16) & 0xFF, (w >> 8) & 0xFF, w & 0xFF, w >> 24) for w in words]
    return width, height, pixels


def check_png(path, width, height, expected):
    failures = []
    with open(path, "rb") as file:
        if file.read(8) != b"\x89PNG\r\n\x1a\n":
            return ["%s: no PNG signature" % path]
    with Image.open(path) as image:
        image.verify()  # checksums and structure
    with Image.open(path) as image:
        if image.format != "PNG":
            failures.append("%s: format %s" % (path, image.format))
        if image.size != (width, height):
            failures.append("%s: size %s, expected %s" % (path, image.size, (width, height)))
        if image.mode != "RGBA":
            failures.append("%s: mode %s, expected RGBA" % (path, image.mode))
        if failures:
            return failures
        actual = list(image.getdata())
    wrong = [i for i, (a, e) in enumerate(zip(actual, expected)) if a != e]
    for i in wrong[:10]:
        failures.append(
            "%s: pixel (%d, %d) is %s, expected %s"
            % (path, i % width, i // width, actual[i], expected[i])
        )
    if wrong:
        failures.append("%s: %d of %d pixels differ" % (path, len(wrong), len(expected)))
    return failures


def main():
    output = sys.argv[1]
    width, height, expected = read_expected(os.path.join(output, EXPECTED_NAME))
    transparent = sum(1 for p in expected if p[3] == 0 and p[:3] != (0, 0, 0))
    if transparent == 0:
        print("the test frame has no transparent pixel with colour")
        return 1

    failures = []
    # Exactly these files: nothing at a changed name, nothing in the missing
    # directory, nothing for the empty frame.
    names = sorted(os.listdir(output))
    wanted = sorted([FRAME_NAME, WRAPPED_FRAME_NAME, EXPECTED_NAME])
    if names != wanted:
        failures.append("files %s, expected %s" % (names, wanted))
    for name in (FRAME_NAME, WRAPPED_FRAME_NAME):
        path = os.path.join(output, name)
        if os.path.exists(path):
            failures.extend(check_png(path, width, height, expected))

    for failure in failures:
        print(failure)
    if failures:
        return 1
    print(
        "%d x %d RGBA pixels as converted, %d of them transparent with colour"
        % (width, height, transparent)
    )
    return 0


if __name__ == "__main__":
    sys.exit(main())
