#!/usr/bin/env python3
"""Form data and comments in data files, exported, imported and merged in the real window.

form_data_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en source.pdf` under the display it is given, with a
stand-in zenity that answers each file question with the next path the script wrote down
for it (and notes how it was asked). source.pdf holds a text field Name with "Ann" and a
note "hello". "form.export_data" writes fields.xfdf, which `xmllint --noout` accepts, with
the field value and no <annots>; "comment.export" writes notes.xfdf with the note and no
<fields>; both notices read "Exported to …". Then target.pdf opens: "comment.import" brings
notes.xfdf in, "form.import_data" brings in.xfdf (the value "Bo" and a second note), the
page is screenshot (import.png in OUT_DIR), "file.save" writes target.pdf, and qpdf finds the
value in the field and both notes with their /Contents in the page's /Annots, the file
passing `qpdf --check`. Last, "form.merge_data" of fields.xfdf and in.xfdf, saved as
report.csv, writes a table Python's csv reads as a header and two rows, and the notice reads
"Merged 2 files into …". Exits 0 when every check holds, 77 when qpdf or xmllint is missing.
"""

import csv
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402



def source_pdf():
    return qw.one_page_pdf(
        b"<< /T (Name) /FT /Tx /V (Ann) /Subtype /Widget /P 3 0 R /Rect [72 650 272 680] >>",
        b"<< /Type /Annot /Subtype /Text /Rect [100 700 124 724] /NM (n1) /T (Ann) /F 4"
        b" /C [1 0.8 0] /Contents (hello) >>",
        catalog=b"/AcroForm << /Fields [4 0 R] /DA (/Helv 0 Tf 0 g) >>",
        page=b"/Annots [4 0 R 5 0 R]")


def target_pdf():
    return qw.one_page_pdf(
        b"<< /T (Name) /FT /Tx /Subtype /Widget /P 3 0 R /Rect [72 650 272 680] >>",
        catalog=b"/AcroForm << /Fields [4 0 R] /DA (/Helv 0 Tf 0 g) >>",
        page=b"/Annots [4 0 R]")


IN_XFDF = ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xfdf xmlns=\"http://ns.adobe.com/xfdf/\">\n"
           "<annots>\n<square page=\"0\" rect=\"300,500,420,560\" name=\"imp1\" color=\"#0000FF\" width=\"3\">"
           "<contents>imported note</contents></square>\n</annots>\n"
           "<fields>\n<field name=\"Name\"><value>Bo</value></field>\n</fields>\n</xfdf>\n").encode()



def in_front(q):
    """The document entry of ui.state for the tab in front, or an empty one."""
    return next((d for d in q.call("ui.state")["documents"] if d.get("active")), {})


def notice_is(q, what, test):
    return wait_until(what, 30, lambda: (n := q.call("ui.state").get("notice")) is not None and test(n))


def command(q, picker, id, *answers):
    for a in answers:
        picker.answer(*a)
    q.call("ui.command", {"id": id})


def lint(path):
    run = subprocess.run(["xmllint", "--noout", path], capture_output=True, text=True, timeout=60)
    return check(run.returncode == 0, f"xmllint accepts {os.path.basename(path)}: {run.stderr}")


def run(q, window, out_dir, picker):
    if not qw.wait_documents(q, "source.pdf is open"):
        q.call("ui.quit")
        return
    fields = window.path("fields.xfdf")
    command(q, picker, "form.export_data", [fields])
    check(notice_is(q, "the fields are exported", lambda n: n == f"Exported to {fields}"),
          f"the notice names fields.xfdf: {q.call('ui.state').get('notice')!r}")
    check("--title=Export form data" in picker.asked() and "--filename=" in picker.asked()
          and "source.xfdf" in picker.asked(), f"the save question: {picker.asked()!r}")
    if os.path.exists(fields) and lint(fields):
        text = open(fields, encoding="utf-8").read()
        check("<field name=\"Name\"><value>Ann</value></field>" in text and "<annots>" not in text,
              f"fields.xfdf holds the value and no comments: {text!r}")

    notes = window.path("notes.xfdf")
    command(q, picker, "comment.export", [notes])
    check(notice_is(q, "the comments are exported", lambda n: n == f"Exported to {notes}"),
          "the notice names notes.xfdf")
    if os.path.exists(notes) and lint(notes):
        text = open(notes, encoding="utf-8").read()
        check("<contents>hello</contents>" in text and "<fields>" not in text,
              f"notes.xfdf holds the note and no fields: {text!r}")

    target = window.path("target.pdf")
    q.call("ui.open", {"path": target})
    wait_until("target.pdf is in front", 30, lambda: in_front(q).get("name") == "target.pdf")
    command(q, picker, "comment.import", [notes])
    wait_until("the notes are imported", 30, lambda: in_front(q).get("dirty"))
    before = q.call("ui.state").get("notice")
    check(before is None or "failed" not in before, f"the comment import: {before!r}")
    steps = qw.undo_steps(q)
    command(q, picker, "form.import_data", [window.path("in.xfdf")])
    wait_until("the form data is imported", 30, lambda: qw.undo_steps(q) > steps)
    after = q.call("ui.state").get("notice")
    check(after is None or "failed" not in after, f"the form data import: {after!r}")
    qw.steady_shot(q, out_dir, "import.png")
    mtime = os.stat(target).st_mtime_ns
    q.call("ui.command", {"id": "file.save"})
    if check(wait_until("target.pdf is saved", 30, lambda: os.stat(target).st_mtime_ns != mtime
                        and not in_front(q).get("dirty")), "file.save writes target.pdf"):
        objects = qw.qpdf_objects(target)
        field = [o for o in objects.values() if o.get("/T") == "u:Name"]
        check(field and field[-1].get("/V") == "u:Bo", f"the field holds Bo: {field!r}")
        page = [o for o in objects.values() if o.get("/Type") == "/Page"]
        listed = [objects.get("obj:" + r, {}) for r in (page[0].get("/Annots", []) if page else [])]
        contents = [a.get("/Contents") for a in listed if a.get("/Subtype") in ("/Text", "/Square")]
        check(contents == ["u:hello", "u:imported note"], f"both notes are on the page: {contents!r}")

    report = window.path("report.csv")
    command(q, picker, "form.merge_data", [fields, window.path("in.xfdf")], [report])
    check(notice_is(q, "the files are merged", lambda n: n.startswith("Merged")),
          "the merge leaves its notice")
    check(q.call("ui.state").get("notice") == f"Merged 2 files into {report}",
          f"the merge notice: {q.call('ui.state').get('notice')!r}")
    if check(os.path.exists(report), "report.csv is written"):
        with open(report, newline="", encoding="utf-8") as f:
            rows = list(csv.reader(f))
        check(rows == [["Name"], ["Ann"], ["Bo"]], f"the table: {rows!r}")
    check("--multiple" in picker.asked() and "--title=Select data files to merge" in picker.asked()
          and "report.csv" in picker.asked(), f"the merge questions: {picker.asked()!r}")
    q.call("ui.quit")


def main():
    return qw.with_picker("quire-form-data-", lambda work, picker: [
        qw.Whole({"source.pdf": source_pdf()}, lambda q, w, out_dir: run(q, w, out_dir, picker),
                 beside={"target.pdf": target_pdf(), "in.xfdf": IN_XFDF})], tools=("qpdf", "xmllint"))


if __name__ == "__main__":
    sys.exit(main())
