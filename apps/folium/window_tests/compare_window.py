#!/usr/bin/env python3
"""Comparing two versions of a document in the real window.

compare_window.py QUIRE OUT_DIR

Starts quire on old.pdf ("hello world") and new.pdf ("hello earth"), new.pdf in front.
"Compare files…" run from the palette opens Compare Files with old.pdf as the older version;
"Compare" tells "1 difference found" and the Compare tab lists "world" → "earth", with a blue
mark over the word on the page. "Mark as comments" tells "Added 2 comments" (the changed word,
and the change in what the page shows there); Ctrl+S writes new.pdf, in which qpdf finds one
Highlight and one Square on page 1 and which passes qpdf --check.
"Report…" opens "Compare Report.pdf", whose text (pdftotext) names both words. The
screenshots compare-dialog.png, compare-tab.png and compare-report.png go to OUT_DIR.

A second start compares a version with a page added: old.pdf has three pages, new.pdf the
same three with the last line of page 3 changed and a fourth page after them. "Compare"
tells "2 differences found"; the Compare tab lists the changed line on page 3 and the
added page as "Inserted · page 4" with its words, a difference of its own, and the change
in what page 3 shows as a row of its own, "Visual · page 3" (compare-added-page.png).

A third start compares two long versions (every page's line changed): "Compare" starts the
comparison as a job, whose progress ("Comparing the versions… n%") shows in ui.state and on the
newer version's tab with a Cancel (compare-progress.png); Cancel, pressed with the real
pointer, ends it with "Comparison cancelled" and nothing listed; compared again and left to
run, it finishes with every page's difference listed (compare-finished.png).

A fourth start, in Brazilian Portuguese, compares "hello world" with "hello earth" and a
grey box: "Marcar como comentários" adds both as comments (qpdf finds the Highlight and the
Square in the saved file), and "Relatório…" opens the report, whose text (pdftotext) reads in
Portuguese, the box's difference listed after the words' (compare-report-pt-br.png).
Exits 0 when every check holds, 77 when xdotool, qpdf or pdftotext is missing.
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402

ROW = "\"world\" \u2192 \"earth\""


def saying(text):
    return qw.one_page_pdf(
        qw.stream(b"BT /F1 36 Tf 72 600 Td (%s) Tj ET" % text),
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        page=b"/Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >>")


def notice_says(q, text):
    return wait_until(f"the notice says {text!r}", 30, lambda: q.call("ui.state")["notice"] == text)


def active_name(q):
    """The name of the document in front, as the window lists its documents."""
    return next((d["name"] for d in q.call("ui.state")["documents"] if d.get("active")), None)


def compare(q, window, out_dir):
    if not qw.wait_documents(q, "both files are open", 2):
        return False
    qw.drawn_page(q)
    x = qw.focused(window)
    qw.from_palette(q, x, "Compare files")
    if not qw.dialog_shows(q, "CompareFiles", "the palette's \"Compare files…\" opens Compare Files"):
        return False
    old = qw.settled(q, "Button", "Old file:")
    check(old is not None and old.get("value") == "old.pdf",
          f"old.pdf is offered as the older version: {old and old.get('value')}")
    return qw.shot_and_press(q, window, os.path.join(out_dir, "compare-dialog.png"), "Compare",
                             "Compare closes the dialog")


def the_tab(q, window, out_dir):
    check(notice_says(q, "1 difference found"), "the comparison finds one difference")
    row = wait_until("the Compare tab lists the difference", 20, lambda: qw.widget(q, "Button", ROW))
    check(row is not None, f"the Compare tab lists {ROW}")
    qw.rendered(q)
    qw.steady_shot(q, out_dir, "compare-tab.png")
    steps = qw.undo_steps(q)
    qw.click_widget(q, window, "Button", "Mark as comments")
    check(notice_says(q, "Added 2 comments"),
          "\"Mark as comments\" adds the word's comment and the picture's")
    check(wait_until("one more undo step", 20, lambda: qw.undo_steps(q) == steps + 1),
          "the comments are one undo step")


def judge_saved(q, window):
    path = window.path("new.pdf")
    if not qw.ctrl_s(q, qw.focused(window), path):
        return
    qw.qpdf_checked(path)
    highlights = [a for a in qw.qpdf_dictionaries(path) if a.get("/Subtype") == "/Highlight"]
    check(len(highlights) == 1, f"new.pdf holds one Highlight: {len(highlights)}")
    squares = [a for a in qw.qpdf_dictionaries(path) if a.get("/Subtype") == "/Square"]
    check(len(squares) == 1, f"new.pdf holds one Square for the picture's change: {len(squares)}")
    objects = qw.qpdf_objects(path)
    pages = [o for o in objects.values() if o.get("/Type") == "/Page"]
    annots = pages[0].get("/Annots", []) if pages else []
    check(isinstance(annots, list) and len(annots) >= 1, f"the first page lists it in /Annots: {annots}")


def report_text(q, window, out_dir, label, shot):
    """`label` ("Report…" in the run's language) pressed: the report opens as "Compare
    Report.pdf" (screenshot `shot`), is saved through the Save dialog, and its text is given
    (pdftotext); None once a check failed."""
    qw.click_widget(q, window, "Button", label)
    if not check(wait_until("the report opens", 30, lambda: active_name(q) == "Compare Report.pdf"),
                 f"\"{label}\" opens Compare Report.pdf: {active_name(q)}"):
        return None
    qw.rendered_shot(q, out_dir, shot)
    path = os.path.join(tempfile.mkdtemp(prefix="compare-report-"), "report.pdf")
    if not check(qw.save_new(q, path), "the report is saved through the Save dialog"):
        return None
    return subprocess.run(["pdftotext", path, "-"], capture_output=True, text=True, timeout=60).stdout


def report(q, window, out_dir):
    text = report_text(q, window, out_dir, "Report\u2026", "compare-report.png")
    if text is not None:
        check("world" in text and "earth" in text, f"the report names both words: {text[:300]!r}")


def run(q, window, out_dir):
    if not compare(q, window, out_dir):
        return
    the_tab(q, window, out_dir)
    judge_saved(q, window)
    report(q, window, out_dir)


def lines_pdf(pages):
    """Pages of Helvetica lines, one list of lines a page."""
    return qw.pages_pdf([b" ".join(b"BT /F1 24 Tf 72 %d Td (%s) Tj ET" % (700 - 40 * k, line)
                                   for k, line in enumerate(lines)) for lines in pages])


OLD_PAGES = [[b"first page"], [b"second page"], [b"third page", b"closing line"]]
NEW_PAGES = [[b"first page"], [b"second page"], [b"third page", b"closing words"],
             [b"fresh page four"]]


def added_page(q, window, out_dir):
    if not compare(q, window, out_dir):
        return
    check(notice_says(q, "2 differences found"), "the line changed and the page added are two differences")
    added = wait_until("the Compare tab lists the added page", 20,
                       lambda: qw.widget(q, "Button", "+ \"fresh page four\""))
    check(added is not None, "the added page's words are a difference of their own")
    check(qw.widget(q, "Label", "Inserted \u00b7 page 4") is not None, "it is shown on page 4")
    check(qw.widget(q, "Button", "\"line\" \u2192 \"words\"") is not None,
          "the changed line of page 3 is listed apart from it")
    check(qw.widget(q, "Label", "Visual \u00b7 page 3") is not None,
          "the change in what page 3 shows is listed too")
    qw.rendered(q)
    qw.steady_shot(q, out_dir, "compare-added-page.png")


LONG_PAGES = 300
LONG_OLD = [[b"page %d line one" % n, b"closing line"] for n in range(LONG_PAGES)]
LONG_NEW = [[b"page %d line one" % n, b"closing words"] for n in range(LONG_PAGES)]


def compare_button(q, window, label="Compare"):
    """Compare Files opened through its command and its button pressed with the pointer."""
    if not qw.run_command(q, "doc.compare"):
        return False
    if not qw.dialog_shows(q, "CompareFiles", "doc.compare opens Compare Files"):
        return False
    qw.steady(q)
    qw.click_widget(q, window, "Button", label)
    return check(wait_until("the dialog closes", 10, lambda: q.call("ui.state")["dialog"] is None),
                 f"{label} closes Compare Files")


def progress_label(q):
    progress = q.call("ui.state").get("progress")
    return progress and progress.get("label")


def running_then_cancelled(q, window, out_dir):
    if not qw.wait_documents(q, "both long files are open", 2):
        return
    qw.drawn_page(q)
    if not compare_button(q, window):
        return
    label = wait_until("the comparison's progress shows", 30,
                       lambda: (progress_label(q) or "").startswith("Comparing the versions…"))
    check(label, f"ui.state shows the comparison's progress: {progress_label(q)!r}")
    cancel = wait_until("the tab's band offers Cancel", 20, lambda: qw.widget(q, "Button", "Cancel"))
    check(cancel is not None, "the newer version's tab offers Cancel while it compares")
    q.screenshot(os.path.join(out_dir, "compare-progress.png"))
    qw.click_widget(q, window, "Button", "Cancel")
    check(notice_says(q, "Comparison cancelled"), "Cancel ends the comparison")
    check(wait_until("the progress goes", 20, lambda: not progress_label(q)), "the progress goes with it")
    check(qw.widget(q, "Label", "Replaced · page 1") is None, "a cancelled comparison lists nothing")
    # Compared again and left to run: every page's changed line, listed.
    if not compare_button(q, window):
        return
    check(notice_says(q, f"{LONG_PAGES} differences found"), "the comparison left to run finishes")
    check(wait_until("the rows show", 20, lambda: qw.widget(q, "Label", "Replaced · page 1")),
          "its differences are listed")
    qw.rendered(q)
    qw.steady_shot(q, out_dir, "compare-finished.png")


def boxed(text):
    return qw.one_page_pdf(
        qw.stream(b"BT /F1 36 Tf 72 600 Td (%s) Tj ET 0.5 g 300 200 120 80 re f" % text),
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        page=b"/Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >>")


def in_portuguese(q, window, out_dir):
    if not qw.wait_documents(q, "both files are open", 2):
        return
    qw.drawn_page(q)
    if not compare_button(q, window, qw.pt("Compare")):
        return
    check(notice_says(q, qw.pt("1 difference found")), "the comparison tells its count in Portuguese")
    check(wait_until("the visual row shows", 20,
                     lambda: qw.widget(q, "Label", qw.pt("{kind} · page {p}").replace(
                         "{kind}", qw.pt("Visual")).replace("{p}", "1"))),
          "the box's difference is listed")
    qw.click_widget(q, window, "Button", qw.pt("Mark as comments"))
    added = qw.pt("Added {n} comments").split("{n}")
    check(wait_until("the comments are added", 20,
                     lambda: q.call("ui.state")["notice"].startswith(added[0])),
          f"the comments are told in Portuguese: {q.call('ui.state')['notice']!r}")
    path = window.path("new.pdf")
    if qw.ctrl_s(q, qw.focused(window), path):
        subtypes = [a.get("/Subtype") for a in qw.qpdf_dictionaries(path)]
        check("/Highlight" in subtypes and "/Square" in subtypes,
              f"the word's and the box's differences are comments: {subtypes}")
    text = report_text(q, window, out_dir, qw.pt("Report\u2026"), "compare-report-pt-br.png")
    if text is None:
        return
    for line in (qw.pt("Compare Report"), qw.pt("Old file: {name}").replace("{name}", "old.pdf"),
                 qw.pt("Replaced"), qw.pt("Old: {text}").replace("{text}", "world"),
                 qw.pt("{number}. What the page shows differs (new page {page})").split("{number}. ")[1]
                 .split(" (")[0]):
        check(line in text, f"the report reads {line!r}: {text[:400]!r}")
    for english in ("Old file", "Replaced", "What the page shows"):
        check(english not in text, f"no English {english!r} in the report")


def then_quit(step):
    """A whole session's body: `step`, then the window asked to quit."""
    def body(q, window, out_dir):
        step(q, window, out_dir)
        q.call("ui.quit")
    return body


def main():
    return qw.documents_in_turn(
        qw.Whole({"old.pdf": saying(b"hello world"), "new.pdf": saying(b"hello earth")}, then_quit(run)),
        qw.Whole({"old.pdf": lines_pdf(OLD_PAGES), "new.pdf": lines_pdf(NEW_PAGES)},
                 then_quit(added_page)),
        qw.Whole({"old.pdf": lines_pdf(LONG_OLD), "new.pdf": lines_pdf(LONG_NEW)},
                 then_quit(running_then_cancelled)),
        qw.Whole({"old.pdf": boxed(b"hello world"), "new.pdf": saying(b"hello earth")},
                 then_quit(in_portuguese), language="pt-br"),
        tools=("xdotool", "qpdf", "pdftotext"))


if __name__ == "__main__":
    sys.exit(main())
