"""Runs a GoogleTest program under Wine inside a virtual desktop of its own
and judges it by the XML result it writes, since `wine explorer` exits 0
whatever the program did. A desktop of its own keeps dialogs of programs
that run in parallel from taking each other's focus.

Usage: run_in_wine_desktop.py DESKTOP RESULT_XML PROGRAM [GTEST_ARGS...]"""

import os
import subprocess
import sys
import xml.etree.ElementTree as ElementTree


def wine_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def main():
    desktop, result_path, program, *arguments = sys.argv[1:]
    if os.path.exists(result_path):
        os.remove(result_path)
    environment = dict(os.environ)
    environment.setdefault("WINEDEBUG", "-all")
    command = ["wine", "explorer", f"/desktop={desktop},1024x768", wine_path(program),
               f"--gtest_output=xml:{wine_path(result_path)}", *arguments]
    subprocess.run(command, stdin=subprocess.DEVNULL, env=environment, timeout=300, check=False)

    if not os.path.exists(result_path):
        print(f"{program} wrote no result: it did not run or did not finish")
        return 1
    suites = ElementTree.parse(result_path).getroot()
    failed = 0
    for case in suites.iter("testcase"):
        problems = case.findall("failure") + case.findall("error")
        status = "FAILED" if problems else "ok"
        print(f"{case.get('classname')}.{case.get('name')}: {status} ({case.get('time')} s)")
        for problem in problems:
            print("   ", problem.get("message", "").replace("\n", "\n    "))
        failed += bool(problems)
    ran = int(suites.get("tests", "0")) - int(suites.get("disabled", "0"))
    if ran == 0:
        print("no test ran")
        return 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
