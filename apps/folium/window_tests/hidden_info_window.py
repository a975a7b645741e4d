#!/usr/bin/env python3
"""Hidden information listed, removed and sanitized away in the real window.

hidden_info_window.py QUIRE OUT_DIR

Two sessions over the same kind of file: an information dictionary with Title and Author, an
XMP stream, an embedded file, a JavaScript action run on opening, a word drawn in render
mode 3 beside a visible line, and a one-item outline.
- remove.pdf: "protect.remove_hidden" lists the counts of what the file holds
  (hidden-info.png); "Remove" removes them as one undo step and Ctrl+S saves.
- sanitize.pdf: "redact.sanitize" shows the confirmation (hidden-sanitize.png); "Sanitize"
  sanitizes as one undo step and Ctrl+S saves.
Each saved file: pdfinfo shows no Title, qpdf --json finds no removed Info entry (the save
stamps its own ModDate), no EmbeddedFiles, OpenAction or Outlines, pdftotext finds the visible line but not the hidden word, the file
is one revision and qpdf --check passes.
Exits 0 when every check holds, 77 when xdotool, qpdf, pdfinfo or pdftotext is missing.
"""

import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402

HIDDEN_WORD = b"Inkless"
TITLE = b"Secret title"


def hidden_pdf():
    content = (b"BT /F1 24 Tf 72 600 Td (Visible line) Tj ET\n"
               b"BT /F1 24 Tf 3 Tr 72 500 Td (" + HIDDEN_WORD + b") Tj ET")
    pdf = qw.one_page_pdf(
        qw.stream(content),
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        qw.stream(b"<x:xmpmeta xmlns:x='adobe:ns:meta/'/>", b"/Type /Metadata /Subtype /XML "),
        qw.stream(b"attached bytes", b"/Type /EmbeddedFile "),
        b"<< /Type /Filespec /F (note.txt) /UF (note.txt) /EF << /F 7 0 R >> >>",
        b"<< /First 10 0 R /Last 10 0 R /Count 1 >>",
        b"<< /Title (Chapter) /Parent 9 0 R /Dest [3 0 R /Fit] >>",
        b"<< /Title (" + TITLE + b") /Author (Someone) >>",
        catalog=(b"/Metadata 6 0 R /Outlines 9 0 R /Names << /EmbeddedFiles << /Names [(note.txt) 8 0 R] >> >> "
                 b"/OpenAction << /S /JavaScript /JS (app.alert\\('opened'\\);) >>"),
        page=b"/Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >>")
    return pdf.replace(b"/Root 1 0 R >>", b"/Root 1 0 R /Info 11 0 R >>")


def judge_saved(pdf):
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True)
    check(info.returncode == 0, f"pdfinfo reads the file: {info.stderr}")
    check("Title:" not in info.stdout and TITLE.decode() not in info.stdout, f"pdfinfo shows no title: {info.stdout}")
    qw.qpdf_checked(pdf)
    shown = qw.qpdf("--json=2", pdf)
    data = json.loads(shown.stdout) if shown.returncode == 0 else {}
    objects = data.get("qpdf", [{}, {}])[1]
    trailer = objects.get("trailer", {}).get("value", {})
    # Every save stamps its own modification date: an information dictionary may come back
    # holding that alone, nothing of the one removed.
    info = objects.get("obj:" + trailer["/Info"], {}).get("value", {}) if "/Info" in trailer else {}
    check(set(info) <= {"/ModDate"}, f"the document information holds no removed entry: {info}")
    catalog = qw.qpdf_objects(pdf)
    roots = [o for o in catalog.values() if o.get("/Type") == "/Catalog"]
    root = roots[0] if roots else {}
    for key in ("/OpenAction", "/Outlines", "/Metadata"):
        check(key not in root, f"the catalog has no {key}: {root}")
    names = root.get("/Names", {})
    check(not isinstance(names, dict) or "/EmbeddedFiles" not in names, f"no embedded files are listed: {names}")
    text = subprocess.run(["pdftotext", pdf, "-"], capture_output=True, text=True).stdout
    check("Visible line" in text, f"the visible line stays: {text!r}")
    check(HIDDEN_WORD.decode() not in text, f"the hidden word is gone: {text!r}")
    saved = open(pdf, "rb").read()
    check(saved.count(b"startxref") == 1, "the save is one revision: the whole file written anew")
    qdf = subprocess.run(["qpdf", "--qdf", "--object-streams=disable", pdf, "-"], capture_output=True).stdout
    for word in (HIDDEN_WORD, TITLE, b"attached bytes", b"opened", b"Chapter"):
        check(word not in qdf, f"qpdf --qdf finds no {word!r}")


def pressed_and_saved(q, window, pdf, shot, button, steps, what, notice):
    """The dialog's `button` pressed as one undo step (pressed_as_one_step), then Ctrl+S writes
    `pdf` and the saved file is judged."""
    if qw.pressed_as_one_step(q, window, shot, button, steps, what, notice) and qw.ctrl_s(q, qw.focused(window), pdf):
        judge_saved(pdf)


def remove_hidden(q, window, out_dir):
    pdf = window.path("remove.pdf")
    steps = qw.dialog_on_page(q, "protect.remove_hidden", "RemoveHidden",
                              "\"protect.remove_hidden\" opens Remove hidden information")
    if steps is None:
        return
    # Metadata: two Info entries and the XMP stream; one of each other kind the file holds.
    counts = {"Metadata": "3", "File attachments": "1", "Hidden text": "7", "Bookmarks": "1",
              "Links, actions and JavaScripts": "1"}
    check(wait_until("the rows show", 10, lambda: qw.widget(q, "CheckBox", "Metadata")),
          "the dialog lists the kinds")
    for label, count in counts.items():
        box = qw.widget(q, "CheckBox", label)
        check(box and box.get("value") == "true", f"\"{label}\" starts ticked: {box}")
    for count in set(counts.values()):
        check(qw.widget(q, "Label", count), f"a row shows the count {count}")
    box = qw.widget(q, "CheckBox", "Form fields")
    check(box and box.get("value") == "false" and not box.get("enabled", True),
          f"\"Form fields\" is found empty and can't be ticked: {box}")
    check(qw.widget(q, "Label", "None found"), "the empty kinds say \"None found\"")
    pressed_and_saved(q, window, pdf, os.path.join(out_dir, "hidden-info.png"), "Remove", steps,
                      "removing", "Removed 13 hidden items")


def sanitize(q, window, out_dir):
    pdf = window.path("sanitize.pdf")
    steps = qw.dialog_on_page(q, "redact.sanitize", "Sanitize", "\"redact.sanitize\" opens Sanitize document")
    if steps is None:
        return
    pressed_and_saved(q, window, pdf, os.path.join(out_dir, "hidden-sanitize.png"), "Sanitize", steps,
                      "sanitizing", "Document sanitized")


def main():
    return qw.documents_in_turn(qw.Run("remove.pdf", hidden_pdf(), remove_hidden),
                                qw.Run("sanitize.pdf", hidden_pdf(), sanitize),
                                tools=("xdotool", "qpdf", "pdfinfo", "pdftotext"))


if __name__ == "__main__":
    sys.exit(main())
