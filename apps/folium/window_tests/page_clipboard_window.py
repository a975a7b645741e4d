#!/usr/bin/env python3
"""Real-window test of the page clipboard, as a user moves a page from one document into
another: a.pdf (Alpha, Bravo, Charlie) and b.pdf (Delta) are open. "page.cut" on one-page b
is refused with "A document needs at least one page: copy instead". On a, page 2 is cut
("Cut 1 page"); b's tab is chosen and "page.paste" puts Bravo after Delta, selected, with
"Undo Insert pages from a.pdf" offered in the palette. Both are saved with Ctrl+S:
pdftotext reads a as Alpha, Charlie and b as Delta, Bravo, and both pass qpdf --check. The
Then on "Annual report.pdf", a right click on its picture with "Edit text & images" and
"Copy Image in Original Format" write "Annual report p1 img1.png" into the copy folder
(LOCALAPPDATA/Folium/Clipboard) and xclip reads the clipboard's targets, the file's URI and
the picture's bytes exactly; text copied in the window afterwards (the palette's field, Ctrl+C)
is what xclip reads next. The screenshots page-clipboard-*.png are kept in OUT_DIR.

    page_clipboard_window.py QUIRE_EXE OUT_DIR
"""

import os
import subprocess
import sys
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402


def named_pages(*names):
    return qw.pages_pdf([b"0 0 0 rg BT /F1 48 Tf 150 380 Td (%s) Tj ET" % name.encode() for name in names])


def tool(*argv):
    return subprocess.run(list(argv), capture_output=True, text=True)


def page_texts(path):
    count = int(tool("qpdf", "--show-npages", path).stdout.strip() or 0)
    return [" ".join(tool("pdftotext", "-f", str(p), "-l", str(p), path, "-").stdout.split())
            for p in range(1, count + 1)]


def active(q):
    return q.call("ui.state").get("active") or {}


def in_front(q):
    return next((d for d in q.call("ui.state")["documents"] if d.get("active")), {})


def select_tab(q, name):
    tabs = [w for w in q.call("ui.inspect", {"role": "Tab"})["widgets"] if name in w.get("label", "")]
    if not check(tabs, f"a tab labelled {name}"):
        return False
    x0, y0, x1, y1 = tabs[0]["rect"]
    q.call("ui.click", {"x": (x0 + x1) / 2, "y": (y0 + y1) / 2})
    return check(wait_until(f"{name} is in front", 10, lambda: in_front(q).get("name") == name),
                 f"{name} is in front")


def notice_is(q, text):
    return check(wait_until(f"the notice says {text!r}", 10,
                            lambda: q.call("ui.state").get("notice") == text),
                 f"the notice: {q.call('ui.state').get('notice')!r}, wanted {text!r}")


def save(q, x, window, name):
    path = window.path(name)
    before = os.stat(path).st_mtime_ns
    qw.xdotool("key", "--window", x, "--delay", "50", "ctrl+s")
    return check(wait_until(f"{name} is written", 30, lambda: os.stat(path).st_mtime_ns != before
                            and not in_front(q).get("dirty")), f"Ctrl+S writes {name}")


def xclip(target):
    return subprocess.run(["xclip", "-selection", "clipboard", "-o", "-t", target],
                          capture_output=True, timeout=30)


def picture_pdf():
    return qw.one_page_pdf(qw.stream(b"q 150 0 0 100 100 600 cm /Im0 Do Q"), qw.rgb_picture(b"FF0000"),
                           page=b"/Contents 4 0 R /Resources << /XObject << /Im0 5 0 R >> >>")


def picture_file(q, window, out_dir, x):
    """Copy Image in Original Format, judged by xclip; then text copied in the window takes
    the clipboard back."""
    if not select_tab(q, "Annual report.pdf"):
        return
    page = qw.drawn_page(q)
    if not page:
        return
    qw.run_command(q, "edit.edit_text")
    sx, sy = qw.page_mapper(page)
    qw.press_at(x, sx(175), sy(650), button="3")
    check(wait_until("the picture menu opens", 10,
                     lambda: qw.widget(q, "MenuItem", "Copy Image in Original Format")),
          "a right click on the picture opens its menu")
    if not qw.click_widget(q, window, "MenuItem", "Copy Image in Original Format"):
        return
    notice_is(q, "The image has been copied as a PNG file")
    path = os.path.join(window.work, "local", "Folium", "Clipboard", "Annual report p1 img1.png")
    if not check(os.path.isfile(path), f"the copy is written at {path}"):
        return
    with open(path, "rb") as f:
        written = f.read()
    check(written[:8] == b"\x89PNG\r\n\x1a\n", "the copy is a PNG file")
    targets = xclip("TARGETS").stdout.decode().split()
    for wanted in ("TARGETS", "TIMESTAMP", "text/uri-list", "x-special/gnome-copied-files",
                   "image/png", "UTF8_STRING"):
        check(wanted in targets, f"the clipboard offers {wanted}: {targets}")
    uri = "file://" + urllib.parse.quote(path)
    got = xclip("text/uri-list").stdout
    check(got == (uri + "\r\n").encode(), f"the file list names the copy: {got!r}")
    check(xclip("image/png").stdout == written, "the picture on the clipboard is the file's bytes")
    qw.steady_shot(q, out_dir, "page-clipboard-picture.png")

    # Text copied in the window takes the clipboard back from the picture.
    q.call("ui.set", {"key": "palette", "value": "copied words"})
    wait_until("the palette shows the words", 10,
               lambda: q.call("ui.inspect", {"query": "copied words"})["widgets"])
    qw.frames(q)
    qw.xdotool("key", "--window", x, "ctrl+a")
    qw.xdotool("key", "--window", x, "ctrl+c")
    check(wait_until("xclip reads the copied text", 10,
                     lambda: xclip("UTF8_STRING").stdout == b"copied words"),
          f"the text copied last is on the clipboard: {xclip('UTF8_STRING').stdout!r}")
    qw.xdotool("key", "--window", x, "Escape")


def run(q, window, out_dir):
    if not qw.wait_documents(q, "the documents are open", 3):
        q.call("ui.quit")
        return
    x = qw.focused(window)
    qw.drawn_page(q)

    # A one-page document can give its page only as a copy.
    if select_tab(q, "b.pdf"):
        qw.run_command(q, "page.cut")
        notice_is(q, "A document needs at least one page: copy instead")
        check(in_front(q).get("pages") == 1, "b keeps its page")

    if select_tab(q, "a.pdf"):
        q.call("ui.set", {"key": "page", "value": "2"})
        wait_until("page 2 is current", 10, lambda: active(q).get("page") == 2)
        qw.run_command(q, "page.cut")
        notice_is(q, "Cut 1 page")
        check(wait_until("a has two pages", 10, lambda: in_front(q).get("pages") == 2),
              f"a has two pages: {in_front(q)}")
        qw.steady_shot(q, out_dir, "page-clipboard-cut.png")

    if select_tab(q, "b.pdf"):
        qw.run_command(q, "page.paste")
        check(wait_until("b has two pages", 10, lambda: in_front(q).get("pages") == 2),
              f"b has two pages: {in_front(q)}")
        check(active(q).get("selected_pages") == [2],
              f"the pasted page is selected: {active(q).get('selected_pages')}")
        q.call("ui.set", {"key": "palette", "value": "Undo Insert pages"})
        check(wait_until("the undo names the paste", 10, lambda: q.call(
            "ui.inspect", {"query": "Undo Insert pages from a.pdf"})["widgets"]),
              "the undo step is \"Insert pages from a.pdf\"")
        qw.steady_shot(q, out_dir, "page-clipboard-pasted.png")
        qw.xdotool("key", "--window", x, "Escape")
        wait_until("the palette closes", 10, lambda: not q.call(
            "ui.inspect", {"query": "Undo Insert pages from a.pdf"})["widgets"])
        save(q, x, window, "b.pdf")
    if select_tab(q, "a.pdf"):
        save(q, x, window, "a.pdf")

    for name, texts in (("a.pdf", ["Alpha", "Charlie"]), ("b.pdf", ["Delta", "Bravo"])):
        path = window.path(name)
        check(tool("qpdf", "--check", path).returncode == 0, f"qpdf --check passes {name}")
        got = page_texts(path)
        check(got == texts, f"pdftotext reads {name} as {texts}: {got}")
    picture_file(q, window, out_dir, x)
    q.call("ui.quit")


def main():
    return qw.documents_in_turn(
        qw.Whole({"a.pdf": named_pages("Alpha", "Bravo", "Charlie"), "b.pdf": named_pages("Delta"),
                  "Annual report.pdf": picture_pdf()}, run),
        tools=("xdotool", "qpdf", "pdftotext", "xclip"))


if __name__ == "__main__":
    sys.exit(main())
