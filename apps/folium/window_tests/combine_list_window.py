#!/usr/bin/env python3
"""Real-window test of the combine workspace's list, as a new user does it: from Home,
"Combine files…" chosen in the command palette shows the empty workspace; its "Add folder…"
button asks for a folder (the picker answers with a folder holding first.pdf, three coloured
pages, second.pdf, one page saying "Appendix", and a named pipe called stuck.pdf that must
never be opened); "List view" shows the list, whose Pages field of first.pdf is typed
"1, 3"; a click on the "Pages" heading sorts the list and "Undo" brings the folder's order back; the File name column's
edge dragged wider than the window gives the list a bar that scrolls it sideways to the last
column, and "Reset columns" makes it fit again; "Combine" opens
"Combined.pdf" with "Combined 2 files". Saved through the Save dialog (zenity, driven with
xdotool where both are installed), the file is read by qpdf (its check, the three pages, a
bookmark per file at its first page) and by pdftotext. The screenshots combine-list.png,
combine-wide.png and combine-result.png are kept in OUT_DIR.

    combine_list_window.py QUIRE_EXE OUT_DIR
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402

PAGES = "Pages of first.pdf to combine, e.g. 1-3, 6"


def appendix_pdf():
    """One page saying "Appendix"."""
    return qw.text_page_pdf(b"Appendix")


def tool(*argv):
    return subprocess.run(list(argv), capture_output=True, text=True)


def combine_state(q):
    return q.call("ui.state")["combine"]


def judged(path):
    if not qw.combined_view(path, 3, "pages 1 and 3 of first.pdf and second.pdf", [("first", 1), ("second", 3)]):
        return
    texts = [tool("pdftotext", "-f", str(n), "-l", str(n), path, "-").stdout.strip() for n in (1, 2, 3)]
    check(texts[0] == "1" and texts[1] == "3", f"the first file's pages 1 and 3: {texts[:2]}")
    check("Appendix" in texts[2], f"pdftotext finds the second file last: {texts[2]!r}")


def run(q, window, out_dir, picker):
    x = qw.combine_workspace(q, window)
    if x is None:
        return
    check(wait_until("the empty state shows", 10,
                     lambda: qw.widget(q, "Label", "Add the files to combine")), "the empty state shows")
    if not qw.click_widget(q, window, "Button", "Add folder…"):
        return
    added = wait_until("the folder's files are listed", 60,
                       lambda: combine_state(q)["files"] == ["first.pdf", "second.pdf"])
    asked = picker.asked()
    check("--directory" in asked, f"the picker is asked for a folder: {asked!r}")
    if not check(added, f"first.pdf and second.pdf are listed, the pipe is not: {combine_state(q)['files']}"):
        return
    # The grid is the first view; the Pages fields are the list's.
    qw.click_widget(q, window, "Button", "List view")
    check(wait_until("the list shows", 10, lambda: combine_state(q)["view"] == "list"), "the list view shows")
    qw.type_into(q, PAGES, "1, 3")
    check(wait_until("the field holds the range", 10,
                     lambda: (w := qw.widget(q, "TextField", PAGES)) and w.get("value") == "1, 3"),
          "the Pages field holds 1, 3")
    check(wait_until("the footer counts the pages", 10,
                     lambda: qw.widget(q, "Label", "2 files \u00b7 3 pages \u00b7 " +
                                       footer_size(window))),
          "the footer reads 2 files and 3 pages")
    qw.click_widget(q, window, "Button", "Pages")
    check(wait_until("the list is sorted by pages", 10,
                     lambda: combine_state(q)["files"] == ["second.pdf", "first.pdf"]),
          f"sorted by pages: {combine_state(q)['files']}")
    check(qw.widget(q, "Button", "Pages, sorted ascending") is not None, "the heading shows the sort")
    qw.click_widget(q, window, "Button", "Undo")
    check(wait_until("undo brings the folder's order back", 10,
                     lambda: combine_state(q)["files"] == ["first.pdf", "second.pdf"]),
          f"the order after Undo: {combine_state(q)['files']}")
    qw.steady_shot(q, out_dir, "combine-list.png")
    wide_columns(q, window, out_dir)
    qw.click_widget(q, window, "Button", "Combine")
    state = qw.wait_documents(q, "the combined document opens")
    if not check(state is not None, "a tab opens"):
        return
    doc = state["documents"][0]
    check(doc.get("name") == "Combined.pdf", f"the tab is Combined.pdf: {doc.get('name')}")
    check(doc.get("pages") == 3, f"it holds three pages: {doc.get('pages')}")
    notice = q.call("ui.state").get("notice")
    check(notice == "Combined 2 files", f"the notification: {notice!r}")
    check(not combine_state(q)["showing"] and combine_state(q)["files"] == [], "the workspace closed")
    qw.steady_shot(q, out_dir, "combine-result.png")
    target = window.path("combined-list.pdf")
    if check(qw.save_new(q, target), "the Save dialog writes combined-list.pdf"):
        judged(target)
    q.call("ui.quit")


def middle(w):
    x0, y0, x1, y1 = w["rect"]
    return [(x0 + x1) / 2, (y0 + y1) / 2]


def wide_columns(q, window, out_dir):
    """The File name column's edge dragged far to the right: a bar under the list scrolls the
    table sideways, and dragged to its end it brings the Warnings heading into sight.
    "Reset columns" from a heading's menu makes the table fit again."""
    edge = qw.settled(q, "Splitter", "Resize File name")
    if not check(edge is not None, "the File name column has an edge to drag"):
        return
    at = middle(edge)
    q.call("ui.drag", {"from": at, "to": [at[0] + 1600, at[1]], "steps": 8})
    bar = wait_until("the list scrolls sideways", 10, lambda: qw.widget(q, "Slider", "Scroll sideways"))
    if not check(bar is not None, "a table wider than the window gets a bar to scroll it"):
        return
    _, width, _ = q.screenshot()
    heading = qw.widget(q, "Button", "Warnings")
    check(heading is not None and heading["rect"][0] > width,
          f"the Warnings heading is out of sight: {heading and heading['rect']} in {width}")
    at = middle(bar)
    q.call("ui.drag", {"from": at, "to": [at[0] + 2000, at[1]], "steps": 8})
    shown = wait_until("the Warnings heading comes into sight", 10,
                       lambda: (h := qw.widget(q, "Button", "Warnings")) and h["rect"][2] <= width and h)
    check(bool(shown), f"the bar's end shows the last column: {qw.widget(q, 'Button', 'Warnings')}")
    qw.steady_shot(q, out_dir, "combine-wide.png")
    if shown:
        x = qw.x_window(window.program)
        cx, cy = middle(shown)
        qw.press_at(x, int(cx), int(cy), "3")
        qw.click_widget(q, window, "MenuItem", "Reset columns")
        check(wait_until("the table fits again", 10,
                         lambda: qw.widget(q, "Slider", "Scroll sideways") is None),
              "Reset columns takes the bar away")


def footer_size(window):
    total = sum(os.path.getsize(os.path.join(window.work, "folder", n)) for n in ("first.pdf", "second.pdf"))
    return f"{total} bytes" if total < 1024 else f"{total / 1024:.1f} KB"


def main():
    # The picker's stand-in answers the folder question with the folder, noting how it was
    # asked; the Save question goes to the real zenity.
    def runs(work, picker):
        folder = qw.made_folder(work, "folder", {"first.pdf": qw.three_pages_pdf(), "second.pdf": appendix_pdf()})
        # Opening a pipe for reading waits for a writer: listed, it would hang the window.
        os.mkfifo(os.path.join(folder, "stuck.pdf"))
        picker.answer(folder)
        return [qw.Whole({}, lambda q, w, out_dir: run(q, w, out_dir, picker))]
    return qw.with_picker("quire-combine-list-", runs, only="--directory")


if __name__ == "__main__":
    sys.exit(main())
