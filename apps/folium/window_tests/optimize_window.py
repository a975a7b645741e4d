#!/usr/bin/env python3
"""Reducing the file size of a document in the real window.

optimize_window.py QUIRE OUT_DIR

Starts quire on photo.pdf, one page showing a 600 x 600 picture stored without compression
and drawn an inch and a half wide (400 ppi). "optimize.reduce" runs the one-step preset: the
save question is answered by a stand-in zenity with photo-small.pdf, and the notice then
reads "Saved …: … → … (…% smaller)". The copy passes `qpdf --check`, is smaller than
photo.pdf, and photo.pdf itself and its tab are left unchanged. "optimize.advanced" then shows
"PDF Optimizer" with its four tabs; "Audit space usage…" shows "Space Audit" with an "Images"
row and "Total", and its "OK" returns to the optimizer; the optimizer's "OK" makes a copy
photo-optimized.pdf that qpdf accepts. Screenshots optimize-saved.png, optimize-dialog.png,
optimize-objects.png, optimize-cleanup.png,
optimize-audit.png and optimize-progress.png (when the run is still going) go to OUT_DIR.
Exits 0 when every check holds, 77 without qpdf.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until, widget  # noqa: E402

SIDE = 600


def photo_pdf():
    pixels = bytearray()
    for y in range(SIDE):
        for x in range(SIDE):
            pixels += bytes(((x * 255) // SIDE, (y * 255) // SIDE, ((x ^ y) & 0xFF)))
    return qw.one_page_pdf(
        qw.stream(b"q 108 0 0 108 100 600 cm /Im1 Do Q"),
        qw.stream(bytes(pixels), b"/Type /XObject /Subtype /Image /Width %d /Height %d "
                  b"/ColorSpace /DeviceRGB /BitsPerComponent 8 " % (SIDE, SIDE)),
        page=b"/Contents 4 0 R /Resources << /XObject << /Im1 5 0 R >> >>")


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
    qw.steady_shot(q, out_dir, "optimize-saved.png")
    if check(os.path.exists(copy), "photo-small.pdf is written"):
        qw.qpdf_checked(copy)
        check(os.path.getsize(copy) < len(original),
              f"the copy is smaller: {os.path.getsize(copy)} < {len(original)}")
    with open(pdf, "rb") as f:
        check(f.read() == original, "photo.pdf itself is unchanged")
    check(not q.call("ui.state")["documents"][0]["dirty"], "the open tab is unchanged")


def advanced(q, window, out_dir, picker):
    qw.run_command(q, "optimize.advanced")
    if not qw.dialog_shows(q, "Optimize", "\"optimize.advanced\" opens the PDF Optimizer"):
        return
    check(wait_until("its title", 10, lambda: widget(q, "Label", "PDF Optimizer")), "it is titled PDF Optimizer")
    for tab in ("Images", "Discard Objects", "Discard User Data", "Clean Up"):
        check(widget(q, "Tab", tab) is not None, f"it has the tab {tab}")
    check(widget(q, "Label", "Color Images") is not None, "the Images tab shows the colour image row")
    qw.steady_shot(q, out_dir, "optimize-dialog.png")
    for tab, shot in (("Discard Objects", "optimize-objects.png"), ("Clean Up", "optimize-cleanup.png")):
        qw.click_widget(q, window, "Tab", tab)
        check(wait_until(f"the {tab} tab", 10, lambda: (w := widget(q, "Tab", tab)) and w.get("selected")),
              f"the tab {tab} is chosen")
        qw.steady(q)
        q.screenshot(os.path.join(out_dir, shot))
    check(widget(q, "CheckBox", "Compress document structure (object streams)") is not None,
          "Clean Up lists the structure compression that always happens")
    qw.click_widget(q, window, "Button", "Audit space usage…")
    if not qw.dialog_shows(q, "AuditSpace", "\"Audit space usage…\" opens the Space Audit"):
        return
    check(wait_until("the audit's rows", 10, lambda: widget(q, "Label", "Total")), "the audit has its Total row")
    check(widget(q, "Label", "Space Audit") is not None, "it is titled Space Audit")
    check(widget(q, "Label", "Images") is not None, "the picture takes an Images row")
    check(widget(q, "Label", "100.00%") is not None, "the total is 100.00%")
    qw.steady_shot(q, out_dir, "optimize-audit.png")
    qw.click_widget(q, window, "Button", "OK")
    if not qw.dialog_shows(q, "Optimize", "the audit's OK returns to the PDF Optimizer"):
        return
    copy = os.path.join(window.work, "photo-optimized.pdf")
    picker.answer(copy)
    qw.click_widget(q, window, "Button", "OK")
    check(wait_until("the optimizer closes", 20, lambda: not q.call("ui.state").get("dialog")),
          "the optimizer's OK closes it")
    if (n := q.call("ui.state").get("notice")) and n.startswith("Optimizing"):
        q.screenshot(os.path.join(out_dir, "optimize-progress.png"))
    saved = wait_until("the dialog's copy is saved", 120,
                       lambda: (n := q.call("ui.state")["notice"]) and "photo-optimized.pdf" in n and n)
    if check(bool(saved) and saved.startswith("Saved "), f"the dialog's run saves its copy: {saved}"):
        if check(os.path.exists(copy), "photo-optimized.pdf is written"):
            qw.qpdf_checked(copy)
    check(not q.call("ui.state")["documents"][0]["dirty"], "the open tab is still unchanged")


def main():
    return qw.with_picker("quire-optimize-", lambda work, picker: [
        qw.Run("photo.pdf", photo_pdf(), lambda q, w, out_dir: reduce(q, w, out_dir, picker),
               lambda q, w, out_dir: advanced(q, w, out_dir, picker))], tools=("qpdf",))


if __name__ == "__main__":
    sys.exit(main())
