#!/usr/bin/env python3
"""A line of page text retyped with "Edit text & images" in the real window.

edit_text_window.py QUIRE OUT_DIR

Starts quire on lines.pdf: one page with two Helvetica lines, "Quarterly figures are
final" at (72, 700) and "Second line stays" at (72, 600), 24 points. The command
"edit.edit_text" chooses the tool "edit-text" and outlines both blocks (screenshot
text-blocks.png); a click on the first line opens the editor over it with the Text format
section's "Keep source fonts", "Load font…" and the installed fonts (screenshots
text-editor.png and text-format.png). Ctrl+A and
new text typed, Ctrl+Enter applies one edit; Ctrl+S writes lines.pdf: pdftotext reads the
new line and not the old, the second line is untouched, qpdf checks it, and mutool draws the
same pixels as before outside the edited line's box. Then Escape closes an editor, with or
without text typed in it, and Ctrl+Enter one with no change, and each time the next click on
the other line, or on the same line, opens the editor there at once with the keyboard
(screenshot escape-other-line.png), the typed text dropped. Ctrl+Z and Ctrl+S again bring
the old text back. Exits 0 when every check holds, 77 when xdotool, qpdf, mutool or pdftotext is
missing.
"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402

OLD = "Quarterly figures are final"
NEW = "Figures revised"
KEPT = "Second line stays"


def lines_pdf():
    return qw.one_page_pdf(
        qw.stream(b"BT /F1 24 Tf 72 700 Td (%s) Tj ET\nBT /F1 24 Tf 72 600 Td (%s) Tj ET"
                  % (OLD.encode(), KEPT.encode())),
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        page=b"/Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >>")


def text_of(pdf):
    return subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True,
                          timeout=60).stdout


original = {}


@qw.on_page()
def edit_line(q, window, out_dir, _page, x, sx, sy):
    shutil.copy(window.path("lines.pdf"), window.path("original.pdf"))
    qw.run_command(q, "edit.edit_text")
    qw.tool_is(q, "edit-text", "\"edit.edit_text\" chooses Edit text & images")
    qw.xdotool("mousemove", "--window", x, str(sx(150)), str(sy(608)))
    qw.frames(q)
    q.screenshot(os.path.join(out_dir, "text-blocks.png"))
    qw.press_at(x, sx(150), sy(708))
    check(wait_until("the editor opens", 10, lambda: qw.widget(q, "TextField", "Edit text")),
          "a click on the first line opens the line editor")
    check(wait_until("the font chooser shows", 10,
                     lambda: (w := qw.widget(q, "Button", "Document font")) and w.get("value") == "Keep source fonts"),
          "the Text format section offers \"Keep source fonts\"")
    check(qw.widget(q, "Button", "Load font…") and qw.widget(q, "Button", "Installed fonts…"),
          "the Text format section offers \"Load font…\" and the installed fonts")
    q.screenshot(os.path.join(out_dir, "text-editor.png"))
    q.screenshot(os.path.join(out_dir, "text-format.png"))
    check(wait_until("the editor has the keyboard", 10, lambda: qw.keyboard_in(q, "Edit text")),
          "the editor takes the keyboard")
    qw.line_typed_and_applied(q, x, NEW)
    qw.rendered_shot(q, out_dir, "text-applied.png")


def closed_by(q, x, keys, what):
    """The open line editor closed by `keys` on the real keyboard: a failed check `what` when
    it stays."""
    qw.xdotool("key", "--window", x, "--delay", "50", keys)
    check(wait_until("the editor closes", 10, lambda: not qw.widget(q, "TextField", "Edit text")), what)


def editor_holds(q, text, what):
    check((w := qw.widget(q, "TextField", "Edit text")) and w.get("value") == text,
          f"{what} ({w and w.get('value')!r})")


@qw.on_page()
def escape_then_another_line(q, _window, out_dir, _page, x, sx, sy):
    first, second = (sx(150), sy(708)), (sx(150), sy(608))
    qw.editor_opens(q, x, second, "a click on the second line opens the editor")
    closed_by(q, x, "Escape", "Escape closes the editor")
    if qw.editor_opens(q, x, first, "after Escape, a click on the other line opens the editor"):
        editor_holds(q, NEW, "the editor holds the first line")
        q.screenshot(os.path.join(out_dir, "escape-other-line.png"))
    q.call("ui.type", {"text": "zz"})
    check(wait_until("the text is typed", 10,
                     lambda: (w := qw.widget(q, "TextField", "Edit text")) and w.get("value") == NEW + "zz"),
          "typing goes into the editor")
    closed_by(q, x, "Escape", "Escape closes the editor with typed text")
    if qw.editor_opens(q, x, second, "after typing and Escape, a click on the other line opens the editor"):
        editor_holds(q, KEPT, "the editor holds the second line")
    closed_by(q, x, "Escape", "Escape closes the editor on the second line")
    if qw.editor_opens(q, x, second, "after Escape, a click on the same line opens the editor again"):
        editor_holds(q, KEPT, "the editor holds the second line again")
    closed_by(q, x, "ctrl+Return", "Ctrl+Enter without a change closes the editor")
    if qw.editor_opens(q, x, first, "after Ctrl+Enter, a click on the other line opens the editor"):
        editor_holds(q, NEW, "the typed text was dropped")
    closed_by(q, x, "Escape", "Escape closes the editor on the first line")
    check(qw.undo_steps(q) == 1, f"closing without a change adds no edit ({qw.undo_steps(q)} steps)")


def saved(q, window, _out_dir):
    pdf = qw.saved_by_ctrl_s(q, window, "lines.pdf")
    if not pdf:
        return
    x = qw.focused(window)
    qw.qpdf_checked(pdf)
    text = text_of(pdf)
    check(NEW in text, f"pdftotext reads the new line ({text!r})")
    check(OLD not in text, f"the old line is gone ({text!r})")
    check(KEPT in text, f"the second line is untouched ({text!r})")
    with tempfile.TemporaryDirectory() as folder:
        before = qw.grey_page(window.path("original.pdf"), folder, "before")
        after = qw.grey_page(pdf, folder, "after")
        if check(before and after and before[:2] == after[:2], "mutool draws both versions alike in size"):
            w, h = before[:2]
            # The edited line's box, in pixels at 72 dpi (y down), with a margin.
            x0, x1, y0, y1 = 72 - 4, 72 + 24 * 14 + 4, 792 - 700 - 24, 792 - 700 + 10
            outside = sum(1 for yy in range(h) for xx in range(w)
                          if not (x0 <= xx <= x1 and y0 <= yy <= y1)
                          and before[2][yy * w + xx] != after[2][yy * w + xx])
            check(outside == 0, f"the page is unchanged outside the edited line ({outside} pixels differ)")
    q.call("ui.key", {"key": "Z", "modifiers": ["ctrl"]})
    check(wait_until("the edit is undone", 20, lambda: q.call("ui.state")["notice"] == "Undid Edit text"),
          f"Ctrl+Z undoes the edit ({q.call('ui.state')['notice']}, {qw.undo_steps(q)} steps)")
    if qw.ctrl_s(q, x, pdf, "Ctrl+S writes the undone file"):
        text = text_of(pdf)
        check(OLD in text and NEW not in text, f"undo brings the old text back ({text!r})")
    os.remove(window.path("original.pdf"))


def main():
    return qw.one_document("lines.pdf", lines_pdf(), edit_line, escape_then_another_line, saved,
                           tools=("xdotool", "qpdf", "mutool", "pdftotext"))


if __name__ == "__main__":
    sys.exit(main())
