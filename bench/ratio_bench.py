#!/usr/bin/env python3
"""Whole runs of vantrope measured as ratios to `cat LISTS > /dev/null` in the same run.

Runs of the program and of cat alternate in pairs, so that the noise of a shared machine
falls on both; the figure is the median of the pairs' ratios. Peak RSS is the largest of
the program's runs. Prints the core count the runs could use.

usage: bench/ratio_bench.py PROGRAM FOLDER [PAIRS] [--cores LIST] [--env NAME=VALUE]
                            [--baseline OTHER_PROGRAM]
FOLDER holds vantrope.cfg and the lists it names; every NODELIST/POINTLIST file named
there is what cat reads. With --baseline, another build (say, that of the commit before)
runs in every round too (first and second in turn), and the median of PROGRAM's time over
its time is printed.
"""
import argparse
import os
import statistics
import subprocess
import time


def list_files(folder):
    files = []
    with open(os.path.join(folder, "vantrope.cfg"), encoding="latin-1") as config:
        for line in config:
            words = line.split()
            if len(words) >= 2 and words[0].upper() in ("NODELIST", "POINTLIST"):
                files.append(os.path.abspath(os.path.join(folder, words[1])))
    return files


def timed(command, folder, env, cores):
    if cores:
        command = ["taskset", "-c", cores] + command
    start = time.perf_counter()
    with open(os.devnull, "wb") as null:
        process = subprocess.Popen(command, cwd=folder, stdout=null, env=env)
        _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"{command} failed: status {status}")
    return elapsed, usage.ru_maxrss


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("folder")
    parser.add_argument("pairs", nargs="?", type=int, default=11)
    parser.add_argument("--cores", default="")
    parser.add_argument("--env", action="append", default=[])
    parser.add_argument("--baseline", default="")
    args = parser.parse_args()
    env = dict(os.environ)
    for setting in args.env:
        name, _, value = setting.partition("=")
        env[name] = value
    files = list_files(args.folder)
    cat = ["cat"] + files  # its standard output is /dev/null, as the program's
    program = [os.path.abspath(args.program)]
    baseline = [os.path.abspath(args.baseline)] if args.baseline else None
    ratios, program_times, cat_times, peak = [], [], [], 0
    baseline_times, against_baseline = [], []
    timed(cat, args.folder, env, args.cores)  # the files into the page cache
    for round_number in range(args.pairs):
        cat_time, _ = timed(cat, args.folder, env, args.cores)
        # The two builds take turns at running first after cat: the one that runs right
        # after another run of either was measured some 3% faster.
        baseline_first = baseline and round_number % 2 == 1
        if baseline_first:
            baseline_time, _ = timed(baseline, args.folder, env, args.cores)
        run_time, rss = timed(program, args.folder, env, args.cores)
        ratios.append(run_time / cat_time)
        program_times.append(run_time)
        cat_times.append(cat_time)
        peak = max(peak, rss)
        if baseline:
            if not baseline_first:
                baseline_time, _ = timed(baseline, args.folder, env, args.cores)
            baseline_times.append(baseline_time)
            against_baseline.append(run_time / baseline_time)
    cores = len(args.cores.split(",")) if args.cores else os.cpu_count()
    print(f"cores: {cores} (nproc {os.cpu_count()}); pairs: {args.pairs}; "
          f"lists: {sum(os.path.getsize(f) for f in files)} bytes")
    print(f"median: vantrope {statistics.median(program_times) * 1000:.2f} ms, "
          f"cat {statistics.median(cat_times) * 1000:.2f} ms, "
          f"ratio {statistics.median(ratios):.2f}x cat; peak RSS {peak / 1024:.1f} MiB")
    if baseline:
        print(f"baseline: {statistics.median(baseline_times) * 1000:.2f} ms; "
              f"program / baseline {statistics.median(against_baseline):.3f}")


if __name__ == "__main__":
    main()
