#!/usr/bin/env python3
"""Times the program's own open, edit and text reading beside the peer tools, as whole processes.

    bench/whole_process.py PROBE FIXTURES [--runs N] [--pin CPUS] [--only NAME]

PROBE is the release build's quire_probe, FIXTURES the folder bench/make_fixtures.py wrote. Our
side reads the file as the window reads it (into mapped storage), opens it through the session
as the window does, and exits once it has printed without tearing the session down: the reads
still running end with the process, as they end with a window closed at once. Each row starts
our process and the peer's in turn (A B A B ...) on the same file, RUNS times after one warm-up
pair, and prints the medians of wall time, processor time and peak resident memory of each side
and the median of the paired wall ratios (ours / peer's): pairing keeps the ratio fair while the
machine's speed drifts. --pin runs both sides on those processors (e.g. 0,1).
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

# Two rectangle comments, on the first and on the last page (or both on the first, with a
# third argument), and an incremental save: the same edits as `quire_probe comment` (and
# `quire_probe comment-first`).
MUTOOL_COMMENTS = """var doc = new PDFDocument(scriptArgs[0]);
var n = doc.countPages();
var pages = scriptArgs.length > 2 ? [0, 0] : [0, n - 1];
for (var i = 0; i < pages.length; ++i) {
  var page = doc.loadPage(pages[i]);
  var a = page.createAnnotation("Square");
  a.setRect([100, 100, 200, 200]);
  a.setContents("box");
  a.update();
}
doc.save(scriptArgs[1], "incremental");
print(n);
"""


def rows(probe, fixtures, scratch):
    script = os.path.join(scratch, "comments.js")
    with open(script, "w") as f:
        f.write(MUTOOL_COMMENTS)
    ours_out, peer_out = os.path.join(scratch, "ours.pdf"), os.path.join(scratch, "peer.pdf")
    out = []
    for pages in (5000, 50000):
        for kind in ("objstm", "classic"):
            path = os.path.join(fixtures, "p%d_%s.pdf" % (pages, kind))
            out.append(("pages p%d %s" % (pages, kind), [probe, "pages", path],
                        ["qpdf", "--show-npages", path]))
        path = os.path.join(fixtures, "p%d_objstm.pdf" % pages)
        out.append(("session open p%d objstm" % pages, [probe, "session-pages", path],
                    ["qpdf", "--show-npages", path]))
        out.append(("comments p%d objstm" % pages, [probe, "comment", path, ours_out],
                    ["mutool", "run", script, path, peer_out]))
        out.append(("comments on page 1 p%d objstm" % pages,
                    [probe, "comment-first", path, ours_out],
                    ["mutool", "run", script, path, peer_out, "first"]))
    for kind in ("raw", "objstm"):
        path = os.path.join(fixtures, "p5000_%s.pdf" % kind)
        out.append(("full rewrite p5000 %s" % kind, [probe, "rewrite", path, ours_out],
                    ["qpdf", "--object-streams=generate", path, peer_out]))
    for name in ("text200.pdf", "text1000.pdf"):
        path = os.path.join(fixtures, name)
        out.append(("text " + name, [probe, "text", path], ["pdftotext", path, "-"]))
    # Drawing a paper's pages at 150 dpi with the pictures written, beside mutool writing the
    # same PAM images: its first 14 pages, where Debian's shared-mime-info gives the paper.
    paper = "/usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf"
    if os.path.exists(paper):
        pages14 = os.path.join(scratch, "paper14.pdf")
        subprocess.run(["qpdf", "--empty", "--pages", paper, "1-14", "--", pages14], check=True)
        pictures = os.path.join(scratch, "pages.pam")
        out.append(("render 14 pages 150 dpi", [probe, "render", pages14, "150", pictures],
                    ["mutool", "draw", "-F", "pam", "-r", "150", "-o", pictures, pages14]))
    scanned = os.path.join(fixtures, "scanned.pdf")
    if os.path.exists(scanned):
        out.append(("pages scanned 1 GB", [probe, "pages", scanned],
                    ["qpdf", "--show-npages", scanned]))
    return out


def run_once(command, cpus):
    """Wall seconds, processor seconds and peak resident KiB of one run."""
    def pin():
        if cpus:
            os.sched_setaffinity(0, cpus)

    started = time.monotonic()
    child = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE, preexec_fn=pin)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.monotonic() - started
    child.returncode = os.waitstatus_to_exitcode(status)
    error = child.stderr.read().decode(errors="replace")
    child.stderr.close()
    if child.returncode != 0:
        sys.exit("%s failed (%d): %s" % (" ".join(command), child.returncode, error))
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def paired(ours, peer, cpus, runs):
    """Both commands run once to warm up, then `runs` times each, taking turns: the medians
    (wall ms, processor ms, peak MiB) of ours and of the peer, and the median of the paired
    wall ratios."""
    run_once(ours, cpus)
    run_once(peer, cpus)
    a, b = [], []
    for _ in range(runs):
        a.append(run_once(ours, cpus))
        b.append(run_once(peer, cpus))

    def medians(side):
        return (statistics.median(r[0] for r in side) * 1e3,
                statistics.median(r[1] for r in side) * 1e3,
                statistics.median(r[2] for r in side) / 1024)

    return medians(a), medians(b), statistics.median(x[0] / y[0] for x, y in zip(a, b))


def paired_command_line(description, second, *options):
    """The command line of a paired timing, `description` its help: the probe, the folder
    named `second`, --runs N (default 11), --pin CPUS and each of `options` (a text, empty
    by default). The arguments and the set of processors to pin to (empty: none)."""
    parser = argparse.ArgumentParser(description=description,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("probe")
    parser.add_argument(second)
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--pin", default="")
    for option in options:
        parser.add_argument(option, default="")
    args = parser.parse_args()
    return args, {int(c) for c in args.pin.split(",") if c}


def main():
    args, cpus = paired_command_line(__doc__, "fixtures", "--only")
    print("| what | ours wall / cpu / peak | peer wall / cpu / peak | ratio (wall, paired) |")
    print("|---|---|---|---|")
    with tempfile.TemporaryDirectory(prefix="quire-bench-") as scratch:
        for name, ours, peer in rows(args.probe, args.fixtures, scratch):
            if args.only and args.only not in name:
                continue
            a, b, ratio = paired(ours, peer, cpus, args.runs)
            print("| %s | %.0f ms / %.0f ms / %.1f MiB | %s %.0f ms / %.0f ms / %.1f MiB | %.2f× |" % (
                (name,) + a + (peer[0],) + b + (ratio,)), flush=True)


if __name__ == "__main__":
    main()
