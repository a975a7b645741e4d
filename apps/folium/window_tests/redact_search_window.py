#!/usr/bin/env python3
"""Whole pages marked for redaction in the real window.

redact_search_window.py QUIRE OUT_DIR

Starts quire on three.pdf (three pages). "redact.pages" opens Mark Page Range on the current
page; "Pages from" chosen, the first page typed as 2 (the last stays 3), OK marks the pages
(redact-pages.png shows the dialog, redact-pages-marked.png the pages after). Ctrl+S writes
the file: qpdf --check passes and qpdf --json finds one Redact annotation on page 2 and one
on page 3, each covering its whole page, and none on page 1. Exits 0 when every check holds,
77 when xdotool or qpdf is missing.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402


def mark_pages(q, window, out_dir):
    qw.drawn_page(q)
    x = qw.focused(window)
    steps = qw.undo_steps(q)
    qw.run_command(q, "redact.pages")
    if not check(wait_until("Mark Page Range opens", 20, lambda: q.call("ui.state")["dialog"] == "RedactPages"),
                 "\"redact.pages\" opens Mark Page Range"):
        return
    qw.click_widget(q, window, "CheckBox", "Pages from")
    check(wait_until("the span takes input", 10,
                     lambda: (w := qw.widget(q, "TextField", "Pages from")) and w.get("enabled")),
          "\"Pages from\" enables the page numbers")
    qw.typed_over(q, window, x, "Pages from", "2", erase=2)
    check(wait_until("the span runs from page 2", 10,
                     lambda: (w := qw.widget(q, "TextField", "Pages from")) and w.get("value", "").startswith("2")),
          f"the span starts at page 2: {qw.widget(q, 'TextField', 'Pages from')}")
    to = qw.widget(q, "TextField", "to")
    check(to is not None and to.get("value", "").startswith("3"), f"the span ends at page 3: {to}")
    if not qw.shot_and_press(q, window, os.path.join(out_dir, "redact-pages.png"), "OK",
                             "OK closes Mark Page Range"):
        return
    check(wait_until("the pages are marked", 20, lambda: qw.undo_steps(q) == steps + 1),
          "marking the pages is one undo step")
    qw.rendered(q)
    q.screenshot(os.path.join(out_dir, "redact-pages-marked.png"))
    data = qw.saved_json(q, window, "three.pdf")
    if data is None:
        return
    objects = data["qpdf"][1]
    marked = []
    for n, annots in qw.page_entries(data, "/Annots"):
        for ref in annots if isinstance(annots, list) else []:
            body = objects.get("obj:" + ref, {}).get("value", {})
            if body.get("/Subtype") == "/Redact":
                marked.append((n, body.get("/QuadPoints")))
    check([n for n, _ in marked] == [2, 3], f"pages 2 and 3 carry one mark each: {marked}")
    whole = [0, 792, 612, 792, 0, 0, 612, 0]
    check(all(q_ == whole for _, q_ in marked), f"each mark covers its whole page: {marked}")


def main():
    return qw.one_document("three.pdf", qw.three_pages_pdf(), mark_pages, tools=("xdotool", "qpdf"))


if __name__ == "__main__":
    sys.exit(main())
