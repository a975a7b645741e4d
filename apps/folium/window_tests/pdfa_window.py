#!/usr/bin/env python3
"""Saving a document as PDF/A-2b in the real window, judged from outside.

pdfa_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en report.pdf` under the display it is given.
report.pdf has one page drawn in DeviceRGB (the rg operator), an Info dictionary whose Title
is "Quarterly report", a page with additional actions, a Square comment that is not set to
print and a JavaScript open action. "standards.pdfa" opens the PDF/A dialog with its hint;
"Verify" lists "The document has no XMP metadata" under ISO 19005 6.6.2.1 (screenshot
pdfa-verified.png); "Save as PDF/A" converts it and the list says that it conforms
(screenshot pdfa-converted.png); "Close" and Ctrl+S write report.pdf. Then, from outside:
python's xml.etree reads the XMP packet (pdfaid:part 2, conformance B, dc:title equal to the
Info Title); qpdf --json shows one output intent, /GTS_PDFA1, whose profile stream has /N 3 and
2520 decoded bytes; qpdf --check passes; and the clauses 6.6.2.1, 6.6.4, 6.6.3, 6.1.3, 6.2.3,
6.5.1, 6.5.2 and 6.3.2, as ISO 19005-2 states them, hold by the checker below over qpdf's
JSON. Exits 0 when every check holds, 77 when qpdf or xdotool is missing.
"""

import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until, widget  # noqa: E402

TITLE = "Quarterly report"
NS = {
    "x": "adobe:ns:meta/",
    "rdf": "http://www.w3.org/1999/02/22-rdf-syntax-ns#",
    "dc": "http://purl.org/dc/elements/1.1/",
    "pdfaid": "http://www.aiim.org/pdfa/ns/id/",
}
# ISO 19005-2 6.5.1: the action types a conforming file shall not hold.
FORBIDDEN_ACTIONS = {"/Launch", "/Sound", "/Movie", "/ResetForm", "/ImportData", "/Hide",
                     "/SetOCGState", "/Rendition", "/Trans", "/GoTo3DView", "/JavaScript"}


def report_pdf():
    pdf = qw.pdf_file([
        b"<< /Type /Catalog /Pages 2 0 R /OpenAction 6 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        b"/Annots [5 0 R] /AA << /O 6 0 R >> >>",
        qw.stream(b"0.8 0.1 0.1 rg 72 500 468 200 re f"),
        b"<< /Type /Annot /Subtype /Square /Rect [72 100 200 200] /P 3 0 R /C [0 0 1] "
        b"/AP << /N 8 0 R >> >>",
        b"<< /Type /Action /S /JavaScript /JS (app.alert\\(1\\)) >>",
        b"<< /Title (" + TITLE.encode() + b") /Producer (tests) >>",
        qw.stream(b"0 0 1 RG 2 w 1 1 126 98 re S", b"/Type /XObject /Subtype /Form /BBox [0 0 128 100] "),
    ])
    # The trailer names the information dictionary; it follows the table, so no offset moves.
    return pdf.replace(b"/Root 1 0 R", b"/Root 1 0 R /Info 7 0 R")


def verify(q, window, out_dir):
    if not qw.command_opens(q, "standards.pdfa", "PdfA", "\"standards.pdfa\" opens the PDF/A dialog"):
        return
    check(wait_until("the hint", 10, lambda: widget(q, "Label", "Verify to see what the document needs.")),
          "the dialog opens with its hint")
    check(widget(q, "Label", "Declared conformance: none") is not None, "nothing is declared yet")
    qw.click_widget(q, window, "Button", "Verify")
    check(wait_until("the issues", 10, lambda: widget(q, "Label", "The document has no XMP metadata")),
          "Verify lists the missing XMP metadata")
    check(widget(q, "Label", "ISO 19005 6.6.2.1") is not None, "under clause 6.6.2.1")
    check(widget(q, "Label", "Page 1 has additional actions (page 1)") is not None,
          "and the page's additional actions with their page")
    qw.steady_shot(q, out_dir, "pdfa-verified.png")


def convert(q, window, out_dir):
    qw.click_widget(q, window, "Button", "Save as PDF/A")
    done = "No problems found: the document conforms to PDF/A-2b."
    check(wait_until("the conversion", 20, lambda: widget(q, "Label", done)),
          "after Save as PDF/A the list says the document conforms")
    notice = q.call("ui.state").get("notice")
    check(notice == "The document now conforms to PDF/A-2b; save it to keep the changes",
          f"the notice says what to do next ({notice})")
    check(wait_until("the declaration", 10, lambda: widget(q, "Label", "Declared conformance: PDF/A-2b")),
          "the dialog reads the new declaration")
    check(widget(q, "Label", "Output intent: sRGB IEC61966-2.1") is not None, "and the new output intent")
    qw.shot_and_press(q, window, os.path.join(out_dir, "pdfa-converted.png"), "Close", "Close closes the dialog")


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


def saved(q, window, _out_dir):
    data = qw.saved_json(q, window, "report.pdf")
    if data is None:
        return
    path = window.path("report.pdf")
    objects = data["qpdf"][1]
    trailer = objects.get("trailer", {}).get("value", {})
    catalog = resolved(objects, trailer.get("/Root")) or {}
    intents = resolved(objects, catalog.get("/OutputIntents")) or []
    check(len(intents) == 1, f"one output intent ({intents})")
    if intents:
        intent = resolved(objects, intents[0]) or {}
        check(intent.get("/S") == "/GTS_PDFA1", f"the intent is /GTS_PDFA1 ({intent.get('/S')})")
        profile_ref = intent.get("/DestOutputProfile", "")
        profile = dictionary(obj(objects, profile_ref))
        check(profile.get("/N") == 3, f"its profile has /N 3 ({profile.get('/N')})")
        profile_bytes = stream_bytes(path, profile_ref)
        check(len(profile_bytes) == 2520, f"its profile decodes to 2520 bytes ({len(profile_bytes)})")
        check(profile_bytes[16:20] == b"RGB ", f"an RGB profile ({profile_bytes[16:20]!r})")
    meta_ref = catalog.get("/Metadata", "")
    if check("stream" in obj(objects, meta_ref), "the catalog names an XMP stream"):
        part, conformance, title = packet_values(stream_bytes(path, meta_ref))
        check((part, conformance) == ("2", "B"), f"the packet says part 2, conformance B ({part}, {conformance})")
        check(title == TITLE, f"its dc:title is the Info Title ({title!r})")
    failures = judge_clauses(path, data, objects, trailer, catalog)
    for clause in ("6.6.2.1", "6.6.4", "6.6.3", "6.1.3", "6.2.3", "6.5.1", "6.5.2", "6.3.2"):
        check(clause not in failures, f"clause {clause} holds ({failures.get(clause)})")


def main():
    return qw.one_document("report.pdf", report_pdf(), verify, convert, saved, tools=("xdotool", "qpdf"))


if __name__ == "__main__":
    sys.exit(main())
