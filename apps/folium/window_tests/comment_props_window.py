#!/usr/bin/env python3
"""Comment properties from the page's right-click menu and the Comments panel's card menu.

comment_props_window.py QUIRE OUT_DIR

`quire --control cf --language en --panel comments props.pdf`, the page holding Ana's red
rectangle and Carol's green one. A right click on Ana's rectangle and "Properties…" open
"Rectangle Properties" on its Appearance tab (the tabs Appearance, General and Review
History, Colour, Fill colour, Opacity and Thickness, Locked, OK and Cancel). With the real
pointer: "Blue", the Opacity track at its middle, the General tab, the Author field
(cleared and typed "Bo"), the Subject field ("Totals"), "Locked", then OK; Ctrl+S saves.
On Carol's card in the Comments tab, "More" and "Properties…" open the same dialog for her
rectangle, whose Review History says "No status has been set."; Cancel closes it and
changes nothing. qpdf --check passes; qpdf --json reads Ana's Square with C [0 0.47 0.84],
F with bit 128 set, CA about 0.5, T "Bo" and Subj "Totals", and Carol's unchanged.
Screenshots in OUT_DIR: props-menu.png, props-appearance.png, props-blue.png,
props-general.png, props-card.png and props-history.png. Exits 0 when every check holds,
77 when xdotool or qpdf is missing.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402


def props_pdf():
    return qw.pdf_file([
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R] >>",
        b"<< /Type /Annot /Subtype /Square /Rect [150 450 450 650] /C [1 0 0] /BS << /W 3 >> "
        b"/T (Ana) /Contents (Check the totals) /NM (ana-1) >>",
        b"<< /Type /Annot /Subtype /Square /Rect [150 150 450 300] /C [0 0.6 0] /BS << /W 3 >> "
        b"/T (Carol) /Contents (Looks fine) /NM (carol-1) >>",
    ])


def widgets(q, role=None):
    params = {"limit": 500}
    if role:
        params["role"] = role
    return q.call("ui.inspect", params)["widgets"]


def widget(q, role, label):
    for w in widgets(q, role):
        if w.get("label") == label:
            return w
    return None


def centre(w):
    x0, y0, x1, y1 = w["rect"]
    return int((x0 + x1) / 2), int((y0 + y1) / 2)


def click_at(x_win, x, y, button="1"):
    qw.xdotool("mousemove", "--window", x_win, str(x), str(y))
    time.sleep(0.2)
    qw.xdotool("click", "--window", x_win, button)
    time.sleep(0.4)


def click_widget(q, x_win, role, label):
    w = wait_until(f"{label} is shown", 10, lambda: widget(q, role, label))
    if not check(w is not None, f"the dialog shows {role} {label!r}"):
        return None
    click_at(x_win, *centre(w))
    return w


def dialog_open(q):
    return widget(q, "Tab", "Appearance") is not None


def labels(q):
    return [w.get("label") for w in widgets(q)]


def run(q, window, out_dir):
    x = qw.x_window(window.program)
    qw.xdotool("windowfocus", "--sync", x)
    page = wait_until("the page is drawn", 30, lambda: qw.first_page(q))
    if not page:
        return
    time.sleep(1.0)
    sx, sy = qw.page_mapper(page)
    # The page's menu on Ana's rectangle (its top edge).
    click_at(x, sx(300), sy(650), "3")
    item = wait_until("the menu opens", 10, lambda: widget(q, "MenuItem", "Properties…"))
    if not check(item is not None, "a right click on the rectangle offers Properties…"):
        return
    time.sleep(0.3)
    q.screenshot(os.path.join(out_dir, "props-menu.png"))
    click_at(x, *centre(item))
    if not check(wait_until("the dialog opens", 10, lambda: dialog_open(q)), "Properties… opens the dialog"):
        return
    time.sleep(0.5)
    shown = labels(q)
    check("Rectangle Properties" in shown, "the title reads Rectangle Properties")
    for role, label in [("Tab", "General"), ("Tab", "Review History"), ("Button", "Blue"),
                        ("Button", "No fill"), ("Slider", "Opacity"), ("Slider", "Thickness"),
                        ("CheckBox", "Locked"), ("Button", "OK"), ("Button", "Cancel")]:
        check(widget(q, role, label) is not None, f"the dialog shows {role} {label!r}")
    q.screenshot(os.path.join(out_dir, "props-appearance.png"))
    click_widget(q, x, "Button", "Blue")
    opacity = widget(q, "Slider", "Opacity")
    if opacity:
        # The track runs from 6 points in to 58 points before the end (the value's text).
        x0, y0, x1, y1 = opacity["rect"]
        click_at(x, int((x0 + 6 + x1 - 58) / 2), int((y0 + y1) / 2))
        now = widget(q, "Slider", "Opacity")
        check(now is not None and now.get("value") == "50%", f"the opacity reads 50% ({now and now.get('value')})")
    click_widget(q, x, "CheckBox", "Locked")
    time.sleep(0.3)
    q.screenshot(os.path.join(out_dir, "props-blue.png"))
    click_widget(q, x, "Tab", "General")
    author = click_widget(q, x, "TextField", "Author")
    if author:
        for _ in range(5):
            qw.xdotool("key", "--window", x, "BackSpace")
        qw.xdotool("type", "--window", x, "--delay", "60", "Bo")
        time.sleep(0.3)
        now = widget(q, "TextField", "Author")
        check(now is not None and now.get("value") == "Bo", f"the author reads Bo ({now and now.get('value')})")
    if click_widget(q, x, "TextField", "Subject"):
        qw.xdotool("type", "--window", x, "--delay", "60", "Totals")
        time.sleep(0.3)
    q.screenshot(os.path.join(out_dir, "props-general.png"))
    click_widget(q, x, "Button", "OK")
    check(wait_until("the dialog closes", 10, lambda: not dialog_open(q)), "OK closes the dialog")
    check(wait_until("the change is made", 10, lambda: q.call("ui.state")["documents"][0]["dirty"]),
          "OK changes the document")
    pdf = window.path("props.pdf")
    before = os.stat(pdf).st_mtime_ns
    qw.xdotool("key", "--window", x, "--delay", "50", "ctrl+s")
    check(wait_until("the file is written", 30, lambda: os.stat(pdf).st_mtime_ns != before
                     and not q.call("ui.state")["documents"][0]["dirty"]), "Ctrl+S writes props.pdf")
    # Carol's card in the Comments tab: select it, then its More menu.
    card = wait_until("Carol's card is listed", 10,
                      lambda: next((w for w in widgets(q, "Button") if w["label"].startswith("Carol:")), None))
    if not check(card is not None, "the Comments tab lists Carol's card"):
        return
    click_at(x, *centre(card))
    more = wait_until("the card offers More", 10, lambda: widget(q, "Button", "More"))
    if not check(more is not None, "the selected card shows More"):
        return
    click_at(x, *centre(more))
    item = wait_until("the card menu opens", 10, lambda: widget(q, "MenuItem", "Properties…"))
    if not check(item is not None, "the card menu offers Properties…"):
        return
    time.sleep(0.3)
    q.screenshot(os.path.join(out_dir, "props-card.png"))
    click_at(x, *centre(item))
    if not check(wait_until("the dialog opens", 10, lambda: dialog_open(q)), "the card's Properties… opens the dialog"):
        return
    click_widget(q, x, "Tab", "Review History")
    check(wait_until("the history shows", 10, lambda: "No status has been set." in labels(q)),
          "Carol's rectangle has no review history")
    time.sleep(0.3)
    q.screenshot(os.path.join(out_dir, "props-history.png"))
    click_widget(q, x, "Button", "Cancel")
    check(wait_until("the dialog closes", 10, lambda: not dialog_open(q)), "Cancel closes the dialog")
    time.sleep(0.5)
    check(not q.call("ui.state")["documents"][0]["dirty"], "Cancel leaves the document unchanged")


def main():
    if shutil.which("xdotool") is None or shutil.which("qpdf") is None:
        print("xdotool or qpdf is not installed: skipped")
        return 77
    quire, out_dir = qw.arguments()
    folder = tempfile.mkdtemp(prefix="quire-comment-props-")

    def body(q, window):
        if qw.wait_documents(q, "props.pdf is open"):
            run(q, window, out_dir)
        q.call("ui.quit")

    window = qw.session(quire, {"props.pdf": props_pdf()}, body, args=("--panel", "comments"),
                        folder=folder)
    saved = window.path("props.pdf")
    check(subprocess.run(["qpdf", "--check", saved], capture_output=True, timeout=60).returncode == 0,
          "qpdf --check passes on the saved file")
    squares = {a.get("/NM"): a for a in qw.qpdf_annotations(saved) if a.get("/Subtype") == "/Square"}
    ana = squares.get("u:ana-1")
    carol = squares.get("u:carol-1")
    if check(ana is not None and carol is not None, f"qpdf finds both rectangles ({list(squares)})"):
        colour = [round(c, 2) for c in ana.get("/C", [])]
        check(colour == [0, 0.47, 0.84], f"Ana's C is [0 0.47 0.84] ({colour})")
        check(int(ana.get("/F", 0)) & 128 == 128, f"Ana's F has the Locked bit ({ana.get('/F')})")
        check(abs(float(ana.get("/CA", 1)) - 0.5) < 0.011, f"Ana's CA is about 0.5 ({ana.get('/CA')})")
        check(ana.get("/T") == "u:Bo", f"Ana's T is Bo ({ana.get('/T')})")
        check(ana.get("/Subj") == "u:Totals", f"Ana's Subj is Totals ({ana.get('/Subj')})")
        check([round(c, 2) for c in carol.get("/C", [])] == [0, 0.6, 0] and "/F" not in carol,
              f"Carol's rectangle is unchanged ({carol})")
    print("failures:", len(qw.failures))
    return qw.outcome(folder)


if __name__ == "__main__":
    sys.exit(main())
