#!/usr/bin/env python3
"""The tab order of a form set in the real window over the control channel.

tab_order_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en tabs.pdf` under the display it is given: a
two-page form with a text field on each page. It runs "Tab order: by columns" and then
Save by their commands, takes a screenshot (kept in OUT_DIR as tab-order.png), quits, and
judges the saved file with qpdf: both pages have /Tabs /C and the file passes qpdf --check.
Exits 0 when every check holds.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402

check = qw.check


def tab_order_set(state):
    notice = state.get("notice") or ""
    check("not built yet" not in notice and "failed" not in notice, f"the tab order is set: {notice!r}")


def order_and_save(quire, out_dir):
    qw.command_then_save(quire, "tabs.pdf", "form.tab_order.column", os.path.join(out_dir, "tab-order.png"),
                         tab_order_set)


def judged(window):
    pdf = window.path("tabs.pdf")
    qw.qpdf_checked(pdf)
    tabs = []
    for page in ("3", "4"):
        shown = qw.qpdf("--show-object=" + page, pdf)
        tabs.append("/Tabs /C" in shown.stdout)
    check(tabs == [True, True], f"both pages have /Tabs /C: {tabs}")


def main():
    return qw.documents_in_turn(qw.Whole({"tabs.pdf": qw.two_fields_pdf()}, lambda q, w, out_dir: order_and_save(q, out_dir), after=judged))


if __name__ == "__main__":
    sys.exit(main())
