#!/usr/bin/env python3
"""The pictures of a page changed with "Edit text & images" in the real window.

edit_images_window.py QUIRE OUT_DIR

Starts quire on pictures.pdf: one page drawing a red picture (100, 600)-(250, 700) and a blue
one (350, 600)-(500, 700), both in the part of the page the window shows. The command "edit.edit_text" chooses the tool "edit-text"; a click
on the red picture selects it (screenshot images-selected.png); a drag moves it 100 px to the
right and makes one edit; a click on the blue picture and Delete remove it (screenshot
images-changed.png). A right click on the red picture opens its menu (screenshot
images-menu.png), whose "Copy Image" puts the picture on the clipboard: the notice tells its
size and `xclip -selection clipboard -t image/png -o` reads a 2 × 2 PNG back. Ctrl+S writes
pictures.pdf, which qpdf checks; mutool draws the red picture at its new place, nothing where
it was and no blue. Exits 0 when every check holds, 77 when xdotool, qpdf, mutool or xclip
is missing.
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402


def pictures_pdf():
    return qw.one_page_pdf(
        qw.stream(b"q 150 0 0 100 100 600 cm /Im0 Do Q\nq 150 0 0 100 350 600 cm /Im1 Do Q"),
        qw.rgb_picture(b"FF0000"), qw.rgb_picture(b"0000FF"),
        page=b"/Contents 4 0 R /Resources << /XObject << /Im0 5 0 R /Im1 6 0 R >> >>")


moved = {}


@qw.on_page()
def edit_pictures(q, window, out_dir, page, x, sx, sy):
    qw.run_command(q, "edit.edit_text")
    qw.tool_is(q, "edit-text", "\"edit.edit_text\" chooses Edit text & images")
    red = (sx(175), sy(650))
    qw.press_at(x, *red)
    q.screenshot(os.path.join(out_dir, "images-selected.png"))
    qw.drag(q, x, red, (red[0] + 100, red[1]))
    check(wait_until("the move is applied", 20, lambda: qw.undo_steps(q) == 1), "the drag moves the red picture")
    x0, _, x1, _ = page["rect"]
    moved["dx"] = 100 * 612 / (x1 - x0)
    qw.press_at(x, sx(425), sy(650))
    qw.xdotool("key", "--window", x, "Delete")
    check(wait_until("the delete is applied", 20, lambda: qw.undo_steps(q) == 2), "Delete removes the blue picture")
    qw.rendered_shot(q, out_dir, "images-changed.png")
    # The menu of the moved picture, and its copy on the clipboard.
    qw.press_at(x, red[0] + 100, red[1], button="3")
    check(wait_until("the picture menu opens", 10, lambda: qw.widget(q, "MenuItem", "Copy Image")),
          "a right click on the picture opens its menu")
    q.screenshot(os.path.join(out_dir, "images-menu.png"))
    if qw.click_widget(q, window, "MenuItem", "Copy Image"):
        check(wait_until("the copy is told", 10, lambda: q.call("ui.state")["notice"] ==
                         "The image has been copied (2 \u00d7 2 pixels)"),
              f"Copy Image tells the size ({q.call('ui.state')['notice']})")
        read = subprocess.run(["xclip", "-selection", "clipboard", "-t", "image/png", "-o"],
                              capture_output=True, timeout=30)
        check(read.returncode == 0 and read.stdout[:8] == b"\x89PNG\r\n\x1a\n",
              f"xclip reads a PNG from the clipboard ({read.returncode}, {read.stderr[:200]})")
        if read.stdout[:8] == b"\x89PNG\r\n\x1a\n":
            check(qw.png_size(read.stdout) == (2, 2), f"the copied picture is 2 x 2 ({qw.png_size(read.stdout)})")


def saved(q, window, _out_dir):
    pdf = qw.saved_by_ctrl_s(q, window, "pictures.pdf")
    if not pdf:
        return
    qw.qpdf_checked(pdf)
    pixel = qw.rgb_drawing(pdf, "pictures.pdf")
    if not pixel:
        return
    dx = int(moved.get("dx", 0))
    check(pixel(175 + dx, 792 - 650) == (255, 0, 0),
          f"the red picture is at its new place ({pixel(175 + dx, 792 - 650)})")
    check(pixel(110, 792 - 650) == (255, 255, 255), f"nothing is left where it was ({pixel(110, 792 - 650)})")
    check(pixel(480, 792 - 650) == (255, 255, 255), f"the blue picture is gone ({pixel(480, 792 - 650)})")


def main():
    return qw.one_document("pictures.pdf", pictures_pdf(), edit_pictures, saved,
                           tools=("xdotool", "qpdf", "mutool", "xclip"))


if __name__ == "__main__":
    sys.exit(main())
