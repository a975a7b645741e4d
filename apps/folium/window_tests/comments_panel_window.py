#!/usr/bin/env python3
"""The Comments tab in the real window: its cards, status chip, search, reply and hide-all.

comments_panel_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en --panel comments review.pdf`: one letter page with
a red Square by Ana whose review state reply (by Bo) says Accepted, and a note by Carol.
Then:
- the tab lists both cards; Ana's card shows the chip "Accepted" in 45, 157, 91 and the kind
  badge's icon in the Square's red (OUT_DIR/comments-panel.png);
- the search box, opened from the header, keeps only Carol's note for "carol"
  (comments-search.png) and both again once closed;
- a click on Ana's card selects it; a reply typed into "Add a reply" with Enter becomes a
  /Text reply in reply to the Square, which qpdf reads after Ctrl+S (comments-reply.png);
- "More options" › "Hide all comments" leaves the Square's red border off the page
  (comments-hidden.png), and "Show all comments" brings it back.
Exits 0 when every check holds, 77 when qpdf is missing.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402

SQUARE = (60, 560, 260, 740)
GREEN = (45, 157, 91)
RED = (227, 33, 33)


def review_pdf():
    return qw.one_page_pdf(
        b"<< /Type /Annot /Subtype /Square /Rect [%d %d %d %d] /C [0.89 0.13 0.13] "
        b"/BS << /W 4 >> /NM (sq-1) /T (Ana) /Contents (Check the totals) "
        b"/M (D:20240501090000Z) >>" % SQUARE,
        b"<< /Type /Annot /Subtype /Text /Rect [0 0 0 0] /F 2 /IRT 4 0 R /NM (st-1) "
        b"/State (Accepted) /StateModel (Review) /T (Bo) /Contents (Accepted set by Bo) >>",
        b"<< /Type /Annot /Subtype /Text /Rect [500 700 520 720] /Name /Comment /C [1 0.82 0] "
        b"/NM (n-1) /T (Carol) /Contents (Looks fine) >>",
        page=b"/Annots [4 0 R 5 0 R 6 0 R]")


def near(pixel, colour, tolerance):
    return all(abs(pixel[i] - colour[i]) <= tolerance for i in range(3))


def count(rows, colour, tolerance=12):
    return sum(near(row[x:x + 3], colour, tolerance) for row in rows for x in range(0, len(row), 4))


def share(rows, colour, tolerance=40):
    total = sum(len(row) // 4 for row in rows)
    return count(rows, colour, tolerance) / total if total else 0.0


def steps(q, window, out_dir):
    def widgets(**query):
        return q.call("ui.inspect", query)["widgets"]

    def cards():
        return [w for w in widgets(role="Button") if w["label"].startswith(("Ana:", "Carol:"))]

    listed = wait_until("the Comments tab lists both cards", 30,
                        lambda: (lambda c: c if len(c) == 2 else None)(cards()))
    active = wait_until("the page is on screen", 30,
                        lambda: (lambda a: a if a and a["pages_on_screen"] else None)(
                            q.call("ui.state")["active"]))
    if not listed or not active:
        q.screenshot(os.path.join(out_dir, "comments-panel.png"))
        return
    qw.steady(q)
    data, _, _ = q.screenshot(os.path.join(out_dir, "comments-panel.png"))
    check([c["label"] for c in listed] == ["Ana: Check the totals", "Carol: Looks fine"],
          f"the cards are named by author and text, in page order: {[c['label'] for c in listed]}")
    chip = [w for w in widgets(role="Label") if w["label"] == "Accepted"]
    check(len(chip) == 1, f"one Accepted chip: {chip}")
    ana = listed[0]
    if chip:
        x0, y0, x1, y1 = chip[0]["rect"]
        rows = qw.png_pixels(q.screenshot(None, [x0 - 2, y0 - 2, x1 + 2, y1 + 2])[0])[2]
        check(count(rows, GREEN) > 8, f"the chip is drawn in 45, 157, 91: {count(rows, GREEN)}")
    x0, y0, x1, y1 = ana["rect"]
    badge = qw.png_pixels(q.screenshot(None, [x0 + 8, y0 + 8, x0 + 40, y0 + 40])[0])[2]
    check(count(badge, RED, 30) > 5, f"the badge's icon is the Square's red: {count(badge, RED, 30)}")

    # Search from the header's toggle (a Button beside the box of the same name).
    def toggle_search():
        button = [w for w in widgets(role="Button") if w["label"] == "Search comments"]
        q.call("ui.click", {"id": button[0]["id"]})
    toggle_search()
    field = wait_until("the search box opens", 10,
                       lambda: [w for w in widgets(role="TextField") if w["label"] == "Search comments"])
    if field:
        q.call("ui.focus", {"id": field[0]["id"]})
        q.call("ui.type", {"text": "carol"})
        only = wait_until("the search keeps Carol's note", 10,
                          lambda: (lambda c: c if len(c) == 1 else None)(cards()))
        check(only and only[0]["label"].startswith("Carol:"), f"search keeps Carol's note: {only}")
        q.screenshot(os.path.join(out_dir, "comments-search.png"))
        toggle_search()
        check(wait_until("closing the search lists both again", 10,
                         lambda: len(cards()) == 2), "closing the search lists both again")

    # Select Ana's card and reply.
    ana = cards()[0]
    x0, y0, x1, y1 = ana["rect"]
    q.call("ui.click", {"x": x0 + 60, "y": y0 + 12})
    box = wait_until("the selected card offers its reply box", 10,
                     lambda: [w for w in widgets(role="TextField") if w["label"] == "Add a reply"])
    if box:
        q.call("ui.focus", {"id": box[0]["id"]})
        q.call("ui.type", {"text": "  Fixed it  "})
        q.call("ui.key", {"key": "Enter"})
        check(wait_until("the reply is an edit", 20, lambda: q.call("ui.state")["documents"][0]["dirty"]),
              "Enter in the reply box changes the document")
        qw.steady_shot(q, out_dir, "comments-reply.png")
        q.call("ui.key", {"key": "S", "modifiers": ["ctrl"]})
        wait_until("Ctrl+S saves", 30, lambda: not q.call("ui.state")["documents"][0]["dirty"])
        objects = qw.qpdf_objects(window.path("review.pdf"))
        replies = [o for o in objects.values()
                   if o.get("/Contents") == "u:Fixed it" and "/IRT" in o]
        check(len(replies) == 1, f"the saved file holds the trimmed reply: {replies}")
        if replies:
            parent = objects.get("obj:" + replies[0]["/IRT"], {})
            check(parent.get("/NM") == "u:sq-1", f"the reply answers the Square: {parent}")

    # Hide all comments, then show them again.
    def red_on_page():
        px0, py0, px1, py1 = q.call("ui.state")["active"]["pages_on_screen"][0]["rect"]
        sx, sy = (px1 - px0) / 612, (py1 - py0) / 792
        left, bottom, right, top = SQUARE
        rows = qw.png_pixels(q.screenshot(None, [px0 + left * sx, py0 + (792 - top) * sy,
                                                 px0 + right * sx, py0 + (792 - bottom) * sy])[0])[2]
        return share(rows, RED)
    check(wait_until("the Square is drawn", 20, lambda: red_on_page() > 0.02),
          f"the Square's border is on the page: {red_on_page():.3f}")
    q.call("ui.click", {"label": "More options"})
    if wait_until("the options menu opens", 10, lambda: widgets(query="Hide all comments")):
        q.call("ui.click", {"label": "Hide all comments"})
        gone = wait_until("the Square leaves the page", 20, lambda: red_on_page() < 0.005)
        q.screenshot(os.path.join(out_dir, "comments-hidden.png"))
        check(gone, f"Hide all comments takes the Square off the page: {red_on_page():.3f}")
        q.call("ui.click", {"label": "More options"})
        if wait_until("the options menu opens again", 10, lambda: widgets(query="Show all comments")):
            q.call("ui.click", {"label": "Show all comments"})
            check(wait_until("the Square comes back", 20, lambda: red_on_page() > 0.02),
                  "Show all comments draws the Square again")


def main():
    return qw.one_document("review.pdf", review_pdf(), steps, tools=("qpdf",), args=("--panel", "comments"))


if __name__ == "__main__":
    sys.exit(main())
