#!/usr/bin/env python3
"""What a Brazilian user meets in the real window: Portuguese to the end of a message.

brazilian_user_window.py QUIRE OUT_DIR

Starts quire in its default language (no --language: Brazilian Portuguese) on relatorio.pdf,
a one-page letter document. "page.rotate" changes it; its folder is then taken away (moved
aside), and Ctrl+S, pressed with the real keyboard, cannot write the file: the notice reads
"Não foi possível salvar …: Arquivo ou pasta inexistente", with none of the system's English
words ("No such file or directory") in it (save-failure.png). The folder put back, Ctrl+S
writes the file, which qpdf finds sound and turned. Before that, numbers are written with the
decimal comma: Ctrl+, shows "Separador decimal" with "2,5" chosen (decimal-preference.png);
"Cabeçalho e rodapé" shows the top margin as "1,27" (centimetres), and "2,5" typed into it
with the real keyboard is read as two and a half (decimal-margin.png). Exits 0 when every
check holds, 77 when xdotool or qpdf is missing.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402

NAME = "relatorio.pdf"


def decimal_comma(q, window, x_win, out_dir):
    qw.xdotool("windowfocus", "--sync", str(x_win))
    qw.xdotool("key", "--window", str(x_win), "--delay", "50", "ctrl+comma")
    if not qw.dialog_shows(q, "Preferences", "Ctrl+, opens the preferences"):
        return
    comma, point = qw.widget(q, "CheckBox", "2,5"), qw.widget(q, "CheckBox", "2.5")
    check(qw.widget(q, "Label", qw.pt("Decimal separator")) is not None,
          "the preferences have \"Separador decimal\"")
    check(comma is not None and comma.get("value") == "true" and point is not None and
          point.get("value") == "false", f"the decimal comma is chosen: {comma} {point}")
    qw.steady_shot(q, out_dir, "decimal-preference.png")
    qw.xdotool("key", "--window", str(x_win), "Escape")
    check(wait_until("the preferences close", 10, lambda: q.call("ui.state")["dialog"] is None),
          "Escape closes the preferences")
    if not qw.command_opens(q, "edit.header_footer", "Marks(HeaderFooter)",
                            "\"edit.header_footer\" opens its dialog"):
        return
    top = qw.pt("Top")
    field = qw.settled(q, "TextField", top)
    check(field is not None and field.get("value") == "1,27",
          f"the top margin reads 1,27 cm: {field and field.get('value')}")
    qw.typed_over(q, window, str(x_win), top, "2,5", keys=("End",), erase=8)
    qw.xdotool("key", "--window", str(x_win), "Tab")
    qw.frames(q)
    check(wait_until("the margin is read", 10,
                     lambda: (w := qw.widget(q, "TextField", top)) and w.get("value") == "2,5"),
          f"\"2,5\" typed into the top margin is kept: {qw.widget(q, 'TextField', top)}")
    qw.steady_shot(q, out_dir, "decimal-margin.png")
    qw.xdotool("key", "--window", str(x_win), "Escape")
    check(wait_until("the dialog closes", 10, lambda: q.call("ui.state")["dialog"] is None),
          "Escape closes the header and footer dialog")


def run(q, window, out_dir):
    x_win = qw.focused(window)
    decimal_comma(q, window, x_win, out_dir)
    path = window.path(NAME)
    folder = os.path.dirname(path)
    steps = qw.undo_steps(q)
    qw.run_command(q, "page.rotate")
    check(wait_until("the page is turned", 20, lambda: qw.undo_steps(q) == steps + 1),
          "\"page.rotate\" changes the document")
    aside = folder + "-fora"
    os.rename(folder, aside)
    try:
        qw.xdotool("key", "--window", str(x_win), "--clearmodifiers", "ctrl+s")
        said = wait_until("a notice about the save", 20,
                          lambda: (q.call("ui.state")["notice"] or "").startswith("Não foi possível salvar"))
        notice = q.call("ui.state")["notice"] or ""
        q.screenshot(os.path.join(out_dir, "save-failure.png"))
        check(said is not None, f"the failed save is told in Portuguese: {notice!r}")
        check(notice.endswith("Arquivo ou pasta inexistente"),
              f"the system's reason is said in Portuguese: {notice!r}")
        check("No such file" not in notice and "directory" not in notice,
              f"no English word of the system's reason: {notice!r}")
        check(not os.path.exists(path), "nothing was written in the folder's place")
    finally:
        os.rename(aside, folder)
    if qw.ctrl_s(q, x_win, path):
        qw.qpdf_checked(path)
        pages = [o for o in qw.qpdf_objects(path).values() if o.get("/Type") == "/Page"]
        check(len(pages) == 1 and pages[0].get("/Rotate") == 90,
              f"the saved page is turned: {[p.get('/Rotate') for p in pages]}")


def main():
    return qw.one_document(NAME, qw.one_page_pdf(), run, tools=("xdotool", "qpdf"), language=None)


if __name__ == "__main__":
    sys.exit(main())
