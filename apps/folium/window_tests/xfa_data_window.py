#!/usr/bin/env python3
"""An XFA form's data exported to an XDP file and a data file imported in the real window.

xfa_data_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en order.pdf` with a stand-in zenity that answers each
file question with the next path the script wrote down for it. order.pdf is a dynamic XFA
form: qty (4 in its data), total calculated as `qty * 2 + 1` and a repeating row of one item
field ("first"). It shows laid out (screenshot xfa-data-opened.png). "form.export_data" to
order.xdp leaves the notice "Exported to …"; xmllint accepts the file and Python's XML
reader finds the xdp:xdp root, the pdf element naming order.pdf and the data 4, 9, first.
"form.import_data" of data.xml (qty 7 and the items a, b, c) is one undo step; the form is
laid out again with three rows (screenshot xfa-data-imported.png) and "file.save" writes it.
qpdf --check passes on the saved file, qpdf's AcroForm view reads qty 7, total 15 (the
calculation ran over the new data) and the items a, b, c, and the saved datasets, shown by
mutool, hold the same. Exits 0 when every check holds, 77 when qpdf, mutool or xmllint is
missing.
"""

import os
import subprocess
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402


def form_pdf():
    row = (b"<subform name=\"row\" layout=\"tb\"><occur max=\"-1\"/>"
           b"<field name=\"item\" w=\"3in\" h=\"24pt\"><ui><textEdit/></ui></field></subform>")
    return qw.letter_form_pdf(qw.QTY_TOTAL_FIELDS + row, qw.QTY_TOTAL_DATA + b"<row><item>first</item></row>")


DATA_XML = (b"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<form1><qty>7</qty>"
            b"<row><item>a</item></row><row><item>b</item></row><row><item>c</item></row></form1>\n")


def local(tag):
    return tag.rsplit("}", 1)[-1]


def form_data(text):
    """qty, total and the items of the form1 element of an XML text, joined by "|"."""
    root = ET.fromstring(text)
    form = next((e for e in root.iter() if local(e.tag) == "form1"), None)
    if form is None:
        return None
    child = {local(c.tag): (c.text or "") for c in form}
    items = [(i.text or "") for r in form if local(r.tag) == "row" for i in r if local(i.tag) == "item"]
    return "|".join([child.get("qty", ""), child.get("total", "")] + items)


def notice_is(q, what, test):
    return wait_until(what, 30, lambda: (n := q.call("ui.state").get("notice")) is not None and test(n))


def in_front(q):
    return next((d for d in q.call("ui.state")["documents"] if d.get("active")), {})


def export_xdp(q, window, picker):
    xdp = window.path("order.xdp")
    picker.answer(xdp)
    q.call("ui.command", {"id": "form.export_data"})
    check(notice_is(q, "the data is exported", lambda n: n.startswith("Exported")),
          f"the export leaves its notice: {q.call('ui.state').get('notice')!r}")
    check(q.call("ui.state").get("notice") == f"Exported to {xdp}",
          f"the notice names order.xdp: {q.call('ui.state').get('notice')!r}")
    check("order.xml" in picker.asked(), f"an XFA form's data is offered as XML first: {picker.asked()!r}")
    if not check(os.path.exists(xdp), "order.xdp is written"):
        return
    lint = subprocess.run(["xmllint", "--noout", xdp], capture_output=True, text=True, timeout=60)
    check(lint.returncode == 0, f"xmllint accepts order.xdp: {lint.stderr}")
    text = open(xdp, encoding="utf-8").read()
    root = ET.fromstring(text)
    check(local(root.tag) == "xdp", f"the root is xdp:xdp: {root.tag}")
    pdf = [e for e in root if local(e.tag) == "pdf"]
    check(pdf and pdf[0].get("href") == "order.pdf", f"the pdf element names order.pdf: {text!r}")
    check(form_data(text) == "4|9|first", f"the XDP holds the form's data: {form_data(text)!r}")


def import_xml(q, window, out_dir, picker):
    steps = qw.undo_steps(q)
    picker.answer(window.path("data.xml"))
    q.call("ui.command", {"id": "form.import_data"})
    if not check(wait_until("the data is imported", 30, lambda: qw.undo_steps(q) > steps),
                 f"the import is one undo step: {q.call('ui.state').get('notice')!r}"):
        return
    notice = q.call("ui.state").get("notice")
    check(notice is None or "fail" not in notice.lower(), f"the import: {notice!r}")
    qw.rendered(q, "the form is drawn again after the import")
    qw.steady_shot(q, out_dir, "xfa-data-imported.png")
    target = window.path("order.pdf")
    mtime = os.stat(target).st_mtime_ns
    q.call("ui.command", {"id": "file.save"})
    check(wait_until("order.pdf is saved", 30, lambda: os.stat(target).st_mtime_ns != mtime
                     and not in_front(q).get("dirty")), "file.save writes order.pdf")


def run(q, window, out_dir, picker):
    if not qw.wait_documents(q, "order.pdf is open"):
        q.call("ui.quit")
        return
    check(qw.drawn_page(q), "the laid-out page is on screen")
    qw.steady_shot(q, out_dir, "xfa-data-opened.png")
    export_xdp(q, window, picker)
    import_xml(q, window, out_dir, picker)
    q.call("ui.quit")


def judge(window):
    saved = window.path("order.pdf")
    qw.qpdf_checked(saved)
    values = [(f["fullname"], qw.qpdf_text(f.get("value"))) for f in qw.qpdf_fields(saved)]
    check([v for n, v in values if n == "qty"] == ["7"], f"qpdf reads qty 7: {values}")
    check([v for n, v in values if n == "total"] == ["15"], f"qpdf reads total 15: {values}")
    check([v for n, v in values if n.startswith("item")] == ["a", "b", "c"],
          f"qpdf reads the three items: {values}")
    data = subprocess.run(["mutool", "show", "-b", saved, "trailer/Root/AcroForm/XFA/4"],
                          capture_output=True, timeout=60).stdout.decode("utf-8", "replace")
    check(form_data(data) == "7|15|a|b|c", f"the saved datasets hold the imported data: {data!r}")


def main():
    return qw.with_picker("quire-xfa-data-", lambda work, picker: [
        qw.Whole({"order.pdf": form_pdf()}, lambda q, w, out_dir: run(q, w, out_dir, picker),
                 beside={"data.xml": DATA_XML}, after=judge)], tools=("qpdf", "mutool", "xmllint"))


if __name__ == "__main__":
    sys.exit(main())
