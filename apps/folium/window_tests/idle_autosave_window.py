#!/usr/bin/env python3
"""An edit in a window nobody touches afterwards reaches the recovery copy, and a run killed
then gives it back.

idle_autosave_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en idle.pdf`, rotates the page ("page.rotate") and
waits until ui.state marks the document changed. From then on nothing reaches the window:
neither input nor a request on the control channel, which would draw a frame. Within
three minutes the recovery folder holds a copy, with its metadata file beside it, whose
page qpdf reads as turned by 90 degrees; the program is then killed (SIGKILL). The next
start in the same folder offers the copy (ui.state's dialog is "Recovery", screenshot
recovery-offered.png in OUT_DIR); "Recover" brings it back as a changed tab, and
"file.save" writes idle.pdf with the page turned, the file passing `qpdf --check`. Exits 0
when every check holds, 77 when qpdf is missing.
"""

import glob
import os
import signal
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402


def rotation(path):
    pages = [o for o in qw.qpdf_dictionaries(path) if o.get("/Type") == "/Page"]
    return pages[0].get("/Rotate", 0) if pages else None


def copies(folder):
    """The recovery copies whose metadata is written too: the copy goes first and its
    metadata after it, each replacing its file whole, so a copy counts once its metadata
    file stands beside it (a copy killed before it comes back unnamed)."""
    return sorted(p for p in glob.glob(os.path.join(folder, "*.pdf"))
                  if os.path.exists(p[:-len(".pdf")] + ".json"))


def edit_then_walk_away(q, window, folder):
    if not qw.wait_documents(q, "idle.pdf is open"):
        q.call("ui.quit")
        return
    check(q.call("ui.command", {"id": "page.rotate"}) == {"ran": "page.rotate"}, "page.rotate runs")
    if not check(wait_until("the page turns", 30, lambda: q.call("ui.state")["documents"][0]["dirty"]),
                 "the rotation changes the document"):
        q.call("ui.quit")
        return
    # Only the folder is watched now: the window draws no frame unless it wakes itself.
    found = wait_until("the idle window writes its recovery copy and its metadata", 180,
                       lambda: copies(folder))
    if found:
        check(rotation(found[0]) == 90, f"the copy holds the turned page: {rotation(found[0])!r}")
    window.program.send_signal(signal.SIGKILL)
    window.program.wait()


def recover(q, window, out_dir):
    if not check(wait_until("the copy is offered", 60, lambda: q.call("ui.state")["dialog"] == "Recovery"),
                 f"the next start offers the copy: {q.call('ui.state')['dialog']!r}"):
        q.call("ui.quit")
        return
    q.screenshot(os.path.join(out_dir, "recovery-offered.png"))
    q.call("ui.click", {"label": "Recover"})
    doc = wait_until("the copy comes back", 60, lambda: next(
        (d for d in q.call("ui.state")["documents"] if d["name"] == "idle.pdf" and d["dirty"]), None))
    if check(doc, f"the copy is back as a changed tab: {q.call('ui.state')['documents']!r}"):
        path = window.path("idle.pdf")
        mtime = os.stat(path).st_mtime_ns
        q.call("ui.command", {"id": "file.save"})
        if check(wait_until("the recovered document is saved", 30,
                            lambda: os.stat(path).st_mtime_ns != mtime), "file.save writes idle.pdf"):
            qw.qpdf_checked(path)
            check(rotation(path) == 90, f"the saved page is turned: {rotation(path)!r}")
    q.call("ui.quit")


def main():
    quire, out_dir = qw.arguments()
    if qw.missing("qpdf"):
        return 77
    work = tempfile.mkdtemp(prefix="quire-idle-autosave-")
    folder = os.path.join(work, "local", "Folium", "Recovery")
    qw.session(quire, {"idle.pdf": qw.box_pdf()}, lambda q, w: edit_then_walk_away(q, w, folder),
               folder=work)
    if not qw.failures:
        window = qw.session(quire, {}, lambda q, w: recover(q, w, out_dir), folder=work,
                            beside={})
        return qw.outcome(window.work)
    return qw.outcome(work)


if __name__ == "__main__":
    sys.exit(main())
