#!/usr/bin/env python3
"""Real-window test of the combine workspace's grid, as a new user does it: from Home,
"Combine files…" in the command palette shows the empty workspace; "Add folder…" is answered
with a folder holding red.pdf (two red pages) and blue.pdf (one blue page). The grid shows a
red card left of a blue card once both thumbnails are "Ready" (the screenshot's pixels are
read at the cards' pictures); "Larger pages" makes the page size 125 %; a click on the red
card and Space open the preview on page 1, the right arrow steps to page 2, Escape closes it;
"Expand all" shows two red page cards and the blue card; "Combine" opens "Combined.pdf",
which the Save dialog (zenity, driven with xdotool) writes and mutool draws as red, red and
blue pages. The screenshots combine-grid.png, combine-preview.png and combine-expanded.png are
kept in OUT_DIR.

    combine_grid_window.py QUIRE_EXE OUT_DIR
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402



def coloured_pdf(colour, pages):
    """`pages` pages filled with the colour (an "r g b" byte string)."""
    kids = b" ".join(b"%d 0 R" % (3 + i) for i in range(pages))
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>",
               b"<< /Type /Pages /Kids [%s] /Count %d >>" % (kids, pages)]
    for i in range(pages):
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents %d 0 R >>"
                       % (3 + pages + i))
    for _ in range(pages):
        objects.append(qw.stream(colour + b" rg 0 0 612 792 re f"))
    return qw.pdf_file(objects)


def combine_state(q):
    return q.call("ui.state")["combine"]


def card(q, label):
    """The card of that label (a wide button), or None."""
    for w in q.call("ui.inspect", {"query": label, "limit": 200})["widgets"]:
        if w["role"] == "Button" and w.get("label") == label and w["rect"][2] - w["rect"][0] > 100:
            return w
    return None


def colour_at(pixels, x, y):
    width, height, rows = pixels
    x, y = int(x), int(y)
    if not (0 <= x < width and 0 <= y < height):
        return None
    return tuple(rows[y][4 * x: 4 * x + 3])


def picture_colour(pixels, w):
    """The colour in the middle of a card's picture: the page stands on the bottom of its box,
    which starts 28 points below the card's interactive area."""
    x0, y0, x1, y1 = w["rect"]
    return colour_at(pixels, (x0 + x1) / 2 - 3, y0 + 28 + (y1 - y0 - 28 - 80) * 0.6)


def reddish(c):
    return c is not None and c[0] > 180 and c[1] < 90 and c[2] < 90


def bluish(c):
    return c is not None and c[2] > 180 and c[0] < 90 and c[1] < 90


def ppm_colour(path):
    """The colour in the middle of a binary PPM."""
    data = open(path, "rb").read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1
    width, height = int(fields[1]), int(fields[2])
    at = pos + 3 * (width * (height // 2) + width // 2)
    return tuple(data[at:at + 3])


def drawn_colours(pdf, work):
    out = os.path.join(work, "drawn-%d.ppm")
    run = subprocess.run(["mutool", "draw", "-r", "20", "-o", out, pdf], capture_output=True, text=True)
    if not check(run.returncode == 0, f"mutool draws {pdf}: {run.stderr}"):
        return []
    colours, n = [], 1
    while os.path.exists(out % n):
        colours.append(ppm_colour(out % n))
        n += 1
    return colours


def run(q, window, out_dir):
    x = qw.combine_workspace(q, window)
    if x is None:
        return
    check(combine_state(q)["view"] == "grid", f"the grid is the first view: {combine_state(q)['view']}")
    if not qw.click_widget(q, window, "Button", "Add folder…"):
        return
    if not check(wait_until("the folder's files are listed", 60,
                            lambda: combine_state(q)["files"] == ["a-red.pdf", "b-blue.pdf"]),
                 f"both files are listed: {combine_state(q)['files']}"):
        return
    ready = wait_until("both thumbnails are ready", 60,
                       lambda: all(s.startswith("Ready") for s in combine_state(q)["thumbnails"]))
    check(ready, f"the thumbnails are ready: {combine_state(q)['thumbnails']}")
    qw.steady(q)
    shot = os.path.join(out_dir, "combine-grid.png")
    q.screenshot(shot)
    pixels = qw.png_pixels(open(shot, "rb").read())
    red, blue = card(q, "a-red.pdf"), card(q, "b-blue.pdf")
    if check(red is not None and blue is not None, "the red and the blue card are listed"):
        check(red["rect"][0] < blue["rect"][0], f"the red card is left of the blue one: {red['rect']} {blue['rect']}")
        check(reddish(picture_colour(pixels, red)), f"the red card's picture is red: {picture_colour(pixels, red)}")
        check(bluish(picture_colour(pixels, blue)), f"the blue card's picture is blue: {picture_colour(pixels, blue)}")
    # Larger pages.
    qw.click_widget(q, window, "Button", "Larger pages")
    check(wait_until("the page size grows", 10, lambda: abs(combine_state(q)["zoom"] - 1.25) < 1e-3),
          f"Larger pages gives 125 %: {combine_state(q)['zoom']}")
    check(wait_until("the percentage reads 125%", 10,
                     lambda: (w := qw.widget(q, "Button", "Reset page size")) and w.get("value") == "125%"),
          "the percentage reads 125%")
    # The preview: a click on the red card, then Space.
    red = qw.settled(q, "Button", "a-red.pdf")
    if check(red is not None, "the red card is still listed"):
        x0, y0, x1, y1 = red["rect"]
        qw.press_at(x, int((x0 + x1) / 2), int(y1 - 20))
        check(wait_until("the red card is selected", 10, lambda: combine_state(q)["selected"] == [0]),
              f"the red card is selected: {combine_state(q)['selected']}")
        qw.xdotool("key", "--window", x, "space")
        shown = wait_until("the preview opens", 10, lambda: combine_state(q)["preview"])
        if check(shown and shown["file"] == "a-red.pdf" and shown["page"] == 1, f"the preview shows page 1: {shown}"):
            qw.xdotool("key", "--window", x, "Right")
            check(wait_until("the preview steps on", 10, lambda: (p := combine_state(q)["preview"]) and p["page"] == 2),
                  f"the right arrow shows page 2: {combine_state(q)['preview']}")
            wait_until("the large picture is ready", 30,
                       lambda: (p := combine_state(q)["preview"]) and p["render"].startswith("Ready"))
            qw.xdotool("mousemove", "--window", x, "5", "5")
            qw.steady_shot(q, out_dir, "combine-preview.png")
            check(qw.widget(q, "Label", "Page 2 of 2") is not None, "the counter reads Page 2 of 2")
            qw.xdotool("key", "--window", x, "Escape")
            check(wait_until("Escape closes the preview", 10, lambda: combine_state(q)["preview"] is None),
                  "Escape closes the preview")
    # Expand all.
    qw.click_widget(q, window, "Button", "Expand all")
    check(wait_until("the red file expands", 10, lambda: combine_state(q)["expanded"] == ["a-red.pdf"]),
          f"Expand all expands the red file: {combine_state(q)['expanded']}")
    check(wait_until("two red page cards and the blue card", 20,
                     lambda: card(q, "Page 1 \u00b7 a-red.pdf") and card(q, "Page 2 \u00b7 a-red.pdf")
                     and card(q, "b-blue.pdf")),
          "two red page cards and the blue card show")
    wait_until("the page thumbnails are ready", 30,
               lambda: all(s.startswith("Ready") for s in combine_state(q)["thumbnails"]))
    qw.steady(q)
    shot = os.path.join(out_dir, "combine-expanded.png")
    q.screenshot(shot)
    pixels = qw.png_pixels(open(shot, "rb").read())
    for label, test in (("Page 1 \u00b7 a-red.pdf", reddish), ("Page 2 \u00b7 a-red.pdf", reddish),
                        ("b-blue.pdf", bluish)):
        w = card(q, label)
        if w is not None:
            check(test(picture_colour(pixels, w)), f"{label} shows its colour: {picture_colour(pixels, w)}")
    # Combine, save and draw.
    qw.click_widget(q, window, "Button", "Combine")
    state = qw.wait_documents(q, "the combined document opens")
    if not check(state is not None, "a tab opens"):
        return
    check(state["documents"][0].get("pages") == 3, f"three pages: {state['documents'][0].get('pages')}")
    target = window.path("combined-grid.pdf")
    if check(qw.save_new(q, target), "the Save dialog writes combined-grid.pdf"):
        qw.qpdf_checked(target)
        colours = drawn_colours(target, window.work)
        check(len(colours) == 3 and reddish(colours[0]) and reddish(colours[1]) and bluish(colours[2]),
              f"mutool draws red, red, blue: {colours}")
    q.call("ui.quit")


def main():
    def runs(work, picker):
        picker.answer(qw.made_folder(work, "folder", {"a-red.pdf": coloured_pdf(b"1 0 0", 2),
                                                      "b-blue.pdf": coloured_pdf(b"0 0 1", 1)}))
        return [qw.Whole({}, run)]
    return qw.with_picker("quire-combine-grid-", runs, only="--directory", tools=("xdotool", "mutool", "qpdf"))


if __name__ == "__main__":
    sys.exit(main())
