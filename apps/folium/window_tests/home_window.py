#!/usr/bin/env python3
"""The Home tab in the real window, as a user finds it after a restart.

home_window.py QUIRE OUT_DIR

Writes settings that pin a folder of three PDFs, starts `quire --control cf --language en
box.pdf` under the display it is given and closes the tab: Home shows the folder's card
with the three files (their red file icons, #E03E3E, on screen) and box.pdf under Recent.
A click on a listed file opens it in a tab; a click on the Home button and then on
"Unpin Scans" unpins the folder, and after ui.quit the stored list no longer holds it.
The screenshot is kept in OUT_DIR as home.png. Exits 0 when every check holds.
"""

import base64
import json
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402

check, wait_until = qw.check, qw.wait_until
FILE_RED = (224, 62, 62)
NAMES = ("invoice.pdf", "contract.pdf", "receipt.pdf")


def widget(q, role, label):
    """The widget of `role` whose label is exactly `label`, or None."""
    for w in q.call("ui.inspect", {"query": label, "limit": 200})["widgets"]:
        if w["role"] == role and w.get("label") == label:
            return w
    return None


def red_on_screen(q, rect):
    answer = q.call("ui.screenshot", {"region": rect})
    _, _, rows = qw.png_pixels(base64.b64decode(answer["png_base64"]))
    return any(tuple(row[x:x + 3]) == FILE_RED and row[x + 3] == 255
               for row in rows for x in range(0, len(row), 4))


def stored_pins(work):
    with open(os.path.join(work, "config", "Quire", "data", "storage.json"), encoding="utf-8") as f:
        return json.loads(json.load(f)["folium"]).get("pinned_folders")


def main():
    quire, out_dir = qw.arguments()
    work = tempfile.mkdtemp(prefix="quire-home-")
    scans = os.path.join(work, "Scans")
    os.makedirs(scans)
    for name in NAMES:
        with open(os.path.join(scans, name), "wb") as f:
            f.write(qw.box_pdf())
    data = os.path.join(work, "config", "Quire", "data")
    os.makedirs(data, mode=0o700)
    with open(os.path.join(data, "storage.json"), "w", encoding="utf-8") as f:
        json.dump({"folium": json.dumps({"pinned_folders": [scans]})}, f)

    def run(q, window):
        if not qw.wait_documents(q, "box.pdf is open"):
            return
        q.call("ui.command", {"id": "file.close"})
        wait_until("Home shows", 20, lambda: q.call("ui.state")["home"])
        check(wait_until("the folder's three files are listed", 20,
                         lambda: all(widget(q, "Button", n) for n in NAMES)),
              "Home lists the pinned folder's three PDFs")
        check(widget(q, "Button", "box.pdf") is not None, "Home lists box.pdf under Recent")
        check(widget(q, "Label", "Quire") is not None, "Home shows the product's name")
        time.sleep(0.5)
        q.screenshot(os.path.join(out_dir, "home.png"))
        row = widget(q, "Button", "receipt.pdf")
        if check(row is not None, "the receipt row is listed"):
            check(red_on_screen(q, row["rect"]), "the red file icon #E03E3E is on screen")
            q.call("ui.click", {"label": "receipt.pdf"})
            check(wait_until("receipt.pdf opens in a tab", 30, lambda: any(
                d["name"] == "receipt.pdf" for d in q.call("ui.state")["documents"])),
                  "a click on a listed file opens it")
        q.call("ui.click", {"label": "Home"})
        wait_until("Home shows again", 20, lambda: q.call("ui.state")["home"])
        q.call("ui.click", {"label": "Unpin Scans"})
        check(wait_until("the card goes", 20, lambda: widget(q, "Button", "invoice.pdf") is None),
              "Unpin Scans removes the card")
        q.call("ui.quit")

    qw.session(quire, {"box.pdf": qw.box_pdf()}, run, folder=work)
    pins = stored_pins(work)
    check(pins == [], f"the stored pins no longer hold the folder ({pins})")
    return qw.outcome(work)


if __name__ == "__main__":
    sys.exit(main())
