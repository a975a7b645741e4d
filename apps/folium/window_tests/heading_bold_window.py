#!/usr/bin/env python3
"""Bold on a regular word of a heading's paragraph, in the line editor of the real window.

heading_bold_window.py QUIRE OUT_DIR

Starts quire in English, then in Brazilian Portuguese, on heading.pdf: one page whose heading
"Results" is Helvetica-Bold 20 at (72, 700) with the rows "grew fast in the north" and a
longer one in Helvetica 12 at (72, 676) and (72, 662) under it, one paragraph for the editor.
The tool "edit-text" is chosen with "edit.edit_text", a click on "grew" opens the editor and a double click selects the word: the
format row shows the word's own look, Bold off ("Bold" / "Negrito" not selected) and Size
"12 pt" (screenshot heading-selected-LANG.png). One press of Bold with the real pointer makes
the word bold in one edit (screenshot heading-bold-LANG.png); Ctrl+S writes heading.pdf. qpdf
checks it; mutool's structured text finds "grew" in a bold face at 12 points, "fast" and the
rest of the row still regular at 12, and "Results" bold at 20; pdftotext reads
"grew fast in the north". Then, in a session of its own in English, a click on the Times-Roman row
"Compilers may read it all" at (72, 560), a paragraph of its own, opens the editor on it; its
preview draws the words in the page's face by the page's advances (screenshot
times-preview.png), and Escape closes it without an edit. Exits 0 when every check holds, 77 when xdotool, qpdf, mutool or
pdftotext is missing.
"""

import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402

ROW = "grew fast in the north"
# A longer row under it, so that the bolder word has room on its own row.
ROW2 = "and more slowly in the south of the country"
# A Times-Roman paragraph without /Widths: the preview places its letters by the font's own
# advances, so no word shows gaps the page does not have.
TIMES_ROW = "Compilers may read it all"
LABELS = {"en": ("Edit text", "Bold"), "pt-br": ("Editar texto", "Negrito")}


def heading_pdf():
    content = (b"BT /F1 20 Tf 72 700 Td (Results) Tj ET\n"
               b"BT /F2 12 Tf 72 676 Td (" + ROW.encode() + b") Tj ET\n"
               b"BT /F2 12 Tf 72 662 Td (" + ROW2.encode() + b") Tj ET\n"
               b"BT /F3 16 Tf 72 560 Td (" + TIMES_ROW.encode() + b") Tj ET")
    return qw.one_page_pdf(
        qw.stream(content),
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >>",
        page=b"/Contents 4 0 R /Resources << /Font << /F1 5 0 R /F2 6 0 R /F3 7 0 R >> >>")


def fonts_of_words(pdf):
    """Each word mutool's structured text finds, with the font name and size it is drawn in."""
    out = subprocess.run(["mutool", "draw", "-q", "-F", "stext", "-o", "-", pdf, "1"],
                         capture_output=True, text=True, timeout=60).stdout
    words, font, size, word = [], None, None, ""
    for m in re.finditer(r'<font name="([^"]*)" size="([^"]*)"|<char [^>]*c="([^"]*)"|</font>|</line>', out):
        if m.group(1) is not None:
            font, size = m.group(1), float(m.group(2))
            continue
        c = m.group(3)
        if c is None or c == " ":
            if word:
                words.append((word, font, size))
            word = ""
            continue
        word += c
    if word:
        words.append((word, font, size))
    return words


def session(language):
    edit_label, bold_label = LABELS[language]

    @qw.on_page()
    def bold_word(q, window, out_dir, _page, x, sx, sy):
        qw.run_command(q, "edit.edit_text")
        qw.tool_is(q, "edit-text", "\"edit.edit_text\" chooses Edit text & images")
        if not qw.editor_opens(q, x, (sx(84), sy(680)), "a click on the row opens the line editor", edit_label):
            return
        qw.xdotool("mousemove", "--window", x, str(sx(84)), str(sy(680)))
        qw.frames(q)
        qw.apart_from_last_click("1")
        qw.xdotool("click", "--window", x, "--repeat", "2", "--delay", "80", "1")
        qw.frames(q)
        bold = wait_until("the format row shows the word's look", 10,
                          lambda: (w := qw.widget(q, "Button", bold_label)) and not w.get("selected") and w)
        check(bold, f"\"{bold_label}\" is off for the regular word ({qw.widget(q, 'Button', bold_label)})")
        size = qw.widget(q, "Button", "Size") or qw.widget(q, "Button", "Tamanho")
        check(size and size.get("value") == "12 pt", f"the size shows 12 pt ({size})")
        q.screenshot(os.path.join(out_dir, f"heading-selected-{language}.png"))
        steps = qw.undo_steps(q)
        if not qw.click_widget(q, window, "Button", bold_label):
            return
        check(wait_until("the bold word is applied", 20, lambda: qw.undo_steps(q) == steps + 1),
              "the first press restyles the word in one edit")
        check(wait_until("Bold is lit", 10, lambda: (qw.widget(q, "Button", bold_label) or {}).get("selected")),
              "the format row shows the word bold after the press")
        qw.rendered_shot(q, out_dir, f"heading-bold-{language}.png")
        q.call("ui.key", {"key": "Escape"})
        check(wait_until("the editor closes", 10, lambda: not qw.widget(q, "TextField", edit_label)),
              "Escape closes the editor")

    def saved(q, window, _out_dir):
        pdf = qw.saved_by_ctrl_s(q, window, "heading.pdf")
        if not pdf:
            return
        qw.qpdf_checked(pdf)
        plain = subprocess.run(["pdftotext", pdf, "-"], capture_output=True, text=True, timeout=60).stdout
        check(ROW in plain, f"pdftotext reads \"{ROW}\" ({plain!r})")
        words = {w: (font, size) for w, font, size in fonts_of_words(pdf)}
        want = {"Results": (True, 20), "grew": (True, 12), "fast": (False, 12), "north": (False, 12)}
        for word, (is_bold, pt) in want.items():
            font, size = words.get(word, ("", 0))
            check(("Bold" in font) == is_bold and abs(size - pt) < 0.1,
                  f"\"{word}\" is {'bold' if is_bold else 'regular'} at {pt} pt ({font} {size})")

    return qw.Run("heading.pdf", heading_pdf(), bold_word, saved, language=language)


def times_session():
    @qw.on_page()
    def times_preview(q, window, out_dir, _page, x, sx, sy):
        qw.run_command(q, "edit.edit_text")
        qw.tool_is(q, "edit-text", "\"edit.edit_text\" chooses Edit text & images")
        if not qw.editor_opens(q, x, (sx(100), sy(565)), "a click on the Times row opens the editor"):
            return
        check((w := qw.widget(q, "TextField", "Edit text")) and w.get("value") == TIMES_ROW,
              f"the editor holds the Times row ({w and w.get('value')!r})")
        qw.rendered_shot(q, out_dir, "times-preview.png")
        steps = qw.undo_steps(q)
        q.call("ui.key", {"key": "Escape"})
        check(wait_until("the editor closes", 10, lambda: not qw.widget(q, "TextField", "Edit text")),
              "Escape closes the editor on the Times row")
        check(qw.undo_steps(q) == steps, "looking at the Times row makes no edit")

    return qw.Run("times.pdf", heading_pdf(), times_preview)


def main():
    return qw.documents_in_turn(session("en"), session("pt-br"), times_session(),
                                tools=("xdotool", "qpdf", "mutool", "pdftotext"))


if __name__ == "__main__":
    sys.exit(main())
