#!/usr/bin/env python3
"""Comment styles from the quick bar and the page's right-click menu in the real window.

comment_style_window.py QUIRE OUT_DIR

`quire --control cf --language en --quick square box.pdf`: the quick bar shows the
rectangle tool's controls after its separator (the pin, "Colour", "Fill colour: none",
"Opacity", "Line thickness"), and the colour dot is red (227, 33, 33) on screen. A click
with the real pointer on the dot opens the swatches; a click on "Green" closes them and
the dot turns green (46, 158, 92). A drag makes a rectangle and Ctrl+S saves; a right
click on the rectangle opens the page menu with the comment entries, and pointing at
"Set status" shows the five statuses; Escape closes it; a right click on an empty spot
shows "Add a sticky note here" and "Comments panel". qpdf --check passes and qpdf --json
reads the Square's C as [0.18 0.62 0.36]. Screenshots in OUT_DIR: style-bar.png,
style-swatches.png, style-green.png, style-menu.png, style-status.png and
style-empty-menu.png. Exits 0 when every check holds, 77 when xdotool or qpdf is missing.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, first_page, page_mapper, wait_until  # noqa: E402

COMMENT_ENTRIES = ["Edit text…", "Reply", "Set status", "Colour", "Mark with checkmark", "Copy text",
                   "Delete", "Properties…", "Make Current Properties Default"]
STATUSES = ["None", "Accepted", "Cancelled", "Completed", "Rejected"]


def widgets(q, role=None):
    params = {"limit": 500}
    if role:
        params["role"] = role
    return q.call("ui.inspect", params)["widgets"]


def widget(q, role, label):
    for w in widgets(q, role):
        if w.get("label") == label:
            return w
    return None


def centre(w):
    x0, y0, x1, y1 = w["rect"]
    return int((x0 + x1) / 2), int((y0 + y1) / 2)


def pixel(q, x, y):
    """The RGB of one window point (a 1 x 1 screenshot at it)."""
    data, _, _ = q.screenshot(region=[x, y, x + 1, y + 1])
    _, _, rows = qw.png_pixels(data)
    return tuple(rows[0][0:3])


def menu_items(q):
    return [w.get("label") for w in widgets(q, "MenuItem")]


def run(q, window, out_dir):
    x = qw.focused(window)
    page = qw.drawn_page(q)
    if not page:
        return
    labels = [w.get("label") for w in widgets(q, "Button")]
    shown = [l for l in ["Keep tool selected", "Colour", "Fill colour: none", "Opacity", "Line thickness"]
             if l in labels]
    check(len(shown) == 5, f"the quick bar shows the rectangle tool's five controls ({shown})")
    dot = widget(q, "Button", "Colour")
    if not check(dot is not None, "the colour dot is in the quick bar"):
        return
    q.screenshot(os.path.join(out_dir, "style-bar.png"))
    cx, cy = centre(dot)
    red = pixel(q, cx, cy)
    check(red == (227, 33, 33), f"the colour dot is red 227, 33, 33 ({red})")
    qw.press_at(x, cx, cy)
    green = wait_until("the swatches open", 10, lambda: widget(q, "Button", "Green"))
    if not check(green is not None, "a click on the dot opens the swatches"):
        return
    qw.steady_shot(q, out_dir, "style-swatches.png")
    gx, gy = centre(green)
    qw.press_at(x, gx, gy)
    check(wait_until("the swatches close", 10, lambda: widget(q, "Button", "Green") is None),
          "choosing Green closes the swatches")
    qw.steady(q)
    now = pixel(q, cx, cy)
    check(now == (46, 158, 92), f"the colour dot turns green 46, 158, 92 ({now})")
    q.screenshot(os.path.join(out_dir, "style-green.png"))
    # A rectangle in the new colour.
    sx, sy = page_mapper(first_page(q))
    qw.xdotool("mousemove", "--window", x, str(sx(200)), str(sy(600)))
    qw.frames(q)
    qw.xdotool("mousedown", "--window", x, "1")
    # A frame for each step, so that the window sees the pointer travel.
    for i in range(1, 9):
        qw.xdotool("mousemove", "--window", x, str(sx(200 + 250 * i / 8)), str(sy(600 - 150 * i / 8)))
        qw.frames(q, 1)
    qw.xdotool("mouseup", "--window", x, "1")
    check(wait_until("the rectangle is added", 20, lambda: q.call("ui.state")["documents"][0]["dirty"]),
          "the drag adds a rectangle")
    qw.frames(q)
    qw.ctrl_s(q, x, window.path("box.pdf"))
    # A right click on the rectangle's top edge.
    qw.steady(q)
    sx, sy = page_mapper(first_page(q))
    qw.press_at(x, sx(325), sy(600), "3")
    items = wait_until("the menu opens", 10, lambda: menu_items(q) or None) or []
    check(items == COMMENT_ENTRIES, f"a right click on the rectangle opens the comment entries ({items})")
    qw.steady_shot(q, out_dir, "style-menu.png")
    status = widget(q, "MenuItem", "Set status")
    if status:
        qw.xdotool("mousemove", "--window", x, *map(str, centre(status)))
        # The sub-menu opens once the pointer has rested on its entry.
        items = wait_until("the statuses show", 10, lambda: (i := menu_items(q))[-5:] == STATUSES and i) \
            or menu_items(q)
        check(items[-5:] == STATUSES, f"pointing at Set status lists the statuses ({items})")
        q.screenshot(os.path.join(out_dir, "style-status.png"))
    qw.xdotool("key", "--window", x, "Escape")
    check(wait_until("the menu closes", 10, lambda: not menu_items(q)), "Escape closes the menu")
    qw.press_at(x, sx(100), sy(150), "3")
    items = wait_until("the menu opens", 10, lambda: menu_items(q) or None) or []
    check(items == ["Add a sticky note here", "Comments panel"],
          f"a right click on an empty spot offers a note and the panel ({items})")
    qw.steady_shot(q, out_dir, "style-empty-menu.png")
    qw.xdotool("key", "--window", x, "Escape")


def judged(window):
    saved = window.path("box.pdf")
    qw.qpdf_checked(saved)
    squares = [a for a in qw.qpdf_annotations(saved) if a.get("/Subtype") == "/Square"]
    if check(squares, "qpdf finds the Square"):
        colour = [round(c, 2) for c in squares[0].get("/C", [])]
        check(colour == [0.18, 0.62, 0.36], f"the Square's C is [0.18 0.62 0.36] ({colour})")


def main():
    return qw.one_document("box.pdf", qw.box_pdf(b""), run, tools=("xdotool", "qpdf"), after=judged,
                           prefix="quire-comment-style-", args=("--quick", "square"))


if __name__ == "__main__":
    sys.exit(main())
