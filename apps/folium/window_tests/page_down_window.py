#!/usr/bin/env python3
"""Page Down through a long file shows each incoming page with its picture in one step.

page_down_window.py QUIRE OUT_DIR

Opens 60 pages of text (each with a red block, its number and lines of text down the page)
at 200 %, where a page is taller than the window and the page below lies outside what the
view paints ahead of it. Once the view has settled, it presses Page Down on the real X
keyboard, one press at a time, and reads the frames the program draws right after each press
(ui.screenshot) until the view stands still. In none of them may a page on screen with a
stretch of the window's height show as a blank sheet: every such page shows its text.
page-down-1.png and page-down-last.png in OUT_DIR are the frames right after the first press
and the last, page-down-boundary.png the first frame after a press with two pages on screen. Exits 0 when every check holds, 77 without xdotool.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402

check, wait_until = qw.check, qw.wait_until

PRESSES = 12


def pages_pdf(pages=60):
    """US Letter pages, each with grey rules down the page, a red block, its number and 36
    lines of text."""
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", None,
               b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
    kids = []
    line = b"The quick brown fox jumps over the lazy dog; pack my box with five dozen jugs."
    for n in range(1, pages + 1):
        # Rules every 16 points from the top edge down: any strip of the page on screen
        # shows some of its picture.
        rules = b" ".join(b"36 %d 540 2 re" % y for y in range(788, 0, -16))
        body = [b"0.3 g " + rules + b" f",
                b"0.9 0.05 0.05 rg 72 640 200 100 re f 0 g BT /F1 36 Tf 300 660 Td (%d) Tj ET" % n,
                b"BT /F1 12 Tf 72 600 Td 14 TL"]
        body += [b"(" + line + b") '"] * 36
        body.append(b"ET")
        objects.append(qw.stream(b"\n".join(body)))
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
                       b"/Resources << /Font << /F1 3 0 R >> >> /Contents %d 0 R >>" % len(objects))
        kids.append(b"%d 0 R" % len(objects))
    objects[1] = b"<< /Type /Pages /Count %d /Kids [%s] >>" % (pages, b" ".join(kids))
    return qw.pdf_file(objects)


def blank_pages(picture, pages, scale):
    """The pages on screen, at least 60 pixels of them, whose part on screen has no dark
    pixel (the rules, text or the red block): blank sheets. `pages` are (page, [x0, y0, x1, y1]) in
    points, `scale` the frame's pixels per point."""
    width, height, rows = qw.png_pixels(picture)
    blank = []
    for page, (x0, y0, x1, y1) in pages:
        left, right = max(0, int(x0 * scale)), min(width, int(x1 * scale))
        top, bottom = max(0, int(y0 * scale)), min(height, int(y1 * scale))
        if bottom - top < 60 or right - left < 200:
            continue
        dark = 0
        for y in range(top, bottom, 3):
            row = rows[y]
            for x in range(left, right, 3):
                r, g, b = row[4 * x], row[4 * x + 1], row[4 * x + 2]
                if min(r, g, b) < 128 or (r > 150 and g < 90 and b < 90):
                    dark += 1
        if dark < 200:
            blank.append(page)
    return blank


def window_size(q):
    """The frame's size in pixels and the window's width in points (the frame's when the
    state does not give it)."""
    _, width, height = q.screenshot()
    top = q.call("ui.state")
    size = top.get("window_size") or top.get("window") or [width, height]
    return (width, height), float(size[0]) if isinstance(size, list) else float(width)


def settled(q):
    return qw.view_settled(q)


def main():
    if qw.missing("xdotool"):
        return 77
    quire, out_dir = qw.arguments()
    seen = []
    boundary = []

    def body(q, window):
        x_win = qw.focused_document(q, window, "pages.pdf is open")
        if x_win is None:
            return
        q.call("ui.set", {"key": "zoom", "value": "200"})
        settled(q)
        _, window_width = window_size(q)
        state = q.call("ui.state")["active"]
        first = state["pages_on_screen"][0]["rect"]
        check(first[3] - first[1] > state["viewport"][3] - state["viewport"][1] + 400,
              "at 200 % a page is taller than the window and the band painted below it")
        for press in range(1, PRESSES + 1):
            page_before = q.call("ui.state")["active"]["page"]
            qw.xdotool("key", "--window", x_win, "Next")
            # The frames right after the press, until the view stands still.
            last = None
            for at in range(12):
                data, width, _ = q.screenshot()
                state = q.call("ui.state")["active"]
                pages = [(p["page"], p["rect"]) for p in state["pages_on_screen"]]
                seen.append((press, at, blank_pages(data, pages, width / window_width)))
                if press == 1 and at == 0:
                    with open(os.path.join(out_dir, "page-down-1.png"), "wb") as f:
                        f.write(data)
                if len(pages) > 1 and not boundary:
                    boundary.append(press)
                    with open(os.path.join(out_dir, "page-down-boundary.png"), "wb") as f:
                        f.write(data)
                if press == PRESSES and at == 0:
                    with open(os.path.join(out_dir, "page-down-last.png"), "wb") as f:
                        f.write(data)
                if last is not None and pages == last:
                    break
                last = pages
            settled(q)
        check(q.call("ui.state")["active"]["page"] > page_before or page_before >= 3,
              "Page Down went down the file")
        q.call("ui.quit")

    window = qw.session(quire, {"pages.pdf": pages_pdf()}, body)
    blank = [(press, at, pages) for press, at, pages in seen if pages]
    check(len(seen) >= PRESSES, f"frames were read after every press: {len(seen)}")
    check(boundary, "a frame after a press shows where one page ends and the next begins")
    print(f"{len(seen)} frames read after {PRESSES} presses")
    check(not blank, f"no frame after a press shows a blank sheet (press, frame, pages): {blank}")
    print("failures:", len(qw.failures))
    return qw.outcome(window.work)


if __name__ == "__main__":
    sys.exit(main())
