"""Checks the files that OutputSequenceEndToEndTest's export jobs wrote.

Every job folder must hold exactly the expected file names, and every PNG
must decode (with PIL, independently of GDI+) to the expected pixels. The
words are worked out by hand from the frame in the test program: 0xAARRGGBB,
with R, G and B divided by A or not as the job's setting says.
"""
import os
import sys

from PIL import Image

WIDTH, HEIGHT = 3, 2
RED_OF_FRAME = [0x00, 0x01, 0x80, 0xFF]


def divided(frame):
    return [0xFF000000 | RED_OF_FRAME[frame] << 16, 0xFFFFFFFF, 0x80804000,
            0x00FF8000, 0xFF808080, 0xA37F7F7F]


def not_divided(frame):
    return [0xFF000000 | RED_OF_FRAME[frame] << 16, 0xFFFFFFFF, 0x80402000,
            0x00FF8000, 0xFFFFFFFF, 0xA3525252]


EXPECTED = {
    "default": {"shot_%05d.png" % i: divided(i) for i in range(4)},
    "plain": {"shot.final-%03d.png" % i: not_divided(i) for i in range(2)},
    "unicode": {"\u9023\u756a_00000.png": divided(0)},
    "aborted": {"shot_%05d.png" % i: divided(i) for i in range(2)},
    "refused": {},
}


def rgba(word):
    return ((word >> 16) & 0xFF, (word >> 8) & 0xFF, word & 0xFF, word >> 24)


def check_png(path, words):
    with Image.open(path) as image:
        image.verify()
    with Image.open(path) as image:
        if image.format != "PNG" or image.size != (WIDTH, HEIGHT) or image.mode != "RGBA":
            return ["%s: %s %s %s, expected a %d x %d RGBA PNG"
                    % (path, image.format, image.size, image.mode, WIDTH, HEIGHT)]
        actual = list(image.getdata())
    expected = [rgba(w) for w in words]
    return ["%s: pixel %d is %s, expected %s" % (path, i, a, e)
            for i, (a, e) in enumerate(zip(actual, expected)) if a != e]


def main():
    output = sys.argv[1]
    failures = []
    folders = sorted(os.listdir(output))
    if folders != sorted(EXPECTED):
        # "missing" must not have been made by the failed job.
        failures.append("folders %s, expected %s" % (folders, sorted(EXPECTED)))
    checked = 0
    for folder, files in sorted(EXPECTED.items()):
        directory = os.path.join(output, folder)
        names = sorted(os.listdir(directory)) if os.path.isdir(directory) else []
        if names != sorted(files):
            failures.append("%s holds %s, expected %s" % (folder, names, sorted(files)))
        for name, words in sorted(files.items()):
            path = os.path.join(directory, name)
            if os.path.exists(path):
                failures.extend(check_png(path, words))
                checked += 1
    for failure in failures:
        print(failure)
    if failures:
        return 1
    print("%d frame files with the expected names and pixels" % checked)
    return 0


if __name__ == "__main__":
    sys.exit(main())
