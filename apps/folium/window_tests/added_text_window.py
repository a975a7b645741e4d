#!/usr/bin/env python3
"""Adding a text box to a page in the real window, with the real pointer and keyboard.

added_text_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en page.pdf`, runs "edit.text" (the add-text tool),
clicks the page at user point (100, 700): the "Type text" editor opens there with "Done
adding text" and "Discard this text (Esc)". "Hello there" is typed on the keyboard and "Done
adding text" pressed: the box becomes one undo step. The box is then dragged 100 points right
and 200 down with the real pointer (one more undo step), and Ctrl+S writes the file; qpdf
checks it and shows one item (FLMark /Added, FLAdded text) whose box starts near x 200, and
pdftotext reads "Hello there" in the lower part of the page. Screenshots: OUT_DIR/added-text.png
(typing), added-text-done.png and added-text-moved.png. Exits 0 when every check holds, 77
without qpdf, pdftotext or xdotool. Then a double click on the box opens its text again, Escape
discards that, and Delete removes the selected item as one more undo step; saved again, the
page no longer shows the text.
"""

import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402


def in_front(q):
    return next((d for d in q.call("ui.state")["documents"] if d.get("active")), {})




def added_items(path):
    """The dictionaries of the added items' streams of `path`, as `qpdf --json=2` shows them."""
    shown = qw.qpdf("--json=2", "--json-key=qpdf", path)
    check(shown.returncode == 0, f"qpdf --json reads {path}: {shown.stderr}")
    objects = json.loads(shown.stdout)["qpdf"][1] if shown.stdout else {}
    dicts = [o["stream"]["dict"] for o in objects.values() if isinstance(o.get("stream"), dict)]
    return [d for d in dicts if d.get("/FLMark") == "/Added"]


def run(q, window, out_dir):
    if not qw.wait_documents(q, "page.pdf is open"):
        q.call("ui.quit")
        return
    page = qw.drawn_page(q)
    if not page:
        q.call("ui.quit")
        return
    x_win = qw.x_window(window.program)
    q.call("ui.command", {"id": "edit.text"})
    check(wait_until("the add-text tool", 10, lambda: q.call("ui.state")["quick_tool"] == "add-text"),
          "\"edit.text\" chooses the add-text tool")
    sx, sy = qw.page_mapper(page)
    qw.press_at(x_win, sx(100), sy(700))
    editor = wait_until("the editor opens", 10, lambda: qw.widget(q, "TextField", "Type text"))
    if not check(editor is not None, "a click on the page opens the \"Type text\" editor"):
        q.call("ui.quit")
        return
    check(qw.widget(q, "Button", "Done adding text") is not None and
          qw.widget(q, "Button", "Discard this text (Esc)") is not None,
          "the editor offers Done and Discard")
    check(wait_until("the editor takes the keyboard", 10,
                     lambda: qw.keyboard_in(q, "Type text")),
          "the new box takes the keyboard")
    qw.xdotool("type", "--window", x_win, "--delay", "60", "Hello there")
    check(wait_until("the text shows", 10,
                     lambda: (w := qw.widget(q, "TextField", "Type text")) and w.get("value") == "Hello there"),
          "the typed text is in the box")
    q.screenshot(os.path.join(out_dir, "added-text.png"))
    steps = qw.undo_steps(q)
    qw.click_widget(q, window, "Button", "Done adding text")
    check(wait_until("the box is added", 20, lambda: qw.undo_steps(q) > steps and in_front(q).get("dirty")),
          "\"Done adding text\" adds the box as one undo step")
    check(wait_until("the editor closes", 10, lambda: qw.widget(q, "TextField", "Type text") is None),
          "the editor closes")
    qw.rendered_shot(q, out_dir, "added-text-done.png")

    # The box, 200 points wide from x 100 with its top at y 700, is dragged by its middle.
    page = qw.first_page(q) or page
    sx, sy = qw.page_mapper(page)
    start = (sx(150), sy(695))
    end = (sx(250), sy(495))
    steps = qw.undo_steps(q)
    qw.drag(q, x_win, start, end)
    check(wait_until("the box moves", 20, lambda: qw.undo_steps(q) > steps),
          "dragging the box is one more undo step")
    qw.rendered_shot(q, out_dir, "added-text-moved.png")

    path = window.path("page.pdf")
    if qw.ctrl_s(q, x_win, path):
        qw.qpdf_checked(path)
        items = added_items(path)
        check(len(items) == 1, f"one added item: {items!r}")
        props = items[0].get("/FLAdded", {}) if items else {}
        check(props.get("/Kind") == "/Text", f"the item is a text box: {props!r}")
        rect = props.get("/Rect") or []
        check(len(rect) == 4 and abs(rect[0] - 200) < 8 and abs(rect[3] - 500) < 8,
              f"the box was moved to about (200, 500): {rect!r}")
        text = subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, text=True)
        check(text.returncode == 0 and "Hello there" in text.stdout,
              f"pdftotext reads the text: {text.stdout!r}")
        lower = subprocess.run(["pdftotext", "-y", "250", "-H", "150", "-x", "0", "-W", "612",
                                path, "-"], capture_output=True, text=True)
        check("Hello there" in lower.stdout, f"the text sits lower on the page: {lower.stdout!r}")

    # A double click retypes the box; Escape discards the retyping; Delete removes the item.
    page = qw.first_page(q) or page
    sx, sy = qw.page_mapper(page)
    qw.xdotool("mousemove", "--window", x_win, str(sx(300)), str(sy(493)))
    qw.frames(q)
    qw.xdotool("click", "--window", x_win, "--repeat", "2", "--delay", "80", "1")
    check(wait_until("the box is retyped", 10,
                     lambda: (w := qw.widget(q, "TextField", "Type text")) and w.get("value") == "Hello there"),
          "a double click opens the box's text for retyping")
    steps = qw.undo_steps(q)
    qw.xdotool("key", "--window", x_win, "Escape")
    check(wait_until("the retyping is discarded", 10, lambda: qw.widget(q, "TextField", "Type text") is None),
          "Escape discards the retyping")
    check(qw.undo_steps(q) == steps, "discarding changes nothing")
    qw.frames(q)
    qw.xdotool("key", "--window", x_win, "Delete")
    check(wait_until("the item is deleted", 10, lambda: qw.undo_steps(q) > steps and in_front(q).get("dirty")),
          "Delete removes the selected item as one undo step")
    if qw.ctrl_s(q, x_win, path):
        qw.qpdf_checked(path)
        text = subprocess.run(["pdftotext", path, "-"], capture_output=True, text=True)
        check(text.returncode == 0 and "Hello there" not in text.stdout,
              f"the saved page no longer shows the text: {text.stdout!r}")
    q.call("ui.quit")


def main():
    return qw.documents_in_turn(qw.Whole({"page.pdf": qw.one_page_pdf()}, run, prefix="quire-added-text-"),
                                tools=("qpdf", "pdftotext", "xdotool"))


if __name__ == "__main__":
    sys.exit(main())
