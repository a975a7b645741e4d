#!/usr/bin/env python3
"""What a user's hands do every day in the real window: notes, dialogs, tabs and keys.

everyday_window.py QUIRE OUT_DIR

First run: `quire --control cf --language en --panel comments words.pdf` (three pages saying
"quick brown fox"), driven with real X input through xdotool:
- Ctrl+F and a typed word, then Ctrl+G and Ctrl+Shift+G in the find field go to the next
  and the previous match's page;
- a selection copied with Ctrl+C puts its actions bar (with Copy) away;
- Ctrl+Shift with the keypad's + turns the view; the rail's tooltip and the shortcut list
  name the keypad key;
- a highlight opens its card's editor; then a sticky note placed on the page takes what is
  typed, and the card's editor, clicked and typed into, saves with one click on Save: after
  Ctrl+S qpdf reads the note's /Contents and the highlight's;
- in Document properties (Ctrl+D) a typed title stays after a click outside the dialog;
- Preferences shows only the theme in force selected;
- opening words.pdf again leaves one tab; with other.pdf open Ctrl+Tab, Ctrl+Shift+Tab,
  Ctrl+Page Down and Ctrl+Page Up switch tabs; a rotation undone leaves the tab unchanged
  again; Ctrl+Q with a changed document shows the close prompt.
Second run: `--panel pages` on a thirty-page file: going to page 25 brings its thumbnail into
the list's sight. Third run: a form of two pages: Tab from the field on page 1 to the field
at the foot of page 2 scrolls it into the window. Fourth run: `--language pt-br` without a
user name: a note's author is "Convidado".
Screenshots in OUT_DIR as everyday-*.png. Exits 0 when every check holds, 77 without
xdotool or qpdf.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, first_page, wait_until, widget  # noqa: E402

NOTE = "Typed into the note"
CARD = "said on the card"
TITLE = "A title typed here"


def words_pdf():
    return qw.pages_pdf([b"BT /F1 28 Tf 72 700 Td (quick brown fox) Tj ET" for _ in range(3)])


def state(q):
    return q.call("ui.state")


def active(q):
    return state(q)["active"] or {}


def keys(x, *names):
    for name in names:
        qw.xdotool("key", "--window", x, "--delay", "60", name)


def typed(x, text):
    qw.xdotool("type", "--window", x, "--delay", "50", text)


def find_keys(q, x, shot):
    keys(x, "ctrl+f")
    check(wait_until("the find bar opens", 10, lambda: active(q).get("find_open")), "Ctrl+F opens find")
    typed(x, "quick")
    check(wait_until("the first match shows", 10, lambda: active(q).get("page") == 1),
          f"the first match is on page 1: {active(q).get('page')}")
    check(wait_until("the find field has the keyboard", 10,
                     lambda: (widget(q, "TextField", "Find text") or {}).get("focused")),
          "the find field has the keyboard")
    keys(x, "ctrl+g")
    check(wait_until("Ctrl+G goes on", 10, lambda: active(q).get("page") == 2),
          f"Ctrl+G in the find field goes to the next match: page {active(q).get('page')}")
    keys(x, "ctrl+shift+g")
    check(wait_until("Ctrl+Shift+G goes back", 10, lambda: active(q).get("page") == 1),
          f"Ctrl+Shift+G in the find field goes back: page {active(q).get('page')}")
    shot("find")
    keys(x, "Escape", "Escape")


def copy_bar(q):
    return [w for w in q.call("ui.inspect", {"query": "Copy"})["widgets"]
            if w["role"] == "Button" and w.get("label") == "Copy"]


def copy_keys(q, x, shot):
    page = qw.drawn_page(q)
    if not page:
        return
    sx, sy = qw.page_mapper(page)
    q.call("ui.drag", {"from": [sx(74), sy(708)], "to": [sx(250), sy(708)], "steps": 8})
    if not check(wait_until("the selection's bar shows", 10, lambda: copy_bar(q)),
                 "a selection shows its actions bar"):
        return
    keys(x, "ctrl+c")
    check(wait_until("the bar goes", 10, lambda: not copy_bar(q)), "Ctrl+C puts the actions bar away")
    shot("copied")
    keys(x, "Escape")


def rotate_keys(q, x, shot):
    rail = [w for w in q.call("ui.inspect", {"role": "Button", "limit": 500})["widgets"]
            if (w.get("label") or "").startswith("Rotate view clockwise")]
    check(rail and rail[0]["label"] == "Rotate view clockwise (Ctrl+Shift+Num +)",
          f"the rail names the keypad key: {rail and rail[0]['label']}")
    keys(x, "ctrl+shift+KP_Add")
    def turned():
        p = first_page(q)
        return p and (p["rect"][2] - p["rect"][0]) > (p["rect"][3] - p["rect"][1])
    check(wait_until("the view turns", 10, turned), "Ctrl+Shift+keypad + turns the view")
    shot("turned")
    keys(x, "ctrl+shift+KP_Subtract")
    q.call("ui.command", {"id": "help.shortcuts"})
    wait_until("the shortcut list opens", 10, lambda: state(q)["dialog"] == "Shortcuts")
    listed = qw.labels(q)
    check("Ctrl+Shift+Num + / Ctrl+Shift+Num \u2212" in listed and "Ctrl+Q" in listed,
          "the shortcut list names the keypad keys and Ctrl+Q")
    shot("shortcuts")
    keys(x, "Escape")


def comment_boxes(q):
    """The text fields "Add a comment": the note's composer and the Comments tab's own box."""
    return [w for w in q.call("ui.inspect", {"query": "Add a comment", "limit": 200})["widgets"]
            if w["role"] == "TextField" and w.get("label") == "Add a comment"]


def note_and_card(q, window, x, shot):
    page = qw.drawn_page(q)
    if not page:
        return
    q.call("ui.set", {"key": "page", "value": "1"})
    page = wait_until("page 1 is first on screen", 10,
                      lambda: (p := first_page(q)) and p["page"] == 1 and p)
    if not page:
        return
    sx, sy = qw.page_mapper(page)
    q.call("ui.drag", {"from": [sx(74), sy(708)], "to": [sx(250), sy(708)], "steps": 8})
    pills = wait_until("the selection offers Highlight", 10, lambda: [
        w for w in q.call("ui.inspect", {"query": "Highlight"})["widgets"]
        if w["role"] == "Button" and w.get("label") == "Highlight"])
    if not pills:
        return
    q.call("ui.click", {"id": pills[0]["id"]})
    editor = wait_until("the highlight's card editor opens", 10, lambda: widget(q, "TextField", "Edit"))
    check(editor, "a new highlight opens its card's editor")
    q.call("ui.command", {"id": "comment.note"})
    qw.press_at(x, sx(120), sy(400))
    if not check(wait_until("the composer opens", 10, lambda: active(q).get("comment_composer_open")),
                 "a click with the note tool opens the composer"):
        return
    check(wait_until("the composer has the keyboard", 10,
                     lambda: any(w.get("focused") for w in comment_boxes(q))),
          "the new note's composer has the keyboard, not the card's editor")
    typed(x, NOTE)
    values = lambda: [w.get("value") or "" for w in comment_boxes(q)]
    check(wait_until("the text arrives", 10, lambda: NOTE in values()), f"the typed text arrives: {values()}")
    shot("note-typed")
    check(values().count(NOTE) == 1 and all(v in ("", NOTE) for v in values()),
          f"the typed text is in the note's composer alone: {values()}")
    card = widget(q, "TextField", "Edit")
    check(card is None or not card.get("value"), f"the card's editor got nothing: {card and card.get('value')}")
    keys(x, "ctrl+Return")
    check(wait_until("the note is posted", 10, lambda: not active(q).get("comment_composer_open")),
          "Ctrl+Enter posts the note")
    # The highlight's card: its editor takes the text, one click on Save saves it.
    if qw.click_widget(q, window, "TextField", "Edit"):
        check(wait_until("the card's editor has the keyboard", 10,
                         lambda: (widget(q, "TextField", "Edit") or {}).get("focused")),
              "a click gives the card's editor the keyboard")
        typed(x, CARD)
        check(wait_until("the card's text arrives", 10,
                         lambda: (widget(q, "TextField", "Edit") or {}).get("value") == CARD),
              "the typed text is in the card's editor")
        shot("card-typed")
        if qw.click_widget(q, window, "Button", "Save"):
            check(wait_until("one click saves", 10, lambda: widget(q, "TextField", "Edit") is None),
                  "one click on the card's Save saves")
    qw.ctrl_s(q, x, window.path("words.pdf"))
    found = qw.qpdf_annotations(window.path("words.pdf"))
    notes = [qw.qpdf_text(a.get("/Contents")) for a in found if a.get("/Subtype") == "/Text"]
    marks = [qw.qpdf_text(a.get("/Contents")) for a in found if a.get("/Subtype") == "/Highlight"]
    check(NOTE in notes, f"qpdf reads the typed text in the note: {notes}")
    check(marks == [CARD], f"qpdf reads the card's text in the highlight: {marks}")


def properties_click_outside(q, window, x, shot):
    keys(x, "ctrl+d")
    if not check(wait_until("Document properties opens", 10, lambda: state(q)["dialog"]),
                 "Ctrl+D opens Document properties"):
        return
    qw.typed_over(q, window, x, "Title", TITLE, keys=("ctrl+a",), erase=1)
    qw.press_at(x, 30, 600)
    shot("properties-outside")
    check(state(q)["dialog"] is not None, "a click outside keeps Document properties open")
    title = widget(q, "TextField", "Title")
    check(title is not None and title.get("value") == TITLE,
          f"the typed title is still there: {title and title.get('value')}")
    keys(x, "Escape")
    check(wait_until("Escape closes it", 10, lambda: state(q)["dialog"] is None), "Escape closes the dialog")


def theme_choices(q, x, shot):
    q.call("ui.command", {"id": "app.preferences"})
    wait_until("Preferences opens", 10, lambda: state(q)["dialog"])
    light = qw.settled(q, "CheckBox", "Light gray")
    dark = widget(q, "CheckBox", "Dark gray")
    shot("preferences")
    check(light is not None and dark is not None and light.get("selected") and not dark.get("selected"),
          f"only the light theme's choice is selected: {light and light.get('selected')} "
          f"{dark and dark.get('selected')}")
    keys(x, "Escape")


def tabs(q, window, x, shot):
    path = window.path("words.pdf")
    # The channel answers once the open has run.
    opened = q.call("ui.open", {"path": path})
    check(opened.get("tab") == 0, f"the second open names the tab it brought forward: {opened}")
    check(len(state(q)["documents"]) == 1, f"opening words.pdf again leaves one tab: {state(q)['documents']}")
    q.call("ui.open", {"path": window.path("other.pdf")})
    wait_until("other.pdf opens", 20, lambda: len(state(q)["documents"]) == 2)
    act = lambda: [d["tab"] for d in state(q)["documents"] if d["active"]]
    check(act() == [1], f"other.pdf is the active tab: {act()}")
    for combo, want in (("ctrl+Tab", 0), ("ctrl+Tab", 1), ("ctrl+shift+Tab", 0), ("ctrl+Next", 1),
                        ("ctrl+Prior", 0)):
        keys(x, combo)
        check(wait_until(f"{combo} switches", 5, lambda: act() == [want]), f"{combo} goes to tab {want}: {act()}")
    shot("tabs")
    # A change undone is no change.
    q.call("ui.command", {"id": "page.rotate"})
    dirty = lambda: [d["dirty"] for d in state(q)["documents"]]
    check(wait_until("the rotation changes the document", 10, lambda: dirty()[0]), "a rotation changes words.pdf")
    keys(x, "ctrl+z")
    check(wait_until("the undo clears the mark", 10, lambda: not dirty()[0]),
          f"undoing back to the saved file clears the changed mark: {dirty()}")
    # Ctrl+Q asks first.
    q.call("ui.command", {"id": "page.rotate"})
    wait_until("changed again", 10, lambda: dirty()[0])
    keys(x, "ctrl+q")
    check(wait_until("the close prompt shows", 10, lambda: state(q)["close_prompt"]),
          "Ctrl+Q with a changed document shows the close prompt")
    shot("quit-prompt")
    keys(x, "Escape")
    check(wait_until("Escape cancels", 10, lambda: not state(q)["close_prompt"]), "Escape cancels quitting")
    check(len(state(q)["documents"]) == 2, "both tabs stay")
    keys(x, "ctrl+z")
    wait_until("unchanged again", 10, lambda: not dirty()[0])


def first_run(q, window, out_dir):
    x = qw.focused(window)
    shot = lambda name: q.screenshot(os.path.join(out_dir, f"everyday-{name}.png"))
    if not qw.drawn_page(q):
        return
    find_keys(q, x, shot)
    copy_keys(q, x, shot)
    rotate_keys(q, x, shot)
    note_and_card(q, window, x, shot)
    properties_click_outside(q, window, x, shot)
    theme_choices(q, x, shot)
    tabs(q, window, x, shot)


def pages_follow(q, out_dir):
    qw.drawn_page(q)
    q.call("ui.set", {"key": "page", "value": "25"})
    wait_until("page 25 shows", 10, lambda: active(q).get("page") == 25)
    _, _, height = q.screenshot()
    def in_sight():
        cell = widget(q, "Button", "Page 25")
        return cell and cell["rect"][1] >= 0 and cell["rect"][3] <= height
    check(wait_until("the thumbnail comes into sight", 10, in_sight), "the Pages list follows to page 25")
    q.screenshot(os.path.join(out_dir, "everyday-pages.png"))


@qw.on_page()
def tab_to_field(q, window, out_dir, _page, x, sx, sy):
    qw.press_at(x, sx(170), sy(710))
    if not check(wait_until("the first field opens", 10, lambda: widget(q, "TextField", "first")),
                 "a click opens the field on page 1"):
        return
    keys(x, "Tab")
    def shown():
        w = widget(q, "TextField", "second")
        v = active(q).get("viewport") or [0, 0, 0, 0]
        return w and w.get("focused") and w["rect"][1] >= v[1] and w["rect"][3] <= v[3] + 1
    check(wait_until("the field on page 2 comes into sight", 10, shown),
          f"Tab goes to the field at the foot of page 2 and brings it into sight: {widget(q, 'TextField', 'second')}")
    q.screenshot(os.path.join(out_dir, "everyday-tab.png"))
    keys(x, "Escape")


@qw.on_page()
def guest_note(q, window, _page, x, sx, sy):
    q.call("ui.command", {"id": "comment.note"})
    qw.press_at(x, sx(120), sy(400))
    if not wait_until("the composer opens", 10, lambda: active(q).get("comment_composer_open")):
        check(False, "the note tool opens its composer")
        return
    typed(x, "oi")
    keys(x, "ctrl+Return")
    qw.ctrl_s(q, x, window.path("words.pdf"))
    authors = [qw.qpdf_text(a.get("/T")) for a in qw.qpdf_annotations(window.path("words.pdf"))
               if a.get("/Subtype") == "/Text"]
    check(authors == ["Convidado"], f"without a user name the note's author is Convidado: {authors}")


def main():
    many = qw.pages_pdf([b"BT /F1 48 Tf 72 600 Td (%d) Tj ET" % (i + 1) for i in range(30)])
    return qw.documents_in_turn(
        qw.Run("words.pdf", words_pdf(), first_run, args=("--panel", "comments"),
               beside={"other.pdf": qw.box_pdf()}, extra_env={"USER": "tester"}),
        qw.Run("many.pdf", many, lambda q, w, out_dir: pages_follow(q, out_dir), args=("--panel", "pages")),
        qw.Run("form.pdf", qw.two_fields_pdf(b"72 40 272 60"), tab_to_field),
        qw.Run("words.pdf", words_pdf(), lambda q, w, out_dir: guest_note(q, w), args=("--language", "pt-br")),
        tools=("xdotool", "qpdf"))


if __name__ == "__main__":
    sys.exit(main())
