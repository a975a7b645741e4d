#!/usr/bin/env python3
"""The JavaScript console and the document scripts editor in the real window.

js_console_window.py QUIRE OUT_DIR

First run, in English: `quire --control cf --language en form.pdf`, a form with fields a
(1) and b (2) and total = SUM(a, b). Ctrl+K opens the palette, "JavaScript console" and
Enter open the console; `getField("a").value = 20` typed into its input and Run show the
line "> getField("a").value = 20" and the result "20". `while (true) {}` run with
Ctrl+Enter ends with its "Error: …" line within the time budget, and the window answers
again. Close, then "Document JavaScripts" from the palette opens the scripts editor; the scripts
init and gone are typed and saved, each then listed, and Delete takes gone off the list
again; Save with the file; after ui.quit qpdf reads a = 20, the recalculated total 22 and
one document script, init.

Second run, in Brazilian Portuguese (the default language): the console from the palette
runs `getField("b").value = 5` with Ctrl+Enter and shows its lines; the saved file holds
b = 5 and total 25.

Screenshots are kept in OUT_DIR: js-console-en.png, js-console-loop-en.png,
js-document-scripts-en.png,
js-document-scripts-saved-en.png, js-console-pt-br.png. Exits 0 when every check holds, 77
when qpdf is missing.
"""

import json
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402

check, wait_until, widget = qw.check, qw.wait_until, qw.widget
HINT_PART = 'getField("total").value'


def form_pdf():
    return qw.sum_form_pdf(b"1", b"2", b"3", b"/MK << /BC [0 0 0] >>")


def labels(q, query):
    return [w.get("label") for w in q.call("ui.inspect", {"query": query, "limit": 400})["widgets"]
            if w["role"] == "Label"]


def listed(q, name):
    return any(w.get("label") == name
               for w in q.call("ui.inspect", {"query": name, "limit": 400})["widgets"])


def console_input(q):
    for w in q.call("ui.inspect", {"role": "TextField", "limit": 200})["widgets"]:
        if HINT_PART in (w.get("label") or ""):
            return w
    return None


def from_palette(q, text, dialog):
    q.call("ui.key", {"key": "K", "modifiers": ["ctrl"]})
    check(q.call("ui.state")["palette_open"] is True, "Ctrl+K opens the palette")
    q.call("ui.type", {"text": text})
    # The list follows the typed text in the frames after it.
    qw.frames(q)
    q.call("ui.key", {"key": "Enter"})
    return check(wait_until(f"the palette opens {dialog}", 10,
                            lambda: q.call("ui.state").get("dialog") == dialog),
                 f"\"{text}\" from the palette opens {dialog}")


def fill_field(q, label, text):
    field = widget(q, "TextField", label)
    if not check(field is not None, f"the field {label} is listed"):
        return False
    q.call("ui.focus", {"id": field["id"]})
    q.call("ui.key", {"key": "A", "modifiers": ["ctrl"]})
    q.call("ui.key", {"key": "Backspace"})
    q.call("ui.type", {"text": text})
    return check(wait_until(f"{label} holds the text", 10,
                            lambda: (widget(q, "TextField", label) or {}).get("value") == text),
                 f"{label} holds {text!r}")


def document_script_names(pdf):
    """The names in the document's JavaScript name tree, as qpdf reads them."""
    objects = json.loads(qw.qpdf("--json=2", "--json-key=qpdf", pdf).stdout or '{"qpdf": [{}, {}]}')["qpdf"][1]
    def value(v):
        if isinstance(v, str) and v.endswith(" R") and ("obj:" + v) in objects:
            return objects["obj:" + v].get("value")
        return v
    root = value(objects.get("trailer", {}).get("value", {}).get("/Root"))
    tree = value(value((root or {}).get("/Names", {})).get("/JavaScript", {})) or {}
    names = value(tree.get("/Names", [])) or []
    return [n[2:] for n in names[0::2] if isinstance(n, str) and n.startswith("u:")]


def type_script(q, script):
    field = console_input(q)
    if not check(field is not None, "the console input is listed as a TextField"):
        return False
    q.call("ui.focus", {"id": field["id"]})
    q.call("ui.key", {"key": "A", "modifiers": ["ctrl"]})
    q.call("ui.key", {"key": "Backspace"})
    q.call("ui.type", {"text": script})
    return check(wait_until("the script is typed", 10,
                            lambda: (console_input(q) or {}).get("value") == script),
                 f"the input holds {script!r}")


def saved_fields(pdf):
    return {f["fullname"]: f["value"] for f in qw.qpdf_fields(pdf)}


def save(q):
    before = q.call("ui.state")["documents"][0]["dirty"]
    check(before, "the console run changed the document")
    q.call("ui.command", {"id": "file.save"})
    check(wait_until("the document is saved", 30,
                     lambda: not q.call("ui.state")["documents"][0]["dirty"]), "file.save writes the form")


def english(q, window, out_dir):
    qw.drawn_page(q)
    if not from_palette(q, "JavaScript console", "JsConsole"):
        return
    check("Output appears here." in labels(q, "Output appears here."), "the empty output says so")
    script = 'getField("a").value = 20'
    if type_script(q, script):
        q.call("ui.click", {"label": "Run"})
        shown = wait_until("the run's lines show", 20, lambda: "> " + script in labels(q, "> ") and "20" in labels(q, "20"))
        check(shown, "the console shows the run's line and its result 20")
        qw.steady_shot(q, out_dir, "js-console-en.png")
    # An endless loop ends within its budget, and the window answers again.
    if type_script(q, "while (true) {}"):
        started = time.monotonic()
        q.call("ui.key", {"key": "Enter", "modifiers": ["ctrl"]})
        ended = wait_until("the loop's error line shows", 20,
                           lambda: [l for l in labels(q, "Error: ") if l.startswith("Error: ")])
        took = time.monotonic() - started
        check(ended and took < 10, f"while (true) {{}} ends with an error line within 10 s ({took:.1f} s): {ended}")
        answered = time.monotonic()
        q.call("ui.state")
        check(time.monotonic() - answered < 2, "the window answers again after the loop")
        qw.steady_shot(q, out_dir, "js-console-loop-en.png")
    q.call("ui.click", {"label": "Close"})
    check(wait_until("the console closes", 10, lambda: q.call("ui.state").get("dialog") is None),
          "Close closes the console")
    if from_palette(q, "Document JavaScripts", "DocumentJs"):
        check(labels(q, "This document has no document-level scripts."),
              "the editor says the form has no document-level scripts")
        qw.steady_shot(q, out_dir, "js-document-scripts-en.png")
        # Two scripts saved, the second one deleted again: the list follows each step.
        for name, source in (("init", 'var greeting = "hi";'), ("gone", "1;")):
            if fill_field(q, "Script Name:", name) and fill_field(q, "JavaScript", source):
                q.call("ui.click", {"label": "Save"})
                check(wait_until(f"{name} is listed", 10, lambda: listed(q, name)),
                      f"Save lists the script {name}")
        qw.steady_shot(q, out_dir, "js-document-scripts-saved-en.png")
        q.call("ui.click", {"label": "Delete"})
        check(wait_until("gone leaves the list", 10, lambda: not listed(q, "gone")),
              "Delete takes the script gone off the list")
        check(listed(q, "init"), "init stays listed")
        q.call("ui.click", {"label": "Close"})
    save(q)


def portuguese(q, window, out_dir):
    qw.drawn_page(q)
    if not from_palette(q, "Console JavaScript", "JsConsole"):
        return
    script = 'getField("b").value = 5'
    if type_script(q, script):
        q.call("ui.key", {"key": "Enter", "modifiers": ["ctrl"]})
        check(wait_until("the run's lines show", 20, lambda: "> " + script in labels(q, "> ") and "5" in labels(q, "5")),
              "Ctrl+Enter runs the script and shows its lines")
        qw.steady_shot(q, out_dir, "js-console-pt-br.png")
    q.call("ui.key", {"key": "Escape"})
    save(q)


def english_saved(window):
    pdf = window.path("form.pdf")
    fields = saved_fields(pdf)
    check(fields.get("a") == "u:20", f"a is 20 in the saved file: {fields}")
    check(fields.get("total") == "u:22", f"the total is recalculated to 22: {fields}")
    scripts = document_script_names(pdf)
    check(scripts == ["init"], f"the saved file names one document script, init: {scripts}")


def portuguese_saved(window):
    fields = saved_fields(window.path("form.pdf"))
    check(fields.get("b") == "u:5" and fields.get("total") == "u:25",
          f"b is 5 and the total 25 after the Portuguese run: {fields}")


def main():
    return qw.documents_in_turn(
        qw.Run("form.pdf", form_pdf(), english, after=english_saved),
        qw.Run("form.pdf", qw.saved_before("form.pdf"), portuguese, args=("--language", "pt-br"),
               after=portuguese_saved),
        tools=("qpdf",))


if __name__ == "__main__":
    sys.exit(main())
