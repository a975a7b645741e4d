#!/usr/bin/env python3
"""Page commands in the real window, as a new user runs them, judged by qpdf.

pages_window.py QUIRE OUT_DIR

Twice starts `quire --control cf --language en three.pdf` (three pages, each a different
colour) under the display it is given, goes to page 2 and shows the Pages tab, whose
cells show their thumbnails (each cell's centre stops being white) with the
current-page mark on page 2 and then on page 3 once the view goes there:
- first it runs "Delete pages" from the command palette (typed, then Enter), adds a
  bookmark with Ctrl+B and saves with Ctrl+S: qpdf reads two pages and the bookmark;
- then, on a fresh copy, Ctrl+B adds a bookmark and Ctrl+B again, while its name is being
  typed, a second; Escape ends that rename and Ctrl+Z twice takes both away: Ctrl+B then
  opens the new bookmark's rename, which stays open with the keyboard; Escape and Ctrl+Z
  take it away again;
- then it runs "Duplicate pages" from the palette and saves: qpdf reads four pages, the
  copy third, sharing its content stream and font with page 2.
Screenshots are kept in OUT_DIR as pages-deleted.png, rename-again.png and
pages-duplicated.png. Exits 0 when every check holds.
"""

import json
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402

check, wait_until = qw.check, qw.wait_until


def qpdf_json(path):
    shown = qw.qpdf("--json=1", "--json-key=pages", "--json-key=outlines", "--json-key=objects", path)
    check(shown.returncode in (0, 3), f"qpdf --json reads {path}: {shown.stderr}")
    return json.loads(shown.stdout) if shown.stdout else {}


def session(quire, work, out_dir, name, steps):
    """Starts the program on a fresh three.pdf, runs `steps`, quits; gives the file."""

    def body(q, window):
        if qw.wait_documents(q, "three.pdf is open"):
            q.call("ui.set", {"key": "page", "value": "2"})
            q.call("ui.set", {"key": "panel", "value": "pages"})
            if name == "deleted":
                thumbnails_drawn(q, out_dir)
                q.call("ui.set", {"key": "page", "value": "2"})
            found = qw.focused(window)
            steps(q, found, os.path.join(out_dir, f"pages-{name}.png"))
        q.call("ui.quit")

    window = qw.session(quire, {"three.pdf": qw.three_pages_pdf()}, body, folder=os.path.join(work, name))
    return window.path("three.pdf")


def cells(q):
    return sorted((w for w in q.call("ui.inspect", {"role": "Button", "query": "Page ", "limit": 200})["widgets"]
                   if re.fullmatch(r"Page \d+", w.get("label") or "")), key=lambda w: w["rect"][1])


def centre_colour(rows, rect):
    x, y = int((rect[0] + rect[2]) / 2), int((rect[1] + rect[3]) / 2)
    return tuple(rows[y][x * 4: x * 4 + 3])


def thumbnails_drawn(q, out_dir):
    """The Pages tab's cells show their pages: no cell's centre stays white. A deadline
    for the wait only, generous for a loaded machine: how fast they come is measured in the
    benchmarks, not here."""
    if not check(wait_until("the Pages tab lists three cells", 10, lambda: len(cells(q)) == 3),
                 "the Pages tab shows a cell per page"):
        return

    def coloured():
        data, _, _ = q.screenshot()
        width, height, rows = qw.png_pixels(data)
        colours = [centre_colour(rows, c["rect"]) for c in cells(q)]
        return colours if all(min(c) < 230 for c in colours) else None

    colours = wait_until("every thumbnail is drawn", 60, coloured)
    check(colours, f"each cell's centre shows its page's colour: {colours}")
    q.screenshot(os.path.join(out_dir, "pages-thumbnails.png"))

    # The current page's picture is ringed in the accent colour, the others in the border's:
    # the ring's colour just outside the picture's left edge, 8 points into the cell.
    def edges():
        data, _, _ = q.screenshot()
        _, _, rows = qw.png_pixels(data)
        out = []
        for c in cells(q):
            x, y = int(c["rect"][0] + 7), int((c["rect"][1] + c["rect"][3]) / 2)
            out.append(tuple(rows[y][x * 4: x * 4 + 3]))
        return out

    before = edges()
    check(len(before) == 3 and before[1] != before[0] and before[0] == before[2],
          f"page 2's cell carries the current-page mark: {before}")
    q.call("ui.set", {"key": "page", "value": "3"})
    check(wait_until("the view shows page 3", 10, lambda: q.call("ui.state")["active"]["page"] == 3),
          "the view goes to page 3")
    after = wait_until("the mark moves to page 3", 5,
                       lambda: (e := edges()) and len(e) == 3 and e[2] == before[1] and e[1] == before[0] and e)
    check(after, f"the current-page mark follows the view to page 3: {before} -> {after}")


def from_palette(q, window, command):
    """Opens the palette with its key, types the command's name and presses Enter."""
    qw.xdotool("key", "--window", window, "--delay", "50", "ctrl+k")
    wait_until("the palette opens", 20, lambda: q.call("ui.state")["palette_open"])
    qw.xdotool("type", "--window", window, "--delay", "40", command)
    # The list follows the typed text in the frames after it.
    qw.frames(q)
    qw.xdotool("key", "--window", window, "Return")
    wait_until(f"Enter runs {command} and closes the palette", 20,
               lambda: not q.call("ui.state")["palette_open"])


def saved_with_ctrl_s(q, window):
    qw.xdotool("key", "--window", window, "--delay", "50", "ctrl+s")
    return wait_until("Ctrl+S saves", 30, lambda: not q.call("ui.state")["documents"][0]["dirty"])


def settle_and_shoot(q, path):
    # Thumbnails render on workers: the picture is kept once none is left to draw.
    qw.steady(q)
    q.screenshot(path)


def deleting(q, window, shot):
    from_palette(q, window, "Delete pages")
    check(wait_until("two pages remain", 20,
                     lambda: q.call("ui.state")["documents"][0]["pages"] == 2),
          "Delete pages from the palette deletes page 2")
    qw.xdotool("key", "--window", window, "--delay", "50", "ctrl+b")
    wait_until("Ctrl+B shows the bookmarks", 20,
               lambda: q.call("ui.state")["right_panel"] == "Bookmarks")
    q.call("ui.set", {"key": "panel", "value": "pages"})
    saved_with_ctrl_s(q, window)
    settle_and_shoot(q, shot)


def key(window, keys):
    qw.xdotool("key", "--window", window, "--delay", "50", keys)


def renaming_again(q, window, out_dir):
    """Ctrl+B while a new bookmark's name is being typed takes the rename over, Escape ends
    the second and Ctrl+Z twice takes both away: Ctrl+B then opens the rename of a bookmark in
    the first one's place, which stays open with the keyboard (screenshot rename-again.png).
    Escape and Ctrl+Z leave the document as it was."""
    def named(role):
        return [w for w in q.call("ui.inspect", {"query": "Untitled", "limit": 200})["widgets"]
                if w["role"] == role and w.get("label") == "Untitled"]

    def editors():
        return named("TextField")

    def rows():
        return named("Button")

    key(window, "ctrl+b")
    check(wait_until("the rename has the keyboard", 20, lambda: qw.keyboard_in(q, "Untitled")),
          "Ctrl+B opens the new bookmark's rename with the keyboard")
    key(window, "ctrl+b")
    check(wait_until("a second bookmark", 20, lambda: qw.undo_steps(q) == 2 and qw.keyboard_in(q, "Untitled")),
          "Ctrl+B while renaming adds a second bookmark, its rename with the keyboard")
    key(window, "Escape")
    check(wait_until("the rename closes", 20, lambda: not editors() and len(rows()) == 2),
          "Escape ends the rename and two bookmarks stay")
    key(window, "ctrl+z")
    key(window, "ctrl+z")
    check(wait_until("both bookmarks undone", 20, lambda: not rows() and not editors()),
          "Ctrl+Z twice takes both bookmarks away")
    key(window, "ctrl+b")
    check(wait_until("the rename has the keyboard", 20, lambda: qw.keyboard_in(q, "Untitled")),
          "Ctrl+B again opens the rename in the first bookmark's place with the keyboard")
    qw.frames(q, 4)
    check(qw.keyboard_in(q, "Untitled"), "the rename stays open with the keyboard")
    qw.steady_shot(q, out_dir, "rename-again.png")
    key(window, "Escape")
    check(wait_until("the rename closes", 20, lambda: not editors() and len(rows()) == 1),
          "Escape ends the rename")
    key(window, "ctrl+z")
    check(wait_until("the bookmark undone", 20, lambda: not rows()),
          "Ctrl+Z takes the bookmark away")
    q.call("ui.set", {"key": "panel", "value": "pages"})


def duplicating(q, window, shot):
    renaming_again(q, window, os.path.dirname(shot))
    from_palette(q, window, "Duplicate pages")
    check(wait_until("four pages", 20, lambda: q.call("ui.state")["documents"][0]["pages"] == 4),
          "Duplicate pages from the palette adds a page")
    saved_with_ctrl_s(q, window)
    settle_and_shoot(q, shot)


def qpdf_checks(path):
    qw.qpdf_checked(path)


def page_objects(data):
    """Each page's content streams and its font reference, from qpdf's JSON."""
    objects = data.get("objects", {})
    out = []
    for page in data.get("pages", []):
        resources = objects.get(page["object"], {}).get("/Resources", {})
        if isinstance(resources, str):
            resources = objects.get(resources, {})
        fonts = resources.get("/Font", {})
        if isinstance(fonts, str):
            fonts = objects.get(fonts, {})
        out.append((page["contents"], fonts.get("/F1")))
    return out


def main():
    # Without the outside tools there is nothing to judge with: skipped.
    if qw.missing("xdotool", "qpdf"):
        return 77
    quire, out_dir = qw.arguments()
    work = tempfile.mkdtemp(prefix="quire-pages-")
    os.chmod(work, 0o700)

    deleted = session(quire, work, out_dir, "deleted", deleting)
    qpdf_checks(deleted)
    data = qpdf_json(deleted)
    pages = page_objects(data)
    check(len(pages) == 2, f"the saved file has two pages: {pages}")
    check([p[0] for p in pages] == [["6 0 R"], ["8 0 R"]], f"pages 1 and 3 stay: {pages}")
    titles = [item["title"] for item in data.get("outlines", [])]
    check(titles == ["Untitled"], f"the bookmark is saved: {titles}")

    duplicated = session(quire, work, out_dir, "duplicated", duplicating)
    qpdf_checks(duplicated)
    pages = page_objects(qpdf_json(duplicated))
    check(len(pages) == 4, f"the saved file has four pages: {pages}")
    if len(pages) == 4:
        check(pages[2] == pages[1], f"the copy, third, shares page 2's content and font: {pages}")
        check([p[0] for p in pages] == [["6 0 R"], ["7 0 R"], ["7 0 R"], ["8 0 R"]],
              f"the pages read 1, 2, copy of 2, 3: {pages}")
        check(pages[2][1] == "9 0 R", f"the copy uses the document's font: {pages}")

    return qw.outcome(work)


if __name__ == "__main__":
    sys.exit(main())
