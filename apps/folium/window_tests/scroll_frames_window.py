#!/usr/bin/env python3
"""The window drawn frame by frame over the last frame shows what the window drawn whole shows,
pixel for pixel, while the document scrolls under popups and dialogs.

scroll_frames_window.py QUIRE OUT_DIR

Runs the same steps twice on the same 30 pages of text (each with a red block, the first
with a comment): once with FOLIUM_TEST_WHOLE_FRAMES=1, where every frame is drawn whole and
swapped to the window, and once as a user gets it, where a frame draws only what changed over
the one before and the window is sent only what changed. The steps wheel-scroll the real
pointer over the pages (down, up, down again), at 100 % and at 400 %, with a selection's popup
open over the first page and with the document's properties dialog open over the pages;
the Hand tool drags the pages a few pixels a frame; then the window is made smaller and
scrolled, scrolled again with the find bar open beside the tool bar, and last hidden and
shown again. At both zooms
one step clicks the wheel with no pause, so that pages come into view before their pictures
(at 400 % their tiles, under the floating tool bar) and the pictures arrive while they show;
one jumps far enough down the file that the first pages' pictures give way to new ones.
After each step, once the view has stopped moving and every page on screen is drawn, it
reads the frame the program drew (ui.screenshot) and the window's pixels as the X server
shows them (xwd). Each of these pictures must be the same byte for byte in both runs (so
the window was sent every pixel that changed), each step must change what the window shows,
and the window shown again must show what it showed before. scroll-frames.png in OUT_DIR is
the last frame of the second run. Exits 0 when every check holds, 77 without xdotool or xwd.
"""

import hashlib
import os
import struct
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402

check, wait_until = qw.check, qw.wait_until


def pages_pdf(pages=30):
    """US Letter pages of text, each with a red block; a comment on the first page."""
    font = 3
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", None,
               b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
               b"<< /Type /Annot /Subtype /Text /Rect [400 700 420 720] /T (Reviewer) "
               b"/Contents (Check the figures on this page against the table.) /C [1 0.8 0] >>"]
    kids = []
    line = b"The quick brown fox jumps over the lazy dog; pack my box with five dozen jugs."
    for n in range(1, pages + 1):
        body = [b"0.9 0.05 0.05 rg 72 600 200 120 re f 0 g BT /F1 36 Tf 300 640 Td (%d) Tj ET" % n,
                b"0 0 0.8 RG 2 w 72 100 m 540 180 l S",
                b"BT /F1 10 Tf 72 560 Td 13 TL"]
        body += [b"(" + line + b") '"] * 36
        body.append(b"ET")
        objects.append(qw.stream(b"\n".join(body)))
        annots = b" /Annots [4 0 R]" if n == 1 else b""
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
                       b"/Resources << /Font << /F1 %d 0 R >> >> /Contents %d 0 R%s >>"
                       % (font, len(objects), annots))
        kids.append(b"%d 0 R" % len(objects))
    objects[1] = b"<< /Type /Pages /Count %d /Kids [%s] >>" % (pages, b" ".join(kids))
    return qw.pdf_file(objects)


def x_pixels(x_win):
    """The window's pixels as the X server shows them: (width, height, BGRX rows)."""
    out = subprocess.run(["xwd", "-id", x_win, "-silent"], capture_output=True, timeout=60).stdout
    if len(out) < 100:
        return None
    header = struct.unpack(">25I", out[:100])
    header_size, width, height, stride, ncolors = header[0], header[4], header[5], header[12], header[19]
    start = header_size + 12 * ncolors
    data = out[start:start + stride * height]
    # The rows without their padding; the fourth byte of each pixel is nothing drawn.
    rows = b"".join(data[y * stride:y * stride + 4 * width] for y in range(height))
    pixels = bytearray(rows)
    pixels[3::4] = bytes(len(pixels) // 4)
    return width, height, bytes(pixels)


def frame_picture(q):
    """The frame the program drew last, as ui.screenshot reads it back (the PNG's bytes:
    one encoder writes the same pixels to the same bytes)."""
    data, width, height = q.screenshot()
    return width, height, data


def settled(q):
    return qw.view_settled(q)


def wheel(q, x_win, clicks, button, delay=40):
    qw.xdotool("click", "--window", x_win, "--repeat", str(clicks), "--delay", str(delay), button)
    qw.frames(q)
    return settled(q)


# Each step: what it does, then the view is settled and both pictures are read.
def steps(q, x_win, middle):
    def at_middle():
        qw.xdotool("mousemove", "--window", x_win, str(middle[0]), str(middle[1]))
        qw.frames(q)

    def to_page(number):
        q.call("ui.set", {"key": "page", "value": str(number)})
        settled(q)

    yield "the first page", lambda: settled(q)
    yield "13 wheel clicks down", lambda: (at_middle(), wheel(q, x_win, 13, "5"))
    yield "5 wheel clicks up", lambda: wheel(q, x_win, 5, "4")
    yield "40 wheel clicks down", lambda: wheel(q, x_win, 40, "5")
    yield "25 wheel clicks down at once, the pictures arriving", lambda: wheel(q, x_win, 25, "5", 0)

    # Far enough that the pictures of the first pages give way to those of the new ones.
    yield "page 24 from the page box, pictures given way to new ones", lambda: to_page(24)

    def hand_drag():
        # The Hand tool drags the pages up a few pixels a frame (each move too small to be
        # copied row run by row run), then the Select pointer comes back.
        qw.xdotool("key", "--window", x_win, "h")
        qw.frames(q)
        qw.drag(q, x_win, middle, (middle[0], middle[1] - 120))
        qw.xdotool("key", "--window", x_win, "v")
        settled(q)
    yield "the Hand tool dragging the pages up by a few pixels a frame", hand_drag

    def zoom_in():
        q.call("ui.set", {"key": "page", "value": "2"})
        q.call("ui.set", {"key": "zoom", "value": "400"})
        settled(q)
    yield "400 %", zoom_in
    yield "400 %, 7 wheel clicks down", lambda: wheel(q, x_win, 7, "5")
    yield "400 %, 3 wheel clicks up", lambda: wheel(q, x_win, 3, "4")
    yield "400 %, 9 wheel clicks down at once, the tiles arriving under the bar", \
        lambda: wheel(q, x_win, 9, "5", 0)

    def selection_popup():
        q.call("ui.set", {"key": "zoom", "value": "100"})
        q.call("ui.set", {"key": "page", "value": "1"})
        settled(q)
        # A drag across the first line of text selects it; the selection's popup opens over
        # the page.
        x0, y0, x1, y1 = q.call("ui.state")["active"]["pages_on_screen"][0]["rect"]
        sx, sy = (x1 - x0) / 612, (y1 - y0) / 792
        q.call("ui.drag", {"from": [x0 + 74 * sx, y0 + (792 - 563) * sy],
                           "to": [x0 + 350 * sx, y0 + (792 - 563) * sy], "steps": 8})
        check(wait_until("the selection popup opens", 20, lambda: [
            w for w in q.call("ui.inspect", {"query": "Highlight"})["widgets"]
            if "description" not in w]), "the selection's popup offers Highlight")
        settled(q)
    yield "the selection's popup", selection_popup
    yield "the selection's popup, 3 wheel clicks down", lambda: (at_middle(), wheel(q, x_win, 3, "5"))
    yield "the selection's popup, 2 wheel clicks up", lambda: wheel(q, x_win, 2, "4")

    def dialog():
        check(q.call("ui.command", {"id": "file.properties"}) == {"ran": "file.properties"},
              "file.properties runs")
        settled(q)
    yield "the properties dialog", dialog

    # The dialog holds the pointer's wheel; the pages move under it by the page box.
    yield "the properties dialog, page 3 under it", lambda: to_page(3)

    def smaller():
        # The dialog closed and the window made smaller: the frames that follow are of the
        # new size.
        qw.xdotool("key", "--window", x_win, "Escape")
        settled(q)
        before = q.call("ui.state")["active"]["viewport"]
        q.call("ui.resize", {"width": 1100, "height": 760})
        wait_until("the window is smaller", 30,
                   lambda: q.call("ui.state")["active"]["viewport"] != before)
        settled(q)
        qw.xdotool("mousemove", "--window", x_win, "500", "400")
        wheel(q, x_win, 3, "5")
    yield "the dialog closed, the window made smaller, 3 wheel clicks down", smaller

    def find_bar():
        # A second bar over the pages, the find's, while they move under both.
        check(q.call("ui.command", {"id": "edit.find"}) == {"ran": "edit.find"}, "edit.find runs")
        settled(q)
        wheel(q, x_win, 4, "5")
    yield "the find bar open, 4 wheel clicks down", find_bar

    def mapped_again():
        # The X server keeps no pixels of a window that is not shown: mapped again, the
        # window is sent all of its frame, not only what changed.
        qw.xdotool("windowunmap", "--sync", x_win)
        qw.frames(q)
        qw.xdotool("windowmap", "--sync", x_win)
        settled(q)
    yield "the window hidden and shown again", mapped_again


def run(quire, data, whole, shot=None):
    """The pictures of every step in one run: [(step, frame picture, X picture)]."""
    pictures = []

    def body(q, window):
        x_win = qw.focused_document(q, window, "pages.pdf is open")
        if x_win is None:
            return
        geometry = qw.xdotool("getwindowgeometry", "--shell", x_win)
        size = dict(line.split("=", 1) for line in geometry.splitlines() if "=" in line)
        middle = (int(size.get("WIDTH", 800)) // 2, int(size.get("HEIGHT", 600)) // 2)
        for what, step in steps(q, x_win, middle):
            step()
            pictures.append((what, frame_picture(q), x_pixels(x_win)))
        if shot:
            q.screenshot(shot)
        q.call("ui.quit")

    env = {"FOLIUM_TEST_WHOLE_FRAMES": "1"} if whole else None
    window = qw.session(quire, {"pages.pdf": data}, body, extra_env=env)
    return window, pictures


def digest(picture):
    return hashlib.blake2b(picture[2], digest_size=8).hexdigest() if picture else None


def main():
    if qw.missing("xdotool", "xwd"):
        return 77
    quire, out_dir = qw.arguments()
    data = pages_pdf()
    _, whole = run(quire, data, whole=True)
    window, kept = run(quire, data, whole=False, shot=os.path.join(out_dir, "scroll-frames.png"))
    check(len(whole) == len(kept) and len(kept) == 19, f"every step ran in both: {len(whole)}, {len(kept)}")
    for (what, whole_frame, whole_x), (_, kept_frame, kept_x) in zip(whole, kept):
        check(kept_frame is not None and kept_x is not None, f"{what}: both pictures are read")
        check(whole_frame == kept_frame,
              f"{what}: the frame drawn over the last is the frame drawn whole "
              f"({digest(kept_frame)} against {digest(whole_frame)})")
        check(whole_x == kept_x,
              f"{what}: the window shows what it shows when drawn whole "
              f"({digest(kept_x)} against {digest(whole_x)})")
    # The steps moved the pages: no two wheel steps in a row show the same pixels.
    shown = [digest(x) for _, _, x in kept]
    for at in range(1, len(shown) - 1):
        check(shown[at] != shown[at - 1], f"{kept[at][0]} changes what the window shows")
    check(len(shown) > 1 and shown[-1] == shown[-2],
          "shown again, the window shows what it showed before it was hidden")
    print("failures:", len(qw.failures))
    return qw.outcome(window.work)


if __name__ == "__main__":
    sys.exit(main())
