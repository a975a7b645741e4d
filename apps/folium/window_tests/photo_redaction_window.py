#!/usr/bin/env python3
"""Part of a photo redacted in the real window, saved under a new name, and nothing of the
original picture left in the file.

photo_redaction_window.py QUIRE OUT_DIR

photo.pdf has three pages sharing one /Resources, as office programs write them: page 1
draws a JPEG photo (a blue page with an orange square, drawn by pdftoppm) over 100..400 x
300..700, pages 2 and 3 only text. "redact.mark" and a drag over the photo's top-left part
make a mark; "redact.apply" opens the confirmation (photo-apply.png) and "Apply" applies it
(photo-applied.png); "file.save_as", answered by a stand-in zenity, writes redacted.pdf. Judges: the file is one
revision and qpdf --check passes; `mutool extract` writes no file with the original JPEG's
bytes; pdfimages lists a picture on page 1 only, the cleared copy (a JPEG again); mutool draws the mark's
black inside it and the photo's own colours outside it, within 8 of the original's drawing.
Then fax-square.pdf, a fax (CCITT) picture of a black square, marked over the square's
top-left part the same way, applied (photo-fax-square-applied.png) and saved as
fax-redacted.pdf: qpdf --check passes, pdfimages still lists the 64 x 64 picture on page 1,
and mutool draws black under the mark and the rest of the square as before.
Then fax.pdf, a page drawing a fax picture whose data cannot be decoded: a mark over part
of it, "Apply", and the toast says the picture was "removed whole: could not be decoded"
(photo-fax-applied.png); Ctrl+S writes a page with no picture left for pdfimages to list.
Last falcon.pdf, a page saying "Project Falcon" and a bookmark "Personnel file: Project
Falcon": "redact.search" marks Falcon ("Mark all"), "redact.apply" applies it, and Searched
words remain shows Bookmarks (photo-words-remain.png); "Remove hidden information…" opens
Remove hidden information with Bookmarks ticked (photo-words-hidden.png), "Remove" removes
it, and Ctrl+S writes a file where qpdf --qdf finds Falcon nowhere.
Exits 0 when every check holds, 77 when xdotool, qpdf, mutool, pdfimages or pdftoppm is
missing.
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402


def photo_jpeg(work):
    """A JPEG photo of 150 x 200 pixels: a blue page with an orange square, by pdftoppm."""
    pdf = os.path.join(work, "picture.pdf")
    with open(pdf, "wb") as f:
        f.write(qw.pages_pdf([b"0.2 0.5 0.8 rg 0 0 612 792 re f 0.9 0.3 0.1 rg 100 100 300 300 re f"]))
    subprocess.run(["pdftoppm", "-jpeg", "-scale-to-x", "150", "-scale-to-y", "200", "-singlefile", pdf,
                    os.path.join(work, "picture")], check=True, timeout=60)
    with open(os.path.join(work, "picture.jpg"), "rb") as f:
        return f.read()


def photo_pdf(jpeg):
    """Three pages sharing resources 4; page 1 draws the photo over 100..400 x 300..700."""
    text = qw.stream(b"BT /F1 24 Tf 72 700 Td (Another page) Tj ET")
    return qw.pdf_file([
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R 6 0 R 7 0 R] /Count 3 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources 4 0 R /Contents 5 0 R >>",
        b"<< /Font << /F1 9 0 R >> /XObject << /Im1 8 0 R >> >>",
        qw.stream(b"q 300 0 0 400 100 300 cm /Im1 Do Q"),
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources 4 0 R /Contents 10 0 R >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources 4 0 R /Contents 10 0 R >>",
        b"<< /Type /XObject /Subtype /Image /Width 150 /Height 200 /ColorSpace /DeviceRGB "
        b"/BitsPerComponent 8 /Filter /DCTDecode /Length %d >>\nstream\n" % len(jpeg) + jpeg + b"\nendstream",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        text,
    ])


# The mark, in user space: the photo's top-left part.
MARK = (120, 560, 260, 680)


def marked_for_apply(q, window, what):
    """"redact.mark" and a drag over MARK on the first page, then "redact.apply": the undo
    steps before applying once the confirmation shows, None (a failed check) else."""
    qw.drawn_page(q)
    qw.run_command(q, "redact.mark")
    sx, sy = qw.page_mapper(qw.first_page(q))
    steps = qw.undo_steps(q)
    x0, y0, x1, y1 = MARK
    qw.drag(q, qw.focused(window), (sx(x0), sy(y1)), (sx(x1), sy(y0)))
    if not check(wait_until("the mark is made", 20, lambda: qw.undo_steps(q) > steps),
                 f"the dragged rectangle over the {what} becomes a mark"):
        return None
    qw.rendered(q)
    return qw.dialog_on_page(q, "redact.apply", "RedactApply", "\"redact.apply\" opens Apply redactions")


def applied_and_saved_as(q, window, out_dir, work, picker, what, shots, name):
    """A mark over MARK of `what` applied in one step ({shots}-apply.png, {shots}-applied.png)
    and the document saved as `name` through "file.save_as": its path, None (a failed check)
    else."""
    steps = marked_for_apply(q, window, what)
    if steps is None:
        return None
    if not qw.pressed_as_one_step(q, window, os.path.join(out_dir, f"{shots}-apply.png"), "Apply", steps,
                                  f"applying the mark over the {what}", "Applied 1 redaction mark"):
        return None
    qw.rendered_shot(q, out_dir, f"{shots}-applied.png")
    target = os.path.join(work, name)
    picker.answer(target)
    qw.run_command(q, "file.save_as")
    if not check(wait_until("Save as writes the file", 30, lambda: os.path.exists(target)
                            and not q.call("ui.state")["documents"][0]["dirty"]),
                 f"\"file.save_as\" writes {name}"):
        return None
    return target


def redact_part(q, window, out_dir, work, jpeg, picker):
    target = applied_and_saved_as(q, window, out_dir, work, picker, "photo", "photo", "redacted.pdf")
    if target:
        judge(window.path("photo.pdf"), target, jpeg)


def judge(original, saved, jpeg):
    qw.qpdf_checked(saved)
    with open(saved, "rb") as f:
        data = f.read()
    check(data.count(b"startxref") == 1, "Save as after applying writes the whole file anew: one revision")
    check(jpeg not in data, "the original JPEG's bytes are nowhere in the file")
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run(["mutool", "extract", saved], cwd=folder, capture_output=True, timeout=60)
        for name in sorted(os.listdir(folder)):
            with open(os.path.join(folder, name), "rb") as f:
                check(f.read() != jpeg, f"mutool extracts no copy of the original photo: {name}")
    listed = subprocess.run(["pdfimages", "-list", saved], capture_output=True, text=True, timeout=60).stdout
    rows = [line.split() for line in listed.splitlines()[2:] if line.strip()]
    check(len(rows) == 1 and rows[0][0] == "1", f"pdfimages lists one picture, on page 1: {listed}")
    # The cleared copy is a photo again, written anew (its bytes are not the original's: above).
    check(all(row[8] == "jpeg" for row in rows), f"the picture listed is the cleared copy, a JPEG again: {listed}")
    drawn_as_before(original, saved)


def drawn_as_before(original, saved):
    """mutool draws the mark's black inside MARK and the picture outside it as before."""
    before = qw.rgb_drawing(original, "the original page")
    after = qw.rgb_drawing(saved, "the saved page")
    if not (before and after):
        return
    x0, y0, x1, y1 = MARK
    inside = [(x, 791 - y) for x in range(x0 + 10, x1 - 10, 20) for y in range(y0 + 10, y1 - 10, 20)]
    check(all(after(x, y) == (0, 0, 0) for x, y in inside),
          f"the mark is black where it lay: {[after(x, y) for x, y in inside[:4]]}")
    outside = [(x, 791 - y) for x in range(110, 400, 30) for y in range(310, 700, 30)
               if not (x0 - 5 <= x <= x1 + 5 and y0 - 5 <= y <= y1 + 5)]
    far = [(x, y, before(x, y), after(x, y)) for x, y in outside
           if max(abs(a - b) for a, b in zip(before(x, y), after(x, y))) > 8]
    check(not far, f"the photo outside the mark is drawn as before: {far[:4]}")


def fax_pdf():
    """One page drawing a 64 x 64 fax picture over 100..400 x 300..700."""
    return qw.one_page_pdf(
        qw.stream(b"q 300 0 0 400 100 300 cm /Im1 Do Q"),
        b"<< /Type /XObject /Subtype /Image /Width 64 /Height 64 /ColorSpace /DeviceGray "
        b"/BitsPerComponent 1 /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 64 /Rows 64 >> "
        b"/Length 4 >>\nstream\n\x26\xa0\x01\x10\nendstream",
        page=b"/Contents 4 0 R /Resources << /XObject << /Im1 5 0 R >> >>")


def fax_square():
    """A 64 x 64 T.6 fax picture, coded by hand: white, with a black square over columns and
    rows 16..47. A white row against a white one is one vertical code; the square's first row
    a horizontal code (white 16, black 32) and a vertical one; its other rows three vertical
    codes; the row below it a pass code and a vertical one; then the end-of-block mark."""
    bits = ("1" * 16 + "001" + "101010" + "000001101010" + "1" + "111" * 31 + "0001" + "1" + "1" * 15
            + "000000000001" * 2)
    bits += "0" * (-len(bits) % 8)
    return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))


def fax_square_pdf():
    """One page drawing the fax square over 100..400 x 300..700."""
    data = fax_square()
    return qw.one_page_pdf(
        qw.stream(b"q 300 0 0 400 100 300 cm /Im1 Do Q"),
        b"<< /Type /XObject /Subtype /Image /Width 64 /Height 64 /ColorSpace /DeviceGray "
        b"/BitsPerComponent 1 /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 64 >> "
        b"/Length %d >>\nstream\n" % len(data) + data + b"\nendstream",
        page=b"/Contents 4 0 R /Resources << /XObject << /Im1 5 0 R >> >>")


def clear_fax(q, window, out_dir, work, picker):
    """A fax picture that decodes is cleared under the mark and kept."""
    original = window.path("fax-square.pdf")
    target = applied_and_saved_as(q, window, out_dir, work, picker, "fax square", "photo-fax-square",
                                  "fax-redacted.pdf")
    if not target:
        return
    qw.qpdf_checked(target)
    listed = subprocess.run(["pdfimages", "-list", target], capture_output=True, text=True, timeout=60).stdout
    rows = [line.split() for line in listed.splitlines()[2:] if line.strip()]
    check(len(rows) == 1 and rows[0][0] == "1" and rows[0][3:5] == ["64", "64"],
          f"pdfimages still lists the fax picture, whole size, on page 1: {listed}")
    drawn_as_before(original, target)


def redact_fax(q, window, out_dir):
    pdf = window.path("fax.pdf")
    steps = marked_for_apply(q, window, "fax")
    if steps is None:
        return
    if not qw.pressed_as_one_step(q, window, os.path.join(out_dir, "photo-fax-apply.png"), "Apply", steps,
                                  "applying the mark over the fax",
                                  "Pictures under them: 1 removed whole: could not be decoded"):
        return
    q.screenshot(os.path.join(out_dir, "photo-fax-applied.png"))
    if not qw.ctrl_s(q, qw.focused(window), pdf):
        return
    qw.qpdf_checked(pdf)
    listed = subprocess.run(["pdfimages", "-list", pdf], capture_output=True, text=True, timeout=60).stdout
    check(len([line for line in listed.splitlines()[2:] if line.strip()]) == 0,
          f"no picture is left on the page: {listed}")


def falcon_pdf():
    return qw.one_page_pdf(
        qw.stream(b"BT /F1 24 Tf 72 600 Td (Project Falcon) Tj ET"),
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        b"<< /First 7 0 R /Last 7 0 R /Count 1 >>",
        b"<< /Title (Personnel file: Project Falcon) /Parent 6 0 R /Dest [3 0 R /Fit] >>",
        catalog=b"/Outlines 6 0 R",
        page=b"/Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >>")


def words_remain(q, window, out_dir):
    pdf = window.path("falcon.pdf")
    steps = qw.dialog_on_page(q, "redact.search", "RedactSearch", "\"redact.search\" opens Find text and redact")
    if steps is None:
        return
    qw.type_into(q, "Text to find", "Falcon")
    qw.click_widget(q, window, "Button", "Mark all")
    check(wait_until("the word is marked", 20, lambda: qw.undo_steps(q) == steps + 1), "Falcon is marked")
    if not qw.shot_and_press(q, window, os.path.join(out_dir, "photo-words-search.png"), "Cancel",
                             "Cancel closes Find text and redact"):
        return
    steps = qw.dialog_on_page(q, "redact.apply", "RedactApply", "\"redact.apply\" opens Apply redactions")
    if steps is None:
        return
    qw.click_widget(q, window, "Button", "Apply")
    if not check(wait_until("Searched words remain shows", 20,
                            lambda: q.call("ui.state")["dialog"] == "RedactWordsRemain"),
                 "applying the search's marks tells where its words remain"):
        return
    check(qw.undo_steps(q) == steps + 1, "the marks are applied in one undo step")
    check(wait_until("the bookmark row shows", 10, lambda: "Bookmarks" in qw.labels(q)),
          f"the bookmark is named as a place the word remains: {qw.labels(q)}")
    qw.steady_shot(q, out_dir, "photo-words-remain.png")
    qw.click_widget(q, window, "Button", "Remove hidden information…")
    if not check(wait_until("Remove hidden information opens", 20,
                            lambda: q.call("ui.state")["dialog"] == "RemoveHidden"),
                 "the button opens Remove hidden information"):
        return
    box = qw.widget(q, "CheckBox", "Bookmarks")
    check(box and box.get("value") == "true", f"Bookmarks is ticked: {box}")
    others = qw.widget(q, "CheckBox", "Metadata")
    check(not others or others.get("value") == "false", f"only the kinds the words remain in are ticked: {others}")
    qw.steady_shot(q, out_dir, "photo-words-hidden.png")
    steps = qw.undo_steps(q)
    if not qw.pressed_as_one_step(q, window, os.path.join(out_dir, "photo-words-remove.png"), "Remove", steps,
                                  "removing the bookmark", "Removed 1 hidden item"):
        return
    if not qw.ctrl_s(q, qw.focused(window), pdf):
        return
    qw.qpdf_checked(pdf)
    qdf = subprocess.run(["qpdf", "--qdf", "--object-streams=disable", pdf, "-"], capture_output=True).stdout
    check(b"Falcon" not in qdf, "qpdf --qdf finds Falcon nowhere in the saved file")


def main():
    def runs(work, picker):
        jpeg = photo_jpeg(tempfile.mkdtemp(dir=work))
        return [qw.Run("photo.pdf", photo_pdf(jpeg),
                       lambda q, window, out_dir: redact_part(q, window, out_dir, work, jpeg, picker)),
                qw.Run("fax-square.pdf", fax_square_pdf(),
                       lambda q, window, out_dir: clear_fax(q, window, out_dir, work, picker)),
                qw.Run("fax.pdf", fax_pdf(), redact_fax),
                qw.Run("falcon.pdf", falcon_pdf(), words_remain)]
    return qw.with_picker("quire-window-photo-redaction-", runs,
                          tools=("xdotool", "qpdf", "mutool", "pdfimages", "pdftoppm"))


if __name__ == "__main__":
    sys.exit(main())
