#!/usr/bin/env python3
"""Search hits and whole pages marked for redaction in the real window.

redact_search_window.py QUIRE OUT_DIR

First quire on search.pdf: a line with the word Secret and a line with an e-mail address.
"redact.search" opens Find text and redact; "Secret" typed into "Text to find" and "Mark all"
show "1 match(es) marked for redaction." (redact-search.png); "Patterns" with "Email
Addresses" and "Mark all" mark the address; Cancel and Ctrl+S write the file, which passes
qpdf --check, and qpdf --json reads two Redact annotations: one whose QuadPoints cover the
box pdftotext -bbox gives the word (1 point across, 3 up and down), one covering the address
and not the words beside it.

Then quire on three.pdf (three pages). "redact.pages" opens Mark Page Range on the current
page; "Pages from" chosen, the first page typed as 2 (the last stays 3), OK marks the pages
(redact-pages.png shows the dialog, redact-pages-marked.png the pages after). Ctrl+S writes
the file: qpdf --check passes and qpdf --json finds one Redact annotation on page 2 and one
on page 3, each covering its whole page, and none on page 1. Exits 0 when every check holds,
77 when xdotool, qpdf or pdftotext is missing.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402


def mark_pages(q, window, out_dir):
    x = qw.focused(window)
    steps = qw.dialog_on_page(q, "redact.pages", "RedactPages", "\"redact.pages\" opens Mark Page Range")
    if steps is None:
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
    qw.rendered_shot(q, out_dir, "redact-pages-marked.png")
    data = qw.saved_json(q, window, "three.pdf")
    if data is None:
        return
    marked = redact_marks(data)
    check([n for n, _ in marked] == [2, 3], f"pages 2 and 3 carry one mark each: {marked}")
    whole = [0, 792, 612, 792, 0, 0, 612, 0]
    check(all(q_ == whole for _, q_ in marked), f"each mark covers its whole page: {marked}")


def search_pdf():
    return qw.pages_pdf([b"BT /F1 24 Tf 72 600 Td (Secret words) Tj ET\n"
                         b"BT /F1 24 Tf 72 400 Td (mail ana@example.com now) Tj ET"])


def word_box(pdf, word):
    """The box (x0, y0, x1, y1 in user space, y up) pdftotext -bbox gives `word` on page 1."""
    found = next((w for w in qw.bbox_words(pdf) if w[0] == word), None)
    if not found:
        return None
    _, x0, top, x1, bottom = found
    return x0, 792 - bottom, x1, 792 - top


def redact_marks(data):
    """(page number from 1, quad points) of each Redact annotation in qpdf's JSON `data`."""
    objects = data["qpdf"][1]
    marks = []
    for n, annots in qw.page_entries(data, "/Annots"):
        for ref in annots if isinstance(annots, list) else []:
            body = objects.get("obj:" + ref, {}).get("value", {})
            if body.get("/Subtype") == "/Redact":
                marks.append((n, body.get("/QuadPoints")))
    return marks


def covers(quads, box, across=1.0, up_down=3.0):
    xs, ys = quads[0::2], quads[1::2]
    return (abs(min(xs) - box[0]) <= across and abs(max(xs) - box[2]) <= across
            and abs(min(ys) - box[1]) <= up_down and abs(max(ys) - box[3]) <= up_down)


def search_marks(q, window, out_dir):
    pdf = window.path("search.pdf")
    secret, address = word_box(pdf, "Secret"), word_box(pdf, "ana@example.com")
    steps = qw.dialog_on_page(q, "redact.search", "RedactSearch", "\"redact.search\" opens Find text and redact")
    if steps is None:
        return
    qw.type_into(q, "Text to find", "Secret")
    qw.click_widget(q, window, "Button", "Mark all")
    said = "1 match(es) marked for redaction."
    check(wait_until("the count shows", 20, lambda: qw.widget(q, "Label", said)), f"the dialog says \"{said}\"")
    check(qw.undo_steps(q) == steps + 1, "the hit is marked in one undo step")
    check(q.call("ui.state")["dialog"] == "RedactSearch", "the dialog stays open")
    qw.steady_shot(q, out_dir, "redact-search.png")
    qw.click_widget(q, window, "CheckBox", "Patterns")
    qw.click_widget(q, window, "Button", "Patterns")
    check(wait_until("the list of kinds opens", 10, lambda: qw.widget(q, "MenuItem", "Email Addresses")),
          "the kinds are listed")
    qw.click_widget(q, window, "MenuItem", "Email Addresses")
    qw.click_widget(q, window, "Button", "Mark all")
    check(wait_until("the address is marked", 20, lambda: qw.undo_steps(q) == steps + 2),
          "the pattern run marks in one more undo step")
    if not qw.shot_and_press(q, window, os.path.join(out_dir, "redact-search-patterns.png"), "Cancel",
                             "Cancel closes Find text and redact"):
        return
    data = qw.saved_json(q, window, "search.pdf")
    if data is None:
        return
    marks = [quads for _, quads in redact_marks(data)]
    if not check(len(marks) == 2, f"two Redact annotations: {marks}"):
        return
    check(secret is not None and covers(marks[0], secret), f"the first covers Secret {secret}: {marks[0]}")
    check(address is not None and covers(marks[1], address), f"the second covers the address alone {address}: {marks[1]}")


def main():
    return qw.documents_in_turn(qw.Run("search.pdf", search_pdf(), search_marks),
                                qw.Run("three.pdf", qw.three_pages_pdf(), mark_pages),
                                tools=("xdotool", "qpdf", "pdftotext"))


if __name__ == "__main__":
    sys.exit(main())
