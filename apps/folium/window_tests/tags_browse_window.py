#!/usr/bin/env python3
"""The Tags tab browsed with the wheel and the keys in the real window, in Portuguese.

tags_browse_window.py QUIRE OUT_DIR

Starts `quire --control cf --language pt-br long.pdf`: one page whose tag tree holds a
Document and 146 paragraphs, 147 tags. "a11y.tags" lists them in the tab's short list. The
real wheel over the list scrolls it to its last row ("P · 151") while the panel around it
stays where it is (screenshot tags-wheel.png). A click on a row gives the list the keys: Home
selects the first row, End the last, which is shown; Up and Down move the selection by one
(screenshot tags-keys.png). The last row's type is typed over with "H2" and "Salvar
propriedades da tag" pressed; Ctrl+S writes the file and qpdf finds one /H2 element and passes
--check. The saved file opened again lists "H2 · 151" at the end of the list, reached with End
(screenshot tags-reopened.png). Exits 0 when every check holds, 77 when xdotool or qpdf is
missing.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until, widget  # noqa: E402

PARAGRAPHS = 146
FIRST = "Document \u00b7 5"
LAST = f"P \u00b7 {5 + PARAGRAPHS}"
SAVED_LAST = f"H2 \u00b7 {5 + PARAGRAPHS}"


def long_pdf():
    kids = b" ".join(b"%d 0 R" % (6 + i) for i in range(PARAGRAPHS))
    return qw.pdf_file([
        b"<< /Type /Catalog /Pages 2 0 R /StructTreeRoot 4 0 R /MarkInfo << /Marked true >> "
        b"/Lang (pt-BR) >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
        b"<< /Type /StructTreeRoot /K [5 0 R] >>",
        b"<< /S /Document /P 4 0 R /K [" + kids + b"] >>",
        *[b"<< /S /P /P 5 0 R /Pg 3 0 R >>" for _ in range(PARAGRAPHS)],
    ])


def count_label():
    return qw.pt("{n} tags").replace("{n}", str(PARAGRAPHS + 1))


def key(x_win, name):
    qw.xdotool("key", "--window", x_win, name)


def selected_row(q):
    """The label of the selected row of the list, or None."""
    for w in q.call("ui.inspect", {"role": "Button", "limit": 500})["widgets"]:
        if w.get("selected") and " \u00b7 " in (w.get("label") or ""):
            return w["label"]
    return None


def shown_tags(q):
    q.call("ui.command", {"id": "a11y.tags"})
    return check(wait_until("the tags are listed", 20, lambda: widget(q, "Button", FIRST)),
                 "\"a11y.tags\" lists the Document's row")


def wheel_to_the_end(q, window, out_dir):
    if not shown_tags(q):
        return
    counted = widget(q, "Label", count_label())
    if not check(counted is not None, f"the tab counts {count_label()!r}"):
        return
    first = qw.settled(q, "Button", FIRST)
    x_win = qw.focused(window)
    x0, y0, x1, y1 = first["rect"]
    qw.xdotool("mousemove", "--window", x_win, str(int(x1 - 20)), str(int(y0 + 10)))
    qw.frames(q)
    for _ in range(80):
        if widget(q, "Button", LAST):
            break
        qw.xdotool("click", "--window", x_win, "--repeat", "10", "5")
        qw.frames(q)
    check(wait_until("the wheel reaches the last row", 10, lambda: widget(q, "Button", LAST)),
          f"the wheel over the list brings {LAST!r} into view")
    check(widget(q, "Button", FIRST) is None, "the first row scrolled out of the list")
    still = widget(q, "Label", count_label())
    check(still is not None and still["rect"] == counted["rect"],
          f"the panel around the list stayed put ({counted['rect']} then {still and still['rect']})")
    qw.steady_shot(q, out_dir, "tags-wheel.png")


def browse_with_keys(q, window, out_dir):
    x_win = qw.focused(window)
    if not qw.click_widget(q, window, "Button", LAST):
        return
    check(wait_until("the row is selected", 10, lambda: selected_row(q) == LAST),
          "a click selects the last row")
    key(x_win, "Home")
    check(wait_until("Home", 10, lambda: selected_row(q) == FIRST and widget(q, "Button", FIRST)),
          f"Home selects {FIRST!r} and shows it ({selected_row(q)})")
    key(x_win, "Down")
    check(wait_until("Down", 10, lambda: selected_row(q) == "P \u00b7 6"),
          f"Down selects the next row ({selected_row(q)})")
    key(x_win, "End")
    check(wait_until("End", 10, lambda: selected_row(q) == LAST and widget(q, "Button", LAST)),
          f"End selects {LAST!r} and shows it ({selected_row(q)})")
    key(x_win, "Up")
    before = f"P \u00b7 {4 + PARAGRAPHS}"
    check(wait_until("Up", 10, lambda: selected_row(q) == before), f"Up selects {before!r} ({selected_row(q)})")
    key(x_win, "Down")
    check(wait_until("Down again", 10, lambda: selected_row(q) == LAST),
          f"Down goes back to the last row ({selected_row(q)})")
    page = q.call("ui.state")["active"]
    check(page is not None, "the document stays in front")
    qw.steady_shot(q, out_dir, "tags-keys.png")


def change_type(q, window, out_dir):
    x_win = qw.focused(window)
    field = qw.pt("Tag type")
    check(wait_until("the last row's fields", 10,
                     lambda: (w := widget(q, "TextField", field)) and w.get("value") == "P"),
          "the fields show the last row's tag")
    qw.typed_over(q, window, x_win, field, "H2", keys=("End",), erase=1,
                  what="\"H2\" is typed over the tag type")
    qw.click_widget(q, window, "Button", qw.pt("Save tag properties"))
    check(wait_until("the type is saved", 20, lambda: widget(q, "Button", SAVED_LAST)),
          f"the saved type names the row {SAVED_LAST!r}")
    qw.ctrl_s(q, x_win, window.path("long.pdf"))
    objects = qw.qpdf_objects(window.path("long.pdf")).values()
    types = [o.get("/S") for o in objects if isinstance(o, dict) and "/S" in o]
    check(types.count("/H2") == 1 and types.count("/P") == PARAGRAPHS - 1,
          f"qpdf reads one /H2 and {PARAGRAPHS - 1} /P elements ({types.count('/H2')}, {types.count('/P')})")


def reopened(q, window, out_dir):
    if not shown_tags(q):
        return
    x_win = qw.focused(window)
    if not qw.click_widget(q, window, "Button", FIRST):
        return
    key(x_win, "End")
    check(wait_until("End", 10, lambda: selected_row(q) == SAVED_LAST and widget(q, "Button", SAVED_LAST)),
          f"the reopened file ends with {SAVED_LAST!r} ({selected_row(q)})")
    check(wait_until("its type", 10,
                     lambda: (w := widget(q, "TextField", qw.pt("Tag type"))) and w.get("value") == "H2"),
          "the reopened tag's type reads H2")
    qw.steady_shot(q, out_dir, "tags-reopened.png")


def main():
    return qw.documents_in_turn(
        qw.Run("long.pdf", long_pdf(), wheel_to_the_end, browse_with_keys, change_type,
               language="pt-br"),
        qw.Run("long.pdf", qw.saved_before("long.pdf"), reopened, language="pt-br"),
        tools=("xdotool", "qpdf"))


if __name__ == "__main__":
    sys.exit(main())
