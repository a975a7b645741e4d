#!/usr/bin/env python3
"""Links on the page in the real window, clicked as a user clicks them.

links_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en links.pdf` beside other.pdf (three pages: red,
green, blue). Page 1 of links.pdf holds five labelled bars, each under one link: a /Dest to
page 2, a web address, a Launch action, a javascript: address and a GoToR link to page 2 of
other.pdf. The pointer over the first shows the tip "Go to page 2"; a click moves to page 2;
the web address asks first ("Open link", which the script cancels: nothing is opened); the
Launch action is named as unsupported; a sticky note's tip gives its author and text
(links-note-tip.png); the javascript: address is refused; GoToR links to a
symbolic link to /dev/zero, to notes.txt and to file: and http: addresses are refused with
their reasons and open nothing; the GoToR link to other.pdf opens it in a new tab at its
second page. Screenshots in OUT_DIR: links-tip.png, links-prompt.png, links-launch.png,
links-refused.png, links-refused-file.png, links-other.png. Last, quire_drop_probe (beside
QUIRE) drops extra.pdf and NOTA.XML on the window over X11's drag and drop: the PDF opens in
a tab, the XML file in the viewer with its report (links-dropped.png). Exits 0 when every
check holds.
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check  # noqa: E402

# The bars, top to bottom: (label, colour, link entries).
BARS = [
    (b"Go to page 2", b"0.2 0.5 0.9", b"/Dest [4 0 R /Fit]"),
    (b"Web address", b"0.2 0.7 0.3", b"/A << /S /URI /URI (https://example.com/quire-links) >>"),
    (b"Launch a program", b"0.8 0.4 0.1", b"/A << /S /Launch /F (calc.exe) >>"),
    (b"Script address", b"0.7 0.1 0.1", b"/A << /S /URI /URI (javascript:alert\\(1\\)) >>"),
    (b"Other file, page 2", b"0.5 0.2 0.7", b"/A << /S /GoToR /F (other.pdf) /D [1 /Fit] >>"),
    # Links to other files that the checks refuse: nothing is read from them.
    (b"Device behind a link", b"0.3 0.3 0.3", b"/A << /S /GoToR /F (zero.pdf) /D [0 /Fit] >>"),
    (b"Text file", b"0.3 0.3 0.3", b"/A << /S /GoToR /F (notes.txt) >>"),
    (b"file: address", b"0.3 0.3 0.3", b"/A << /S /GoToR /F (file:///tmp/other.pdf) >>"),
    (b"http: address", b"0.3 0.3 0.3", b"/A << /S /GoToR /F (http://example.com/other.pdf) >>"),
]
TOP, HEIGHT, GAP = 740, 30, 14
NOTE = (290, 150, 322, 182)
# In an order where no reason follows itself, so each click is seen to give its own.
REFUSED = [
    (7, "only local document paths are supported"),
    (5, "the linked path is not a regular file"),
    (8, "only local document paths are supported"),
    (6, "the linked file is not a .pdf file"),
]


def bar_rect(i):
    """The user-space rectangle (left, bottom, right, top) of bar i."""
    top = TOP - i * (HEIGHT + GAP)
    return (72, top - HEIGHT, 540, top)


def links_pdf():
    content = b""
    for i, (label, colour, _) in enumerate(BARS):
        x0, y0, x1, y1 = bar_rect(i)
        content += b"%s rg %d %d %d %d re f " % (colour, x0, y0, x1 - x0, y1 - y0)
        content += b"1 1 1 rg BT /F1 18 Tf %d %d Td (%s) Tj ET " % (x0 + 14, y0 + 9, label)
    page2 = b"0.95 0.85 0.2 rg 50 50 512 692 re f 0 0 0 rg BT /F1 72 Tf 150 380 Td (Page 2) Tj ET"
    annots = b" ".join(b"%d 0 R" % (8 + i) for i in range(len(BARS) + 1))
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R "
        b"/Resources << /Font << /F1 7 0 R >> >> /Annots [%s] >>" % annots,
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 6 0 R "
        b"/Resources << /Font << /F1 7 0 R >> >> >>",
        qw.stream(content),
        qw.stream(page2),
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    ]
    for i, (_, _, entries) in enumerate(BARS):
        rect = b"%d %d %d %d" % bar_rect(i)
        objects.append(b"<< /Type /Annot /Subtype /Link /Rect [%s] /Border [0 0 0] %s >>"
                       % (rect, entries))
    # A sticky note below the bars, whose tip gives its author and text.
    objects.append(b"<< /Type /Annot /Subtype /Text /Rect [%d %d %d %d] /T (Reviewer) "
                   b"/Contents (Check the totals) /C [1 0.8 0] >>" % NOTE)
    return qw.pdf_file(objects)


def active(quire):
    return quire.call("ui.state")["active"]


def first_page_rect(quire):
    """The screen rectangle of page 1 once it is on screen."""
    def shown():
        a = active(quire)
        for p in a["pages_on_screen"] if a else []:
            if p["page"] == 1:
                return p["rect"]
        return None
    return qw.wait_until("page 1 is on screen", 30, shown)


def bar_point(rect, i):
    """The screen point in the middle of bar i on page 1 at `rect`."""
    x0, y0, x1, y1 = rect
    left, bottom, right, top = bar_rect(i)
    sx, sy = (x1 - x0) / 612, (y1 - y0) / 792
    return x0 + (left + right) / 2 * sx, y0 + (792 - (bottom + top) / 2) * sy


def click_bar(quire, i):
    rect = first_page_rect(quire)
    if not rect:
        return False
    x, y = bar_point(rect, i)
    quire.call("ui.click", {"x": x, "y": y})
    return True


def notice_is(quire, text):
    return qw.wait_until(f"the notice says {text!r}", 20,
                         lambda: quire.call("ui.state")["notice"] == text)


def back_to_first_page(quire):
    quire.call("ui.key", {"key": "Home"})
    qw.wait_until("back on page 1", 20, lambda: active(quire)["page"] == 1)


def run(out_dir):
    def body(quire, window):
        if not qw.wait_documents(quire, "links.pdf is open"):
            quire.call("ui.quit")
            return
        rect = first_page_rect(quire)
        if not rect:
            quire.call("ui.quit")
            return

        # The tip over the first link, and the page it leads to after a click.
        x, y = bar_point(rect, 0)
        quire.call("ui.move", {"x": x, "y": y})
        tip = qw.wait_until("the tip names the page", 20, lambda: quire.call(
            "ui.inspect", {"role": "Label", "query": "go to page 2"})["widgets"])
        if tip:
            tx0, ty0, _, _ = tip[0]["rect"]
            check(abs(tx0 - x - 14) < 1.5 and abs(ty0 - y - 16) < 1.5,
                  f"the tip sits 14/16 points from the pointer: {tip[0]['rect']} for {x}, {y}")
        quire.screenshot(os.path.join(out_dir, "links-tip.png"))
        quire.call("ui.click", {"x": x, "y": y})
        qw.wait_until("the /Dest link moves to page 2", 20, lambda: active(quire)["page"] == 2)
        back_to_first_page(quire)

        # The note's tip: its author, then its text.
        rect = first_page_rect(quire)
        if rect:
            x0, y0, x1, y1 = rect
            nx = x0 + (NOTE[0] + NOTE[2]) / 2 * (x1 - x0) / 612
            ny = y0 + (792 - (NOTE[1] + NOTE[3]) / 2) * (y1 - y0) / 792
            quire.call("ui.move", {"x": nx, "y": ny})
            tip = qw.wait_until("the note's tip shows", 20, lambda: quire.call(
                "ui.inspect", {"role": "Label", "query": "check the totals"})["widgets"])
            if tip:
                check(tip[0]["label"] == "Reviewer\nCheck the totals",
                      f"the tip gives the author, then the text: {tip[0]['label']!r}")
            quire.screenshot(os.path.join(out_dir, "links-note-tip.png"))

        # A web address waits for the confirmation; cancelled, nothing opens.
        click_bar(quire, 1)
        prompt = qw.wait_until("the link prompt asks first", 20, lambda: quire.call(
            "ui.inspect", {"role": "Button", "query": "open link"})["widgets"])
        if prompt:
            check(quire.call("ui.inspect", {"query": "example.com"})["count"] > 0,
                  "the prompt shows the address's host")
            quire.screenshot(os.path.join(out_dir, "links-prompt.png"))
            quire.call("ui.click", {"label": "Cancel"})
            qw.wait_until("the prompt closes", 20, lambda: not quire.call(
                "ui.inspect", {"role": "Button", "query": "open link"})["widgets"])
        check(active(quire)["page"] == 1 and len(quire.call("ui.state")["documents"]) == 1,
              "the web link changes nothing in the window")

        # An action the program does not carry out is named.
        click_bar(quire, 2)
        notice_is(quire, "This PDF uses the unsupported Launch action.")
        quire.screenshot(os.path.join(out_dir, "links-launch.png"))

        # A javascript: address is refused with its reason.
        click_bar(quire, 3)
        notice_is(quire, "A link in this document tried to open an address Folium won't open: "
                         "it is a \u201cjavascript:\u201d address. Only web (http, https) and "
                         "email (mailto) links open from documents.")
        check(not quire.call("ui.inspect", {"role": "Button", "query": "open link"})["widgets"],
              "a refused address asks nothing")
        quire.screenshot(os.path.join(out_dir, "links-refused.png"))

        # Links to a device behind a symbolic link, a text file and addresses are refused
        # with the session's reasons; no tab opens.
        os.symlink("/dev/zero", window.path("zero.pdf"))
        for bar, reason in REFUSED:
            click_bar(quire, bar)
            notice_is(quire, "Couldn't follow linked PDF: " + reason)
        check(len(quire.call("ui.state")["documents"]) == 1, "no refused link opens a tab")
        quire.screenshot(os.path.join(out_dir, "links-refused-file.png"))

        # The GoToR link opens the other file in a tab of its own, at its second page.
        click_bar(quire, 4)
        state = qw.wait_documents(quire, "the linked file opens", count=2)
        if state:
            front = [d for d in state["documents"] if d["active"]]
            check(front and front[0]["name"] == "other.pdf" and front[0]["pages"] == 3,
                  f"other.pdf is open in front: {state['documents']}")
            check(front and front[0]["path"] == window.path("other.pdf"),
                  "the tab holds the linked file's path")
            qw.wait_until("other.pdf shows its page 2", 20, lambda: active(quire)["page"] == 2)
            quire.screenshot(os.path.join(out_dir, "links-other.png"))

        # Files dropped from a file manager: a PDF opens in a tab, an .XML file in the viewer
        # with its report as a tab.
        probe = os.path.join(os.path.dirname(qw_exe), "quire_drop_probe")
        if check(os.path.exists(probe), f"the drop probe is built: {probe}"):
            x_window = qw.x_window(window.program)
            done = subprocess.run([probe, x_window, window.path("extra.pdf"), window.path("NOTA.XML")],
                                  capture_output=True, text=True, timeout=60)
            check(done.returncode == 0, f"the window takes the drop: {done.stderr.strip()}")
            state = qw.wait_documents(quire, "the dropped files open", count=4)
            if state:
                names = [d["name"] for d in state["documents"]]
                check("extra.pdf" in names and "NOTA — Relatório.pdf" in names,
                      f"the PDF and the XML report open: {names}")
                quire.screenshot(os.path.join(out_dir, "links-dropped.png"))
        quire.call("ui.quit")

    return qw.session(qw_exe, {"links.pdf": links_pdf()}, body,
                      beside={"other.pdf": qw.three_pages_pdf(), "notes.txt": b"plain notes\n",
                              "extra.pdf": qw.box_pdf(),
                              "NOTA.XML": b'<?xml version="1.0"?><nota><item>1</item></nota>'})


if __name__ == "__main__":
    qw_exe, out = qw.arguments()
    sys.exit(qw.outcome(run(out).work))
