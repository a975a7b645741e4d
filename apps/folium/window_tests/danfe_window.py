#!/usr/bin/env python3
"""An authorised NF-e opened in the real window, in English and in Brazilian Portuguese,
driven over the control channel.

danfe_window.py QUIRE OUT_DIR

Starts `quire --control cf --language LANG nota.xml` (a processed invoice: the invoice and
its authorisation protocol) and checks, for each language:
- the XML viewer takes the central area below the tab strip and the mode bar with its
  menu, beside the right rail (nothing of those bands lies under it), writes the totals as "R$ 114,00",
  and its "Código XML Formatado" view shows the XML indented;
- its "Ver Layout de Impressão" button closes it onto the DANFE tab, which is saved
  through the Save dialog (zenity, driven with xdotool); pdftotext of the saved file reads
  the protocol "135240000123456 - 10/12/2024 14:31:02", the CEP "01310-200", the date
  "10/12/2024" and the CNPJ "11.222.333/0001-81".
Screenshots stay in OUT_DIR as danfe-viewer-LANG.png, danfe-code-LANG.png and
danfe-LANG.png. Exits 0 when every check holds, 77 when a judge is missing.
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402

TITLE = "Visualizador de XML — Quire"
PRINT_LAYOUT = "\U0001F4C4 Ver Layout de Impressão (DANFE / PDF)"
CODE_TAB = "Código XML Formatado"
KEY = "35241211222333000181550010000000771000000771"
BANDS = ("Tab strip", "Mode bar", "Right rail", "Bottom bar")

NOTA = (
    '<?xml version="1.0" encoding="UTF-8"?>'
    '<nfeProc xmlns="http://www.portalfiscal.inf.br/nfe" versao="4.00"><NFe>'
    f'<infNFe Id="NFe{KEY}" versao="4.00"><ide><natOp>Venda de mercadoria</natOp><serie>1</serie>'
    "<nNF>77</nNF><dhEmi>2024-12-10T14:30:00-03:00</dhEmi>"
    "<dhSaiEnt>2024-12-10T16:00:00-03:00</dhSaiEnt><tpNF>1</tpNF></ide>"
    "<emit><CNPJ>11222333000181</CNPJ><xNome>Papelaria Exemplo Ltda</xNome>"
    "<enderEmit><xLgr>Rua Augusta</xLgr><nro>10</nro><xBairro>Consolação</xBairro>"
    "<xMun>São Paulo</xMun><UF>SP</UF></enderEmit><IE>111222333444</IE></emit>"
    "<dest><CPF>12345678909</CPF><xNome>Maria Souza</xNome><enderDest><xLgr>Av. Paulista</xLgr>"
    "<nro>1000</nro><xBairro>Bela Vista</xBairro><xMun>São Paulo</xMun><UF>SP</UF>"
    "<CEP>01310200</CEP><fone>1133334444</fone></enderDest></dest>"
    '<det nItem="1"><prod><cProd>CAN01</cProd><xProd>Caneta azul</xProd><NCM>96081000</NCM>'
    "<CFOP>5102</CFOP><uCom>UN</uCom><qCom>2.0000</qCom><vUnCom>57.00</vUnCom><vProd>114.00</vProd>"
    "</prod></det><total><ICMSTot><vBC>0.00</vBC><vICMS>0.00</vICMS><vProd>114.00</vProd>"
    "<vFrete>0.00</vFrete><vDesc>0.00</vDesc><vIPI>0.00</vIPI><vNF>114.00</vNF></ICMSTot></total>"
    "</infNFe></NFe><protNFe versao=\"4.00\"><infProt><tpAmb>1</tpAmb>"
    f"<chNFe>{KEY}</chNFe><dhRecbto>2024-12-10T14:31:02-03:00</dhRecbto>"
    "<nProt>135240000123456</nProt><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>"
    "</infProt></protNFe></nfeProc>").encode()


def listed(q, query=None, role=None):
    params = {"limit": 500}
    if query:
        params["query"] = query
    if role:
        params["role"] = role
    return q.call("ui.inspect", params)["widgets"]


def find(q, role, label):
    return next((w for w in listed(q, label) if w["role"] == role and w.get("label") == label), None)


def overlaps(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def inside(inner, outer):
    return (inner[0] >= outer[0] - 1 and inner[1] >= outer[1] - 1 and inner[2] <= outer[2] + 1
            and inner[3] <= outer[3] + 1)


def viewer_is_docked(q, lang):
    viewer = wait_until("the viewer opens", 60, lambda: find(q, "Window", TITLE))
    if not check(viewer is not None, f"[{lang}] the XML viewer opens with the file"):
        return None
    v = viewer["rect"]
    # The window's own bands and everything in them (the menu, the modes, the tabs, the
    # rail's buttons) stay clear of the viewer.
    widgets = listed(q)
    bands = [w for w in widgets if w["role"] == "Group" and w.get("label") in BANDS]
    check(len(bands) == len(BANDS), f"[{lang}] the window's bands are listed: {bands}")
    chrome = [w for w in widgets if any(inside(w["rect"], b["rect"]) for b in bands)]
    under = [w.get("label") for w in chrome if overlaps(w["rect"], v)]
    check(not under, f"[{lang}] nothing of the menu, the modes or the tabs lies under the viewer {v}: {under}")
    mode_bar = next((b for b in bands if b["label"] == "Mode bar"), None)
    check(mode_bar is not None and v[1] >= mode_bar["rect"][3],
          f"[{lang}] the viewer starts below the mode bar: {v} {mode_bar}")
    check(v[3] - v[1] > 300 and v[2] - v[0] > 500, f"[{lang}] the viewer fills the central area: {v}")
    return viewer


def totals_in_reais(q, lang):
    total = wait_until("the totals are drawn", 30, lambda: find(q, "Label", "Valor Total da Nota"))
    check(total is not None and total.get("value") == "R$ 114,00",
          f"[{lang}] the invoice total reads R$ 114,00: {total}")
    products = find(q, "Label", "Valor dos Produtos")
    check(products is not None and products.get("value") == "R$ 114,00",
          f"[{lang}] the products total reads R$ 114,00: {products}")


def code_is_indented(q, lang, out_dir):
    q.call("ui.click", {"label": CODE_TAB})
    code = wait_until("the code view shows", 30, lambda: find(q, "Group", "XML"))
    text = (code or {}).get("value", "")
    lines = text.split("\n")
    check(len(lines) > 20, f"[{lang}] the code view holds one element a line: {text[:300]!r}")
    check("\n  <NFe>" in text and "\n    <infNFe " in text and "\n        <nNF>77</nNF>" in text,
          f"[{lang}] each level is indented two more blanks: {text[:600]!r}")
    q.screenshot(os.path.join(out_dir, f"danfe-code-{lang}.png"))
    # Back to the summary for the next session's reader.
    q.call("ui.click", {"label": "Resumo Fiscal (DANFE)"})


def page_drawn(q):
    state = q.call("ui.state")
    active = state.get("active") or {}
    memory = active.get("raster_memory") or {}
    return (not state.get("home") and active.get("pages_on_screen")
            and memory.get("page_count", 0) > 0 and memory.get("pending_requests", 1) == 0)


def danfe_saved(q, window, lang, out_dir):
    q.call("ui.click", {"label": PRINT_LAYOUT})
    check(wait_until("the viewer closes", 30, lambda: find(q, "Window", TITLE) is None),
          f"[{lang}] the print layout closes the viewer")
    state = q.call("ui.state")
    check(state["documents"][-1]["name"] == "nota — DANFE.pdf", f"[{lang}] the DANFE tab is shown")
    wait_until("the DANFE page is drawn", 60, lambda: page_drawn(q))
    q.screenshot(os.path.join(out_dir, f"danfe-{lang}.png"))
    target = window.path(f"danfe-{lang}.pdf")
    if not check(qw.save_new(q, target), f"[{lang}] the DANFE is saved through the Save dialog"):
        return
    text = subprocess.run(["pdftotext", "-layout", target, "-"], capture_output=True, text=True).stdout
    for wanted in ("135240000123456", "135240000123456 - 10/12/2024 14:31:02", "01310-200", "10/12/2024",
                   "11.222.333/0001-81", "123.456.789-09", "Bela Vista", "1133334444"):
        check(wanted in text, f"[{lang}] pdftotext of the saved DANFE reads {wanted!r}")


def run(q, window, lang, out_dir):
    if not qw.wait_documents(q, "the DANFE tab opens"):
        q.call("ui.quit")
        return
    if viewer_is_docked(q, lang):
        totals_in_reais(q, lang)
        q.screenshot(os.path.join(out_dir, f"danfe-viewer-{lang}.png"))
        code_is_indented(q, lang, out_dir)
        danfe_saved(q, window, lang, out_dir)
    q.call("ui.quit")


def main():
    return qw.documents_in_turn(*(
        qw.Whole({"nota.xml": NOTA}, lambda q, w, out_dir, lang=lang: run(q, w, lang, out_dir),
                 args=() if lang == "en" else ("--language", lang))
        for lang in ("en", "pt-br")), tools=("pdftotext", "zenity", "xdotool"))


if __name__ == "__main__":
    sys.exit(main())
