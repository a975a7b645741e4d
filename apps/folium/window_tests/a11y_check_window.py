#!/usr/bin/env python3
"""The accessibility check and its saved report in the real window, judged from outside.

a11y_check_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en plain.pdf` under the display it is given. plain.pdf
has one page of text, no tags, no title and no language. "a11y.check" opens the
Accessibility Checker Options dialog (screenshot a11y-options.png); "Start Checking" closes
it, shows the Accessibility tab and says "The checker found {n} problems which may prevent
the document from being fully accessible." (screenshot a11y-checked.png). "a11y.report",
with a stand-in file chooser answering a folder, writes "plain Accessibility Report.html"
there; python's html.parser reads in it 7 tables, 32 rule rows, and "Failed" for "Tagged
PDF" and "Title". Exits 0 when every check holds, 77 when xdotool is missing.
"""

import html.parser
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until, widget  # noqa: E402

REPORT = "plain Accessibility Report.html"
FOUND = re.compile(r"The checker found (\d+) problems which may prevent the document from being "
                   r"fully accessible\.")


def plain_pdf():
    return qw.text_page_pdf(b"Minutes of the meeting", size=24, at=(72, 700))


def run_check(q, window, out_dir):
    if not qw.checker_options(q):
        return
    check(wait_until("the rule count", 10,
                     lambda: widget(q, "Label", "Checking Options (31 of 32 in all categories)")),
          "the options count 31 of the 32 rules")
    qw.shot_and_press(q, window, os.path.join(out_dir, "a11y-options.png"), "Start Checking",
                      "Start Checking closes the options")
    state = wait_until("the check tells its result", 20,
                       lambda: (s := q.call("ui.state")) and FOUND.fullmatch(s.get("notice") or "") and s)
    if not check(bool(state), "the notice says how many problems the checker found"):
        return
    found = int(FOUND.fullmatch(state["notice"]).group(1))
    check(found >= 3, f"an untagged, untitled file without a language has problems ({found})")
    check(state["right_panel"] == "Accessibility",
          f"the Accessibility tab is shown ({state['right_panel']})")
    qw.steady_shot(q, out_dir, "a11y-checked.png")


class Page(html.parser.HTMLParser):
    """The tables of the report, each row as its cells' texts and classes."""

    def __init__(self):
        super().__init__()
        self.tables, self.row, self.cell = 0, None, None
        self.rows = []

    def handle_starttag(self, tag, attrs):
        if tag == "table":
            self.tables += 1
        elif tag == "tr":
            self.row = []
        elif tag in ("td", "th") and self.row is not None:
            self.cell = [tag, dict(attrs).get("class"), ""]

    def handle_endtag(self, tag):
        if tag in ("td", "th") and self.cell is not None:
            self.row.append(tuple(self.cell))
            self.cell = None
        elif tag == "tr" and self.row is not None:
            self.rows.append(self.row)
            self.row = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell[2] += data


def report(q, _window, _out_dir, picker, folder):
    picker.answer(folder)
    q.call("ui.command", {"id": "a11y.report"})
    path = os.path.join(folder, REPORT)
    if not check(wait_until("the report is written", 30, lambda: os.path.exists(path) and
                            os.path.getsize(path) > 0), f"{REPORT} is written"):
        return
    page = Page()
    with open(path, encoding="utf-8") as f:
        page.feed(f.read())
    check(page.tables == 7, f"the report has 7 tables ({page.tables})")
    rules = [r for r in page.rows if r and r[0][0] == "td"]
    check(len(rules) == 32, f"the report lists 32 rules ({len(rules)})")
    status = {r[0][2]: (r[1][1], r[1][2]) for r in rules if len(r) >= 2}
    for name in ("Tagged PDF", "Title"):
        check(status.get(name) == ("Failed", "Failed"), f"\"{name}\" is Failed ({status.get(name)})")
    check(status.get("Color contrast") == ("Skipped", "Skipped"), "colour contrast is skipped")


def main():
    def runs(work, picker):
        folder = qw.made_folder(work, "reports")
        return [qw.Run("plain.pdf", plain_pdf(), run_check,
                       lambda q, w, out_dir: report(q, w, out_dir, picker, folder))]
    return qw.with_picker("quire-a11y-check-", runs, tools=("xdotool",))


if __name__ == "__main__":
    sys.exit(main())
