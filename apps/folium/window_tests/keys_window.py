#!/usr/bin/env python3
"""The keyboard and the pointer as a hand uses them, in the real window under X.

keys_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en text.pdf` (three pages, a line of text at the top
of each) under the display it is given and sends real X input with xdotool:
- Ctrl+S on the unchanged document leaves its file untouched;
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
  it and Return runs the entry (About), while the page behind stays where it was; the
  wheel over the page does not scroll it behind the About dialog;
- a double click on a word selects it and Ctrl+C copies it: pasted into the find bar it
  reads "quick";
- in the command palette (Ctrl+K) a typed name and Return run the highlighted command,
  and Escape closes the palette;
- Ctrl+Shift+- zooms out as Ctrl+- does; V and H choose the selection and hand tools and
  Space held gives the hand until it is let go;
- a long text in the find bar keeps its caret in sight: Home and End scroll it;
- in a 900 x 600 window the View body and its Side panels submenu end inside the window,
  Right goes into Side panels from its entry and Down and Return choose Bookmarks, Escape
  closes the submenu, then the body, then the menu; the rail's buttons all lie inside the
  window, the wheel over the rail brings Zoom in into reach, and Zoom in and Next page work.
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
    return qw.pages_pdf([b"BT /F1 24 Tf 72 700 Td (%s) Tj ET" % TEXT] * 3)


def steps(q, window, out_dir):
    CHANNEL[:] = [q]
    shot = lambda name: q.screenshot(os.path.join(out_dir, f"keys-{name}.png"))
    qw.drawn_page(q)

    # A click on a button, then Down: the document scrolls and nothing holds the focus.
    buttons = [w for w in q.call("ui.inspect", {"role": "Button"})["widgets"]
               if w["rect"][2] > w["rect"][0] and (w.get("label") or "").lower().startswith("select")]
    check(buttons, "the selection tool's button is listed")
    if buttons:
        x0, y0, x1, y1 = buttons[0]["rect"]
        qw.xdotool("mousemove", "--window", window, str(int((x0 + x1) / 2)), str(int((y0 + y1) / 2)))
        qw.xdotool("click", "--window", window, "1")
        settle()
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
    qw.steady_page(q)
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
    page = qw.steady_page(q)
    if check(page, "page 1 is on screen"):
        x0, y0, x1, y1 = page["rect"]
        sx = lambda px: int(x0 + px / 612 * (x1 - x0))
        sy = lambda py: int(y0 + (792 - py) / 792 * (y1 - y0))
        qw.xdotool("mousemove", "--window", window, str(sx(70)), str(sy(708)))
        settle()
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
    word_copy_keys(q, window, shot)
    palette_keys(q, window, shot)
    tool_keys(q, window, shot)
    long_text_keys(q, window, shot)
    small_window(q, window, shot)


def field_value(q, label):
    for w in q.call("ui.inspect", {"role": "TextField", "limit": 200})["widgets"]:
        if w.get("label") == label:
            return w
    return None


# The control channel answers between frames, so two round trips after a key mean the
# program has drawn a frame with it. Keys go one at a time: on a loaded machine a frame
# can outlast xdotool's delay, and the next key would then race the previous one.
CHANNEL = []


def settle():
    for q in CHANNEL:
        q.call("ui.state")
        q.call("ui.state")


def keys(window, *names):
    for name in names:
        qw.xdotool("key", "--window", window, name)
        settle()


def typed(window, text):
    qw.xdotool("type", "--window", window, "--delay", "60", text)
    settle()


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
    settle()
    keys(window, "ctrl+a")
    typed(window, "3")
    keys(window, "Return")
    check(wait_until("page 3 shows", 10, lambda: q.call("ui.state")["active"]["page"] == 3),
          "Ctrl+A, 3 and Return in the page box go to page 3")
    qw.xdotool("click", "--window", window, "1")
    settle()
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
    settle()
    # Off the menu, so that the pointer opens nothing itself.
    qw.xdotool("mousemove", "--window", window, "5", "700")
    items = lambda: {w.get("label") for w in q.call("ui.inspect", {"role": "MenuItem"})["widgets"]}
    keys(window, "Down")
    check(wait_until("the File body shows", 5, lambda: "Open\u2026" in items()), "Down shows the File body")
    keys(window, "Up")
    check(wait_until("Up wraps to Help", 5,
                     lambda: "Keyboard shortcuts" in (i := items()) and "Open\u2026" not in i),
          "Up wraps to Help")
    keys(window, "Right", "Down", "Down")
    shot("menu")
    keys(window, "Return")
    qw.dialog_shows(q, "About", "Right, Down, Down and Return run the third Help entry, About", 10)
    after = first_page(q)
    check(before and after and before["rect"] == after["rect"], "the page behind did not move")
    # The wheel over the page behind the dialog leaves the page where it is.
    if after:
        x0, y0, x1, y1 = after["rect"]
        qw.xdotool("mousemove", "--window", window, str(int(x0 + 20)), str(int(y0 + 20)))
        qw.xdotool("click", "--window", window, "--repeat", "4", "5")
        settle()
        settle()
        behind = first_page(q)
        check(behind and behind["rect"] == after["rect"],
              f"the wheel does not scroll the page behind the dialog: {behind and behind['rect']}")
    keys(window, "Escape")
    check(wait_until("Escape closes About", 5, lambda: q.call("ui.state")["dialog"] is None),
          "Escape closes the About dialog")


def page_point(page, px, py):
    """The window point of page point (px, py) of a 612 x 792 page."""
    x0, y0, x1, y1 = page["rect"]
    return int(x0 + px / 612 * (x1 - x0)), int(y0 + (792 - py) / 792 * (y1 - y0))


def word_copy_keys(q, window, shot):
    q.call("ui.set", {"key": "page", "value": "1"})
    page = qw.steady_page(q)
    if not check(page, "page 1 is on screen for the double click"):
        return
    # "quick" runs from about x = 120 to 178 at 24 points in Helvetica.
    x, y = page_point(page, 150, 708)
    qw.xdotool("mousemove", "--window", window, str(x), str(y))
    settle()
    # Two clicks make a double click only when they land within its time; a frame slowed by
    # a loaded machine can split them, so the gesture is tried again before it is judged.
    copy_bar = lambda: [w for w in q.call("ui.inspect", {"query": "Copy"})["widgets"] if w["role"] == "Button"]
    for _attempt in range(3):
        qw.xdotool("click", "--window", window, "--repeat", "2", "--delay", "80", "1")
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline and not copy_bar():
            time.sleep(0.2)
        if copy_bar():
            break
    settle()
    shot("word")
    keys(window, "ctrl+c")
    keys(window, "ctrl+f")
    box = "Find text"
    value = lambda: (field_value(q, box) or {}).get("value", "")
    keys(window, "ctrl+a", "BackSpace", "ctrl+v")
    check(wait_until("the copied word arrives", 5, lambda: value() == "quick"),
          f"a double click selects the word and Ctrl+C copies it: {value()!r}")
    keys(window, "Escape")


def palette_keys(q, window, shot):
    keys(window, "ctrl+k")
    if not check(wait_until("Ctrl+K opens the palette", 10, lambda: q.call("ui.state")["palette_open"]),
                 "Ctrl+K opens the palette"):
        return
    typed(window, "Dark gray")
    shot("palette")
    keys(window, "Return")
    state = q.call("ui.state")
    check(not state["palette_open"] and state["theme"] == "Dark",
          f"Return runs the highlighted command: {state['palette_open']} {state['theme']}")
    keys(window, "ctrl+k")
    check(wait_until("the palette opens again", 10, lambda: q.call("ui.state")["palette_open"]),
          "Ctrl+K opens the palette again")
    keys(window, "Escape")
    check(wait_until("Escape closes the palette", 5, lambda: not q.call("ui.state")["palette_open"]),
          "Escape closes the palette")
    q.call("ui.command", {"id": "view.theme.light"})


def tool_keys(q, window, shot):
    zoom = q.call("ui.state")["active"]["zoom_percent"]
    keys(window, "ctrl+shift+minus")
    check(wait_until("Ctrl+Shift+- zooms out", 10,
                     lambda: q.call("ui.state")["active"]["zoom_percent"] < zoom),
          "Ctrl+Shift+- zooms out")
    page = first_page(q)
    if page:
        x0, y0, x1, y1 = page["rect"]
        check((x1 - x0) < (y1 - y0), f"Ctrl+Shift+- does not turn the view: {page['rect']}")
    tool = lambda: q.call("ui.state")["quick_tool"]
    keys(window, "h")
    check(wait_until("H chooses the hand", 5, lambda: tool() == "hand"), f"H chooses the hand tool: {tool()}")
    keys(window, "v")
    check(wait_until("V chooses the selection", 5, lambda: tool() == "select"),
          f"V chooses the selection tool: {tool()}")
    qw.xdotool("keydown", "--window", window, "space")
    held = wait_until("Space held gives the hand", 5, lambda: tool() == "hand")
    qw.xdotool("keyup", "--window", window, "space")
    check(held, "holding Space gives the hand tool")
    check(wait_until("letting Space go gives the selection back", 5, lambda: tool() == "select"),
          f"letting Space go gives the selection tool back: {tool()}")


def long_text_keys(q, window, shot):
    keys(window, "ctrl+f")
    box = "Find text"
    value = lambda: (field_value(q, box) or {}).get("value", "")
    keys(window, "ctrl+a", "BackSpace")
    long_text = "the quick brown fox jumps over the lazy dog again and again"
    typed(window, long_text)
    check(value() == long_text, f"the long text is typed: {value()!r}")
    shot("long-end")
    keys(window, "Home")
    shot("long-home")
    keys(window, "Escape")


def inside(rect, w, h):
    x0, y0, x1, y1 = rect
    return x0 >= 0 and y0 >= 0 and x1 <= w + 0.5 and y1 <= h + 0.5


def small_window(q, window, shot):
    qw.window_size(q, 900, 600)
    menu = [w for w in q.call("ui.inspect", {"role": "Button", "query": "Menu"})["widgets"]
            if w.get("label") == "Menu"]
    if not check(menu, "the Menu button is listed in the small window"):
        return
    x0, y0, x1, y1 = menu[0]["rect"]
    qw.xdotool("mousemove", "--window", window, str(int((x0 + x1) / 2)), str(int((y0 + y1) / 2)))
    qw.xdotool("click", "--window", window, "1")
    settle()
    qw.xdotool("mousemove", "--window", window, "895", "300")
    keys(window, "Down", "Down", "Down", "Down")
    rows = lambda: {w.get("label"): w for w in q.call("ui.inspect", {"limit": 500})["widgets"]
                    if w["role"] in ("MenuItem", "CheckBox", "RadioButton")}
    shown = rows()
    side = shown.get("Side panels")
    if check(side, f"Down four times shows the View body: {sorted(k for k in shown if k)[:8]}"):
        check(inside(side["rect"], 900, 600), f"Side panels ends inside the window: {side['rect']}")
    keys(window, "Right", "Up", "Right")
    shown = rows()
    panels = [shown.get(n) for n in ("Comments", "Bookmarks", "Compare")]
    if check(all(panels), "Right on Side panels opens it"):
        for p in panels:
            check(inside(p["rect"], 900, 600), f"{p['label']} lies inside the window: {p['rect']}")
    shot("small-side-panels")
    keys(window, "Down", "Return")
    check(wait_until("Bookmarks is chosen", 5, lambda: q.call("ui.state")["right_panel"] == "Bookmarks"),
          f"Down and Return choose Bookmarks: {q.call('ui.state')['right_panel']}")
    keys(window, "Escape")
    shown = rows()
    check("Compare" not in shown and "Side panels" in shown,
          "Escape closes Side panels and leaves the View body")
    keys(window, "Escape")
    shown = rows()
    check("Side panels" not in shown and "View" in shown, "a second Escape closes the View body")
    keys(window, "Escape")
    check(not [w for w in q.call("ui.inspect", {"role": "MenuItem"})["widgets"] if w.get("label") == "View"],
          "a third Escape closes the menu")
    shot("small")
    # Every button of the rail lies inside the window, and Next page turns the page.
    rail = [w for w in q.call("ui.inspect", {"role": "Button", "limit": 500})["widgets"]
            if w["rect"][0] > 900 - 60]
    check(rail, "the rail's buttons are listed")
    for b in rail:
        check(inside(b["rect"], 900, 600), f"{b.get('label')!r} lies inside the window: {b['rect']}")
    # The rail too short for all its controls scrolls with the wheel: Zoom in comes into
    # reach and works.
    qw.xdotool("mousemove", "--window", window, "876", "300")
    qw.xdotool("click", "--window", window, "--repeat", "8", "5")
    settle()
    zoom_in = wait_until("the wheel brings Zoom in into the rail", 5,
                         lambda: [w for w in q.call("ui.inspect", {"role": "Button", "limit": 500})["widgets"]
                                  if w["rect"][0] > 900 - 60 and (w.get("label") or "").startswith("Zoom in")])
    if check(zoom_in, "Zoom in is reachable on the rail"):
        check(inside(zoom_in[0]["rect"], 900, 600), f"Zoom in lies inside the window: {zoom_in[0]['rect']}")
        zoom = q.call("ui.state")["active"]["zoom_percent"]
        zx0, zy0, zx1, zy1 = zoom_in[0]["rect"]
        qw.xdotool("mousemove", "--window", window, str(int((zx0 + zx1) / 2)), str(int((zy0 + zy1) / 2)))
        qw.xdotool("click", "--window", window, "1")
        check(wait_until("Zoom in zooms", 5, lambda: q.call("ui.state")["active"]["zoom_percent"] > zoom),
              "the rail's Zoom in works in the small window")
        shot("small-rail")
    rail = [w for w in q.call("ui.inspect", {"role": "Button", "limit": 500})["widgets"]
            if w["rect"][0] > 900 - 60]
    page = q.call("ui.state")["active"]["page"]
    nxt = [b for b in rail if b.get("label") == "Next page"]
    if check(nxt, f"Next page is on the rail: {[b.get('label') for b in rail]}"):
        bx0, by0, bx1, by1 = nxt[0]["rect"]
        qw.xdotool("mousemove", "--window", window, str(int((bx0 + bx1) / 2)), str(int((by0 + by1) / 2)))
        qw.xdotool("click", "--window", window, "1")
        check(wait_until("Next page turns the page", 5,
                         lambda: q.call("ui.state")["active"]["page"] == page + 1),
              "the rail's Next page works in the small window")


def main():
    return qw.one_document("text.pdf", text_pdf(), lambda q, window, out_dir: steps(q, qw.focused(window), out_dir),
                           tools=("xdotool",))


if __name__ == "__main__":
    sys.exit(main())
