#!/usr/bin/env python3
"""Whole-process time of reading one page's paragraphs beside pdftotext on the same page:

    bench/text_probe_timing.py PROBE FILE [RUNS]

runs `PROBE blocks FILE 1` (the quire_text_probe executable of a release build) and
`pdftotext -f 1 -l 1 FILE -` alternately RUNS times each (default 7), output thrown away,
and prints each run's wall time, the medians and their ratio. FILE is dense.pdf of
bench/make_fixtures.py for the figure docs/performance.md quotes.
"""

import statistics
import subprocess
import time

from probe_args import probe_file_runs


def wall(argv):
    start = time.perf_counter()
    subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def main():
    probe, path, runs = probe_file_runs(__doc__)
    ours, theirs = [], []
    for _ in range(runs):
        ours.append(wall([probe, "blocks", path, "1"]))
        theirs.append(wall(["pdftotext", "-f", "1", "-l", "1", path, "-"]))
    for i, (a, b) in enumerate(zip(ours, theirs)):
        print(f"run {i + 1}: probe {a * 1000:.2f} ms, pdftotext {b * 1000:.2f} ms")
    mo, mt = statistics.median(ours), statistics.median(theirs)
    print(f"median: probe {mo * 1000:.2f} ms, pdftotext {mt * 1000:.2f} ms, ratio {mo / mt:.2f}")


if __name__ == "__main__":
    main()
