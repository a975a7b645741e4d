#!/usr/bin/env python3
"""Ten tabs opened and nine closed again, in the real window, read through the program's
own count of what the open documents hold.

tabs_memory_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en tab00.pdf` (three pages of text, each with a red
block), waits until its first page's image is in the view and reads `ui.state` with
`{"memory": true}`: one document, one tab, its page images, textures and render pool.
Then, twice over, it opens tab01.pdf to tab09.pdf through the control channel (each shown
and drawn in turn: ten documents and ten render pools are counted), closes nine with
file.close and waits until the counts are the one tab's again: documents, tabs, undo steps,
render pools, page images and their bytes, and textures. Last it closes the tenth too:
nothing of any document is left. The screenshot tabs-memory.png in OUT_DIR shows the one
tab at the end of the second round. Exits 0 when every check holds.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402

check, wait_until = qw.check, qw.wait_until

NAMES = [f"tab{k:02d}.pdf" for k in range(10)]
# What must come back to the one tab's figures once the other nine are closed.
COUNTED = ("documents", "tabs", "undo_steps", "render_pools", "images", "image_bytes", "textures")


def text_pdf(number):
    line = b"(Tab %d: the quick brown fox jumps over the lazy dog.) Tj" % number
    page = qw.stream(b"0.9 0.05 0.05 rg 72 600 200 120 re f 0 g BT /F1 14 Tf 72 560 Td " + line + b" ET")
    kids = b"[3 0 R 4 0 R 5 0 R]"
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>",
               b"<< /Type /Pages /Kids %s /Count 3 >>" % kids]
    for _ in range(3):
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
                       b"/Resources << /Font << /F1 7 0 R >> >> /Contents 6 0 R >>")
    objects.append(page)
    objects.append(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    return qw.pdf_file(objects)


def memory(q):
    return q.call("ui.state", {"memory": True})


def drawn(q, name):
    """The state once the active tab is `name` with its page image in the view."""
    def probe():
        state = memory(q)
        view = state["active"] or {}
        active = [d for d in state["documents"] if d["active"]]
        raster = view.get("raster_memory", {})
        return state if active and active[0]["name"] == name and raster.get("page_count", 0) > 0 \
            and raster.get("pending_requests", 1) == 0 else None
    return wait_until(f"{name} is drawn", 60, probe)


def counts(state):
    return {key: state["memory"][key] for key in COUNTED}


def main():
    quire, out_dir = qw.arguments()

    def body(q, window):
        first = drawn(q, NAMES[0])
        if not first:
            q.call("ui.quit")
            return
        check("memory" not in q.call("ui.state"), "ui.state without memory has no memory member")
        # A second look, once what the first frames asked for has settled.
        one = wait_until("the one tab's counts settle", 30,
                         lambda: (lambda a, b: b if counts(a) == counts(b) else None)(memory(q), memory(q)))
        if not one:
            q.call("ui.quit")
            return
        alone = counts(one)
        check(alone["documents"] == 1 and alone["tabs"] == 1, f"one document in one tab: {alone}")
        check(alone["images"] > 0 and alone["textures"] > 0 and alone["render_pools"] >= 1,
              f"the tab's page images, textures and pool are counted: {alone}")
        for round_number in (1, 2):
            for name in NAMES[1:]:
                opened = q.call("ui.open", {"path": window.path(name)})
                check(opened.get("open") == window.path(name), f"{name} opens: {opened}")
                drawn(q, name)
            ten = counts(memory(q))
            check(ten["documents"] == 10 and ten["tabs"] == 10, f"round {round_number}: ten tabs: {ten}")
            check(ten["render_pools"] >= alone["render_pools"] + 9,
                  f"round {round_number}: ten render pools: {ten}")
            for _ in range(9):
                qw.run_command(q, "file.close")
            back = wait_until(f"round {round_number}: the counts are the one tab's again", 60,
                              lambda: (lambda s: s if counts(s) == alone else None)(memory(q)))
            if not back:
                print(f"one tab {alone}, now {counts(memory(q))}", file=sys.stderr)
            names = [d["name"] for d in memory(q)["documents"]]
            check(names == [NAMES[0]], f"round {round_number}: the first tab is the one left: {names}")
        q.screenshot(os.path.join(out_dir, "tabs-memory.png"))
        qw.run_command(q, "file.close", "file.close runs on the last tab")
        def nothing_left():
            left = counts(memory(q))
            return left if left["documents"] == left["tabs"] == left["images"] == 0 and \
                left["undo_steps"] == 0 and left["render_pools"] < alone["render_pools"] else None
        empty = wait_until("no document is left", 60, nothing_left)
        if not empty:
            print(f"after the last close {memory(q)['memory']}", file=sys.stderr)
        q.call("ui.quit")

    files = {name: text_pdf(k) for k, name in enumerate(NAMES)}
    window = qw.session(quire, {NAMES[0]: files[NAMES[0]]}, body,
                        beside={name: files[name] for name in NAMES[1:]})
    return qw.outcome(window.work)


if __name__ == "__main__":
    sys.exit(main())
