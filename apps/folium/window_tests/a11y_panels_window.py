#!/usr/bin/env python3
"""The Accessibility tab in the real window: checked, fixed from a rule's menu, saved.

a11y_panels_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en plain.pdf` under the display it is given. plain.pdf
has one page of text, no tags, no title and no language. "a11y.check" and "Start Checking"
show the Accessibility tab with the seven categories and "Title - Failed" (screenshot
a11y-tab.png). A right click on that row opens its menu; "Fix" sets the title, checks again
(the row reads "Title - Passed" and "Compare" lists "Failed: n → n-1") and opens the document
properties (screenshot a11y-fixed.png). Ctrl+S writes the file; qpdf reads its /Title
(plain) and passes --check.

Then `tagged.pdf`: one page whose tag tree holds a heading and a drawn figure without
alternate text. "a11y.tags" lists the tags; the heading's row is picked, a title typed into
"Title" on the keyboard and "Save tag properties" pressed (screenshot a11y-tags.png). A check
shows "Alternate Text (1 issue)". "a11y.alt_text" opens Set Alternate Text on the figure with
its preview (screenshot a11y-alt-text.png); "Company logo" typed and "Save & Close" pressed,
"Check again" shows the category without an issue (screenshot a11y-after-alt.png). Ctrl+S
writes the file; qpdf reads /Alt (Company logo) on the figure element and the typed title on
the heading, and passes --check. Exits 0 when every check holds, 77 when xdotool or qpdf is
missing.
"""

import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until, widget  # noqa: E402

CATEGORIES = ("Document", "Page Content", "Forms", "Alternate Text", "Tables", "Lists", "Headings")


def plain_pdf():
    return qw.text_page_pdf(b"Minutes of the meeting", size=24, at=(72, 700))


def failed_count(q):
    for label in qw.labels(q):
        m = re.fullmatch(r"(\d+) issues?", label or "")
        if m:
            return int(m.group(1))
    return None


def tab(q, window, out_dir, pdf):
    if not qw.checker_options(q):
        return
    qw.click_widget(q, window, "Button", "Start Checking")
    if not check(wait_until("the tab lists the rules", 20,
                            lambda: widget(q, "Button", "Title - Failed")),
                 "the Accessibility tab lists \"Title - Failed\""):
        return
    labels = qw.labels(q)
    for category in CATEGORIES:
        check(any(l == category or (l or "").startswith(category + " (") for l in labels),
              f"the category \"{category}\" has its header")
    before = failed_count(q)
    check(before is not None and before >= 3, f"the summary counts the failed rules ({before})")
    qw.steady_shot(q, out_dir, "a11y-tab.png")

    row = qw.settled(q, "Button", "Title - Failed")
    x0, y0, x1, y1 = row["rect"]
    qw.press_at(qw.x_window(window.program), int((x0 + x1) / 2), int((y0 + y1) / 2), "3")
    if not check(wait_until("the rule's menu opens", 10, lambda: widget(q, "MenuItem", "Fix")),
                 "a right click opens the rule's menu"):
        return
    qw.click_widget(q, window, "MenuItem", "Fix")
    check(wait_until("the check runs again", 20, lambda: widget(q, "Button", "Title - Passed")),
          "after Fix the row reads \"Title - Passed\"")
    shown = wait_until("the properties open", 10,
                       lambda: (d := q.call("ui.state")["dialog"]) and d.startswith("Properties") and d)
    check(shown and "Description" in shown,
          f"Fix on Title opens the document properties on Description ({shown})")
    if before is not None:
        check(wait_until("the comparison", 10,
                         lambda: widget(q, "Label", f"Failed: {before} \u2192 {before - 1}")),
              f"Compare reads \"Failed: {before} \u2192 {before - 1}\"")
    qw.steady_shot(q, out_dir, "a11y-fixed.png")
    x_win = qw.x_window(window.program)
    qw.xdotool("key", "--window", x_win, "Escape")
    check(wait_until("the properties close", 10, lambda: q.call("ui.state")["dialog"] is None),
          "Escape closes the properties")
    if not qw.ctrl_s(q, x_win, pdf):
        return
    titles = [d.get("/Title") for d in qw.qpdf_dictionaries(pdf) if "/Title" in d]
    check([qw.qpdf_text(t) for t in titles] == ["plain"], f"qpdf reads the title ({titles})")
    qw.qpdf_checked(pdf)


def tagged_pdf():
    content = (b"/H1 << /MCID 0 >> BDC BT /F1 24 Tf 72 700 Td (Results) Tj ET EMC "
               b"/Figure << /MCID 1 >> BDC 0.1 0.3 0.8 rg 72 420 220 160 re f EMC")
    return qw.pdf_file([
        b"<< /Type /Catalog /Pages 2 0 R /StructTreeRoot 7 0 R /MarkInfo << /Marked true >> "
        b"/Lang (en-US) >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /StructParents 0 "
        b"/Resources << /Font << /F1 5 0 R >> >> >>",
        qw.stream(content),
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        b"<< /Nums [0 [9 0 R 10 0 R]] >>",
        b"<< /Type /StructTreeRoot /K [8 0 R] /ParentTree 6 0 R >>",
        b"<< /S /Document /P 7 0 R /K [9 0 R 10 0 R] >>",
        b"<< /S /H1 /P 8 0 R /Pg 3 0 R /K 0 >>",
        b"<< /S /Figure /P 8 0 R /Pg 3 0 R /K 1 >>",
    ])


def alt_header(q):
    """The Alternate Text category's header as the tab shows it, or None."""
    for label in qw.labels(q):
        if label == "Alternate Text" or (label or "").startswith("Alternate Text ("):
            return label
    return None


def tags_tab(q, window, out_dir):
    q.call("ui.command", {"id": "a11y.tags"})
    if not check(wait_until("the tags are listed", 20, lambda: widget(q, "Button", "H1 \u00b7 9")),
                 "\"a11y.tags\" lists the heading's row"):
        return
    check(widget(q, "Label", "3 tags") is not None, "the tab counts 3 tags")
    qw.click_widget(q, window, "Button", "H1 \u00b7 9")
    check(wait_until("the heading is selected", 10,
                     lambda: (w := widget(q, "TextField", "Tag type")) and w.get("value") == "H1"),
          "picking the heading's row fills its fields")
    qw.typed_over(q, window, qw.x_window(window.program), "Title", "Quarterly results",
                  what="the title is typed into \"Title\"")
    qw.click_widget(q, window, "Button", "Save tag properties")
    check(wait_until("the title is saved", 20,
                     lambda: widget(q, "Button", "Quarterly results \u00b7 9")),
          "the saved title names the heading's row")
    qw.steady_shot(q, out_dir, "a11y-tags.png")


def alt_text(q, window, out_dir):
    if not qw.checker_options(q):
        return
    qw.click_widget(q, window, "Button", "Start Checking")
    before = wait_until("the check is shown", 20, lambda: alt_header(q))
    check(before == "Alternate Text (1 issue)", f"the check finds the figure ({before})")
    if not qw.command_opens(q, "a11y.alt_text", "AltText", "\"a11y.alt_text\" opens Set Alternate Text"):
        return
    check(wait_until("the figure is counted", 10, lambda: widget(q, "Label", "Figure 1 of 1 on page 1")),
          "the dialog names the figure and its page")
    check(widget(q, "Label", "No preview") is None, "the figure has its preview")
    qw.steady_shot(q, out_dir, "a11y-alt-text.png")
    qw.typed_over(q, window, qw.x_window(window.program), "Alternate text", "Company logo",
                  what="the text is typed into \"Alternate text\"")
    qw.click_widget(q, window, "Button", "Save & Close")
    check(wait_until("the dialog closes", 10, lambda: q.call("ui.state")["dialog"] is None),
          "Save & Close closes the dialog")
    check(wait_until("the text is applied", 20, lambda: q.call("ui.state")["documents"][0]["dirty"]),
          "Save & Close changes the document")
    qw.click_widget(q, window, "Button", "Check again")
    after = wait_until("the check runs again", 20,
                       lambda: (h := alt_header(q)) and h != before and h)
    check(after == "Alternate Text", f"the figure no longer counts as an issue ({after})")
    qw.steady_shot(q, out_dir, "a11y-after-alt.png")


def saved_tags(q, window, pdf):
    if not qw.ctrl_s(q, qw.x_window(window.program), pdf):
        return
    objects = qw.qpdf_objects(pdf).values()
    figures = [o for o in objects if o.get("/S") == "/Figure"]
    headings = [o for o in objects if o.get("/S") == "/H1"]
    check([qw.qpdf_text(f.get("/Alt")) for f in figures] == ["Company logo"],
          f"qpdf reads the figure's /Alt ({figures})")
    check([qw.qpdf_text(h.get("/T")) for h in headings] == ["Quarterly results"],
          f"qpdf reads the heading's /T ({headings})")


def main():
    return qw.with_picker("quire-a11y-panels-", lambda work, picker: [
        qw.Run("plain.pdf", plain_pdf(), lambda q, w, out_dir: tab(q, w, out_dir, w.path("plain.pdf"))),
        qw.Run("tagged.pdf", tagged_pdf(), tags_tab, alt_text,
               lambda q, w, out_dir: saved_tags(q, w, w.path("tagged.pdf")))],
        tools=("xdotool", "qpdf"))


if __name__ == "__main__":
    sys.exit(main())
