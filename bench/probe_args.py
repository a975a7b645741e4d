"""The command line the probe timing scripts share: PROBE FILE [RUNS]."""

import sys


def probe_file_runs(usage, default_runs=7):
    """The probe, the file and the number of runs the command line names, or `usage` and an
    exit when it names something else."""
    if len(sys.argv) not in (3, 4):
        sys.exit(usage)
    runs = int(sys.argv[3]) if len(sys.argv) == 4 else default_runs
    return sys.argv[1], sys.argv[2], runs
