#!/usr/bin/env python3
"""Real-window test of making one PDF from several files, as a new user does it: from Home,
"Create PDF from multiple files…" chosen in the command palette asks for the files (the
file picker answers with first.pdf, three coloured pages, and second.pdf, one page that
carries an attached notes.txt); the tab "Combined.pdf" opens in the page grid with
"Created a PDF from 2 files". Saved with Ctrl+S through the Save dialog (zenity, driven
with xdotool where both are installed), the file is read by qpdf (its check, the four
pages, a bookmark per file opening that file's first page, the attachment) and by
pdftotext. The screenshot combine-grid.png is kept in OUT_DIR.

    combine_window.py QUIRE_EXE OUT_DIR
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402

COMMAND = "Create PDF from multiple files"


def appendix_pdf():
    """One page saying "Appendix" with notes.txt attached to the document."""
    return qw.text_page_pdf(b"Appendix", qw.stream(b"remember the milk", b"/Type /EmbeddedFile"),
                            b"<< /Type /Filespec /F (notes.txt) /UF (notes.txt) /EF << /F 6 0 R >> >>",
                            catalog=b"/Names << /EmbeddedFiles << /Names [(notes.txt) 7 0 R] >> >>")


def tool(*argv):
    return subprocess.run(list(argv), capture_output=True, text=True)


def judged(path):
    view = qw.combined_view(path, 4, "the saved file holds both files' four pages", [("first", 1), ("second", 4)],
                            "attachments")
    if not view:
        return
    check("notes.txt" in view["attachments"], f"the attachment is carried: {list(view['attachments'])}")
    last = tool("pdftotext", "-f", "4", "-l", "4", path, "-").stdout
    check("Appendix" in last, f"pdftotext finds the second file's page last: {last!r}")


def run(q, window, out_dir, picker):
    qw.from_home(q, window, COMMAND)
    state = qw.wait_documents(q, "the combined document opens")
    if not check(state is not None, "a tab opens"):
        return
    asked = picker.asked()
    check("--multiple" in asked, f"the picker is asked for several files: {asked!r}")
    doc = state["documents"][0]
    check(doc.get("name") == "Combined.pdf", f"the tab is Combined.pdf: {doc.get('name')}")
    check(doc.get("pages") == 4, f"it holds four pages: {doc.get('pages')}")
    check(wait_until("the page grid shows", 10,
                     lambda: (q.call("ui.state").get("active") or {}).get("organize") is True),
          "the tab shows the page grid")
    notice = q.call("ui.state").get("notice")
    check(notice == "Created a PDF from 2 files", f"the notification: {notice!r}")
    qw.steady_shot(q, out_dir, "combine-grid.png")
    target = window.path("combined-saved.pdf")
    if qw.save_new(q, target):
        judged(target)
    q.call("ui.quit")


def main():
    # The picker's stand-in answers the question for several files with first.pdf and
    # second.pdf (GTK's chooser takes only one typed path), noting how it was asked; the
    # Save question goes to the real zenity.
    def runs(work, picker):
        docs = os.path.join(work, "docs")
        picker.answer(os.path.join(docs, "first.pdf"), os.path.join(docs, "second.pdf"))
        return [qw.Whole({}, lambda q, w, out_dir: run(q, w, out_dir, picker),
                         beside={"first.pdf": qw.three_pages_pdf(), "second.pdf": appendix_pdf()})]
    return qw.with_picker("quire-combine-", runs, only="--multiple")


if __name__ == "__main__":
    sys.exit(main())
