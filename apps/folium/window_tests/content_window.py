#!/usr/bin/env python3
"""Content commands in the real window, run over the control channel as a script would.

content_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en box.pdf`: one letter page with a small black box in
its middle and a highlight just above it. The Fields, Signatures and Tags commands choose their
inspector tabs; "Flatten comments" names the edit in the notice while flattening is not
built; "Fit visible" zooms until the box spans the view's width less 32 points, 16 from its
left edge and 28 from its top, in the window's state and on the screenshot (OUT_DIR/
content-fit-visible.png). Exits 0 when every check holds.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check  # noqa: E402

# The box: 100 points square, centred on the 612 × 792 page; the highlight above it, inside
# its width, is ink too, so the ink's top is the highlight's.
BOX = (256.0, 346.0, 356.0, 446.0)
INK_TOP = 472.0


def box_pdf():
    content = b"0 g %g %g 100 100 re f" % (BOX[0], BOX[1])
    return qw.one_page_pdf(
        qw.stream(content),
        b"<< /Type /Annot /Subtype /Highlight /Rect [270 460 340 472] /C [1 1 0] "
        b"/QuadPoints [270 472 340 472 270 460 340 460] >>",
        page=b"/Contents 4 0 R /Annots [5 0 R]")


def command(quire, name):
    quire.call("ui.command", {"id": name})
    return quire.call("ui.state")


def black_run(rows, y):
    """The first and last black pixel of row y, or None."""
    row = rows[y]
    black = [x for x in range(len(row) // 4) if max(row[4 * x : 4 * x + 3]) < 60]
    return (black[0], black[-1]) if black else None


def run(out_dir):
    def body(quire, window):
        if not qw.wait_documents(quire, "box.pdf is open"):
            quire.call("ui.quit")
            return
        for name, panel in (("form.fields", "Fields"), ("sign.panel", "Signatures"),
                            ("a11y.tags", "Tags")):
            state = command(quire, name)
            check(state["right_panel"] == panel, f"{name} shows {panel}: {state['right_panel']}")

        # Flattening the highlight changes the file; undoing it leaves the file clean.
        state = command(quire, "comment.flatten")
        check(state["documents"][0]["dirty"], f"Flatten comments changes the file: {state['notice']}")
        state = command(quire, "edit.undo")
        check(not state["documents"][0]["dirty"], "undoing the flatten leaves the file clean")

        before = quire.call("ui.state")["active"]
        state = command(quire, "view.fit_visible")
        active = state["active"]
        check(active["fit"] == "None", f"Fit visible leaves fitting: {active['fit']}")
        check(active["zoom_percent"] > before["zoom_percent"],
              f"Fit visible zooms in: {before['zoom_percent']} -> {active['zoom_percent']}")

        # The layout after the zoom: the box in window points, from the page's rectangle.
        def placed():
            a = quire.call("ui.state")["active"]
            return a if a["pages_on_screen"] else None
        active = qw.wait_until("the page is on screen after the zoom", 20, placed)
        if active:
            x0, y0, x1, y1 = active["pages_on_screen"][0]["rect"]
            vx0, vy0, vx1, vy1 = active["viewport"]
            sx, sy = (x1 - x0) / 612, (y1 - y0) / 792
            left, right = x0 + BOX[0] * sx, x0 + BOX[2] * sx
            top = y0 + (792 - INK_TOP) * sy
            # The ink is found in a render of about 800 pixels on the page's longer side: its
            # edges are known to a pixel of that render, as wide on screen as `pixel`.
            pixel = (x1 - x0) / (800 * 612 / 792)
            near = 1.5 * pixel
            check(abs(left - vx0 - 16) < near, f"the box starts 16 points in: {left - vx0}")
            check(abs((right - left) - (vx1 - vx0 - 32)) < 2 * near,
                  f"the box spans the width less 32: {right - left} of {vx1 - vx0}")
            check(abs(top - vy0 - 28) < near, f"the highlight's top is 28 points down: {top - vy0}")

            # The screenshot shows it: a black run from left to right across the box's
            # middle, in a strip of the viewport (a whole window is slow to decode here).
            quire.screenshot(os.path.join(out_dir, "content-fit-visible.png"))
            middle = y0 + (792 - (BOX[1] + BOX[3]) / 2) * sy
            strip = [vx0, middle, vx1, middle + 4]

            # A frame drawn while the zoom still settles shows the box at an in-between
            # width, so the wait is for the box at its place, not for any black run.
            last = {}

            def drawn():
                data, width, _ = quire.screenshot(region=strip)
                w, _, rows = qw.png_pixels(data)
                scale = w / (vx1 - vx0)
                found = black_run(rows, 1)
                if not found:
                    return None
                first, last_x = found
                last["run"] = (vx0 + first / scale, vx0 + (last_x + 1) / scale)
                drawn_left, drawn_right = last["run"]
                return abs(drawn_left - left) < 3 and abs(drawn_right - right) < 3
            if not qw.wait_until("the zoomed box is drawn", 30, drawn):
                check(False, f"the box is drawn from {left} to {right}: {last.get('run')}")

        # Ctrl+3, the command's key, fits again after the view went back to the page width.
        state = command(quire, "view.fit_width_scrolling")
        check(state["active"]["fit"] == "Width", f"fit width again: {state['active']['fit']}")
        quire.call("ui.key", {"key": "3", "modifiers": ["ctrl"]})
        state = qw.wait_until("Ctrl+3 fits the visible content", 20,
                              lambda: (lambda s: s if s["active"]["fit"] == "None" else None)(
                                  quire.call("ui.state")))
        quire.call("ui.quit")

    return qw.session(qw_exe, {"box.pdf": box_pdf()}, body)


if __name__ == "__main__":
    qw_exe, out = qw.arguments()
    sys.exit(qw.outcome(run(out).work))
