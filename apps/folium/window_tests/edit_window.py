#!/usr/bin/env python3
"""Undo and redo in the real window, as a user reaches them, judged by qpdf.

edit_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en three.pdf` under the display it is given, turns
page 2 from the Pages menu's command, then:
- Ctrl+Z undoes the turn and says "Undid Rotate page";
- Menu > Edit > "Redo Rotate page" turns it again and says "Redid Rotate page";
- Ctrl+S saves: qpdf reads page 2 turned 90 degrees and the others as they were;
- Ctrl+Z again and Ctrl+S: qpdf reads no page turned.
Screenshots are kept in OUT_DIR as edit-undone.png and edit-redone.png. Exits 0 when every
check holds, 77 when qpdf is missing.
"""

import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402

check, wait_until = qw.check, qw.wait_until


def rotations(path):
    """Each page's /Rotate as qpdf reads it (0 when absent)."""
    shown = qw.qpdf("--json=1", "--json-key=pages", "--json-key=objects", path)
    check(shown.returncode in (0, 3), f"qpdf --json reads {path}: {shown.stderr}")
    data = json.loads(shown.stdout) if shown.stdout else {}
    objects = data.get("objects", {})
    return [objects.get(p["object"], {}).get("/Rotate", 0) for p in data.get("pages", [])]


def notice(q):
    return q.call("ui.state").get("notice")


def saved(q, pdf):
    q.call("ui.key", {"key": "S", "modifiers": ["ctrl"]})
    wait_until("Ctrl+S saves", 30, lambda: not q.call("ui.state")["documents"][0]["dirty"])
    return rotations(pdf)


def steps(q, pdf, out_dir):
    q.call("ui.set", {"key": "page", "value": "2"})
    q.call("ui.command", {"id": "page.rotate"})
    check(wait_until("the turn is an edit", 20, lambda: q.call("ui.state")["documents"][0]["dirty"]),
          "page.rotate changes the document")

    q.call("ui.key", {"key": "Z", "modifiers": ["ctrl"]})
    check(wait_until("Ctrl+Z undoes", 20, lambda: notice(q) == "Undid Rotate page"),
          f"Ctrl+Z says Undid Rotate page: {notice(q)}")
    q.screenshot(os.path.join(out_dir, "edit-undone.png"))

    # The menu's Edit submenu opens when pointed at; its Redo entry names the step.
    q.call("ui.click", {"label": "Menu"})
    edit = q.call("ui.inspect", {"role": "MenuItem", "query": "Edit"})["widgets"]
    check(edit, f"the menu lists Edit: {edit}")
    if edit:
        x0, y0, x1, y1 = edit[0]["rect"]
        q.call("ui.move", {"x": (x0 + x1) / 2, "y": (y0 + y1) / 2})
        menu = lambda: [w.get("label") for w in q.call("ui.inspect", {"role": "MenuItem"})["widgets"]]
        # The sub-menu opens once the pointer has rested on its entry.
        items = wait_until("the Edit menu opens", 10, lambda: "Redo Rotate page" in (i := menu()) and i) or menu()
        check("Redo Rotate page" in items, f"the Edit menu offers Redo Rotate page: {items}")
        if "Redo Rotate page" in items:
            q.call("ui.click", {"label": "Redo Rotate page"})
    check(wait_until("the menu redoes", 20, lambda: notice(q) == "Redid Rotate page"),
          f"Redo from the menu says Redid Rotate page: {notice(q)}")
    q.screenshot(os.path.join(out_dir, "edit-redone.png"))
    turned = saved(q, pdf)
    check(turned == [0, 90, 0], f"the saved file has page 2 turned: {turned}")

    q.call("ui.key", {"key": "Z", "modifiers": ["ctrl"]})
    wait_until("Ctrl+Z undoes again", 20, lambda: notice(q) == "Undid Rotate page")
    straight = saved(q, pdf)
    check(straight == [0, 0, 0], f"after undo the saved file has no page turned: {straight}")


def main():
    return qw.one_document("three.pdf", qw.three_pages_pdf(),
                           lambda q, window, out_dir: steps(q, window.path("three.pdf"), out_dir), tools=("qpdf",))


if __name__ == "__main__":
    sys.exit(main())
