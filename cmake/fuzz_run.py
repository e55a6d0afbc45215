#!/usr/bin/env python3
"""Runs one libFuzzer target for CTest and keeps a one-line account of the run.

    fuzz_run.py RESULT_FILE NAME -- FUZZER [ARGUMENTS ...]

The fuzzer's own output passes through. At the end its executions, coverage (edges and features)
and corpus size are written to RESULT_FILE, one line, which `scripts/test` prints for every
target once all tests have run (CTest shows a passing test's output only when asked). The exit
status is the fuzzer's.
"""

import re
import subprocess
import sys

DONE = re.compile(r"#(\d+)\s+DONE\s+cov: (\d+) ft: (\d+) corp: (\d+)/")
PROGRESS = re.compile(r"#(\d+)\s+\w+\s+cov: (\d+) ft: (\d+) corp: (\d+)/")
EXECUTED = re.compile(r"stat::number_of_executed_units:\s*(\d+)")


def main():
    if len(sys.argv) < 5 or sys.argv[3] != "--":
        sys.exit(__doc__)
    result_file, name, command = sys.argv[1], sys.argv[2], sys.argv[4:]
    with open(result_file, "w", encoding="utf-8") as out:
        out.write(f"{name}: did not finish\n")
    process = subprocess.Popen(command + ["-print_final_stats=1"], stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, text=True, errors="replace")
    last = None
    done = None
    executed = None
    for line in process.stdout:
        sys.stdout.write(line)
        if match := DONE.search(line):
            done = match
        elif match := PROGRESS.search(line):
            last = match
        elif match := EXECUTED.search(line):
            executed = int(match.group(1))
    status = process.wait()
    sys.stdout.flush()
    seen = done or last
    if seen is not None:
        runs = executed if executed is not None else int(seen.group(1))
        account = (f"{name}: {runs} execs, cov {seen.group(2)}, ft {seen.group(3)}, "
                   f"corpus {seen.group(4)}")
    elif executed is not None:
        account = f"{name}: {executed} execs, no coverage reported"
    else:
        account = f"{name}: no executions reported"
    if status != 0:
        account += f" (exit status {status})"
    with open(result_file, "w", encoding="utf-8") as out:
        out.write(account + "\n")
    print(account)
    return status


if __name__ == "__main__":
    sys.exit(main())
