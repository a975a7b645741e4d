#!/usr/bin/env python3
"""A group moved against the page edge and a word made bold in the line editor, in pt-BR.

group_format_window.py QUIRE OUT_DIR

Starts quire in Brazilian Portuguese on growth.pdf: one page with the paragraph "strong growth
in the north" in 14-point Helvetica at (40, 700), a red picture (250, 640)-(350, 680) and a
text box this program added over (400, 600)-(500, 650) that draws a blue rectangle. The
command "edit.edit_text" chooses the tool; a marquee selects the three objects ("3 objetos
selecionados", screenshot group-selected.png) and a drag on the picture 106 points left and 85
down moves them in one edit; the group's left edge stops at the page's, so each of the three
moves 40 points left and 85 down (screenshot group-moved.png). Escape ends the selection; a
click on the paragraph opens the line editor, a double click picks "strong", and a press of
"Negrito" in the Text format section with the real pointer makes it bold while the editor stays
open and takes the keyboard back (screenshot format-bold.png). Ctrl+S writes growth.pdf: qpdf
checks it; `pdftotext -bbox` finds the paragraph's words moved by the group's offset, "growth"
starting after the bold "strong" ends, and plain pdftotext reads "strong growth"; mutool draws
the picture and the box moved by the same offset. Exits 0 when every check holds, 77 when
xdotool, qpdf, mutool or pdftotext is missing.
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402

TEXT = "strong growth in the north"
# The group's box starts at the paragraph's x = 40: a drag of 106 points left stops there.
WANT_DX, WANT_DY = -40.0, -85.0


def growth_pdf():
    return qw.one_page_pdf(
        qw.stream(b"BT /F1 14 Tf 40 700 Td (%s) Tj ET" % TEXT.encode()),
        qw.stream(b"q 100 0 0 40 250 640 cm /Im0 Do Q"),
        qw.ADDED_BOX,
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        qw.rgb_picture(b"FF0000"),
        page=b"/Contents [4 0 R 5 0 R 6 0 R] "
             b"/Resources << /Font << /F1 7 0 R >> /XObject << /Im0 8 0 R >> >>")


before = {}


@qw.on_page()
def move_group(q, window, out_dir, _page, x, sx, sy):
    before["words"] = qw.bbox_words(window.path("growth.pdf"))
    qw.run_command(q, "edit.edit_text")
    qw.drag(q, x, (sx(20), sy(770)), (sx(530), sy(585)))
    check(wait_until("the count shows", 10, lambda: qw.widget(q, "Label", "3 objetos selecionados")),
          "the marquee selects the paragraph, the picture and the added box")
    q.screenshot(os.path.join(out_dir, "group-selected.png"))
    qw.drag(q, x, (sx(300), sy(660)), (sx(300 - 106), sy(660 - 85)))
    check(wait_until("the move is applied", 20, lambda: qw.undo_steps(q) == 1), "the drag moves the group in one edit")
    qw.rendered_shot(q, out_dir, "group-moved.png")
    q.call("ui.key", {"key": "Escape"})
    check(wait_until("the selection ends", 10, lambda: not qw.widget(q, "Label", "3 objetos selecionados")),
          "Escape ends the selection")


@qw.on_page()
def bold_word(q, window, out_dir, _page, x, sx, sy):
    # "strong" now begins at x = 0 with its baseline at 615.
    qw.editor_opens(q, x, (sx(20), sy(619)), "a click on the moved paragraph opens the line editor",
                    "Editar texto")
    qw.xdotool("mousemove", "--window", x, str(sx(20)), str(sy(619)))
    qw.frames(q)
    qw.apart_from_last_click("1")
    qw.xdotool("click", "--window", x, "--repeat", "2", "--delay", "80", "1")
    qw.frames(q)
    steps = qw.undo_steps(q)
    if not qw.click_widget(q, window, "Button", "Negrito"):
        return
    check(wait_until("the bold word is applied", 20, lambda: qw.undo_steps(q) == steps + 1),
          "the press restyles the selection in one edit")
    check(wait_until("the editor stays", 10, lambda: qw.keyboard_in(q, "Editar texto")),
          "the editor stays open and takes the keyboard back after the press")
    qw.rendered_shot(q, out_dir, "format-bold.png")
    q.call("ui.key", {"key": "Escape"})
    check(wait_until("the editor closes", 10, lambda: not qw.widget(q, "TextField", "Editar texto")),
          "Escape closes the editor")


def saved(q, window, _out_dir):
    pdf = qw.saved_by_ctrl_s(q, window, "growth.pdf")
    if not pdf:
        return
    qw.qpdf_checked(pdf)
    plain = subprocess.run(["pdftotext", pdf, "-"], capture_output=True, text=True, timeout=60).stdout
    check("strong growth" in plain, f"pdftotext reads \"strong growth\" ({plain!r})")
    now = {w[0]: w for w in qw.bbox_words(pdf)}
    was = {w[0]: w for w in before.get("words", [])}
    for word in ("growth", "north"):
        if check(word in now and word in was, f"pdftotext finds \"{word}\" before and after"):
            dy = was[word][2] - now[word][2]
            check(abs(now[word][1] - was[word][1] - WANT_DX) < 6 and abs(dy - WANT_DY) < 1.5,
                  f"\"{word}\" moved with the group ({now[word]} from {was[word]})")
    if check("strong" in now and "growth" in now, "pdftotext finds both words"):
        check(now["growth"][1] > now["strong"][3] + 1,
              f"\"growth\" starts after the bold \"strong\" ({now['strong']}, {now['growth']})")
        check(abs(now["strong"][1] - (40 + WANT_DX)) < 1.5, f"\"strong\" stands at the page's edge ({now['strong']})")
    pixel = qw.rgb_drawing(pdf, "growth.pdf")
    if not pixel:
        return
    dx, dy = int(WANT_DX), int(WANT_DY)
    qw.colours_hold(pixel, (("the picture at its new place", (340 + dx, 792 - (660 + dy)), (255, 0, 0)),
                            ("nothing where the picture began", (345, 792 - 660), (255, 255, 255)),
                            ("the box at its new place", (490 + dx, 792 - (625 + dy)), (0, 0, 255)),
                            ("nothing where the box began", (495, 792 - 625), (255, 255, 255))))


def main():
    return qw.one_document("growth.pdf", growth_pdf(), move_group, bold_word, saved,
                           tools=("xdotool", "qpdf", "mutool", "pdftotext"), language="pt-br")


if __name__ == "__main__":
    sys.exit(main())
