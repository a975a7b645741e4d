#!/usr/bin/env python3
"""Printing from the real window, to a spooler and to a file.

print_window.py QUIRE OUT_DIR

With the print tests' private spooler (OUT_DIR/quire_cupsd_probe, its queue "quire-test"
the default), `quire --control cf --language en four.pdf` (four Letter pages) gets Ctrl+P:
the Print dialog opens with "quire-test" chosen once the printer list arrives, the tab
"Multiple" lays the pages two a sheet ("Sheet 1 of 2", screenshot print-dialog.png) and
Print sends the job: the notice reads "Sent to quire-test: 2 sheets spooled" and the
queue's output is, for pdfinfo, 2 pages of 792 x 612 pts. Without a print server (the
spooler's address names no socket) the mode bar's printer button opens the dialog on
"Save as PDF" (screenshot print-save.png); its primary button, with a stand-in file dialog
answering four-print.pdf, writes a file that qpdf checks, pdfinfo reads as 4 Letter pages
and pdftotext finds "Page 3" in. Screenshots go to OUT_DIR. Exits 0 when every check holds,
77 when qpdf, pdfinfo, pdftotext or xdotool is missing.
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until, widget  # noqa: E402


def four_pdf():
    return qw.pages_pdf([b"BT /F1 48 Tf 72 650 Td (Page %d) Tj ET\n"
                         b"0.2 0.4 0.8 rg 72 100 468 400 re f\n" % n for n in range(1, 5)])


def pdfinfo(path):
    out = subprocess.run(["pdfinfo", path], capture_output=True, text=True, timeout=60).stdout
    return dict(line.split(":", 1) for line in out.splitlines() if ":" in line)


def notice(q):
    return q.call("ui.state").get("notice") or ""


def preview_drawn(q):
    """The preview's count of drawn pages on the shown sheet, as "drawn/placed"."""
    w = widget(q, "Group", "Preview")
    return w.get("value") if w else None


def dialog_open(q):
    return wait_until("the Print dialog opens", 20, lambda: q.call("ui.state")["dialog"] == "Print")


def to_spooler(q, window, out_dir, probe, output):
    x = qw.focused(window)
    qw.drawn_page(q)
    qw.xdotool("key", "--window", x, "--delay", "50", "ctrl+p")
    if not check(dialog_open(q), "Ctrl+P opens the Print dialog"):
        return
    qw.spooler_queue_chosen(q)
    qw.click_widget(q, window, "Tab", "Multiple")
    check(wait_until("two sheets", 10, lambda: widget(q, "Label", "Sheet 1 of 2")),
          "\"Multiple\" lays four pages on two sheets (\"Sheet 1 of 2\")")
    check(wait_until("the preview's pages", 30, lambda: preview_drawn(q) == "2/2"),
          f"the preview draws both pages of the sheet ({preview_drawn(q)})")
    q.screenshot(os.path.join(out_dir, "print-dialog.png"))
    qw.click_widget(q, window, "Button", "Print")
    check(wait_until("the dialog closes", 10, lambda: q.call("ui.state")["dialog"] is None),
          "Print closes the dialog")
    check(wait_until("the job is reported", 60,
                     lambda: notice(q).startswith("Sent to quire-test: 2 sheets spooled")),
          f"the notice reads \"Sent to quire-test: 2 sheets spooled\" ({notice(q)})")
    probe.stdin.write("wait 1\n")
    probe.stdin.flush()
    if check(probe.stdout.readline().strip() == "ok", "the spooler completes the job"):
        info = pdfinfo(output)
        check(info.get("Pages", "").strip() == "2", f"the queue's output has 2 pages ({info.get('Pages')})")
        check(info.get("Page size", "").strip().startswith("792 x 612 pts"),
              f"its sheets are 792 x 612 pts ({info.get('Page size')})")


def to_file(q, window, out_dir, picker, target):
    qw.focused(window)
    qw.drawn_page(q)
    picker.answer(target)
    qw.click_widget(q, window, "Button", "Print (Ctrl+P)")
    if not check(dialog_open(q), "the mode bar's printer button opens the Print dialog"):
        return
    check(wait_until("Save as PDF", 10,
                     lambda: (w := widget(q, "Button", "Printer:")) and w.get("value") == "Save as PDF"),
          "without a print server the destination is \"Save as PDF\"")
    check(wait_until("the preview's page", 30, lambda: preview_drawn(q) == "1/1"),
          f"the preview draws the sheet's page ({preview_drawn(q)})")
    q.screenshot(os.path.join(out_dir, "print-save.png"))
    qw.click_widget(q, window, "Button", "Save as PDF")
    check(wait_until("the file is written", 30, lambda: os.path.exists(target)),
          "the print-ready PDF is written where the file dialog said")
    check(wait_until("the notice", 10, lambda: notice(q) == f"Saved the print-ready PDF to {target}"),
          f"the notice names the file ({notice(q)})")


def printed(target):
    """A Run's judge: the file the print to a file wrote at `target`."""
    def judge(window):
        if check(os.path.exists(target), "four-print.pdf exists"):
            qw.qpdf_checked(target)
            info = pdfinfo(target)
            check(info.get("Pages", "").strip() == "4", f"it has 4 pages ({info.get('Pages')})")
            check(info.get("Page size", "").strip().startswith("612 x 792 pts"),
                  f"on Letter ({info.get('Page size')})")
            text = subprocess.run(["pdftotext", target, "-"], capture_output=True, text=True, timeout=60).stdout
            check("Page 3" in text, "pdftotext finds \"Page 3\"")
    return judge


def main():
    if qw.missing("qpdf", "pdfinfo", "pdftotext", "xdotool"):
        return 77
    _, out_dir = qw.arguments()
    with qw.private_spooler(out_dir, "the spooler run") as spooler:
        def runs(work, picker):
            made = []
            if spooler is not None:
                probe, (socket, output) = spooler
                # The spooler's run has no stand-in picker: it asks for no file.
                made.append(qw.Run("four.pdf", four_pdf(),
                                   lambda q, w, out_dir: to_spooler(q, w, out_dir, probe, output),
                                   folder=os.path.join(work, "spool"), programs=None,
                                   extra_env={"CUPS_SERVER": socket}))
            target = os.path.join(work, "four-print.pdf")
            made.append(qw.Run("four.pdf", four_pdf(), lambda q, w, out_dir: to_file(q, w, out_dir, picker, target),
                               folder=os.path.join(work, "file"),
                               extra_env={"CUPS_SERVER": os.path.join(work, "no-spooler.sock")},
                               after=printed(target)))
            return made
        return qw.with_picker("quire-print-", runs)


if __name__ == "__main__":
    sys.exit(main())
