#!/usr/bin/env python3
"""Preparing a form in the real window, with the mouse as a person uses it.

prepare_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en blank.pdf` under the display it is given: one
empty Letter page. "form.prepare" enters the mode with the Fields panel; "Add a text field"
arms `field-text` and says how to place it; a click at (100, 700) adds Text1. The option
quick=field-checkbox arms the check box, which a drag draws; the check box is then moved by
its middle and resized by its bottom-right handle, and Save writes the file, in which qpdf
finds Text1 /Tx at [100 678 244 700] and the check box /Btn where it was moved and sized.
Then the check box, clicked, goes with Delete, and after Save qpdf finds Text1 alone and
passes --check. Screenshots go to OUT_DIR as prepare-placed.png and prepare-deleted.png.
Exits 0 when every check holds, 77 when qpdf or xdotool is missing.
"""

import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402
from quire_control import ControlError  # noqa: E402


def blank_pdf():
    return qw.one_page_pdf()


def fields(pdf):
    """(name, type, rect) of every field the form's /Fields lists, as qpdf reads the file
    (a deleted field's dictionary may stay in the file, unreferenced)."""
    data = json.loads(subprocess.run(["qpdf", "--json", pdf], capture_output=True, text=True,
                                     timeout=60).stdout)
    objects = data["qpdf"][1]

    def get(value):
        if isinstance(value, str) and value.endswith(" R"):
            entry = objects.get("obj:" + value, {})
            return entry.get("value", entry)
        return value

    root = get(objects["trailer"]["value"]["/Root"])
    form = get(root.get("/AcroForm", {}))
    found = []
    for ref in get(form.get("/Fields", [])):
        body = get(ref)
        found.append((qw.qpdf_text(body.get("/T")), body.get("/FT"),
                      [float(v) for v in get(body.get("/Rect", []))]))
    return sorted(found)


def near(rect, want, within=1.0):
    return len(rect) == 4 and all(abs(a - b) <= within for a, b in zip(rect, want))


class Mouse:
    """Real pointer input over the window, at user-space points of the page on screen."""

    def __init__(self, q, window):
        self.q = q
        self.x = qw.x_window(window.program)
        self.ux, self.uy = qw.page_mapper(qw.first_page(q))

    def settle(self):
        """The page where it now stands still: a notice bar above the pages moves them down."""
        self.ux, self.uy = qw.page_mapper(qw.steady_page(self.q) or qw.first_page(self.q))

    def move(self, u):
        qw.xdotool("mousemove", "--window", self.x, str(self.ux(u[0])), str(self.uy(u[1])))
        qw.frames(self.q)

    def click(self, u):
        self.settle()
        self.move(u)
        qw.apart_from_last_click()
        qw.xdotool("click", "1")
        qw.frames(self.q)
        qw.LAST_CLICK[:] = [time.monotonic(), None]

    def drag(self, a, b, steps=10):
        self.settle()
        self.move(a)
        qw.xdotool("mousedown", "1")
        qw.frames(self.q)
        # A frame for each step, so that the window sees the pointer travel.
        for i in range(1, steps + 1):
            qw.xdotool("mousemove", "--window", self.x,
                       str(self.ux(a[0] + (b[0] - a[0]) * i / steps)),
                       str(self.uy(a[1] + (b[1] - a[1]) * i / steps)))
            qw.frames(self.q, 1)
        qw.frames(self.q)
        qw.xdotool("mouseup", "1")
        qw.steady(self.q)


def save(q, pdf):
    before = os.stat(pdf).st_mtime_ns
    check(q.call("ui.command", {"id": "file.save"}) == {"ran": "file.save"}, "file.save runs")
    wait_until("the file is written", 30, lambda: os.stat(pdf).st_mtime_ns != before
               and not q.call("ui.state")["documents"][0]["dirty"])


def prepare(q, window, out_dir):
    pdf = window.path("blank.pdf")
    qw.wait_documents(q, "blank.pdf is open")
    check(q.call("ui.command", {"id": "form.prepare"}) == {"ran": "form.prepare"}, "form.prepare runs")
    state = q.call("ui.state")
    check(state["right_panel"] == "Fields", f"Prepare a form shows the Fields panel ({state['right_panel']})")
    q.call("ui.command", {"id": "form.add.text"})
    state = q.call("ui.state")
    check(state["quick_tool"] == "field-text", f"\"Add a text field\" arms field-text ({state['quick_tool']})")
    check(state["notice"] == "Click on the page to add a text field, or drag to set its size",
          f"the tool says how to place it ({state['notice']})")
    mouse = Mouse(q, window)
    mouse.click((100, 700))
    state = q.call("ui.state")
    check(state["quick_tool"] == "select", f"a placed field hands back Select ({state['quick_tool']})")
    # The quick option arms the check box; a drag draws it.
    answer = q.call("ui.set", {"key": "quick", "value": "field-checkbox"})
    check(answer.get("set") == "quick", f"quick=field-checkbox is taken ({answer})")
    try:
        refused = str(q.call("ui.set", {"key": "quick", "value": "field-nothing"}))
    except ControlError as e:
        refused = str(e)
    check("unknown tool field-nothing" in refused, f"an unknown field tool is refused ({refused})")
    mouse.drag((300, 500), (330, 470))
    # Moved by its middle, then resized by its bottom-right handle.
    mouse.drag((315, 485), (355, 445))
    mouse.drag((370, 430), (390, 410))
    mouse.move((450, 300))
    qw.steady_shot(q, out_dir, "prepare-placed.png")
    save(q, pdf)
    found = fields(pdf)
    names = [f[0] for f in found]
    check(len(found) == 2, f"two fields are saved ({found})")
    text = [f for f in found if f[1] == "/Tx"]
    boxes = [f for f in found if f[1] == "/Btn"]
    check(len(text) == 1 and text[0][0] == "Text1" and near(text[0][2], [100, 678, 244, 700]),
          f"Text1 /Tx at [100 678 244 700] ({text})")
    check(len(boxes) == 1 and near(boxes[0][2], [340, 410, 390, 460], 2.5),
          f"the check box moved and resized to about [340 410 390 460] ({boxes}, {names})")

    # Clicked, the check box goes with Delete.
    mouse.click((365, 435))
    q.call("ui.key", {"key": "Delete"})
    wait_until("Delete changes the document", 10, lambda: q.call("ui.state")["documents"][0]["dirty"])
    mouse.move((450, 300))
    qw.steady_shot(q, out_dir, "prepare-deleted.png")
    save(q, pdf)
    found = fields(pdf)
    check(len(found) == 1 and found[0][0] == "Text1" and found[0][1] == "/Tx"
          and near(found[0][2], [100, 678, 244, 700]), f"Text1 alone is left ({found})")
    checked = subprocess.run(["qpdf", "--check", pdf], capture_output=True, text=True, timeout=60)
    check(checked.returncode == 0, "qpdf --check passes: " + checked.stdout + checked.stderr)
    q.call("ui.quit")


def main():
    return qw.documents_in_turn(qw.Whole({"blank.pdf": blank_pdf()}, prepare), tools=("qpdf", "xdotool"))


if __name__ == "__main__":
    sys.exit(main())
