#!/usr/bin/env python3
"""A tool group's page in the tools panel, in the real window.

tool_detail_window.py QUIRE OUT_DIR

First run, in English: `quire --control cf --language en --tool export box.pdf`. The tools
panel shows "Export a PDF" with its section and rows in catalogue order, each with its badge
(Ready, M10); a click of the real pointer on "Spreadsheet (.xlsx)", a tool still planned,
runs its command, which answers "Spreadsheet (.xlsx) ships in milestone M10". Back leads to the
All tools list, where "Protect a PDF" opens the group's page with its milestone note and "Edit
a PDF" (built) its page without one. "Prepare
a form" shows the Preview switch: a click turns it into "Edit fields". "Redact a PDF" on a
file without marks shows "Redact all" and "Clear all" disabled, and a click on "Redact text
and images" arms the redaction tool (ui.state's quick_tool reads redact).

Second run, in Brazilian Portuguese (the default language): `--tool protect` shows the group's
page with its translated note and rows.

Screenshots in OUT_DIR: tool-detail-export.png, tool-detail-form.png,
tool-detail-redact.png, tool-detail-pt-br.png. Exits 0 when every check holds, 77 when
xdotool is missing.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until, widget  # noqa: E402


def shown(q, role, label):
    return wait_until(f"{label!r} is shown", 10, lambda: widget(q, role, label) is not None)


def click(q, window, label):
    w = widget(q, "Button", label)
    if not check(w is not None, f"the panel lists {label!r}"):
        return False
    qw.click_at(window, w)
    return True


def english(q, window, out_dir):
    if not check(shown(q, "Button", "Microsoft Word (.docx)"), "--tool export opens its page"):
        return
    labels = qw.labels(q)
    for text in ["Export a PDF", "EXPORT TO", "Ready", "M10"]:
        check(text in labels, f"the export page shows {text!r}")
    word, sheet = widget(q, "Button", "Microsoft Word (.docx)"), widget(q, "Button", "Spreadsheet (.xlsx)")
    check(sheet is not None and word["rect"][1] < sheet["rect"][1], "the rows keep the catalogue's order")
    q.screenshot(os.path.join(out_dir, "tool-detail-export.png"))
    if not click(q, window, "Spreadsheet (.xlsx)"):
        return
    check(wait_until("the planned tool answers", 10,
                     lambda: q.call("ui.state").get("notice") == "Spreadsheet (.xlsx) ships in milestone M10"),
          "a planned tool's row says when it ships")

    note = "Coming in milestone M8. Items marked Ready work today."
    for group, expect in (("Protect a PDF", "Protect with password"), ("Edit a PDF", "Rotate pages"),
                          ("Prepare a form", "Field list"), ("Redact a PDF", "Redact text and images")):
        if not click(q, window, "Back to all tools") or not shown(q, "Button", group):
            return
        if not click(q, window, group) or not check(shown(q, "Button", expect), f"{group} lists {expect!r}"):
            return
        check((note in qw.labels(q)) == (group == "Protect a PDF"), f"only a planned group has the note ({group})")
        if group == "Prepare a form":
            if click(q, window, "Preview"):
                check(shown(q, "Button", "Edit fields"), "the preview switch turns into Edit fields")
            q.screenshot(os.path.join(out_dir, "tool-detail-form.png"))
            click(q, window, "Edit fields")
    for label in ("Redact all", "Clear all"):
        w = widget(q, "Button", label)
        check(w is not None and w.get("enabled") is False, f"{label} is disabled without marks")
    q.screenshot(os.path.join(out_dir, "tool-detail-redact.png"))
    if click(q, window, "Redact text and images"):
        check(wait_until("the redaction tool is armed", 10,
                         lambda: q.call("ui.state").get("quick_tool") == "redact"),
              "a Ready tool's row runs its command")


def portuguese(q, window, out_dir):
    check(shown(q, "Button", "Proteger com senha"), "--tool protect opens the page in Portuguese")
    check("Chega no marco M8. Os itens marcados como Pronto já funcionam." in qw.labels(q),
          "the milestone note is translated")
    qw.frames(q)
    q.screenshot(os.path.join(out_dir, "tool-detail-pt-br.png"))


def main():
    return qw.documents_in_turn(qw.Run("box.pdf", qw.box_pdf(), english, args=("--tool", "export")),
                                qw.Run("box.pdf", qw.box_pdf(), portuguese,
                                       args=("--language", "pt-br", "--tool", "protect")),
                                tools=("xdotool",))


if __name__ == "__main__":
    sys.exit(main())
