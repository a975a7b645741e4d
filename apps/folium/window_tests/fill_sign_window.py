#!/usr/bin/env python3
"""The saved Fill & Sign signature and initials made in the signature pad of the real window.

fill_sign_window.py QUIRE OUT_DIR

Starts quire on box.pdf with the Fill & Sign tools shown and the user named "Ada Lovelace".
"sign.fill.signature" opens the pad headed "Create signature" on the Type tab holding the
user's name; the name is typed again and Apply closes the pad: the tool panel and the quick
bar's Fill & Sign menu show the entry "Use signature". "sign.fill.initials.change" opens
"Create initials" with "AL"; on the Draw tab two strokes are dragged and applied. After quitting,
the settings file (0600 in a private folder) holds "signature_text" "Ada Lovelace" and
"initials" as {"Drawn": …}. A second start shows both entries again, and
"sign.fill.signature.remove" turns the signature's into "Add signature". Screenshots
fill-sign-pad.png, fill-sign-draw.png, fill-sign-entries.png and fill-sign-restarted.png go to
OUT_DIR. Exits 0 when
every check holds.
"""

import json
import os
import stat
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until, widget  # noqa: E402


def all_widgets(q, label, role=None):
    return [w for w in q.call("ui.inspect", {"query": label, "limit": 500})["widgets"]
            if w.get("label") == label and (role is None or w["role"] == role)]


def pad_widget(q, role, label):
    """The widget of the open pad: below and right of its heading's left edge."""
    heading = next((w for w in q.call("ui.inspect", {"limit": 500})["widgets"]
                    if w["role"] == "Label" and w.get("label", "").startswith(("Create ", "Change "))),
                   None)
    if heading is None:
        return None
    for w in all_widgets(q, label, role):
        if w["rect"][0] >= heading["rect"][0] - 1 and w["rect"][1] > heading["rect"][1]:
            return w
    return None


def apply_pad(q):
    apply = pad_widget(q, "Button", "Apply")
    if not check(apply is not None and apply["enabled"], f"Apply is enabled: {apply}"):
        return False
    q.call("ui.click", {"id": apply["id"]})
    return check(wait_until("the pad closes", 10, lambda: q.call("ui.state")["dialog"] is None),
                 "Apply closes the pad")


def make_signature(q, window, out_dir):
    qw.run_command(q, "sign.fill.signature")
    if not check(wait_until("the pad opens", 20, lambda: widget(q, "Label", "Create signature")),
                 "the pad opens headed \"Create signature\""):
        return
    field = widget(q, "TextField", "Type your signature.")
    check(field is not None and field.get("value") == "Ada Lovelace",
          f"the Type tab holds the user's name: {field and field.get('value')}")
    q.call("ui.focus", {"label": "Type your signature."})
    wait_until("the field takes the keyboard", 10,
               lambda: qw.keyboard_in(q, "Type your signature."))
    for _ in range(len("Ada Lovelace")):
        q.call("ui.key", {"key": "Backspace"})
    check(wait_until("the field is empty", 10,
                     lambda: not widget(q, "TextField", "Type your signature.").get("value")),
          "the name is erased")
    q.call("ui.type", {"text": "Ada Lovelace"})
    check(wait_until("the name is typed", 10,
                     lambda: widget(q, "TextField", "Type your signature.").get("value") == "Ada Lovelace"),
          "the name is typed again")
    qw.frames(q)
    q.screenshot(os.path.join(out_dir, "fill-sign-pad.png"))
    if not apply_pad(q):
        return
    state = q.call("ui.state")
    check(not state.get("notice"), f"no notice is left: {state.get('notice')}")
    check(wait_until("the entry shows", 10, lambda: all_widgets(q, "Use signature", "Button")),
          "the tool panel shows \"Use signature\"")
    check(len(all_widgets(q, "Add initials", "Button")) == 1, "the initials are still to add")
    # The quick bar's Fill & Sign button shows the tool chosen; a click opens its menu.
    fill = widget(q, "Button", "Fill & Sign")
    if check(fill is not None, "the quick bar's Fill & Sign button is listed"):
        q.call("ui.click", {"id": fill["id"]})
        check(wait_until("the menu opens", 10, lambda: len(all_widgets(q, "Use signature", "Button")) == 2),
              "the quick bar's menu shows \"Use signature\" too")
        qw.frames(q)
        q.screenshot(os.path.join(out_dir, "fill-sign-entries.png"))
        q.call("ui.key", {"key": "Escape"})


def draw_initials(q, window, out_dir):
    q.call("ui.command", {"id": "sign.fill.initials.change"})
    if not check(wait_until("the pad opens", 20, lambda: widget(q, "Label", "Create initials")),
                 "\"sign.fill.initials.change\" opens \"Create initials\""):
        return
    field = widget(q, "TextField", "Type your initials.")
    check(field is not None and field.get("value") == "AL", f"the initials read AL: {field and field.get('value')}")
    draw = pad_widget(q, "Button", "Draw")
    if not check(draw is not None, "the pad's Draw tab is listed"):
        return
    q.call("ui.click", {"id": draw["id"]})
    check(wait_until("the Draw tab shows", 10, lambda: pad_widget(q, "Group", "Draw")),
          "the Draw tab shows its drawing box")
    # The pad glides to its new height; the box is drawn on once it stands still.
    box = qw.settled(q, "Group", "Draw")
    apply = pad_widget(q, "Button", "Apply")
    check(apply is not None and not apply["enabled"], "Apply waits for a stroke")
    x0, y0, x1, y1 = box["rect"]
    for a, b in (((x0 + 40, y0 + 90), (x0 + 160, y0 + 40)), ((x0 + 200, y0 + 40), (x0 + 300, y0 + 100))):
        q.call("ui.drag", {"from": list(a), "to": list(b), "steps": 8})
    qw.frames(q)
    q.screenshot(os.path.join(out_dir, "fill-sign-draw.png"))
    apply_pad(q)


def stored_settings(folder):
    for root, _, names in os.walk(os.path.join(folder, "config")):
        if "storage.json" in names:
            path = os.path.join(root, "storage.json")
            with open(path, encoding="utf-8") as f:
                return path, json.loads(json.load(f)["folium"])
    return None, None


def restarted(q, window, out_dir):
    check(wait_until("the entries show", 20,
                     lambda: all_widgets(q, "Use signature", "Button") and all_widgets(q, "Use initials", "Button")),
          "after a restart both saved entries are back")
    qw.frames(q)
    q.screenshot(os.path.join(out_dir, "fill-sign-restarted.png"))
    q.call("ui.command", {"id": "sign.fill.signature.remove"})
    check(wait_until("the entry turns back", 10, lambda: all_widgets(q, "Add signature", "Button")),
          "\"sign.fill.signature.remove\" turns the entry into \"Add signature\"")
    check(all_widgets(q, "Use initials", "Button"), "the initials stay")


def settings_stored(window):
    """What the first session left in the settings on quit."""
    path, settings = stored_settings(window.work)
    if check(settings is not None, "the settings were written on quit"):
        check(settings.get("signature_text") == "Ada Lovelace",
              f"the typed signature is stored: {settings.get('signature_text')}")
        check(settings.get("signature") is None and settings.get("signature_image") is None,
              "the other signature keys are null")
        initials = settings.get("initials") or {}
        check(list(initials) == ["Drawn"] and len(initials["Drawn"]) == 2,
              f"the initials are stored as two drawn strokes: {str(initials)[:80]}")
        mode = stat.S_IMODE(os.stat(path).st_mode)
        check(mode == 0o600, f"the settings file is private: {oct(mode)}")
        folder_mode = stat.S_IMODE(os.stat(os.path.dirname(path)).st_mode)
        check(folder_mode & 0o077 == 0, f"its folder is private: {oct(folder_mode)}")


def main():
    shared = {"folder": qw.shared_folder("quire-window-fill-sign-"), "args": ("--tool", "fill_sign"),
              "extra_env": {"USER": "Ada Lovelace"}}
    return qw.documents_in_turn(
        qw.Run("box.pdf", qw.box_pdf(), make_signature, draw_initials, after=settings_stored, **shared),
        qw.Run("box.pdf", qw.box_pdf(), restarted, **shared))


if __name__ == "__main__":
    sys.exit(main())
