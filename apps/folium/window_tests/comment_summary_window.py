#!/usr/bin/env python3
"""The comment summary from the command palette and from the Comments panel's menu.

comment_summary_window.py QUIRE OUT_DIR

`quire --control cf --language en --panel comments report.final.pdf`, two pages: Ana's note
"Check the totals" on page 1 answered by Bo ("Fixed in v2"), and on page 2 a rectangle by
"Carol (QA)" reading "Looks fine \\ ok". "Summarize comments" typed into the palette and
Enter open "Summarize Options" (Choose a layout:, Comments only, Sort comments by: Page);
the sort menu's "Author" is chosen with the real pointer, then "Create PDF Comment Summary".
A new changed tab "Summary of comments on report.final.pdf" opens with the notice "Created a
comment summary"; Ctrl+S saves it through the Save dialog, and qpdf --check, pdfinfo (the
title, 612 x 792 pts) and pdftotext (the heading, each comment, the reply indented under
its comment, the author drawn literally) judge the file. Back on the document, the
Comments panel's "More options" › "Create PDF comment summary…" opens the same dialog with
Author still chosen; Cancel closes it and opens no tab. Screenshots in OUT_DIR:
summary-dialog.png, summary-sort.png, summary-tab.png and summary-panel.png. Exits 0 when
every check holds, 77 when xdotool, zenity, qpdf or pdftotext is missing.
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402

TAB = "Summary of comments on report.final.pdf"


def report_pdf():
    return qw.pdf_file([
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R 6 0 R] >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [7 0 R] >>",
        b"<< /Type /Annot /Subtype /Text /Rect [100 650 120 670] /C [1 1 0] /T (Ana) /NM (ana-1) "
        b"/Contents (Check the totals) /M (D:20240105093000Z) >>",
        b"<< /Type /Annot /Subtype /Text /Rect [100 650 120 670] /T (Bo) /NM (bo-1) /IRT 5 0 R "
        b"/Contents (Fixed in v2) /M (D:20240106100000Z) /F 32 >>",
        b"<< /Type /Annot /Subtype /Square /Rect [150 150 450 300] /C [0 0.6 0] /BS << /W 3 >> "
        b"/T (Carol \\(QA\\)) /Contents (Looks fine \\\\ ok) /NM (carol-1) >>",
    ])


def tool(*argv):
    return subprocess.run(list(argv), capture_output=True, text=True, timeout=60)


def dialog_open(q):
    return qw.widget(q, "Button", "Create PDF Comment Summary") is not None


def names(q):
    return [d.get("name") for d in q.call("ui.state")["documents"]]


def judged(path):
    check(tool("qpdf", "--check", path).returncode == 0, f"qpdf --check passes {path}")
    info = tool("pdfinfo", path).stdout
    check("Summary of Comments on report.final.pdf" in info, f"pdfinfo gives the title: {info}")
    check("612 x 792 pts" in info, f"pdfinfo gives 612 x 792 pts: {info}")
    # pdftotext keeps a line's indentation but writes each run of spaces within it as one.
    text = tool("pdftotext", "-layout", path, "-").stdout
    for line in ["Summary of Comments on report.final.pdf", "Number: 1",
                 "Author: Ana Subject: Sticky Note Page: 1", "Check the totals",
                 "Author: Bo Subject: Reply", "Fixed in v2",
                 "Author: Carol (QA) Subject: Rectangle Page: 2", "Looks fine \\ ok"]:
        check(line in text, f"pdftotext finds {line!r}: {text!r}")
    # Author order: Ana, then Carol; the reply stands under Ana's note, indented deeper.
    at = [text.find(s) for s in ("Check the totals", "Fixed in v2", "Carol (QA)")]
    check(-1 not in at and at == sorted(at), f"the reply under its note, Carol after Ana: {at}")
    lines = text.splitlines()

    def indent(start):
        found = next((line for line in lines if line.lstrip().startswith(start)), "")
        return len(found) - len(found.lstrip())
    check(indent("Author: Bo") > indent("Author: Ana") > 0,
          f"the reply is indented deeper than its comment: {lines}")


def run(q, window, out_dir):
    x = qw.focused(window)
    if not qw.drawn_page(q):
        return
    qw.from_palette(q, x, "Summarize comments")
    if not check(wait_until("the dialog opens", 10, lambda: dialog_open(q)),
                 "Enter in the palette opens Summarize Options"):
        return
    qw.steady(q)
    shown = qw.labels(q)
    for text in ["Summarize Options", "Choose a layout:", "Sort comments by:"]:
        check(text in shown, f"the dialog shows {text!r}")
    only = qw.widget(q, "CheckBox", "Comments only")
    check(only is not None and only.get("toggled"), f"Comments only is chosen ({only})")
    sort = qw.widget(q, "Button", "Sort comments by:")
    check(sort is not None and sort.get("value") == "Page", f"the sort reads Page ({sort})")
    q.screenshot(os.path.join(out_dir, "summary-dialog.png"))
    qw.click_widget(q, window, "Button", "Sort comments by:")
    if wait_until("the sort menu opens", 10, lambda: qw.widget(q, "MenuItem", "Author")):
        qw.steady_shot(q, out_dir, "summary-sort.png")
        qw.click_widget(q, window, "MenuItem", "Author")
    check(wait_until("the sort reads Author", 10, lambda: (qw.widget(
        q, "Button", "Sort comments by:") or {}).get("value") == "Author"), "Author is chosen")
    qw.click_widget(q, window, "Button", "Create PDF Comment Summary")
    state = qw.wait_documents(q, "the summary opens", 2)
    if not check(state is not None, "a second tab opens"):
        return
    check(names(q)[-1] == TAB, f"the new tab is {TAB}: {names(q)}")
    docs = q.call("ui.state")["documents"]
    check(docs[-1].get("dirty") is True, f"the summary counts as changed: {docs[-1]}")
    notice = q.call("ui.state").get("notice")
    check(notice == "Created a comment summary", f"the notification: {notice!r}")
    if qw.drawn_page(q):
        qw.steady_shot(q, out_dir, "summary-tab.png")
    target = window.path("summary-saved.pdf")
    if check(qw.save_new(q, target), "Ctrl+S saves the summary through the Save dialog"):
        judged(target)

    # The Comments panel of the document offers the same command.
    tabs = [w for w in q.call("ui.inspect", {"role": "Tab", "limit": 200})["widgets"]
            if "report.final.pdf" in w.get("label", "") and "Summary" not in w.get("label", "")]
    if not check(tabs, "the document's tab is listed"):
        return
    qw.click_at(window, tabs[0])
    wait_until("the document's tab is in front", 10,
               lambda: any(d["active"] and "Summary" not in d["name"] for d in q.call("ui.state")["documents"]))
    qw.steady(q)
    q.call("ui.click", {"label": "More options"})
    item = wait_until("the options menu opens", 10,
                      lambda: qw.widget(q, "MenuItem", "Create PDF comment summary…"))
    if not check(item is not None, "More options lists Create PDF comment summary…"):
        return
    qw.steady_shot(q, out_dir, "summary-panel.png")
    qw.click_at(window, item)
    if not check(wait_until("the dialog opens again", 10, lambda: dialog_open(q)),
                 "the panel's entry opens Summarize Options"):
        return
    sort = qw.widget(q, "Button", "Sort comments by:")
    check(sort is not None and sort.get("value") == "Author", f"the sort still reads Author ({sort})")
    qw.click_widget(q, window, "Button", "Cancel")
    check(wait_until("the dialog closes", 10, lambda: not dialog_open(q)), "Cancel closes the dialog")
    qw.steady(q)
    check(len(names(q)) == 2, f"Cancel opens no tab: {names(q)}")


def main():
    return qw.one_document("report.final.pdf", report_pdf(), run,
                           tools=("xdotool", "zenity", "qpdf", "pdftotext"),
                           prefix="quire-comment-summary-", args=("--panel", "comments"))


if __name__ == "__main__":
    sys.exit(main())
