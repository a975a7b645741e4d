#!/usr/bin/env python3
"""Save as PDF/A in the real window, in Brazilian Portuguese, judged from outside.

pdfa_window.py QUIRE OUT_DIR

Three sessions of `quire --control cf --language pt-br`, whose file questions a stand-in
zenity answers.

report.pdf has one page of text in DejaVu Sans (embedded, FontFile2) over a DeviceRGB
rectangle, an Info dictionary whose Title is "Relatório trimestral", page additional actions,
a Square comment that is not set to print and a JavaScript open action. "standards.pdfa"
opens the PDF/A dialog; "Verificar" lists "O documento não tem metadados XMP" under ISO 19005
6.6.2.1 (screenshot pdfa-verified.png); "Salvar como PDF/A" closes the dialog and asks for a
file, answered report-PDFA.pdf; the notice says the copy was saved (pdfa-saved.png). report.pdf
and its tab are unchanged. The copy: qpdf --check passes; pdffonts says every font is
embedded; python's xml.etree reads pdfaid:part 2, conformance B and dc:title equal to the Info
Title; qpdf --json shows one /GTS_PDFA1 output intent whose profile has /N 3; it is one
revision; and the clauses 6.6.2.1, 6.6.4, 6.6.3, 6.1.3, 6.2.3, 6.5.1, 6.5.2 and 6.3.2, as ISO
19005-2 states them, hold by the checker below over qpdf's JSON.

helvetica.pdf draws its text in Helvetica, not embedded: "Salvar como PDF/A" asks for no file,
the dialog says it was not converted, lists "A fonte Helvetica não está incorporada" and what
the user can do (pdfa-refused.png), and helvetica.pdf is unchanged and declares nothing.

locked.pdf is report.pdf encrypted by qpdf (AES-256, permissions password only): "Salvar como
PDF/A" first asks whether the copy may be written without protection (pdfa-protected.png);
"Salvar sem proteção" asks for a file, answered locked-PDFA.pdf, which qpdf finds not encrypted
and sound; Ctrl+S then leaves locked.pdf encrypted (qpdf --is-encrypted).

Exits 0 when every check holds, 77 when qpdf, pdffonts or xdotool is missing.
"""

import os
import json
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until, widget  # noqa: E402

TITLE = "Relatório trimestral"
FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
NS = {
    "x": "adobe:ns:meta/",
    "rdf": "http://www.w3.org/1999/02/22-rdf-syntax-ns#",
    "dc": "http://purl.org/dc/elements/1.1/",
    "pdfaid": "http://www.aiim.org/pdfa/ns/id/",
}
# ISO 19005-2 6.5.1: the action types a conforming file shall not hold.
FORBIDDEN_ACTIONS = {"/Launch", "/Sound", "/Movie", "/ResetForm", "/ImportData", "/Hide",
                     "/SetOCGState", "/Rendition", "/Trans", "/GoTo3DView", "/JavaScript"}
SAVE = "Salvar como PDF/A"


def font_objects():
    """Objects 9 to 11: DejaVu Sans as a TrueType font with its program embedded."""
    with open(FONT_FILE, "rb") as f:
        program = f.read()
    return [
        b"<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /FirstChar 32 /LastChar 126 "
        b"/FontDescriptor 10 0 R /Encoding /WinAnsiEncoding >>",
        b"<< /Type /FontDescriptor /FontName /DejaVuSans /Flags 32 /FontBBox [-1021 -463 1793 1232] "
        b"/ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 729 /StemV 80 /FontFile2 11 0 R >>",
        qw.stream(program, b"/Length1 %d " % len(program)),
    ]


def page_pdf(embedded):
    """One page: a red rectangle and a line of text in /F1, object 9: DejaVu Sans embedded, or
    Helvetica without its program."""
    pdf = qw.pdf_file([
        b"<< /Type /Catalog /Pages 2 0 R /OpenAction 6 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        b"/Resources << /Font << /F1 9 0 R >> >> /Annots [5 0 R] /AA << /O 6 0 R >> >>",
        qw.stream(b"0.8 0.1 0.1 rg 72 500 468 200 re f 0 g BT /F1 24 Tf 72 450 Td (Relatorio trimestral) Tj ET"),
        b"<< /Type /Annot /Subtype /Square /Rect [72 100 200 200] /P 3 0 R /C [0 0 1] "
        b"/AP << /N 8 0 R >> >>",
        b"<< /Type /Action /S /JavaScript /JS (app.alert\\(1\\)) >>",
        b"<< /Title <FEFF" + TITLE.encode("utf-16-be").hex().upper().encode() + b"> /Producer (tests) >>",
        qw.stream(b"0 0 1 RG 2 w 1 1 126 98 re S", b"/Type /XObject /Subtype /Form /BBox [0 0 128 100] "),
        *(font_objects() if embedded else [b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]),
    ])
    # The trailer names the information dictionary; it follows the table, so no offset moves.
    return pdf.replace(b"/Root 1 0 R", b"/Root 1 0 R /Info 7 0 R")


def report_pdf():
    return page_pdf(True)


def helvetica_pdf():
    return page_pdf(False)


def locked_pdf(work):
    """report.pdf encrypted by qpdf with a permissions password only."""
    plain = os.path.join(work, "plain.pdf")
    locked = os.path.join(work, "locked-made.pdf")
    with open(plain, "wb") as f:
        f.write(report_pdf())
    made = qw.qpdf("--encrypt", "", "owner", "256", "--", plain, locked)
    check(made.returncode == 0, f"qpdf encrypts the file ({made.stderr})")
    with open(locked, "rb") as f:
        return f.read()


def shows(q, text):
    """Whether a label of the frame holds `text`."""
    return any(text in (w.get("label") or "") for w in q.call("ui.inspect", {"query": text[:40], "limit": 200})["widgets"])


def open_dialog(q):
    return qw.command_opens(q, "standards.pdfa", "PdfA", "\"standards.pdfa\" opens the PDF/A dialog")


def notice_starts(q, start, seconds=20):
    return wait_until(f"the notice \"{start}\"", seconds,
                      lambda: (n := q.call("ui.state").get("notice")) and n.startswith(start) and n)


def obj(objects, ref):
    return objects.get("obj:" + ref, {})


def dictionary(entry):
    """The dictionary of an object of qpdf's JSON, a stream's own included."""
    if "stream" in entry:
        return entry["stream"].get("dict", {})
    value = entry.get("value")
    return value if isinstance(value, dict) else {}


def resolved(objects, value):
    if isinstance(value, str) and re.fullmatch(r"\d+ \d+ R", value):
        return dictionary(obj(objects, value)) or obj(objects, value).get("value")
    return value


def stream_bytes(path, ref):
    """A stream's data run through its filters, as qpdf decodes it."""
    shown = subprocess.run(["qpdf", "--show-object=" + ref.split()[0], "--filtered-stream-data", path],
                           capture_output=True, timeout=60)
    return shown.stdout


def packet_values(xml_bytes):
    root = ET.fromstring(xml_bytes.decode("utf-8").split("?>", 1)[1].rsplit("<?xpacket", 1)[0])
    desc = root.find("rdf:RDF/rdf:Description", NS)
    part = desc.findtext("pdfaid:part", namespaces=NS)
    conformance = desc.findtext("pdfaid:conformance", namespaces=NS)
    title = desc.findtext("dc:title/rdf:Alt/rdf:li", namespaces=NS)
    return part, conformance, title


def judge_clauses(path, data, objects, trailer, catalog):
    """The clauses of ISO 19005-2 this file must meet, each over qpdf's JSON."""
    failures = {}
    # 6.6.2.1: the catalog's Metadata is a stream of XMP.
    meta_ref = catalog.get("/Metadata")
    meta = obj(objects, meta_ref) if isinstance(meta_ref, str) else {}
    if "stream" not in meta:
        failures["6.6.2.1"] = "no Metadata stream"
        return failures
    part, conformance, title = packet_values(stream_bytes(path, meta_ref))
    # 6.6.4: pdfaid:part and pdfaid:conformance identify the file.
    if (part, conformance) != ("2", "B"):
        failures["6.6.4"] = f"part {part}, conformance {conformance}"
    # 6.6.3: the Info entries and their XMP equivalents agree.
    info = resolved(objects, trailer.get("/Info")) or {}
    info_title = info.get("/Title", "")
    if info_title.startswith("u:") and title != info_title[2:]:
        failures["6.6.3"] = f"dc:title {title!r} against {info_title!r}"
    # 6.1.3: no Encrypt key in the trailer.
    if "/Encrypt" in trailer:
        failures["6.1.3"] = "the trailer has /Encrypt"
    # 6.2.3: device colour is used, so a PDF/A output intent must be there.
    intents = resolved(objects, catalog.get("/OutputIntents")) or []
    if not any((resolved(objects, i) or {}).get("/S") == "/GTS_PDFA1" for i in intents):
        failures["6.2.3"] = "no GTS_PDFA1 output intent"
    for ref, entry in objects.items():
        if not ref.startswith("obj:"):
            continue
        d = dictionary(entry)
        # 6.5.1: no forbidden action, no JavaScript in the name tree.
        if d.get("/S") in FORBIDDEN_ACTIONS and (d.get("/Type") == "/Action" or not ("/P" in d and "/K" in d)):
            failures["6.5.1"] = f"{ref} is a {d.get('/S')} action"
        # 6.5.2: no additional actions on annotations, pages or fields.
        if "/AA" in d and d.get("/Type") in ("/Annot", "/Page") or "/AA" in d and "/FT" in d:
            failures["6.5.2"] = f"{ref} has /AA"
        # 6.3.2: every annotation but a Popup prints and shows.
        if d.get("/Type") == "/Annot" and d.get("/Subtype") != "/Popup":
            flags = d.get("/F")
            if not isinstance(flags, int) or flags & 0x27 != 4:
                failures["6.3.2"] = f"{ref} has flags {flags}"
    names = resolved(objects, catalog.get("/Names")) or {}
    if "/JavaScript" in names:
        failures["6.5.1"] = "the name tree holds JavaScript"
    if "/AA" in catalog:
        failures["6.5.2"] = "the catalog has /AA"
    return failures


def judge_copy(copy, original_title=TITLE):
    """The outside checks of a PDF/A-2b copy."""
    if not check(os.path.exists(copy), f"{os.path.basename(copy)} is written"):
        return
    qw.qpdf_checked(copy)
    fonts = subprocess.run(["pdffonts", copy], capture_output=True, text=True, timeout=60)
    rows = fonts.stdout.splitlines()[2:]
    check(rows and all(row.split()[-5] == "yes" for row in rows), f"pdffonts: every font embedded\n{fonts.stdout}")
    with open(copy, "rb") as f:
        data = f.read()
    check(data.count(b"startxref") == 1, "the copy is one revision")
    shown = qw.qpdf("--json=2", "--json-key=pages", "--json-key=qpdf", copy)
    if not check(shown.returncode in (0, 3), f"qpdf --json reads the copy ({shown.stderr})"):
        return
    objects = json.loads(shown.stdout)["qpdf"][1]
    trailer = objects.get("trailer", {}).get("value", {})
    catalog = resolved(objects, trailer.get("/Root")) or {}
    intents = resolved(objects, catalog.get("/OutputIntents")) or []
    check(len(intents) == 1, f"one output intent ({intents})")
    if intents:
        intent = resolved(objects, intents[0]) or {}
        check(intent.get("/S") == "/GTS_PDFA1", f"the intent is /GTS_PDFA1 ({intent.get('/S')})")
        profile = dictionary(obj(objects, intent.get("/DestOutputProfile", "")))
        check(profile.get("/N") == 3, f"its profile has /N 3 ({profile.get('/N')})")
    meta_ref = catalog.get("/Metadata", "")
    if check("stream" in obj(objects, meta_ref), "the catalog names an XMP stream"):
        part, conformance, title = packet_values(stream_bytes(copy, meta_ref))
        check((part, conformance) == ("2", "B"), f"the packet says part 2, conformance B ({part}, {conformance})")
        check(title == original_title, f"its dc:title is the Info Title ({title!r})")
    failures = judge_clauses(copy, None, objects, trailer, catalog)
    for clause in ("6.6.2.1", "6.6.4", "6.6.3", "6.1.3", "6.2.3", "6.5.1", "6.5.2", "6.3.2"):
        check(clause not in failures, f"clause {clause} holds ({failures.get(clause)})")


def converts(q, window, out_dir, picker):
    pdf = window.path("report.pdf")
    with open(pdf, "rb") as f:
        original = f.read()
    if not open_dialog(q):
        return
    check(wait_until("the hint", 10, lambda: widget(q, "Label", "Verifique para ver do que o documento precisa.")),
          "the dialog opens with its hint")
    check(widget(q, "Label", "Conformidade declarada: nenhuma") is not None, "nothing is declared yet")
    qw.click_widget(q, window, "Button", "Verificar")
    check(wait_until("the issues", 10, lambda: widget(q, "Label", "O documento não tem metadados XMP")),
          "Verify lists the missing XMP metadata")
    check(widget(q, "Label", "ISO 19005 6.6.2.1") is not None, "under clause 6.6.2.1")
    qw.steady_shot(q, out_dir, "pdfa-verified.png")
    copy = os.path.join(window.work, "report-PDFA.pdf")
    picker.answer(copy)
    qw.click_widget(q, window, "Button", SAVE)
    saved = notice_starts(q, "Cópia PDF/A-2b salva como")
    check(bool(saved) and saved.endswith("report-PDFA.pdf"), f"the notice says where the copy went ({saved})")
    check("report-PDFA.pdf" in picker.asked(), f"the save question proposed report-PDFA.pdf ({picker.asked()})")
    qw.steady_shot(q, out_dir, "pdfa-saved.png")
    with open(pdf, "rb") as f:
        check(f.read() == original, "report.pdf itself is unchanged")
    check(not q.call("ui.state")["documents"][0]["dirty"], "the open tab is unchanged")
    judge_copy(copy)


def refuses(q, window, out_dir, picker):
    pdf = window.path("helvetica.pdf")
    with open(pdf, "rb") as f:
        original = f.read()
    asked = picker.asked()
    if not open_dialog(q):
        return
    qw.click_widget(q, window, "Button", SAVE)
    check(notice_starts(q, "Não convertido para PDF/A-2b: o arquivo ficou como estava"),
          "the notice says the file was not converted")
    check(wait_until("the refusal", 10, lambda: shows(q, "Não convertido: a cópia ainda não estaria em conformidade")),
          "the dialog says why it was not converted")
    check(widget(q, "Label", "A fonte Helvetica não está incorporada") is not None, "it names the unembedded font")
    check(widget(q, "Label", "ISO 19005 6.2.11.4  · não pode ser corrigido aqui") is not None,
          "which the conversion does not repair")
    check(widget(q, "Label", "O que você pode fazer:") is not None, "and says what the user can do")
    check(shows(q, "Fontes: gere o arquivo de novo com as fontes incorporadas"), "about the fonts")
    qw.steady_shot(q, out_dir, "pdfa-refused.png")
    check(picker.asked() == asked, "no file was asked for")
    check(widget(q, "Label", "Conformidade declarada: nenhuma") is not None, "the document declares nothing")
    qw.click_widget(q, window, "Button", "Fechar")
    check(wait_until("the dialog closes", 10, lambda: not q.call("ui.state").get("dialog")), "Close closes the dialog")
    with open(pdf, "rb") as f:
        check(f.read() == original, "helvetica.pdf is unchanged")
    check(not q.call("ui.state")["documents"][0]["dirty"], "its tab is unchanged")


def protected(q, window, out_dir, picker):
    pdf = window.path("locked.pdf")
    if not open_dialog(q):
        return
    qw.click_widget(q, window, "Button", SAVE)
    question = "Um arquivo PDF/A não pode ser protegido"
    check(wait_until("the question", 10, lambda: shows(q, question)), "Save as PDF/A asks about the protection first")
    qw.steady_shot(q, out_dir, "pdfa-protected.png")
    copy = os.path.join(window.work, "locked-PDFA.pdf")
    picker.answer(copy)
    qw.click_widget(q, window, "Button", "Salvar sem proteção")
    check(notice_starts(q, "Cópia PDF/A-2b salva como"), "the copy is saved")
    if check(os.path.exists(copy), "locked-PDFA.pdf is written"):
        check(qw.qpdf("--is-encrypted", copy).returncode == 2, "the copy is not encrypted")
        judge_copy(copy)
    x = qw.focused(window)
    qw.xdotool("key", "--window", x, "--delay", "50", "ctrl+s")
    check(notice_starts(q, "locked.pdf salvo"), "Ctrl+S saves the open file")
    check(qw.qpdf("--is-encrypted", pdf).returncode == 0, "locked.pdf is still encrypted")
    check(qw.qpdf("--check", pdf).returncode == 0, "and sound")


def main():
    return qw.with_picker("quire-pdfa-", lambda work, picker: [
        qw.Run("report.pdf", report_pdf(), lambda q, w, out_dir: converts(q, w, out_dir, picker), language="pt-br"),
        qw.Run("helvetica.pdf", helvetica_pdf(), lambda q, w, out_dir: refuses(q, w, out_dir, picker),
               language="pt-br"),
        qw.Run("locked.pdf", locked_pdf(work), lambda q, w, out_dir: protected(q, w, out_dir, picker),
               language="pt-br"),
    ], tools=("xdotool", "qpdf", "pdffonts"))


if __name__ == "__main__":
    sys.exit(main())
