#!/usr/bin/env python3
"""Times the capture probe's recognition of a 300-dpi A4 page beside tesseract's own command.

    bench/ocr_timing.py PROBE MODELS [--runs N] [--pin CPUS]

PROBE is the release build's quire_capture_probe, MODELS the folder holding its two model
files (the build's models folder). The page is a text page drawn by mutool at 300 dpi. Each
run starts our process and tesseract's in turn (A B A B ...) on the same picture, with the
same language data and the same alphabet, RUNS times after one warm-up pair, and prints the
medians of wall time, processor time and peak resident memory of each side and the median of
the paired wall ratios (ours / tesseract's). --pin runs both sides on those processors.

Two rows: the probe reading the PNG itself (ocr-image), and the probe recognising the PDF
page as the program does (ocr-pdf: the page rendered at 300 dpi and handed to the engine,
the words added and the file written), each beside the command reading the PNG.

Both sides recognise on one thread: the engine limits its OpenMP threads to one (they spin
while they wait, and several recognitions at once would share the processors), so tesseract
runs under the same OMP_THREAD_LIMIT=1. Without it, the command's threads spin against
each other on a pinned or busy machine and its time says more about the machine's load than
about the recognition.
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from whole_process import paired, paired_command_line  # noqa: E402

# The characters the engine may give: space, digits, ASCII punctuation, the euro sign,
# capitals, small letters.
ALPHABET = (" 0123456789!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~\u20ac"
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")

LINES = [
    "Invoice number 2291 issued on 14 March 2026 to Harbour Supplies Ltd.",
    "The total amount of 1,250.00 euros is due within thirty days of this date.",
    "Please quote the invoice number with every payment you make to us.",
    "Questions about this invoice go to accounts at the address given above.",
]


def a4_page(scratch):
    """A text page of A4 (forty lines) drawn at 300 dpi: the PNG's path."""
    content = "BT /F1 12 Tf 56 780 Td 18 TL"
    for i in range(40):
        content += " (%s) '" % LINES[i % len(LINES)]
    content += " ET"
    objects = [
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    ]
    out = "%PDF-1.7\n"
    offsets = []
    for i, body in enumerate(objects):
        offsets.append(len(out))
        out += "%d 0 obj\n%s\nendobj\n" % (i + 1, body)
    xref = len(out)
    out += "xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += "".join("%010d 00000 n \n" % o for o in offsets)
    out += "trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    pdf = os.path.join(scratch, "page.pdf")
    with open(pdf, "w", encoding="latin-1") as f:
        f.write(out)
    png = os.path.join(scratch, "page.png")
    subprocess.run(["mutool", "draw", "-q", "-r", "300", "-o", png, pdf], check=True,
                   stderr=subprocess.DEVNULL)
    return png


def main():
    args, cpus = paired_command_line(__doc__, "models")
    with tempfile.TemporaryDirectory(prefix="quire-bench-") as scratch:
        png = a4_page(scratch)
        pdf = os.path.join(scratch, "page.pdf")
        out = os.path.join(scratch, "recognised.pdf")
        peer = ["env", "OMP_THREAD_LIMIT=1", "tesseract", png, "-", "--tessdata-dir", args.models, "-l",
                "text-recognition+text-detection", "--oem", "1", "--psm", "3",
                "-c", "tessedit_char_whitelist=" + ALPHABET]
        print("| what | ours wall / cpu / peak | tesseract wall / cpu / peak | ratio (wall, paired) |")
        print("|---|---|---|---|")
        rows = [("ocr-image A4 300 dpi", [args.probe, "ocr-image", png]),
                ("ocr-pdf A4 300 dpi", [args.probe, "ocr-pdf", pdf, out, "300", "--include-text-pages"])]
        for what, ours in rows:
            a, b, ratio = paired(ours, peer, cpus, args.runs)
            print("| %s | %.0f ms / %.0f ms / %.1f MiB | %.0f ms / %.0f ms / %.1f MiB | %.2f× |" % (
                (what,) + a + b + (ratio,)))


if __name__ == "__main__":
    main()
