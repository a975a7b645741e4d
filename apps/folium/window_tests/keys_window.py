#!/usr/bin/env python3
"""The keyboard and the pointer as a hand uses them, in the real window under X.

keys_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en text.pdf` (three pages, a line of text at the top
of each) under the display it is given and sends real X input with xdotool:
- a click on a button leaves no keyboard focus behind: Down then scrolls the document,
  and no widget reports the focus;
- a tap of Space pages down;
- Ctrl+Shift+= (Ctrl++ on a US keyboard) zooms in and does not turn the view;
- a drag across the text whose whole path is sent at once selects it: the selection's bar
  offers Copy;
- in the find bar (Ctrl+F) the editing keys work on a caret: Home, Shift+End selecting
  and typing over the selection, Left, Ctrl+A and Ctrl+X, and Ctrl+V pasting back through
  the X clipboard;
- in the page box Ctrl+A and a typed number, or End, BackSpace and a digit, then Return go
  to that page;
- in the open Menu, Down and Up walk the titles, Right goes into a body, Down moves along
  it and Return runs the entry (About), while the page behind stays where it was.
Screenshots are kept in OUT_DIR as keys-*.png. Exits 0 when every check holds, 77 without
xdotool.
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402

check, first_page, wait_until = qw.check, qw.first_page, qw.wait_until
TEXT = b"The quick brown fox jumps over the lazy dog"


def text_pdf():
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>",
               b"<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>"]
    for i in range(3):
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents %d 0 R "
                       b"/Resources << /Font << /F1 9 0 R >> >> >>" % (6 + i))
    for i in range(3):
        content = b"BT /F1 24 Tf 72 700 Td (%s) Tj ET" % TEXT
        objects.append(qw.stream(content))
    objects.append(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    return qw.pdf_file(objects)


def steps(q, window, out_dir):
    shot = lambda name: q.screenshot(os.path.join(out_dir, f"keys-{name}.png"))
    wait_until("the first page is drawn", 30, lambda: first_page(q))
    time.sleep(1.0)

    # A click on a button, then Down: the document scrolls and nothing holds the focus.
    buttons = [w for w in q.call("ui.inspect", {"role": "Button"})["widgets"]
               if w["rect"][2] > w["rect"][0] and (w.get("label") or "").lower().startswith("select")]
    check(buttons, "the selection tool's button is listed")
    if buttons:
        x0, y0, x1, y1 = buttons[0]["rect"]
        qw.xdotool("mousemove", "--window", window, str(int((x0 + x1) / 2)), str(int((y0 + y1) / 2)))
        qw.xdotool("click", "--window", window, "1")
        time.sleep(0.5)
    focused = q.call("ui.inspect", {"focused": True})["count"]
    check(focused == 0, f"after a click on a button no widget holds the focus: {focused}")
    before = first_page(q)
    qw.xdotool("key", "--window", window, "Down")
    moved = wait_until("Down scrolls the document after the click", 10,
                       lambda: (p := first_page(q)) and p["rect"][1] < before["rect"][1] - 20 and p)
    shot("down")

    # A tap of Space pages down.
    if moved:
        qw.xdotool("key", "--window", window, "space")
        wait_until("Space pages down", 10,
                   lambda: (p := first_page(q)) and (p["page"] != moved["page"] or
                                                      p["rect"][1] < moved["rect"][1] - 200))
        shot("space")

    # Ctrl+Shift+= zooms in without turning the view.
    q.call("ui.set", {"key": "page", "value": "1"})
    time.sleep(0.5)
    zoom = q.call("ui.state")["active"]["zoom_percent"]
    qw.xdotool("key", "--window", window, "ctrl+shift+equal")
    zoomed = wait_until("Ctrl+Shift+= zooms in", 10,
                        lambda: q.call("ui.state")["active"]["zoom_percent"] > zoom)
    page = first_page(q)
    if page:
        x0, y0, x1, y1 = page["rect"]
        check((x1 - x0) < (y1 - y0), f"the view is not turned: {page['rect']}")
    shot("zoomed")
    if zoomed:
        qw.xdotool("key", "--window", window, "ctrl+minus")
        wait_until("Ctrl+- zooms back", 10, lambda: q.call("ui.state")["active"]["zoom_percent"] <= zoom)

    # A drag across the line whose whole path arrives at once selects the text.
    q.call("ui.set", {"key": "page", "value": "1"})
    time.sleep(1.0)
    page = first_page(q)
    if check(page, "page 1 is on screen"):
        x0, y0, x1, y1 = page["rect"]
        sx = lambda px: int(x0 + px / 612 * (x1 - x0))
        sy = lambda py: int(y0 + (792 - py) / 792 * (y1 - y0))
        qw.xdotool("mousemove", "--window", window, str(sx(70)), str(sy(708)))
        time.sleep(0.3)
        qw.xdotool("mousedown", "--window", window, "1", "mousemove", "--window", window,
                str(sx(400)), str(sy(708)), "mouseup", "--window", window, "1")
        copy = wait_until("the dragged text is selected", 10,
                          lambda: [w for w in q.call("ui.inspect", {"query": "Copy"})["widgets"]
                                   if w["role"] == "Button"])
        check(copy, "the selection's bar offers Copy after a fast drag")
        shot("selected")
        qw.xdotool("click", "--window", window, "1")

    find_bar_keys(q, window, shot)
    page_box_keys(q, window, shot)
    menu_keys(q, window, shot)


def field_value(q, label):
    for w in q.call("ui.inspect", {"role": "TextField", "limit": 200})["widgets"]:
        if w.get("label") == label:
            return w
    return None


def keys(window, *names):
    qw.xdotool("key", "--window", window, "--delay", "60", *names)
    time.sleep(0.4)


def typed(window, text):
    qw.xdotool("type", "--window", window, "--delay", "60", text)
    time.sleep(0.4)


def find_bar_keys(q, window, shot):
    keys(window, "ctrl+f")
    box = "Find text"
    if not check(wait_until("the find bar opens", 10, lambda: (w := field_value(q, box)) and w.get("focused")),
                 "Ctrl+F opens the find bar with the keyboard in its box"):
        return
    value = lambda: (field_value(q, box) or {}).get("value", "")
    typed(window, "brown fox")
    check(value() == "brown fox", f"typing fills the box: {value()!r}")
    keys(window, "Home", "shift+End")
    typed(window, "lazy")
    check(value() == "lazy", f"Home, Shift+End and typing replace the text: {value()!r}")
    keys(window, "Home")
    typed(window, "the ")
    keys(window, "End", "Left", "Left", "Left", "Left")
    typed(window, "very ")
    check(value() == "the very lazy", f"Home and Left put the typing at the caret: {value()!r}")
    shot("find-edit")
    keys(window, "ctrl+a", "ctrl+x")
    check(value() == "", f"Ctrl+A and Ctrl+X cut the whole text: {value()!r}")
    keys(window, "ctrl+v")
    check(wait_until("the paste arrives", 5, lambda: value() == "the very lazy"),
          f"Ctrl+V pastes it back through the clipboard: {value()!r}")
    keys(window, "Escape")


def page_box_keys(q, window, shot):
    label = "Current page \u2014 type a page number or label (such as iv) and press Enter"
    w = field_value(q, label)
    if not check(w, "the page box is listed"):
        return
    x0, y0, x1, y1 = w["rect"]
    qw.xdotool("mousemove", "--window", window, str(int((x0 + x1) / 2)), str(int((y0 + y1) / 2)))
    qw.xdotool("click", "--window", window, "1")
    time.sleep(0.4)
    keys(window, "ctrl+a")
    typed(window, "3")
    keys(window, "Return")
    check(wait_until("page 3 shows", 10, lambda: q.call("ui.state")["active"]["page"] == 3),
          "Ctrl+A, 3 and Return in the page box go to page 3")
    qw.xdotool("click", "--window", window, "1")
    time.sleep(0.4)
    keys(window, "End", "BackSpace")
    typed(window, "2")
    shot("page-box")
    keys(window, "Return")
    check(wait_until("page 2 shows", 10, lambda: q.call("ui.state")["active"]["page"] == 2),
          "End, BackSpace, 2 and Return go to page 2")


def menu_keys(q, window, shot):
    menu = [w for w in q.call("ui.inspect", {"role": "Button", "query": "Menu"})["widgets"]
            if w.get("label") == "Menu"]
    if not check(menu, "the Menu button is listed"):
        return
    before = first_page(q)
    x0, y0, x1, y1 = menu[0]["rect"]
    qw.xdotool("mousemove", "--window", window, str(int((x0 + x1) / 2)), str(int((y0 + y1) / 2)))
    qw.xdotool("click", "--window", window, "1")
    time.sleep(0.5)
    # Off the menu, so that the pointer opens nothing itself.
    qw.xdotool("mousemove", "--window", window, "5", "700")
    items = lambda: {w.get("label") for w in q.call("ui.inspect", {"role": "MenuItem"})["widgets"]}
    keys(window, "Down")
    check("Open\u2026" in items(), "Down shows the File body")
    keys(window, "Up")
    check("Keyboard shortcuts" in items() and "Open\u2026" not in items(), "Up wraps to Help")
    keys(window, "Right", "Down")
    shot("menu")
    keys(window, "Return")
    check(wait_until("About opens", 10, lambda: q.call("ui.state")["dialog"] == "About"),
          "Right, Down and Return run the second Help entry, About")
    after = first_page(q)
    check(before and after and before["rect"] == after["rect"], "the page behind did not move")
    keys(window, "Escape")


def main():
    if qw.missing("xdotool"):
        return 77
    quire, out_dir = qw.arguments()

    body = qw.when_open("text.pdf", lambda q, window: steps(q, qw.focused(window), out_dir))
    window = qw.session(quire, {"text.pdf": text_pdf()}, body)
    return qw.outcome(window.work)


if __name__ == "__main__":
    sys.exit(main())
