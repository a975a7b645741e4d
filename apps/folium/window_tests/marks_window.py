#!/usr/bin/env python3
"""Removing a watermark, flattening a comment and the Marks dialog in the real window.

marks_window.py QUIRE OUT_DIR

Starts quire on marked.pdf: a page whose own content (a black box) is wrapped in the "Wrap"
pair of streams and overlaid by a tagged grey watermark, with a red square comment on it.
The command "edit.watermark.remove" takes the watermark away and "comment.flatten" draws the
square into the page; Ctrl+S writes marked.pdf. qpdf then checks the file and finds no
Watermark or Wrap stream left, one Flattened stream and no /Annots; mutool draws the page
with the red square where the comment was and no grey where the watermark was. Then
"edit.watermark" opens the dialog titled "Add Watermark" (Marks(Watermark) in ui.state),
and Escape closes it with nothing applied: the document stays unchanged. Screenshots
marks-flattened.png and marks-dialog.png go to OUT_DIR. Exits 0 when every check holds, 77
when xdotool, qpdf or mutool is missing.

A second session on three.pdf (three pages) works as a new user would, with the real pointer
and keyboard: "edit.header_footer", a click in the centre footer field, "Page 1 of n" chosen
and "Insert Page Number", OK and Ctrl+S: pdftotext reads "Page 1 of 3", "Page 2 of 3" and
"Page 3 of 3" on the three pages. Then "edit.watermark" with "DRAFT" typed, level ("None"),
pages 2 to 3, OK and
Ctrl+S: page 1 has no DRAFT, pages 2 and 3 have it; "edit.watermark.update" with OK and Ctrl+S
replaces it, one DRAFT a page. qpdf checks every saved file. Screenshots
marks-header-footer.png, marks-watermark.png and marks-background.png show the three kinds.
It needs pdftotext as well (77 without).
"""

import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until, widget  # noqa: E402


def marked_pdf():
    return qw.one_page_pdf(
        qw.stream(b"0 0 0 rg 100 100 150 150 re f"),
        qw.stream(b"q 0.5 g 300 500 200 200 re f Q", b"/FLMark /Watermark "),
        qw.stream(b"q %Folium", b"/FLMark /Wrap "),
        qw.stream(b"Q %Folium", b"/FLMark /Wrap "),
        b"<< /Type /Annot /Subtype /Square /Rect [300 200 400 300] /C [1 0 0] "
        b"/AP << /N 9 0 R >> >>",
        qw.stream(b"1 0 0 rg 0 0 100 100 re f",
                  b"/Type /XObject /Subtype /Form /BBox [0 0 100 100] "),
        page=b"/Contents [6 0 R 4 0 R 7 0 R 5 0 R] /Annots [8 0 R]")


def flatten_and_save(q, window, out_dir):
    pdf = window.path("marked.pdf")
    for command in ("edit.watermark.remove", "comment.flatten"):
        qw.run_command(q, command)
        state = q.call("ui.state")
        check(not state["notice"] or "failed" not in state["notice"],
              f"{command} is applied: {state['notice']}")
    check(q.call("ui.state")["documents"][0]["dirty"], "the document is changed")
    qw.drawn_page(q)
    q.screenshot(os.path.join(out_dir, "marks-flattened.png"))
    x = qw.focused(window)
    if not qw.ctrl_s(q, x, pdf):
        return
    qw.qpdf_checked(pdf)
    shown = qw.qpdf("--json=2", "--json-key=qpdf", pdf)
    objects = json.loads(shown.stdout)["qpdf"][1] if shown.stdout else {}

    def dictionary(ref):
        o = objects.get("obj:" + ref, {})
        return o.get("value") if isinstance(o.get("value"), dict) else o.get("stream", {}).get("dict", {})

    pages = [ref[4:] for ref, o in objects.items() if isinstance(o.get("value"), dict)
             and o["value"].get("/Type") == "/Page"]
    page = dictionary(pages[0]) if pages else {}
    contents = page.get("/Contents", [])
    tags = [dictionary(ref).get("/FLMark") for ref in (contents if isinstance(contents, list) else [contents])]
    # The watermark went with its Wrap pair; the flattened square wraps the page anew.
    check(tags == ["/Wrap", None, "/Wrap", "/Flattened"],
          f"the page draws its own content wrapped, then the flattened square: {tags}")
    check("/Annots" not in page, f"the page has no /Annots: {sorted(page)}")
    pixel = qw.rgb_drawing(pdf, "marked.pdf")
    if pixel:
        check(pixel(350, 792 - 250) == (255, 0, 0), "the flattened square is red on the page")
        grey = pixel(450, 792 - 650)
        check(grey == (255, 255, 255), f"the watermark's grey is gone: {grey}")
        check(pixel(175, 792 - 175) == (0, 0, 0), "the page's own box stays")


def marks_dialog(q, window, out_dir):
    if not qw.command_opens(q, "edit.watermark", "Marks(Watermark)",
                            "\"edit.watermark\" opens the Marks dialog for a watermark"):
        return
    check(wait_until("the title shows", 10, lambda: widget(q, "Label", "Add Watermark")),
          "the dialog is titled \"Add Watermark\"")
    q.screenshot(os.path.join(out_dir, "marks-dialog.png"))
    x = qw.focused(window)
    qw.xdotool("key", "--window", x, "Escape")
    check(wait_until("the dialog closes", 10, lambda: q.call("ui.state")["dialog"] is None),
          "Escape closes the dialog")
    check(not q.call("ui.state")["documents"][0]["dirty"], "closing it applied nothing")


def page_texts(pdf, pages):
    """What pdftotext reads on each of the pages, one text a page."""
    out = []
    for page in range(1, pages + 1):
        read = subprocess.run(["pdftotext", "-f", str(page), "-l", str(page), pdf, "-"],
                              capture_output=True, text=True, timeout=60)
        check(read.returncode == 0, f"pdftotext reads page {page}: {read.stderr}")
        out.append(read.stdout)
    return out


def open_marks(q, command, kind):
    q.call("ui.command", {"id": command})
    return qw.dialog_shows(q, f"Marks({kind})", f"\"{command}\" opens the Marks dialog for {kind}")


def saved_texts(q, window, shot, pdf):
    """The screenshot `shot` once the dialog stands still, then OK with the real pointer; once
    the dialog has closed and the edit made the document changed, Ctrl+S saves it to `pdf`,
    which must pass qpdf's check: the texts of its three pages, None when a step failed."""
    if not qw.shot_and_press(q, window, shot, "OK", "OK closes the dialog"):
        return None
    if not check(wait_until("the edit is applied", 20,
                            lambda: q.call("ui.state")["documents"][0]["dirty"]),
                 "OK changes the document"):
        return None
    if not qw.ctrl_s(q, qw.focused(window), pdf):
        return None
    qw.qpdf_checked(pdf)
    return page_texts(pdf, 3)


def header_footer(q, window, out_dir):
    pdf = window.path("three.pdf")
    if not open_marks(q, "edit.header_footer", "HeaderFooter"):
        return
    # The centre footer field takes the token once it was worked in.
    qw.click_widget(q, window, "TextField", "Center Footer Text")
    qw.click_widget(q, window, "Button", "Page number format")
    check(wait_until("the formats are listed", 10, lambda: widget(q, "MenuItem", "Page 1 of n")),
          "the page-number formats are listed")
    qw.click_widget(q, window, "MenuItem", "Page 1 of n")
    check(wait_until("the format is chosen", 10,
                     lambda: (w := widget(q, "Button", "Page number format")) and w.get("value") == "Page 1 of n"),
          "\"Page 1 of n\" is chosen")
    qw.click_widget(q, window, "Button", "Insert Page Number")
    check(wait_until("the token is inserted", 10,
                     lambda: (w := widget(q, "TextField", "Center Footer Text"))
                     and w.get("value") == "<<Page 1 of n>>"),
          "the centre footer text holds the token")
    texts = saved_texts(q, window, os.path.join(out_dir, "marks-header-footer.png"), pdf)
    if texts is None:
        return
    for page, text in enumerate(texts, 1):
        check(f"Page {page} of 3" in text, f"page {page} reads \"Page {page} of 3\": {text!r}")


def on_pages_2_and_3(q, window, shot, pdf, first, later):
    """saved_texts of the watermarked `pdf`: page 1 without "DRAFT" (a failed check `first`
    when not), pages 2 and 3 with it once each (`later` says how). False when none are read."""
    texts = saved_texts(q, window, shot, pdf)
    if texts is None:
        return False
    check("DRAFT" not in texts[0], f"{first}: {texts[0]!r}")
    for page in (2, 3):
        check(texts[page - 1].count("DRAFT") == 1, f"page {page} {later}: {texts[page - 1]!r}")
    return True


def watermark(q, window, out_dir):
    pdf = window.path("three.pdf")
    if not open_marks(q, "edit.watermark", "Watermark"):
        return
    ok = widget(q, "Button", "OK")
    check(ok is not None and not ok.get("enabled", True), "OK waits for the watermark text")
    x = qw.focused(window)
    qw.typed_over(q, window, x, "Text", "DRAFT", what="the watermark text is typed")
    # Level text, which pdftotext reads as one word (a turned one comes apart in letters).
    qw.click_widget(q, window, "Button", "None")
    check(wait_until("the angle is chosen", 10,
                     lambda: (w := widget(q, "TextField", "Rotation")) and w.get("value") == "0"),
          "\"None\" sets the angle to 0")
    qw.click_widget(q, window, "CheckBox", "Pages from")
    qw.typed_over(q, window, x, "Pages from", "2", what="the range starts at page 2")
    check(wait_until("the range is shown", 10, lambda: widget(q, "Label", "Applies to 2 pages")),
          "the dialog says the watermark goes to 2 pages")
    if not on_pages_2_and_3(q, window, os.path.join(out_dir, "marks-watermark.png"), pdf,
                            "page 1 has no watermark", "has the watermark"):
        return
    # Updating replaces the watermark of those pages instead of adding a second.
    qw.run_command(q, "edit.watermark.update")
    if not qw.dialog_shows(q, "Marks(Watermark)", "\"edit.watermark.update\" opens the dialog"):
        return
    check(wait_until("the title shows", 10, lambda: widget(q, "Label", "Update Watermark")),
          "the dialog is titled \"Update Watermark\"")
    on_pages_2_and_3(q, window, os.path.join(out_dir, "marks-watermark-update.png"), pdf,
                     "page 1 still has no watermark", "has one watermark after the update")


def background(q, window, out_dir):
    if not open_marks(q, "edit.background", "Background"):
        return
    qw.steady_shot(q, out_dir, "marks-background.png")
    qw.xdotool("key", "--window", qw.focused(window), "Escape")
    check(wait_until("the dialog closes", 10, lambda: q.call("ui.state")["dialog"] is None),
          "Escape closes the background dialog")


def main():
    return qw.documents_in_turn(qw.Run("marked.pdf", marked_pdf(), flatten_and_save, marks_dialog),
                                qw.Run("three.pdf", qw.three_pages_pdf(), header_footer, watermark,
                                       background),
                                tools=("xdotool", "qpdf", "mutool", "pdftotext"))


if __name__ == "__main__":
    sys.exit(main())
