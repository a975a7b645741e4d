#!/usr/bin/env python3
"""Drawing, making and removing links in the real window.

link_tool_window.py QUIRE OUT_DIR

Starts quire on web.pdf: one page whose text says "Visit https://example.com today". The
command "edit.link" chooses the Link tool; a rectangle dragged over the page's top opens
"Create Link", where "https://example.org/a" is typed and OK pressed; Ctrl+S writes the file,
in which qpdf finds one Link annotation opening that address over the dragged rectangle
(within 2 points). "edit.links_from_urls" then adds a link over the address in the text and
says "Created 1 link"; "edit.remove_links" says "Removed 2 links" and the saved file has no
link left. Every saved file passes qpdf --check. The screenshots link-band.png (the rectangle
being dragged), link-dialog.png, link-made.png and links-removed.png go to OUT_DIR. Exits 0
when every check holds, 77 when xdotool or qpdf is missing.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402

# The rectangle dragged, in the page's user space (left, bottom, right, top).
DRAWN = (100, 600, 300, 660)


def web_pdf():
    return qw.one_page_pdf(
        qw.stream(b"BT /F1 24 Tf 72 300 Td (Visit https://example.com today) Tj ET"),
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        page=b"/Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >>")


def saved_links(path):
    """The Link annotations the saved file's pages list in /Annots, each with its action
    dictionary resolved (an incremental save keeps the objects of removed ones, unlisted)."""
    objects = qw.qpdf_objects(path)

    def resolved(value):
        if isinstance(value, str) and value.endswith(" R"):
            return objects.get("obj:" + value, objects.get(value))
        return value

    links = []
    for page in [o for o in objects.values() if o.get("/Type") == "/Page"]:
        annots = resolved(page.get("/Annots")) or []
        for body in [resolved(a) for a in (annots if isinstance(annots, list) else [])]:
            if isinstance(body, dict) and body.get("/Subtype") == "/Link":
                action = resolved(body.get("/A"))
                links.append((body, action if isinstance(action, dict) else {}))
    return links


def notice_says(q, text):
    return wait_until(f"the notice says {text!r}", 20, lambda: q.call("ui.state")["notice"] == text)


def draw_link(q, window, x_win, out_dir):
    """The rectangle dragged with the Link tool, the screenshot taken while it is drawn."""
    page = qw.drawn_page(q)
    if not page:
        return False
    qw.run_command(q, "edit.link")
    if not check(wait_until("the Link tool", 10, lambda: q.call("ui.state")["quick_tool"] == "link"),
                 "\"edit.link\" chooses the Link tool"):
        return False
    check(notice_says(q, "Drag a rectangle to create a link; double-click a link to edit it"),
          "the Link tool tells how it is used")
    sx, sy = qw.page_mapper(page)
    start, end = (sx(DRAWN[0]), sy(DRAWN[3])), (sx(DRAWN[2]), sy(DRAWN[1]))
    qw.drag_held(q, x_win, start, end)
    qw.frames(q)
    q.screenshot(os.path.join(out_dir, "link-band.png"))
    qw.xdotool("mouseup", "1")
    qw.frames(q)
    return qw.dialog_shows(q, "LinkProps", "the dragged rectangle opens \"Create Link\"")


def fill_dialog(q, window, x_win, out_dir):
    """The address typed into the dialog and OK pressed: one undo step."""
    field = "Open a web page"
    if not qw.typed_over(q, window, x_win, field, "https://example.org/a", keys=("End",), erase=8,
                         what="the address field holds what was typed"):
        return False
    ok = qw.settled(q, "Button", "OK")
    check(ok is not None and not ok.get("disabled"), "OK is offered for a complete address")
    steps = qw.undo_steps(q)
    return qw.shot_and_press(q, window, os.path.join(out_dir, "link-dialog.png"), "OK",
                             "OK closes the dialog") and \
        check(wait_until("the link is added", 20, lambda: qw.undo_steps(q) == steps + 1),
              "OK adds the link as one undo step")


def judge_drawn(path):
    links = saved_links(path)
    if not check(len(links) == 1, f"the saved file has one link: {len(links)}"):
        return
    body, action = links[0]
    check(action.get("/S") == "/URI" and qw.qpdf_text(action.get("/URI")) == "https://example.org/a",
          f"the link opens https://example.org/a: {action}")
    rect = [float(v) for v in body.get("/Rect", [])]
    check(len(rect) == 4 and all(abs(a - b) <= 2 for a, b in zip(rect, DRAWN)),
          f"the link covers the dragged rectangle {DRAWN}: {rect}")


def commands(q, window, x_win, out_dir):
    path = window.path("web.pdf")
    qw.run_command(q, "edit.links_from_urls")
    check(notice_says(q, "Created 1 link"), "the address in the text becomes one link")
    qw.rendered_shot(q, out_dir, "link-made.png")
    if qw.ctrl_s(q, x_win, path):
        made = saved_links(path)
        check(len(made) == 2, f"two links are saved: {len(made)}")
        check(any(qw.qpdf_text(a.get("/URI")) == "https://example.com" for _, a in made),
              f"one opens https://example.com: {[a for _, a in made]}")
    qw.run_command(q, "edit.remove_links")
    check(notice_says(q, "Removed {n} links".replace("{n}", "2")), "both links are removed")
    qw.rendered_shot(q, out_dir, "links-removed.png")
    if qw.ctrl_s(q, x_win, path):
        check(saved_links(path) == [], "no link is left in the saved file")


def run(q, window, out_dir):
    x_win = qw.x_window(window.program)
    if not draw_link(q, window, x_win, out_dir) or not fill_dialog(q, window, x_win, out_dir):
        return
    path = window.path("web.pdf")
    if qw.ctrl_s(q, x_win, path):
        judge_drawn(path)
    commands(q, window, x_win, out_dir)


def main():
    return qw.one_document("web.pdf", web_pdf(), run, tools=("xdotool", "qpdf"))


if __name__ == "__main__":
    sys.exit(main())
