#!/usr/bin/env python3
"""Adding a picture to a page and changing it from the tools panel in the real window, run over
the control channel as a script would.

added_picture_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en page.pdf` with a stand-in zenity answering the file
question with a 200 × 100 picture (left half red, right half blue). "edit.image" asks
"Choose an image" with the Images filter, puts the picture centred on the page, selects it and
shows the Edit image section in the tools panel ("Rotate clockwise", the crop fields);
"Rotate clockwise" turns it and 10 typed into the left crop field trims it; file.save writes it; qpdf checks the file and shows the item
(FLMark /Added, FLAdded with /Rotate 270) and MuPDF draws the turned picture: red at the top
of its box, blue at the bottom. Then a drag of its top right corner grows it about its
bottom left corner in proportion, and the file saved again holds the larger box. Screenshots: OUT_DIR/added-picture.png and
added-picture-turned.png. Exits 0 when every check holds, 77 without qpdf or mutool.
"""

import json
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402


def picture_bmp(width=200, height=100):
    """A 24-bit BMP at 72 dpi: its left half red, its right half blue."""
    row = (width * 3 + 3) // 4 * 4
    pixels = b""
    for _ in range(height):
        line = b"".join(b"\x00\x00\xff" if x < width // 2 else b"\xff\x00\x00" for x in range(width))
        pixels += line + b"\x00" * (row - width * 3)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


def in_front(q):
    return next((d for d in q.call("ui.state")["documents"] if d.get("active")), {})


def drawn_page(q):
    """The active view once its page images are drawn and none is waiting."""
    active = q.call("ui.state").get("active") or {}
    memory = active.get("raster_memory", {})
    return memory.get("page_count", 0) + memory.get("tile_count", 0) > 0 and \
        memory.get("pending_requests", 1) == 0




def stream_dicts(path):
    """The dictionaries of the streams of `path`, as `qpdf --json=2` shows them."""
    shown = qw.qpdf("--json=2", "--json-key=qpdf", path)
    check(shown.returncode == 0, f"qpdf --json reads {path}: {shown.stderr}")
    objects = json.loads(shown.stdout)["qpdf"][1] if shown.stdout else {}
    return [o["stream"]["dict"] for o in objects.values() if isinstance(o.get("stream"), dict)]


def shown(q, label):
    return q.call("ui.inspect", {"query": label})["widgets"]


def run(q, window, out_dir, picker, picture):
    if not qw.wait_documents(q, "page.pdf is open"):
        q.call("ui.quit")
        return
    wait_until("the blank page is drawn", 90, lambda: drawn_page(q))
    picker.answer(picture)
    q.call("ui.command", {"id": "edit.image"})
    check(wait_until("the picture is added", 30, lambda: in_front(q).get("dirty")),
          "edit.image adds the picture")
    asked = picker.asked()
    check("--title=Choose an image" in asked and "*.png" in asked and "*.jpx" in asked,
          f"the question: {asked!r}")
    check(wait_until("the Edit image section shows", 20, lambda: shown(q, "Rotate clockwise")),
          "the tools panel shows \"Rotate clockwise\" for the new picture")
    check(shown(q, "L") and shown(q, "T"), "the crop fields show")
    wait_until("the page is drawn", 90, lambda: drawn_page(q))
    q.screenshot(os.path.join(out_dir, "added-picture.png"))

    steps = qw.undo_steps(q)
    q.call("ui.click", {"label": "Rotate clockwise"})
    check(wait_until("the picture turns", 20, lambda: qw.undo_steps(q) > steps),
          "\"Rotate clockwise\" is one more undo step")
    wait_until("the page is drawn again", 90, lambda: drawn_page(q))
    # 10 % typed into the left crop field trims the picture's left edge: once turned, its top.
    steps = qw.undo_steps(q)
    q.call("ui.focus", {"label": "L"})
    q.call("ui.type", {"text": "10"})
    q.call("ui.key", {"key": "Enter"})
    check(wait_until("the crop is applied", 20, lambda: qw.undo_steps(q) > steps),
          "a typed crop is one more undo step")
    wait_until("the page is drawn again", 90, lambda: drawn_page(q))
    q.screenshot(os.path.join(out_dir, "added-picture-turned.png"))
    path = window.path("page.pdf")
    mtime = os.stat(path).st_mtime_ns
    q.call("ui.command", {"id": "file.save"})
    if check(wait_until("page.pdf is saved", 30, lambda: os.stat(path).st_mtime_ns != mtime
                        and not in_front(q).get("dirty")), "file.save writes page.pdf"):
        qw.qpdf_checked(path)
        items = [d for d in stream_dicts(path) if d.get("/FLMark") == "/Added"]
        check(len(items) == 1, f"one added item: {items!r}")
        props = items[0].get("/FLAdded", {}) if items else {}
        check(props.get("/Kind") == "/Image" and props.get("/Rotate") == 270,
              f"the item is a picture turned clockwise: {props!r}")
        check(props.get("/Crop") == [0.1, 0, 0, 0], f"the left tenth is cropped: {props!r}")
        # The picture, 200 × 100 centred on the 612 × 792 page, turned in place: a 100 × 200
        # box from (256, 296) to (356, 496); red at its top, blue at its bottom.
        pixel = qw.rgb_drawing(path, "the page")
        if pixel:
            def at(x, y_up):
                return pixel(x, 791 - y_up)
            check(at(306, 450) == (255, 0, 0), f"red at the top of the box: {at(306, 450)}")
            check(at(306, 340) == (0, 0, 255), f"blue at the bottom of the box: {at(306, 340)}")
        resize_by_corner(q, path, props.get("/Rect"))
    q.call("ui.quit")


def resize_by_corner(q, path, rect):
    """Drags the selected picture's top right corner 50 points to the right: the picture grows
    about its bottom left corner, keeping its proportions, as one more undo step."""
    if not check(isinstance(rect, list) and len(rect) == 4, f"the item has a box: {rect!r}"):
        return
    x0, y0, x1, y1 = min(rect[0], rect[2]), min(rect[1], rect[3]), max(rect[0], rect[2]), max(rect[1], rect[3])
    active = wait_until("the page is on screen", 30,
                        lambda: (q.call("ui.state").get("active") or {}).get("pages_on_screen"))
    if not active:
        return
    sx0, sy0, sx1, sy1 = active[0]["rect"]
    sx, sy = (sx1 - sx0) / 612, (sy1 - sy0) / 792

    def screen(x, y):
        return [sx0 + x * sx, sy0 + (792 - y) * sy]
    steps = qw.undo_steps(q)
    q.call("ui.drag", {"from": screen(x1, y1), "to": screen(x1 + 50, y1), "steps": 8})
    if not check(wait_until("the corner drag resizes the picture", 20, lambda: qw.undo_steps(q) > steps),
                 "a corner drag is one more undo step"):
        return
    mtime = os.stat(path).st_mtime_ns
    q.call("ui.command", {"id": "file.save"})
    if not check(wait_until("page.pdf is saved again", 30, lambda: os.stat(path).st_mtime_ns != mtime
                            and not in_front(q).get("dirty")), "file.save writes the resized picture"):
        return
    qw.qpdf_checked(path)
    items = [d for d in stream_dicts(path) if d.get("/FLMark") == "/Added"]
    grown = items[0].get("/FLAdded", {}).get("/Rect") if len(items) == 1 else None
    if not check(isinstance(grown, list) and len(grown) == 4, f"the resized item has a box: {grown!r}"):
        return
    g0, h0, g1, h1 = min(grown[0], grown[2]), min(grown[1], grown[3]), max(grown[0], grown[2]), max(grown[1], grown[3])
    scale = (x1 - x0 + 50) / (x1 - x0)
    check(abs(g0 - x0) < 0.5 and abs(h0 - y0) < 0.5, f"the bottom left corner stays: {rect} -> {grown}")
    check(abs((g1 - g0) / (x1 - x0) - scale) < 0.02 and abs((h1 - h0) / (y1 - y0) - scale) < 0.02,
          f"both sides grow by {scale:.3f}: {rect} -> {grown}")


def main():
    def runs(work, picker):
        picture = os.path.join(work, "picture.bmp")
        with open(picture, "wb") as f:
            f.write(picture_bmp())
        return [qw.Whole({"page.pdf": qw.one_page_pdf()},
                         lambda q, w, out_dir: run(q, w, out_dir, picker, picture))]
    return qw.with_picker("quire-added-picture-", runs, tools=("qpdf", "mutool"))


if __name__ == "__main__":
    sys.exit(main())
