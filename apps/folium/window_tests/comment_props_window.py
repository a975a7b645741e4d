#!/usr/bin/env python3
"""Comment properties from the page's right-click menu and the Comments panel's card menu.

comment_props_window.py QUIRE OUT_DIR

`quire --control cf --language en --panel comments props.pdf`, the page holding Ana's red
rectangle and Carol's green one. A right click on Ana's rectangle and "Properties…" open
"Rectangle Properties" on its Appearance tab (the tabs Appearance, General and Review
History, Colour, Fill colour, Opacity and Thickness, Locked, OK and Cancel). With the real
pointer: "Blue", the Opacity track at its middle, the General tab, the Author field
(cleared and typed "Bo"), the Subject field ("Totals"), "Locked", then OK; Ctrl+S saves.
On Carol's card in the Comments tab, "More" and "Properties…" open the same dialog for her
rectangle, whose Review History says "No status has been set."; Cancel closes it and
changes nothing. Dan's line shows two "Line ending" drop-downs (None, Open arrow) and the
list of endings. "Make Current Properties Default" from the line's card and from the page's
menu on Carol's rectangle says "New line comments …" and "New rectangle comments will look
like this one". One Ctrl+Z gives Ana's card her name back; Ctrl+Shift+Z makes it again, which is the saved
file once more: the document is unchanged. qpdf --check passes; qpdf --json reads Ana's Square with C [0 0.47 0.84],
F with bit 128 set, CA about 0.5, T "Bo" and Subj "Totals", and Carol's unchanged.
Screenshots in OUT_DIR: props-menu.png, props-appearance.png, props-blue.png,
props-general.png, props-card.png, props-history.png, props-line.png and props-endings.png. Exits 0 when every check holds,
77 when xdotool or qpdf is missing.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402


def props_pdf():
    return qw.one_page_pdf(
        b"<< /Type /Annot /Subtype /Square /Rect [150 450 450 650] /C [1 0 0] /BS << /W 3 >> "
        b"/T (Ana) /Contents (Check the totals) /NM (ana-1) >>",
        b"<< /Type /Annot /Subtype /Square /Rect [150 150 450 300] /C [0 0.6 0] /BS << /W 3 >> "
        b"/T (Carol) /Contents (Looks fine) /NM (carol-1) >>",
        b"<< /Type /Annot /Subtype /Line /Rect [90 700 510 740] /L [100 720 500 720] /BS << /W 2 >> "
        b"/LE [/None /OpenArrow] /C [0 0 1] /T (Dan) /Contents (An arrow) /NM (dan-1) >>",
        page=b"/Annots [4 0 R 5 0 R 6 0 R]")


def dialog_open(q):
    return qw.widget(q, "Tab", "Appearance") is not None


def dialog_closed(q):
    return not dialog_open(q)


def props_from_menu(q, window, out_dir, offered, opens, shot=None):
    """"Properties…" in the menu just opened (a failed check `offered` when it is not listed),
    the menu's screenshot `shot`, then the press that opens the dialog: whether it opened (a
    failed check `opens` when not)."""
    item = wait_until("the menu opens", 10, lambda: qw.widget(q, "MenuItem", "Properties…"))
    if not check(item is not None, offered):
        return False
    if shot:
        qw.steady(q)
        q.screenshot(os.path.join(out_dir, shot))
    qw.click_at(window, item)
    return check(wait_until("the dialog opens", 10, lambda: dialog_open(q)), opens)


@qw.on_page()
def run(q, window, out_dir, _page, x, sx, sy):
    # The page's menu on Ana's rectangle (its top edge).
    qw.press_at(x, sx(300), sy(650), "3")
    if not props_from_menu(q, window, out_dir, "a right click on the rectangle offers Properties…",
                           "Properties… opens the dialog", "props-menu.png"):
        return
    qw.steady(q)
    shown = qw.labels(q)
    check("Rectangle Properties" in shown, "the title reads Rectangle Properties")
    for role, label in [("Tab", "General"), ("Tab", "Review History"), ("Button", "Blue"),
                        ("Button", "No fill"), ("Slider", "Opacity"), ("Slider", "Thickness"),
                        ("CheckBox", "Locked"), ("Button", "OK"), ("Button", "Cancel")]:
        check(qw.widget(q, role, label) is not None, f"the dialog shows {role} {label!r}")
    q.screenshot(os.path.join(out_dir, "props-appearance.png"))
    qw.click_widget(q, window, "Button", "Blue")
    opacity = qw.widget(q, "Slider", "Opacity")
    if opacity:
        # The track runs from 6 points in to 58 points before the end (the value's text).
        x0, y0, x1, y1 = opacity["rect"]
        qw.press_at(x, int((x0 + 6 + x1 - 58) / 2), int((y0 + y1) / 2))
        now = qw.widget(q, "Slider", "Opacity")
        check(now is not None and now.get("value") == "50%", f"the opacity reads 50% ({now and now.get('value')})")
    qw.click_widget(q, window, "CheckBox", "Locked")
    qw.steady_shot(q, out_dir, "props-blue.png")
    qw.click_widget(q, window, "Tab", "General")
    qw.typed_over(q, window, x, "Author", "Bo", erase=5, what="the author reads Bo")
    qw.typed_over(q, window, x, "Subject", "Totals")
    qw.shot_and_press(q, window, os.path.join(out_dir, "props-general.png"), "OK", "OK closes the dialog",
                      closed=dialog_closed)
    check(wait_until("the change is made", 10, lambda: q.call("ui.state")["documents"][0]["dirty"]),
          "OK changes the document")
    qw.ctrl_s(q, x, window.path("props.pdf"))
    # Carol's card in the Comments tab: select it, then its More menu.
    card = wait_until("Carol's card is listed", 10,
                      lambda: next((w for w in q.call("ui.inspect", {"role": "Button", "limit": 500})["widgets"]
                                    if w["label"].startswith("Carol:")), None))
    if not check(card is not None, "the Comments tab lists Carol's card"):
        return
    qw.click_at(window, card)
    more = wait_until("the card offers More", 10, lambda: qw.widget(q, "Button", "More"))
    if not check(more is not None, "the selected card shows More"):
        return
    qw.click_at(window, more)
    if not props_from_menu(q, window, out_dir, "the card menu offers Properties…",
                           "the card's Properties… opens the dialog", "props-card.png"):
        return
    qw.click_widget(q, window, "Tab", "Review History")
    check(wait_until("the history shows", 10, lambda: "No status has been set." in qw.labels(q)),
          "Carol's rectangle has no review history")
    qw.shot_and_press(q, window, os.path.join(out_dir, "props-history.png"), "Cancel", "Cancel closes the dialog",
                      closed=dialog_closed)
    qw.frames(q)
    check(not q.call("ui.state")["documents"][0]["dirty"], "Cancel leaves the document unchanged")
    # Dan's line: two Line ending drop-downs, the second closed on "Open arrow".
    qw.press_at(x, sx(300), sy(720), "3")
    if props_from_menu(q, window, out_dir, "a right click on the line offers Properties…",
                       "the line's dialog opens"):
        qw.steady(q)
        endings = [w for w in q.call("ui.inspect", {"role": "Button", "limit": 500})["widgets"]
                   if w.get("label") == "Line ending"]
        check([w.get("value") for w in endings] == ["None", "Open arrow"],
              f"a line has two Line ending drop-downs ({[w.get('value') for w in endings]})")
        check("Line Properties" in qw.labels(q), "the title reads Line Properties")
        q.screenshot(os.path.join(out_dir, "props-line.png"))
        if endings:
            qw.click_at(window, endings[0])
            if check(wait_until("the endings list", 10, lambda: qw.widget(q, "MenuItem", "Reverse closed arrow")),
                     "the drop-down lists the line endings"):
                qw.steady_shot(q, out_dir, "props-endings.png")
                qw.xdotool("key", "--window", x, "Escape")
                qw.frames(q)
        qw.click_widget(q, window, "Button", "Cancel")
        check(wait_until("the dialog closes", 10, lambda: not dialog_open(q)), "Cancel closes the line's dialog")
    # Make Current Properties Default from the selected line's card, then from the page's
    # menu on Carol's rectangle: each tells which tool's style it set.
    def notice():
        return q.call("ui.state").get("notice")
    more = wait_until("the line's card offers More", 10, lambda: qw.widget(q, "Button", "More"))
    if check(more is not None, "the line's card shows More"):
        qw.click_at(window, more)
        item = wait_until("the card menu opens", 10,
                          lambda: qw.widget(q, "MenuItem", "Make Current Properties Default"))
        if check(item is not None, "the card menu offers Make Current Properties Default"):
            qw.click_at(window, item)
            said = wait_until("the notice", 10, lambda: notice() if notice() and "line" in notice() else None)
            check(said == "New line comments will look like this one", f"the card menu's default ({said})")
    qw.press_at(x, sx(300), sy(300), "3")
    item = wait_until("the menu opens", 10, lambda: qw.widget(q, "MenuItem", "Make Current Properties Default"))
    if check(item is not None, "a right click on Carol's rectangle offers Make Current Properties Default"):
        qw.click_at(window, item)
        said = wait_until("the notice", 10, lambda: notice() if notice() and "rectangle" in notice() else None)
        check(said == "New rectangle comments will look like this one", f"the page menu's default ({said})")
    # One undo takes the whole change back: Ana's card has her name again, unlocked.
    qw.xdotool("key", "--window", x, "--delay", "50", "ctrl+z")

    def card_of(author):
        return next((w for w in q.call("ui.inspect", {"role": "Button", "limit": 500})["widgets"]
                     if w["label"].startswith(author + ":")), None)
    check(wait_until("the undo lands", 10, lambda: card_of("Ana") is not None and card_of("Bo") is None),
          "one Ctrl+Z gives Ana's rectangle back its author")
    # Redone, the document is what the file holds again: nothing is left to save.
    qw.xdotool("key", "--window", x, "--delay", "50", "ctrl+shift+z")
    check(wait_until("the redo lands", 10, lambda: card_of("Bo") is not None), "Ctrl+Shift+Z makes the change again")
    check(wait_until("the changed mark goes", 10, lambda: not q.call("ui.state")["documents"][0]["dirty"]),
          "redone back to the saved file, the document is unchanged")


def judged(window):
    saved = window.path("props.pdf")
    qw.qpdf_checked(saved)
    squares = {a.get("/NM"): a for a in qw.qpdf_annotations(saved) if a.get("/Subtype") == "/Square"}
    ana = squares.get("u:ana-1")
    carol = squares.get("u:carol-1")
    if check(ana is not None and carol is not None, f"qpdf finds both rectangles ({list(squares)})"):
        colour = [round(c, 2) for c in ana.get("/C", [])]
        check(colour == [0, 0.47, 0.84], f"Ana's C is [0 0.47 0.84] ({colour})")
        check(int(ana.get("/F", 0)) & 128 == 128, f"Ana's F has the Locked bit ({ana.get('/F')})")
        check(abs(float(ana.get("/CA", 1)) - 0.5) < 0.011, f"Ana's CA is about 0.5 ({ana.get('/CA')})")
        check(ana.get("/T") == "u:Bo", f"Ana's T is Bo ({ana.get('/T')})")
        check(ana.get("/Subj") == "u:Totals", f"Ana's Subj is Totals ({ana.get('/Subj')})")
        check([round(c, 2) for c in carol.get("/C", [])] == [0, 0.6, 0] and "/F" not in carol,
              f"Carol's rectangle is unchanged ({carol})")


def main():
    return qw.one_document("props.pdf", props_pdf(), run, tools=("xdotool", "qpdf"), after=judged,
                           prefix="quire-comment-props-", args=("--panel", "comments"))


if __name__ == "__main__":
    sys.exit(main())
