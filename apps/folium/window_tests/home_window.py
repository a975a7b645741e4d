#!/usr/bin/env python3
"""The Home tab in the real window, as a user finds it after a restart.

home_window.py QUIRE OUT_DIR

Writes settings that pin a folder of three PDFs, starts `quire --control cf --language en
box.pdf` under the display it is given and closes the tab: Home shows the XML viewer's card,
the five recommended tool tiles and the open-file tile (the organise tile's green icon,
#2D9D5B, on screen), the folder's card with the three files (their red file icons, #E03E3E,
on screen) and box.pdf under Recent. A click on the "Protect a PDF" tile shows its group in
the tools panel; a click on a listed file opens it in a tab; back on Home, "Unpin Scans"
unpins the folder. Where zenity and xdotool are installed, "Abrir XML…" shows the file
picker, which is answered with an NF-e file: its DANFE tab opens with the XML viewer. "Pin a
folder…" starts the folder picker (a stand-in zenity that records how it was asked, since
GTK's folder chooser takes no typed answer under a bare X server, and answers with a second
folder), whose card and file then show. After ui.quit the stored list holds the second folder alone. The
screenshots are kept in OUT_DIR as home.png, home-tools.png, home-xml.png and
home-pinned.png. Exits 0 when every check holds.
"""

import base64
import json
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402

check, wait_until, widget = qw.check, qw.wait_until, qw.widget
FILE_RED = (224, 62, 62)
ORGANIZE_GREEN = (45, 157, 91)
NAMES = ("invoice.pdf", "contract.pdf", "receipt.pdf")
TILES = ("Organize pages", "Add comments", "Prepare a form", "Edit a PDF", "Protect a PDF", "Open file")
OPEN_XML = "Abrir XML\u2026"
NFE = ('<?xml version="1.0" encoding="UTF-8"?>\n<nfeProc xmlns="http://www.portalfiscal.inf.br/nfe">'
       '<NFe><infNFe Id="NFe35240112345678000190550010000012341000012345" versao="4.00"><ide>'
       "<natOp>Venda</natOp><serie>1</serie><nNF>1234</nNF><dhEmi>2024-01-15T10:30:00-03:00</dhEmi>"
       "<tpNF>1</tpNF></ide><emit><CNPJ>12345678000190</CNPJ><xNome>Exemplo Ltda</xNome></emit>"
       "<dest><CPF>12345678909</CPF><xNome>Ana</xNome></dest><det nItem=\"1\"><prod><cProd>P1</cProd>"
       "<xProd>Produto</xProd><qCom>1.0000</qCom><vUnCom>1.50</vUnCom><vProd>1.50</vProd></prod></det>"
       "<total><ICMSTot><vProd>1.50</vProd><vNF>1.50</vNF></ICMSTot></total></infNFe></NFe>"
       "</nfeProc>").encode()


def tile(q, label):
    """The home screen's tile named `label` (the tools panel may hold a button of that name too)."""
    for w in q.call("ui.inspect", {"query": label, "limit": 200})["widgets"]:
        x0, y0, x1, y1 = w["rect"]
        if w["role"] == "Button" and w.get("label") == label and y1 - y0 > 90:
            return w
    return None


def colour_on_screen(q, rect, colour):
    answer = q.call("ui.screenshot", {"region": rect})
    _, _, rows = qw.png_pixels(base64.b64decode(answer["png_base64"]))
    return any(tuple(row[x:x + 3]) == colour and row[x + 3] == 255
               for row in rows for x in range(0, len(row), 4))


def red_on_screen(q, rect):
    return colour_on_screen(q, rect, FILE_RED)


def answer_picker(path, what):
    """Types `path` into the zenity dialog that shows, and accepts it."""
    dialog = wait_until(what, 30, lambda: qw.xdotool("search", "--onlyvisible", "--class", "zenity").split())
    if not dialog:
        return False
    qw.xdotool("windowfocus", "--sync", dialog[-1])
    # These pauses are for the outside file dialog, not for the window under test: it tells
    # nothing of when it has shown its folder and its location field and takes keys there.
    time.sleep(0.5)
    qw.xdotool("key", "--clearmodifiers", "ctrl+l")
    time.sleep(0.2)
    qw.xdotool("type", "--delay", "20", path)
    time.sleep(0.3)
    qw.xdotool("key", "Return")
    return True


def stored_pins(work):
    with open(os.path.join(work, "config", "Quire", "data", "storage.json"), encoding="utf-8") as f:
        return json.loads(json.load(f)["folium"]).get("pinned_folders")


def main():
    quire, out_dir = qw.arguments()
    # The folder picker's stand-in: answers a folder question with Invoices and writes down
    # its arguments; every other question goes to the real zenity.
    work, programs, picker = qw.picker_folder("quire-home-", only="--directory")
    scans = qw.made_folder(work, "Scans", {name: qw.box_pdf() for name in NAMES})
    invoices = qw.made_folder(work, "Invoices", {"march.pdf": qw.box_pdf()})
    with open(os.path.join(work, "nota.xml"), "wb") as f:
        f.write(NFE)
    picker.answer(invoices)
    data = os.path.join(work, "config", "Quire", "data")
    os.makedirs(data, mode=0o700)
    with open(os.path.join(data, "storage.json"), "w", encoding="utf-8") as f:
        json.dump({"folium": json.dumps({"pinned_folders": [scans]})}, f)

    def run(q, window):
        if not qw.wait_documents(q, "box.pdf is open"):
            return
        q.call("ui.command", {"id": "file.close"})
        wait_until("Home shows", 20, lambda: q.call("ui.state")["home"])
        check(wait_until("the folder's three files are listed", 20,
                         lambda: all(widget(q, "Button", n) for n in NAMES)),
              "Home lists the pinned folder's three PDFs")
        check(widget(q, "Button", "box.pdf") is not None, "Home lists box.pdf under Recent")
        check(widget(q, "Label", "Quire") is not None, "Home shows the product's name")
        qw.steady_shot(q, out_dir, "home.png")
        cards(q)
        row = widget(q, "Button", "receipt.pdf")
        if check(row is not None, "the receipt row is listed"):
            check(red_on_screen(q, row["rect"]), "the red file icon #E03E3E is on screen")
            q.call("ui.click", {"label": "receipt.pdf"})
            check(wait_until("receipt.pdf opens in a tab", 30, lambda: any(
                d["name"] == "receipt.pdf" for d in q.call("ui.state")["documents"])),
                  "a click on a listed file opens it")
        home_again(q)
        q.call("ui.click", {"label": "Unpin Scans"})
        check(wait_until("the card goes", 20, lambda: widget(q, "Button", "invoice.pdf") is None),
              "Unpin Scans removes the card")
        if shutil.which("zenity") and shutil.which("xdotool"):
            xml_through_picker(q)
        pin_through_picker(q)
        q.call("ui.quit")

    def home_again(q):
        q.call("ui.click", {"label": "Home"})
        wait_until("Home shows again", 20, lambda: q.call("ui.state")["home"])

    def cards(q):
        check(widget(q, "Label", "Visualizador de XML & NF-e") is not None, "Home shows the XML viewer's card")
        check(widget(q, "Button", OPEN_XML) is not None, "the XML card has its button")
        for name in TILES:
            check(tile(q, name) is not None, f"Home shows the {name} tile")
        organize = tile(q, "Organize pages")
        if organize:
            check(colour_on_screen(q, organize["rect"], ORGANIZE_GREEN), "the organise icon #2D9D5B is on screen")
        protect = tile(q, "Protect a PDF")
        if not check(protect is not None, "the Protect a PDF tile is there"):
            return
        q.call("ui.click", {"id": protect["id"]})
        state = wait_until("the tools panel shows Protect", 20, lambda: (
            lambda s: s if s["left_panel"] == 'Tool("protect")' else None)(q.call("ui.state")))
        check(state is not None, "the Protect a PDF tile selects its group in the tools panel")
        qw.steady_shot(q, out_dir, "home-tools.png")

    def xml_through_picker(q):
        before = len(q.call("ui.state")["documents"])
        q.call("ui.click", {"label": OPEN_XML})
        if not answer_picker(os.path.join(work, "nota.xml"), "the XML file picker shows"):
            return
        state = wait_until("the DANFE tab opens", 60, lambda: (
            lambda s: s if len(s["documents"]) > before else None)(q.call("ui.state")))
        if check(state is not None, "Abrir XML\u2026 opens the picked file"):
            check(state["documents"][-1]["name"] == "nota \u2014 DANFE.pdf",
                  f"the picked NF-e opens as its DANFE: {state['documents'][-1]['name']}")
            check(wait_until("the XML viewer shows", 20,
                             lambda: q.call("ui.inspect", {"query": "Ver Layout"})["widgets"]),
                  "the XML viewer shows the file")
            qw.steady_shot(q, out_dir, "home-xml.png")
            # The viewer's print-layout button closes it onto the DANFE tab.
            q.call("ui.click", {"label": "\U0001F4C4 Ver Layout de Impress\u00e3o (DANFE / PDF)"})
        home_again(q)

    def pin_through_picker(q):
        q.call("ui.click", {"label": "Pin a folder\u2026"})
        asked = wait_until("the folder picker is asked", 30, picker.asked)
        if not asked:
            return
        check("--directory" in asked and "--title=Pin a folder to Home" in asked,
              f"the folder picker is asked for a folder: {asked!r}")
        check(wait_until("the picked folder is pinned", 30, lambda: widget(q, "Button", "Unpin Invoices")),
              "Pin a folder\u2026 pins the folder the picker gave")
        check(wait_until("its file is listed", 20, lambda: widget(q, "Button", "march.pdf")),
              "the new card lists the folder's PDF")
        qw.steady_shot(q, out_dir, "home-pinned.png")

    qw.session(quire, {"box.pdf": qw.box_pdf()}, run, folder=work, programs=programs)
    pins = stored_pins(work)
    check(pins == [invoices], f"the stored pins hold the picked folder alone ({pins})")
    return qw.outcome(work)


if __name__ == "__main__":
    sys.exit(main())
