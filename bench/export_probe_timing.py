#!/usr/bin/env python3
"""Whole-process time and peak memory of a PDF's office export beside pdftotext of the same
file:

    bench/export_probe_timing.py PROBE FILE [RUNS]

runs `PROBE office FILE docx OUT` (the quire_export_probe executable of a release build) and
`pdftotext FILE -` alternately RUNS times each (default 7), output thrown away, and prints
each run's wall time and peak resident memory, the medians and the ratio of the wall times.
FILE is text200.pdf of bench/make_fixtures.py; the targets are 1.5 s and 256 MiB.
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

from probe_args import probe_file_runs


def measure(argv):
    """Wall seconds and peak resident MiB of one process."""
    start = time.perf_counter()
    process = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{argv[0]} failed with status {status}")
    return seconds, usage.ru_maxrss / 1024


def main():
    probe, path, runs = probe_file_runs(__doc__)
    ours, theirs = [], []
    with tempfile.TemporaryDirectory() as scratch:
        out = os.path.join(scratch, "out.docx")
        for _ in range(runs):
            ours.append(measure([probe, "office", path, "docx", out]))
            theirs.append(measure(["pdftotext", path, "-"]))
    for i, ((a, am), (b, bm)) in enumerate(zip(ours, theirs)):
        print(f"run {i + 1}: probe {a * 1000:.1f} ms {am:.1f} MiB, pdftotext {b * 1000:.1f} ms {bm:.1f} MiB")
    wall_ours = statistics.median(a for a, _ in ours)
    wall_theirs = statistics.median(b for b, _ in theirs)
    rss_ours = statistics.median(m for _, m in ours)
    rss_theirs = statistics.median(m for _, m in theirs)
    print(f"median: probe {wall_ours * 1000:.1f} ms {rss_ours:.1f} MiB, "
          f"pdftotext {wall_theirs * 1000:.1f} ms {rss_theirs:.1f} MiB, ratio {wall_ours / wall_theirs:.2f}")
    print(f"targets: under 1500 ms ({'met' if wall_ours < 1.5 else 'missed'}), "
          f"under 256 MiB ({'met' if rss_ours < 256 else 'missed'})")


if __name__ == "__main__":
    main()
