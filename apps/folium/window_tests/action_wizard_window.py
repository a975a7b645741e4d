#!/usr/bin/env python3
"""The Action Wizard in the real window: an action written in its editor and run over files.

action_wizard_window.py QUIRE OUT_DIR

First run, in English: `quire --control cf --language en`, with a stand-in zenity on PATH
that answers each file question with the next answer the script wrote down (and notes how
it was asked). Ctrl+K, "Action Wizard" and Enter open the dialog; New Action…, the name
"Fill total", the step "Run a JavaScript" chosen in the step list and added, its script
`getField("a").value = 20;`, Save: the list shows the action with its step. Start asks for
files ("Files for Fill total", several) and is given calc.pdf, a form with a = 1, b = 21 and
total = a + b, and notes.txt, which is no PDF; then for a folder ("Choose a folder for the
results"), given out/, which already holds calc.pdf. The report reads "Fill total: 1 file
done; failed: notes.txt: the file is not a readable PDF: …"; out/calc (2).pdf passes
`qpdf --check` and qpdf reads a = 20 and total = 41 in it; out/calc.pdf is unchanged.

Second run, in German, in the same private folder: the action is still saved; the command
"actions.wizard" opens the dialog, "Fill total" is chosen and "Starten" runs it over the
same files into out/ again, which now holds both: the report reads "Fill total: 1 Datei
erledigt; fehlgeschlagen: notes.txt: die Datei ist kein lesbares PDF: …" and calc (3).pdf is
written beside the others.

Third run, in Brazilian Portuguese, the same way: every word of the report but the action's
and the files' names is Portuguese ("Fill total: 1 arquivo concluído; falharam: notes.txt:
o arquivo não é um PDF legível: …"), and calc (4).pdf is written.

Screenshots in OUT_DIR: action-wizard-editor-en.png, action-wizard-list-en.png,
action-wizard-report-en.png, action-wizard-list-de.png, action-wizard-report-de.png,
action-wizard-list-pt-br.png, action-wizard-report-pt-br.png. Exits 0 when every check holds, 77
when qpdf is missing.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402

check, wait_until, widget = qw.check, qw.wait_until, qw.widget
SCRIPT = 'getField("a").value = 20;'


def calc_pdf():
    return qw.sum_form_pdf(b"1", b"21", b"22", b"/P 3 0 R")



def dialog(q):
    return q.call("ui.state").get("dialog")


def click(q, role, label):
    """A press on the listed widget through the control channel, once it stands still."""
    w = qw.settled(q, role, label)
    if not check(w is not None, f"the {role} \"{label}\" is listed"):
        return False
    q.call("ui.click", {"id": w["id"]})
    qw.frames(q)
    return True


def shows(q, text):
    return any(w["role"] == "Label" and w.get("label") == text
               for w in q.call("ui.inspect", {"query": text, "limit": 200})["widgets"])


def saved_fields(pdf):
    return {f["fullname"]: f["value"] for f in qw.qpdf_fields(pdf)}


def report(q, prefix):
    return wait_until(f"the report starting {prefix!r}", 60,
                      lambda: (n := q.call("ui.state").get("notice")) and n.startswith(prefix) and n)


# What each language's run reads and presses: the saved step as the list shows it, the
# Start button and the report's beginning.
RUNS = {
    "English": ("1. Run a JavaScript: ", "Start",
                "Fill total: 1 file done; failed: notes.txt: the file is not a readable PDF: "),
    "German": ("1. JavaScript ausführen: ", "Starten",
               "Fill total: 1 Datei erledigt; fehlgeschlagen: notes.txt: die Datei ist kein lesbares PDF: "),
    "Portuguese": ("1. Executar um JavaScript: ", "Iniciar",
                   "Fill total: 1 arquivo concluído; falharam: notes.txt: o arquivo não é um PDF legível: "),
}


def wizard_opens(q, what):
    """Whether the dialog shows within 10 s of being asked for; the quit and a failed check
    `what` when not."""
    if check(wait_until("the wizard opens", 10, lambda: dialog(q) == "ActionWizard"), what):
        return True
    q.call("ui.quit")
    return False


def listed_and_run(q, window, out_dir, picker, language, press, listed, shot):
    """`press` pressed, the list showing the action's step (a failed check `listed` when not)
    and its screenshot `shot`; then Start over calc.pdf and notes.txt into out/: the report
    checked in `language`."""
    step, start, done = RUNS[language]
    click(q, "Button", press)
    check(wait_until("the list shows the action's step", 10, lambda: shows(q, step + SCRIPT)), listed)
    qw.steady(q)
    q.screenshot(os.path.join(out_dir, shot))
    picker.answer(window.path("calc.pdf"), window.path("notes.txt"))
    picker.answer(os.path.join(window.work, "out"))
    click(q, "Button", start)
    text = report(q, "Fill total: ")
    check(text and text.startswith(done), f"the {language} report: {text!r}")


def english(q, window, out_dir, picker):
    wait_until("Home shows", 30, lambda: q.call("ui.state")["home"])
    q.call("ui.key", {"key": "K", "modifiers": ["ctrl"]})
    wait_until("the palette opens", 10, lambda: q.call("ui.state")["palette_open"])
    q.call("ui.type", {"text": "Action Wizard"})
    wait_until("the palette lists the wizard", 10,
               lambda: q.call("ui.inspect", {"query": "Action Wizard"})["widgets"])
    qw.frames(q)
    q.call("ui.key", {"key": "Enter"})
    if not wizard_opens(q, "\"Action Wizard\" from the palette opens the dialog"):
        return
    check(shows(q, "1. Remove hidden information"), "the first built-in action's steps show")
    click(q, "Button", "New Action…")
    check(wait_until("the editor shows", 10, lambda: shows(q, "New Action")), "New Action… opens the editor")
    qw.type_into(q, "Action name:", "Fill total")
    click(q, "Button", "Steps")
    click(q, "MenuItem", "Run a JavaScript")
    click(q, "Button", "Add Step")
    check(wait_until("the step is listed", 10, lambda: shows(q, "1. Run a JavaScript")), "Add Step adds the step")
    qw.type_into(q, "1. Run a JavaScript", SCRIPT)
    wait_until("the script is typed", 10,
               lambda: (widget(q, "TextField", "1. Run a JavaScript") or {}).get("value") == SCRIPT)
    qw.steady_shot(q, out_dir, "action-wizard-editor-en.png")
    listed_and_run(q, window, out_dir, picker, "English", "Save",
                   "Save goes back to the list with the new action chosen", "action-wizard-list-en.png")
    qw.steady_shot(q, out_dir, "action-wizard-report-en.png")
    asked = picker.asked()
    check("--multiple" in asked and "--title=Files for Fill total" in asked,
          f"the files question: {asked!r}")
    check("--directory" in asked and "--title=Choose a folder for the results" in asked,
          f"the folder question: {asked!r}")
    q.call("ui.quit")


def saved_run(q, window, out_dir, picker, language, shot):
    """The saved action run again from the command in `language`: listed with its step, run
    over the same files, its report checked."""
    wait_until("Home shows", 30, lambda: q.call("ui.state")["home"])
    q.call("ui.command", {"id": "actions.wizard"})
    if not wizard_opens(q, f"actions.wizard opens the dialog in {language}"):
        return
    listed_and_run(q, window, out_dir, picker, language, "Fill total",
                   f"the saved action is listed with its step in {language}", f"action-wizard-list-{shot}.png")
    qw.steady_shot(q, out_dir, f"action-wizard-report-{shot}.png")
    q.call("ui.quit")


def main():
    def runs(work, picker):
        calc = calc_pdf()
        out = qw.made_folder(work, "out", {"calc.pdf": calc})
        beside = {"calc.pdf": calc, "notes.txt": b"plain text, no PDF\n"}

        def english_wrote(window):
            result = os.path.join(out, "calc (2).pdf")
            if check(os.path.exists(result), "calc (2).pdf is written beside calc.pdf"):
                qw.qpdf_checked(result)
                fields = saved_fields(result)
                check(fields.get("a") == "u:20" and fields.get("total") == "u:41",
                      f"a is 20 and the total 41 in calc (2).pdf: {fields}")
            with open(os.path.join(out, "calc.pdf"), "rb") as f:
                check(f.read() == calc, "the calc.pdf already in the folder is unchanged")

        def german_wrote(window):
            check(os.path.exists(os.path.join(out, "calc (3).pdf")), "the German run writes calc (3).pdf")

        def portuguese_wrote(window):
            check(os.path.exists(os.path.join(out, "calc (4).pdf")),
                  "the Portuguese run writes calc (4).pdf")

        return [qw.Whole({}, lambda q, w, out_dir: english(q, w, out_dir, picker), beside=beside,
                         after=english_wrote),
                qw.Whole({}, lambda q, w, out_dir: saved_run(q, w, out_dir, picker, "German", "de"), beside=beside,
                         args=("--language", "de"), after=german_wrote),
                qw.Whole({}, lambda q, w, out_dir: saved_run(q, w, out_dir, picker, "Portuguese", "pt-br"), beside=beside,
                         args=("--language", "pt-br"), after=portuguese_wrote)]
    return qw.with_picker("quire-action-wizard-", runs, tools=("qpdf",))


if __name__ == "__main__":
    sys.exit(main())
