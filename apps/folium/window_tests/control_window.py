#!/usr/bin/env python3
"""The real window driven over the control channel, as a script would drive it.

control_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en box.pdf` under the display it is given, connects
with the client in scripts/, reads the state, opens the command palette by its command,
takes screenshots (kept in OUT_DIR as control-window.png and control-palette.png), resizes
the window, quits it, and checks that the token is in no file the program wrote but the
control file. Exits 0 when every check holds.
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_control import ControlError  # noqa: E402

check, wait_until = qw.check, qw.wait_until


def main():
    quire, out_dir = qw.arguments()
    window = qw.session(quire, {"box.pdf": qw.box_pdf()},
                        lambda client, window: run(client, window.program, out_dir), private_token=True)
    return qw.outcome(window.work)


def run(quire, program, out_dir):
    state = qw.wait_documents(quire, "box.pdf is open")
    if not state:
        return
    check(state["documents"][0]["name"] == "box.pdf", "ui.state names box.pdf")
    check(state["language"] == "en", "the language is en")
    check(state["home"] is False and state["active"]["page"] == 1, "the document is active")
    window = state["window"]
    ppp = window["pixels_per_point"]

    # The page is drawn once its render arrives: its centre is black.
    cx, cy = window["width"] / 2, window["height"] / 2

    def centre_black():
        data, w, h = quire.screenshot(region=[cx - 2, cy - 2, cx + 2, cy + 2])
        _, _, rows = qw.png_pixels(data)
        return rows[len(rows) // 2][:3] == b"\x00\x00\x00"

    check(wait_until("the page centre is black", 60, centre_black), "a black page centre")
    data, width, height = quire.screenshot(os.path.join(out_dir, "control-window.png"))
    check((width, height) == qw.png_size(data), "the reply's size is the PNG's")
    check((width, height) == (round(window["width"] * ppp), round(window["height"] * ppp)),
          f"the screenshot {width}x{height} has the window's size {window}")

    check(quire.call("ui.command", {"id": "view.palette"}) == {"ran": "view.palette"},
          "view.palette runs")
    check(quire.call("ui.state")["palette_open"] is True, "the palette is open")
    qw.steady(quire)
    quire.screenshot(os.path.join(out_dir, "control-palette.png"))

    for method, params, message in [
        ("ui.command", {"id": "no.such"}, 'unknown command "no.such" (see ui.commands)'),
        ("ui.click", {"label": "No such button"},
         'ui.click: no enabled clickable widget labelled "No such button" (try ui.inspect with query)'),
        ("ui.quit", {"now": 1}, 'ui.quit: unknown parameter "now"'),
    ]:
        try:
            quire.call(method, params)
            check(False, f"{method} fails")
        except ControlError as e:
            check(e.code == -32000 and e.message == message, f"{method}: {e.message}")
    commands = quire.call("ui.commands")["commands"]
    check(len(commands) == 189 and commands[-1]["id"] == "ui.dock", "189 commands")

    check(quire.call("ui.resize", {"width": 1000, "height": 700}) == {"requested": [1000.0, 700.0]},
          "ui.resize answers")
    resized = wait_until("the window takes its new size", 20,
                         lambda: (lambda w: w if w["width"] == 1000 else None)(
                             quire.call("ui.state")["window"]))
    check(resized is not None and resized["height"] == 700, f"the window is 1000x700: {resized}")

    check(quire.call("ui.quit") == {"needs_confirmation": False, "quitting": True}, "ui.quit")
    try:
        code = program.wait(30)
        check(code == 0, f"the program ends with 0, not {code}")
    except subprocess.TimeoutExpired:
        check(False, "the window closes after ui.quit")


if __name__ == "__main__":
    sys.exit(main())
