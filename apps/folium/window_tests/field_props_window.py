#!/usr/bin/env python3
"""A form field renamed and made required in the real window, from "Field properties…".

field_props_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en form.pdf` under the display it is given: one page
with the text field "customer.name" and the list box "fruit". "form.prepare" enters Prepare a form; a real click on
the field selects it and "form.field.properties" opens its dialog (FieldProps), titled
"Text Field Properties" with the tabs General to Actions. With the real pointer and
keyboard: "Required" is ticked, the "Name:" box is cleared and "client" typed, and Enter
applies. Save writes the file: qpdf --json reads the field as "customer.client" with the
Required bit (2) in /Ff, and qpdf --check passes. A double click on the field opens the
dialog again on the new name, whose Appearance, Options, Format and Actions tabs are
shown in turn before Escape closes it; the list box, right-clicked, opens "List Box
Properties" from the page's menu "Properties…" (its Options tab shows the default Banana;
Cancel closes it), and the Fields panel's "Properties…" opens the dialog as well. Screenshots in OUT_DIR: field-props.png (the
dialog), field-props-done.png and field-props-appearance.png, -options, -format, -actions and field-props-list.png. Exits 0 when every check holds, 77 when qpdf or xdotool is missing.
"""

import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402


def form_pdf():
    return qw.one_page_pdf(
        b"<< /T (name) /Parent 5 0 R /FT /Tx /DA (/Helv 12 Tf 0 g) /Subtype /Widget /F 4 "
        b"/Rect [100 600 340 630] /MK << /BC [0 0 0] >> >>",
        b"<< /T (customer) /Kids [4 0 R] >>",
        b"<< /T (fruit) /FT /Ch /Opt [(Apple) (Banana) (Cherry)] /DV (Banana) /Subtype /Widget /F 4 "
        b"/Rect [100 400 300 480] /MK << /BC [0 0 0] >> >>",
        catalog=b"/AcroForm << /Fields [5 0 R 6 0 R] /DA (/Helv 0 Tf 0 g) >>", page=b"/Annots [4 0 R 6 0 R]")


def fields(pdf):
    """(full name, flags) of every terminal field qpdf reads in the form."""
    return [(qw.qpdf_text(f.get("fullname")), f.get("fieldflags")) for f in qw.qpdf_fields(pdf)]


def dialog_open(q):
    return qw.widget(q, "Tab", "Position") is not None


def run(q, window, out_dir):
    pdf = window.path("form.pdf")
    x = qw.focused(window)
    check(q.call("ui.command", {"id": "form.prepare"}) == {"ran": "form.prepare"}, "form.prepare runs")
    page = qw.drawn_page(q)
    if not page:
        return
    sx, sy = qw.page_mapper(page)
    # A click on the field selects it.
    qw.press_at(x, sx(220), sy(615))
    check(q.call("ui.command", {"id": "form.field.properties"}) == {"ran": "form.field.properties"},
          "form.field.properties runs")
    if not check(wait_until("the dialog opens", 10, lambda: dialog_open(q)),
                 "Field properties… opens the dialog"):
        return
    state = q.call("ui.state")
    check("FieldProps" in json.dumps(state.get("dialog")), f"the open dialog is FieldProps ({state.get('dialog')})")
    shown = qw.labels(q)
    check("Text Field Properties" in shown, "the title reads Text Field Properties")
    for tab in ["General", "Appearance", "Position", "Options", "Format", "Validate", "Calculate", "Actions"]:
        check(qw.widget(q, "Tab", tab) is not None, f"the dialog has the tab {tab}")
    qw.click_widget(q, window, "CheckBox", "Required")
    qw.frames(q)
    required = qw.widget(q, "CheckBox", "Required")
    check(required is not None and required.get("toggled"), f"Required is ticked ({required})")
    qw.typed_over(q, window, x, "Name:", "client", keys=["End"], erase=6, what="Name: reads client")
    q.screenshot(os.path.join(out_dir, "field-props.png"))
    qw.xdotool("key", "--window", x, "Return")
    check(wait_until("the dialog closes", 10, lambda: not dialog_open(q)), "Enter in Name: applies and closes")
    check(wait_until("the change is made", 10, lambda: q.call("ui.state")["documents"][0]["dirty"]),
          "the edit changes the document")
    qw.steady_shot(q, out_dir, "field-props-done.png")
    check(q.call("ui.command", {"id": "file.save"}) == {"ran": "file.save"}, "file.save runs")
    wait_until("the file is saved", 20, lambda: not q.call("ui.state")["documents"][0]["dirty"])
    # A double click on the renamed field opens its properties again.
    qw.xdotool("mousemove", "--window", x, str(sx(220)), str(sy(615)))
    qw.frames(q)
    qw.xdotool("click", "--repeat", "2", "--delay", "80", "1")
    if check(wait_until("the dialog opens again", 10, lambda: dialog_open(q)), "a double click opens the dialog"):
        name = qw.widget(q, "TextField", "Name:")
        check(name is not None and name.get("value") == "client", f"it shows the new name ({name and name.get('value')})")
        # The other tabs, each looked at; a look at each is the point of these pictures.
        for tab, shot, probe in [("Appearance", "field-props-appearance.png", ("CheckBox", "Auto")),
                                 ("Options", "field-props-options.png", ("CheckBox", "Comb of")),
                                 ("Format", "field-props-format.png", ("Button", "Select format category:")),
                                 ("Actions", "field-props-actions.png", ("Button", "Select Trigger:"))]:
            if qw.click_widget(q, window, "Tab", tab):
                shown = wait_until(f"the {tab} tab shows", 10, lambda: qw.widget(q, *probe))
                check(shown is not None, f"the {tab} tab shows {probe[1]}")
                qw.xdotool("mousemove", "--window", x, "5", "5")
                qw.steady(q)
                q.screenshot(os.path.join(out_dir, shot))
        q.call("ui.key", {"key": "Escape"})
        check(wait_until("Escape closes it", 10, lambda: not dialog_open(q)), "Escape closes the dialog")
    # The list box, selected on the page, from the page's menu "Properties…".
    qw.press_at(x, sx(200), sy(440))
    qw.press_at(x, sx(200), sy(440), "3")
    item = wait_until("the page's menu opens", 10, lambda: qw.widget(q, "MenuItem", "Properties\u2026"))
    if check(item is not None, "the page's menu offers Properties…"):
        qw.click_at(window, item)
        if check(wait_until("the list's dialog opens", 10, lambda: dialog_open(q)), "Properties… opens the dialog"):
            check("List Box Properties" in qw.labels(q), "the title reads List Box Properties")
            if qw.click_widget(q, window, "Tab", "Options"):
                default = wait_until("the Options tab shows", 10, lambda: qw.widget(q, "Button", "Default:"))
                check(default is not None and default.get("value") == "Banana",
                      f"the default reads Banana ({default and default.get('value')})")
                qw.xdotool("mousemove", "--window", x, "5", "5")
                qw.steady_shot(q, out_dir, "field-props-list.png")
            qw.click_widget(q, window, "Button", "Cancel")
            check(wait_until("Cancel closes it", 10, lambda: not dialog_open(q)), "Cancel closes the dialog")
    # The Fields panel's "Properties…" opens the selected field's dialog too.
    if qw.click_widget(q, window, "Button", "Properties\u2026"):
        check(wait_until("the panel opens the dialog", 10, lambda: dialog_open(q)),
              "the Fields panel's Properties… opens the dialog")
        q.call("ui.key", {"key": "Escape"})
        wait_until("Escape closes it", 10, lambda: not dialog_open(q))
    q.call("ui.quit")
    found = fields(pdf)
    check(sorted(found) == [("customer.client", 2), ("fruit", 0)],
          f"qpdf reads customer.client with /Ff 2 beside the untouched list ({found})")
    checked = subprocess.run(["qpdf", "--check", pdf], capture_output=True, text=True, timeout=60)
    check(checked.returncode == 0, "qpdf --check passes: " + checked.stdout + checked.stderr)


def main():
    return qw.documents_in_turn(
        qw.Whole({"form.pdf": form_pdf()},
                 lambda q, w, out_dir: qw.wait_documents(q, "form.pdf is open") and run(q, w, out_dir)),
        tools=("qpdf", "xdotool"))


if __name__ == "__main__":
    sys.exit(main())
