#!/usr/bin/env python3
"""Bookmarks made from a tagged document's headings in the real window.

tags_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en tagged.pdf` under the display it is given. tagged.pdf
has two pages and a tag tree whose headings are H1 "Intro" (page 1), H2 "Scope" and H1 "End"
(page 2), each heading's text in its marked content. The command "bookmark.from_structure"
shows the Bookmarks tab and adds the tree (screenshot from-structure.png); Ctrl+S writes
tagged.pdf, which qpdf checks and whose outlines read Untitled > Intro > Scope, End with each
heading's bookmark pointing at its page. Exits 0 when every check holds, 77 when qpdf or
xdotool is missing.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402


def heading(tag, mcid, text, y):
    return b"/%s << /MCID %d >> BDC BT /F1 24 Tf 72 %d Td (%s) Tj ET EMC\n" % (tag, mcid, y, text)


def tagged_pdf():
    first = heading(b"H1", 0, b"Intro", 700)
    second = heading(b"H2", 0, b"Scope", 700) + heading(b"H1", 1, b"End", 400)
    return qw.pdf_file([
        b"<< /Type /Catalog /Pages 2 0 R /StructTreeRoot 8 0 R /MarkInfo << /Marked true >> >>",
        b"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /StructParents 0 "
        b"/Resources << /Font << /F1 7 0 R >> >> >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 6 0 R /StructParents 1 "
        b"/Resources << /Font << /F1 7 0 R >> >> >>",
        qw.stream(first),
        qw.stream(second),
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        b"<< /Type /StructTreeRoot /K [9 0 R] >>",
        b"<< /S /Document /P 8 0 R /K [10 0 R 11 0 R 12 0 R] >>",
        b"<< /S /H1 /P 9 0 R /Pg 3 0 R /K 0 >>",
        b"<< /S /H2 /P 9 0 R /Pg 4 0 R /K 0 >>",
        b"<< /S /H1 /P 9 0 R /Pg 4 0 R /K 1 >>",
    ])


def from_structure(q, _window, out_dir):
    ran = q.call("ui.command", {"id": "bookmark.from_structure"})
    check(ran == {"ran": "bookmark.from_structure"}, f"bookmark.from_structure runs ({ran})")
    state = wait_until("the bookmarks are made", 20,
                       lambda: (s := q.call("ui.state"))["documents"][0]["dirty"] and s)
    if not check(bool(state), "the headings make bookmarks"):
        return
    check(state["right_panel"] == "Bookmarks", f"the Bookmarks tab is shown ({state['right_panel']})")
    check(wait_until("the bookmarks are listed", 20,
                     lambda: {"Untitled", "Intro"} <= set(qw.labels(q))),
          "the Bookmarks tab lists Untitled and Intro")
    qw.steady_shot(q, out_dir, "from-structure.png")


def titles_and_pages(items):
    return [(item["title"], item.get("destpageposfrom1"), titles_and_pages(item.get("kids", [])))
            for item in items]


def saved(q, window, _out_dir):
    data = qw.saved_json(q, window, "tagged.pdf", "outlines")
    if data is None:
        return
    tree = titles_and_pages(data["outlines"])
    # The Untitled item holds the headings; where it points itself is the tree builder's choice.
    headings = [("Intro", 1, [("Scope", 2, [])]), ("End", 2, [])]
    check(len(tree) == 1 and tree[0][0] == "Untitled" and tree[0][2] == headings,
          f"qpdf reads the outlines Untitled > Intro > Scope, End on their pages ({tree})")


def main():
    return qw.one_document("tagged.pdf", tagged_pdf(), from_structure, saved, tools=("xdotool", "qpdf"))


if __name__ == "__main__":
    sys.exit(main())
