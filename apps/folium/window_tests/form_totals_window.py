#!/usr/bin/env python3
"""Calculated fields after Clear form and a data import, in the real window.

form_totals_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en totals.pdf` with a stand-in zenity that answers the
import's file question. totals.pdf holds A = 5, B = 12 (defaults 4 and 6), Total (the
standard sum of A and B) and Total2 (a script that adds A and B), both holding 17.
"form.clear" and "file.save" write a file in which qpdf reads A 4, B 6 and both totals 10;
then "form.import_data" of an XFDF with A = 1 and B = 2 and "file.save" write one in which
both totals read 3, the file passing `qpdf --check`. Exits 0 when every check holds, 77
when qpdf is missing.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402


def calculated(name, script):
    return (b"<< /T (%s) /FT /Tx /V (17) /Subtype /Widget /F 4 /Rect [72 %d 272 %d]"
            b" /AA << /C << /S /JavaScript /JS (%s) >> >> >>"
            % (name, 620 if name == b"Total" else 580, 640 if name == b"Total" else 600, script))


def totals_pdf():
    sum_of = b'AFSimple_Calculate\\("SUM", new Array \\("A", "B"\\)\\);'
    added = b'event.value = this.getField\\("A"\\).value + this.getField\\("B"\\).value;'
    return qw.one_page_pdf(
        b"<< /T (A) /FT /Tx /V (5) /DV (4) /Subtype /Widget /F 4 /Rect [72 700 272 720] >>",
        b"<< /T (B) /FT /Tx /V (12) /DV (6) /Subtype /Widget /F 4 /Rect [72 660 272 680] >>",
        calculated(b"Total", sum_of),
        calculated(b"Total2", added),
        catalog=b"/AcroForm << /Fields [4 0 R 5 0 R 6 0 R 7 0 R] /CO [6 0 R 7 0 R]"
                b" /DA (/Helv 0 Tf 0 g) >>",
        page=b"/Annots [4 0 R 5 0 R 6 0 R 7 0 R]")


IN_XFDF = ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xfdf xmlns=\"http://ns.adobe.com/xfdf/\">\n"
           "<fields>\n<field name=\"A\"><value>1</value></field>\n"
           "<field name=\"B\"><value>2</value></field>\n</fields>\n</xfdf>\n").encode()


def in_front(q):
    return next((d for d in q.call("ui.state")["documents"] if d.get("active")), {})


def values(path):
    """The fields' values as qpdf reads them in the saved file, by name."""
    out = {}
    for o in qw.qpdf_dictionaries(path):
        if "/T" in o:
            out[qw.qpdf_text(o["/T"])] = qw.qpdf_text(o.get("/V"))
    return out


def changed_then_saved(q, path, what):
    """Waits for the edit to mark the document changed, saves it and waits for the write."""
    if not check(wait_until(f"{what} changes the document", 30, lambda: in_front(q).get("dirty")),
                 f"{what} changes the document: {q.call('ui.state').get('notice')!r}"):
        return False
    mtime = os.stat(path).st_mtime_ns
    q.call("ui.command", {"id": "file.save"})
    return check(wait_until(f"the save after {what}", 30,
                            lambda: os.stat(path).st_mtime_ns != mtime and not in_front(q).get("dirty")),
                 f"file.save writes the file after {what}")


def run(q, window, picker):
    if not qw.wait_documents(q, "totals.pdf is open"):
        q.call("ui.quit")
        return
    path = window.path("totals.pdf")
    q.call("ui.command", {"id": "form.clear"})
    if changed_then_saved(q, path, "Clear form"):
        got = values(path)
        check({k: got.get(k) for k in ("A", "B", "Total", "Total2")}
              == {"A": "4", "B": "6", "Total": "10", "Total2": "10"},
              f"after Clear form both totals follow the defaults: {got!r}")
    picker.answer(window.path("in.xfdf"))
    q.call("ui.command", {"id": "form.import_data"})
    if changed_then_saved(q, path, "the import"):
        qw.qpdf_checked(path)
        got = values(path)
        check({k: got.get(k) for k in ("A", "B", "Total", "Total2")}
              == {"A": "1", "B": "2", "Total": "3", "Total2": "3"},
              f"after the import both totals follow the imported values: {got!r}")
    q.call("ui.quit")


def main():
    return qw.with_picker("quire-form-totals-", lambda work, picker: [
        qw.Whole({"totals.pdf": totals_pdf()}, lambda q, w, out_dir: run(q, w, picker),
                 beside={"in.xfdf": IN_XFDF})], tools=("qpdf",))


if __name__ == "__main__":
    sys.exit(main())
