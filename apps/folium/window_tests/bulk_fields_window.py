#!/usr/bin/env python3
"""Three form fields changed together in the real window, in English and in German.

bulk_fields_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en form.pdf` (then `--language de` on a fresh copy)
under the display it is given: one page with the text fields "a", "b" and "c". Ctrl+K and
"Prepare a form" (German "Formular vorbereiten") enter Prepare a form, Ctrl+A selects the
three fields and "Field properties…" from the palette opens the Shared Field Properties
dialog (BulkFieldProps), which says "3 fields selected". With the real pointer and
keyboard: "Tooltip:" is ticked and Shared tip typed into its box, "Read Only" is ticked and
Yes chosen in its list; the Appearance and Options tabs are shown in turn, General again,
then OK closes the dialog as one undo step. Ctrl+S writes the file: qpdf --json reads the
tooltip Shared tip and the read-only bit (1) on all three fields, and qpdf --check passes.
Screenshots in OUT_DIR: bulk-fields-general.png, -appearance.png, -options.png (English)
and bulk-fields-de-general.png, -appearance.png, -options.png (German). Exits 0 when every
check holds, 77 when qpdf or xdotool is missing.
"""

import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402

# The texts the script looks for, by language.
TEXTS = {
    "en": {"prepare": "Prepare a form", "properties": "Field properties\u2026",
           "title": "Shared Field Properties", "count": "3 fields selected", "tooltip": "Tooltip:",
           "read_only": "Read Only", "yes": "Yes", "ok": "OK", "general": "General",
           "appearance": "Appearance", "options": "Options", "probe_appearance": "Line Thickness:",
           "probe_options": "Multi-line"},
    "de": {"prepare": "Formular vorbereiten", "properties": "Feldeigenschaften\u2026",
           "title": "Gemeinsame Feldeigenschaften", "count": "3 Felder ausgew\u00e4hlt",
           "tooltip": "QuickInfo:", "read_only": "Schreibgesch\u00fctzt", "yes": "Ja", "ok": "OK",
           "general": "Allgemein", "appearance": "Darstellung", "options": "Optionen",
           "probe_appearance": None, "probe_options": None},
}


def form_pdf():
    fields = []
    for i, name in enumerate([b"a", b"b", b"c"]):
        y = 600 - i * 80
        fields.append(b"<< /T (%s) /FT /Tx /DA (/Helv 12 Tf 0 g) /Subtype /Widget /F 4 /P 3 0 R "
                      b"/Rect [100 %d 340 %d] /MK << /BC [0 0 0] >> >>" % (name, y, y + 30))
    return qw.one_page_pdf(
        *fields,
        catalog=b"/AcroForm << /Fields [4 0 R 5 0 R 6 0 R] /DA (/Helv 0 Tf 0 g) >>",
        page=b"/Annots [4 0 R 5 0 R 6 0 R]")


def fields(pdf):
    """(full name, tooltip, flags) of every terminal field qpdf reads in the form."""
    return sorted((qw.qpdf_text(f.get("fullname")), qw.qpdf_text(f.get("alternativename")), f.get("fieldflags"))
                  for f in qw.qpdf_fields(pdf))


def dialog(q):
    return json.dumps(q.call("ui.state").get("dialog"))


def palette(q, text):
    q.call("ui.key", {"key": "K", "modifiers": ["ctrl"]})
    wait_until("the palette opens", 10, lambda: q.call("ui.state")["palette_open"])
    q.call("ui.type", {"text": text})
    # The list follows the typed text in the frames after it.
    qw.frames(q)
    q.call("ui.key", {"key": "Enter"})
    wait_until("Enter closes the palette", 10, lambda: not q.call("ui.state")["palette_open"])


def look(q, x, out_dir, name):
    """A screenshot once the pointer is out of the way."""
    qw.xdotool("mousemove", "--window", x, "5", "5")
    qw.steady(q)
    q.screenshot(os.path.join(out_dir, name))


def run(q, window, out_dir, lang):
    tx = TEXTS[lang]
    shot = "bulk-fields-" + ("" if lang == "en" else lang + "-")
    pdf = window.path("form.pdf")
    x = qw.focused(window)
    qw.drawn_page(q)
    palette(q, tx["prepare"])
    check(wait_until("Prepare a form shows the Fields panel", 10,
                     lambda: "Fields" in json.dumps(q.call("ui.state").get("right_panel"))),
          f"\"{tx['prepare']}\" from the palette shows the Fields panel ({q.call('ui.state').get('right_panel')})")
    q.call("ui.key", {"key": "A", "modifiers": ["ctrl"]})
    qw.frames(q)
    palette(q, tx["properties"])
    if not check(wait_until("the shared dialog opens", 10, lambda: "BulkFieldProps" in dialog(q)),
                 f"\"{tx['properties']}\" opens the Shared Field Properties dialog ({dialog(q)})"):
        q.call("ui.quit")
        return
    shown = qw.labels(q)
    check(tx["title"] in shown, f"the title reads {tx['title']}")
    check(tx["count"] in shown, f"it says {tx['count']}")
    for tab in ("general", "appearance", "options"):
        check(qw.widget(q, "Tab", tx[tab]) is not None, f"the dialog has the tab {tx[tab]}")
    # Tooltip: ticked, then Shared tip typed into its box.
    qw.click_widget(q, window, "CheckBox", tx["tooltip"])
    qw.frames(q)
    tick = qw.widget(q, "CheckBox", tx["tooltip"])
    check(tick is not None and tick.get("toggled"), f"{tx['tooltip']} is ticked ({tick})")
    if qw.click_widget(q, window, "TextField", tx["tooltip"]):
        # The field takes the keyboard in the frame after the press.
        qw.frames(q)
        qw.xdotool("type", "--window", x, "--delay", "60", "Shared tip")
        box = wait_until("the tooltip is typed", 10,
                         lambda: (w := qw.widget(q, "TextField", tx["tooltip"])) and w.get("value") == "Shared tip")
        check(box, "the Tooltip box reads Shared tip")
    # Read Only ticked and Yes chosen in its list.
    qw.click_widget(q, window, "CheckBox", tx["read_only"])
    qw.frames(q)
    if qw.click_widget(q, window, "Button", tx["read_only"]):
        item = wait_until("the Yes/No list opens", 10, lambda: qw.widget(q, "MenuItem", tx["yes"]))
        if check(item is not None, f"the list offers {tx['yes']}"):
            qw.click_at(window, item)
            qw.frames(q)
    choice = qw.widget(q, "Button", tx["read_only"])
    check(choice is not None and choice.get("value") == tx["yes"],
          f"Read Only reads {tx['yes']} ({choice and choice.get('value')})")
    look(q, x, out_dir, shot + "general.png")
    for tab, probe in (("appearance", "probe_appearance"), ("options", "probe_options")):
        if qw.click_widget(q, window, "Tab", tx[tab]):
            if tx[probe]:
                check(wait_until(f"the {tab} tab shows", 10, lambda: qw.widget(q, "CheckBox", tx[probe])),
                      f"the {tx[tab]} tab shows {tx[probe]}")
            else:
                qw.frames(q)
            look(q, x, out_dir, shot + tab + ".png")
    qw.click_widget(q, window, "Tab", tx["general"])
    qw.frames(q)
    tick = qw.widget(q, "CheckBox", tx["tooltip"])
    check(tick is not None and tick.get("toggled"), "the Tooltip row is still ticked after the other tabs")
    qw.click_widget(q, window, "Button", tx["ok"])
    check(wait_until("OK closes the dialog", 10, lambda: q.call("ui.state").get("dialog") is None),
          f"OK closes the dialog ({dialog(q)})")
    check(wait_until("the change is made", 10, lambda: q.call("ui.state")["documents"][0]["dirty"]),
          "OK changes the document")
    qw.ctrl_s(q, qw.focused(window), pdf)
    q.call("ui.quit")
    found = fields(pdf)
    want = [(n, "Shared tip", 1) for n in ("a", "b", "c")]
    check(found == want, f"qpdf reads the tooltip and the read-only bit on all three fields ({found})")
    checked = qw.qpdf("--check", pdf)
    check(checked.returncode == 0, "qpdf --check passes: " + checked.stdout + checked.stderr)


def main():
    work = qw.shared_folder("quire-bulk-fields-")
    return qw.documents_in_turn(*(
        qw.Whole({"form.pdf": form_pdf()},
                 lambda q, w, out_dir, lang=lang: qw.wait_documents(q, "form.pdf is open") and run(q, w, out_dir, lang),
                 folder=os.path.join(work, lang), args=() if lang == "en" else ("--language", "de"))
        for lang in ("en", "de")), tools=("qpdf", "xdotool"))


if __name__ == "__main__":
    sys.exit(main())
