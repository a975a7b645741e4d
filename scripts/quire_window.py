"""What every real-window test script shares: the program started under the display in a
private folder, the control channel connected, checks counted, small PDFs and PNGs.

    import quire_window as qw

    def run(quire, window):
        qw.wait_documents(quire, "box.pdf is open")
        quire.screenshot(os.path.join(out_dir, "box.png"))
        quire.call("ui.quit")

    window = qw.session(quire_exe, {"box.pdf": pdf_bytes}, run)
    return qw.outcome(window.work)

A check that fails is printed and counted; the script's exit status says whether any did.
"""

import atexit
import contextlib
import functools
import json
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

from quire_control import Client

failures = []

# The client of the running session, for the helpers that are given only the X window.
SESSION = [None]

# Two releases of the left button on one widget within the toolkit's double-click time make a
# double click. LAST_CLICK is when the pointer helpers last let the left button go
# (time.monotonic) and on which listed widget (None: a point, whatever is there).
DOUBLE_CLICK_SECONDS = 0.4
LAST_CLICK = [-1e9, None]


def apart_from_last_click(button="1", widget_id=None):
    """Waits out what is left of the double-click time since the last click, so that a click
    meant as one of its own is not read as the second half of a double click. A click on a
    listed widget other than the last one clicked cannot pair with it and goes at once."""
    if button != "1":
        return
    if widget_id is not None and LAST_CLICK[1] is not None and widget_id != LAST_CLICK[1]:
        return
    # Time itself is the gesture here: nothing in the window says the time has run out.
    left = LAST_CLICK[0] + DOUBLE_CLICK_SECONDS + 0.05 - time.monotonic()
    if left > 0:
        time.sleep(left)


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what, file=sys.stderr)
    return condition


PT_BR_CATALOGUE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "libs", "ui",
                               "i18n", "pt-br.tsv")
_pt_br = None


def pt(english):
    """The pt-BR catalogue's plain entry for `english`, checked to be there (else the English)."""
    global _pt_br
    if _pt_br is None:
        _pt_br = {}
        with open(PT_BR_CATALOGUE, encoding="utf-8") as f:
            for line in f:
                parts = line.rstrip("\n").split("\t")
                if len(parts) == 3 and parts[0] == "":
                    _pt_br[parts[1]] = parts[2]
    check(english in _pt_br, f"the pt-BR catalogue says {english!r}")
    return _pt_br.get(english, english)


def checker_options(q):
    """"a11y.check" opens the accessibility checker's options (a failed check when not)."""
    q.call("ui.command", {"id": "a11y.check"})
    return check(wait_until("the options open", 20,
                            lambda: q.call("ui.state")["dialog"] == "AccessibilityOptions"),
                 "\"a11y.check\" opens the checker's options")


def tool_is(q, tool, what):
    """A failed check unless the quick tool in front is `tool`: `what` says what chose it."""
    state = q.call("ui.state")
    return check(state["quick_tool"] == tool, f"{what} ({state['quick_tool']})")


def run_command(q, command, what=None):
    """Runs `command` through the control channel; a failed check unless it ran."""
    ran = q.call("ui.command", {"id": command})
    return check(ran == {"ran": command}, f"{what or command + ' runs'}: {ran}")


def wait_until(what, seconds, probe):
    """The first true value of `probe` within `seconds`, or None and a failed check."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = probe()
        if value:
            return value
        time.sleep(0.2)
    check(False, what)
    return None


def dialog_shows(q, dialog, what, seconds=20):
    """Whether the window reports the dialog `dialog` within `seconds`, a failed check `what`
    when it does not."""
    return check(wait_until(f"the dialog {dialog} opens", seconds,
                            lambda: q.call("ui.state")["dialog"] == dialog), what)


def command_opens(q, command, dialog, what, seconds=20):
    """`command` asked for through the control channel, then dialog_shows of `dialog`."""
    q.call("ui.command", {"id": command})
    return dialog_shows(q, dialog, what, seconds)


def dialog_on_page(q, command, dialog, what):
    """Once the first page is drawn, `command` run (run_command) and its dialog `dialog` shown
    (dialog_shows, a failed check `what` when not): the undo steps the document held before
    the command, or None when the dialog does not show."""
    drawn_page(q)
    steps = undo_steps(q)
    run_command(q, command)
    return steps if dialog_shows(q, dialog, what) else None


def spooler_queue_chosen(q, label="Printer:"):
    """Whether the Print dialog's printer button `label` comes to read the private spooler's
    default queue "quire-test" within 30 s (see private_spooler), a failed check when not."""
    return check(wait_until("the printer list arrives", 30,
                            lambda: (w := widget(q, "Button", label)) and w.get("value") == "quire-test"),
                 "the spooler's default queue \"quire-test\" is chosen")


def wait_documents(quire, what, count=1):
    """The window's state once `count` documents are open, none of them a form still being
    laid out (None and a failed check else)."""
    def opened(s):
        done = [d for d in s["documents"] if not d.get("laying_out")]
        return s if len(s["documents"]) >= count and len(done) == len(s["documents"]) else None
    return wait_until(what, 60, lambda: opened(quire.call("ui.state")))


def arguments():
    """The program and the folder for screenshots, as every script is called with them."""
    return os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])


def pdf_file(objects):
    """A PDF of the object bodies given, numbered from 1 (the first is the catalogue)."""
    out = b"%PDF-1.7\n"
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (number, body)
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return out


def stream(content, entries=b""):
    """A stream object's body holding `content`."""
    return b"<< %s/Length %d >>\nstream\n%s\nendstream" % (entries, len(content), content)


def rgb_picture(hex_rgb):
    """An image XObject of 2 x 2 pixels of the colour `hex_rgb` (six hex digits)."""
    return stream(hex_rgb * 4 + b">", b"/Type /XObject /Subtype /Image /Width 2 /Height 2 "
                  b"/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /ASCIIHexDecode ")


# A content stream the editor added: a blue box at (400, 600), 100 by 50, marked as an added
# text item of that rectangle.
ADDED_BOX = stream(b"q 1 0 0 1 0 0 cm 0 0 1 rg 400 600 100 50 re f Q",
                   b"/FLMark /Added /FLAdded << /Kind /Text /Text (Box) /Rect [400 600 500 650] >> ")


def one_page_pdf(*objects, catalog=b"", page=b"", size=(612, 792)):
    """A PDF of one page of `size` points: the catalogue (with the entries `catalog` added),
    the page tree and the page (with `page` added) as objects 1 to 3, then `objects` from 4 on."""
    def dictionary(entries, extra):
        return b"<< " + entries + (b" " + extra if extra else b"") + b" >>"
    return pdf_file([dictionary(b"/Type /Catalog /Pages 2 0 R", catalog),
                     b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                     dictionary(b"/Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d]" % size, page),
                     *objects])


def xfa_form_pdf(template, datasets, page=b"", objects=()):
    """An XFA form the viewer lays out on opening: the catalogue (asking for the rendering),
    the page tree, the AcroForm naming the template and datasets packets (objects 4 and 5),
    then one placeholder page (object 6, with `page` added) and `objects` from 7 on."""
    return pdf_file([
        b"<< /Type /Catalog /Pages 2 0 R /AcroForm 3 0 R /NeedsRendering true >>",
        b"<< /Type /Pages /Kids [6 0 R] /Count 1 >>",
        b"<< /Fields [] /XFA [(template) 4 0 R (datasets) 5 0 R] >>",
        stream(template),
        stream(datasets),
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]" + (b" " + page if page else b"") + b" >>",
        *objects,
    ])


def letter_form_pdf(fields, data, page=b"", objects=()):
    """xfa_form_pdf of a template whose subform form1 flows `fields` (template XML) on letter
    pages with half-inch margins, and of datasets whose form1 holds `data`."""
    template = (b"<template xmlns=\"http://www.xfa.org/schema/xfa-template/3.3/\">"
                b"<subform name=\"form1\" layout=\"tb\">"
                b"<pageSet><pageArea name=\"Page1\"><contentArea x=\"0.5in\" y=\"0.5in\" w=\"7.5in\" "
                b"h=\"10in\"/><medium stock=\"letter\" short=\"8.5in\" long=\"11in\"/></pageArea></pageSet>"
                + fields + b"</subform></template>")
    datasets = (b"<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"><xfa:data><form1>"
                + data + b"</form1></xfa:data></xfa:datasets>")
    return xfa_form_pdf(template, datasets, page, objects)


# The fields qty and total, which a FormCalc calculate script makes qty * 2 + 1, and their
# data, qty 4 (for letter_form_pdf).
QTY_TOTAL_FIELDS = (b"<field name=\"qty\" w=\"3in\" h=\"24pt\"><ui><textEdit/></ui></field>"
                    b"<field name=\"total\" w=\"3in\" h=\"24pt\"><ui><textEdit/></ui><calculate>"
                    b"<script contentType=\"application/x-formcalc\">qty * 2 + 1</script></calculate></field>")
QTY_TOTAL_DATA = b"<qty>4</qty><total></total>"


def text_page_pdf(text, *objects, catalog=b"", size=48, at=(72, 600)):
    """One page saying `text` in `size`-point Helvetica from `at`: its content stream is
    object 4 and the font 5, `objects` follow from 6 on; `catalog` goes into the catalogue."""
    return one_page_pdf(stream(b"BT /F1 %d Tf %d %d Td (%s) Tj ET" % (size, at[0], at[1], text)),
                        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", *objects,
                        catalog=catalog, page=b"/Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >>")


def two_fields_pdf(second_rect=b"72 700 272 720"):
    """Two pages with a text field each: "first" (one) near the top of page 1, "second" (two)
    at `second_rect` on page 2, both with a black border."""
    return pdf_file([
        b"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 6 0 R] /DA (/Helv 0 Tf 0 g) >> >>",
        b"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R] >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [6 0 R] >>",
        b"<< /T (first) /FT /Tx /V (one) /Subtype /Widget /F 4 /Rect [72 700 272 720] /P 3 0 R "
        b"/MK << /BC [0 0 0] >> >>",
        b"<< /T (second) /FT /Tx /V (two) /Subtype /Widget /F 4 /Rect [" + second_rect + b"] /P 4 0 R "
        b"/MK << /BC [0 0 0] >> >>",
    ])


def sum_form_pdf(a, b, total, entries):
    """One page with the text fields a, b and total (their values given), total calculated as
    a + b; `entries` are added to each field's widget."""
    calc = b'AFSimple_Calculate\\("SUM", new Array \\("a", "b"\\)\\);'
    fields = [b"<< /T (%s) /FT /Tx /V (%s) /Subtype /Widget /F 4 /Rect [72 %d 272 %d] %s"
              % (name, value, y, y + 20, entries)
              for name, value, y in ((b"a", a, 700), (b"b", b, 660), (b"total", total, 620))]
    return one_page_pdf(fields[0] + b" >>", fields[1] + b" >>",
                        fields[2] + b" /AA << /C << /S /JavaScript /JS (" + calc + b") >> >> >>",
                        catalog=b"/AcroForm << /Fields [4 0 R 5 0 R 6 0 R] /CO [6 0 R] /DA (/Helv 0 Tf 0 g) >>",
                        page=b"/Annots [4 0 R 5 0 R 6 0 R]")


def box_pdf(content=b"0 0 0 rg 100 100 412 592 re f"):
    """One 612 x 792 page with a black rectangle (100, 100)-(512, 692)."""
    return one_page_pdf(stream(content), page=b"/Contents 4 0 R")


def pages_pdf(contents, catalog=b""):
    """612 x 792 pages drawn by the content streams `contents`, all with Helvetica as /F1; the
    catalogue has the entries `catalog` added."""
    n = len(contents)
    objects = [b"<< /Type /Catalog /Pages 2 0 R " + (catalog + b" " if catalog else b"") + b">>",
               b"<< /Type /Pages /Kids [%s] /Count %d >>" % (b" ".join(b"%d 0 R" % (3 + i) for i in range(n)), n)]
    for i in range(n):
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents %d 0 R "
                       b"/Resources << /Font << /F1 %d 0 R >> >> >>" % (3 + n + i, 3 + 2 * n))
    objects.extend(stream(content) for content in contents)
    objects.append(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    return pdf_file(objects)


def three_pages_pdf():
    """Pages red, green and blue, each with its number, sharing one font."""
    return pages_pdf([colour + b" rg 50 50 512 692 re f 1 1 1 rg BT /F1 96 Tf 260 380 Td (%d) Tj ET" % (i + 1)
                      for i, colour in enumerate([b"1 0 0", b"0 0.6 0", b"0 0 1"])])


def qpdf_dictionaries(pdf):
    """The dictionaries among the objects of a PDF as qpdf --json lists them."""
    data = json.loads(subprocess.run(["qpdf", "--json", pdf], capture_output=True, text=True,
                                     timeout=60).stdout)
    objects = data.get("qpdf", [{}, {}])[1] if "qpdf" in data else data.get("objects", {})
    found = []
    for value in objects.values():
        body = value.get("value", value) if isinstance(value, dict) else value
        if isinstance(body, dict):
            found.append(body)
    return found


def qpdf_annotations(pdf):
    """The annotation dictionaries of a PDF as qpdf --json lists them."""
    return [body for body in qpdf_dictionaries(pdf) if body.get("/Type") == "/Annot"]


def qpdf(*args):
    """qpdf's run on `args`, its output as text."""
    return subprocess.run(["qpdf", *args], capture_output=True, text=True, timeout=60)


def qpdf_checked(path, *options):
    """Whether `qpdf --check` passes on `path`; a failed check with qpdf's words when not."""
    checked = qpdf("--check", *options, path)
    return check(checked.returncode == 0,
                 f"qpdf --check passes on {os.path.basename(path)}: {checked.stdout}{checked.stderr}")


def combined_view(path, page_count, what, bookmarks, *keys):
    """A combined file judged: qpdf --check passes on `path`, `qpdf --json` reads its pages,
    outlines and `keys`, it holds `page_count` pages (a failed check `what` when not) and its
    bookmarks are `bookmarks`, (title, page from 1) for each file combined. The JSON read, or
    None (a failed check) when qpdf reads none."""
    qpdf_checked(path)
    shown = qpdf("--json", "--json-key=pages", "--json-key=outlines", *(f"--json-key={k}" for k in keys), path)
    if not check(shown.returncode in (0, 3), f"qpdf --json reads {path}: {shown.stderr}"):
        return None
    view = json.loads(shown.stdout)
    check(len(view["pages"]) == page_count, f"{what}: {len(view['pages'])}")
    marks = [(o["title"], o.get("destpageposfrom1")) for o in view["outlines"]]
    check(marks == bookmarks, f"a bookmark per file at its first page: {marks}")
    return view


def qpdf_text(value):
    """A string of `qpdf --json` ("u:Text1" or "b:..." in its second version) as plain text."""
    if isinstance(value, str) and value[:2] in ("u:", "b:"):
        return value[2:]
    return value


def qpdf_fields(pdf):
    """The form fields of `pdf` as `qpdf --json` lists them (empty when qpdf reads none)."""
    shown = qpdf("--json", "--json-key=acroform", pdf)
    return json.loads(shown.stdout).get("acroform", {}).get("fields", []) if shown.stdout else []


BBOX_WORD = re.compile(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>')


def bbox_words(pdf):
    """The words `pdftotext -bbox` finds in `pdf`, in its order: (text, x_min, y_min, x_max,
    y_max), in points with y counted down from the page's top."""
    out = subprocess.run(["pdftotext", "-bbox", pdf, "-"], capture_output=True, text=True, timeout=60).stdout
    return [(m.group(5), *(float(v) for v in m.groups()[:4])) for m in BBOX_WORD.finditer(out)]


def qpdf_objects(path):
    """The dictionaries among the objects of `path` by their keys, as `qpdf --json=2` reads
    them, after `qpdf --check` (each a failed check when it fails)."""
    qpdf_checked(path)
    shown = qpdf("--json=2", "--json-key=qpdf", path)
    check(shown.returncode == 0, f"qpdf --json reads {path}: {shown.stderr}")
    objects = json.loads(shown.stdout)["qpdf"][1] if shown.stdout else {}
    return {k: o["value"] for k, o in objects.items() if isinstance(o.get("value"), dict)}


def digital_id(work, signer, password):
    """An RSA digital ID made by openssl in `work`: a self-signed certificate for `signer` and
    its key, exported under `password`; gives the file's path."""
    key, cert, p12 = (os.path.join(work, n) for n in ("id.key", "id.crt", "signer.p12"))
    made = subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                           "-out", cert, "-days", "365", "-subj", f"/CN={signer}/O=Window Tests"],
                          capture_output=True, text=True)
    check(made.returncode == 0, f"openssl makes the certificate: {made.stderr}")
    exported = subprocess.run(["openssl", "pkcs12", "-export", "-inkey", key, "-in", cert, "-out", p12,
                               "-passout", f"pass:{password}", "-name", signer],
                              capture_output=True, text=True)
    check(exported.returncode == 0, f"openssl exports the digital ID: {exported.stderr}")
    return p12


def missing(*tools):
    """Whether one of the outside tools a script needs is not installed; it says so, and the
    script then skips (exit status 77)."""
    if all(shutil.which(tool) for tool in tools):
        return False
    print(f"{' or '.join(tools)} is not installed: skipped")
    return True


def xdotool(*args):
    """xdotool's output for real X input and window look-ups."""
    return subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=60).stdout.strip()


def x_window(program):
    """The X window of the running program, as xdotool names it."""
    return xdotool("search", "--sync", "--pid", str(program.pid)).split("\n")[-1]


def view_settled(quire):
    """Once the active view has stopped moving and every page on screen is drawn: whether it
    did within a minute."""
    def still():
        a = quire.call("ui.state")["active"]
        frames(quire, 3)
        b = quire.call("ui.state")["active"]
        return a and b and a["pages_on_screen"] and a["pages_on_screen"] == b["pages_on_screen"] \
            and b["raster_memory"]["pending_requests"] == 0 and a["zoom_percent"] == b["zoom_percent"]
    done = wait_until("the view settles", 60, still)
    frames(quire, 3)
    return done


def focused_document(quire, window, what):
    """The program's X window with the keyboard focus once a document is open (`what` is the
    check); None, and the program asked to quit, when none opens."""
    if not wait_documents(quire, what):
        quire.call("ui.quit")
        return None
    x_win = x_window(window.program)
    xdotool("windowfocus", "--sync", x_win)
    return x_win


def click_at(window, w):
    """The pointer moved to the middle of the listed widget `w` and pressed there, as a hand does."""
    x0, y0, x1, y1 = w["rect"]
    x = x_window(window.program)
    xdotool("mousemove", "--window", x, str(int((x0 + x1) / 2)), str(int((y0 + y1) / 2)))
    # The press lands on a widget the window has seen the pointer over.
    frames(SESSION[0])
    apart_from_last_click(widget_id=w.get("id"))
    xdotool("click", "1")
    frames(SESSION[0])
    LAST_CLICK[:] = [time.monotonic(), w.get("id")]


def ctrl_s(q, x, pdf, what=None):
    """Ctrl+S typed into the X window `x`: true once `pdf` is written anew and no document is
    left changed, a failed check `what` (by default "Ctrl+S writes" the file's name) else."""
    before = os.stat(pdf).st_mtime_ns
    xdotool("key", "--window", x, "--delay", "50", "ctrl+s")
    return check(wait_until("the file is written", 30, lambda: os.stat(pdf).st_mtime_ns != before
                            and not q.call("ui.state")["documents"][0]["dirty"]),
                 what or f"Ctrl+S writes {os.path.basename(pdf)}")


def press_at(x_win, x, y, button="1"):
    """A click of the real pointer at the point (x, y) of the X window `x_win`, returning once
    the window has taken it."""
    xdotool("mousemove", "--window", x_win, str(x), str(y))
    frames(SESSION[0])
    apart_from_last_click(button)
    xdotool("click", "--window", x_win, button)
    frames(SESSION[0])
    if button == "1":
        LAST_CLICK[:] = [time.monotonic(), None]


def composer_opens(q, x, at):
    """A click of the real pointer at the screen point `at` of the X window `x` with the quick
    note tool in hand: whether the comment composer opens there, a failed check when not."""
    xdotool("mousemove", "--window", x, str(at[0]), str(at[1]))
    frames(q)
    xdotool("click", "--window", x, "1")
    return check(wait_until("the composer opens", 10,
                            lambda: q.call("ui.state")["active"]["comment_composer_open"]),
                 "a click with --quick note opens the composer")


def settled(q, role, label):
    """The widget once it has stood still for a moment (a dialog whose height changes glides
    to its new place), or its last reading after 10 s."""
    last = None
    deadline = time.time() + 10
    while time.time() < deadline:
        w = widget(q, role, label)
        if w is not None and last is not None and w["rect"] == last["rect"]:
            return w
        last = w
        time.sleep(0.3)
    return last


def click_widget(q, window, role, label):
    """The pointer moved to the middle of a listed widget once it stands still and pressed
    there, as a hand does; false, and a failed check, when it is not listed."""
    w = settled(q, role, label)
    if not check(w is not None, f"the {role} \"{label}\" is listed"):
        return False
    click_at(window, w)
    return True


def typed_over(q, window, x, label, text, keys=(), erase=0, what=None):
    """The text field `label` pressed with the real pointer, then on the real keyboard of the
    X window `x` the `keys`, `erase` BackSpaces and `text`; with `what`, a check that the
    field then reads `text`. False when the field is not listed (a failed check)."""
    if not click_widget(q, window, "TextField", label):
        return False
    # The field takes the keyboard in the frame after the press.
    frames(q)
    for key in [*keys, *["BackSpace"] * erase]:
        xdotool("key", "--window", x, key)
    xdotool("type", "--window", x, "--delay", "60", text)
    frames(q)
    if what:
        now = widget(q, "TextField", label)
        check(now is not None and now.get("value") == text, f"{what} ({now and now.get('value')})")
    return True


def shot_and_press(q, window, shot, button, what, closed=None):
    """Once the window stands still the screenshot `shot`, then the dialog's `button` pressed
    with the real pointer: whether the dialog closes within 10 s (`closed(q)` says it has; by
    default the window reports no dialog), a failed check `what` when not."""
    steady(q)
    q.screenshot(shot)
    click_widget(q, window, "Button", button)
    gone = (lambda: closed(q)) if closed else (lambda: q.call("ui.state")["dialog"] is None)
    return check(wait_until("the dialog closes", 10, gone), what)


def pressed_as_one_step(q, window, shot, button, steps, what, notice):
    """shot_and_press of the dialog's `button`; then, once the dialog has closed, the edit it
    made is one undo step more than `steps` within 30 s (`what` names the edit), the toast
    holds `notice` and the pages are drawn again. False when the dialog did not close."""
    if not shot_and_press(q, window, shot, button, f"\"{button}\" closes the dialog"):
        return False
    check(wait_until(f"{what} is applied", 30, lambda: undo_steps(q) == steps + 1), f"{what} is one undo step")
    said = q.call("ui.state")["notice"] or ""
    check(notice in said, f"the toast says {notice!r}: {said}")
    rendered(q)
    return True


def type_into(q, label, text):
    """`text` typed into the text field `label` once it has the keyboard."""
    q.call("ui.focus", {"label": label})
    wait_until(f"\"{label}\" takes the keyboard", 10, lambda: keyboard_in(q, label))
    q.call("ui.type", {"text": text})


def saved_by_ctrl_s(q, window, name):
    """Ctrl+S typed into the program's X window (ctrl_s): the path of the document `name` once
    it is written anew, None (a failed check) when it is not."""
    pdf = window.path(name)
    return pdf if ctrl_s(q, focused(window), pdf) else None


def saved_json(q, window, name, *keys):
    """Ctrl+S typed into the window, then qpdf's check of the file `name` and its qpdf --json
    with the pages, the objects and `keys`: the JSON read, or None after a failed check."""
    pdf = window.path(name)
    ctrl_s(q, focused(window), pdf)
    checked = qpdf("--check", pdf)
    check(checked.returncode == 0, f"qpdf --check passes ({checked.stdout}{checked.stderr})")
    shown = qpdf("--json=2", "--json-key=pages", "--json-key=qpdf", *(f"--json-key={k}" for k in keys), pdf)
    if not check(shown.returncode in (0, 3), f"qpdf --json reads {name} ({shown.stderr})"):
        return None
    return json.loads(shown.stdout)


def page_entries(data, key):
    """(page number from 1, value) of every page of qpdf's JSON `data` whose dictionary has `key`."""
    objects = data["qpdf"][1]
    found = []
    for n, page in enumerate(data["pages"], 1):
        value = objects.get("obj:" + page["object"], {}).get("value", {})
        if key in value:
            found.append((n, value[key]))
    return found


def labels(q):
    """The labels of the widgets ui.inspect lists (at most 500)."""
    return [w.get("label") for w in q.call("ui.inspect", {"limit": 500})["widgets"]]


def save_new(q, target):
    """Ctrl+S on the active document, which has no file yet: the Save dialog (zenity, driven
    with xdotool) is given `target`; true once that file exists, false when either program is
    missing or no dialog shows."""
    if not (shutil.which("zenity") and shutil.which("xdotool")):
        return False
    q.call("ui.key", {"key": "S", "modifiers": ["ctrl"]})
    dialog = wait_until("the save dialog shows", 30, lambda: xdotool(
        "search", "--onlyvisible", "--name", "zenity").split())
    if not dialog:
        return False
    xdotool("windowfocus", "--sync", dialog[0])
    xdotool("key", "--clearmodifiers", "ctrl+a")
    xdotool("type", "--delay", "20", target)
    xdotool("key", "Return")
    return wait_until(f"{target} is saved", 30, lambda: os.path.exists(target)) is not None


def focused(window):
    """The program's X window, given the keyboard focus."""
    x = x_window(window.program)
    xdotool("windowfocus", "--sync", x)
    return x


def frames(q, count=2):
    """Returns once the window has drawn `count` more frames: the channel answers a request in
    the frame that takes it, after the window system's pending input, so real input sent before
    this call has reached the window when it returns."""
    for _ in range(count):
        q.call("ui.state")


def steady(q, what="the window stands still"):
    """Returns once the window shows what it will go on showing: the input sent before has
    reached it, the document in front has no page image left to draw, and every listed widget
    stands where it stood a frame before (a dialog glides to its place, a list opens); a failed
    check `what` after 30 s."""
    frames(q)

    def placed():
        return [(w["id"], w.get("rect"), w.get("value")) for w in q.call("ui.inspect")["widgets"]]

    def still():
        active = q.call("ui.state")["active"]
        if active and active["raster_memory"]["pending_requests"]:
            return False
        return placed() == placed()

    return bool(wait_until(what, 30, still))


def steady_shot(q, out_dir, name):
    """The screenshot OUT_DIR/`name` once the window stands still (steady)."""
    steady(q)
    q.screenshot(os.path.join(out_dir, name))


def rendered_shot(q, out_dir, name):
    """The screenshot OUT_DIR/`name` once the pages are drawn again (rendered)."""
    rendered(q)
    q.screenshot(os.path.join(out_dir, name))


def rendered(q, what="the pages are drawn again"):
    """Returns once the pages on screen have no image left to draw (after an edit the view
    asks for new images in the frames that follow), a failed check `what` after 30 s."""
    frames(q)
    done = wait_until(what, 30, lambda: (a := q.call("ui.state")["active"]) and a["pages_on_screen"]
                      and a["raster_memory"]["pending_requests"] == 0)
    frames(q)
    return check(bool(done), what)


def steady_page(q, what="the first page stands still"):
    """The first page on screen once its image is drawn and it stands where it stood a frame
    before (a scroll to a page glides there), a failed check `what` and None after 30 s."""
    last = [None]

    def still():
        page = first_page(q)
        was, last[0] = last[0], page
        return page if page and was and page["rect"] == was["rect"] else None

    if not rendered(q, what):
        return None
    return wait_until(what, 30, still)


def window_size(q, width, height):
    """`ui.resize` to width x height, and its return once the window reports that size, a
    failed check after 20 s."""
    q.call("ui.resize", {"width": width, "height": height})
    done = wait_until(f"the window becomes {width}x{height}", 20,
                      lambda: (w := q.call("ui.state")["window"])["width"] == width
                      and w["height"] == height)
    frames(q)
    return check(bool(done), f"the window is {width}x{height}")


def drawn_page(q):
    """The first page on screen once its image is drawn (None and a failed check when no page
    shows within 30 s)."""
    page = wait_until("the page is drawn", 30, lambda: first_page(q))
    if page and rendered(q, "the page's image is drawn"):
        page = first_page(q) or page
    return page


def first_page(q):
    """The first page on screen as ui.state reports it, or None."""
    pages = q.call("ui.state")["active"]["pages_on_screen"]
    return pages[0] if pages else None


LAYOUT_PROGRESS = "Laying out the form: page "


def layout_band(q):
    """The band's progress widget while a form's layout job runs, or None."""
    for w in q.call("ui.inspect", {"query": LAYOUT_PROGRESS, "limit": 20})["widgets"]:
        if w["role"] == "Group" and w.get("label", "").startswith(LAYOUT_PROGRESS):
            return w
    return None


def undo_steps(q):
    """The undo steps the active document holds, from the program's own accounting."""
    return q.call("ui.state", {"memory": True})["memory"]["undo_steps"]


def line_typed_and_applied(q, x, text):
    """The open line editor ("Edit text", holding the keyboard) emptied and given `text` on
    the real keyboard of the X window `x`, then applied with Ctrl+Enter: checks that the
    editor reads `text`, that one edit is applied and that the editor closes."""
    xdotool("key", "--window", x, "--delay", "50", "ctrl+a")
    frames(q)
    q.call("ui.type", {"text": text})
    check(wait_until("the text is typed", 10,
                     lambda: (w := widget(q, "TextField", "Edit text")) and w.get("value") == text),
          "the new text is in the editor")
    xdotool("key", "--window", x, "--delay", "50", "ctrl+Return")
    check(wait_until("the edit is applied", 30, lambda: undo_steps(q) == 1), "Ctrl+Enter applies one edit")
    check(wait_until("the editor closes", 10, lambda: not widget(q, "TextField", "Edit text")),
          "the editor closes after applying")


def field_filled(q, x, label, at, text, key, erase=(), shot=None):
    """The page's form field `label` pressed with the real pointer at the screen point `at`
    in the X window `x`, then on the real keyboard `erase` (keys), `text` typed and `key`
    pressed to fill it in: checks that the editor takes the keyboard, reads `text`, and
    that the document then has a change; with `shot`, a screenshot once the window stands
    still. False when the editor never took the keyboard (a failed check)."""
    press_at(x, *at)
    if not check(wait_until("the editor takes the keyboard", 10,
                            lambda: (widget(q, "TextField", label) or {}).get("focused")),
                 f"a click on {label} opens its editor with the keyboard"):
        return False
    if erase:
        xdotool("key", "--window", x, *erase)
    xdotool("type", "--window", x, "--delay", "40", text)
    check(wait_until("the typed text arrives", 10,
                     lambda: (widget(q, "TextField", label) or {}).get("value") == text),
          f"the typed {text!r} is in the editor")
    xdotool("key", "--window", x, key)
    check(wait_until("the value is filled in", 10,
                     lambda: q.call("ui.state")["documents"][0]["dirty"]),
          f"{key} fills {label} in")
    if shot:
        steady(q)
        q.screenshot(shot)
    return True


def grey_page(pdf, folder, name):
    """Page 1 of `pdf` drawn by mutool at 72 dpi in grey into `folder` (NAME.pgm): (width,
    height, bytes), or None when mutool fails."""
    out = os.path.join(folder, name + ".pgm")
    drawn = subprocess.run(["mutool", "draw", "-q", "-r", "72", "-c", "gray", "-o", out, pdf, "1"],
                           capture_output=True, text=True, timeout=60)
    if drawn.returncode != 0:
        return None
    with open(out, "rb") as f:
        data = f.read()
    header = re.match(rb"P5\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
    return int(header.group(1)), int(header.group(2)), data[header.end():]


def colours_hold(pixel, expected, slack=2):
    """Checks each (what, (x, y), (r, g, b)) of `expected` against the rgb_drawing `pixel`:
    the pixel at (x, y) within `slack` of that colour in every channel."""
    for what, at, want in expected:
        got = pixel(*at)
        check(all(abs(a - b) <= slack for a, b in zip(got, want)), f"{what} ({got})")


def rgb_drawing(pdf, what):
    """Page 1 of `pdf` drawn by mutool at 72 dpi in RGB, a pixel a point: a function giving
    the colour of the pixel (x, y), counted from the top left; None, with a failed check that
    mutool draws `what`, when it does not."""
    with tempfile.TemporaryDirectory() as folder:
        pnm = os.path.join(folder, "page.pnm")
        drawn = subprocess.run(["mutool", "draw", "-q", "-r", "72", "-c", "rgb", "-o", pnm, pdf, "1"],
                               capture_output=True, text=True, timeout=60)
        if not check(drawn.returncode == 0, f"mutool draws {what}: {drawn.stderr}"):
            return None
        with open(pnm, "rb") as f:
            data = f.read()
    header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
    width = int(header.group(1))

    def pixel(x, y):
        at = header.end() + 3 * (y * width + x)
        return tuple(data[at:at + 3])
    return pixel


def drag_held(q, x_win, start, end, steps=10, on_step=None):
    """The left button pressed at `start` (window pixels) in the X window `x_win` and moved to
    `end` in `steps` steps, a frame each, so that the window sees the pointer travel; the
    button is left held. `on_step(i, point)` runs after the frame of each step i from 1."""
    xdotool("mousemove", "--window", x_win, str(start[0]), str(start[1]))
    frames(q)
    xdotool("mousedown", "1")
    for i in range(1, steps + 1):
        point = (start[0] + (end[0] - start[0]) * i // steps, start[1] + (end[1] - start[1]) * i // steps)
        xdotool("mousemove", "--window", x_win, str(point[0]), str(point[1]))
        frames(q, 1)
        if on_step:
            on_step(i, point)


def drag(q, x_win, start, end):
    """drag_held in ten steps, then the button let go, as a hand drags."""
    drag_held(q, x_win, start, end)
    frames(q)
    xdotool("mouseup", "1")
    frames(q)


def page_mapper(page):
    """Screen points of user-space points of a 612 x 792 page."""
    x0, y0, x1, y1 = page["rect"]
    return (lambda ux: int(x0 + ux / 612 * (x1 - x0)), lambda uy: int(y0 + (792 - uy) / 792 * (y1 - y0)))


def page_view(q, window, what=None):
    """Once the first page is drawn (drawn_page): that page, the program's X window and the
    page's point mapper (page_mapper), as (page, x, sx, sy); None when no page is drawn, with
    a failed check `what` too when given."""
    x = focused(window)
    page = drawn_page(q)
    if not (check(page, what) if what else page):
        return None
    return (page, x, *page_mapper(page))


def on_page(what=None):
    """A decorator for a session's step `step(q, window, ..., page, x, sx, sy)`: the step runs
    once the first page is drawn, given page_view's page, X window and point mapper after its
    own arguments; when no page is drawn it does not run (a failed check `what` too when
    given)."""
    def decorate(step):
        @functools.wraps(step)
        def run(q, window, *rest):
            view = page_view(q, window, what)
            return step(q, window, *rest, *view) if view else None
        return run
    return decorate


def keyboard_in(q, label):
    """The text field `label` while it holds the keyboard, else None (a probe for wait_until)."""
    w = widget(q, "TextField", label)
    return w if w and w.get("focused") else None


def editor_opens(q, x, at, what, label="Edit text"):
    """A press of the real pointer at the screen point `at` of the X window `x` that opens the
    line editor `label` and gives it the keyboard: whether it did, a failed check `what` when
    no editor opens and another when it does not take the keyboard."""
    press_at(x, *at)
    opened = check(wait_until("the editor opens", 10, lambda: widget(q, "TextField", label)), what)
    took = check(wait_until("the editor has the keyboard", 10, lambda: keyboard_in(q, label)),
                 "the editor takes the keyboard")
    return bool(opened and took)


def widget(q, role, label):
    """The widget of that role and label in ui.inspect's answer, or None."""
    for w in q.call("ui.inspect", {"query": label, "limit": 200})["widgets"]:
        if w["role"] == role and w.get("label") == label:
            return w
    return None


def last_widget(q, role, label):
    """The last widget of that role and label that the frame drew (a dialog's or prompt's own,
    drawn after the window's widget of the same label), or None."""
    found = [w for w in q.call("ui.inspect", {"query": label, "limit": 200})["widgets"]
             if w["role"] == role and w.get("label") == label]
    return found[-1] if found else None


def pressed(q, role, label, last=False):
    """Clicks the widget of that role and label through the control channel (with `last`, the
    last one drawn of those) and lets two frames pass; a failed check when it is missing or
    disabled. Whether it is listed."""
    w = last_widget(q, role, label) if last else widget(q, role, label)
    if check(w is not None and not w.get("disabled"), f"an enabled {role} \"{label}\": {w}"):
        q.call("ui.click", {"id": w["id"]})
        frames(q)
    return w is not None


def png_pixels(data):
    """Width, height and rows of RGBA bytes of an 8-bit RGBA PNG (small images only)."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos : pos + 8])
        body = data[pos + 8 : pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert (depth, colour) == (8, 6), (depth, colour)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1 : (y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = previous[i]
            c = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, rows


def png_size(data):
    return struct.unpack(">II", data[16:24])


class Window:
    """One run of the program: its private folder, control file and process."""

    def __init__(self, work, files):
        self.work = work
        self.files = files
        self.control_file = os.path.join(work, "run", "cf")
        self.program = None

    def path(self, name):
        """Where the document `name` (or a file the test writes beside it) lies."""
        return os.path.join(self.work, "docs", name)


def private_env(work, programs=None):
    """The small environment of the program run in the private folder `work`: its home,
    settings, data, local and runtime folders there (made, private), the display, the OpenGL
    renderer; `programs` is a folder searched before /usr/bin and /bin."""
    for sub in ("home", "config", "data", "local", "run"):
        os.makedirs(os.path.join(work, sub), mode=0o700, exist_ok=True)
    env = {
        "PATH": (programs + ":" if programs else "") + "/usr/bin:/bin",
        "HOME": os.path.join(work, "home"),
        "XDG_CONFIG_HOME": os.path.join(work, "config"),
        "XDG_DATA_HOME": os.path.join(work, "data"),
        "XDG_RUNTIME_DIR": os.path.join(work, "run"),
        "LOCALAPPDATA": os.path.join(work, "local"),
        "DISPLAY": os.environ["DISPLAY"],
        "FOLIUM_RENDERER": "gl",
    }
    if "XAUTHORITY" in os.environ:
        env["XAUTHORITY"] = os.environ["XAUTHORITY"]
    return env


def session(quire, documents, body, args=(), folder=None, beside=None, private_token=False,
            extra_env=None, programs=None, language="en"):
    """Starts `quire --control cf --language en [args] documents…` (documents: name -> bytes,
    written with the files `beside` that it does not open) in a fresh private folder
    (`folder`, or a new temporary one) under the display it is given, connects once the control file appears and calls `body(client, window)`; then
    waits for the window to close, ending it if it does not. With `private_token`, checks
    that the token is in no file the program wrote but the control file. `extra_env` adds
    variables to the program's small environment (USER, for one). `programs` is a folder
    searched before /usr/bin and /bin (stand-ins for the programs the window starts).
    `language` None starts it in its default language (no --language). Gives
    the Window;
    its folder stays for the checks that follow (see `outcome`)."""
    work = folder or tempfile.mkdtemp(prefix="quire-window-")
    if folder is None:
        # A folder of its own goes when the script ends with every check held, as `outcome`
        # removes it, also for the scripts that end otherwise.
        atexit.register(remove_when_passed, work)
    os.makedirs(work, mode=0o700, exist_ok=True)
    os.chmod(work, 0o700)
    os.makedirs(os.path.join(work, "docs"), mode=0o700, exist_ok=True)
    env = private_env(work, programs)
    env.update({"ASAN_OPTIONS": "detect_leaks=0:abort_on_error=1",
                "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1"})
    env.update(extra_env or {})
    window = Window(work, {**documents, **(beside or {})})
    # A folder used again starts without the last run's control file.
    if os.path.exists(window.control_file):
        os.remove(window.control_file)
    for name, data in window.files.items():
        with open(window.path(name), "wb") as f:
            f.write(data)
    failed_before = len(failures)
    log_out = open(os.path.join(work, "stdout.txt"), "wb")
    log_err = open(os.path.join(work, "stderr.txt"), "wb")
    window.program = subprocess.Popen(
        [quire, "--control", window.control_file, *(("--language", language) if language else ()), *args,
         *(window.path(name) for name in documents)],
        env=env, cwd=work, stdout=log_out, stderr=log_err)
    try:
        if wait_until("the control file appears", 90, lambda: os.path.exists(window.control_file)):
            with Client(window.control_file) as client:
                SESSION[0] = client
                body(client, window)
            try:
                window.program.wait(60)
            except subprocess.TimeoutExpired:
                check(False, "the window closes after ui.quit")
    finally:
        if window.program.poll() is None:
            window.program.send_signal(signal.SIGKILL)
            window.program.wait()
        log_out.close()
        log_err.close()
    if private_token:
        token_stays_private(window)
    if len(failures) > failed_before:
        with open(os.path.join(work, "stderr.txt"), "rb") as f:
            sys.stderr.write(f.read().decode("utf-8", "replace")[-4000:])
    return window


def when_open(name, *steps):
    """A session's body: once the document `name` is open each of `steps` runs with the client
    and the window, in turn; then the program is asked to quit."""
    def body(quire, window):
        if wait_documents(quire, f"{name} is open"):
            for step in steps:
                step(quire, window)
        quire.call("ui.quit")
    return body


def command_then_save(quire, name, command, shot, judge):
    """Once `name` is open: the command `command` run (a failed check when it does not), its
    pages drawn again, `judge(state)` on the window's state then, once the window stands still
    the screenshot `shot`; then file.save and the quit."""
    wait_documents(quire, f"{name} is open")
    ran = quire.call("ui.command", {"id": command})
    check(ran == {"ran": command}, f"{command} runs: {ran}")
    # The command's edit is applied in the frames that follow, then its pages drawn again.
    rendered(quire, f"the pages are drawn after {command}")
    judge(quire.call("ui.state"))
    steady(quire)
    quire.screenshot(shot)
    check(quire.call("ui.command", {"id": "file.save"}) == {"ran": "file.save"}, "file.save runs")
    check(wait_until("the document is saved", 30,
                     lambda: not any(d["dirty"] for d in quire.call("ui.state")["documents"])),
          "file.save leaves no document changed")
    quire.call("ui.quit")


class Run:
    """One session of a script: once the document `name` (the bytes `data`, or what
    `data(before)` gives for the Window of the session before, see `saved_before`) is open,
    each of `steps` runs in turn with the client, the window and the folder for screenshots,
    then `after(window)` judges the files left behind. It runs in a new folder named from
    `prefix` when given; `options` go to `session` (`folder` for a folder that sessions
    share, the program's settings and files staying there from one to the next)."""

    def __init__(self, name, data, *steps, after=None, prefix=None, **options):
        self.name, self.data, self.steps = name, data, steps
        self.after, self.prefix, self.options = after, prefix, options

    def opened(self, before, out_dir):
        """The documents the session opens and its body."""
        data = self.data(before) if callable(self.data) else self.data
        steps = (lambda q, window, step=step: step(q, window, out_dir) for step in self.steps)
        return {self.name: data}, when_open(self.name, *steps)

    def __call__(self, quire, out_dir, before=None):
        """Runs the session and its judge, after the session whose Window is `before`: the
        Window."""
        options = dict(self.options)
        if self.prefix:
            options["folder"] = tempfile.mkdtemp(prefix=self.prefix)
        documents, body = self.opened(before, out_dir)
        window = session(quire, documents, body, **options)
        if self.after:
            self.after(window)
        return window


class Whole(Run):
    """A session of a script whose `body(client, window, out_dir)` is the whole of it: it
    waits for what it needs and asks the program to quit. The `documents` (name -> bytes,
    none for a start at Home) open with the program; `after`, `prefix` and `options` as for
    Run."""

    def __init__(self, documents, body, after=None, prefix=None, **options):
        super().__init__(None, None, after=after, prefix=prefix, **options)
        self.documents, self.body = documents, body

    def opened(self, before, out_dir):
        return self.documents, lambda q, window: self.body(q, window, out_dir)


def documents_in_turn(*runs, tools=()):
    """The whole of a script of sessions one after another, each a Run: 77 when one of the
    outside `tools` is missing; else every run in turn, each told the Window of the one
    before. Gives the script's exit status; the folders (a shared one once) go once every
    check of every run held."""
    if missing(*tools):
        return 77
    quire, out_dir = arguments()
    windows = []
    for run in runs:
        windows.append(run(quire, out_dir, windows[-1] if windows else None))
    print("failures:", len(failures))
    # No runs at all: what made them failed (its check says why).
    return max((outcome(folder) for folder in dict.fromkeys(window.work for window in windows)),
               default=1 if failures else 0)


def saved_before(name):
    """A Run's data: the bytes the session before left in its file `name` (saved there by
    its steps), for a session that opens what the one before saved."""
    def data(before):
        with open(before.path(name), "rb") as f:
            return f.read()
    return data


def one_document(name, data, *steps, tools=(), after=None, prefix=None, **options):
    """The whole of a script on one document: documents_in_turn of the one Run of these
    arguments."""
    return documents_in_turn(Run(name, data, *steps, after=after, prefix=prefix, **options), tools=tools)


def token_stays_private(window):
    """The token reaches the client through the control file alone."""
    if not os.path.exists(window.control_file):
        return
    with open(window.control_file, encoding="utf-8") as f:
        token = json.load(f)["token"]
    check(oct(os.stat(window.control_file).st_mode & 0o777) == "0o600", "the control file is 0600")
    for root, _, files in os.walk(window.work):
        for name in files:
            path = os.path.join(root, name)
            if path == window.control_file or name in window.files or not os.path.isfile(path):
                continue
            with open(path, "rb") as f:
                check(token.encode() not in f.read(), f"{path} does not hold the token")


def remove_when_passed(work):
    """Removes `work` unless a check failed (the folder is then kept to look at)."""
    if not failures:
        shutil.rmtree(work, ignore_errors=True)


def outcome(work):
    """The script's exit status: 1 when a check failed (the folder is kept to look at),
    else 0 and the folder removed."""
    if failures:
        return 1
    remove_when_passed(work)
    return 0


# Several paths answered at once are joined by this separator, as the program's picker
# layer reads a stand-in's multiple choice.
PICKER_SEPARATOR = "\036"


def from_palette(q, window, command):
    """Writes `command` into the palette through the control channel, waits until the palette
    lists it, and runs it with a real Return key."""
    q.call("ui.set", {"key": "palette", "value": command})
    check(wait_until("the palette lists the command", 10,
                     lambda: q.call("ui.inspect", {"query": command})["widgets"]),
          f"the palette lists \"{command}\"")
    # The listed entry drawn as the highlighted one before the key reaches the window.
    frames(q)
    xdotool("key", "--window", window, "Return")


def from_home(q, window, command):
    """Once Home shows, `command` run from the palette with a real Return key: the program's
    X window."""
    wait_until("Home shows", 30, lambda: q.call("ui.state")["home"])
    x = focused(window)
    from_palette(q, x, command)
    return x


def combine_workspace(q, window):
    """"Combine files" run from Home: the program's X window once the combine workspace shows,
    None (and a failed check) when it does not."""
    x = from_home(q, window, "Combine files")
    if not check(wait_until("the workspace shows", 20, lambda: q.call("ui.state")["combine"]["showing"]),
                 "the combine workspace shows"):
        return None
    return x


class Picker:
    """A stand-in zenity on PATH: it answers each file question with the next queued answer
    (or cancels when none is left) and logs the questions asked. With `only`, a question
    without that option goes to the real zenity unlogged (the Save dialog a script drives
    by keys), and the last answer is given again for every later question that has it."""

    def __init__(self, work, only=None):
        self.answers = os.path.join(work, "answers.txt")
        self.log = os.path.join(work, "asked.txt")
        self.only = only
        open(self.answers, "w").close()

    def program(self, folder):
        path = os.path.join(folder, "zenity")
        forward = ("import os\n"
                   f"if {self.only!r} not in sys.argv[1:]:\n"
                   "    os.execv('/usr/bin/zenity', ['zenity'] + sys.argv[1:])\n") if self.only else ""
        keep = "(lines[-1:] if len(lines) == 1 else lines[1:])" if self.only else "lines[1:]"
        with open(path, "w", encoding="utf-8") as f:
            f.write("#!/usr/bin/python3\n"
                    "import sys\n"
                    + forward +
                    f"with open({self.log!r}, 'a', encoding='utf-8') as f:\n"
                    "    f.write(' '.join(sys.argv[1:]) + '\\n')\n"
                    f"lines = [l for l in open({self.answers!r}, encoding='utf-8').read().split('\\n') if l]\n"
                    "if not lines:\n"
                    "    sys.exit(1)\n"
                    f"open({self.answers!r}, 'w', encoding='utf-8').write(''.join(l + '\\n' for l in {keep}))\n"
                    "print(lines[0])\n")
        os.chmod(path, 0o755)

    def answer(self, *paths):
        with open(self.answers, "a", encoding="utf-8") as f:
            f.write(PICKER_SEPARATOR.join(paths) + "\n")

    def asked(self):
        return open(self.log, encoding="utf-8").read() if os.path.exists(self.log) else ""


def made_folder(work, name, files=None):
    """The new folder `name` inside `work`, holding `files` (name -> bytes): its path."""
    folder = os.path.join(work, name)
    os.makedirs(folder)
    for file, data in (files or {}).items():
        with open(os.path.join(folder, file), "wb") as f:
            f.write(data)
    return folder


def shared_folder(prefix):
    """A new folder named from `prefix` for sessions to share (`session`'s `folder`); it goes
    when the script ends with every check held, whichever way it ends."""
    work = tempfile.mkdtemp(prefix=prefix)
    atexit.register(remove_when_passed, work)
    return work


def picker_folder(prefix, only=None):
    """A new shared folder named from `prefix` for sessions whose file questions a stand-in
    zenity in its programs/ folder answers (see Picker): the folder, the programs folder (for
    `session`'s `programs`) and the Picker."""
    work = shared_folder(prefix)
    programs = os.path.join(work, "programs")
    os.makedirs(programs)
    picker = Picker(work, only=only)
    picker.program(programs)
    return work, programs, picker


def with_picker(prefix, runs, only=None, tools=()):
    """The whole of a script whose sessions share a folder named from `prefix` where a
    stand-in zenity answers the file questions (picker_folder, with `only`): 77 when one of
    the outside `tools` is missing; else `runs(work, picker)` gives the Runs (it may write
    what they need into the folder `work` and queue the picker's answers), which run in turn
    in that folder with the stand-in on their PATH, as documents_in_turn runs them (none
    where making what they need failed a check)."""
    if missing(*tools):
        return 77
    work, programs, picker = picker_folder(prefix, only=only)
    made = runs(work, picker)
    for run in made:
        run.options.setdefault("folder", work)
        run.options.setdefault("programs", programs)
    return documents_in_turn(*made)


@contextlib.contextmanager
def private_spooler(out_dir, left_out):
    """The print tests' private spooler (OUT_DIR/quire_cupsd_probe, its queue "quire-test" the
    default): gives the probe and the tab-separated fields of its first line (the socket for
    CUPS_SERVER first), or None, after saying that `left_out` is left out, where none starts.
    The probe's input is closed, which stops it, and the probe waited for on the way out."""
    probe = subprocess.Popen([os.path.join(out_dir, "quire_cupsd_probe")], stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, text=True)
    try:
        first = probe.stdout.readline().rstrip("\n").split("\t")
        if first[0] == "none":
            print("no private spooler:", first[1:], f"- {left_out} is left out")
            yield None
        else:
            yield probe, first
    finally:
        if not probe.stdin.closed:
            probe.stdin.close()
        probe.wait(60)
