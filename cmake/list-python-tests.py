"""Prints the cases of a unittest script, one "Class.test" a line, for
CMake to make each a ctest entry of its own.

Usage: list-python-tests.py SCRIPT"""

import importlib.util
import sys
import unittest


def cases(suite):
    for item in suite:
        if isinstance(item, unittest.TestSuite):
            yield from cases(item)
        else:
            yield item


def main():
    script = sys.argv[1]
    spec = importlib.util.spec_from_file_location("listed_checks", script)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    for case in cases(unittest.defaultTestLoader.loadTestsFromModule(module)):
        print(case.id().removeprefix("listed_checks."))


if __name__ == "__main__":
    main()
