#!/usr/bin/env python3
"""Writes the documents that the whole-process timings in docs/performance.md use.

    bench/make_fixtures.py DIR

DIR gets, from one generator and qpdf (Debian's package):
  p5000_raw.pdf      5,000 pages, each one line of text, a flat page tree, no compression
  p5000_objstm.pdf   the same through `qpdf --object-streams=generate`
  p5000_classic.pdf  the same through `qpdf --object-streams=disable` (classic xref table)
  text200.pdf        200 pages of text in two columns of 60 lines (uncompressed)
  text1000.pdf       the same with 1,000 pages
  dense.pdf          one page of 120 lines of 14 words, each word a text object of its own
                     (about 10,000 operators), for the text model's timings
"""

import os
import subprocess
import sys

FONT = b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"
COURIER = b"<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>"


def one_line(page):
    return b"BT /F1 12 Tf 72 720 Td (Page %d) Tj ET" % page


def two_columns(page):
    out = [b"BT /F1 9 Tf 11 TL"]
    for x in (40, 320):
        out.append(b"1 0 0 1 %d 750 Tm" % x)
        for line in range(60):
            out.append(b"(Line %d of page %d, full of words that wrap in columns.) '" % (line, page))
    out.append(b"ET")
    return b" ".join(out)


WORDS = [b"alpha", b"beta", b"gamma", b"delta", b"epsilon", b"zeta", b"eta",
         b"theta", b"iota", b"kappa", b"lambda", b"mu", b"nu", b"xi"]


def dense(page):
    """Each word its own text object with its font, colour and place: six operators a word,
    in Courier (3.6 points a character at 6 points) one space apart."""
    out = []
    for line in range(120):
        x = 36.0
        for word in WORDS:
            out.append(b"BT /F1 6 Tf 0 g %.2f %.2f Td (%s) Tj ET" % (x, 760 - 6 * line, word))
            x += 3.6 * (len(word) + 1)
    return b"\n".join(out)


def write_pdf(path, pages, content, font=FONT):
    """A catalog (1), a flat page tree (2), one font (3), then a page and its content each."""
    objects = {1: b"<< /Type /Catalog /Pages 2 0 R >>", 3: font}
    kids = []
    for i in range(pages):
        page_num, content_num = 4 + 2 * i, 5 + 2 * i
        kids.append(b"%d 0 R" % page_num)
        objects[page_num] = (
            b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
            b"/Resources << /Font << /F1 3 0 R >> >> /Contents %d 0 R >>" % content_num
        )
        data = content(i + 1)
        objects[content_num] = b"<< /Length %d >>\nstream\n%s\nendstream" % (len(data), data)
    objects[2] = b"<< /Type /Pages /Kids [%s] /Count %d >>" % (b" ".join(kids), pages)

    out = bytearray(b"%PDF-1.7\n")
    offsets = {}
    for num in sorted(objects):
        offsets[num] = len(out)
        out += b"%d 0 obj\n%s\nendobj\n" % (num, objects[num])
    xref = len(out)
    count = max(objects) + 1
    out += b"xref\n0 %d\n0000000000 65535 f \n" % count
    for num in range(1, count):
        out += b"%010d 00000 n \n" % offsets[num]
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (count, xref)
    with open(path, "wb") as f:
        f.write(out)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    raw = os.path.join(folder, "p5000_raw.pdf")
    write_pdf(raw, 5000, one_line)
    for mode, name in (("generate", "p5000_objstm.pdf"), ("disable", "p5000_classic.pdf")):
        subprocess.run(["qpdf", "--object-streams=" + mode, raw, os.path.join(folder, name)],
                       check=True)
    write_pdf(os.path.join(folder, "text200.pdf"), 200, two_columns)
    write_pdf(os.path.join(folder, "text1000.pdf"), 1000, two_columns)
    write_pdf(os.path.join(folder, "dense.pdf"), 1, dense, COURIER)


if __name__ == "__main__":
    main()
