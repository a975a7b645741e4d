#!/usr/bin/env python3
"""One word of a TeX-like line retyped with "Edit text & images" in the real window.

word_edit_window.py QUIRE OUT_DIR

Starts quire on words.pdf: one page whose first line "ters that start as integers" is one TJ
at (72, 700), 20 points, its words parted by displacements in a subset font whose space has
no width (as TeX writes them), and a second line "Second line stays" at (72, 600). The tool
"edit-text" is chosen with "edit.edit_text", a click on the first line opens the editor;
Ctrl+A, the same line with "start" turned into "trats", Ctrl+Enter applies one edit and
Ctrl+S writes words.pdf. pdftotext -bbox finds "trats" where "start" began and every other
word of the page in its old box (within half a point), qpdf checks the file, the original
bytes are the start of the saved file, and mutool draws the same pixels as before outside
the edited line's box (screenshot word-applied.png). Exits 0 when every check holds, 77 when
xdotool, qpdf, mutool or pdftotext is missing.
"""

import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check  # noqa: E402

OLD = "ters that start as integers"
NEW = "ters that trats as integers"
KEPT = "Second line stays"

# Times-Roman advances of the letters drawn; the space (code 32) has none, as in a TeX subset.
TIMES = {"a": 444, "c": 444, "d": 500, "e": 444, "g": 500, "h": 500, "i": 278, "n": 500, "o": 500,
         "r": 333, "s": 389, "t": 278, "y": 500, "S": 556, "l": 278}


def words_pdf():
    widths = b" ".join(b"%d" % (0 if code == 32 else TIMES.get(chr(code), 500)) for code in range(32, 127))
    font = (b"<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+NimbusRomNo9L-Regu /FirstChar 32 /LastChar 126"
            b" /Encoding /WinAnsiEncoding /Widths [" + widths + b"] >>")
    words = OLD.split(" ")
    tj = b"[" + b"-253".join(b"(%s)" % w.encode() for w in words) + b"]TJ"
    content = b"BT /F1 20 Tf 72 700 Td " + tj + b" ET\nBT /F1 20 Tf 72 600 Td (" + KEPT.encode() + b") Tj ET"
    return qw.one_page_pdf(qw.stream(content), font, page=b"/Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >>")


@qw.on_page()
def edit_word(q, window, out_dir, _page, x, sx, sy):
    shutil.copy(window.path("words.pdf"), window.path("original.pdf"))
    qw.run_command(q, "edit.edit_text")
    qw.tool_is(q, "edit-text", "\"edit.edit_text\" chooses Edit text & images")
    qw.editor_opens(q, x, (sx(120), sy(706)), "a click on the first line opens the line editor")
    check((w := qw.widget(q, "TextField", "Edit text")) and w.get("value") == OLD,
          f"the editor holds the line's words ({w and w.get('value')!r})")
    qw.line_typed_and_applied(q, x, NEW)
    qw.rendered_shot(q, out_dir, "word-applied.png")


def saved(q, window, _out_dir):
    original = window.path("original.pdf")
    pdf = qw.saved_by_ctrl_s(q, window, "words.pdf")
    if not pdf:
        return
    qw.qpdf_checked(pdf)
    with open(original, "rb") as f:
        old_bytes = f.read()
    with open(pdf, "rb") as f:
        new_bytes = f.read()
    check(new_bytes.startswith(old_bytes), "the original bytes are the start of the saved file")
    before, after = qw.bbox_words(original), qw.bbox_words(pdf)
    check(len(before) == len(after), f"pdftotext finds as many words ({len(before)}, {len(after)})")
    for (old_word, ox, oy, *_), (new_word, nx, ny, *_) in zip(before, after):
        want = "trats" if old_word == "start" else old_word
        check(new_word == want and abs(nx - ox) <= 0.5 and abs(ny - oy) <= 0.5,
              f"{want} stays at {ox:.2f}, {oy:.2f} ({new_word} at {nx:.2f}, {ny:.2f})")
    with tempfile.TemporaryDirectory() as folder:
        a = qw.grey_page(original, folder, "before")
        b = qw.grey_page(pdf, folder, "after")
        if check(a and b and a[:2] == b[:2], "mutool draws both versions alike in size"):
            w, h = a[:2]
            # The edited line's box, in pixels at 72 dpi (y down), with a margin.
            x0, x1, y0, y1 = 72 - 3, 72 + 20 * 13 + 3, 792 - 700 - 20, 792 - 700 + 8
            outside = sum(1 for yy in range(h) for xx in range(w)
                          if not (x0 <= xx <= x1 and y0 <= yy <= y1) and a[2][yy * w + xx] != b[2][yy * w + xx])
            check(outside == 0, f"the page is unchanged outside the edited line ({outside} pixels differ)")
            inside = sum(1 for yy in range(y0, y1) for xx in range(x0, x1) if a[2][yy * w + xx] != b[2][yy * w + xx])
            check(inside > 0, "the edited line is drawn anew")
    os.remove(original)


def main():
    return qw.one_document("words.pdf", words_pdf(), edit_word, saved,
                           tools=("xdotool", "qpdf", "mutool", "pdftotext"))


if __name__ == "__main__":
    sys.exit(main())
