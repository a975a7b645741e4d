#!/usr/bin/env python3
"""A stamp from the stamp palette and a file attached as a comment, in the real window.

stamp_window.py QUIRE OUT_DIR

First run: `quire --control cf --language en --tool stamp box.pdf`. The tools panel shows
"Add a stamp" with the hint and the palette (Dynamic, Sign Here, Standard Business, Custom);
a click of the real pointer on the orange "INITIAL HERE" tag arms it (ui.state's quick_tool
reads stamp-initialhere), a click on the page (at 306, 600) places it and hands the pointer
back to Select, and Ctrl+S writes box.pdf. "--quick stamp-signhere" set over the control
channel arms the Sign Here stamp. Second run: the same file with `--quick attach`: a click
on the page asks a stand-in zenity for the file to attach, which answers with notes.txt;
Ctrl+S writes the file again. qpdf --check passes; qpdf --json finds a Stamp named
FLInitialHere with an appearance stream, and a FileAttachment whose embedded stream holds
notes.txt's bytes; mutool draw shows the orange tag where the stamp went. Screenshots:
stamp-palette.png, stamp-placed.png and stamp-attached.png in OUT_DIR. Exits 0 when every
check holds, 77 when xdotool, qpdf or mutool is missing.
"""

import base64
import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, first_page, page_mapper, wait_until, widget  # noqa: E402

NOTES = b"Quire attachment check\nline two \xc3\xa9\n"
ORANGE = (217, 89, 13)


def tool_is(q, name):
    return wait_until(f"the tool is {name}", 10, lambda: q.call("ui.state").get("quick_tool") == name)


def place_stamp(q, window, out_dir):
    x = qw.focused(window)
    if not qw.drawn_page(q):
        return
    shown = qw.labels(q)
    for text in ["Add a stamp", "Choose a stamp, then click on the page to place it.", "DYNAMIC",
                 "SIGN HERE", "STANDARD BUSINESS", "CUSTOM"]:
        check(text in shown, f"the tools panel shows {text!r}")
    check(widget(q, "Button", "Create custom stamp\u2026") is not None,
          "the palette offers \"Create custom stamp…\"")
    q.screenshot(os.path.join(out_dir, "stamp-palette.png"))
    tag = widget(q, "Button", "INITIAL HERE")
    if not check(tag is not None, "the palette lists INITIAL HERE"):
        return
    qw.click_at(window, tag)
    if not check(tool_is(q, "stamp-initialhere"), "a click on the tag arms the stamp"):
        return
    sx, sy = page_mapper(first_page(q))
    qw.press_at(x, sx(306), sy(600))
    check(wait_until("the stamp is placed", 20, lambda: q.call("ui.state")["documents"][0]["dirty"]),
          "a click on the page places the stamp")
    check(tool_is(q, "select"), "after one stamp the pointer is back to Select")
    qw.steady_shot(q, out_dir, "stamp-placed.png")
    qw.ctrl_s(q, x, window.path("box.pdf"))
    q.call("ui.set", {"key": "quick", "value": "stamp-signhere"})
    check(tool_is(q, "stamp-signhere"), "--quick stamp-signhere arms the Sign Here stamp")


@qw.on_page()
def attach(q, window, out_dir, picker, _page, x, sx, sy):
    check(tool_is(q, "attach"), "--quick attach chooses the Attach tool")
    picker.answer(window.path("notes.txt"))
    qw.press_at(x, sx(100), sy(700))
    check(wait_until("the file is attached", 30, lambda: q.call("ui.state")["documents"][0]["dirty"]),
          "a click and the picked file add the attachment")
    check("Attach a file" in picker.asked(), f"the picker was asked to attach a file: {picker.asked()!r}")
    qw.steady_shot(q, out_dir, "stamp-attached.png")
    qw.ctrl_s(q, x, window.path("box.pdf"))



def embedded_files(path):
    """The decoded data of every EmbeddedFile stream of `path`."""
    shown = qw.qpdf("--json=2", "--json-key=qpdf", "--json-stream-data=inline",
                    "--decode-level=generalized", path)
    objects = json.loads(shown.stdout)["qpdf"][1] if shown.stdout else {}
    found = []
    for o in objects.values():
        stream = o.get("stream") if isinstance(o, dict) else None
        if stream and stream.get("dict", {}).get("/Type") == "/EmbeddedFile":
            found.append(base64.b64decode(stream.get("data", "")))
    return found


def judge(saved, out_dir):
    qw.qpdf_checked(saved)
    found = qw.qpdf_annotations(saved)
    stamps = [a for a in found if a.get("/Subtype") == "/Stamp"]
    rect = None
    if check(stamps, f"qpdf finds a Stamp ({found})"):
        st = stamps[0]
        check(st.get("/Name") == "/FLInitialHere", f"the Stamp is named FLInitialHere ({st.get('/Name')})")
        check("/AP" in st, "the Stamp has an appearance stream")
        rect = st.get("/Rect")
        if rect:
            cx, cy = (rect[0] + rect[2]) / 2, (rect[1] + rect[3]) / 2
            check(abs(cx - 306) < 8 and abs(cy - 600) < 8, f"the stamp is centred on the click ({rect})")
    attached = [a for a in found if a.get("/Subtype") == "/FileAttachment"]
    check(attached, f"qpdf finds a FileAttachment ({found})")
    files = embedded_files(saved)
    check(NOTES in files, f"the embedded stream holds notes.txt's bytes ({files})")
    png = os.path.join(out_dir, "stamp-drawn.png")
    drawn = subprocess.run(["mutool", "draw", "-q", "-r", "36", "-c", "rgba", "-o", png, saved, "1"],
                           capture_output=True, timeout=60)
    if not check(drawn.returncode == 0 and os.path.exists(png), f"mutool draws the page {drawn.stderr}"):
        return
    with open(png, "rb") as f:
        width, height, rows = qw.png_pixels(f.read())
    if rect:
        s = 36 / 72
        x0, x1 = int(rect[0] * s) + 1, int(rect[2] * s) - 1
        y0, y1 = int((792 - rect[3]) * s) + 1, int((792 - rect[1]) * s) - 1
        inside = [row[4 * x0: 4 * x1] for row in rows[y0:y1]]
        pixels = [p for row in inside for p in zip(row[0::4], row[1::4], row[2::4])]
        orange = sum(1 for p in pixels if all(abs(a - b) < 40 for a, b in zip(p, ORANGE)))
        share = orange / max(len(pixels), 1)
        check(share > 0.3, f"mutool draw shows the orange tag: {share:.2f} of {len(pixels)} pixels")


def main():
    _, out_dir = qw.arguments()
    shared = {"beside": {"notes.txt": NOTES}}
    return qw.with_picker("quire-stamps-", lambda work, picker: [
        qw.Run("box.pdf", qw.box_pdf(b""), place_stamp, args=("--tool", "stamp"), **shared),
        qw.Run("box.pdf", qw.saved_before("box.pdf"), lambda q, w, out_dir: attach(q, w, out_dir, picker),
               args=("--quick", "attach"), after=lambda w: judge(w.path("box.pdf"), out_dir), **shared)],
        tools=("xdotool", "qpdf", "mutool"))


if __name__ == "__main__":
    sys.exit(main())
