#!/usr/bin/env python3
"""Writes the documents that the whole-process timings in docs/performance.md use.

    bench/make_fixtures.py [--scanned] DIR

DIR gets, from one generator and qpdf (Debian's package):
  p5000_raw.pdf      5,000 pages, each one line of text, a flat page tree, no compression
  p5000_objstm.pdf   the same through `qpdf --object-streams=generate`
  p5000_classic.pdf  the same through `qpdf --object-streams=disable` (classic xref table)
  p50000_raw.pdf, p50000_objstm.pdf, p50000_classic.pdf   the same three with 50,000 pages
  text100.pdf        100 pages of text in two columns of 60 lines (uncompressed)
  text200.pdf        the same with 200 pages
  text1000.pdf       the same with 1,000 pages
  images200.pdf      200 pages, each drawing one 1,600 x 1,600 RGB picture (smooth shapes
                     with a little grain, Flate-encoded, different on every page) at 4 x 4
                     inches: 400 ppi, for the optimiser against qpdf
and, with --scanned (about 1 GB of disk):
  scanned.pdf        1,000 pages, each one full-page grey image of 1 MB (2,480 x 420 samples,
                     stored without compression, as a scanner's raw output may be)
  dense.pdf          one page of 120 lines of 14 words, each word a text object of its own
                     (about 10,000 operators), for the text model's timings
  form50000.pdf      50,000 pages of one line each with a text field on every page, its
                     value set and no appearance (the viewer draws the appearances), in the
                     form's Helvetica
  compare50_old.pdf  50 pages of two columns of text, the older of two versions
  compare50_new.pdf  the newer: a word changed on pages 7, 23 and 41, and a grey box drawn
                     on page 30 (the comparison of the two against pdftotext both + diff)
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


def write_objects(path, objects):
    """Objects by number, written in order with a classic cross-reference table; catalog 1."""
    offsets = {}
    at = 0
    with open(path, "wb") as f:

        def put(data):
            nonlocal at
            f.write(data)
            at += len(data)

        put(b"%PDF-1.7\n")
        for num in sorted(objects):
            offsets[num] = at
            put(b"%d 0 obj\n" % num)
            for part in objects[num]() if callable(objects[num]) else (objects[num],):
                put(part)
            put(b"\nendobj\n")
        xref = at
        count = max(objects) + 1
        put(b"xref\n0 %d\n0000000000 65535 f \n" % count)
        put(b"".join(b"%010d 00000 n \n" % offsets[num] for num in range(1, count)))
        put(b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (count, xref))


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
    write_objects(path, objects)


def write_form(path, pages):
    """A catalog (1) with a form listing one text field a page, a flat page tree (2), the
    form's font (3), then a page, its content and its field's widget each."""
    objects = {3: FONT}
    kids, fields = [], []
    for i in range(pages):
        page_num, content_num, widget_num = 4 + 3 * i, 5 + 3 * i, 6 + 3 * i
        kids.append(b"%d 0 R" % page_num)
        fields.append(b"%d 0 R" % widget_num)
        objects[page_num] = (
            b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
            b"/Resources << /Font << /F1 3 0 R >> >> /Contents %d 0 R /Annots [%d 0 R] >>"
            % (content_num, widget_num)
        )
        data = one_line(i + 1)
        objects[content_num] = b"<< /Length %d >>\nstream\n%s\nendstream" % (len(data), data)
        objects[widget_num] = (
            b"<< /Type /Annot /Subtype /Widget /FT /Tx /T (f%d) /V (value %d) "
            b"/DA (/Helv 10 Tf 0 g) /Rect [72 600 300 620] /P %d 0 R >>" % (i, i, page_num)
        )
    objects[1] = (b"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [%s] "
                  b"/DR << /Font << /Helv 3 0 R >> >> >> >>" % b" ".join(fields))
    objects[2] = b"<< /Type /Pages /Kids [%s] /Count %d >>" % (b" ".join(kids), pages)
    write_objects(path, objects)


def image_page_objects(pages, placement, image_of):
    """A catalog (1), a flat page tree (2), then a page, its content and its picture each:
    the content draws the picture /Im0 by the matrix `placement`, and `image_of(i)` gives
    page i's picture (a function yielding its parts)."""
    objects = {1: b"<< /Type /Catalog /Pages 2 0 R >>"}
    kids = []
    for i in range(pages):
        page_num, content_num, image_num = 3 + 3 * i, 4 + 3 * i, 5 + 3 * i
        kids.append(b"%d 0 R" % page_num)
        objects[page_num] = (
            b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
            b"/Resources << /XObject << /Im0 %d 0 R >> >> /Contents %d 0 R >>"
            % (image_num, content_num)
        )
        data = b"q %s cm /Im0 Do Q" % placement
        objects[content_num] = b"<< /Length %d >>\nstream\n%s\nendstream" % (len(data), data)
        objects[image_num] = image_of(i)
    objects[2] = b"<< /Type /Pages /Kids [%s] /Count %d >>" % (b" ".join(kids), pages)
    return objects


def write_scanned(path, pages):
    """Pages of one grey image each, its samples a ramp that no two rows share."""
    width, height = 2480, 420

    def image(seed):
        yield (b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace "
               b"/DeviceGray /BitsPerComponent 8 /Length %d >>\nstream\n"
               % (width, height, width * height))
        for row in range(height):
            start = (seed * 7 + row) % 256
            yield bytes((start + x) % 256 for x in range(256)) * (width // 256) + bytes(
                (start + x) % 256 for x in range(width % 256))
        yield b"\nendstream"

    write_objects(path, image_page_objects(pages, b"612 0 0 792 0 0",
                                           lambda i: lambda: image(i)))


def write_images(path, pages):
    """Pages of one picture each (`image_page_objects`): one picture is computed, and each
    page's is that one shifted by whole rows and columns."""
    import math
    import random
    import zlib

    side = 1600
    rng = random.Random(7)
    wave = [math.sin(x / 150.0) for x in range(side * 2)]
    rows = []
    for y in range(side):
        fall = math.cos(y / 110.0)
        grain = rng.randbytes(side * 3)
        rows.append(bytes(
            max(0, min(255, int(128 + 90 * wave[x + c * 50] * fall) + (grain[3 * x + c] & 3)))
            for x in range(side) for c in range(3)))

    def image(page):
        shift = 3 * ((13 * page) % side)
        pixels = b"".join(rows[(y + 7 * page) % side][shift:] + rows[(y + 7 * page) % side][:shift]
                          for y in range(side))
        packed = zlib.compress(pixels, 6)
        yield (b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB "
               b"/BitsPerComponent 8 /Filter /FlateDecode /Length %d >>\nstream\n"
               % (side, side, len(packed)))
        yield packed
        yield b"\nendstream"

    write_objects(path, image_page_objects(pages, b"288 0 0 288 72 400",
                                           lambda i: lambda: image(i)))


# The pages of the newer version whose words differ, and the one that gains a box.
CHANGED_WORDS = (7, 23, 41)
BOXED = 30


def version_page(newer):
    """Two columns of 60 lines, each line named by a word of its own (as real text has words
    that occur once, by which a diff finds its place)."""
    def content(page):
        out = [b"BT /F1 9 Tf 11 TL"]
        for column, x in enumerate((40, 320)):
            out.append(b"1 0 0 1 %d 750 Tm" % x)
            for line in range(60):
                edited = newer and page in CHANGED_WORDS and line == 20
                out.append(b"(Line p%dc%dl%d is %s of words that wrap.) '"
                           % (page, column + 1, line, b"empty" if edited else b"full"))
        out.append(b"ET")
        if newer and page == BOXED:
            out.append(b"0.5 g 400 100 80 60 re f")
        return b" ".join(out)
    return content


def main():
    args = sys.argv[1:]
    scanned = "--scanned" in args
    args = [a for a in args if a != "--scanned"]
    if len(args) != 1:
        sys.exit(__doc__)
    folder = args[0]
    os.makedirs(folder, exist_ok=True)
    for pages in (5000, 50000):
        raw = os.path.join(folder, "p%d_raw.pdf" % pages)
        write_pdf(raw, pages, one_line)
        for mode, kind in (("generate", "objstm"), ("disable", "classic")):
            subprocess.run(["qpdf", "--object-streams=" + mode, raw,
                            os.path.join(folder, "p%d_%s.pdf" % (pages, kind))], check=True)
    write_pdf(os.path.join(folder, "text100.pdf"), 100, two_columns)
    write_pdf(os.path.join(folder, "text200.pdf"), 200, two_columns)
    write_pdf(os.path.join(folder, "text1000.pdf"), 1000, two_columns)
    if scanned:
        write_scanned(os.path.join(folder, "scanned.pdf"), 1000)
    write_pdf(os.path.join(folder, "dense.pdf"), 1, dense, COURIER)
    write_form(os.path.join(folder, "form50000.pdf"), 50000)
    write_images(os.path.join(folder, "images200.pdf"), 200)
    write_pdf(os.path.join(folder, "compare50_old.pdf"), 50, version_page(False))
    write_pdf(os.path.join(folder, "compare50_new.pdf"), 50, version_page(True))


if __name__ == "__main__":
    main()
