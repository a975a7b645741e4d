#!/usr/bin/env python3
"""Marking selected text in the real window, with undo and redo, judged by qpdf.

comment_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en words.pdf` under the display it is given, drags
across the line of text, clicks Highlight in the selection's popup, then:
- the document is changed and the page shows the mark;
- Ctrl+Z says "Undid Add highlight";
- Ctrl+Shift+Z says "Redid Add highlight";
- Ctrl+S saves: qpdf checks the file and reads one /Highlight whose /QuadPoints cover the
  line, with its appearance.
Screenshots are kept in OUT_DIR as comment-highlight.png and comment-undone.png. Exits 0
when every check holds, 77 when qpdf is missing.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402

check, wait_until = qw.check, qw.wait_until

# The line of text: 36 pt Helvetica from (72, 600).
TEXT = b"Mark these words"
BASE, SIZE = (72, 600), 36


def words_pdf():
    content = b"BT /F1 %d Tf %d %d Td (%s) Tj ET" % (SIZE, BASE[0], BASE[1], TEXT)
    return qw.one_page_pdf(
        qw.stream(content),
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        page=b"/Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >>")


def state(q):
    return q.call("ui.state")


def notice(q):
    return state(q).get("notice")


def highlights(path):
    """The /Highlight annotations of the saved file as qpdf reads them."""
    return [o for o in qw.qpdf_objects(path).values() if o.get("/Subtype") == "/Highlight"]


def steps(q, window, out_dir):
    def placed():
        a = state(q)["active"]
        return a if a and a["pages_on_screen"] else None
    active = wait_until("the page is on screen", 30, placed)
    if not active:
        return
    x0, y0, x1, y1 = active["pages_on_screen"][0]["rect"]
    sx, sy = (x1 - x0) / 612, (y1 - y0) / 792

    def screen(x, y):
        return [x0 + x * sx, y0 + (792 - y) * sy]
    middle = BASE[1] + SIZE * 0.35
    q.call("ui.drag", {"from": screen(BASE[0] + 2, middle), "to": screen(BASE[0] + 280, middle),
                       "steps": 8})
    popup = wait_until("the selection popup offers Highlight", 20,
                       lambda: q.call("ui.inspect", {"query": "Highlight"})["widgets"])
    if not popup:
        q.screenshot(os.path.join(out_dir, "comment-no-popup.png"))
        return
    # The popup's pill, not the Highlight tool of the toolbar (an icon without words).
    pills = [w for w in popup if "description" not in w] or popup
    q.call("ui.click", {"id": pills[0]["id"]})
    check(wait_until("the highlight is an edit", 20, lambda: state(q)["documents"][0]["dirty"]),
          "Highlight changes the document")
    qw.steady_shot(q, out_dir, "comment-highlight.png")

    q.call("ui.key", {"key": "Escape"})
    q.call("ui.key", {"key": "Z", "modifiers": ["ctrl"]})
    check(wait_until("Ctrl+Z undoes", 20, lambda: notice(q) == "Undid Add highlight"),
          f"Ctrl+Z says Undid Add highlight: {notice(q)}")
    qw.steady_shot(q, out_dir, "comment-undone.png")
    q.call("ui.key", {"key": "Z", "modifiers": ["ctrl", "shift"]})
    check(wait_until("Ctrl+Shift+Z redoes", 20, lambda: notice(q) == "Redid Add highlight"),
          f"Ctrl+Shift+Z says Redid Add highlight: {notice(q)}")

    q.call("ui.key", {"key": "S", "modifiers": ["ctrl"]})
    wait_until("Ctrl+S saves", 30, lambda: not state(q)["documents"][0]["dirty"])
    found = highlights(window.path("words.pdf"))
    check(len(found) == 1, f"the saved file holds one highlight: {found}")
    if found:
        quads = found[0].get("/QuadPoints", [])
        check(len(quads) >= 8, f"the highlight has its quadrilaterals: {quads}")
        if len(quads) >= 8:
            xs, ys = quads[0::2], quads[1::2]
            check(min(xs) < BASE[0] + 10 and max(xs) > BASE[0] + 200,
                  f"the quadrilaterals cover the words across: {quads}")
            check(min(ys) < middle < max(ys), f"the quadrilaterals cover the line: {quads}")
        check("/AP" in found[0], "the highlight has its appearance")
        check(found[0].get("/Subj") == "u:Highlight", f"the subject is Highlight: {found[0].get('/Subj')}")


def main():
    return qw.one_document("words.pdf", words_pdf(), steps, tools=("qpdf",))


if __name__ == "__main__":
    sys.exit(main())
