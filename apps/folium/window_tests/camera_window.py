#!/usr/bin/env python3
"""Camera capture in the real window.

camera_window.py QUIRE OUT_DIR

Starts quire on photo.pdf: one 400 x 300 point page holding an 800 x 600 photo of a light sheet
with dark writing, in perspective on a dark noisy table, its corners known. "ocr.enhance_camera"
from the palette finds the sheet's corners and shows their handles on them; "Enhance page"
makes the page a scan, "Black and white" makes it again in two tones, a clockwise turn turns
it, "Done" leaves capture and Ctrl+S writes photo.pdf. qpdf checks the file and finds the
page turned by 90; pdfimages lists one grey picture with the sheet's aspect (3 %), whose
samples qpdf gives as only 0 and 255. The screenshots camera-corners.png, camera-enhanced.png
and camera-done.png go to OUT_DIR. Exits 0 when every check holds, 77 when xdotool, qpdf or
pdfimages is missing.

A second start opens the Comments panel beside the pages (--panel comments), which leaves the
enhanced page's bar less room than it takes in one row: its shortcuts and "Done" go on a
second row inside the pages' area, and "Done", clicked there with the real pointer, leaves
capture the same (camera-enhanced-panel.png, camera-done-panel.png).
"""

import json
import math
import os
import subprocess
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402

WIDTH, HEIGHT = 800, 600
PAPER = [(120, 60), (660, 90), (620, 540), (150, 520)]  # photo pixels, clockwise from top-left


def on_paper(x, y):
    signs = set()
    for i in range(4):
        (ax, ay), (bx, by) = PAPER[i], PAPER[(i + 1) % 4]
        cross = (bx - ax) * (y - ay) - (by - ay) * (x - ax)
        if cross:
            signs.add(cross > 0)
    return len(signs) < 2


def photo_pdf():
    rows = bytearray()
    state = 7
    for y in range(HEIGHT):
        for x in range(WIDTH):
            state = (state * 1664525 + 1013904223) & 0xFFFFFFFF
            noise = (state >> 24) % 41 - 20
            grey = 40 + noise
            if on_paper(x + 0.5, y + 0.5):
                ink = y % 40 < 6 and x % 9 < 6 and 220 < x < 560
                grey = 60 if ink else 226 + noise // 5
            rows += bytes((grey, grey, grey))
    picture = zlib.compress(bytes(rows), 6)
    image = b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB " \
            b"/BitsPerComponent 8 /Filter /FlateDecode /Length %d >>\nstream\n%s\nendstream" % (
                WIDTH, HEIGHT, len(picture), picture)
    return qw.one_page_pdf(qw.stream(b"q 400 0 0 300 0 0 cm /Im0 Do Q"), image,
                           page=b"/Contents 4 0 R /Resources << /XObject << /Im0 5 0 R >> >>", size=(400, 300))


def paper_aspect():
    def length(a, b):
        return math.hypot(a[0] - b[0], a[1] - b[1])
    w = max(length(PAPER[0], PAPER[1]), length(PAPER[3], PAPER[2]))
    h = max(length(PAPER[0], PAPER[3]), length(PAPER[1], PAPER[2]))
    return w / h


def handles_on_paper(q, page, shot):
    """Whether a white handle sits on each of the sheet's corners in a screenshot."""
    data, _, _ = q.screenshot(shot)
    _, _, rows = qw.png_pixels(data)
    x0, y0, x1, y1 = page["rect"]
    for px, py in PAPER:
        sx = int(round(x0 + px / WIDTH * (x1 - x0)))
        sy = int(round(y0 + py / HEIGHT * (y1 - y0)))
        pixel = rows[sy][sx * 4:sx * 4 + 3]
        if min(pixel) < 250:
            return False
    return True


def judge(pdf):
    check(qw.qpdf_checked(pdf), "qpdf --check passes on the saved file")
    listed = subprocess.run(["pdfimages", "-list", pdf], capture_output=True, text=True).stdout
    images = [line.split() for line in listed.splitlines()[2:] if line.split()]
    if not check(len(images) == 1, f"one picture on the page: {listed}"):
        return
    row = images[0]
    check(row[5] == "gray", f"the picture is grey: {row}")
    aspect = int(row[3]) / int(row[4])
    check(abs(aspect - paper_aspect()) <= 0.03 * paper_aspect(),
          f"the picture has the sheet's aspect: {aspect:.3f} against {paper_aspect():.3f}")
    samples = subprocess.run(["qpdf", f"--show-object={row[10]}", "--filtered-stream-data", pdf],
                             capture_output=True).stdout
    check(len(samples) == int(row[3]) * int(row[4]), f"the samples are the picture's: {len(samples)}")
    check(set(samples) <= {0, 255} and 0 in set(samples), f"the samples are only 0 and 255: {sorted(set(samples))[:8]}")
    shown = json.loads(subprocess.run(["qpdf", "--json", "--json-key=pages", pdf],
                                      capture_output=True, text=True).stdout)
    ref = shown["pages"][0]["object"].split()[0]
    page = subprocess.run(["qpdf", f"--show-object={ref}", pdf], capture_output=True, text=True).stdout
    check("/Rotate 90" in page, f"the page is turned by 90: {page}")


def capture(q, window, out_dir, tag=""):
    pdf = window.path("photo.pdf")
    page = qw.drawn_page(q)
    if not page:
        return
    steps = qw.undo_steps(q)
    qw.from_palette(q, qw.focused(window), "ocr.enhance_camera")
    if not check(wait_until("camera capture starts", 10,
                            lambda: q.call("ui.state")["quick_tool"] == "enhance-camera"),
                 "the palette's command starts camera capture"):
        return
    shot = os.path.join(out_dir, "camera-corners.png")
    check(wait_until("the handles sit on the sheet's corners", 30, lambda: handles_on_paper(q, page, shot)),
          "the corners found are shown on the sheet's corners")
    if not qw.click_widget(q, window, "Button", "Enhance page"):
        return
    if not check(wait_until("the page is enhanced", 60, lambda: qw.undo_steps(q) == steps + 1),
                 f"\"Enhance page\" makes one undo step ({q.call('ui.state').get('notice')})"):
        q.screenshot(os.path.join(out_dir, "camera-not-enhanced.png"))
        return
    qw.steady_shot(q, out_dir, f"camera-enhanced{tag}.png")
    qw.click_widget(q, window, "Button", "Black and white")
    check(wait_until("the page is made again in black and white", 60,
                     lambda: qw.undo_steps(q) == steps + 1 and not q.call("ui.state").get("notice")),
          "\"Black and white\" replaces the enhancement")
    qw.click_widget(q, window, "Button", "Rotate clockwise")
    check(wait_until("the page is turned", 20, lambda: qw.undo_steps(q) == steps + 2),
          "the clockwise turn is one more undo step")
    qw.click_widget(q, window, "Button", "Done")
    check(wait_until("capture ends", 10, lambda: q.call("ui.state")["quick_tool"] != "enhance-camera"),
          "\"Done\" leaves camera capture")
    qw.steady_shot(q, out_dir, f"camera-done{tag}.png")
    if qw.ctrl_s(q, qw.focused(window), pdf):
        judge(pdf)


def capture_beside_panel(q, window, out_dir):
    capture(q, window, out_dir, "-panel")


def main():
    return qw.documents_in_turn(
        qw.Run("photo.pdf", photo_pdf(), capture),
        qw.Run("photo.pdf", photo_pdf(), capture_beside_panel, args=("--panel", "comments")),
        tools=("xdotool", "qpdf", "pdfimages"))


if __name__ == "__main__":
    sys.exit(main())
