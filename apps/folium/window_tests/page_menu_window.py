#!/usr/bin/env python3
"""The page's menu, the snapshot and files dropped on the page grid, in the real window in pt-BR.

page_menu_window.py QUIRE OUT_DIR

Starts quire in Brazilian Portuguese on menu.pdf: one page with a red picture (100, 600)-(250,
700) and a link over (320, 620)-(480, 660), both in the part of the page the window shows.

- With Select, a right click on the picture opens the page menu with "Copy Image" first
  (screenshot page-menu-picture.png); choosing it tells the size, and
  `xclip -selection clipboard -t image/png -o` reads the 2 × 2 red PNG back.
- A right click on the link opens its menu: "Properties…", "Delete", "Remove all links"
  (screenshot page-menu-link.png); "Properties…" opens the link's dialog (link-props.png).
- "edit.snapshot" chooses the snapshot tool; a drag inside the red picture copies that area:
  the notice tells its size, and the PNG xclip reads back has that size and the picture's red
  (screenshot snapshot.png).
- "page.organize" shows the page grid; quire_drop_probe drops a one-page PDF and a picture
  on the window over the grid: the document has three pages after one undo step, the
  picture's page among them, in the gap after page 1 where the drop lands (screenshot
  grid-drop.png); Ctrl+S writes menu.pdf, which qpdf checks: three pages, and their pictures
  say the order (the red picture's page, the PDF's, the dropped picture's). With the
  Comments panel open as well, no two of the toolbar's controls overlap (organize-toolbar.png).

Exits 0 when every check holds, 77 when xdotool, qpdf or xclip is missing.
"""

import os
import json
import struct
import subprocess
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402

QUIRE = sys.argv[1] if len(sys.argv) > 1 else ""


def menu_pdf():
    return qw.one_page_pdf(
        qw.stream(b"q 150 0 0 100 100 600 cm /Im0 Do Q"),
        qw.rgb_picture(b"FF0000"),
        b"<< /Type /Annot /Subtype /Link /Rect [320 620 480 660] /Border [0 0 1] "
        b"/A << /S /URI /URI (https://example.com/) >> >>",
        page=b"/Contents 4 0 R /Resources << /XObject << /Im0 5 0 R >> >> /Annots [6 0 R]")


def green_png(width, height):
    """An 8-bit RGBA PNG of one green colour."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    rows = b"".join(b"\x00" + b"\x00\xa0\x00\xff" * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def clipboard_png():
    read = subprocess.run(["xclip", "-selection", "clipboard", "-t", "image/png", "-o"],
                          capture_output=True, timeout=30)
    ok = read.returncode == 0 and read.stdout[:8] == b"\x89PNG\r\n\x1a\n"
    check(ok, f"xclip reads a PNG from the clipboard ({read.returncode}, {read.stderr[:200]})")
    return read.stdout if ok else None


def notice(q):
    return q.call("ui.state")["notice"]


@qw.on_page()
def page_menu(q, window, out_dir, page, x, sx, sy):
    # The picture's entries come first in the page menu of the Select tool.
    qw.press_at(x, sx(175), sy(650), button="3")
    copy = qw.pt("Copy Image")
    check(wait_until("the page menu opens", 10, lambda: qw.widget(q, "MenuItem", copy)),
          "a right click on the picture opens the page menu with Copy Image")
    q.screenshot(os.path.join(out_dir, "page-menu-picture.png"))
    if qw.click_widget(q, window, "MenuItem", copy):
        told = qw.pt("The image has been copied ({w} \u00d7 {h} pixels)").replace("{w}", "2").replace("{h}", "2")
        check(wait_until("the copy is told", 10, lambda: notice(q) == told), f"Copy Image tells the size ({notice(q)})")
        png = clipboard_png()
        if png:
            width, height, rows = qw.png_pixels(png)
            check((width, height) == (2, 2), f"the copied picture is 2 x 2 ({width} x {height})")
            check(rows[0][:3] == b"\xff\x00\x00", f"the copied picture is red ({rows[0][:4]})")

    # The link's own menu, and its properties from there.
    qw.press_at(x, sx(400), sy(640), button="3")
    props = qw.pt("Properties\u2026")
    check(wait_until("the link menu opens", 10, lambda: qw.widget(q, "MenuItem", props)),
          "a right click on the link opens its menu")
    for label in ("Delete", "Remove all links"):
        check(qw.widget(q, "MenuItem", qw.pt(label)), f"the link menu offers {label}")
    q.screenshot(os.path.join(out_dir, "page-menu-link.png"))
    if qw.click_widget(q, window, "MenuItem", props):
        check(qw.dialog_shows(q, "LinkProps", "Properties\u2026 opens the link's dialog"), "the link dialog opens")
        qw.steady_shot(q, out_dir, "link-props.png")
        qw.xdotool("key", "--window", x, "Escape")
        check(wait_until("the link dialog closes", 10, lambda: not q.call("ui.state").get("dialog")),
              "Escape closes the link dialog")

    # A snapshot of part of the picture: what the clipboard gets is the page's red.
    qw.run_command(q, "edit.snapshot")
    qw.tool_is(q, "snapshot", "\"edit.snapshot\" chooses the snapshot tool")
    qw.drag(q, x, (sx(120), sy(690)), (sx(230), sy(610)))
    prefix = qw.pt("The selected area has been copied ({w} \u00d7 {h} pixels)").split("(")[0]
    check(wait_until("the snapshot is told", 10, lambda: (notice(q) or "").startswith(prefix)),
          f"the snapshot tells its size ({notice(q)})")
    q.screenshot(os.path.join(out_dir, "snapshot.png"))
    png = clipboard_png()
    if png:
        width, height, rows = qw.png_pixels(png)
        told = notice(q) or ""
        check(f"({width} \u00d7 {height} " in told, f"the notice names the copied size {width} x {height}: {told}")
        check(width > 20 and height > 20, f"the snapshot is the dragged area ({width} x {height})")
        middle = rows[height // 2][(width // 2) * 4:(width // 2) * 4 + 4]
        check(middle[0] > 200 and middle[1] < 60 and middle[2] < 60 and middle[3] == 255,
              f"the snapshot holds the picture's red ({middle})")


def grid_drop(q, window, out_dir):
    x = qw.focused(window)
    qw.run_command(q, "page.organize")
    check(wait_until("the page grid shows", 10, lambda: q.call("ui.state")["active"]["organize"]),
          "page.organize shows the page grid")
    qw.frames(q)
    probe = os.path.join(os.path.dirname(QUIRE), "quire_drop_probe")
    if not check(os.path.exists(probe), f"the drop probe is built: {probe}"):
        return
    with open(window.path("extra.pdf"), "wb") as f:
        f.write(qw.box_pdf())
    with open(window.path("green.png"), "wb") as f:
        f.write(green_png(40, 30))
    # The probe drops at the window's middle, right of the only card: the gap after page 1.
    before = qw.undo_steps(q)
    done = subprocess.run([probe, x, window.path("extra.pdf"), window.path("green.png")],
                          capture_output=True, text=True, timeout=60)
    check(done.returncode == 0, f"the window takes the drop: {done.stderr.strip()}")
    check(wait_until("the dropped pages go in", 20,
                     lambda: q.call("ui.state")["documents"][0]["pages"] == 3),
          f"the grid takes both files' pages ({q.call('ui.state')['documents']})")
    state = q.call("ui.state")
    check(len(state["documents"]) == 1, f"no tab opens for the dropped files: {state['documents']}")
    check(qw.undo_steps(q) == before + 1, f"the drop is one undo step ({before} -> {qw.undo_steps(q)})")
    qw.rendered_shot(q, out_dir, "grid-drop.png")

    # With the inspector open beside the tools panel the toolbar's controls still stand apart.
    qw.run_command(q, "comment.list")
    qw.frames(q, 3)
    rects = {}
    for label in ("Move earlier", "Move later", "Select pages", "Smaller pages", "Reset page size",
                  "Larger pages", "Save pages", "Close"):
        shown = qw.widget(q, "Button", qw.pt(label))
        if check(shown is not None, f"the toolbar shows {label}"):
            rects[label] = shown["rect"]
    names = list(rects)
    for i, a in enumerate(names):
        for b in names[i + 1:]:
            ra, rb = rects[a], rects[b]
            apart = ra[2] <= rb[0] or rb[2] <= ra[0] or ra[3] <= rb[1] or rb[3] <= ra[1]
            check(apart, f"{a} {ra} and {b} {rb} share no pixel")
    qw.steady_shot(q, out_dir, "organize-toolbar.png")


def saved(q, window, _out_dir):
    pdf = qw.saved_by_ctrl_s(q, window, "menu.pdf")
    if not pdf:
        return
    qw.qpdf_checked(pdf)
    pages = qw.qpdf("--show-npages", pdf).stdout.strip()
    check(pages == "3", f"qpdf counts three pages ({pages})")
    # The dropped pages went into the gap after the first page, in drop order: the page
    # with the red picture first, the PDF's page without pictures, the picture's page last.
    shown = subprocess.run(["qpdf", "--json", "--json-key=pages", pdf], capture_output=True, text=True, timeout=60)
    try:
        entries = json.loads(shown.stdout)["pages"]
        sizes = [[(i["width"], i["height"]) for i in p.get("images", [])] for p in entries]
        check(sizes == [[(2, 2)], [], [(40, 30)]], f"the pages' pictures say their order ({sizes})")
    except (ValueError, KeyError) as e:
        check(False, f"qpdf lists the pages: {e}")


def main():
    return qw.one_document("menu.pdf", menu_pdf(), page_menu, grid_drop, saved,
                           tools=("xdotool", "qpdf", "xclip"), language="pt-br")


if __name__ == "__main__":
    sys.exit(main())
