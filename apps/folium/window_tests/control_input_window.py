#!/usr/bin/env python3
"""The real window's widgets driven over the control channel, as a person drives them.

control_input_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en one.pdf two.pdf`, lists the widgets with
ui.inspect, switches tabs by clicking the other tab's label and a tab's point, opens the
command palette with Ctrl+K, types a command's name and runs it with Enter, drags the
pointer across the page, focuses a widget by label and checks every answer and what the
window shows, keeping screenshots in OUT_DIR (control-input-*.png). Exits 0 when every
check holds.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_control import ControlError  # noqa: E402

check = qw.check


def inside(rect, window):
    x0, y0, x1, y1 = rect
    return 0 <= x0 < x1 <= window["width"] + 0.5 and 0 <= y0 < y1 <= window["height"] + 0.5


def active_name(quire):
    state = quire.call("ui.state")
    for document in state["documents"]:
        if document["active"]:
            return document["name"]
    return None


def fails_with(quire, method, params, message):
    try:
        quire.call(method, params)
        check(False, f"{method} {params} fails")
    except ControlError as e:
        check(e.code == -32000 and e.message == message, f"{method} {params}: {e.message}")


def run(quire, program, out_dir):
    shot = lambda name: quire.screenshot(os.path.join(out_dir, f"control-input-{name}.png"))
    if not qw.wait_documents(quire, "both documents are open", count=2):
        return
    window = quire.call("ui.state")["window"]

    # The buttons lie inside the window; the root is never listed.
    buttons = quire.call("ui.inspect", {"role": "button"})
    check(buttons["count"] > 5, f"buttons are listed: {buttons['count']}")
    for widget in buttons["widgets"]:
        check(widget["role"] == "Button", f"{widget} is a button")
        if widget["rect"][2] > widget["rect"][0]:
            check(inside(widget["rect"], window), f"{widget.get('label')} lies in the window")
    check(all(w["depth"] > 0 for w in quire.call("ui.inspect")["widgets"]), "no root listed")

    # Tabs by label and by point.
    tabs = [w for w in quire.call("ui.inspect", {"role": "Tab"})["widgets"]
            if w.get("label") in ("one.pdf", "two.pdf")]
    check(len(tabs) == 2, f"two document tabs: {tabs}")
    first = active_name(quire)
    other = "one.pdf" if first == "two.pdf" else "two.pdf"
    clicked = quire.call("ui.click", {"label": other})
    check(clicked["label"] == other, f"the click names {other}: {clicked}")
    check(active_name(quire) == other, f"clicking the {other} tab makes it active")
    shot("other-tab")
    tab = next(t for t in tabs if t["label"] == first)
    x0, y0, x1, y1 = tab["rect"]
    check(quire.call("ui.click", {"x": (x0 + x1) / 2, "y": (y0 + y1) / 2}) ==
          {"clicked": [(x0 + x1) / 2, (y0 + y1) / 2]}, "a point click answers its point")
    check(active_name(quire) == first, f"clicking at the {first} tab's point makes it active")

    # The main menu opens by its label and lists its items.
    check(quire.call("ui.click", {"label": "Menu"})["label"] == "Menu", "ui.click Menu")
    items = [w.get("label") for w in quire.call("ui.inspect", {"role": "MenuItem"})["widgets"]]
    check(items[:5] == ["File", "Edit", "Pages", "View", "Help"], f"the menu lists {items}")
    shot("menu")
    quire.call("ui.click", {"label": "Menu"})
    check(quire.call("ui.inspect", {"role": "MenuItem"})["count"] == 0, "a second click closes the menu")

    # Ctrl+K opens the palette; the typed name and Enter run the command.
    check(quire.call("ui.key", {"key": "K", "modifiers": ["ctrl"]}) == {"key": "K"}, "ui.key K")
    check(quire.call("ui.state")["palette_open"] is True, "Ctrl+K opens the palette")
    check(quire.call("ui.type", {"text": "Dark gray"}) == {"typed": True}, "ui.type")
    shot("palette")
    search = quire.call("ui.inspect", {"role": "TextField", "focused": True})
    check(search["count"] == 1 and search["widgets"][0].get("value") == "Dark gray",
          f"the palette's field holds the typed text: {search}")
    check(quire.call("ui.key", {"key": "Enter"}) == {"key": "Enter"}, "ui.key Enter")
    state = quire.call("ui.state")
    check(state["palette_open"] is False and state["theme"] == "Dark",
          f"Enter ran the dark theme: {state['palette_open']} {state['theme']}")
    shot("dark")

    # With the hand tool (its button found by its tip), a drag scrolls the page.
    hand = quire.call("ui.inspect", {"query": "hand", "role": "Button"})
    check(hand["count"] >= 1, f"the hand tool's button is listed: {hand}")
    if hand["count"] >= 1:
        quire.call("ui.click", {"id": hand["widgets"][0]["id"]})
    before = quire.call("ui.state")["active"]["pages_on_screen"][0]["rect"]
    cx, cy = window["width"] / 2, window["height"] / 2
    dragged = quire.call("ui.drag", {"from": [cx, cy], "to": [cx, cy - 150], "steps": 5})
    check(dragged == {"dragged": [[cx, cy], [cx, cy - 150]]}, f"ui.drag answers {dragged}")
    after = quire.call("ui.state")["active"]["pages_on_screen"][0]["rect"]
    check(abs((before[1] - after[1]) - 150) < 2, f"the drag scrolled the page 150 points: {before} -> {after}")
    shot("dragged")

    # The focus by label, then the focused widget reports it.
    quire.call("ui.key", {"key": "K", "modifiers": ["ctrl"]})
    field = quire.call("ui.inspect", {"role": "TextField", "focused": True})["widgets"]
    check(len(field) == 1, f"the palette's field has the focus: {field}")
    quire.call("ui.key", {"key": "Escape"})
    check(quire.call("ui.state")["palette_open"] is False, "Escape closes the palette")

    fails_with(quire, "ui.click", {"id": "-42"}, "ui.click: id must be a widget id from ui.inspect")
    fails_with(quire, "ui.key", {"key": "Enter", "modifiers": ["meta"]},
               'ui.key: unknown modifier "meta" (command, shift, alt, ctrl)')
    fails_with(quire, "ui.move", {"x": 1e39, "y": 1}, "ui.move: x must be a finite coordinate in points")
    check(quire.call("ui.move", {"x": 10, "y": 10}) == {"moved": [10.0, 10.0]}, "ui.move")
    shot("final")
    check(quire.call("ui.quit") == {"needs_confirmation": False, "quitting": True}, "ui.quit")
    try:
        check(program.wait(30) == 0, "the program ends with 0")
    except Exception:
        check(False, "the window closes after ui.quit")


def main():
    quire, out_dir = qw.arguments()
    page = qw.box_pdf()
    window = qw.session(quire, {"one.pdf": page, "two.pdf": page},
                        lambda client, window: run(client, window.program, out_dir), private_token=True)
    return qw.outcome(window.work)


if __name__ == "__main__":
    sys.exit(main())
