#!/usr/bin/env python3
"""A distance measured on a drawing, the measuring panel's buttons and the CSV export, in
the real window.

measure_window.py QUIRE OUT_DIR

`quire --control cf --language en plan.pdf`, where plan.pdf's page strokes a line from
(100, 500) to (400, 500). "measure.distance" run over the control channel chooses the tool
(ui.state's quick_tool reads measure-distance) and opens the measuring panel; two clicks of
the real pointer a point or so off the line's ends snap onto them and add the measurement;
the panel lists it ("Page 1: 4.17 in "). The panel's Perimeter button, pressed through the
widget registry, chooses that tool and shows itself selected; "Calibrate from two points"
chooses calibration and none of the three is selected then. Ctrl+S writes plan.pdf.
"measure.export" asks a stand-in zenity for the file, which answers with measurements.csv;
the notification reads "Saved measurements.". qpdf --check passes; qpdf --json finds the Line
annotation with /IT /LineDimension, its /L on the line's ends and /Measure with /Subtype /RL;
mutool draw -F txt shows "4.17 in"; python's csv reads the export back: the header and one
row for page 1 with the value 4.17 and the unit "in". Screenshots: measure-drawing.png,
measure-rubber.png (the rubber line, the snap ring and the live reading), measure-placed.png
and measure-panel.png in OUT_DIR. Exits 0 when every check holds, 77 when
xdotool, qpdf or mutool is missing.
"""

import csv
import io
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, page_mapper, wait_until, widget  # noqa: E402

DRAWING = b"0 0 0 RG 2 w 100 500 m 400 500 l S"


def state(q):
    return q.call("ui.state")


def tool_is(q, name):
    return wait_until(f"the tool is {name}", 10, lambda: state(q).get("quick_tool") == name)


def press(q, label):
    """The panel's button `label` pressed through the widget registry, once it is listed."""
    w = qw.settled(q, "Button", label)
    if not check(w is not None, f"the panel lists the button {label!r}"):
        return None
    return q.call("ui.click", {"id": w["id"]})


def selected(q, label):
    w = widget(q, "Button", label)
    return bool(w and w.get("selected"))


def measure(q, window, out_dir, picker):
    x = qw.focused(window)
    page = qw.drawn_page(q)
    if not page:
        return
    qw.run_command(q, "measure.distance")
    if not check(tool_is(q, "measure-distance"), "measure.distance chooses the distance tool"):
        return
    check(wait_until("the panel shows", 10, lambda: "Click the first point to begin." in qw.labels(q)),
          "the measuring panel shows its empty reading")
    page = qw.drawn_page(q)
    sx, sy = page_mapper(page)
    # Before the first click the snap ring already shows where the point would land.
    subprocess.run(["xdotool", "mousemove", "--window", x, str(sx(101)), str(sy(501))],
                   capture_output=True, timeout=30)
    qw.frames(q)
    q.screenshot(os.path.join(out_dir, "measure-drawing.png"))
    # A little off each end: snapping puts the points on the line's ends.
    qw.press_at(x, sx(101), sy(501))
    check(wait_until("the first point is placed", 10,
                     lambda: "Click the first point to begin." not in qw.labels(q)),
          "the first click starts the reading")
    # The rubber line follows the pointer; near the other end the snap ring shows.
    subprocess.run(["xdotool", "mousemove", "--window", x, str(sx(399)), str(sy(499))],
                   capture_output=True, timeout=30)
    qw.frames(q)
    q.screenshot(os.path.join(out_dir, "measure-rubber.png"))
    check("4.17 in" in qw.labels(q), "the live reading shows 4.17 in at the other end")
    qw.press_at(x, sx(399), sy(499))
    check(wait_until("the measurement is added", 20, lambda: state(q)["documents"][0]["dirty"]),
          "two clicks add the measurement")
    listed = wait_until("the panel lists it", 10, lambda: widget(q, "Button", "Page 1: 4.17 in "))
    check(listed is not None, "the panel lists \"Page 1: 4.17 in \"")
    check("Saved measurements: 1" in qw.labels(q), "the panel counts one saved measurement")
    qw.rendered_shot(q, out_dir, "measure-placed.png")
    qw.ctrl_s(q, x, window.path("plan.pdf"))

    press(q, "Perimeter")
    check(tool_is(q, "measure-perimeter"), "the panel's Perimeter button chooses the perimeter tool")
    check(wait_until("Perimeter shows selected", 10, lambda: selected(q, "Perimeter")),
          "the Perimeter button shows selected")
    press(q, "Calibrate from two points")
    check(tool_is(q, "measure-calibrate"), "\"Calibrate from two points\" chooses calibration")
    check(wait_until("no tool button shows selected", 10,
                     lambda: not any(selected(q, b) for b in ("Distance", "Perimeter", "Area"))),
          "with calibration none of the three tool buttons is selected")
    qw.frames(q)
    q.screenshot(os.path.join(out_dir, "measure-panel.png"))

    picker.answer(window.path("measurements.csv"))
    qw.run_command(q, "measure.export")
    check(wait_until("the export is written", 30, lambda: os.path.exists(window.path("measurements.csv"))),
          "the export writes measurements.csv")
    check(wait_until("the export is told", 10, lambda: state(q).get("notice") == "Saved measurements."),
          f"the notification says the measurements are saved ({state(q).get('notice')!r})")
    check("measurements.csv" in picker.asked(), f"the picker proposes measurements.csv: {picker.asked()!r}")


def judge(saved, exported):
    qw.qpdf_checked(saved)
    found = qw.qpdf_annotations(saved)
    lines = [a for a in found if a.get("/Subtype") == "/Line"]
    if check(lines, f"qpdf finds a Line annotation ({found})"):
        line = lines[0]
        check(line.get("/IT") == "/LineDimension", f"the Line is a dimension ({line.get('/IT')})")
        ends = line.get("/L") or []
        check(len(ends) == 4 and all(abs(a - b) < 1e-6 for a, b in zip(ends, [100, 500, 400, 500])),
              f"its ends are the line's ends ({ends})")
        m = line.get("/Measure")
        measures = [m] if isinstance(m, dict) else [d for d in qw.qpdf_dictionaries(saved)
                                                    if d.get("/Type") == "/Measure"]
        check(m is not None and any(d.get("/Subtype") == "/RL" for d in measures),
              f"it carries a /RL measure ({m}, {measures})")
    drawn = subprocess.run(["mutool", "draw", "-q", "-F", "txt", "-o", "-", saved, "1"],
                           capture_output=True, timeout=60)
    text = drawn.stdout.decode("utf-8", "replace")
    check("4.17 in" in text, f"mutool draw shows the value text ({text.strip()!r})")
    if not os.path.exists(exported):
        return
    with open(exported, "rb") as f:
        data = f.read()
    check(data.endswith(b"\r\n"), "the export's lines end in CR LF")
    rows = list(csv.reader(io.StringIO(data.decode("utf-8"), newline="")))
    if check(len(rows) == 2, f"the export holds the header and one row ({rows})"):
        header, row = rows
        check(header[:5] == ["Page", "Index", "Type", "Value", "Unit"], f"the export's header ({header})")
        record = dict(zip(header, row))
        check(record.get("Page") == "1" and record.get("Type") == "distance",
              f"the row is page 1's distance ({record})")
        check(abs(float(record.get("Value", "nan")) - 300 / 72) < 1e-9 and record.get("Unit") == "in",
              f"the row reads 300/72 in ({record})")


def main():
    pdf = qw.one_page_pdf(qw.stream(DRAWING), page=b"/Contents 4 0 R")
    return qw.with_picker("quire-measure-", lambda work, picker: [
        qw.Run("plan.pdf", pdf, lambda q, w, out_dir: measure(q, w, out_dir, picker),
               after=lambda w: judge(w.path("plan.pdf"), w.path("measurements.csv")))],
        tools=("xdotool", "qpdf", "mutool"))


if __name__ == "__main__":
    sys.exit(main())
