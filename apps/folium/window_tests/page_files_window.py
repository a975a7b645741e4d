#!/usr/bin/env python3
"""Real-window test of pages from files and files from pages, as a new user does it: with
a.pdf (three coloured pages) open, "Insert pages from file…" chosen in the command palette
asks for files (the file picker answers with two.pdf, two pages); they go in after page 1
and are selected, with "Insert pages from two.pdf" to undo. Ctrl+S saves a.pdf in place,
and qpdf and pdftotext read five pages in the order 1, two's two pages, 2, 3. Then "Split
document…" from the palette shows the Split dialog in "Number of pages" mode with one page
per file; "Split" asks for a folder (the picker answers with parts/) and one file per page
is written there, each read by qpdf. Rotate Pages and Extract pages are opened and
cancelled for a look. The screenshots page-files-*.png are kept in OUT_DIR.

    page_files_window.py QUIRE_EXE OUT_DIR
"""

import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402


def two_pages_pdf():
    """Two pages saying "Two 1" and "Two 2"."""
    return qw.pages_pdf([b"0.9 0.9 0.2 rg 50 50 512 692 re f 0 0 0 rg BT /F1 72 Tf 150 380 Td (Two %d) Tj ET" % n
                         for n in (1, 2)])


def tool(*argv):
    return subprocess.run(list(argv), capture_output=True, text=True)


def page_text(path, page):
    return " ".join(tool("pdftotext", "-f", str(page), "-l", str(page), path, "-").stdout.split())


def in_front(q):
    return next((d for d in q.call("ui.state")["documents"] if d.get("active")), {})


def run(q, window, out_dir, picker, parts):
    if not qw.wait_documents(q, "a.pdf is open"):
        q.call("ui.quit")
        return
    x = qw.focused(window)
    qw.drawn_page(q)
    qw.from_palette(q, x, "Insert pages from file")
    check(wait_until("the two pages go in", 30, lambda: in_front(q).get("pages") == 5),
          f"a.pdf has five pages: {in_front(q)}")
    asked = picker.asked()
    check("--multiple" in asked, f"the picker is asked for several files: {asked!r}")
    active = q.call("ui.state").get("active") or {}
    check(active.get("selected_pages") == [2, 3],
          f"the inserted pages are selected: {active.get('selected_pages')}")
    qw.steady_shot(q, out_dir, "page-files-inserted.png")

    a = window.path("a.pdf")
    before = os.path.getmtime(a)
    q.call("ui.key", {"key": "S", "modifiers": ["ctrl"]})
    check(wait_until("a.pdf is saved", 30, lambda: os.path.getmtime(a) != before),
          "Ctrl+S writes a.pdf")
    wait_until("a.pdf is no longer marked changed", 30, lambda: not in_front(q).get("dirty"))
    check(tool("qpdf", "--check", a).returncode == 0, "qpdf --check passes a.pdf")
    shown = tool("qpdf", "--json", "--json-key=pages", a)
    if check(shown.returncode in (0, 3), f"qpdf --json reads a.pdf: {shown.stderr}"):
        check(len(json.loads(shown.stdout)["pages"]) == 5, "qpdf reads five pages")
    texts = [page_text(a, p) for p in range(1, 6)]
    check(texts == ["1", "Two 1", "Two 2", "2", "3"], f"the pages in order: {texts}")

    qw.from_palette(q, x, "Split document")
    shown = wait_until("the Split dialog shows", 20, lambda: q.call(
        "ui.inspect", {"query": "Creates 5 files from 5 pages."})["widgets"])
    check(shown is not None, "the Split dialog counts five files")
    check(qw.widget(q, "CheckBox", "Number of pages") is not None, "the \"Number of pages\" choice")
    field = qw.widget(q, "TextField", "Pages per file")
    check(field is not None and field.get("value") == "1", f"one page per file: {field}")
    qw.steady_shot(q, out_dir, "page-files-split-dialog.png")
    q.call("ui.click", {"label": "Split"})
    expected = [f"a (page {n}).pdf" for n in range(1, 6)]
    check(wait_until("the parts are written", 30,
                     lambda: all(os.path.exists(os.path.join(parts, n)) for n in expected)),
          f"one file per page in parts/: {sorted(os.listdir(parts))}")
    check(sorted(os.listdir(parts)) == sorted(expected), f"only the parts: {sorted(os.listdir(parts))}")
    for n, name in enumerate(expected, start=1):
        path = os.path.join(parts, name)
        if not os.path.exists(path):
            continue
        check(tool("qpdf", "--check", path).returncode == 0, f"qpdf --check passes {name}")
        check(tool("qpdf", "--show-npages", path).stdout.strip() == "1", f"{name} holds one page")
        check(page_text(path, 1) == texts[n - 1], f"{name} is page {n}: {page_text(path, 1)!r}")
    notice = q.call("ui.state").get("notice")
    check(notice == f"Wrote 5 files to {parts}", f"the notification: {notice!r}")
    qw.steady_shot(q, out_dir, "page-files-split.png")

    # The other page dialogs, drawn for a look: each shows and Cancel closes it.
    for command, title, shot in (("page.rotate_dialog", "Rotate Pages", "rotate"),
                                 ("page.extract", "Extract pages", "extract")):
        q.call("ui.command", {"id": command})
        check(wait_until(f"{title} shows", 20,
                         lambda: q.call("ui.inspect", {"query": title})["widgets"]), f"{title} shows")
        qw.steady_shot(q, out_dir, f"page-files-{shot}-dialog.png")
        q.call("ui.click", {"label": "Cancel"})
        check(wait_until(f"{title} closes", 10, lambda: q.call("ui.state").get("dialog") is None),
              f"Cancel closes {title}")
    q.call("ui.quit")


def main():
    # The picker's stand-in answers the question for files (Insert) with two.pdf, then the
    # question for a folder (Split) with parts/, noting how it was asked.
    def runs(work, picker):
        parts = qw.made_folder(work, "parts")
        picker.answer(os.path.join(work, "docs", "two.pdf"))
        picker.answer(parts)
        return [qw.Whole({"a.pdf": qw.three_pages_pdf()}, lambda q, w, out_dir: run(q, w, out_dir, picker, parts),
                         beside={"two.pdf": two_pages_pdf()})]
    return qw.with_picker("quire-page-files-", runs, tools=("xdotool", "qpdf", "pdftotext"))


if __name__ == "__main__":
    sys.exit(main())
