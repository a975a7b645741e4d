#!/usr/bin/env python3
"""Three refusals told in the default language, Brazilian Portuguese, in the real window.

notices_window.py QUIRE OUT_DIR

Starts `quire --control cf Contrato.pdf` with no language asked for (one Letter page of
text), a digital ID made by `openssl pkcs12 -export` beside it and, when it can run, the
print tests' private spooler (OUT_DIR/quire_cupsd_probe, its queue "quire-test" the default).
The window reports "pt-br". Then, driven through the control channel:
- "page.delete" on the only page leaves it in place and the notice reads
  "Excluir página falhou: um documento deve manter pelo menos uma página"
  (notices-last-page.png);
- "sign.certify_invisible" imports the ID with its password, and on the sign options step a
  wrong password and "Assinar" keep the dialog open with "A senha está incorreta." under it
  (notices-sign-password.png);
- Ctrl+P opens the Print dialog on "quire-test"; the spooler is stopped, and "Imprimir"
  is refused with the Portuguese notice that the spooler (or the printer) is not available
  (notices-print.png).
Every sentence is the pt-BR catalogue's, and none holds an English word of its template.
The document is unchanged: qpdf reads it with its one page. Without a private spooler the
print refusal is left out. Exits 0 when every check holds, 77 without openssl or qpdf.
"""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, pt, wait_until  # noqa: E402

PASSWORD = "janela-senha-1"
SIGNER = "Assinante Janela"


def no_english(said, *templates):
    """True when `said` holds no word of the English `templates` that their Portuguese
    translations do not hold too (a loanword such as "spooler" is Portuguese as well)."""
    for english in templates:
        words = set(re.findall(r"[A-Za-z]{3,}", re.sub(r"\{[a-z]+\}", "", english)))
        portuguese = set(w.lower() for w in re.findall(r"\w+", pt(english)))
        for word in words:
            if word.lower() in portuguese:
                continue
            if re.search(r"\b" + re.escape(word) + r"\b", said, re.IGNORECASE):
                check(False, f"{said!r} holds the English word {word!r} of {english!r}")
                return False
    return True


def notice(q):
    return q.call("ui.state").get("notice") or ""


def click(q, role, label):
    # The dialog's own, drawn after the window's: in Portuguese the mode bar's "Assinar" and
    # the dialog's share a label.
    return qw.pressed(q, role, label, last=True)


def shot(q, out_dir, name):
    qw.frames(q, 3)
    q.screenshot(os.path.join(out_dir, name))



def in_portuguese(q, window, out_dir):
    qw.rendered(q)
    check(q.call("ui.state")["language"] == "pt-br",
          f"with no language asked for the window speaks pt-br: {q.call('ui.state')['language']}")


def last_page(q, window, out_dir):
    q.call("ui.command", {"id": "page.delete"})
    failed = pt("{label} failed: {e}").replace("{label}", "").replace("{e}", "").strip()
    said = wait_until("the refusal shows", 20, lambda: failed in notice(q) and notice(q))
    expected = pt("{label} failed: {e}").replace("{label}", pt("Delete page")).replace(
        "{e}", pt("a document must keep at least one page"))
    check(said == expected, f"deleting the only page is refused in Portuguese: {said!r}")
    no_english(said or "", "{label} failed: {e}", "Delete page", "a document must keep at least one page")
    check(q.call("ui.state")["documents"][0].get("pages") in (None, 1), "the page stays")
    shot(q, out_dir, "notices-last-page.png")


def wrong_password(q, window, out_dir, p12):
    if not qw.command_opens(q, "sign.certify_invisible", "Sign",
                            "\"sign.certify_invisible\" opens the digital ID dialog"):
        return
    check(wait_until("the configure step", 20,
                     lambda: qw.widget(q, "Label", pt("Configure a Digital ID for Signing"))),
          "the dialog opens on its configure step, in Portuguese")
    click(q, "CheckBox", pt("Use a Digital ID from a file"))
    qw.type_into(q, pt("File (.p12, .pfx)"), p12)
    qw.type_into(q, pt("Password"), PASSWORD)
    click(q, "Button", pt("Continue"))
    check(wait_until("the choose step", 20, lambda: qw.widget(q, "Label", pt("Sign with a Digital ID"))),
          "the imported ID lands on the choose step")
    click(q, "Button", pt("Continue"))
    field = wait_until("the sign options step", 20,
                       lambda: qw.widget(q, "TextField", pt("Digital ID password")))
    if not check(field, "the sign options step asks for the ID's password"):
        return
    qw.type_into(q, pt("Digital ID password"), "errada")
    qw.frames(q, 3)
    click(q, "Button", pt("Sign"))
    incorrect = pt("The password is incorrect.")
    check(wait_until("the refusal shows", 30, lambda: qw.widget(q, "Label", incorrect)),
          f"signing with a wrong password reads {incorrect!r} under the dialog")
    check(q.call("ui.state")["dialog"] == "Sign", "the dialog stays open for another try")
    labels = [w.get("label") or "" for w in q.call("ui.inspect", {"limit": 5000})["widgets"]]
    check("The password is incorrect." not in labels, "no label says it in English")
    no_english(incorrect, "The password is incorrect.")
    shot(q, out_dir, "notices-sign-password.png")
    click(q, "Button", pt("Cancel"))
    check(wait_until("the dialog closes", 20, lambda: q.call("ui.state")["dialog"] is None),
          "Cancel closes the dialog")


def no_printer(q, window, out_dir, probe):
    if not qw.command_opens(q, "print.dialog", "Print", "\"print.dialog\" opens the Print dialog"):
        return
    qw.spooler_queue_chosen(q, pt("Printer:"))
    # The printer goes away while the dialog shows it: the spooler stops.
    probe.stdin.close()
    probe.wait(60)
    click(q, "Button", pt("Print"))
    check(wait_until("the dialog closes", 10, lambda: q.call("ui.state")["dialog"] is None),
          "Print closes the dialog")
    refusals = ("the print spooler is not available: {reason}", "the printer is not available: {printer}")
    starts = [pt(r).split("{")[0] for r in refusals]
    said = wait_until("the print refusal shows", 60,
                      lambda: (n := notice(q)) and any(n.startswith(s) for s in starts) and n)
    check(said, f"printing with no printer is refused in Portuguese: {notice(q)!r}")
    if said:
        template = refusals[0] if said.startswith(starts[0]) else refusals[1]
        no_english(said.split(":")[0], template)
    shot(q, out_dir, "notices-print.png")


def judged(window):
    pdf = window.path("Contrato.pdf")
    qw.qpdf_checked(pdf)
    check(qw.qpdf("--show-npages", pdf).stdout.strip() == "1", "the only page is still there")


def main():
    if qw.missing("openssl", "qpdf"):
        return 77
    _, out_dir = qw.arguments()
    with qw.private_spooler(out_dir, "the print refusal") as spooler:
        def runs(work, picker):
            p12 = qw.digital_id(work, SIGNER, PASSWORD)
            steps = [in_portuguese, last_page,
                     lambda q, w, out_dir: wrong_password(q, w, out_dir, p12)]
            env = {"CUPS_SERVER": os.path.join(work, "no-spooler.sock")}
            if spooler is not None:
                probe, first = spooler
                env = {"CUPS_SERVER": first[0]}
                steps.append(lambda q, w, out_dir: no_printer(q, w, out_dir, probe))
            return [qw.Run("Contrato.pdf", qw.text_page_pdf(b"Contrato"), *steps, extra_env=env,
                           language=None, after=judged)]
        return qw.with_picker("quire-notices-", runs)


if __name__ == "__main__":
    sys.exit(main())
