#!/usr/bin/env python3
"""Cropping, page numbering and the opening view in the real window, as a new user meets them.

crop_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en five.pdf` under the display it is given. five.pdf
has five pages, an OpenAction [page 3 /Fit] and /PageMode /UseThumbs: it opens at page 3,
fitted whole, with the Pages tab shown. The command "page.crop" chooses the crop tool and
says how it works; a drag with the mouse over page 3 shades the page outside the selection
(screenshot crop-drag.png) and, released, crops page 3. "page.number" opens "Number pages"
for the current page; "i, ii, iii" and the prefix "A-" preview "Labels: A-i. Later pages
keep their labels." (screenshot number-pages.png); OK and Ctrl+S write five.pdf, which qpdf
checks, with a CropBox on page 3 only and the page labels 1, 2, A-i, 4, 5. Screenshots go
to OUT_DIR as open-at-page-3.png, crop-drag.png, cropped.png and number-pages.png. Exits 0
when every check holds, 77 when qpdf or xdotool is missing.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until, widget  # noqa: E402


def five_pdf():
    return qw.pages_pdf([b"BT /F1 48 Tf 72 650 Td (Page %d) Tj ET\n"
                         b"0.2 0.4 0.8 rg 72 100 468 400 re f\n" % n for n in range(1, 6)],
                        catalog=b"/OpenAction [5 0 R /Fit] /PageMode /UseThumbs")


def page_rect(state, page):
    for shown in state["active"]["pages_on_screen"]:
        if shown["page"] == page:
            return shown["rect"]
    return None


def opening_view(q, _window, out_dir):
    state = wait_until("the view settles at page 3", 20,
                       lambda: (s := q.call("ui.state"))["active"] and s["active"]["page"] == 3 and s)
    if not state:
        return
    check(state["active"]["fit"] == "Page", f"the open action's /Fit fits the page ({state['active']['fit']})")
    check(state["right_panel"] == "Pages", f"/UseThumbs shows the Pages tab ({state['right_panel']})")
    qw.steady_shot(q, out_dir, "open-at-page-3.png")


def crop(q, window, out_dir):
    q.call("ui.command", {"id": "page.crop"})
    state = q.call("ui.state")
    check(state["quick_tool"] == "crop", f"\"page.crop\" chooses the crop tool ({state['quick_tool']})")
    check(state["notice"] == "Drag a rectangle on a page to crop it; double-click a page for Set Page Boxes",
          f"the crop tool says how it works ({state['notice']})")
    rect = page_rect(state, 3)
    if not check(rect is not None, "page 3 is on screen"):
        return
    x0, y0, x1, y1 = rect
    w, h = x1 - x0, y1 - y0
    start = (int(x0 + w * 0.2), int(y0 + h * 0.25))
    end = (int(x0 + w * 0.7), int(y0 + h * 0.6))
    x = qw.x_window(window.program)
    qw.drag_held(q, x, start, end)
    qw.steady(q)
    shot = os.path.join(out_dir, "crop-drag.png")
    q.screenshot(shot)
    # Inside the selection the page stays white; above it the shade darkens the page.
    with open(shot, "rb") as f:
        _, _, rows = qw.png_pixels(f.read())

    def at(px, py):
        return rows[py][px * 4:px * 4 + 3]

    inside = at((start[0] + end[0]) // 2, start[1] + 4)
    shaded = at((start[0] + end[0]) // 2, int(y0 + h * 0.1))
    check(min(inside) > 235, f"the selection is not shaded ({list(inside)})")
    check(max(shaded) < 200, f"the page above the selection is shaded ({list(shaded)})")
    qw.xdotool("mouseup", "1")
    check(wait_until("the crop is applied", 20, lambda: q.call("ui.state")["documents"][0]["dirty"]),
          "releasing the drag crops page 3")
    qw.steady_shot(q, out_dir, "cropped.png")


def number_pages(q, window, out_dir):
    if not qw.command_opens(q, "page.number", "NumberPages", "\"page.number\" opens \"Number pages\""):
        return
    if qw.click_widget(q, window, "Button", "Style"):
        qw.click_widget(q, window, "MenuItem", "i, ii, iii")
    check(wait_until("the style is chosen", 10,
                     lambda: (w := widget(q, "Button", "Style")) and w.get("value") == "i, ii, iii"),
          "Style reads \"i, ii, iii\"")
    qw.type_into(q, "Prefix", "A-")
    check(wait_until("the preview", 10,
                     lambda: widget(q, "Label", "Labels: A-i. Later pages keep their labels.")),
          "the preview reads \"Labels: A-i. Later pages keep their labels.\"")
    qw.shot_and_press(q, window, os.path.join(out_dir, "number-pages.png"), "OK", "OK closes \"Number pages\"")


def saved(q, window, _out_dir):
    data = qw.saved_json(q, window, "five.pdf", "pagelabels")
    if data is None:
        return
    crops = qw.page_entries(data, "/CropBox")
    check(len(crops) == 1 and crops[0][0] == 3, f"only page 3 has a CropBox ({crops})")
    if crops:
        box = crops[0][1]
        check(box[0] > 60 and box[2] < 480 and box[1] > 200 and box[3] < 650 and box[0] < box[2],
              f"the crop box is the dragged part of the page ({box})")
    labels = [(e["index"], e["label"].get("/S"), e["label"].get("/P"), e["label"].get("/St"))
              for e in data["pagelabels"]]
    check(labels == [(0, "/D", None, 1), (2, "/r", "u:A-", 1), (3, "/D", None, 4)],
          f"qpdf reads the labels 1, 2, A-i, 4, 5 ({labels})")


def main():
    return qw.one_document("five.pdf", five_pdf(), opening_view, crop, number_pages, saved,
                           tools=("xdotool", "qpdf"))


if __name__ == "__main__":
    sys.exit(main())
