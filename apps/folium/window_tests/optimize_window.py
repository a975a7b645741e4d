#!/usr/bin/env python3
"""Reducing the file size of a document in the real window.

optimize_window.py QUIRE OUT_DIR

Starts quire on photo.pdf, one page showing a 600 x 600 picture stored without compression
and drawn an inch and a half wide (400 ppi). "optimize.reduce" runs the one-step preset: the
save question is answered by a stand-in zenity with photo-small.pdf, and the notice then
reads "Saved …: … → … (…% smaller)". The copy passes `qpdf --check`, is smaller than
photo.pdf, and photo.pdf itself and its tab are left unchanged. Screenshot optimize-saved.png
goes to OUT_DIR. Exits 0 when every check holds, 77 without qpdf.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402

SIDE = 600


def photo_pdf():
    pixels = bytearray()
    for y in range(SIDE):
        for x in range(SIDE):
            pixels += bytes(((x * 255) // SIDE, (y * 255) // SIDE, ((x ^ y) & 0xFF)))
    return qw.pdf_file([
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        b"/Resources << /XObject << /Im1 5 0 R >> >> >>",
        qw.stream(b"q 108 0 0 108 100 600 cm /Im1 Do Q"),
        qw.stream(bytes(pixels), b"/Type /XObject /Subtype /Image /Width %d /Height %d "
                  b"/ColorSpace /DeviceRGB /BitsPerComponent 8 " % (SIDE, SIDE)),
    ])


def reduce(q, window, out_dir, picker):
    pdf = window.path("photo.pdf")
    copy = os.path.join(window.work, "photo-small.pdf")
    with open(pdf, "rb") as f:
        original = f.read()
    picker.answer(copy)
    qw.run_command(q, "optimize.reduce")
    saved = wait_until("the copy is saved", 120,
                       lambda: (n := q.call("ui.state")["notice"]) and n.startswith("Saved ") and n)
    if not check(bool(saved), "the notice says the smaller copy was saved"):
        return
    check(saved.endswith("% smaller)") and "photo-small.pdf" in saved, f"the notice reports the sizes: {saved}")
    qw.steady(q)
    q.screenshot(os.path.join(out_dir, "optimize-saved.png"))
    if check(os.path.exists(copy), "photo-small.pdf is written"):
        qw.qpdf_checked(copy)
        check(os.path.getsize(copy) < len(original),
              f"the copy is smaller: {os.path.getsize(copy)} < {len(original)}")
    with open(pdf, "rb") as f:
        check(f.read() == original, "photo.pdf itself is unchanged")
    check(not q.call("ui.state")["documents"][0]["dirty"], "the open tab is unchanged")


def main():
    if qw.missing("qpdf"):
        return 77
    quire, out_dir = qw.arguments()
    work, programs, picker = qw.picker_folder("quire-optimize-")
    body = qw.when_open("photo.pdf", lambda q, w: reduce(q, w, out_dir, picker))
    qw.session(quire, {"photo.pdf": photo_pdf()}, body, folder=work, programs=programs)
    print("failures:", len(qw.failures))
    return qw.outcome(work)


if __name__ == "__main__":
    sys.exit(main())
