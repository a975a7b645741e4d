#!/usr/bin/env python3
"""Real-window test of the creation paths, as a new user meets them: `quire notes.txt red.png`
opens the text file and the picture as PDF tabs "notes.pdf" and "red.pdf"; "New blank PDF"
from its command opens "Untitled.pdf". Each is saved through the Save dialog (zenity, driven
with xdotool where both are installed) and the saved files are read by qpdf, pdftotext,
pdfinfo and pdffonts; a screenshot of each tab is taken to look at. Last, with a picture
held on the clipboard by another program (quire_clip_probe, beside the program), "Create PDF
from clipboard" opens "Clipboard.pdf", one page the picture's size; and with a text held
there that writes the "fi" ligature (U+FB01), it opens a document whose saved file
pdftotext reads with the letters "fi".

    create_window.py QUIRE_EXE OUT_DIR
"""

import os
import struct
import subprocess
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402

NOTES = "Shopping list\nbread and cheese\ncaf\u00e9 au lait\n".encode("utf-8")


def red_png(width=120, height=80):
    raw = b"".join(b"\x00" + b"\xff\x00\x00" * width for _ in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def tool(*argv):
    return subprocess.run(list(argv), capture_output=True, text=True)


def tab_names(quire):
    return [d.get("name", "") for d in quire.call("ui.state")["documents"]]


def judged(path, text=None, size="612 x 792 pts", font=False):
    check(tool("qpdf", "--check", path).returncode == 0, f"qpdf --check passes {path}")
    info = tool("pdfinfo", path).stdout
    check(size in info, f"pdfinfo gives {size} for {path}: {info}")
    if text is not None:
        out = tool("pdftotext", path, "-").stdout
        check(text in out, f"pdftotext finds {text!r} in {path}: {out!r}")
    if font:
        fonts = tool("pdffonts", path).stdout
        check("Helvetica" in fonts, f"pdffonts names Helvetica in {path}: {fonts}")


def select_tab(quire, name):
    tabs = [w for w in quire.call("ui.inspect", {"role": "Tab"})["widgets"]
            if name in w.get("label", "")]
    if not check(tabs, f"a tab labelled {name}"):
        return
    x0, y0, x1, y1 = tabs[0]["rect"]
    quire.call("ui.click", {"x": (x0 + x1) / 2, "y": (y0 + y1) / 2})
    wait_until(f"{name} is in front", 10,
               lambda: any(d["active"] and d["name"] == name for d in quire.call("ui.state")["documents"]))


def picture_saved(path, width, height, listed=True):
    """The saved picture's page is `width` x `height` points and, when `listed`, pdfimages
    lists the picture at that size."""
    judged(path, size=f"{width} x {height} pts")
    if listed:
        images = tool("pdfimages", "-list", path).stdout
        check(f" {width}    {height}  rgb " in images,
              f"pdfimages lists the {width} x {height} picture: {images}")


def new_tab(quire, window, out_dir, what, tab, shot, saved, count=1):
    """Once the document `what` opens (`count` documents are open), a tab named `tab`, its
    screenshot `shot` once its page is drawn, then the Save dialog given `saved`: the saved
    file's path, or None when no dialog saves it."""
    qw.wait_documents(quire, what, count)
    check(tab in tab_names(quire), f"a tab {tab}: {tab_names(quire)}")
    qw.steady(quire)
    quire.screenshot(os.path.join(out_dir, shot))
    path = window.path(saved)
    return path if qw.save_new(quire, path) else None


def run(quire, window, out_dir):
    state = qw.wait_documents(quire, "notes.txt and red.png are open", 2)
    names = tab_names(quire)
    check("notes.pdf" in names, f"a tab notes.pdf: {names}")
    check("red.pdf" in names, f"a tab red.pdf: {names}")
    if state:
        for doc in state["documents"]:
            check(doc.get("dirty") is True, f"{doc.get('name')} starts with unsaved changes")
    qw.steady(quire)
    quire.screenshot(os.path.join(out_dir, "create-red.png"))

    quire.call("ui.command", {"id": "create.blank"})
    blank = new_tab(quire, window, out_dir, "the blank document opens", "Untitled.pdf", "create-blank.png",
                    "blank-saved.pdf", count=3)
    if blank:
        judged(blank)

    select_tab(quire, "notes.pdf")
    qw.steady(quire)
    quire.screenshot(os.path.join(out_dir, "create-notes.png"))
    if qw.save_new(quire, window.path("notes-saved.pdf")):
        judged(window.path("notes-saved.pdf"), text="bread and cheese", font=True)
        judged(window.path("notes-saved.pdf"), text="caf\u00e9 au lait")

    select_tab(quire, "red.pdf")
    qw.steady(quire)
    if qw.save_new(quire, window.path("red-saved.pdf")):
        picture_saved(window.path("red-saved.pdf"), 120, 80)
    quire.call("ui.quit")


def run_images(quire, window, out_dir):
    """`--create-images red.png`: the dialog counts one file; 72 DPI greys the custom field;
    Create opens red.pdf one point per pixel."""
    shown = wait_until("the create-from-images dialog shows", 60, lambda: quire.call(
        "ui.inspect", {"query": "Selected image files: 1"})["widgets"])
    check(shown is not None, "Selected image files: 1")
    quire.call("ui.click", {"label": "Use 72 DPI (one point per pixel)"})
    qw.steady(quire)
    quire.screenshot(os.path.join(out_dir, "create-images-dialog.png"))
    quire.call("ui.click", {"label": "Create"})
    saved = new_tab(quire, window, out_dir, "the image document opens", "red.pdf", "create-images.png",
                    "images-saved.pdf")
    if saved:
        picture_saved(saved, 120, 80, listed=False)
    quire.call("ui.quit")


def run_clipboard(quire, window, out_dir, probe):
    picture = window.path("clip.png")
    os.makedirs(os.path.dirname(picture), exist_ok=True)
    with open(picture, "wb") as f:
        f.write(red_png(60, 40))
    holder = subprocess.Popen([probe, picture, "120"], stdout=subprocess.PIPE, text=True)
    try:
        check(holder.stdout.readline().strip() == "held", "the probe holds the clipboard")
        quire.call("ui.command", {"id": "create.clipboard"})
        saved = new_tab(quire, window, out_dir, "the clipboard's document opens", "Clipboard.pdf",
                        "create-clipboard.png", "clipboard-saved.pdf")
        if saved:
            picture_saved(saved, 60, 40)
    finally:
        holder.terminate()
        holder.wait()
    quire.call("ui.quit")


def run_clipboard_text(quire, window, out_dir, probe):
    """A text with the "fi" ligature on the clipboard: "Create PDF from clipboard" writes it
    with its letters instead of refusing it."""
    held = window.path("clip.txt")
    os.makedirs(os.path.dirname(held), exist_ok=True)
    with open(held, "wb") as f:
        f.write("O o\ufb01cio do \ufb01m\n".encode("utf-8"))
    holder = subprocess.Popen([probe, held, "120"], stdout=subprocess.PIPE, text=True)
    try:
        check(holder.stdout.readline().strip() == "held", "the probe holds the text")
        quire.call("ui.command", {"id": "create.clipboard"})
        opened = wait_until("the clipboard's text opens", 60,
                            lambda: "Clipboard.pdf" in tab_names(quire))
        check(opened, f"a tab Clipboard.pdf from the text: {tab_names(quire)}")
        if opened:
            wait_until("its page is drawn", 60, lambda: (lambda a: a and a["pages_on_screen"] and
                       a["raster_memory"]["pending_requests"] == 0 and
                       a["raster_memory"]["page_count"] > 0)(quire.call("ui.state")["active"]))
            quire.screenshot(os.path.join(out_dir, "create-clipboard-text.png"))
            saved = window.path("clipboard-text.pdf")
            if qw.save_new(quire, saved):
                judged(saved, text="O oficio do fim")
    finally:
        holder.terminate()
        holder.wait()
    quire.call("ui.quit")


def main():
    quire, _ = qw.arguments()
    probe = os.path.join(os.path.dirname(quire), "quire_clip_probe")
    return qw.documents_in_turn(
        qw.Whole({"notes.txt": NOTES, "red.png": red_png()}, run),
        qw.Whole({"red.png": red_png()}, run_images, args=["--create-images"]),
        qw.Whole({}, lambda q, w, out_dir: run_clipboard(q, w, out_dir, probe)),
        qw.Whole({}, lambda q, w, out_dir: run_clipboard_text(q, w, out_dir, probe)))


if __name__ == "__main__":
    sys.exit(main())
