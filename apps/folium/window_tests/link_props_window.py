#!/usr/bin/env python3
"""Link Properties worked with the real pointer in the real window, in Portuguese, with a
side panel open.

link_props_window.py QUIRE OUT_DIR

Starts `quire --control cf --language pt-br --panel comments web.pdf`. The Link tool
("edit.link") drags a rectangle over the page; in "Criar link" a web address is typed and OK
pressed. A press of the real right button on the new link opens the page menu, whose
"Propriedades…" opens "Propriedades do link". Every choice of every combo ("Tipo de link:",
"Estilo de realce:", "Espessura da linha:", "Estilo da linha:") is picked with real presses,
then every colour swatch is pressed, "Azul" last; after each press the dialog is still open
(screenshots link-props-open.png, link-props-chosen.png). OK applies the style as one undo
step; Ctrl+S writes the file, in which qpdf finds the link's /BS (width 3, dashed), /H /O, its
colour and a normal appearance stream, and pdftoppm (poppler) draws the dashed blue border
along the rectangle and nothing inside it. Exits 0 when every check holds, 77 when xdotool,
qpdf or pdftoppm is missing.
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402

# The rectangle dragged, in the page's user space (left, bottom, right, top).
DRAWN = (100, 600, 300, 660)
# Each combo with its choices in order; the last one picked is the one kept.
COMBOS = [
    ("Link Type:", ["Invisible Rectangle", "Visible Rectangle"]),
    ("Highlight Style:", ["None", "Invert", "Inset", "Outline"]),
    ("Line Thickness:", ["Thin", "Medium", "Thick"]),
    ("Line Style:", ["Underline", "Solid", "Dashed"]),
]
SWATCHES = ["Yellow", "Orange", "Red", "Pink", "Purple", "Light blue", "Green", "Gray", "Black",
            "Blue"]
BLUE = (0.0, 0.47, 0.84)


def web_pdf():
    return qw.one_page_pdf(
        qw.stream(b"BT /F1 24 Tf 72 300 Td (Visit https://example.com today) Tj ET"),
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        page=b"/Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >>")


def still_open(q, what):
    return check(q.call("ui.state")["dialog"] == "LinkProps", f"the dialog stays open after {what}")


def made_link(q, window, x_win):
    page = qw.drawn_page(q)
    if not page:
        return None
    qw.run_command(q, "edit.link")
    if not check(wait_until("the Link tool", 10, lambda: q.call("ui.state")["quick_tool"] == "link"),
                 "\"edit.link\" chooses the Link tool"):
        return None
    sx, sy = qw.page_mapper(page)
    start, end = (sx(DRAWN[0]), sy(DRAWN[3])), (sx(DRAWN[2]), sy(DRAWN[1]))
    qw.drag_held(q, x_win, start, end)
    qw.xdotool("mouseup", "1")
    qw.frames(q)
    if not qw.dialog_shows(q, "LinkProps", "the dragged rectangle opens \"Criar link\""):
        return None
    if not qw.typed_over(q, window, x_win, qw.pt("Open a web page"), "https://example.org/a",
                         keys=("End",), erase=8, what="the address is typed"):
        return None
    steps = qw.undo_steps(q)
    qw.click_widget(q, window, "Button", "OK")
    if not check(wait_until("the link is added", 20, lambda: qw.undo_steps(q) == steps + 1),
                 "OK makes the link"):
        return None
    return (int((start[0] + end[0]) / 2), int((start[1] + end[1]) / 2))


def properties(q, window, x_win, out_dir):
    at = made_link(q, window, x_win)
    if not at:
        return
    qw.press_at(x_win, at[0], at[1], "3")
    row = qw.settled(q, "MenuItem", qw.pt("Properties…"))
    if not check(row is not None, "the right button on the link opens its menu with \"Propriedades…\""):
        return
    qw.click_at(window, row)
    if not qw.dialog_shows(q, "LinkProps", "\"Propriedades…\" opens Link Properties"):
        return
    qw.steady_shot(q, out_dir, "link-props-open.png")
    for label, choices in COMBOS:
        for choice in choices:
            if not qw.click_widget(q, window, "Button", qw.pt(label)):
                return
            if not still_open(q, f"a press of \"{qw.pt(label)}\""):
                return
            item = qw.last_widget(q, "MenuItem", qw.pt(choice))
            if not check(item is not None, f"\"{qw.pt(label)}\" lists \"{qw.pt(choice)}\""):
                return
            qw.click_at(window, item)
            if not still_open(q, f"picking \"{qw.pt(choice)}\""):
                return
            check(wait_until("the combo shows the choice", 10,
                             lambda: (w := qw.widget(q, "Button", qw.pt(label))) and
                             w.get("value") == qw.pt(choice)),
                  f"\"{qw.pt(label)}\" shows \"{qw.pt(choice)}\"")
    for name in SWATCHES:
        if not qw.click_widget(q, window, "Button", qw.pt(name)):
            return
        if not still_open(q, f"a press of the swatch \"{qw.pt(name)}\""):
            return
    qw.steady_shot(q, out_dir, "link-props-chosen.png")
    steps = qw.undo_steps(q)
    qw.click_widget(q, window, "Button", "OK")
    check(wait_until("the dialog closes", 10, lambda: q.call("ui.state")["dialog"] is None),
          "OK closes Link Properties")
    check(wait_until("the style is applied", 20, lambda: qw.undo_steps(q) == steps + 1),
          "OK applies the style as one undo step")
    path = window.path("web.pdf")
    if qw.ctrl_s(q, x_win, path):
        judge(path)


def ppm_pixels(path):
    with open(path, "rb") as f:
        data = f.read()
    parts, pos = [], 0
    while len(parts) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        parts.append(data[pos:end])
        pos = end
    width, height = int(parts[1]), int(parts[2])
    pixels = data[pos + 1:]
    return width, height, lambda x, y: tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3])


def judge(path):
    links = [o for o in qw.qpdf_objects(path).values() if o.get("/Subtype") == "/Link"]
    if not check(len(links) == 1, f"the saved file has one link: {len(links)}"):
        return
    link = links[0]
    bs = link.get("/BS", {})
    check(float(bs.get("/W", 0)) == 3 and bs.get("/S") == "/D", f"its /BS is 3 points, dashed: {bs}")
    check(link.get("/H") == "/O", f"its highlight is an outline: {link.get('/H')}")
    colour = [float(v) for v in link.get("/C", [])]
    check(len(colour) == 3 and all(abs(a - b) < 0.01 for a, b in zip(colour, BLUE)),
          f"its colour is the blue swatch's: {colour}")
    check(isinstance(link.get("/AP"), dict) and "/N" in link["/AP"],
          f"it has a normal appearance: {link.get('/AP')}")
    with tempfile.TemporaryDirectory() as work:
        stem = os.path.join(work, "page")
        drawn = subprocess.run(["pdftoppm", "-r", "72", "-singlefile", path, stem],
                               capture_output=True, text=True)
        if not check(drawn.returncode == 0, f"pdftoppm draws the page: {drawn.stderr}"):
            return
        _, _, pixel = ppm_pixels(stem + ".ppm")
        left, bottom, right, top = DRAWN
        edge = [pixel(x, 792 - top + 1) for x in range(left + 2, right - 2)]
        blue = [p for p in edge if p[2] > 150 and p[0] < 80]
        white = [p for p in edge if min(p) > 240]
        check(len(blue) > 40 and len(white) > 20,
              f"poppler draws the top edge dashed in blue ({len(blue)} blue, {len(white)} white)")
        inside = pixel((left + right) // 2, 792 - (bottom + top) // 2)
        check(min(inside) > 240, f"nothing is drawn inside the link: {inside}")


def main():
    return qw.one_document("web.pdf", web_pdf(),
                           lambda q, w, out_dir: properties(q, w, qw.x_window(w.program), out_dir),
                           tools=("xdotool", "qpdf", "pdftoppm"), language="pt-br",
                           args=("--panel", "comments"))


if __name__ == "__main__":
    sys.exit(main())
