#!/usr/bin/env python3
"""Recognize Text in the real window: a scanned page made searchable, and searchable copies
of two scans written into a folder, in English and in Brazilian Portuguese.

ocr_window.py QUIRE OUT_DIR

The scans are made here: a page of printed lines drawn by mutool at 300 dpi in grey and
turned back into a PDF whose only content is that picture (scan.pdf, and scan2.pdf with
other lines). Each run starts `quire --control cf --language LANG scan.pdf` with a stand-in
zenity on PATH that answers the file questions.

In English the palette's "Recognize text…" (typed into the palette, Return pressed on the
real keyboard) opens the dialog, in Portuguese the tools panel's "Digitalizar e OCR" and
its row "Neste arquivo" (screenshot ocr-dialog-LANG.png); its "Recognize text"
button, pressed with the real pointer, closes it and starts the job: ui.state's progress
reads "Recognizing text… page 1 of 1" (in the run's language) while the page is read, then
the notification reads "Recognized … on 1 page". file.save writes scan.pdf: qpdf --check
passes, pdftotext finds at least 95 % of the words tesseract reads on the page's picture,
and mutool draws the page as it drew the scan. One edit.undo takes the text layer away
again: saved, pdftotext finds no word. Then "ocr.recognize_batch" is given scan.pdf and
scan2.pdf, and the folder out/ (asked for as "Choose a folder for the searchable files"):
the summary reads "Recognized … in 2 files" and pdftotext reads the words of each copy in
out/. Screenshots in OUT_DIR: ocr-dialog-LANG.png, ocr-progress-LANG.png (the notice band
with its Cancel while the page is read) and ocr-done-LANG.png. The window without models
cannot be had here (the build's folder always holds them): the dialogs screenshot of
libs/ui draws that face. Exits 0 when every check holds, 77 when
mutool, tesseract, pdftotext, qpdf or xdotool is missing.
"""

import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402

LINES = [
    ["Invoice number 2291 issued on 14 March 2026 to Harbour Supplies.",
     "The total amount of 1,250.00 euros is due within thirty days.",
     "Please quote the invoice number with every payment you make.",
     "Questions about this invoice go to accounts at the address above."],
    ["Delivery note 508 for twelve boxes of printing paper.",
     "The boxes were left with the porter at the north entrance.",
     "Sign below to confirm that every box arrived undamaged."],
]

# What each run's language reads: the palette entry (or the tools panel's group and row),
# the dialog's button, the progress text, and the two summaries.
RUNS = {
    "en": ("Recognize text…", "Recognize text", "Recognizing text… page 1 of 1",
           re.compile(r"^Recognized \d+ words on 1 page$"),
           re.compile(r"^Recognized \d+ words in 2 files$")),
    "pt-br": (("Digitalizar e OCR", "Neste arquivo"), "Reconhecer texto", "Reconhecendo texto… página 1 de 1",
              re.compile(r"^\d+ palavras reconhecidas em 1 página$"),
              re.compile(r"^\d+ palavras reconhecidas em 2 arquivos$")),
}


def text_pdf(lines):
    content = "BT /F1 14 Tf 72 720 Td 20 TL" + "".join(f" ({line}) '" for line in lines) + " ET"
    return qw.pdf_file([
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        b"/Resources << /Font << /F1 5 0 R >> >> >>",
        qw.stream(content.encode()),
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    ])


def run(*args):
    return subprocess.run(list(args), capture_output=True, timeout=120)


def make_scan(folder, name, lines):
    """scan picture NAME.png (300 dpi, grey) and NAME.pdf holding only it: the PDF's bytes."""
    text = os.path.join(folder, name + "-text.pdf")
    with open(text, "wb") as f:
        f.write(text_pdf(lines))
    png = os.path.join(folder, name + ".png")
    pdf = os.path.join(folder, name + ".pdf")
    check(run("mutool", "draw", "-q", "-r", "300", "-c", "gray", "-o", png, text).returncode == 0,
          f"mutool draws {name}")
    check(run("mutool", "convert", "-o", pdf, png).returncode == 0, f"mutool makes {name}.pdf")
    with open(pdf, "rb") as f:
        return f.read()


def words(text):
    return text.split()


def pdf_words(path):
    done = run("pdftotext", "-q", path, "-")
    return words(done.stdout.decode("utf-8", "replace")) if done.returncode == 0 else []


def agreement(ours, theirs):
    """How many of `theirs` `ours` has too, each word as many times as it occurs."""
    left = {}
    for w in ours:
        left[w] = left.get(w, 0) + 1
    found = 0
    for w in theirs:
        if left.get(w, 0) > 0:
            left[w] -= 1
            found += 1
    return found


def drawn(path, out):
    run("mutool", "draw", "-q", "-r", "50", "-o", out, path)
    with open(out, "rb") as f:
        return f.read()


def state(q):
    return q.call("ui.state")


def saved(q, window, what):
    """file.save run and the file written, the document no longer changed."""
    pdf = window.path("scan.pdf")
    before = os.stat(pdf).st_mtime_ns
    check(q.call("ui.command", {"id": "file.save"}) == {"ran": "file.save"}, "file.save runs")
    return check(wait_until("the file is written", 30, lambda: os.stat(pdf).st_mtime_ns != before
                            and not state(q)["documents"][0]["dirty"]), what)


def recognise(q, window, out_dir, lang, scans, picker):
    entry, button, progress, done, batch = RUNS[lang]
    x = qw.focused(window)
    qw.rendered(q, "the scan is drawn")
    if lang == "en":
        qw.from_palette(q, x, entry)
        how = f"{entry} from the palette"
    else:
        # The tools panel's group, then its row, pressed with the real pointer.
        group, row = entry
        qw.click_widget(q, window, "Button", group)
        wait_until("the group's page shows", 10, lambda: qw.widget(q, "Button", row))
        qw.click_widget(q, window, "Button", row)
        how = f"{group} > {row} in the tools panel"
    if not check(wait_until("the dialog opens", 10, lambda: state(q)["dialog"] == "RecognizeText"),
                 f"{how} opens the dialog"):
        return
    qw.frames(q, 4)
    q.screenshot(os.path.join(out_dir, f"ocr-dialog-{lang}.png"))
    seen = []

    def finished():
        s = state(q)
        if s.get("progress"):
            if not seen:
                q.screenshot(os.path.join(out_dir, f"ocr-progress-{lang}.png"))
            seen.append(s["progress"]["label"])
        return s.get("notice") if s.get("notice") and done.match(s["notice"]) else None

    qw.click_widget(q, window, "Button", button)
    notice = wait_until("the recognition ends", 120, finished)
    check(progress in seen, f"the progress reads {progress!r} while the page is read ({seen[:3]})")
    check(notice is not None, f"the notification tells the words on 1 page ({state(q).get('notice')!r})")
    qw.frames(q, 4)
    q.screenshot(os.path.join(out_dir, f"ocr-done-{lang}.png"))
    if not saved(q, window, "file.save writes the searchable scan"):
        return
    pdf = window.path("scan.pdf")
    checked = qw.qpdf("--check", pdf)
    check(checked.returncode == 0, f"qpdf --check passes ({checked.stdout}{checked.stderr})")
    theirs = words(run("tesseract", scans["scan"] + ".png", "-", "-l", "eng").stdout.decode())
    ours = pdf_words(pdf)
    check(len(theirs) > 30 and agreement(ours, theirs) * 100 >= len(theirs) * 95,
          f"pdftotext finds 95 % of tesseract's words ({agreement(ours, theirs)} of {len(theirs)})")
    check(drawn(pdf, os.path.join(window.work, "after.pnm")) ==
          drawn(scans["scan"] + ".pdf", os.path.join(window.work, "before.pnm")),
          "the page draws as the scan did")
    check(q.call("ui.command", {"id": "edit.undo"}) == {"ran": "edit.undo"}, "edit.undo runs")
    if saved(q, window, "file.save writes the scan without its text"):
        check(pdf_words(pdf) == [], f"one undo takes the text away ({pdf_words(pdf)[:5]})")

    out = qw.made_folder(window.work, "out-" + lang)
    picker.answer(scans["scan"] + ".pdf", scans["scan2"] + ".pdf")
    picker.answer(out)
    check(q.call("ui.command", {"id": "ocr.recognize_batch"}) == {"ran": "ocr.recognize_batch"},
          "ocr.recognize_batch runs")
    summary = wait_until("the files are written", 120,
                         lambda: (n := state(q).get("notice")) and batch.match(n) and n)
    check(summary is not None, f"the summary tells 2 files ({state(q).get('notice')!r})")
    check("--directory" in picker.asked() or "directory" in picker.asked(),
          f"a folder is asked for ({picker.asked()!r})")
    for name, lines in (("scan", LINES[0]), ("scan2", LINES[1])):
        copy = os.path.join(out, name + ".pdf")
        got = pdf_words(copy)
        wanted = words(" ".join(lines))
        check(os.path.exists(copy) and agreement(got, wanted) * 100 >= len(wanted) * 90,
              f"pdftotext reads the words of out/{name}.pdf ({agreement(got, wanted)} of {len(wanted)})")


def main():
    if qw.missing("mutool", "tesseract", "pdftotext", "qpdf", "xdotool"):
        return 77
    scans_dir = qw.shared_folder("quire-window-ocr-scans-")
    scans = {}
    for name, lines in (("scan", LINES[0]), ("scan2", LINES[1])):
        make_scan(scans_dir, name, lines)
        scans[name] = os.path.join(scans_dir, name)
    with open(scans["scan"] + ".pdf", "rb") as f:
        scan = f.read()
    runs = []
    for lang in ("en", "pt-br"):
        work, programs, picker = qw.picker_folder(f"quire-window-ocr-{lang}-")
        runs.append(qw.Run("scan.pdf", scan,
                           lambda q, w, out_dir, lang=lang, picker=picker: recognise(q, w, out_dir, lang, scans, picker),
                           args=("--language", lang), folder=work, programs=programs))
    return qw.documents_in_turn(*runs)


if __name__ == "__main__":
    sys.exit(main())
