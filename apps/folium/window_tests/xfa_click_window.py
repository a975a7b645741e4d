#!/usr/bin/env python3
"""A push button of a dynamic XFA form runs its own click script in the real window.

xfa_click_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en click.pdf`: a dynamic XFA form with the field note
("waiting" in its data), below it the push button fill, whose FormCalc click script is
`note = "clicked"`, the field copy, calculated as `Concat(note, "!")`, and the push button
visit, whose click script asks to open https://example.org/form. The window lays the form out
(screenshot xfa-click-opened.png). With the real pointer (xdotool) it presses fill as a user
would: the click script runs as one undoable step, note reads clicked and the calculation
after it makes copy clicked! (screenshot xfa-click-pressed.png). It presses visit: the address
is not opened but asked about, as for any script ("Open link", screenshot xfa-click-link.png),
and the prompt's Cancel, pressed with the pointer, opens nothing. Ctrl+S saves.
qpdf --check passes on the saved file, qpdf --json reads note's /V clicked and copy's /V
clicked!, python's xml.etree reads both in the form's datasets packet, and mutool draw -F txt
shows them on the page. Exits 0 when every check holds, 77 when xdotool, qpdf or mutool is
missing.
"""

import os
import subprocess
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402

DATA_NS = "{http://www.xfa.org/schema/xfa-data/1.0/}"


def form_pdf():
    fields = (b"<field name=\"note\" w=\"3in\" h=\"24pt\"><ui><textEdit/></ui></field>"
              b"<field name=\"fill\" w=\"2in\" h=\"30pt\"><ui><button/></ui>"
              b"<caption><value><text>Fill the note</text></value></caption>"
              b"<event activity=\"click\"><script contentType=\"application/x-formcalc\">"
              b"note = \"clicked\"</script></event></field>"
              b"<field name=\"copy\" w=\"3in\" h=\"24pt\"><ui><textEdit/></ui><calculate>"
              b"<script contentType=\"application/x-formcalc\">Concat(note, \"!\")</script>"
              b"</calculate></field>"
              b"<field name=\"visit\" w=\"2in\" h=\"30pt\"><ui><button/></ui>"
              b"<caption><value><text>Visit the site</text></value></caption>"
              b"<event activity=\"click\"><script contentType=\"application/x-formcalc\">"
              b"xfa.host.gotoURL(\"https://example.org/form\")</script></event></field>")
    return qw.letter_form_pdf(fields, b"<note>waiting</note><copy></copy>")


def opened(q, window, out_dir):
    check(qw.drawn_page(q), "the laid-out page is on screen")
    qw.steady_shot(q, out_dir, "xfa-click-opened.png")


@qw.on_page("the page is on screen")
def press(q, window, out_dir, _page, x, sx, sy):
    check(qw.undo_steps(q) == 0, "nothing to undo before the press")
    # From the content area's corner (36, 36): note takes user space 732..756, the button
    # 36..180 by 702..732 below it.
    qw.press_at(x, sx(108), sy(717))
    check(wait_until("the click script is applied", 20, lambda: qw.undo_steps(q) == 1),
          "the press runs the button's click script as one undoable step")
    check(wait_until("the document is changed", 10,
                     lambda: q.call("ui.state")["documents"][0]["dirty"]),
          "the document has a change to save")
    qw.steady_shot(q, out_dir, "xfa-click-pressed.png")
    # Below copy (678..702) the button visit takes 648..678.
    qw.press_at(x, sx(108), sy(663))
    if check(wait_until("the link prompt asks first", 20, lambda: link_prompt(q)),
             "the click script's address is asked about before anything opens"):
        check(q.call("ui.inspect", {"query": "example.org"})["count"] > 0,
              "the prompt shows the address's host")
        qw.shot_and_press(q, window, os.path.join(out_dir, "xfa-click-link.png"), "Cancel",
                          "Cancel closes the prompt", closed=lambda q: not link_prompt(q))
    check(len(q.call("ui.state")["documents"]) == 1, "nothing else opened")
    qw.ctrl_s(q, x, window.path("click.pdf"))


def link_prompt(q):
    return q.call("ui.inspect", {"role": "Button", "query": "open link"})["widgets"]


def datasets_packet(saved):
    """The saved form's datasets packet: the stream after the "datasets" name in its /XFA."""
    for value in qw.qpdf_objects(saved).values():
        parts = value.get("/XFA") if isinstance(value, dict) else None
        if not isinstance(parts, list):
            continue
        for i, part in enumerate(parts[:-1]):
            if qw.qpdf_text(part) == "datasets":
                return subprocess.run(["qpdf", "--show-object=" + parts[i + 1].split()[0],
                                       "--filtered-stream-data", saved], capture_output=True,
                                      timeout=60).stdout
    return None


def judge(window):
    saved = window.path("click.pdf")
    qw.qpdf_checked(saved)
    found = qw.qpdf_dictionaries(saved)
    values = {qw.qpdf_text(o.get("/T")): qw.qpdf_text(o.get("/V")) for o in found if o.get("/T")}
    check(values.get("note") == "clicked", f"qpdf reads note's /V clicked ({values.get('note')})")
    check(values.get("copy") == "clicked!",
          f"qpdf reads copy's /V clicked!, calculated after the click ({values.get('copy')})")
    data = datasets_packet(saved)
    if check(data is not None, "the saved form keeps its datasets packet"):
        root = ET.fromstring(data)
        for name, want in (("note", "clicked"), ("copy", "clicked!")):
            node = root.find(f"{DATA_NS}data/form1/{name}")
            check(node is not None and node.text == want,
                  f"the datasets hold {name} {want} ({node is not None and node.text})")
    shown = subprocess.run(["mutool", "draw", "-F", "txt", saved, "1"], capture_output=True,
                           text=True, timeout=60).stdout
    words = shown.split()
    check("clicked" in words and "clicked!" in words, f"mutool draws both values on the page ({shown!r})")


def main():
    return qw.one_document("click.pdf", form_pdf(), opened, press, tools=("xdotool", "qpdf", "mutool"),
                           after=judge)


if __name__ == "__main__":
    sys.exit(main())
