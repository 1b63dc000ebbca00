#!/usr/bin/env python3
"""Runs the end-to-end cases of one case file against the built program.

usage: run_cases.py --program PATH --version VERSION [--emulator CMD]
                    [--platform posix|windows] [--real-data DIR] CASE_FILE
VERSION is the one the program was built with (CMake's project version); DIR defaults to
tests/data/real.
Exit status 0 when every case passed, 1 when one failed, 77 when none ran (the file was
skipped, or all its cases were, or none is for this platform).
"""

import argparse
import difflib
import os
import runpy
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402


def show(data: bytes) -> str:
    return "\n".join(repr(line) for line in data.split(b"\n"))


def describe_difference(what: str, expected: bytes, actual: bytes) -> str:
    diff = difflib.unified_diff(show(expected).splitlines(), show(actual).splitlines(),
                                "expected", "actual", lineterm="")
    return f"{what} differs:\n" + "\n".join(diff)


def run_case(case, program, emulator, platform):
    folder = tempfile.mkdtemp(prefix="vantrope-e2e-")
    release = None
    try:
        for name, content in case.files.items():
            path = os.path.join(folder, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            if isinstance(content, str):
                content = content.encode("latin-1")
            with open(path, "wb") as f:
                f.write(content)
        for name, seconds in case.mtimes.items():
            os.utime(os.path.join(folder, name), (seconds, seconds))
        if case.setup:
            release = case.setup(folder)
        command = list(case.wrapper) + list(emulator) + [program] + list(case.args)
        env = dict(os.environ)
        env.update(case.env)
        completed = subprocess.run(command, cwd=folder, env=env,
                                   input=case.stdin if case.stdin is not None else b"",
                                   stdout=subprocess.PIPE, timeout=case.timeout)
        problems = []
        if case.status is not None and completed.returncode != case.status:
            problems.append(f"exit status {completed.returncode}, expected {case.status}")
        if case.stdout is not None and completed.stdout != case.stdout:
            problems.append(describe_difference("standard output", case.stdout, completed.stdout))
        for name, expected in case.outputs.items():
            path = os.path.join(folder, name)
            if not os.path.isfile(path):
                problems.append(f"file {name} was not written")
                continue
            with open(path, "rb") as f:
                actual = f.read()
            if actual != expected:
                problems.append(describe_difference(f"file {name}", expected, actual))
        for name in case.absent:
            if os.path.exists(os.path.join(folder, name)):
                problems.append(f"file {name} exists but should not")
        if case.check and not problems:
            try:
                case.check(harness.Result(completed.stdout, completed.returncode, folder))
            except AssertionError as error:
                problems.append(f"check failed: {error}")
        return problems
    finally:
        if release:
            release()
        shutil.rmtree(folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--emulator", default="")
    parser.add_argument("--platform", default="windows" if os.name == "nt" else "posix")
    parser.add_argument("--version", required=True)
    parser.add_argument("--real-data", default=None)
    parser.add_argument("case_file")
    options = parser.parse_args()

    harness.set_version(options.version)
    if options.real_data:
        harness.set_real_data_dir(options.real_data)
    try:
        cases = runpy.run_path(options.case_file, run_name="cases")["CASES"]
    except harness.Skip as reason:
        print(f"skipped: {reason}")
        return 77
    emulator = options.emulator.split(";") if options.emulator else []
    program = os.path.abspath(options.program)
    harness.program, harness.emulator = program, emulator

    passed = failed = skipped = 0
    for case in cases:
        if case.platform not in ("all", options.platform):
            continue
        started = time.monotonic()
        try:
            problems = run_case(case, program, emulator, options.platform)
        except harness.Skip as reason:
            print(f"SKIP {case.name}: {reason}")
            skipped += 1
            continue
        except subprocess.TimeoutExpired:
            problems = [f"no end within {case.timeout} s"]
        elapsed = time.monotonic() - started
        if problems:
            failed += 1
            print(f"FAIL {case.name} ({elapsed:.2f} s)")
            for problem in problems:
                print("  " + problem.replace("\n", "\n  "))
        else:
            passed += 1
            print(f"ok   {case.name} ({elapsed:.2f} s)")
    print(f"{passed} passed, {failed} failed, {skipped} skipped")
    if failed:
        return 1
    # A file none of whose cases ran here (all skipped, or none for this platform) proves
    # nothing: CTest shows it as skipped, not passed.
    if passed == 0:
        if not skipped:
            print(f"skipped: no case for the {options.platform} platform")
        return 77
    return 0


if __name__ == "__main__":
    sys.exit(main())
