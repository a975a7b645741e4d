#!/usr/bin/env python3
"""A picture and a photo of a signature taken into the signature pad of the real window, and
the picture signature previewed live while it is dragged on the page.

pad_pictures_window.py QUIRE OUT_DIR

Starts quire on an empty box.pdf with a stand-in zenity. "sign.fill.signature.change" opens the
pad; on its Image tab "Browse…" asks for an "Image" (png, jpg, jpeg) and is answered with a PNG
of black ink on white; Apply is enabled and closes the pad, and a click of the real pointer on
the page places the signature, and Ctrl+S writes it. Then the stamp is dragged with the real
pointer and screenshots are taken while the button is held: the picture follows the pointer
(dark pixels near the pointer, none left at the old place); the move is saved too, and a drag
of the stamp's top right corner to the right grows it in proportion. qpdf --json
shows a Stamp whose appearance draws an image with an /SMask (the white made transparent) and
mutool draw shows the ink at the stamp's place, the picture's paper see-through. Last, the pad's Scan tab asks for a
"Photo" and is answered with a JPEG photo of a signature on paper: the pad proposes a frame and
enables Apply once the final scan is in. Screenshots pad-pictures-image.png,
pad-pictures-placed.png, pad-pictures-drag-1.png, pad-pictures-drag-2.png and
pad-pictures-scan.png go to OUT_DIR. Exits 0 when every check holds, 77 when xdotool, qpdf,
pdftoppm or mutool is missing.
"""

import json
import os
import struct
import subprocess
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, first_page, page_mapper, wait_until, widget  # noqa: E402


def ink_png(width=240, height=80):
    """Black handwriting-like strokes on white paper."""
    rows = []
    for y in range(height):
        row = bytearray(b"\xff" * (width * 3))
        for x in range(width):
            # A zigzag band through the middle, seven pixels thick.
            zig = height // 2 + ((x // 20) % 2 * 2 - 1) * ((x % 20) * 3 - 30)
            if abs(y - zig) <= 3 and 10 <= x < width - 10:
                row[3 * x:3 * x + 3] = b"\x00\x00\x00"
        rows.append(b"\x00" + bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(b"".join(rows))) + chunk(b"IEND", b""))


def photo_jpeg(work):
    """A photo of a signature on slightly grey paper, as pdftoppm draws it into a JPEG."""
    strokes = b" ".join(b"%d %d m %d %d l" % (150 + 30 * i, 380 + 40 * (i % 2), 180 + 30 * i, 380 + 40 * ((i + 1) % 2))
                        for i in range(10))
    pdf = os.path.join(work, "photo.pdf")
    with open(pdf, "wb") as f:
        f.write(qw.pages_pdf([b"0.93 g 0 0 612 792 re f 0.1 0.15 0.5 RG 6 w 1 J " + strokes + b" S"]))
    subprocess.run(["pdftoppm", "-jpeg", "-r", "40", "-singlefile", pdf, os.path.join(work, "photo")],
                   capture_output=True, timeout=60)
    return os.path.join(work, "photo.jpg")


def pad_button(q, label):
    heading = next((w for w in q.call("ui.inspect", {"limit": 500})["widgets"]
                    if w["role"] == "Label" and w.get("label", "").startswith(("Create ", "Change "))), None)
    if heading is None:
        return None
    for w in q.call("ui.inspect", {"query": label, "limit": 500})["widgets"]:
        if w.get("label") == label and w["role"] == "Button" and w["rect"][1] > heading["rect"][1]:
            return w
    return None


def open_pad(q):
    qw.run_command(q, "sign.fill.signature.change")
    return check(wait_until("the pad opens", 20, lambda: widget(q, "Label", "Create signature")
                            or widget(q, "Label", "Change signature")), "the signature pad opens")


def press(q, label):
    button = wait_until(f"{label} shows", 10, lambda: pad_button(q, label))
    if check(button, f"the pad shows {label}"):
        q.call("ui.click", {"id": button["id"]})
    return button


def apply_enabled(q):
    apply = pad_button(q, "Apply")
    return apply if apply and apply["enabled"] else None


def image_tab(q, out_dir, picker, png):
    if not open_pad(q) or not press(q, "Image"):
        return False
    picker.answer(png)
    if not press(q, "Browse\u2026"):
        return False
    if not check(wait_until("the picture is taken", 20, lambda: apply_enabled(q)),
                 "the chosen picture enables Apply"):
        return False
    asked = picker.asked()
    check("Image" in asked and "*.png" in asked and "*.jpeg" in asked, f"the question: {asked!r}")
    qw.frames(q)
    q.screenshot(os.path.join(out_dir, "pad-pictures-image.png"))
    q.call("ui.click", {"id": apply_enabled(q)["id"]})
    return check(wait_until("the pad closes", 10, lambda: q.call("ui.state")["dialog"] is None),
                 "Apply closes the pad")


def dark_near(png, x, y, reach):
    """How many dark pixels the screenshot has within `reach` points of (x, y)."""
    with open(png, "rb") as f:
        width, height, rows = qw.png_pixels(f.read())
    count = 0
    for yy in range(max(0, int(y - reach)), min(height, int(y + reach))):
        row = rows[yy]
        for xx in range(max(0, int(x - reach)), min(width, int(x + reach))):
            r, g, b = row[4 * xx], row[4 * xx + 1], row[4 * xx + 2]
            if max(r, g, b) < 110:
                count += 1
    return count


def place_and_drag(q, window, out_dir, moved):
    x = qw.focused(window)
    if not qw.drawn_page(q):
        return
    sx, sy = page_mapper(first_page(q))
    # The signature tool is armed by Apply; a click places it with its left edge there.
    qw.press_at(x, sx(200), sy(400))
    if not check(wait_until("the signature is placed", 20, lambda: q.call("ui.state")["documents"][0]["dirty"]),
                 "a click places the picture signature"):
        return
    qw.rendered(q)
    shot = os.path.join(out_dir, "pad-pictures-placed.png")
    q.screenshot(shot)
    qw.ctrl_s(q, x, window.path("box.pdf"))
    # Dragged by its middle 150 points right and 250 up, screenshots taken while held.
    steps = q.call("ui.state", {"memory": True})["memory"]["undo_steps"]
    start = (sx(200) + 40, sy(400))
    end = (sx(350) + 40, sy(650))
    shots = []

    def held_shot(i, point):
        if i in (5, 10):
            qw.frames(q, 3)
            shot = os.path.join(out_dir, f"pad-pictures-drag-{i // 5}.png")
            q.screenshot(shot)
            shots.append((shot, *point))
    qw.drag_held(q, x, start, end, on_step=held_shot)
    qw.frames(q)
    qw.xdotool("mouseup", "1")
    for shot, px, py in shots:
        check(dark_near(shot, px, py, 45) > 30, f"{os.path.basename(shot)}: the picture follows the pointer")
        check(dark_near(shot, start[0], start[1], 30) == 0,
              f"{os.path.basename(shot)}: the old place shows the page without it")
    moved["done"] = wait_until("the move is applied", 20,
                               lambda: q.call("ui.state", {"memory": True})["memory"]["undo_steps"] > steps)
    if check(moved["done"], "releasing the pointer moves the stamp"):
        qw.rendered(q)
        qw.ctrl_s(q, x, window.path("box.pdf"))
        resize_by_corner(q, window, x, sx, sy)


def stamp_rect(path):
    stamps = [a for a in qw.qpdf_annotations(path) if a.get("/Subtype") == "/Stamp"]
    if len(stamps) != 1 or not isinstance(stamps[0].get("/Rect"), list):
        return None
    r = stamps[0]["/Rect"]
    return min(r[0], r[2]), min(r[1], r[3]), max(r[0], r[2]), max(r[1], r[3])


def resize_by_corner(q, window, x, sx, sy):
    """The top right corner dragged 60 points to the right: the picture keeps its proportions."""
    path = window.path("box.pdf")
    before = stamp_rect(path)
    if not check(before is not None, "the saved file has the stamp"):
        return
    steps = q.call("ui.state", {"memory": True})["memory"]["undo_steps"]
    corner = [sx(before[2]), sy(before[3])]
    q.call("ui.drag", {"from": corner, "to": [corner[0] + 60 * (sx(100) - sx(0)) / 100, corner[1]], "steps": 8})
    if not check(wait_until("the corner drag resizes the stamp", 20,
                            lambda: q.call("ui.state", {"memory": True})["memory"]["undo_steps"] > steps),
                 "a corner drag resizes the stamp"):
        return
    qw.rendered(q)
    qw.ctrl_s(q, x, path)
    after = stamp_rect(path)
    if check(after is not None, "the resized stamp is saved"):
        was = (before[2] - before[0]) / (before[3] - before[1])
        now = (after[2] - after[0]) / (after[3] - after[1])
        check(after[2] - after[0] > before[2] - before[0] + 20 and abs(now - was) < 0.03 * was,
              f"the corner resize keeps the picture's proportions: {before} -> {after}")


def scan_tab(q, out_dir, picker, jpeg):
    qw.frames(q)
    if not open_pad(q) or not press(q, "Scan"):
        return
    check(wait_until("No photo chosen", 10, lambda: widget(q, "Group", "Photo")), "the Scan tab shows its photo area")
    check(apply_enabled(q) is None, "Apply waits for a photo")
    picker.answer(jpeg)
    if not press(q, "Choose photo\u2026"):
        return
    check(wait_until("the turn buttons show", 20, lambda: widget(q, "Button", "Rotate clockwise")),
          "a chosen photo brings the quarter-turn buttons")
    check(wait_until("the final scan is in", 60, lambda: apply_enabled(q)),
          "the final scan of the proposed frame enables Apply")
    asked = picker.asked().splitlines()
    check(asked and "Photo" in asked[-1], f"the Scan tab asks for a photo: {asked[-1:]!r}")
    qw.frames(q)
    q.screenshot(os.path.join(out_dir, "pad-pictures-scan.png"))
    press(q, "Cancel")


def images_with_masks(path):
    shown = qw.qpdf("--json=2", "--json-key=qpdf", path)
    objects = json.loads(shown.stdout)["qpdf"][1] if shown.returncode == 0 and shown.stdout else {}
    dicts = [o["stream"]["dict"] for o in objects.values() if isinstance(o, dict) and isinstance(o.get("stream"), dict)]
    return [d for d in dicts if d.get("/Subtype") == "/Image" and "/SMask" in d]


def judge(path, out_dir):
    qw.qpdf_checked(path)
    stamps = [a for a in qw.qpdf_annotations(path) if a.get("/Subtype") == "/Stamp"]
    check(len(stamps) == 1 and "/AP" in stamps[0], f"one Stamp with its appearance: {stamps!r}")
    check(images_with_masks(path), "the appearance draws an image with an /SMask")
    if not stamps:
        return None
    rect = stamps[0].get("/Rect")
    png = os.path.join(out_dir, "pad-pictures-drawn.png")
    drawn = subprocess.run(["mutool", "draw", "-q", "-r", "72", "-c", "rgba", "-o", png, path, "1"],
                           capture_output=True, timeout=60)
    if check(drawn.returncode == 0 and os.path.exists(png), f"mutool draws the page: {drawn.stderr!r}") and rect:
        with open(png, "rb") as f:
            _, _, rows = qw.png_pixels(f.read())
        x0, x1 = int(min(rect[0], rect[2])), int(max(rect[0], rect[2]))
        y0, y1 = int(792 - max(rect[1], rect[3])), int(792 - min(rect[1], rect[3]))
        # Drawn over a transparent page: the ink is opaque and dark, the picture's white paper
        # leaves the page as it was.
        pixels = [tuple(rows[y][4 * x:4 * x + 4]) for y in range(y0, y1) for x in range(x0, x1)]
        dark = sum(1 for p in pixels if p[3] > 128 and max(p[:3]) < 100)
        paper = sum(1 for p in pixels if p[3] > 128 and min(p[:3]) > 240)
        check(dark > 100, f"mutool draws the ink: {dark} dark pixels in {rect}")
        check(paper < len(pixels) // 20, f"the picture's paper is see-through: {paper} of {len(pixels)} opaque white")
    return rect


def main():
    _, out_dir = qw.arguments()

    def runs(work, picker):
        png = os.path.join(work, "ink.png")
        with open(png, "wb") as f:
            f.write(ink_png())
        jpeg = photo_jpeg(work)
        moved = {}
        return [qw.Run("box.pdf", qw.box_pdf(b""),
                       lambda q, w, out_dir: image_tab(q, out_dir, picker, png) and place_and_drag(q, w, out_dir, moved),
                       lambda q, w, out_dir: scan_tab(q, out_dir, picker, jpeg),
                       extra_env={"USER": "Ada Lovelace"},
                       after=lambda w: judge(w.path("box.pdf"), out_dir))]
    return qw.with_picker("quire-window-pad-pictures-", runs, tools=("xdotool", "qpdf", "pdftoppm", "mutool"))


if __name__ == "__main__":
    sys.exit(main())
