#!/usr/bin/env python3
"""Set Page Boxes in the real window, as a new user meets it.

page_boxes_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en four.pdf` under the display it is given. The
command "page.boxes" opens "Set Page Boxes" on the current page (screenshot
page-boxes-command.png), and Cancel closes it. The crop tool ("page.crop") double-clicked
on page 3 makes page 3 current and opens the dialog again, its preview captioned
"Page 3". In points, a Left margin of 72 and a Top margin of 36 on "Current page (3)"
shade the preview outside the new crop box (screenshot page-boxes.png); OK and Ctrl+S
write four.pdf, which qpdf checks, with the CropBox [72 0 612 756] on page 3 only.
Screenshots go to OUT_DIR. Exits 0 when every check holds, 77 when qpdf or xdotool is
missing.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until, widget  # noqa: E402


def four_pdf():
    return qw.pages_pdf([b"BT /F1 48 Tf 72 650 Td (Page %d) Tj ET\n"
                         b"0.2 0.4 0.8 rg 72 100 468 400 re f\n" % n for n in range(1, 5)])


def retype(q, label, text):
    """The field takes the keyboard, its text is selected whole and typed over. The field is
    named by its id: a list just closed may still name an entry like it."""
    field = wait_until(f"the field \"{label}\"", 10, lambda: widget(q, "TextField", label))
    if not field:
        return False
    q.call("ui.focus", {"id": field["id"]})
    wait_until(f"\"{label}\" takes the keyboard", 10,
               lambda: qw.keyboard_in(q, label))
    q.call("ui.key", {"key": "A", "modifiers": ["ctrl"]})
    q.call("ui.type", {"text": text})
    return wait_until(f"\"{label}\" reads {text}", 10,
                      lambda: (w := widget(q, "TextField", label)) and w.get("value") == text)


def from_command(q, window, out_dir):
    if not qw.command_opens(q, "page.boxes", "PageBoxes", "\"page.boxes\" opens \"Set Page Boxes\""):
        return
    check(wait_until("the title", 10, lambda: widget(q, "Label", "Set Page Boxes")),
          "the dialog is titled \"Set Page Boxes\"")
    check(wait_until("the preview of page 1", 10, lambda: widget(q, "Label", "Page 1")),
          "the preview shows the current page, \"Page 1\"")
    qw.shot_and_press(q, window, os.path.join(out_dir, "page-boxes-command.png"), "Cancel", "Cancel closes it")


def from_crop_tool(q, window, out_dir):
    q.call("ui.command", {"id": "page.crop"})
    q.call("ui.set", {"key": "page", "value": "3"})
    state = wait_until("page 3 is shown", 20,
                       lambda: (s := q.call("ui.state"))["active"]["page"] == 3 and s)
    if not state:
        return
    rect = next((p["rect"] for p in state["active"]["pages_on_screen"] if p["page"] == 3), None)
    if not check(rect is not None, "page 3 is on screen"):
        return
    x0, y0, x1, y1 = rect
    x = qw.x_window(window.program)
    qw.xdotool("mousemove", "--window", x, str(int((x0 + x1) / 2)), str(int(y0 + (y1 - y0) * 0.3)))
    qw.frames(q)
    qw.xdotool("click", "--repeat", "2", "--delay", "80", "1")
    if not qw.dialog_shows(q, "PageBoxes", "a double-click with the crop tool opens \"Set Page Boxes\""):
        return
    check(wait_until("the preview of page 3", 10, lambda: widget(q, "Label", "Page 3")),
          "the dialog reads page 3")
    if qw.click_widget(q, window, "Button", "Units"):
        qw.click_widget(q, window, "MenuItem", "pt")
    check(wait_until("points", 10, lambda: (w := widget(q, "Button", "Units")) and w.get("value") == "pt"),
          "Units reads \"pt\"")
    qw.click_widget(q, window, "CheckBox", "Current page (3)")
    check(wait_until("the current page chosen", 10,
                     lambda: (w := widget(q, "CheckBox", "Current page (3)")) and w.get("value") == "true"),
          "\"Current page (3)\" is chosen")
    check(retype(q, "Left", "72"), "Left reads 72")
    check(retype(q, "Top", "36"), "Top reads 36")
    qw.shot_and_press(q, window, os.path.join(out_dir, "page-boxes.png"), "OK", "OK closes the dialog")
    check(wait_until("the box is set", 20, lambda: q.call("ui.state")["documents"][0]["dirty"]),
          "OK crops the page")


def saved(q, window, _out_dir):
    data = qw.saved_json(q, window, "four.pdf")
    if data is None:
        return
    crops = [(n, [round(v, 2) for v in box]) for n, box in qw.page_entries(data, "/CropBox")]
    check(crops == [(3, [72, 0, 612, 756])], f"page 3 alone has the CropBox [72 0 612 756] ({crops})")


def main():
    return qw.one_document("four.pdf", four_pdf(), from_command, from_crop_tool, saved,
                           tools=("xdotool", "qpdf"))


if __name__ == "__main__":
    sys.exit(main())
