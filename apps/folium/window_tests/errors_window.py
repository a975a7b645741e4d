#!/usr/bin/env python3
"""Refused changes told in Brazilian Portuguese in the real window.

errors_window.py QUIRE OUT_DIR

Starts `quire --control cf --language pt-br --panel comments locked.pdf`: one letter page holding a red
rectangle comment locked against changes (/F 128), the file protected by qpdf with an empty
open password and the permissions password "dono-7731", no changes allowed. Then, driven
through the control channel:
- "protect.remove" asks for the permissions password; "errada" typed and Enter keep the
  prompt open with "Senha incorreta. Tente novamente." under its field
  (errors-wrong-password.png); "dono-7731" and Enter lift the restrictions and the removal
  is waiting for the save ("A segurança será removida quando você salvar");
- "page.delete" on the only page leaves it in place, and the notice reads
  "Excluir página falhou: um documento deve manter pelo menos uma página"
  (errors-last-page.png);
- the rectangle's card chosen in the Comments tab and the Delete key leave the comment in
  place, and the notice reads "… falhou: o comentário está bloqueado" (errors-locked.png).
No notice holds the English words. Ctrl+S saves: qpdf reads the file as sound, not
encrypted, with its one page and the rectangle still locked. Then "sign.certify_invisible"
imports a digital ID that `openssl pkcs12 -export` made with the password "id-5531", and on
the sign options step "errada" as its password and "Assinar" keep the dialog open with
"A senha está incorreta." (errors-sign-password.png); "Cancelar" closes it.

A second session prints: the print tests' private spooler (OUT_DIR/quire_cupsd_probe, its
queue "quire-test" the default) is the print server; "print.dialog" opens the Print dialog
with "quire-test" chosen, the queue is then deleted with `lpadmin -x`, and "Imprimir"
tells "… a impressora não está disponível: quire-test" (errors-no-printer.png).

No message holds an English word of its template. Exits 0 when every check holds, 77 when
qpdf or openssl is missing (the print session is left out without the private spooler).
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until, widget  # noqa: E402

OWNER = "dono-7731"
ID_PASSWORD = "id-5531"
SIGNER = "Assinante de Teste"


def locked_pdf():
    """The page with the locked rectangle, protected by qpdf (no changes without OWNER)."""
    plain = qw.one_page_pdf(
        b"<< /Type /Annot /Subtype /Square /Rect [150 450 450 650] /C [1 0 0] /BS << /W 3 >> "
        b"/F 132 /T (Ana) /Contents (Locked totals) /NM (ana-1) >>",
        page=b"/Annots [4 0 R]")
    with tempfile.TemporaryDirectory() as folder:
        source, target = os.path.join(folder, "plain.pdf"), os.path.join(folder, "locked.pdf")
        with open(source, "wb") as f:
            f.write(plain)
        subprocess.run(["qpdf", "--encrypt", "", OWNER, "256", "--modify=none", "--annotate=n",
                        "--assemble=n", "--form=n", "--", source, target], check=True)
        with open(target, "rb") as f:
            return f.read()


def notice(q):
    return q.call("ui.state").get("notice") or ""


def labels_of(q, role):
    return [w.get("label") for w in q.call("ui.inspect", {"limit": 5000})["widgets"] if w["role"] == role]


def wrong_password(q, window, out_dir):
    check(q.call("ui.state")["language"] == "pt-br", "the interface is in Brazilian Portuguese")
    q.call("ui.command", {"id": "protect.remove"})
    field = wait_until("the permissions prompt opens", 20, lambda: widget(q, "TextField", "Senha"))
    if not check(field, "\"protect.remove\" asks for the permissions password"):
        return
    q.call("ui.focus", {"id": field["id"]})
    q.call("ui.type", {"text": "errada"})
    q.call("ui.key", {"key": "Enter"})
    said = wait_until("the prompt says the password is wrong", 20,
                      lambda: "Senha incorreta. Tente novamente." in labels_of(q, "Label"))
    check(said, "a wrong permissions password reads \"Senha incorreta. Tente novamente.\"")
    q.screenshot(os.path.join(out_dir, "errors-wrong-password.png"))
    field = widget(q, "TextField", "Senha")
    if not check(field, "the prompt stays open for another try"):
        return
    q.call("ui.focus", {"id": field["id"]})
    q.call("ui.type", {"text": OWNER})
    q.call("ui.key", {"key": "Enter"})
    check(wait_until("the removal waits for the save", 20,
                     lambda: notice(q) == "A segurança será removida quando você salvar"),
          f"the right password lifts the restrictions and removes the security: {notice(q)!r}")


def last_page(q, window, out_dir):
    q.call("ui.command", {"id": "page.delete"})
    said = wait_until("the refusal shows", 20, lambda: "falhou" in notice(q) and notice(q))
    check(said == "Excluir página falhou: um documento deve manter pelo menos uma página",
          f"deleting the only page is refused in Portuguese: {said!r}")
    check(q.call("ui.state")["documents"][0].get("pages") in (None, 1), "the page stays")
    q.screenshot(os.path.join(out_dir, "errors-last-page.png"))


def cards(q):
    return [w for w in q.call("ui.inspect", {"role": "Button"})["widgets"]
            if (w.get("label") or "").startswith("Ana:")]


def locked_comment(q, window, out_dir):
    card = wait_until("the comment's card shows", 20, lambda: cards(q))
    if not check(card, "the Comments tab lists the locked rectangle"):
        return
    x0, y0, x1, y1 = card[0]["rect"]
    q.call("ui.click", {"x": x0 + 60, "y": y0 + 12})
    before = notice(q)
    q.call("ui.key", {"key": "Delete"})
    said = wait_until("the refusal shows", 20,
                      lambda: (n := notice(q)) != before and "bloqueado" in n and n)
    check(said and said.endswith("falhou: o comentário está bloqueado"),
          f"deleting the locked comment is refused in Portuguese: {said!r}")
    check(said and "locked" not in said and "failed" not in said, "the notice holds no English")
    check(wait_until("the card stays", 10, lambda: cards(q)), "the locked comment stays")
    q.screenshot(os.path.join(out_dir, "errors-locked.png"))


def save(q, window, out_dir):
    """Ctrl+S writes the removal of the security; the refused changes left the rest as it was."""
    q.call("ui.key", {"key": "S", "modifiers": ["ctrl"]})
    check(wait_until("Ctrl+S saves", 30, lambda: not q.call("ui.state")["documents"][0]["dirty"]),
          "Ctrl+S saves the document")



def shows(q, role, text, what):
    return check(wait_until(what, 20, lambda: widget(q, role, text)) is not None, what)


def english_free(text, words):
    """True when `text` holds none of the template's English `words`."""
    lower = text.lower()
    return not any(word in lower for word in words)


def sign_wrong_password(q, window, out_dir, p12):
    if not qw.command_opens(q, "sign.certify_invisible", "Sign",
                            "\"sign.certify_invisible\" opens the digital ID dialog"):
        return
    shows(q, "Label", "Configurar um ID digital para assinatura", "the dialog opens on its configure step")
    qw.pressed(q, "CheckBox", "Usar um ID digital de um arquivo")
    qw.type_into(q, "Arquivo (.p12, .pfx)", p12)
    qw.type_into(q, "Senha", ID_PASSWORD)
    qw.pressed(q, "Button", "Continuar")
    shows(q, "Label", "Assinar com um ID digital", "the imported ID lands on the choose step")
    qw.pressed(q, "Button", "Continuar")
    if not shows(q, "TextField", "Senha do ID digital", "the sign options step asks for the password"):
        return
    qw.type_into(q, "Senha do ID digital", "errada")
    qw.frames(q, 3)
    # The mode bar has an "Assinar" button too; the dialog's is drawn after it.
    qw.pressed(q, "Button", "Assinar", last=True)
    said = wait_until("the dialog says the password is wrong", 20,
                      lambda: "A senha está incorreta." in labels_of(q, "Label"))
    check(said, "a wrong digital ID password reads \"A senha está incorreta.\"")
    check(english_free(" ".join(l or "" for l in labels_of(q, "Label")), ("password is", "incorrect")),
          "the dialog holds no English words of the refusal")
    check(q.call("ui.state")["dialog"] == "Sign", "the dialog stays open for another try")
    qw.frames(q, 3)
    q.screenshot(os.path.join(out_dir, "errors-sign-password.png"))
    qw.pressed(q, "Button", "Cancelar")
    check(wait_until("the dialog closes", 20, lambda: q.call("ui.state")["dialog"] is None),
          "Cancelar closes the dialog")


def no_printer(q, window, out_dir, socket):
    if not qw.command_opens(q, "print.dialog", "Print", "\"print.dialog\" opens the Print dialog"):
        return
    qw.spooler_queue_chosen(q, "Impressora:")
    gone = subprocess.run(["lpadmin", "-h", socket, "-x", "quire-test"], capture_output=True, text=True)
    check(gone.returncode == 0, f"lpadmin deletes the queue: {gone.stderr}")
    qw.pressed(q, "Button", "Imprimir")
    said = wait_until("the refusal shows", 60,
                      lambda: "impressora não está disponível" in notice(q) and notice(q))
    check(said and said.endswith("a impressora não está disponível: quire-test"),
          f"printing to the deleted queue is refused in Portuguese: {said!r}")
    check(said and english_free(said, ("printer", "available", "not ")),
          f"the notice holds no English words of the refusal: {said!r}")
    qw.frames(q, 3)
    q.screenshot(os.path.join(out_dir, "errors-no-printer.png"))


def print_session(quire, out_dir):
    with qw.private_spooler(out_dir, "the print session") as spooler:
        if spooler is None:
            return
        socket = spooler[1][0]
        qw.session(quire, {"page.pdf": qw.pages_pdf([b"BT /F1 48 Tf 72 650 Td (Page) Tj ET\n"])},
                   qw.when_open("page.pdf", lambda q, w: no_printer(q, w, out_dir, socket)),
                   args=("--language", "pt-br"), extra_env={"CUPS_SERVER": socket})


def judge(window):
    pdf = window.path("locked.pdf")
    check(qw.qpdf("--requires-password", pdf).returncode == 2, "the saved file needs no password")
    check("not encrypted" in qw.qpdf("--show-encryption", pdf).stdout, "the saved file is not encrypted")
    qw.qpdf_checked(pdf)
    check(qw.qpdf("--show-npages", pdf).stdout.strip() == "1", "the only page is still there")
    squares = [a for a in qw.qpdf_annotations(pdf) if a.get("/Subtype") == "/Square"]
    check(len(squares) == 1 and squares[0].get("/F") == 132,
          f"the locked rectangle is still there and still locked: {squares}")


def main():
    if qw.missing("qpdf", "openssl"):
        return 77
    quire, out_dir = qw.arguments()
    # The digital ID's key goes with the test's folder.
    with tempfile.TemporaryDirectory(prefix="quire-errors-id-") as ids:
        p12 = qw.digital_id(ids, SIGNER, ID_PASSWORD)
        body = qw.when_open("locked.pdf", lambda q, w: wrong_password(q, w, out_dir),
                            lambda q, w: last_page(q, w, out_dir),
                            lambda q, w: locked_comment(q, w, out_dir),
                            lambda q, w: save(q, w, out_dir),
                            lambda q, w: sign_wrong_password(q, w, out_dir, p12))
        window = qw.session(quire, {"locked.pdf": locked_pdf()}, body,
                            args=("--language", "pt-br", "--panel", "comments"))
        judge(window)
        print_session(quire, out_dir)
    print("failures:", len(qw.failures))
    return qw.outcome(window.work)


if __name__ == "__main__":
    sys.exit(main())
